// Protocol 8: frames beginning with 0xF1 (0x11, 0x12, 0x8F decoded; 0x83, 0x87, 0x8B recognised).
//
// The frames carry no length, delimiter or checksum, and the port's block read reports that no data is
// waiting, so the reader never delivers a frame; the decoder is complete for a source that one day
// hands whole frames to it.
#include <gps/engine/device.h>
#include <gps/engine/sirf.h>

#include <cstring>

namespace gps {

namespace {

int32_t Le32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The fields common to the three position messages, the latitude at byte `at` (3, or 2 in layout B).
void Position(CGpsDevice& d, const uint8_t* f, int at) {
  d.m_dLatitude = d.m_dReportedLatitude = Le32(f + at) * 1e-5;
  d.m_dLongitude = d.m_dReportedLongitude = Le32(f + at + 4) * 1e-5;
  d.m_dSpeed = f[at + 8];
  d.m_dHeading = f[at + 9] * 2.0;
  d.m_nHour = f[at + 10];
  d.m_nMinute = f[at + 11];
  d.m_nSecond = f[at + 12];
  d.m_dMagVar = 0;
}

int Status(uint8_t b) { return (b & 0x10) ? 3 : 1; }

}  // namespace

int VoskarnReadFrame(CGpsDevice& d) {
  // One block read per poll: no frame is ever assembled from several.
  const int r = PortReadBytes(d.m_port, d.m_abAssembly.data(), kFrameSize);
  if (r < 0) return r == kNoData ? kNoData : kNotHandled;
  if (r == 0 || d.m_abAssembly[0] != 0xF1) return kNoData;
  d.m_nAssemblyLength = static_cast<uint16_t>(r > kFrameSize ? kFrameSize : r);
  return d.m_nAssemblyLength;
}

int VoskarnParseFrame(CGpsDevice& d) {
  const uint8_t* f = d.m_abFrame.data();
  const int len = d.m_nFrameLength;
  if (len < 2 || f[0] != 0xF1) return kNotHandled;
  const uint8_t id = f[1];
  d.m_nMessageId = id;
  switch (id) {
    case 0x12:
      if (len < 20) return kNotHandled;
      Position(d, f, 3);
      d.m_nYear = static_cast<int16_t>(f[16] + 2000);
      d.m_nMonth = f[17];
      d.m_nDay = f[18];
      d.m_nFixStatus = Status(f[19]);
      return 0;
    case 0x11:
      if (len < 17) return kNotHandled;
      Position(d, f, 3);
      d.m_nFixStatus = Status(f[16]);
      return 0;
    case 0x8F:
      if (len < 16) return kNotHandled;
      Position(d, f, 2);
      d.m_nFixStatus = Status(f[15]);
      return 0;
    case 0x83:
    case 0x87:
    case 0x8B: return 0;
    default: return kNotHandled;
  }
}

int VoskarnInit(CGpsDevice& d) {
  uint8_t frame[54] = {0xF0, 0x06};
  return PortWrite(d.m_port, frame, sizeof(frame)) == 0 ? 0 : kWriteFailed;
}

GpsProtocolHandlers VoskarnHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = VoskarnReadFrame;
  h.ParseFrame = VoskarnParseFrame;
  h.InitProtocol = VoskarnInit;
  return h;
}

}  // namespace gps
