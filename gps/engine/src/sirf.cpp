// SiRF binary protocol: reader, MIDs 2, 4, 5, 7, 8, 14, 27 and 28, message rates.
#include <gps/engine/binary_common.h>
#include <gps/engine/device.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/navmsg.h>
#include <gps/engine/sirf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gps {

namespace {

// Assembles SiRF binary frames from a port byte by byte, checks them, decodes them into the
// receiver record and builds message-rate requests. SirfReadMessage leaves a checked frame in
// m_abAssembly; SirfParseMessage checks the one in m_abFrame and picks a handler by the first
// payload byte, once MinPayload has shown that the fixed part is there. The payload starts at
// f[4], so a frame offset is a payload offset plus 4. Handlers share m_sirf: message 7 gives the
// full week and the satellite count that message 5 counts up to, while message 28 gathers
// measurements in bank until a different time publishes them.
constexpr double kDegPerRad = 57.29577951308232;

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// The sum covers the payload alone, without sync bytes or length, and keeps its low 15 bits.
uint16_t Checksum(const uint8_t* payload, int n) {
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += payload[i];
  return static_cast<uint16_t>(sum & 0x7FFF);
}

// The payload length of a whole, checked frame; −1 when it is not one.
int CheckFrame(const uint8_t* f, int len) {
  // Nine bytes is the least frame: eight of framing around a one-byte payload.
  if (len < 9 || f[0] != 0xA0 || f[1] != 0xA2) return -1;
  const int n = Be16(f + 2);
  if (n == 0 || n >= kSirfMaxPayload || len != n + 8) return -1;
  if (Be16(f + 4 + n) != Checksum(f + 4, n) || f[6 + n] != 0xB0 || f[7 + n] != 0xB3) return -1;
  return n;
}

// The least payload each MID reads (0: handled without a bound of its own, −1: not handled).
int MinPayload(uint8_t id) {
  // Each bound is the highest fixed payload byte read plus one: MID 8 reads its tenth word from
  // f[43] to f[46], which is payload byte 42, hence 43. MIDs 4 and 27 bound their repeated entries
  // from the payload length themselves. A handler that reads further needs a larger number here.
  switch (id) {
    case 2: return 28;
    case 4: return 8;
    case 5: return 9;
    case 7: return 16;
    case 8: return 43;
    case 14: return 28;
    case 27: return 16;
    case 28: return 38;
    default: return -1;
  }
}

bool ValidChannel(int c) { return c >= 0 && c < kMaxChannels; }
bool ValidSatellite(int s) { return s >= 1 && s <= 32; }

void Handle2(CGpsDevice& d, const uint8_t* f) {
  const uint8_t mode = f[23];
  const int week10 = Be16(f + 26);
  // While no full week is known there is nothing to resolve against, so 1024 is added: 900 becomes
  // 1924.
  d.m_dGpsWeek = d.m_sirf.hasFullWeek ? ResolveGpsWeek(week10, d.m_dGpsWeek) : week10 + 1024.0;
  // Sent in hundredths of a second: 12345678 is 123456.78 s. Week and time are stored before the
  // solution test, so they advance even without a fix.
  d.m_dGpsTimeOfWeek = Be32(f + 28) * 0.01;
  SetGpsDateTime(d, d.m_dGpsWeek, d.m_dGpsTimeOfWeek);
  if ((mode & 7) == 0) {  // no navigation solution: the position stays as it was
    d.m_nFixStatus = 1;
    return;
  }
  // Of the low three bits, 1 alone gives status 2 and anything from 2 to 7 gives 3; bit 0x80 adds
  // 2. Mode 0x84 therefore ends as 5.
  int status = (mode & 6) ? 3 : 2;
  if (mode & 0x80) status += 2;
  d.m_nFixStatus = status;
  // The casts to int32_t restore the sign; converting the unsigned value directly would turn
  // negative coordinates into huge positive ones.
  const double x = static_cast<int32_t>(Be32(f + 5)), y = static_cast<int32_t>(Be32(f + 9)),
               z = static_cast<int32_t>(Be32(f + 13));
  double lat = 0, lon = 0, h = 0;
  EcefToGeodetic(x, y, z, &lat, &lon, &h);
  d.m_dLatitude = d.m_dReportedLatitude = lat;
  d.m_dLongitude = d.m_dReportedLongitude = lon;
  d.m_dElevation = h;
  // The velocity is Earth-centred: turned into local east and north at the decoded position.
  const double vx = static_cast<int16_t>(Be16(f + 17)) * 0.125, vy = static_cast<int16_t>(Be16(f + 19)) * 0.125,
               vz = static_cast<int16_t>(Be16(f + 21)) * 0.125;
  const double phi = lat / kDegPerRad, lambda = lon / kDegPerRad;
  const double east = -std::sin(lambda) * vx + std::cos(lambda) * vy;
  const double north = -std::sin(phi) * std::cos(lambda) * vx - std::sin(phi) * std::sin(lambda) * vy + std::cos(phi) * vz;
  SetVelocity(d, east, north, false);
}

void Handle4(CGpsDevice& d, const uint8_t* f, int payload) {
  int n = f[11];
  if (n > kMaxChannels) n = kMaxChannels;
  // The count byte is not enough: it is also cut to the whole 15-byte entries present, so a
  // payload of 188 allows (188 - 8) / 15 = 12.
  if (n > (payload - 8) / 15) n = (payload - 8) / 15;
  for (int k = 0; k < n; ++k) {
    const uint8_t* b = f + 12 + 15 * k;
    GpsSatView& s = d.m_satView[static_cast<size_t>(k)];
    s.prn = b[0];
    // One unit is 1.5 degrees, rounded to the nearest whole: 31 gives 46.5 and is stored as 47.
    // Elevation below uses half degrees in the same way.
    s.azimuth = static_cast<int32_t>(b[1] * 1.5 + 0.5);
    s.elevation = static_cast<int32_t>(b[2] / 2.0 + 0.5);
    int snr = 0;
    // The strongest of the entry's ten samples stands for the satellite.
    for (int i = 5; i < 15; ++i)
      if (b[i] > snr) snr = b[i];
    s.snr = snr;
    const uint16_t state = Be16(b + 3);
    GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
    c.prn = b[0];
    // State bits 0x10, 0x80 and 0x20 become 1, 2 and 4, so 0xB0 gives 7. The plain assignment also
    // clears bit 8, which Handle27 must set again after each message 4.
    c.status = ((state & 0x10) ? 1 : 0) | ((state & 0x80) ? 2 : 0) | ((state & 0x20) ? 4 : 0);
  }
  d.SetSatCount(n);
  d.SetChanCount(n);
  d.m_bLastGsv = 1;
}

void Handle5(CGpsDevice& d, const uint8_t* f) {
  // Channels are numbered from 1 here. The 64-bit type lets 0 become -1 and keeps large values
  // positive, so both fail the range test.
  const int64_t channel = static_cast<int64_t>(Be32(f + 5)) - 1;
  const int prn = Be16(f + 9);
  if (channel < 0 || channel >= kMaxChannels || !ValidSatellite(prn)) return;
  GpsChannel& c = d.m_channels[static_cast<size_t>(channel)];
  // Flags are taken only if the channel still holds the same satellite; otherwise they would be
  // credited to another one.
  if (c.prn == prn) c.measurementFlags = Be16(f + 11) & 0xFF;
  SirfState& s = d.m_sirf;
  s.counter = (s.counter + 1) % 256;
  // Counts accepted messages, whether or not the flags were stored. With solutionSats at 6, the
  // sixth marks the measurements valid and the count starts over.
  if (s.counter == s.solutionSats) {
    d.m_bMeasurementsValid = 1;
    s.counter = 0;
  }
}

void Handle7(CGpsDevice& d, const uint8_t* f) {
  d.m_dGpsWeek = Be16(f + 5);
  // From now on Handle2 resolves its week against this one instead of adding 1024.
  d.m_sirf.hasFullWeek = 1;
  d.m_sirf.solutionSats = f[11];
  d.m_dPrevClockDrift = Be32(f + 12);
  d.m_dPrevClockBias = Be32(f + 16);
}

void Handle8(CGpsDevice& d, const uint8_t* f) {
  const int channel = f[5], prn = f[6];
  if (!ValidChannel(channel) || !ValidSatellite(prn)) return;
  GpsNavChannel& nav = d.m_nav.channels[static_cast<size_t>(channel)];
  // A different satellite on the channel starts a fresh collector, so words of two satellites
  // never mix in one.
  if (nav.collector.prn != prn) {
    nav.collector = GpsNavCollector{};
    nav.collector.prn = prn;
  }
  for (int i = 0; i < 10; ++i) {
    const int32_t data = SirfNavigationWord(Be32(f + 7 + 4 * i));
    // A word that fails parity is dropped alone; the rest of the ten are still tried.
    if (data < 0) continue;
    const uint8_t word[4] = {static_cast<uint8_t>(data >> 16), static_cast<uint8_t>(data >> 8), static_cast<uint8_t>(data), 0x40};
    CollectNavigationWord(word, nav, d.m_dGpsWeek);
  }
}

void Handle14(CGpsDevice& d, const uint8_t* f) {
  const int sat = f[5];
  if (!ValidSatellite(sat)) return;
  auto& e = d.m_almanac.entries[static_cast<size_t>(sat - 1)];
  // Frame bytes 6 to 31 are kept undecoded, which is why the least payload is 28.
  e[0] = f[6];
  e[1] = f[7];
  std::memcpy(e.data() + 2, f + 8, 24);
  if (sat == 32) d.m_almanac.complete = 1;
}

void Handle27(CGpsDevice& d, const uint8_t* f, int payload) {
  // 3-byte correction entries from frame byte 20 (payload 16), at most 12, as far as the payload holds.
  int entries = (payload - 16) / 3;
  if (entries > 12) entries = 12;
  for (int k = 0; k < entries; ++k) {
    const int sat = f[20 + 3 * k];
    if (sat == 0) continue;
    // Adds bit 8 to the channels tracking a corrected satellite and leaves their other status bits
    // alone. It relies on the channel count and PRNs that Handle4 stored.
    for (int c = 0; c < d.m_nChanCount; ++c)
      if (d.m_channels[static_cast<size_t>(c)].prn == sat) d.m_channels[static_cast<size_t>(c)].status |= 8;
  }
  d.m_bLastGsv = 1;
}

// Collects one channel's measurement per message. The set reaches m_channels only when a message
// with another time arrives, so what is published is the epoch just finished.
void Handle28(CGpsDevice& d, const uint8_t* f) {
  const int channel = f[5], prn = f[10];
  if (!ValidChannel(channel) || !ValidSatellite(prn)) return;
  SirfState& s = d.m_sirf;
  const double t = SirfReal8(f + 11);
  // NaN compares unequal to everything, so it would start a new epoch with every message.
  if (!std::isfinite(t)) return;
  if (t != d.m_dMeasurementTime) {
    // A new epoch: the set collected for the previous time is published with that time.
    if (s.counter > 0) {
      // All channels are copied, including those with an empty bank slot, so no measurement of an
      // older epoch lingers. Status and measurementFlags are not touched.
      for (int k = 0; k < kMaxChannels; ++k) {
        GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
        const GpsChannel& b = s.bank[static_cast<size_t>(k)];
        c.prn = b.prn;
        c.pseudorange = b.pseudorange;
        c.carrierPhase = b.carrierPhase;
        c.doppler = b.doppler;
      }
      // Must run before the assignment of t below, since the set belongs to the previous time.
      d.m_rawEpoch.Publish(d.m_dGpsWeek, d.m_dMeasurementTime);
      d.m_bMeasurementsValid = 1;
    }
    s.bank.fill(GpsChannel{});
    s.counter = 0;
  }
  if (s.counter == 0) d.m_dMeasurementTime = t;
  // Without either of these bits the measurement is not stored and does not count, so an epoch
  // made only of such messages is not published.
  if (f[41] & 0x06) {
    GpsChannel& b = s.bank[static_cast<size_t>(channel)];
    b.prn = prn;
    b.pseudorange = SirfReal8(f + 19);
    b.carrierPhase = SirfReal8(f + 31) * 5.255035468580804;
    s.counter = (s.counter + 1) % 256;
  }
}

}  // namespace

