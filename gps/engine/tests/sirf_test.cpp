// SiRF binary protocol and protocol 8: reader, messages, navigation-word parity, message rates.
#include "binary_fixture.h"
#include "isgps_encoder.h"

#include <gps/engine/gps_time.h>
#include <gps/engine/sirf.h>

#include <cmath>

namespace gps::testing {
namespace {

// Exercises the SiRF binary reader and parser, and the Voskarn frames, with byte frames built in
// memory, then checks the receiver fields they set. The helpers write big-endian fields into a
// payload, which is wrapped into a whole frame and handed either to the reader as a byte stream or
// straight to the parser. A test receiver keeps its state from one frame to the next, so the order
// of the parse calls matters where weeks, measurement sets or ephemerides build up. Requests run
// the other way: the engine writes to the port and the test compares the bytes taken back from it.
void PutBe16(Bytes& b, size_t at, uint16_t v) {
  b.at(at) = static_cast<uint8_t>(v >> 8);
  b.at(at + 1) = static_cast<uint8_t>(v);
}
void PutBe32(Bytes& b, size_t at, uint32_t v) {
  PutBe16(b, at, static_cast<uint16_t>(v >> 16));
  PutBe16(b, at + 2, static_cast<uint16_t>(v));
}
// The SiRF 8-byte real: each 32-bit half big-endian, the low half first.
void PutReal8(Bytes& b, size_t at, double v) {
  // The bits are copied into an integer first, so the halves come out the same whatever the byte
  // order of the host.
  uint64_t u;
  std::memcpy(&u, &v, 8);
  PutBe32(b, at, static_cast<uint32_t>(u));
  PutBe32(b, at + 4, static_cast<uint32_t>(u >> 32));
}

// A payload of `size` bytes; offsets given as frame offsets (payload + 4).
struct Payload {
  Bytes p;
  // The zero fill leaves each field that a test doesn't set at 0. The id takes payload byte 0,
  // which is frame offset 4, so `size` must be at least 1.
  Payload(uint8_t id, size_t size) : p(size, 0) { p[0] = id; }
  // Offsets count the four bytes of start mark and length, so frame offset 5 is payload byte 1. An
  // offset past the payload throws from at(), and so does one below 4, because the unsigned
  // subtraction wraps to a huge index.
  uint8_t& operator[](size_t frameAt) { return p.at(frameAt - 4); }
  void Be16(size_t frameAt, uint16_t v) { PutBe16(p, frameAt - 4, v); }
  void Be32(size_t frameAt, uint32_t v) { PutBe32(p, frameAt - 4, v); }
  void Real8(size_t frameAt, double v) { PutReal8(p, frameAt - 4, v); }
  Bytes Frame() const { return SirfFrame(p); }
};

int ParseSirf(TestReceiver& rx, const Bytes& frame) { return rx.ParseBytes(frame, SirfParseMessage); }

// Builds a navigation solution from geodetic input: degrees, metres, and east/north/up speeds in
// m/s. Position and velocity are turned into earth-centred axes, since that is what the message
// carries. `week` goes out as given and `tow100` is the time of week in hundredths of a second.
Bytes Mid2(double lat, double lon, double h, double ve, double vn, double vu, uint8_t mode, uint16_t week, uint32_t tow100) {
  double x, y, z;
  GeodeticToEcef(lat, lon, h, &x, &y, &z);
  const double phi = lat / 57.29577951308232, lambda = lon / 57.29577951308232;
  const double vx = -std::sin(lambda) * ve - std::sin(phi) * std::cos(lambda) * vn + std::cos(phi) * std::cos(lambda) * vu;
  const double vy = std::cos(lambda) * ve - std::sin(phi) * std::sin(lambda) * vn + std::cos(phi) * std::sin(lambda) * vu;
  const double vz = std::cos(phi) * vn + std::sin(phi) * vu;
  Payload m(2, 41);
  // Whole metres on the wire, so a decoded position can be off by about a metre. Going through
  // int32_t keeps negative coordinates as two's complement: -1 goes out as FF FF FF FF.
  m.Be32(5, static_cast<uint32_t>(static_cast<int32_t>(std::lround(x))));
  m.Be32(9, static_cast<uint32_t>(static_cast<int32_t>(std::lround(y))));
  m.Be32(13, static_cast<uint32_t>(static_cast<int32_t>(std::lround(z))));
  // Velocity travels as signed 16-bit steps of 0.125 m/s: 3 m/s is 24 steps, and rounding loses up
  // to 0.0625 m/s on each axis.
  m.Be16(17, static_cast<uint16_t>(static_cast<int16_t>(std::lround(vx / 0.125))));
  m.Be16(19, static_cast<uint16_t>(static_cast<int16_t>(std::lround(vy / 0.125))));
  m.Be16(21, static_cast<uint16_t>(static_cast<int16_t>(std::lround(vz / 0.125))));
  m[23] = mode;
  m.Be16(26, week);
  m.Be32(28, tow100);
  return m.Frame();
}

// The reader must resynchronise after each kind of damage and still deliver the intact frames
// behind it. The parser repeats the trailer and checksum checks on its own, so both layers are
// tested.
TEST(SirfReader, KeepsGoodFramesAndDropsBadOnes) {
  const Bytes good = Payload(7, 20).Frame();
  Bytes badTrailer = good;
  badTrailer[badTrailer.size() - 1] = 0xB4;
  Bytes badSum = good;
  // The last four bytes are the checksum and the B0 B3 end mark, so size - 3 is the low checksum
  // byte. For this payload the sum is 7, and the flip makes it 6.
  badSum[good.size() - 3] ^= 1;
  Bytes tooLong = {0xA0, 0xA2, 0x04, 0xA6};  // 1,190
  Bytes noEnd = {0xA0, 0xA2, 0x04, 0xA5};    // 1,189 announced, the bytes after it not a frame
  // 1,189 payload bytes plus 8 of framing come to 1,197, so 1,300 bytes let the reader see the
  // whole announced length and find no valid end there. It must still find the good frame that
  // follows.
  noEnd.resize(1300, 0x11);
  // A start byte without its A2 partner comes first, so a lone A0 must not throw the reader off.
  Bytes input = {0xA0, 0x00};
  for (const Bytes* b : std::initializer_list<const Bytes*>{&badTrailer, &badSum, &tooLong, &good, &noEnd, &good})
    input.insert(input.end(), b->begin(), b->end());
  TestReceiver rx(eNAV_SIRF_BIN, input);
  int frames = 0;
  for (;;) {
    const int n = SirfReadMessage(*rx);
    if (n < 0) break;
    EXPECT_EQ(Bytes(rx->m_abAssembly.begin(), rx->m_abAssembly.begin() + n), good);
    // The caller releases the assembled frame by zeroing its length, so the next read starts with
    // an empty buffer.
    rx->m_nAssemblyLength = 0;
    ++frames;
  }
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(ParseSirf(rx, badTrailer), kNotHandled);
  EXPECT_EQ(ParseSirf(rx, badSum), kNotHandled);
  // Payloads shorter than their message reads.
  struct Case {
    uint8_t id;
    // The smallest payload that covers the last byte read. For id 8, ten 4-byte words start at
    // frame offset 7 and end at 46, which is payload byte 42, hence 43.
    size_t need;
  } cases[] = {{2, 28}, {5, 9}, {7, 16}, {8, 43}, {14, 28}, {28, 38}, {27, 16}};
  for (const Case& c : cases) {
    TestReceiver r2(eNAV_SIRF_BIN);
    // A marker value: a message refused for its length must leave the earlier state as it was.
    r2->m_dGpsWeek = 7;
    EXPECT_EQ(ParseSirf(r2, Payload(c.id, c.need - 1).Frame()), kNotHandled) << int(c.id);
    EXPECT_EQ(r2->m_dGpsWeek, 7.0);
  }
  EXPECT_EQ(ParseSirf(rx, Payload(41, 3).Frame()), 0);  // a message not read here
}

// Speed is horizontal: east 3 and north 4 give 5 m/s, or 18 km/h, and the 0.5 m/s climb doesn't
// count. The week on the wire, 100, becomes 1124 by adding 1024. The tolerances leave room for the
// metre and 0.125 m/s steps of the message.
TEST(SirfMessages, NavigationSolution) {
  TestReceiver rx(eNAV_SIRF_BIN);
  ASSERT_EQ(ParseSirf(rx, Mid2(44.0687622827, -121.3141375990, 1120.8, 3.0, 4.0, 0.5, 0x86, 100, 1234567)), 0);
  EXPECT_EQ(rx->m_nFixStatus, 5);
  EXPECT_EQ(rx->m_dGpsWeek, 1124.0);
  EXPECT_NEAR(rx->m_dGpsTimeOfWeek, 12345.67, 1e-9);
  EXPECT_NEAR(rx->m_dLatitude, 44.0687622827, 1e-5);
  EXPECT_NEAR(rx->m_dLongitude, -121.3141375990, 1e-5);
  EXPECT_NEAR(rx->m_dElevation, 1120.8, 1.0);
  EXPECT_NEAR(rx->m_dSpeed, 5.0 * 3.6, 0.125 * 3.6 * 2);
  EXPECT_NEAR(rx->m_dHeading, std::atan2(3.0, 4.0) * 57.29577951308232, 3.0);
  struct Case {
    uint8_t mode;
    // The low three bits of the mode pick the fix and bit 7 adds 2 for a differential one: 0x01
    // gives 2 and 0x81 gives 4, while 0x04 gives 3 and 0x86 gives 5. Other bits don't count, so
    // 0x13 is still 3 and 0x40 is no fix.
    int status;
  } cases[] = {{0x04, 3}, {0x13, 3}, {0x14, 3}, {0x01, 2}, {0x81, 4}, {0x86, 5}, {0x40, 1}, {0x00, 1}};
  for (const Case& c : cases) {
    TestReceiver r2(eNAV_SIRF_BIN);
    r2->m_dLatitude = 10.0;
    ASSERT_EQ(ParseSirf(r2, Mid2(44.0, -121.0, 100.0, 0, 0, 0, c.mode, 2, 0)), 0);
    EXPECT_EQ(r2->m_nFixStatus, c.status) << int(c.mode);
    if (c.status == 1) {
      EXPECT_EQ(r2->m_dLatitude, 10.0) << int(c.mode);  // no solution: position kept
    }
  }
}

TEST(SirfMessages, VelocityRotation) {
  // A known east/north/up velocity at a known place, turned into ECEF exactly (no 0.125 m/s rounding).
  const double lat = 35.5, lon = 139.25, ve = -7.25, vn = 12.5, vu = 0.375;
  const double phi = lat / 57.29577951308232, lambda = lon / 57.29577951308232;
  const double vx = -std::sin(lambda) * ve - std::sin(phi) * std::cos(lambda) * vn + std::cos(phi) * std::cos(lambda) * vu;
  const double vy = std::cos(lambda) * ve - std::sin(phi) * std::sin(lambda) * vn + std::cos(phi) * std::sin(lambda) * vu;
  const double vz = std::cos(phi) * vn + std::sin(phi) * vu;
  // The inverse rotation, worked out here and not in the engine, shows that the forward formulas
  // shared with Mid2 are right before the message is relied on.
  const double east = -std::sin(lambda) * vx + std::cos(lambda) * vy;
  const double north = -std::sin(phi) * std::cos(lambda) * vx - std::sin(phi) * std::sin(lambda) * vy + std::cos(phi) * vz;
  EXPECT_NEAR(east, ve, 1e-9);
  EXPECT_NEAR(north, vn, 1e-9);
  // Through the message: speed and heading of the 0.125 m/s steps the wire carries.
  TestReceiver rx(eNAV_SIRF_BIN);
  // Speeds are multiplied by 8 so that the rounding to 0.125 m/s hardly turns the heading. The
  // climb is 0 to keep the motion horizontal.
  ASSERT_EQ(ParseSirf(rx, Mid2(lat, lon, 10.0, ve * 8, vn * 8, 0, 0x04, 300, 0)), 0);
  EXPECT_NEAR(rx->m_dSpeed / 3.6, std::hypot(ve, vn) * 8, 0.2);
  // Turns an angle counted anticlockwise from east into a compass heading. Here atan2 gives about
  // 120.1°, so 90 - 120.1 is -30.1, and adding 360 gives 329.9.
  EXPECT_NEAR(rx->m_dHeading, 90.0 - std::atan2(vn, ve) * 57.29577951308232 + (std::atan2(vn, ve) > 1.5707963 ? 360.0 : 0.0), 0.1);
}

// The navigation message carries week 2, which alone would read as 1026. Once the clock status has
// given the full week 2050, which is 2 modulo 1024, the later message must not pull it back.
TEST(SirfMessages, WeekFollowsTheClockStatus) {
  TestReceiver rx(eNAV_SIRF_BIN);
  Payload m7(7, 20);
  m7.Be16(5, 2050);
  m7[11] = 6;
  ASSERT_EQ(ParseSirf(rx, m7.Frame()), 0);
  EXPECT_EQ(rx->m_dGpsWeek, 2050.0);
  ASSERT_EQ(ParseSirf(rx, Mid2(44.0, -121.0, 100.0, 0, 0, 0, 0x04, 2, 100)), 0);
  EXPECT_EQ(rx->m_dGpsWeek, 2050.0);
}

TEST(SirfMessages, TrackerData) {
  TestReceiver rx(eNAV_SIRF_BIN);
  // Eight bytes precede the channels and each channel takes 15, so channel k starts at frame
  // offset 12 + 15k and the second satellite number sits at 27.
  Payload m(4, 8 + 15 * 2);
  m[11] = 2;
  m[12] = 5;    // prn
  // Azimuth comes in steps of 1.5° and elevation in steps of 0.5°: 200 gives 300, and 91 gives
  // 45.5, which rounds up to 46.
  m[13] = 200;  // azimuth 300°
  m[14] = 91;   // elevation 46°
  m.Be16(15, 0xBF);
  // The signal strengths fill the ten bytes from 17 to 26. With 30 first, zeros between and 44
  // last, the expected 44 rules out taking the first sample or an average.
  m[17] = 30;
  m[26] = 44;
  m[27] = 140;  // SBAS
  ASSERT_EQ(ParseSirf(rx, m.Frame()), 0);
  EXPECT_EQ(rx->m_nSatCount, 2);
  EXPECT_EQ(rx->m_nChanCount, 2);
  EXPECT_EQ(rx->m_satView[0].azimuth, 300);
  EXPECT_EQ(rx->m_satView[0].elevation, 46);
  EXPECT_EQ(rx->m_satView[0].snr, 44);
  EXPECT_EQ(rx->m_channels[0].status, 7);
  EXPECT_EQ(rx->m_satView[1].prn, 140);  // stored as reported
  // n = 40 takes at most 32 channels, and never more than the payload holds.
  Payload big(4, 8 + 15 * 32);
  big[11] = 40;
  ASSERT_EQ(ParseSirf(rx, big.Frame()), 0);
  EXPECT_EQ(rx->m_nSatCount, 32);
  // Twelve channels are announced but only three whole ones fit, and the seven bytes left over
  // must not count as a fourth.
  Payload shortOne(4, 8 + 15 * 3 + 7);
  shortOne[11] = 12;
  ASSERT_EQ(ParseSirf(rx, shortOne.Frame()), 0);
  EXPECT_EQ(rx->m_nSatCount, 3);
}

// A well-formed message that names an impossible channel or satellite is accepted with 0 but
// stores nothing. Message 5 counts channels from 1, so 0 and 33 are out, whereas messages 8 and 28
// count from 0, so 32 is out.
TEST(SirfMessages, OutOfRangeChannelsAndSatellitesAreIgnored) {
  TestReceiver rx(eNAV_SIRF_BIN);
  auto m5 = [](uint32_t channel, uint16_t prn) {
    Payload m(5, 9);
    m.Be32(5, channel);
    m.Be16(9, prn);
    return m.Frame();
  };
  auto m8 = [](uint8_t channel, uint8_t prn) {
    Payload m(8, 43);
    m[5] = channel;
    m[6] = prn;
    return m.Frame();
  };
  auto m14 = [](uint8_t prn) {
    Payload m(14, 28);
    m[5] = prn;
    m[6] = 0x12;
    return m.Frame();
  };
  auto m28 = [](uint8_t channel, uint8_t prn) {
    Payload m(28, 56);
    m[5] = channel;
    m[10] = prn;
    // A time other than 0, so that a wrongly accepted measurement would show in m_dMeasurementTime
    // below.
    m.Real8(11, 5.0);
    m[41] = 2;
    return m.Frame();
  };
  for (const Bytes& f : {m5(0, 3), m5(33, 3), m5(1, 0), m5(2, 33), m8(32, 3), m8(1, 0), m8(1, 33), m14(0), m14(33),
                         m28(32, 3), m28(1, 0), m28(1, 200)})
    EXPECT_EQ(ParseSirf(rx, f), 0);
  EXPECT_EQ(rx->m_sirf.counter, 0);
  EXPECT_EQ(rx->m_dMeasurementTime, 0.0);
  for (const auto& e : rx->m_almanac.entries) EXPECT_EQ(e[0], 0);
  for (const auto& c : rx->m_nav.channels) EXPECT_EQ(c.collector.prn, 0);
  // The highest satellite number is accepted and lands at index prn - 1, the last almanac entry.
  ASSERT_EQ(ParseSirf(rx, m14(32)), 0);
  EXPECT_EQ(rx->m_almanac.entries[31][0], 0x12);
  EXPECT_EQ(rx->m_almanac.complete, 1u);
}

// Measurements gather out of sight while they share one time. The first message with a new time
// publishes the finished set and starts the next one, so the set for 30 s only becomes visible
// when 31 s arrives.
TEST(SirfMessages, MeasurementBankSwapsOnANewTime) {
  TestReceiver rx(eNAV_SIRF_BIN);
  rx->m_dGpsWeek = 1316;
  auto m28 = [](uint8_t channel, uint8_t prn, double t, double range, double phaseMetres) {
    Payload m(28, 56);
    m[5] = channel;
    m[10] = prn;
    m.Real8(11, t);
    m.Real8(19, range);
    m.Real8(31, phaseMetres);
    m[41] = 0x02;
    return m.Frame();
  };
  ASSERT_EQ(ParseSirf(rx, m28(0, 7, 30.0, 2.1e7, 1.0e6)), 0);
  ASSERT_EQ(ParseSirf(rx, m28(1, 12, 30.0, 2.2e7, 2.0e6)), 0);
  EXPECT_EQ(rx->m_bMeasurementsValid, 0);
  EXPECT_EQ(rx->m_channels[0].prn, 0);
  // A MID 2 of the next second before the next set: the set keeps its own time.
  ASSERT_EQ(ParseSirf(rx, Mid2(44.0, -121.0, 100.0, 0, 0, 0, 0x04, 292, 3100)), 0);
  ASSERT_EQ(ParseSirf(rx, m28(0, 7, 31.0, 2.3e7, 3.0e6)), 0);
  EXPECT_EQ(rx->m_bMeasurementsValid, 1);
  EXPECT_EQ(rx->m_channels[0].prn, 7);
  EXPECT_EQ(rx->m_channels[1].prn, 12);
  EXPECT_EQ(rx->m_channels[1].pseudorange, 2.2e7);
  // Phase arrives in metres and is stored in cycles of the L1 carrier, about 5.255 to the metre,
  // so 2.0e6 m becomes roughly 1.051e7 cycles.
  EXPECT_NEAR(rx->m_channels[1].carrierPhase, 2.0e6 * 5.255035468580804, 1e-6);
  EXPECT_EQ(rx->m_rawEpoch.timeOfWeek, 30.0);
  EXPECT_EQ(rx->m_rawEpoch.week, 1316.0);
  EXPECT_EQ(rx->m_dMeasurementTime, 31.0);
  EXPECT_EQ(rx->m_sirf.counter, 1);
}

TEST(SirfMessages, Real8ByteOrder) {
  // 1.0 is 0x3FF0000000000000: high half 3F F0 00 00 after the low half 00 00 00 00.
  const Bytes b = {0, 0, 0, 0, 0x3F, 0xF0, 0, 0};
  EXPECT_EQ(SirfReal8(b.data()), 1.0);
  // The 1 is in the low half, so it adds the smallest possible step to 2.0. Swapped halves would
  // give a quite different number.
  const Bytes c = {0x00, 0x00, 0x00, 0x01, 0x40, 0x00, 0x00, 0x00};
  EXPECT_EQ(SirfReal8(c.data()), std::nextafter(2.0, 3.0));
}

TEST(SirfMessages, DifferentialStatus) {
  TestReceiver rx(eNAV_SIRF_BIN);
  rx->SetChanCount(2);
  rx->m_channels[0].prn = 5;
  rx->m_channels[1].prn = 9;
  // Three-byte entries follow a 16-byte head, so the first satellite number is at frame offset 20.
  // It names satellite 9, held by channel 1, which shows that the match goes by satellite and not
  // by position.
  Payload m(27, 16 + 3 * 2);
  m[20] = 9;
  ASSERT_EQ(ParseSirf(rx, m.Frame()), 0);
  EXPECT_EQ(rx->m_channels[1].status & 8, 8);
  EXPECT_EQ(rx->m_channels[0].status & 8, 0);
}

// Ten words of a subframe as MID 8 sends them, D29*/D30* of the previous word in bits 31-30.
std::vector<uint32_t> SirfWords(const std::array<uint32_t, 10>& sub, uint32_t* prev) {
  std::vector<uint32_t> out;
  for (uint32_t w : WithParity(sub, prev)) {
    const uint32_t before = out.empty() ? 0 : (out.back() & 3u);
    out.push_back((before << 30) | w);
  }
  return out;
}

TEST(SirfNavigation, ParityAndEphemerisThroughMid8) {
  NavRecord r;
  r.prn = 23;
  r.week = 1316;
  r.iode = 77;
  // Equal to iode, as GPS requires of the subframes that make up one data set.
  r.iodc = 77;
  r.toc = r.toe = 7200;
  r.sqrtA = 5153.6;
  r.e = 0.01;
  r.i0 = 0.96;
  r.omega0 = -1.5;
  r.m0 = 2.5;
  r.af0 = -1e-5;
  r.transmitTime = 3600;
  const Frame f = EncodeFrame(r, IonoUtc{});
  TestReceiver rx(eNAV_SIRF_BIN);
  uint32_t prev = 0;
  uint32_t carry = 0;
  int inverted = 0;
  for (const auto& sub : f) {
    auto words = SirfWords(sub, &prev);
    // Puts the last two parity bits of the previous subframe into the first word. Without them its
    // parity would fail whenever either bit was set.
    words[0] |= carry << 30;
    carry = words.back() & 3u;
    for (uint32_t w : words) {
      // Bit 30 is D30* of the previous word. When it is set, the 24 data bits are sent inverted,
      // and the decoder has to undo that.
      inverted += (w >> 30) & 1;
      EXPECT_GE(SirfNavigationWord(w), 0);
      // A single flipped bit fails the parity.
      for (int bit : {0, 7, 29}) EXPECT_EQ(SirfNavigationWord(w ^ (1u << bit)), -1) << bit;
    }
    Payload m(8, 43);
    m[5] = 4;
    m[6] = 23;
    for (int i = 0; i < 10; ++i) m.Be32(7 + 4 * static_cast<size_t>(i), words[static_cast<size_t>(i)]);
    ASSERT_EQ(ParseSirf(rx, m.Frame()), 0);
  }
  EXPECT_GT(inverted, 0);  // some words went out inverted
  const GpsNavChannel& ch = rx->m_nav.channels[4];
  ASSERT_TRUE(ch.hasEphemeris);
  EXPECT_EQ(ch.ephemeris.prn, 23);
  ExpectEphemerisMatches(r, ch.ephemeris);
}

TEST(SirfRequests, MessageRatesAndSecondRate) {
  TestReceiver rx(eNAV_SIRF_BIN);
  ASSERT_EQ(SirfSetMessageRate(*rx, 28, 1, 1), 0);
  // The checksum is the plain sum of the payload: 166 + 1 + 28 + 1 = 196, or 00 C4.
  EXPECT_EQ(rx.TakeWritten(), (Bytes{0xA0, 0xA2, 0x00, 0x08, 166, 1, 28, 1, 0, 0, 0, 0, 0x00, 0xC4, 0xB0, 0xB3}));
  rx->m_bMeasurementsValid = 1;
  // Asking for raw data also clears the valid flag, so a set published earlier isn't taken for a
  // new one.
  ASSERT_EQ(SirfSecondRate(*rx, 1), 0);
  EXPECT_EQ(rx->m_bMeasurementsValid, 0);
  Bytes expect;
  // Pairs of message id and rate, in the order the requests must be written. Each frame is 16
  // bytes, which makes the 48 checked below.
  for (auto [id, rate] : {std::pair{7, 1}, {8, 30}, {28, 1}}) {
    const Bytes f = SirfFrame({166, 1, static_cast<uint8_t>(id), static_cast<uint8_t>(rate), 0, 0, 0, 0});
    expect.insert(expect.end(), f.begin(), f.end());
  }
  EXPECT_EQ(rx.TakeWritten(), expect);
  EXPECT_EQ(expect.size(), 48u);
}

TEST(Voskarn, FramesAndStartUp) {
  TestReceiver rx(eNAV_VOSKARN_BIN);
  Bytes f12(20, 0);
  f12[0] = 0xF1;
  f12[1] = 0x12;
  // Coordinates are signed integers in units of 1e-5 degree, so 5206262 reads as 52.06262.
  Put32(f12, 3, static_cast<uint32_t>(5206262));
  Put32(f12, 7, static_cast<uint32_t>(-513853));
  f12[11] = 57;
  // Heading comes in steps of 2°: 45 means 90, and the 10 used further down means 20.
  f12[12] = 45;
  f12[13] = 20;
  f12[14] = 42;
  f12[15] = 19;
  f12[16] = 2;
  f12[17] = 6;
  f12[18] = 13;
  f12[19] = 0x10;
  ASSERT_EQ(rx.ParseBytes(f12, VoskarnParseFrame), 0);
  EXPECT_EQ(rx->m_dHeading, 90.0);
  EXPECT_EQ(rx->m_nYear, 2002);
  EXPECT_EQ(rx->m_nFixStatus, 3);
  EXPECT_NEAR(rx->m_dLatitude, 52.06262, 1e-12);
  EXPECT_NEAR(rx->m_dReportedLongitude, -5.13853, 1e-12);
  EXPECT_EQ(rx->m_dSpeed, 57.0);
  // 0x11 and 0x8F: the same fields, 0x8F one byte earlier.
  Bytes f11(17, 0);
  f11[0] = 0xF1;
  f11[1] = 0x11;
  Put32(f11, 3, 100000);
  f11[12] = 10;
  f11[16] = 0;
  ASSERT_EQ(rx.ParseBytes(f11, VoskarnParseFrame), 0);
  EXPECT_EQ(rx->m_dLatitude, 1.0);
  EXPECT_EQ(rx->m_dHeading, 20.0);
  EXPECT_EQ(rx->m_nFixStatus, 1);
  // Dropping the first byte moves each field down by one, so heading byte 10 goes from offset 12
  // to 11. The two header bytes are then written over the shifted start.
  Bytes f8f(f11.begin() + 1, f11.end());
  f8f[0] = 0xF1;
  f8f[1] = 0x8F;
  Put32(f8f, 2, 200000);
  f8f[15] = 0x10;
  ASSERT_EQ(rx.ParseBytes(f8f, VoskarnParseFrame), 0);
  EXPECT_EQ(rx->m_dLatitude, 2.0);
  EXPECT_EQ(rx->m_dHeading, 20.0);
  EXPECT_EQ(rx->m_nFixStatus, 3);
  // Short frames and unknown ids.
  EXPECT_EQ(rx.ParseBytes(Bytes(f12.begin(), f12.end() - 1), VoskarnParseFrame), kNotHandled);
  EXPECT_EQ(rx.ParseBytes(Bytes(f11.begin(), f11.end() - 1), VoskarnParseFrame), kNotHandled);
  EXPECT_EQ(rx.ParseBytes(Bytes(f8f.begin(), f8f.end() - 1), VoskarnParseFrame), kNotHandled);
  // Id 0x83 is recognised with nothing but its two header bytes, unlike 0x13 below, which is
  // refused.
  EXPECT_EQ(rx.ParseBytes(Bytes{0xF1, 0x83}, VoskarnParseFrame), 0);
  EXPECT_EQ(rx.ParseBytes(Bytes{0xF1, 0x13, 0, 0}, VoskarnParseFrame), kNotHandled);
  // The port's block read never delivers: no frame, and the start-up frame is written.
  EXPECT_EQ(VoskarnReadFrame(*rx), kNoData);
  ASSERT_EQ(VoskarnInit(*rx), 0);
  Bytes start(54, 0);
  start[0] = 0xF0;
  start[1] = 0x06;
  EXPECT_EQ(rx.TakeWritten(), start);
}

}  // namespace
}  // namespace gps::testing
