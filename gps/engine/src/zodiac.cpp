// Zodiac binary protocol: reader, messages 1000, 1002, 1003, 1040 and 1102, the wake answers, the
// initialisation, rates and smoothing.
#include <gps/engine/device.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/navmsg.h>
#include <gps/engine/zodiac.h>

#include <cmath>
#include <cstring>

namespace gps {

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// The GPS L1 carrier frequency in hertz, which turns the time-scaled values of message 1102 into
// cycles.
constexpr double kL1 = 1.57542e9;

// Adds little-endian words modulo 65536; the cast drops the carries.
uint16_t Sum16(const uint8_t* p, int words) {
  uint32_t s = 0;
  for (int i = 0; i < words; ++i) s += static_cast<uint32_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return static_cast<uint16_t>(s);
}

// The two's complement, so a sum plus its checksum is 0 modulo 65536: 0x0005 gives 0xFFFB, and 0
// gives 0.
uint16_t Neg16(uint16_t v) { return static_cast<uint16_t>(0x10000u - v); }

// Word w (from 1) of a frame.
struct Words {
  // Word w starts at byte 2 * (w - 1), so words 1 to 5 are the header and data starts at word 6.
  // Nothing here checks bounds; ZodiacParseMessage compares the data-word count with a minimum
  // before it calls a decoder.
  const uint8_t* f;
  uint16_t u(int w) const { return static_cast<uint16_t>(f[2 * (w - 1)] | (f[2 * (w - 1) + 1] << 8)); }
  int16_t s(int w) const { return static_cast<int16_t>(u(w)); }
  uint32_t u32(int w) const { return static_cast<uint32_t>(u(w)) | (static_cast<uint32_t>(u(w + 1)) << 16); }
  int32_t s32(int w) const { return static_cast<int32_t>(u32(w)); }
  uint64_t u48(int w) const { return static_cast<uint64_t>(u32(w)) | (static_cast<uint64_t>(u(w + 2)) << 32); }
};

bool IsWakeText(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 6) == 0; }

// A frame is whole when its header and data agree with its length and checksums; the data-word count.
int CheckMessage(const uint8_t* f, int len) {
  // The length test comes first because the header checksum is read from bytes 8 and 9.
  if (len < 10 || f[0] != 0xFF || f[1] != 0x81) return -1;
  if (Neg16(Sum16(f, 4)) != static_cast<uint16_t>(f[8] | (f[9] << 8))) return -1;
  const int n = f[4] | (f[5] << 8);
  // The total is 10 header bytes, the data and 2 checksum bytes, so 47 data words need exactly 106
  // bytes. A message without data is refused, which keeps every successful result above 0.
  if (n == 0 || 2 * n >= kZodiacMaxDataBytes || len != 10 + 2 * n + 2) return -1;
  const uint16_t sum = Sum16(f + 10, n);
  if (Neg16(sum) != static_cast<uint16_t>(f[10 + 2 * n] | (f[11 + 2 * n] << 8))) return -1;
  return n;
}

int Write(CGpsDevice& d, const std::vector<uint8_t>& m) {
  return PortWrite(d.m_port, m.data(), static_cast<uint32_t>(m.size())) == 0 ? 0 : kWriteFailed;
}

// Converts units of 0.0001 radian to whole degrees from 0 to 360, rounding halves up: 15708 gives
// 90, and -7854 becomes 314.9999 and then 315.
double AngleDegrees(int16_t v) {
  double deg = v * 0.0001 * kDegPerRad;
  if (deg < 0) deg += 360.0;
  return std::trunc(deg + 0.5);
}