// Adds eight bytes around the payload: sync, big-endian length, checksum and end mark. The length
// field has 16 bits, so a payload must be shorter than 65536 bytes.
std::vector<uint8_t> SirfFrame(const std::vector<uint8_t>& payload) {
  const int n = static_cast<int>(payload.size());
  const uint16_t c = Checksum(payload.data(), n);
  std::vector<uint8_t> f(payload.size() + 8);
  f[0] = 0xA0;
  f[1] = 0xA2;
  f[2] = static_cast<uint8_t>(n >> 8);
  f[3] = static_cast<uint8_t>(n);
  std::copy(payload.begin(), payload.end(), f.begin() + 4);
  f[4 + payload.size()] = static_cast<uint8_t>(c >> 8);
  f[5 + payload.size()] = static_cast<uint8_t>(c);
  f[6 + payload.size()] = 0xB0;
  f[7 + payload.size()] = 0xB3;
  return f;
}

// The low 32-bit half comes first, each half big-endian: 1.0 (0x3FF0000000000000) arrives as 00 00
// 00 00 3F F0 00 00. SirfPutReal8 writes the same order.
double SirfReal8(const uint8_t* p) {
  const uint64_t v = (static_cast<uint64_t>(Be32(p + 4)) << 32) | Be32(p);
  double out;
  std::memcpy(&out, &v, 8);
  return out;
}

