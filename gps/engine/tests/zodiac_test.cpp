// Zodiac binary protocol and NavCore: framing, messages, the wake answers, the initialisation and the
// NavCore real formats.
#include "binary_fixture.h"

#include <gps/engine/zodiac.h>

#include <cmath>

namespace gps::testing {
namespace {

// A message whose data words are given by their frame word numbers (data word 1 is frame word 6).
struct Words {
  // Element 0 is frame word 6, the first after the five header words.
  std::vector<uint16_t> data;
  explicit Words(int n) : data(static_cast<size_t>(n), 0) {}
  // A word outside the message makes at() throw, and a frame word below 6 does too, since its
  // negative index turns into a huge size_t. Words(49) therefore accepts frame words 6 to 54.
  uint16_t& operator[](int frameWord) { return data.at(static_cast<size_t>(frameWord - 6)); }
  // The low half goes first: 345600 (0x54600) becomes 0x4600, then 0x0005.
  void Put32(int frameWord, uint32_t v) {
    (*this)[frameWord] = static_cast<uint16_t>(v);
    (*this)[frameWord + 1] = static_cast<uint16_t>(v >> 16);
  }
  void Put48(int frameWord, uint64_t v) {
    Put32(frameWord, static_cast<uint32_t>(v));
    (*this)[frameWord + 2] = static_cast<uint16_t>(v >> 32);
  }
};

Bytes ReadAll(TestReceiver& rx, std::vector<Bytes>* frames) {
  for (;;) {
    const int n = ZodiacReadMessage(*rx);
    if (n < 0) break;
    frames->emplace_back(rx->m_abAssembly.begin(), rx->m_abAssembly.begin() + n);
    // The length is cleared after the copy so that the next read assembles a new message instead
    // of continuing this one.
    rx->m_nAssemblyLength = 0;
  }
  return {};
}

TEST(ZodiacFraming, ReaderKeepsWholeMessagesAndDropsBadOnes) {
  const Bytes good = ZodiacMessage(1002, 0, std::vector<uint16_t>(51, 7));
  // Five header words take 10 bytes, 51 data words take 102, and the data checksum takes 2.
  EXPECT_EQ(good.size(), 10u + 102u + 2u);
  Bytes badHeader = good;
  // Byte 8 is the low half of the header checksum; byte 20, changed below, lies in the data. Each
  // damaged copy thus fails just one of the two checksums.
  badHeader[8] ^= 1;
  Bytes badData = good;
  badData[20] ^= 1;
  const Bytes zeroCount = ZodiacMessage(1001, 0, {});
  Bytes tooLong = ZodiacMessage(1003, 0, {});  // a header announcing 595 words (1,190 bytes)
  tooLong[4] = static_cast<uint8_t>(595);
  tooLong[5] = static_cast<uint8_t>(595 >> 8);
  // The header checksum is recomputed for the new count, so that the five header words again sum
  // to zero modulo 65536. The message must then be dropped for its length and not for a bad
  // checksum.
  const uint16_t sum = static_cast<uint16_t>(0x81FF + 1003 + 595);
  tooLong[8] = static_cast<uint8_t>(0x10000 - sum);
  tooLong[9] = static_cast<uint8_t>((0x10000 - sum) >> 8);
  Bytes input;
  // The good message comes last: it is found only if the reader picks up the framing again after
  // each bad one, and does not wait for the 1,190 bytes announced.
  for (const Bytes* b : std::initializer_list<const Bytes*>{&badHeader, &badData, &zeroCount, &tooLong, &good})
    input.insert(input.end(), b->begin(), b->end());
  // The stray 'x' must be skipped, and the two wake texts are kept with their line ends.
  input.insert(input.end(), {'x', 'A', 'S', 'T', 'R', 'A', 'L', '\r', '\n', 'S', 'K', 'E', 'L', 'L', 'A', '\r', '\n'});
  TestReceiver rx(eNAV_ZODIAC_BIN, input);
  std::vector<Bytes> frames;
  ReadAll(rx, &frames);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], good);
  EXPECT_EQ(frames[1], (Bytes{'A', 'S', 'T', 'R', 'A', 'L', '\r', '\n'}));
  EXPECT_EQ(frames[2], (Bytes{'S', 'K', 'E', 'L', 'L', 'A', '\r', '\n'}));
  // The parser drops them too when handed in directly.
  for (const Bytes* b : std::initializer_list<const Bytes*>{&badHeader, &badData, &zeroCount, &tooLong}) EXPECT_EQ(rx.ParseBytes(*b, ZodiacParseMessage), kNotHandled);
}

