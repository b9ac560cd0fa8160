// Garmin, Zodiac and SiRF on real receiver captures, compared with the reference decoding stored beside
// each one; the navigation-message decoder on every ephemeris of a RINEX reference file.
#include "binary_fixture.h"
#include "capture_checks.h"
#include "isgps_encoder.h"

#include <gps/engine/navmsg.h>
#include <gps/engine/zodiac.h>

#include <plat/testing/environment.h>

#include <cmath>
#include <map>

namespace gps::testing {
namespace {

TEST(GarminCapture, PositionReportsMatchTheReference) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin18x-bin.log");
  CheckGarminCapture(log.string(), LoadReference(log.string() + ".chk"));
}

TEST(ZodiacCapture, PositionsAndChannelsMatchTheReference) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/zodiac.log");
  const Reference ref = LoadReference(log.string() + ".chk");
  ASSERT_EQ(ref.channelPairs.size(), 21u);
  CheckZodiacCapture(log.string(), ref);
}

TEST(SirfCapture, NavigationAndTrackerDataMatchTheReference) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/sirfstarv.log");
  CheckSirfCapture(log.string(), LoadReference(log.string() + ".chk"));
}

// Zodiac message 1102 carrying two navigation words for the satellite on channel 0.
Bytes Message1102(int prn, uint32_t first24, uint32_t second24) {
  std::vector<uint16_t> data(249, 0);  // frame word w is data word w − 5
  auto at = [&](int frameWord) -> uint16_t& { return data[static_cast<size_t>(frameWord - 6)]; };
  at(28) = static_cast<uint16_t>(prn);  // channel 0: base 26, satellite at base + 2
  const uint32_t words[2] = {first24, second24};
  for (int pair = 0; pair < 2; ++pair) {
    const auto c = Container(words[pair]);
    at(40 + 2 * pair) = static_cast<uint16_t>((c[1] << 8) | c[2]);
    at(41 + 2 * pair) = static_cast<uint16_t>((c[3] << 8) | c[0]);
  }
  return ZodiacMessage(1102, 0, data);
}

TEST(NavigationMessageReference, AllEphemeridesThroughZodiac1102) {
  QUORVEL_REQUIRE_SHARED_DATA(path, "rinex/07590920.05n");
  NavFile nav;
  ASSERT_TRUE(ReadRinexNav(path.string(), &nav));
  ASSERT_EQ(nav.records.size(), 162u);
  std::map<int, int> accuracyIndexes;
  TestReceiver rx(eNAV_ZODIAC_BIN);
  for (const NavRecord& r : nav.records) {
    SCOPED_TRACE("PRN " + std::to_string(r.prn) + " toc " + std::to_string(r.toc));
    ASSERT_EQ(static_cast<int>(r.iodc) & 0xFF, static_cast<int>(r.iode));
    ++accuracyIndexes[static_cast<int>(r.accuracy)];
    const Frame f = EncodeFrame(r, nav.ionoUtc);
    rx->m_nav.channels[0].hasEphemeris = 0;
    for (const auto& sub : f)
      for (int w = 0; w < 10; w += 2)
        ASSERT_EQ(rx.ParseBytes(Message1102(r.prn, sub[w], sub[w + 1]), ZodiacParseMessage), 0);
    const GpsNavChannel& ch = rx->m_nav.channels[0];
    ASSERT_TRUE(ch.hasEphemeris);
    const GpsEphemeris& e = ch.ephemeris;
    EXPECT_EQ(e.prn, r.prn);
    ExpectEphemerisMatches(r, e);  // the week: 10-bit 292 → 1316
    ASSERT_TRUE(e.hasIonoUtc);
    const int alphaScale[4] = {-30, -27, -24, -24}, betaScale[4] = {11, 14, 16, 16};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(e.ionAlpha[i], nav.ionoUtc.alpha[i], std::ldexp(1.0, alphaScale[i]));
      EXPECT_NEAR(e.ionBeta[i], nav.ionoUtc.beta[i], std::ldexp(1.0, betaScale[i]));
    }
    EXPECT_NEAR(e.utcA0, nav.ionoUtc.a0, std::ldexp(1.0, -30));
    EXPECT_NEAR(e.utcA1, nav.ionoUtc.a1, std::ldexp(1.0, -50));
  }
  // The file's "SV accuracy" column holds URA indexes.
  EXPECT_EQ(accuracyIndexes, (std::map<int, int>{{0, 125}, {1, 27}, {2, 10}}));
}

}  // namespace
}  // namespace gps::testing