void Handle1000(CGpsDevice& d, const Words& w) {
  const uint16_t w10 = w.u(10), w11 = w.u(11);
  int status;
  // Any of bits 2 to 4 of word 10 forces status 1. Otherwise word 11 decides: 0 gives 3, 2 gives
  // 2, 4 gives 5 and 6 gives 4. ZodiacDecodeMeasurements computes ranges only from status 2 up.
  if (w10 & 0x1C) {
    status = 1;
  } else {
    status = (w11 & 2) ? 2 : 3;
    if (w11 & 4) status += 2;
  }
  d.m_nFixStatus = status;
  d.m_dEhpe = w.u(40) * 0.01;
  d.m_dEvpe = w.u(42) * 0.01;
  int week = w.u(14);
  // GPS broadcasts the week modulo 1024, so a small value is moved up one cycle: 300 becomes 1324,
  // while 1500 stays.
  if (week < 1000) week += 1024;
  d.m_dGpsWeek = week;
  d.m_nDay = w.s(19);
  d.m_nMonth = w.s(20);
  d.m_nYear = w.s(21);
  d.m_nHour = w.s(22);
  d.m_nMinute = w.s(23);
  d.m_nSecond = w.s(24);
  // Whole seconds plus nanoseconds. ZodiacDecodeMeasurements later compares this time with that of
  // message 1102.
  d.m_dFixTime = w.u32(15) + w.u32(17) * 1e-9;
  d.m_dGpsTimeOfWeek = w.u32(15);
  d.m_dClockBias = w.s32(47) * 0.01;
  d.m_dClockDrift = w.s32(51) * 0.01;
  // During the wake handshake the status, date and clock values above are still taken, but
  // position and motion keep their old values.
  if (d.m_init.work.m_bWakeHandshake) return;
  // Angles arrive in units of 1e-8 radian: 87266463 is about 50 degrees.
  const double lat = w.s32(27) * 1e-8 * kDegPerRad;
  const double lon = w.s32(29) * 1e-8 * kDegPerRad;
  d.m_dLatitude = d.m_dReportedLatitude = lat;
  d.m_dLongitude = d.m_dReportedLongitude = lon;
  d.m_dElevation = w.s32(31) * 0.01 - w.s(33) * 0.01;
  // Hundredths of a metre per second become km/h: 1000 gives 36.
  d.m_dSpeed = w.u32(34) * 0.01 * 3.6;
  d.m_dHeading = w.u(36) * 0.001 * kDegPerRad;
  d.m_dMagVar = w.s(37) * 0.0001 * kDegPerRad;
}

void Handle1002(CGpsDevice& d, const Words& w) {
  d.SetChanCount(12);
  for (int k = 0; k < 12; ++k) {
    const uint16_t status = w.u(15 + 3 * k);
    const int prn = w.u(16 + 3 * k);
    const int cno = w.u(17 + 3 * k);
    GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
    // Once message 1102 has given valid measurements, its decoder owns the channel's PRN, and
    // overwriting it here could pair a range with another satellite.
    if (d.m_bMeasurementsValid != 1) c.prn = prn;
    c.status = status & 0xF;
    // Signal strength is matched by PRN against the list that Handle1003 fills, so a satellite not
    // yet listed there is skipped.
    for (int s = 0; s < d.m_nSatCount; ++s)
      if (d.m_satView[static_cast<size_t>(s)].prn == prn) d.m_satView[static_cast<size_t>(s)].snr = cno;
  }
}

void Handle1003(CGpsDevice& d, const Words& w, int n) {
  d.m_dPdop = w.s(10) * 0.01;
  d.m_dHdop = w.s(11) * 0.01;
  d.m_dVdop = w.s(12) * 0.01;
  int count = w.u(14);
  // A count above 32 is treated as no satellites; a smaller one is then cut to the three-word
  // groups the message really holds. With 45 data words that is (45 - 9) / 3 = 12.
  if (count >= 33) count = 0;
  const int held = (n - 9) / 3;
  if (count > held) count = held;
  for (int k = 0; k < count; ++k) {
    GpsSatView& s = d.m_satView[static_cast<size_t>(k)];
    s.prn = w.u(15 + 3 * k);
    s.azimuth = static_cast<int32_t>(AngleDegrees(w.s(16 + 3 * k)));
    s.elevation = static_cast<int32_t>(AngleDegrees(w.s(17 + 3 * k)));
  }
  d.SetSatCount(count);
  d.m_bLastGsv = 1;
}

