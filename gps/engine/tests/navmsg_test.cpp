// The navigation-word collector and the ephemeris decoder, against frames built by the IS-GPS-200
// encoder of isgps_encoder.h.
#include "binary_fixture.h"
#include "isgps_encoder.h"

#include <gps/engine/navmsg.h>

#include <cmath>

namespace gps::testing {
namespace {

// A made-up but valid ephemeris (angles in radians).
NavRecord SampleRecord() {
  NavRecord r;
  r.prn = 7;
  r.af0 = 3.966595977540e-04;
  r.af1 = 1.705302565820e-12;
  r.iode = 140;
  r.crs = -52.1875;
  r.deltaN = 4.026596389650e-09;
  r.m0 = 2.871534990340;
  r.cuc = -2.676621079440e-06;
  r.e = 5.957618006510e-03;
  r.cus = 4.174187779430e-06;
  r.sqrtA = 5153.636478420;
  r.toe = 525600;
  r.toc = 525600;
  r.cic = 1.061707735060e-07;
  r.omega0 = -2.493184817740;
  r.cis = -9.313225746150e-08;
  r.i0 = 0.9833919144490;
  r.crc = 309.375;
  r.omega = -1.650496813270;
  r.omegaDot = -7.889971342930e-09;
  r.idot = -8.571785642400e-12;
  r.codesOnL2 = 1;
  r.week = 1316;
  r.accuracy = 1;
  r.tgd = -3.259629011150e-09;
  r.iodc = 396;
  r.transmitTime = 519576;
  return r;
}

// Feeds a frame's words in the container form; the number of decodes.
int FeedFrame(const Frame& f, GpsNavChannel& ch, double week = 0) {
  int decoded = 0;
  for (const auto& sub : f)
    for (uint32_t w : sub) decoded += CollectNavigationWord(Container(w).data(), ch, week);
  return decoded;
}

TEST(NavigationMessage, WholeFrameDecodesEveryField) {
  GpsNavChannel ch{};
  ch.collector.prn = 7;
  IonoUtc iono;
  iono.alpha[0] = 1.1180e-08;
  iono.beta[0] = 8.8060e+04;
  iono.a0 = -2.793967723850e-09;
  iono.a1 = -5.329070518200e-15;
  iono.tot = 61440;
  iono.wnt = 37;
  iono.leap = 13;
  const NavRecord r = SampleRecord();
  EXPECT_EQ(FeedFrame(EncodeFrame(r, iono), ch), 1);
  ASSERT_TRUE(ch.hasEphemeris);
  EXPECT_TRUE(ch.newEphemeris);
  EXPECT_EQ(ch.ephemeris.prn, 7);
  EXPECT_EQ(ch.ephemeris.week10, 292);
  ExpectEphemerisMatches(r, ch.ephemeris);
  ASSERT_TRUE(ch.ephemeris.hasIonoUtc);
  EXPECT_NEAR(ch.ephemeris.ionAlpha[0], iono.alpha[0], std::ldexp(1.0, -30));
  EXPECT_NEAR(ch.ephemeris.ionBeta[0], iono.beta[0], std::ldexp(1.0, 11));
  EXPECT_NEAR(ch.ephemeris.utcA0, iono.a0, std::ldexp(1.0, -30));
  EXPECT_NEAR(ch.ephemeris.utcA1, iono.a1, std::ldexp(1.0, -50));
  EXPECT_EQ(ch.ephemeris.utcTot, 61440);
  EXPECT_EQ(ch.ephemeris.utcWnt, 37);
  EXPECT_EQ(ch.ephemeris.leapSeconds, 13);
}

TEST(NavigationMessage, WeekFollowsTheReceiversEra) {
  // 10-bit week 2 after the 2019 rollover: the receiver's week 2050 puts it in the third era; alone, the
  // rule "+1024 below 1000" gives 1026, 1,024 weeks early.
  EXPECT_EQ(ResolveGpsWeek(2, 2050), 2050);
  EXPECT_EQ(ResolveGpsWeek(2, 0), 1026);
  EXPECT_EQ(ResolveGpsWeek(292, 0), 1316);
  EXPECT_EQ(ResolveGpsWeek(1023, 2049), 2047);
  EXPECT_EQ(ResolveGpsWeek(1010, 0), 1010);
  EXPECT_EQ(ResolveGpsWeek(1010, 2030), 2034);
}

TEST(NavigationMessage, BadWordsAndMixedEphemeridesAreNotDecoded) {
  const NavRecord r = SampleRecord();
  const Frame f = EncodeFrame(r, IonoUtc{});
  {  // A word whose mark is not 01 is ignored: the frame stays one word short, nothing decodes.
    GpsNavChannel ch{};
    int decoded = 0;
    for (int s = 0; s < 5; ++s)
      for (int w = 0; w < 10; ++w) {
        auto c = Container(f[s][w]);
        if (s == 2 && w == 5) c[3] = 0xC0;
        decoded += CollectNavigationWord(c.data(), ch, 0);
      }
    EXPECT_EQ(decoded, 0);
    EXPECT_FALSE(ch.hasEphemeris);
    EXPECT_EQ(ch.collector.flags & (1ull << 25), 0u);  // subframe 3 word 6 never flagged
  }
  for (int badId : {0, 6}) {  // a handover word with subframe id 0 or 6 resets the collection
    GpsNavChannel ch{};
    Frame g = f;
    g[2][1] = (g[2][1] & ~0x1Cu) | (static_cast<uint32_t>(badId) << 2);
    EXPECT_EQ(FeedFrame(g, ch), 0);
    EXPECT_EQ(ch.collector.flags & ~((1ull << 50) - 1), 0u);
  }
  {  // IODE of subframe 3 from another issue than subframe 2 and the IODC: not decoded.
    GpsNavChannel ch{};
    NavRecord other = r;
    other.iode = 141;
    Frame mixed = f;
    mixed[2] = EncodeFrame(other, IonoUtc{})[2];
    EXPECT_EQ(FeedFrame(mixed, ch), 0);
    EXPECT_FALSE(ch.hasEphemeris);
  }
}

TEST(NavigationMessage, NewEphemerisFlagRisesOnAChangedTocOrWeek) {
  GpsNavChannel ch{};
  NavRecord r = SampleRecord();
  ASSERT_EQ(FeedFrame(EncodeFrame(r, IonoUtc{}), ch), 1);
  ch.newEphemeris = 0;
  ASSERT_EQ(FeedFrame(EncodeFrame(r, IonoUtc{}), ch), 1);
  EXPECT_FALSE(ch.newEphemeris);
  r.toc += 7200;
  ASSERT_EQ(FeedFrame(EncodeFrame(r, IonoUtc{}), ch), 1);
  EXPECT_TRUE(ch.newEphemeris);
  ch.newEphemeris = 0;
  r.week = 1317;
  ASSERT_EQ(FeedFrame(EncodeFrame(r, IonoUtc{}), ch), 1);
  EXPECT_TRUE(ch.newEphemeris);
}

TEST(NavigationMessage, EncoderParityChecksOut) {
  // The encoder's parity, checked the other way round: the words of a whole frame after D30* inversion
  // give back the data words.
  const Frame f = EncodeFrame(SampleRecord(), IonoUtc{});
  uint32_t prev = 0;
  for (const auto& sub : f) {
    const auto words = WithParity(sub, &prev);
    for (size_t w = 0; w < words.size(); ++w) {
      const uint32_t data = (words[w] >> 6) & 0xFFFFFF;
      const uint32_t d30s = w == 0 ? 0 : (words[w - 1] & 1u);
      const uint32_t expect = (w == 1 || w == 9) ? (sub[w] & ~3u) : sub[w];
      EXPECT_EQ((d30s ? (~data & 0xFFFFFF) : data) & ((w == 1 || w == 9) ? ~3u : ~0u), expect);
    }
    EXPECT_EQ(words[9] & 3u, 0u);  // D29 and D30 of word 10 solved to zero
  }
}

}  // namespace
}  // namespace gps::testing