void SirfPutReal8(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(u >> (24 - 8 * i));
    p[4 + i] = static_cast<uint8_t>(u >> (56 - 8 * i));
  }
}

int32_t SirfNavigationWord(uint32_t word) {
  static const uint32_t kMasks[6] = {
      // data bits (bit 1 = MSB of 24) that enter D25..D30 (IS-GPS-200 table 20-XIV)
      0xEC7CD2u, 0x763E69u, 0xBB1F34u, 0x5D8F9Au, 0xAEC7CDu, 0x2DEA27u,
  };
  // The top two bits are the last two parity bits of the preceding word, D29* and D30*; both enter
  // this word's parity.
  const uint32_t d29s = (word >> 31) & 1u, d30s = (word >> 30) & 1u;
  uint32_t data = (word >> 6) & 0xFFFFFF;
  // A set D30* means the data bits were sent inverted, and parity is defined on the true bits, so
  // this comes first. In 0x7FFFFFD6 the 24 ones become 0, the computed parity is 010110 (0x16),
  // which matches the low six bits, and the result is 0.
  if (d30s) data = ~data & 0xFFFFFF;
  uint32_t parity = 0;
  for (int j = 0; j < 6; ++j) {
    uint32_t bit = static_cast<uint32_t>(__builtin_popcount(data & kMasks[j]) & 1);
    // D25, D27 and D30 start from D29*, the other three from D30*.
    bit ^= (j == 0 || j == 2 || j == 5) ? d29s : d30s;
    parity = (parity << 1) | bit;
  }
  // Good data fits in 24 bits and is never negative, so -1 is free to mean a parity failure.
  if (parity != (word & 0x3Fu)) return -1;
  return static_cast<int32_t>(data);
}

