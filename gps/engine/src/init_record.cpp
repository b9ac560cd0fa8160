// Serial defaults by protocol and the start record's settings text.
#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <gps/engine/text.h>

#include <cstring>

namespace gps {

void SetSerialDefaults(CGpsDevice& d, int protocol) {
  GpsPort& p = d.m_port;
  if (p.kind != kPortSerial) return;
  p.parity = 'N';
  p.dataBits = 8;
  p.stopBits = 1;
  switch (protocol) {
    case eNAV_NMEA183:
    case eNAV_NPP: p.baud = 4800; break;
    case eNAV_GRMN_BIN:
    case eNAV_ZODIAC_BIN:
    case eNAV_TAIP: p.baud = 9600; break;
    case eNAV_NAVCORE_BIN: p.baud = 9600; p.parity = 'O'; break;
    case eNAV_SIRF_BIN: p.baud = 19200; break;
    default: break;  // 4 and 8 keep the baud rate
  }
}

void ApplyInitRecord(CGpsDevice& d) {
  GpsPort& p = d.m_port;
  if (p.kind != kPortSerial) return;
  d.m_nProtocol = static_cast<int16_t>(d.m_init.protocol);
  p.address = d.m_init.comPort;
  // The text may fill all 52 bytes without a terminator: parse within them. Field k is read when k − 1
  // commas precede it; a field that does not begin with a digit (or a letter, for the parity) leaves its
  // setting unchanged.
  const char* t = d.m_init.settings;
  const size_t n = strnlen(t, sizeof(d.m_init.settings));
  size_t pos = 0;
  for (int field = 0; field < 4; ++field) {
    size_t end = pos;
    while (end < n && t[end] != ',') ++end;
    const char* f = t + pos;
    size_t len = end - pos;
    if (len > 0) {
      if (field == 2) {
        p.parity = f[0];
      } else if (IsDigit(f[0])) {
        uint32_t v = ParseUnsignedN(f, len);
        if (field == 0) p.baud = v;
        if (field == 1) p.dataBits = static_cast<uint8_t>(v > 255 ? 255 : v);
        if (field == 3) p.stopBits = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    }
    if (end >= n) break;  // no further comma
    pos = end + 1;
  }
}

void CGpsDevice::SetLastRequest(const uint8_t* bytes, uint32_t count) {
  if (count > kRequestSize) count = kRequestSize;
  if (count) std::memcpy(m_abLastRequest.data(), bytes, count);
  m_nRequestLength = static_cast<uint16_t>(count);
}

}  // namespace gps