// Here need is the smallest count of data words each message is accepted with. One word fewer must
// be refused before any field is stored, which the preset year and satellite count show; exactly
// need words must be handled.
TEST(ZodiacFraming, ShortMessagesAreDropped) {
  struct Case {
    uint16_t id;
    int need;
  } cases[] = {{1000, 47}, {1002, 45}, {1040, 419}, {1102, 247}, {103, 58}, {102, 7}};
  for (const Case& c : cases) {
    TestReceiver rx(eNAV_ZODIAC_BIN);
    rx->m_nYear = 1999;
    rx->m_nSatCount = 3;
    EXPECT_EQ(rx.ParseBytes(ZodiacMessage(c.id, 0, std::vector<uint16_t>(static_cast<size_t>(c.need - 1), 1)), ZodiacParseMessage),
              kNotHandled)
        << c.id;
    EXPECT_EQ(rx->m_nYear, 1999);
    EXPECT_EQ(rx->m_nSatCount, 3);
    EXPECT_EQ(rx.ParseBytes(ZodiacMessage(c.id, 0, std::vector<uint16_t>(static_cast<size_t>(c.need), 0)), ZodiacParseMessage), 0)
        << c.id;
  }
}

// Builds a position message in which the callers vary just the two status words and the week.
// Negative angles are cast to unsigned, which keeps their two's complement bits for the split into
// words.
Bytes Message1000(uint16_t w10, uint16_t w11, uint16_t week) {
  Words w(49);
  w[10] = w10;
  w[11] = w11;
  w[14] = week;
  w.Put32(15, 345600);
  w.Put32(17, 999999999);
  w[19] = 13;
  w[20] = 6;
  w[21] = 2005;
  w[22] = 20;
  w[23] = 42;
  w[24] = 19;
  w.Put32(27, static_cast<uint32_t>(90865164));    // 0.90865164 rad
  w.Put32(29, static_cast<uint32_t>(-8968300));    // −0.089683 rad
  w.Put32(31, 5535);                               // 55.35 m
  w[33] = 4712;                                    // 47.12 m
  w.Put32(34, 250);                                // 2.5 m/s
  w[36] = 1571;                                    // 1.571 rad
  w[37] = static_cast<uint16_t>(-262);             // −0.0262 rad
  w[40] = 514;
  w[42] = 541;
  return ZodiacMessage(1000, 0, w.data);
}

// A non-zero first status word gives status 1 whatever the second holds, as the row 0x0004, 0x0006
// shows. With the first at zero, the second picks 3, 2, 4 or 5.
TEST(ZodiacMessages, Position1000) {
  struct Case {
    uint16_t w10, w11;
    int status;
  } cases[] = {{0x0004, 0, 1}, {0x0004, 0x0006, 1}, {0x0010, 0, 1}, {0, 0, 3}, {0, 0x0002, 2}, {0, 0x0006, 4}, {0, 0x0004, 5}};
  for (const Case& c : cases) {
    TestReceiver rx(eNAV_ZODIAC_BIN);
    ASSERT_EQ(rx.ParseBytes(Message1000(c.w10, c.w11, 1328), ZodiacParseMessage), 0);
    EXPECT_EQ(rx->m_nFixStatus, c.status) << c.w10 << " " << c.w11;
  }
  TestReceiver rx(eNAV_ZODIAC_BIN);
  ASSERT_EQ(rx.ParseBytes(Message1000(0, 0, 100), ZodiacParseMessage), 0);
  // Week 100 is taken as lying after the 10-bit week rollover, so 1024 is added; 1328, used
  // further down, stays as it is.
  EXPECT_EQ(rx->m_dGpsWeek, 1124.0);
  EXPECT_EQ(rx->m_dGpsTimeOfWeek, 345600.0);
  // The whole seconds and the nanoseconds of the message are added: 345600 + 0.999999999.
  EXPECT_NEAR(rx->m_dFixTime, 345600.999999999, 1e-9);
  EXPECT_EQ(rx->m_nYear, 2005);
  EXPECT_EQ(rx->m_nSecond, 19);
  EXPECT_NEAR(rx->m_dLatitude, 0.90865164 * 57.29577951308232, 1e-12);
  EXPECT_NEAR(rx->m_dReportedLongitude, -0.089683 * 57.29577951308232, 1e-12);
  EXPECT_NEAR(rx->m_dElevation, 55.35 - 47.12, 1e-9);
  // The message holds 2.5 m/s and the receiver keeps km/h, hence the factor 3.6.
  EXPECT_NEAR(rx->m_dSpeed, 9.0, 1e-9);
  EXPECT_NEAR(rx->m_dHeading, 1.571 * 57.29577951308232, 1e-9);
  EXPECT_NEAR(rx->m_dMagVar, -0.0262 * 57.29577951308232, 1e-9);
  EXPECT_NEAR(rx->m_dEhpe, 5.14, 1e-12);
  // While a wake handshake is pending the position is not taken.
  rx->m_dLatitude = 1;
  rx->m_init.work.m_bWakeHandshake = 1;
  ASSERT_EQ(rx.ParseBytes(Message1000(0, 0, 1328), ZodiacParseMessage), 0);
  EXPECT_EQ(rx->m_dLatitude, 1.0);
  // The week still moves from 1124 to 1328, so the pending handshake holds back the position but
  // not the whole message.
  EXPECT_EQ(rx->m_dGpsWeek, 1328.0);
}