// State 1 has seen 0xA0, 2 gathers the length, 3 the rest, and anything else hunts for 0xA0. State
// and partial frame live in the receiver record, so a call that runs out of bytes is continued by
// the next.
int SirfReadMessage(CGpsDevice& d) {
  SirfState& s = d.m_sirf;
  uint8_t* a = d.m_abAssembly.data();
  for (;;) {
    const int b = PortReadByte(d.m_port);
    if (b == -1) return kNoData;
    if (b < 0) return kNotHandled;
    const uint8_t byte = static_cast<uint8_t>(b);
    d.m_rawRing.Append(byte);
    switch (s.readerState) {
      case 1:
        if (byte == 0xA2) {
          a[1] = byte;
          d.m_nAssemblyLength = 2;
          s.readerState = 2;
        } else {
          // A repeated 0xA0 may be the real start, so A0 A0 A2 still synchronises.
          s.readerState = byte == 0xA0 ? 1 : 0;
        }
        break;
      case 2:
        a[d.m_nAssemblyLength++] = byte;
        if (d.m_nAssemblyLength == 4) {
          const int n = Be16(a + 2);
          // Refusing a bad length now avoids waiting for thousands of bytes that belong to later
          // messages.
          if (n == 0 || n >= kSirfMaxPayload) {
            s.readerState = 0;
            d.m_nAssemblyLength = 0;
          } else {
            s.expected = static_cast<uint16_t>(n + 8);
            s.readerState = 3;
          }
        }
        break;
      case 3:
        if (d.m_nAssemblyLength >= kFrameSize) {
          s.readerState = 0;
          d.m_nAssemblyLength = 0;
          break;
        }
        a[d.m_nAssemblyLength++] = byte;
        if (d.m_nAssemblyLength == s.expected) {
          s.readerState = 0;
          // A frame that fails is dropped whole; its bytes are not searched for another start.
          if (CheckFrame(a, d.m_nAssemblyLength) > 0) return d.m_nAssemblyLength;
          d.m_nAssemblyLength = 0;
        }
        break;
      default:
        if (byte == 0xA0) {
          a[0] = byte;
          s.readerState = 1;
        }
        break;
    }
  }
}