void Handle1040(CGpsDevice& d, const Words& w) {
  d.m_almanac.complete = 1;
  // The 416 words are 32 entries of 13, each stored high byte first although the frame is
  // little-endian. Word index 14, for example, fills bytes 2 and 3 of entry 1.
  for (int i = 0; i < 32 * 13; ++i) {
    const uint16_t v = w.u(9 + i);
    auto& e = d.m_almanac.entries[static_cast<size_t>(i / 13)];
    e[static_cast<size_t>((i % 13) * 2)] = static_cast<uint8_t>(v >> 8);
    e[static_cast<size_t>((i % 13) * 2 + 1)] = static_cast<uint8_t>(v);
  }
}

std::vector<uint16_t> Rate(uint16_t first, int rate) { return {first, static_cast<uint16_t>(rate), 0}; }

}  // namespace

// Builds the header with its checksum, then the data with its own. Without data the second
// checksum is left out too and the message is 10 bytes long. For id 1007 with flags 0x8000 the
// header sums to 0x05EE modulo 65536, so the checksum is 0xFA12.
std::vector<uint8_t> ZodiacMessage(uint16_t id, uint16_t flags, const std::vector<uint16_t>& data) {
  std::vector<uint8_t> out;
  const uint16_t n = static_cast<uint16_t>(data.size());
  const uint16_t head[4] = {0x81FF, id, n, flags};
  uint32_t sum = 0;
  auto put = [&](uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  for (uint16_t v : head) {
    put(v);
    sum += v;
  }
  put(Neg16(static_cast<uint16_t>(sum)));
  if (n) {
    sum = 0;
    for (uint16_t v : data) {
      put(v);
      sum += v;
    }
    put(Neg16(static_cast<uint16_t>(sum)));
  }
  return out;
}

// Reads byte by byte until a message is complete or the port has no more. The state and the
// partial message live in the device, so a message split over several polls resumes where it
// stopped. State 0 hunts for a start, 1 expects 0x81, 2 collects the header and 3 the data.
int ZodiacReadMessage(CGpsDevice& d) {
  ZodiacState& z = d.m_zodiac;
  for (;;) {
    int b = PortReadByte(d.m_port);
    if (b == -1) return kNoData;
    if (b < 0) return kNotHandled;
    const uint8_t byte = static_cast<uint8_t>(b);
    d.m_rawRing.Append(byte);
    uint8_t* a = d.m_abAssembly.data();
    switch (z.readerState) {
      case 1:
        if (byte == 0x81) {
          a[1] = byte;
          d.m_nAssemblyLength = 2;
          z.readerState = 2;
        } else {
          z.readerState = 0;
        }
        break;
      case 2:
        a[d.m_nAssemblyLength++] = byte;
        if (d.m_nAssemblyLength == 10) {
          const int n = a[4] | (a[5] << 8);
          // The length is believed only after the header checksum agrees; otherwise a damaged
          // count could swallow the messages that follow.
          if (Neg16(Sum16(a, 4)) != static_cast<uint16_t>(a[8] | (a[9] << 8)) || n == 0 ||
              2 * n >= kZodiacMaxDataBytes) {
            z.readerState = 0;
            d.m_nAssemblyLength = 0;
          } else {
            z.expected = static_cast<uint16_t>(10 + 2 * n + 2);
            z.readerState = 3;
          }
        }
        break;
      case 3:
        // Keeps the write below inside the assembly buffer, whatever length the header announced.
        if (d.m_nAssemblyLength >= kFrameSize) {
          z.readerState = 0;
          d.m_nAssemblyLength = 0;
          break;
        }
        a[d.m_nAssemblyLength++] = byte;
        if (d.m_nAssemblyLength == z.expected) {
          // The state is reset before the check, so the hunt restarts whether the message is
          // accepted or dropped.
          z.readerState = 0;
          if (CheckMessage(a, d.m_nAssemblyLength) > 0) return d.m_nAssemblyLength;
          d.m_nAssemblyLength = 0;
        }
        break;
      default: {
        z.readerState = 0;
        // Wake texts have no frame around them, so the last 8 bytes seen in this state slide
        // through a window and a text is found at any offset.
        std::memmove(z.window.data(), z.window.data() + 1, 7);
        z.window[7] = byte;
        if ((IsWakeText(z.window.data(), "ASTRAL") || IsWakeText(z.window.data(), "SKELLA")) &&
            z.window[6] == '\r' && z.window[7] == '\n') {
          std::memcpy(a, z.window.data(), 8);
          z.window.fill(0);
          // Length 8 marks a wake text for ZodiacParseMessage; the shortest framed message
          // accepted is 14 bytes.
          d.m_nAssemblyLength = 8;
          return 8;
        }
        if (byte == 0xFF) {
          a[0] = byte;
          d.m_nAssemblyLength = 1;
          z.readerState = 1;
        }
        break;
      }
    }
  }
}

// Moves each channel's measurements to a whole second, using the clock bias and drift from the
// latest message 1000, then passes the raw navigation words on. The caller must have checked the
// frame and its length.
void ZodiacDecodeMeasurements(CGpsDevice& d, const uint8_t* frame, int /*n*/) {
  const Words w{frame};
  d.m_dMeasurementTime = d.m_dFixTime;
  d.m_dPrevClockBias = d.m_dClockBias;
  d.m_dPrevClockDrift = d.m_dClockDrift;
  for (int i = 0; i < 4; ++i) d.m_zodiac.rawTimeWords[static_cast<size_t>(i)] = w.u(9 + i);
  // Time counts in 20 ms units with a fraction scaled by 2^-29: a count of 5000000 is 100000 s,
  // and a fraction of 2^28 adds 0.01 s.
  const double t = w.u32(9) * 0.02 + w.s32(11) * std::ldexp(1.0, -29) * 0.02;
  d.m_dGpsTimeOfWeek = std::floor(t);
  // Without a fix, or with a message 1000 two seconds or more away, the bias and drift can't be
  // carried to this time, so no ranges are computed or published.
  if (d.m_nFixStatus >= 2 && std::fabs(d.m_dMeasurementTime - t) < 2) {
    // Carries the bias in metres forward by the drift; the factor in the next line is 1 / speed of
    // light, so 299.792458 m counts as 1 microsecond. With no bias, t = 100000.02 gives dt = -0.02
    // s.
    const double c = (t - d.m_dMeasurementTime) * d.m_dPrevClockDrift + d.m_dPrevClockBias;
    const double dt = std::floor(t) - (c * 3.3356409519815204e-9 + t);
    d.SetChanCount(12);
    const double scale = std::ldexp(1.0, -45);
    for (int k = 0; k < 12; ++k) {
      const int base = 26 + 19 * k;
      GpsChannel& ch = d.m_channels[static_cast<size_t>(k)];
      int prn = w.u(base + 2);
      if (prn > 32) prn = 0;
      ch.prn = prn;
      ch.measurementFlags = w.u(base) & 0xFF;
      if (prn != 0) {
        const int at[5] = {base + 1, base + 3, base + 12, base + 13, base + 18};
        for (int i = 0; i < 5; ++i) d.m_zodiac.statusWords[static_cast<size_t>(k)][static_cast<size_t>(i)] = w.u(at[i]);
      }
      ch.doppler = -(w.s32(base + 10) * scale * kL1);
      // Range change over dt in metres: 0.1903 m is the L1 wavelength, and 5.255 below is its
      // inverse, in cycles per metre.
      const double r = (ch.doppler * 0.190293672798 + d.m_dPrevClockDrift) * dt;
      // The 48-bit value is a time in 20 ms units scaled by 2^-45: 3.5 * 2^45 is 70 ms, or about
      // 20985472 m before the correction.
      ch.pseudorange = static_cast<double>(w.u48(base + 4)) * scale * 0.02 * 299792458.0 - r;
      ch.carrierPhase = static_cast<double>(w.u48(base + 7)) * scale * 0.02 * kL1 + r * 5.255035468580804;
    }
    for (int k = 0; k < d.m_nChanCount; ++k) {
      const GpsChannel& ch = d.m_channels[static_cast<size_t>(k)];
      // One channel with a PRN and none of the 0xE5 flag bits is enough. Nothing in this decoder
      // clears the mark again, and Handle1002 then stops writing PRNs.
      if (ch.prn != 0 && (ch.measurementFlags & 0xE5) == 0) d.m_bMeasurementsValid = 1;
    }
    d.m_rawEpoch.Publish(d.m_dGpsWeek, std::floor(t));
  }
  // Navigation words are collected even when the fix test above failed, since they don't depend on
  // the clock correction.
  for (int k = 0; k < 12; ++k) {
    const int v = 40 + 19 * k;
    int prn = w.u(26 + 19 * k + 2);
    if (prn > 32) prn = 0;
    GpsNavChannel& nav = d.m_nav.channels[static_cast<size_t>(k)];
    // A new PRN starts an empty collector, so words from two satellites never mix.
    if (nav.collector.prn != prn) nav.collector = GpsNavCollector{};
    nav.collector.prn = prn;
    nav.collector.extraWord = w.u(25 + 19 * k);
    if (prn == 0) continue;
    for (int pair = 0; pair < 2; ++pair) {
      const uint16_t first = w.u(v + 2 * pair), second = w.u(v + 2 * pair + 1);
      // Reorders the bytes of a pair: 0x1234 and 0x5678 become 78 12 34 56.
      const uint8_t word[4] = {static_cast<uint8_t>(second), static_cast<uint8_t>(first >> 8),
                               static_cast<uint8_t>(first), static_cast<uint8_t>(second >> 8)};
      CollectNavigationWord(word, nav, d.m_dGpsWeek);
    }
  }
}

int ZodiacParseMessage(CGpsDevice& d) {
  const uint8_t* f = d.m_abFrame.data();
  const int len = d.m_nFrameLength;
  if (len == 8 && (IsWakeText(f, "ASTRAL") || IsWakeText(f, "SKELLA"))) {
    static const char kAstral[] = "$IIGPQ,ASTRAL*73\r\n";
    const bool astral = IsWakeText(f, "ASTRAL");
    const char* answer = astral ? kAstral : "SKELLA";
    const uint32_t size = astral ? 18 : 6;
    // Set before the answer is written, so the handshake counts as begun even if the write fails.
    // A repeated wake text restarts the count.
    d.m_init.work.m_bWakeHandshake = 1;
    d.m_init.work.m_nWakeSentences = 0;
    if (PortWrite(d.m_port, reinterpret_cast<const uint8_t*>(answer), size) != 0) return kNoData;
    return 0;
  }
  const int n = CheckMessage(f, len);
  if (n < 0) return kNotHandled;
  const Words w{f};
  const uint16_t id = w.u(2);
  d.m_nMessageId = static_cast<int16_t>(id);
  int rc = 0;
  switch (id) {
    case 1000: if (n < 47) return kNotHandled; Handle1000(d, w); break;
    case 1002: if (n < 45) return kNotHandled; Handle1002(d, w); break;
    case 1003: if (n < 9) return kNotHandled; Handle1003(d, w, n); break;
    case 1040: if (n < 419) return kNotHandled; Handle1040(d, w); break;
    case 1102: if (n < 247) return kNotHandled; ZodiacDecodeMeasurements(d, f, n); break;
    // A failure here returns at once, so the message doesn't count towards the end of the
    // handshake.
    case 102:
    case 103: rc = NavCoreParseMessage(d); if (rc != 0) return rc; break;
    // Accepted without decoding, but these still count towards the end of the handshake.
    case 1001: case 1005: case 1007: case 1011: case 1012: break;
    default: return kNotHandled;
  }
  if (d.m_init.work.m_bWakeHandshake) {
    // The eleventh accepted message after a wake text ends the handshake. Initialisation and rates
    // are then sent, and their write results don't change the parse result.
    if (++d.m_init.work.m_nWakeSentences >= 11) {
      d.m_init.work.m_bWakeHandshake = 0;
      d.m_init.work.m_nWakeSentences = 0;
      ZodiacInit(d);
      ZodiacSetRates(d, 1);
    }
  }
  return rc;
}

// Builds message 1200 with 21 data words, 54 bytes in all. data[k] is frame word k + 6, and words
// not set here stay 0.
std::vector<uint8_t> ZodiacInitMessage(const GpsInitRecord& init) {
  std::vector<uint16_t> data(21, 0);
  // Degrees become units of 1e-8 radian, the scale Handle1000 reads back. The unsigned result
  // keeps a negative angle's bit pattern for the split into low and high words.
  auto angle = [](double deg) {
    int32_t v = 0;
    ToInt32(deg * 0.017453292519943295 * 1e8, &v);
    return static_cast<uint32_t>(v);
  };
  data[1] = 12;
  data[5] = static_cast<uint16_t>(init.day);
  data[6] = static_cast<uint16_t>(init.month);
  data[7] = static_cast<uint16_t>(WidenYear(init.year));
  data[8] = static_cast<uint16_t>(init.hour);
  data[9] = static_cast<uint16_t>(init.minute);
  data[10] = static_cast<uint16_t>(init.second);
  const uint32_t lat = angle(init.startLatitude), lon = angle(init.startLongitude);
  data[11] = static_cast<uint16_t>(lat);
  data[12] = static_cast<uint16_t>(lat >> 16);
  data[13] = static_cast<uint16_t>(lon);
  data[14] = static_cast<uint16_t>(lon >> 16);
  return ZodiacMessage(1200, 0, data);
}

// Sends the start values, then header-only messages 1007 and 1102, stopping at the first failed
// write.
int ZodiacInit(CGpsDevice& d) {
  if (Write(d, ZodiacInitMessage(d.m_init)) != 0) return kWriteFailed;
  if (Write(d, ZodiacMessage(1007, 0x8000, {})) != 0) return kWriteFailed;
  if (Write(d, ZodiacMessage(1102, 0x8000, {})) != 0) return kWriteFailed;
  return 0;
}

int ZodiacSetRates(CGpsDevice& d, int rate) {
  if (Write(d, ZodiacMessage(1000, 0x6000, Rate(0, rate))) != 0) return kWriteFailed;
  if (Write(d, ZodiacMessage(1002, 0x6000, Rate(0, rate))) != 0) return kWriteFailed;
  if (Write(d, ZodiacMessage(1003, 0x6000, Rate(1, rate))) != 0) return kWriteFailed;
  return 0;
}

// The rate argument has no effect; the same three words are sent each time.
int ZodiacSetMeasurementRate(CGpsDevice& d, int /*rate*/) {
  return Write(d, ZodiacMessage(1102, 0x6000, {0, 1, 0}));
}

int ZodiacSetSmoothing(CGpsDevice& d, int track, int pinning, int altitude) {
  std::vector<uint16_t> data(9, 0);
  // Each argument must be 0 or 1, or it spills into a neighbouring bit: track 1, pinning 0 and
  // altitude 1 give 5, but pinning 2 would set the altitude bit.
  data[1] = static_cast<uint16_t>(track | (pinning << 1) | (altitude << 2));
  return Write(d, ZodiacMessage(1221, 0, data));
}

namespace {
// Sends nothing; clearing the mark keeps PollDevices from entering its resend branch again.
int ClearResend(CGpsDevice& d) {
  d.m_bResendPending = 0;
  return 0;
}
}  // namespace

GpsProtocolHandlers ZodiacHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = ZodiacReadMessage;
  h.ParseFrame = ZodiacParseMessage;
  h.InitProtocol = ZodiacInit;
  h.SendUpdateRate = ZodiacSetRates;
  h.SendSecondRate = ZodiacSetMeasurementRate;
  h.SendSmoothing = ZodiacSetSmoothing;
  h.ResendRequest = ClearResend;
  return h;
}

}  // namespace gps