TEST(ZodiacMessages, SatellitesAndChannels) {
  TestReceiver rx(eNAV_ZODIAC_BIN);
  Words w(15);  // n = 15 holds (15 − 9) / 3 = 2 satellites
  w[10] = 317;
  w[14] = 5;  // announces 5
  w[15] = 12;
  w[16] = static_cast<uint16_t>(-5000);  // −0.5 rad → 331°
  w[17] = 7854;                          // 0.7854 rad → 45°
  w[18] = 3;
  ASSERT_EQ(rx.ParseBytes(ZodiacMessage(1003, 0, w.data), ZodiacParseMessage), 0);
  // The count stored is what the message has room for, not the 5 announced, so no satellite is
  // read past its end.
  EXPECT_EQ(rx->m_nSatCount, 2);
  EXPECT_EQ(rx->m_satView[0].prn, 12);
  // -0.5 rad is -28.65 degrees; adding 360 gives 331.35, stored as 331.
  EXPECT_EQ(rx->m_satView[0].azimuth, 331);
  EXPECT_EQ(rx->m_satView[0].elevation, 45);
  EXPECT_NEAR(rx->m_dPdop, 3.17, 1e-12);
  Words c(45);
  c[15] = 0x0027;  // status low 4 bits 7
  c[16] = 12;
  c[17] = 44;
  // This message follows the satellite list on purpose: the signal strength 44 reaches satellite
  // entry 0 because both carry PRN 12.
  ASSERT_EQ(rx.ParseBytes(ZodiacMessage(1002, 0, c.data), ZodiacParseMessage), 0);
  EXPECT_EQ(rx->m_nChanCount, 12);
  EXPECT_EQ(rx->m_channels[0].prn, 12);
  EXPECT_EQ(rx->m_channels[0].status, 7);
  EXPECT_EQ(rx->m_satView[0].snr, 44);
}

