// NavCore binary protocol: Zodiac framing with messages 102 (satellites) and 103 (navigation), its
// 4-byte and 6-byte real formats and its initialisation (message 201).
#include <gps/engine/binary_common.h>
#include <gps/engine/device.h>
#include <gps/engine/gps_time.h>
#include <gps/engine/zodiac.h>

#include <cmath>
#include <cstring>

namespace gps {

namespace {

// Decodes and builds NavCore messages carried in Zodiac framing. Frames enter through
// NavCoreParseChecked, which verifies the length and both checksums and passes them to
// NavCoreParseMessage; that fills the satellite list from 102, and position, time, velocity and
// channels from 103. Signal strengths in 103 are matched by number to the satellites already
// listed, so they depend on an earlier 102. Under the NavCore protocol, the first accepted message
// also triggers the initialisation message built from the init record.
constexpr double kDegPerRad = 57.29577951308232;

// Words are numbered from 1, so word 34 starts at byte 66.
const uint8_t* WordAt(const uint8_t* f, int w) { return f + 2 * (w - 1); }
uint16_t U16(const uint8_t* f, int w) { return static_cast<uint16_t>(f[2 * (w - 1)] | (f[2 * (w - 1) + 1] << 8)); }

int32_t Truncated(double v) {
  int32_t out = 0;
  ToInt32(v, &out);
  return out;
}

// Splits a finite non-zero value into (1 + m / 2^bits) × 2^(E − 129); false when it cannot be written.
bool Split(double v, int bits, int* exponent, uint64_t* mantissa) {
  if (!std::isfinite(v) || v == 0) return false;
  int e = 0;
  const double f = std::frexp(std::fabs(v), &e);  // f in [0.5, 1)
  // Rounding can fill the mantissa completely, which the test below carries into the exponent. For
  // 6.0, f is 0.75 and e is 3, so m is half of 2^bits and E is 131, meaning 1.5 * 2^2.
  uint64_t m = static_cast<uint64_t>(std::llround((2 * f - 1) * std::ldexp(1.0, bits)));
  int E = e + 128;
  if (m >> bits) {
    m = 0;
    ++E;
  }
  if (E < 1 || E > 255) return false;
  *exponent = E;
  *mantissa = m;
  return true;
}

void Handle103(CGpsDevice& d, const uint8_t* f) {
  d.m_nDay = static_cast<int16_t>(U16(f, 14));
  d.m_nMonth = static_cast<int16_t>(U16(f, 15));
  d.m_nYear = static_cast<int16_t>(U16(f, 16));
  const int32_t s = Truncated(NavCoreReal6(WordAt(f, 11)));
  // A negative time of day leaves the clock fields as they were; 3661 becomes 1:01:01.
  if (s >= 0) {
    const int32_t h = s / 3600, m = (s - 3600 * h) / 60;
    d.m_nHour = static_cast<int16_t>(h);
    d.m_nMinute = static_cast<int16_t>(m);
    d.m_nSecond = static_cast<int16_t>(s - 3600 * h - 60 * m);
  }
  d.m_dReportedLatitude = NavCoreReal6(WordAt(f, 34)) * kDegPerRad;
  d.m_dReportedLongitude = NavCoreReal6(WordAt(f, 37)) * kDegPerRad;
  d.m_dElevation = NavCoreReal4(WordAt(f, 40));
  const double east = NavCoreReal4(WordAt(f, 28)), north = NavCoreReal4(WordAt(f, 30));
  SetVelocity(d, east, north, true);
  d.m_dLatitude = d.m_dReportedLatitude;
  d.m_dLongitude = d.m_dReportedLongitude;
  const uint8_t b = f[124];
  int status = 1;
  // Bit 3 must be set for a fix; status 3 also needs bits 4 to 6 to hold at least 4 and bit 1 to
  // be clear. So 0x48 gives 3, while 0x38 and 0x4A give 2.
  if (b & 0x08) status = (((b >> 4) & 7) >= 4 && !(b & 0x02)) ? 3 : 2;
  d.m_nFixStatus = status;
  if (status >= 2) d.m_bNewFix = 1;
  d.SetChanCount(5);
  for (int k = 0; k < 5; ++k) {
    const int prn = f[92 + 4 * k] & 0x3F;
    GpsChannel& c = d.m_channels[static_cast<size_t>(k)];
    c.prn = prn;
    c.status = ((f[93 + 4 * k] >> 1) & 7) == 5 ? 1 : 0;
    for (int s2 = 0; s2 < d.m_nSatCount; ++s2)
      if (d.m_satView[static_cast<size_t>(s2)].prn == prn) d.m_satView[static_cast<size_t>(s2)].snr = f[95 + 4 * k] & 0x3F;
  }
}

void Handle102(CGpsDevice& d, const uint8_t* f, int n) {
  int count = U16(f, 12);
  // A satellite record takes 5 words from word 13, so the first ends at word 17, the twelfth data
  // word. A message with n = 17 holds 2 records, and a larger announced count is cut to that.
  const int held = n >= 12 ? (n - 12) / 5 + 1 : 0;
  if (count > kMaxSats) count = kMaxSats;
  if (count > held) count = held;
  for (int k = 0; k < count; ++k) {
    GpsSatView& s = d.m_satView[static_cast<size_t>(k)];
    s.prn = U16(f, 13 + 5 * k);
    s.elevation = Truncated(NavCoreReal4(WordAt(f, 14 + 5 * k)) * kDegPerRad);
    s.azimuth = Truncated(NavCoreReal4(WordAt(f, 16 + 5 * k)) * kDegPerRad);
  }
  d.SetSatCount(count);
  d.m_bLastGsv = 1;
}

}  // namespace

// The exponent comes first, then the mantissa from low byte to high, with the sign in the top bit
// of the last byte: 83 00 00 40 is 1.5 * 2^2 = 6. Exponents below 3 read as 0, and NavCorePutReal4
// writes zeros for them too.
double NavCoreReal4(const uint8_t* p) {
  const int e = p[0];
  if (e < 3) return 0;
  const uint32_t m = (static_cast<uint32_t>(p[3] & 0x7F) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[1];
  const double v = std::ldexp(1.0 + m / 8388608.0, e - 129);
  return (p[3] & 0x80) ? -v : v;
}

double NavCoreReal6(const uint8_t* p) {
  const int e = p[0];
  if (e == 0) return 0;
  uint64_t m = p[5] & 0x7F;
  for (int i = 4; i >= 1; --i) m = (m << 8) | p[i];
  const double v = std::ldexp(1.0 + std::ldexp(static_cast<double>(m), -39), e - 129);
  return (p[5] & 0x80) ? -v : v;
}

void NavCorePutReal4(uint8_t* p, double v) {
  std::memset(p, 0, 4);
  int e = 0;
  uint64_t m = 0;
  if (!Split(v, 23, &e, &m) || e < 3) return;
  p[0] = static_cast<uint8_t>(e);
  p[1] = static_cast<uint8_t>(m);
  p[2] = static_cast<uint8_t>(m >> 8);
  p[3] = static_cast<uint8_t>(((m >> 16) & 0x7F) | (v < 0 ? 0x80 : 0));
}

void NavCorePutReal6(uint8_t* p, double v) {
  std::memset(p, 0, 6);
  int e = 0;
  uint64_t m = 0;
  // A refused value, zero included, leaves the six zero bytes, which read back as 0.
  if (!Split(v, 39, &e, &m)) return;
  p[0] = static_cast<uint8_t>(e);
  for (int i = 1; i <= 4; ++i) p[i] = static_cast<uint8_t>(m >> (8 * (i - 1)));
  p[5] = static_cast<uint8_t>(((m >> 32) & 0x7F) | (v < 0 ? 0x80 : 0));
}

std::vector<uint8_t> NavCoreInitMessage(const GpsInitRecord& init) {
  std::vector<uint16_t> data(30, 0);  // frame words 6..35
  auto at = [](int w) { return static_cast<size_t>(w - 6); };
  data[at(6)] = 108;
  uint8_t r[6];
  auto put6 = [&](int w, double v) {
    NavCorePutReal6(r, v);
    // Each 6-byte real takes three words, low byte first, so latitude fills words 16 to 18 and
    // longitude 19 to 21, both in radians.
    for (int i = 0; i < 3; ++i) data[at(w + i)] = static_cast<uint16_t>(r[2 * i] | (r[2 * i + 1] << 8));
  };
  put6(16, init.startLatitude * 0.017453292519943295);
  put6(19, init.startLongitude * 0.017453292519943295);
  data[at(30)] = static_cast<uint16_t>(init.hour);
  data[at(31)] = static_cast<uint16_t>(init.minute);
  data[at(32)] = static_cast<uint16_t>(init.second);
  data[at(33)] = static_cast<uint16_t>(init.day);
  data[at(34)] = static_cast<uint16_t>(init.month);
  data[at(35)] = static_cast<uint16_t>(WidenYear(init.year));
  return ZodiacMessage(201, 0, data);
}

int NavCoreInit(CGpsDevice& d) {
  auto m = NavCoreInitMessage(d.m_init);
  return PortWrite(d.m_port, m.data(), static_cast<uint32_t>(m.size())) == 0 ? 0 : kWriteFailed;
}

int NavCoreParseMessage(CGpsDevice& d) {
  const uint8_t* f = d.m_abFrame.data();
  const int len = d.m_nFrameLength;
  if (len < 12 || f[0] != 0xFF || f[1] != 0x81) return kNotHandled;
  const int n = f[4] | (f[5] << 8);
  if (len != 10 + 2 * n + 2) return kNotHandled;
  // The whole message is checked by the Zodiac reader; recheck it here for frames handed in directly.
  const uint16_t id = U16(f, 2);
  d.m_nMessageId = static_cast<int16_t>(id);
  if (id == 103) {
    // Handle103 reads byte 124, which lies in word 63, the last data word when n is 58.
    if (n < 58) return kNotHandled;
    Handle103(d, f);
  } else if (id == 102) {
    if (n < 7) return kNotHandled;
    Handle102(d, f, n);
  } else {
    return kNotHandled;
  }
  if (d.m_nProtocol == eNAV_NAVCORE_BIN && !d.m_init.work.m_bWakeHandshake) {
    NavCoreInit(d);
    d.m_init.work.m_bWakeHandshake = 1;
  }
  return 0;
}

namespace {
int NavCoreParseChecked(CGpsDevice& d) {
  // Messages through protocol 3 are checked whole before the NavCore handlers see them.
  const uint8_t* f = d.m_abFrame.data();
  const int len = d.m_nFrameLength;
  if (len < 12) return kNotHandled;
  const int n = f[4] | (f[5] << 8);
  if (n == 0 || 2 * n >= kZodiacMaxDataBytes || len != 10 + 2 * n + 2) return kNotHandled;
  uint32_t hs = 0, ds = 0;
  // Each checksum makes its words sum to 0 modulo 65536: five header words, then n data words and
  // the checksum word at 6 + n. The length test must pass first, or the second sum could read
  // beyond the frame.
  for (int w = 1; w <= 5; ++w) hs += U16(f, w);
  for (int w = 6; w <= 6 + n; ++w) ds += U16(f, w);
  if ((hs & 0xFFFF) != 0 || (ds & 0xFFFF) != 0) return kNotHandled;
  return NavCoreParseMessage(d);
}
int Nothing(CGpsDevice&) { return 0; }
}  // namespace

GpsProtocolHandlers NavCoreHandlers() {
  GpsProtocolHandlers h;
  h.ReadFrame = ZodiacReadMessage;
  h.ParseFrame = NavCoreParseChecked;
  // Nothing is sent at start-up, because NavCoreParseMessage sends the initialisation once a
  // message has been accepted.
  h.InitProtocol = Nothing;
  h.ResendRequest = Nothing;
  return h;
}

}  // namespace gps