int SirfParseMessage(CGpsDevice& d) {
  const uint8_t* f = d.m_abFrame.data();
  const int n = CheckFrame(f, d.m_nFrameLength);
  if (n < 0) return kNotHandled;
  const uint8_t id = f[4];
  d.m_nMessageId = id;
  const int need = MinPayload(id);
  if (need < 0) return 0;  // a message this engine does not read
  // A known message that is too short is refused before its handler could read past the payload.
  if (n < need) return kNotHandled;
  switch (id) {
    case 2: Handle2(d, f); break;
    case 4: Handle4(d, f, n); break;
    case 5: Handle5(d, f); break;
    case 7: Handle7(d, f); break;
    case 8: Handle8(d, f); break;
    case 14: Handle14(d, f); break;
    case 27: Handle27(d, f, n); break;
    case 28: Handle28(d, f); break;
    default: break;
  }
  return 0;
}

int SirfSetMessageRate(CGpsDevice& d, int id, int rate, int mode) {
  // For id 7, rate 1 and mode 1 the payload bytes add up to 166 + 1 + 7 + 1 = 175, so the frame
  // ends in 00 AF B0 B3.
  const auto f = SirfFrame({166, static_cast<uint8_t>(mode), static_cast<uint8_t>(id), static_cast<uint8_t>(rate), 0, 0, 0, 0});
  return PortWrite(d.m_port, f.data(), static_cast<uint32_t>(f.size())) == 0 ? 0 : kWriteFailed;
}

int SirfSecondRate(CGpsDevice& d, int /*rate*/) {
  // Cleared before the requests go out, so the flag can only come from measurements handled
  // afterwards. The first failed write ends the sequence.
  d.m_bMeasurementsValid = 0;
  if (SirfSetMessageRate(d, 7, 1, 1) != 0) return kWriteFailed;
  if (SirfSetMessageRate(d, 8, 30, 1) != 0) return kWriteFailed;
  return SirfSetMessageRate(d, 28, 1, 1);
}

GpsProtocolHandlers SirfHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = SirfReadMessage;
  h.ParseFrame = SirfParseMessage;
  h.SendSecondRate = SirfSecondRate;
  return h;
}

}  // namespace gps