TEST(ZodiacMessages, Measurements1102) {
  TestReceiver rx(eNAV_ZODIAC_BIN);
  rx->m_nFixStatus = 3;
  rx->m_dFixTime = 1000.5;
  rx->m_dClockBias = 30000.0;  // m
  rx->m_dClockDrift = 100.0;   // m/s
  Words w(247);
  w.Put32(9, 50030);                             // 1000.6 s
  // The fraction is in units of 2^-29 of a 0.02 s step, so 2^27 is a quarter step and the
  // measurement time becomes 1000.605 s.
  w.Put32(11, static_cast<uint32_t>(1 << 27));  // + 0.25 × 0.02 s
  const int base = 26;
  w[base] = 0x0100;  // flags 0: valid
  w[base + 2] = 17;
  // Range and phase are 48-bit counts of 2^-45 of the same 0.02 s step: 0.07 of a step is 0.0014
  // s, about 419,709 m at the speed of light.
  const uint64_t range = static_cast<uint64_t>(std::ldexp(0.07, 45));
  const uint64_t phase = static_cast<uint64_t>(std::ldexp(0.5, 45));
  w.Put48(base + 4, range);
  w.Put48(base + 7, phase);
  w.Put32(base + 10, static_cast<uint32_t>(-(1 << 20)));  // Doppler −(−2^20) × 2^−45 × L1
  ASSERT_EQ(rx.ParseBytes(ZodiacMessage(1102, 0, w.data), ZodiacParseMessage), 0);
  const double t = 50030 * 0.02 + 0.25 * 0.02;
  EXPECT_EQ(rx->m_dGpsTimeOfWeek, 1000.0);
  EXPECT_EQ(rx->m_dMeasurementTime, 1000.5);
  // The clock bias is carried from the fix to the measurement time: 0.105 s at 100 m/s adds 10.5
  // m, giving 30010.5 m.
  const double c = (t - 1000.5) * 100.0 + 30000.0;
  // This is the step from the measurement, corrected for the clock bias, back to the whole second:
  // about -0.6051 s.
  const double dt = std::floor(t) - (c * 3.3356409519815204e-9 + t);
  const double doppler = std::ldexp(1.0, 20) * std::ldexp(1.0, -45) * 1.57542e9;
  // Doppler (about 46.95 Hz) times the L1 wavelength is a speed; with the clock drift it is about
  // 108.93 m/s, so r is about -65.92 m. The range subtracts r and the phase adds it, converted by
  // 5.255 cycles per metre, the inverse of the wavelength.
  const double r = (doppler * 0.190293672798 + 100.0) * dt;
  const GpsChannel& ch = rx->m_channels[0];
  EXPECT_EQ(ch.prn, 17);
  EXPECT_NEAR(ch.doppler, doppler, 1e-9);
  EXPECT_NEAR(ch.pseudorange, static_cast<double>(range) * std::ldexp(1.0, -45) * 0.02 * 299792458.0 - r, 1e-6);
  EXPECT_NEAR(ch.carrierPhase, static_cast<double>(phase) * std::ldexp(1.0, -45) * 0.02 * 1.57542e9 + r * 5.255035468580804, 1e-6);
  EXPECT_EQ(rx->m_nChanCount, 12);
  EXPECT_EQ(rx->m_bMeasurementsValid, 1);
  // A flagged channel alone does not make the set valid; no fix leaves the channels alone.
  TestReceiver r2(eNAV_ZODIAC_BIN);
  r2->m_nFixStatus = 3;
  r2->m_dFixTime = 1000.5;
  w[base] = 0x0004;
  ASSERT_EQ(r2.ParseBytes(ZodiacMessage(1102, 0, w.data), ZodiacParseMessage), 0);
  EXPECT_EQ(r2->m_bMeasurementsValid, 0);
  TestReceiver r3(eNAV_ZODIAC_BIN);
  r3->m_nFixStatus = 1;
  ASSERT_EQ(r3.ParseBytes(ZodiacMessage(1102, 0, w.data), ZodiacParseMessage), 0);
  EXPECT_EQ(r3->m_channels[0].prn, 0);
}

// Each wake text gets its own answer, and "SKELLA" goes back without the line end. Ten binary
// messages then pass in silence and the eleventh sends the initialisation.
TEST(ZodiacMessages, WakeAnswersAndInitialisationAfterElevenMessages) {
  TestReceiver rx(eNAV_ZODIAC_BIN);
  rx->m_init.year = 5;
  ASSERT_EQ(rx.ParseBytes(Bytes{'A', 'S', 'T', 'R', 'A', 'L', '\r', '\n'}, ZodiacParseMessage), 0);
  const std::string astral = "$IIGPQ,ASTRAL*73\r\n";
  // TakeWritten hands over what was sent since the previous call, so each check sees just the
  // answer to its own step.
  EXPECT_EQ(rx.TakeWritten(), Bytes(astral.begin(), astral.end()));
  ASSERT_EQ(rx.ParseBytes(Bytes{'S', 'K', 'E', 'L', 'L', 'A', '\r', '\n'}, ZodiacParseMessage), 0);
  EXPECT_EQ(rx.TakeWritten(), (Bytes{'S', 'K', 'E', 'L', 'L', 'A'}));
  // Message 1005 counts towards the eleven although these checks see no other effect of it.
  const Bytes ignored = ZodiacMessage(1005, 0, {1});
  for (int i = 0; i < 10; ++i) ASSERT_EQ(rx.ParseBytes(ignored, ZodiacParseMessage), 0);
  EXPECT_TRUE(rx.TakeWritten().empty());
  ASSERT_EQ(rx.ParseBytes(ignored, ZodiacParseMessage), 0);
  Bytes expect = ZodiacInitMessage(rx->m_init);
  // The comparison is on one joined byte string, so the order of these requests after the
  // initialisation matters as much as their contents.
  for (const Bytes& m : {ZodiacMessage(1007, 0x8000, {}), ZodiacMessage(1102, 0x8000, {}), ZodiacMessage(1000, 0x6000, {0, 1, 0}),
                         ZodiacMessage(1002, 0x6000, {0, 1, 0}), ZodiacMessage(1003, 0x6000, {1, 1, 0})})
    expect.insert(expect.end(), m.begin(), m.end());
  EXPECT_EQ(rx.TakeWritten(), expect);
  EXPECT_EQ(rx->m_init.work.m_bWakeHandshake, 0u);
}

TEST(ZodiacRequests, ExactBytes) {
  GpsInitRecord init{};
  init.day = 13;
  init.month = 6;
  init.hour = 20;
  init.minute = 42;
  init.second = 19;
  init.startLatitude = 52.0;
  init.startLongitude = -5.0;
  // The two-digit years follow the same pivot at 80 as the settings record, and 2005 is sent
  // unchanged.
  for (auto [year, widened] : {std::pair{79, 2079}, {80, 1980}, {2005, 2005}}) {
    init.year = static_cast<int16_t>(year);
    const Bytes m = ZodiacInitMessage(init);
    ASSERT_EQ(m.size(), 54u);
    // Words go low byte first: 0x81FF is sent as FF 81 and 1200 (0x04B0) as B0 04, followed by 21
    // data words and zero flags.
    Bytes expect = {0xFF, 0x81, 0xB0, 0x04, 21, 0, 0, 0};
    const uint16_t hs = static_cast<uint16_t>(0x10000 - (0x81FF + 1200 + 21));
    expect.insert(expect.end(), {static_cast<uint8_t>(hs), static_cast<uint8_t>(hs >> 8)});
    std::vector<uint16_t> d(21, 0);
    d[1] = 12;
    d[5] = 13;
    d[6] = 6;
    d[7] = static_cast<uint16_t>(widened);
    d[8] = 20;
    d[9] = 42;
    d[10] = 19;
    // Angles are sent in units of 1e-8 rad and the cast cuts towards zero: 52 degrees gives
    // 90757121 and -5 degrees gives -8726646.
    const int32_t lat = static_cast<int32_t>(52.0 * 0.017453292519943295 * 1e8);
    const int32_t lon = static_cast<int32_t>(-5.0 * 0.017453292519943295 * 1e8);
    d[11] = static_cast<uint16_t>(lat);
    d[12] = static_cast<uint16_t>(static_cast<uint32_t>(lat) >> 16);
    d[13] = static_cast<uint16_t>(lon);
    d[14] = static_cast<uint16_t>(static_cast<uint32_t>(lon) >> 16);
    uint32_t sum = 0;
    for (uint16_t v : d) {
      expect.push_back(static_cast<uint8_t>(v));
      expect.push_back(static_cast<uint8_t>(v >> 8));
      sum += v;
    }
    // The checksum is the two's complement of the data sum, so data and checksum together add up
    // to zero modulo 65536.
    const uint16_t ds = static_cast<uint16_t>(0x10000 - (sum & 0xFFFF));
    expect.insert(expect.end(), {static_cast<uint8_t>(ds), static_cast<uint8_t>(ds >> 8)});
    EXPECT_EQ(m, expect) << year;
  }
  // A message without data is the bare header of 10 bytes, with no data checksum. Here the sum
  // wraps to 0x05EE, hence the checksum 0xFA12.
  EXPECT_EQ(ZodiacMessage(1007, 0x8000, {}), (Bytes{0xFF, 0x81, 0xEF, 0x03, 0, 0, 0, 0x80, 0x12, 0xFA}));
  TestReceiver rx(eNAV_ZODIAC_BIN);
  ASSERT_EQ(ZodiacSetMeasurementRate(*rx, 1), 0);
  EXPECT_EQ(rx.TakeWritten(), ZodiacMessage(1102, 0x6000, {0, 1, 0}));
  ASSERT_EQ(ZodiacSetRates(*rx, 5), 0);
  Bytes rates = ZodiacMessage(1000, 0x6000, {0, 5, 0});
  for (const Bytes& m : {ZodiacMessage(1002, 0x6000, {0, 5, 0}), ZodiacMessage(1003, 0x6000, {1, 5, 0})})
    rates.insert(rates.end(), m.begin(), m.end());
  EXPECT_EQ(rx.TakeWritten(), rates);
  ASSERT_EQ(ZodiacSetSmoothing(*rx, 1, 0, 1), 0);
  // The arguments 1, 0, 1 arrive as 5, binary 101, in the second data word.
  EXPECT_EQ(rx.TakeWritten(), ZodiacMessage(1221, 0, {0, 5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(NavCore, RealFormats) {
  struct Case {
    Bytes bytes;
    // Byte 0 is an exponent biased by 0x80, and the last byte is the top of the mantissa, its high
    // bit holding the sign in place of an implied 1. For 82 00 00 C0 that is a negative 0.75 times
    // 2^2, so -3.
    double value;
  } four[] = {{{0x81, 0, 0, 0}, 1.0}, {{0x80, 0, 0, 0}, 0.5}, {{2, 0x12, 0x34, 0x56}, 0.0}, {{0x82, 0, 0, 0xC0}, -3.0}};
  for (const Case& c : four) EXPECT_EQ(NavCoreReal4(c.bytes.data()), c.value);
  EXPECT_EQ(NavCoreReal6(Bytes{0x81, 0, 0, 0, 0, 0}.data()), 1.0);
  EXPECT_EQ(NavCoreReal6(Bytes{0x83, 0, 0, 0, 0, 0x20}.data()), 5.0);
  // Exponent 0 means zero whatever the other bytes hold.
  EXPECT_EQ(NavCoreReal6(Bytes{0, 9, 9, 9, 9, 9}.data()), 0.0);
  for (double v : {1.0, -0.75, 3725.9, 0.9086516, -2.5e-7, 6378137.0}) {
    uint8_t p[6];
    NavCorePutReal6(p, v);
    EXPECT_NEAR(NavCoreReal6(p), v, std::fabs(v) * 1e-11);
    NavCorePutReal4(p, v);
    // The tolerances are relative and follow the mantissa: 24 bits give about 1.2e-7 here, while
    // the 40 bits of the six-byte form stay well inside 1e-11.
    EXPECT_NEAR(NavCoreReal4(p), v, std::fabs(v) * 1.2e-7);
  }
  // Filled with 9 beforehand, so zero must be written to all six bytes and not just the exponent.
  uint8_t z[6] = {9, 9, 9, 9, 9, 9};
  NavCorePutReal6(z, 0.0);
  EXPECT_EQ(Bytes(z, z + 6), Bytes(6, 0));
}

Bytes Message103(uint8_t byte124, double seconds) {
  Words w(58);
  uint8_t r[6];
  NavCorePutReal6(r, seconds);
  // The six real bytes fill three words, low byte first, which keeps them in their original order
  // in the frame.
  for (int i = 0; i < 3; ++i) w[11 + i] = static_cast<uint16_t>(r[2 * i] | (r[2 * i + 1] << 8));
  NavCorePutReal6(r, 0.9);
  for (int i = 0; i < 3; ++i) w[34 + i] = static_cast<uint16_t>(r[2 * i] | (r[2 * i + 1] << 8));
  w[14] = 2;
  w[15] = 4;
  w[16] = 2005;
  w[63] = byte124;  // frame byte 124 is the low byte of word 63
  w[47] = 0x0A07;   // frame bytes 92, 93: prn 7, tracking bits 1-3 = 0b101
  return ZodiacMessage(103, 0, w.data);
}

TEST(NavCore, Message103StatusTimeAndInitialisation) {
  struct Case {
    uint8_t b;
    int status;
  } cases[] = {{0x48, 3}, {0x4A, 2}, {0x40, 1}, {0x38, 2}};
  for (const Case& c : cases) {
    TestReceiver rx(eNAV_NAVCORE_BIN);
    rx->m_init.year = 2005;
    ASSERT_EQ(rx.ParseBytes(Message103(c.b, 3725.9), NavCoreParseMessage), 0);
    EXPECT_EQ(rx->m_nFixStatus, c.status) << int(c.b);
    // 3725.9 s into the day is 01:02:05; the fraction is dropped, not rounded up.
    EXPECT_EQ(rx->m_nHour, 1);
    EXPECT_EQ(rx->m_nMinute, 2);
    EXPECT_EQ(rx->m_nSecond, 5);
    EXPECT_EQ(rx->m_nYear, 2005);
    EXPECT_NEAR(rx->m_dLatitude, 0.9 * 57.29577951308232, 1e-9);  // in use whatever the status
    EXPECT_EQ(rx->m_channels[0].prn, 7);
    EXPECT_EQ(rx->m_channels[0].status, 1);
    // The first handled message sends the initialisation, once.
    EXPECT_EQ(rx.TakeWritten(), NavCoreInitMessage(rx->m_init));
    ASSERT_EQ(rx.ParseBytes(Message103(c.b, 1.0), NavCoreParseMessage), 0);
    EXPECT_TRUE(rx.TakeWritten().empty());
  }
}

TEST(NavCore, Message102StoresWhatItHolds) {
  // Satellite k takes frame words 13 + 5k to 17 + 5k: c satellites need n ≥ 7 + 5c.
  for (auto [n, stored] : {std::pair{7 + 5 * 40, 32}, {7 + 5 * 3, 3}, {7 + 5 * 3 - 1, 2}, {12, 1}, {7, 0}}) {
    TestReceiver rx(eNAV_NAVCORE_BIN);
    Words w(n);
    w[12] = 40;
    // Frame word 13 exists only from 8 data words on; without the test, the row with 7 would throw
    // in at().
    if (n >= 8) w[13] = 9;
    ASSERT_EQ(rx.ParseBytes(ZodiacMessage(102, 0, w.data), NavCoreParseMessage), 0);
    EXPECT_EQ(rx->m_nSatCount, stored) << n;
    if (stored) EXPECT_EQ(rx->m_satView[0].prn, 9);
  }
}

TEST(NavCore, InitialisationMessage) {
  GpsInitRecord init{};
  init.startLatitude = 45.0;
  init.startLongitude = -90.0;
  init.hour = 1;
  init.minute = 2;
  init.second = 3;
  init.day = 4;
  init.month = 5;
  for (auto [year, widened] : {std::pair{5, 2005}, {99, 1999}, {2005, 2005}}) {
    init.year = static_cast<int16_t>(year);
    const Bytes m = NavCoreInitMessage(init);
    // Five header words, 30 data words and one checksum make 36 words, or 72 bytes.
    ASSERT_EQ(m.size(), 72u);
    // Frame words count from 1, so word w starts at byte 2(w - 1), low byte first; word 6 is bytes
    // 10 and 11.
    auto word = [&](int w) { return static_cast<uint16_t>(m[static_cast<size_t>(2 * (w - 1))] | (m[static_cast<size_t>(2 * w - 1)] << 8)); };
    EXPECT_EQ(word(2), 201);
    EXPECT_EQ(word(3), 30);
    EXPECT_EQ(word(6), 108);
    EXPECT_EQ(word(30), 1);
    EXPECT_EQ(word(33), 4);
    EXPECT_EQ(word(35), widened);
    // Byte 30 is the start of word 16 and byte 36 that of word 19, as each six-byte real fills
    // three words.
    EXPECT_NEAR(NavCoreReal6(m.data() + 30), 45.0 * 0.017453292519943295, 1e-12);
    EXPECT_NEAR(NavCoreReal6(m.data() + 36), -90.0 * 0.017453292519943295, 1e-12);
    EXPECT_EQ(word(22), 0);
    uint32_t hs = 0, ds = 0;
    for (int w = 1; w <= 5; ++w) hs += word(w);
    for (int w = 6; w <= 36; ++w) ds += word(w);
    // Summing each part together with its own checksum must give zero in the low 16 bits: words 1
    // to 5 for the header, 6 to 36 for the data.
    EXPECT_EQ(hs & 0xFFFF, 0u);
    EXPECT_EQ(ds & 0xFFFF, 0u);
  }
}

}  // namespace
}  // namespace gps::testing
