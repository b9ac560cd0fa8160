// Garmin and Zodiac on real receiver captures, compared with the reference decoding stored beside each
// one; the navigation-message decoder on every ephemeris of a RINEX reference file.
#include "binary_fixture.h"
#include "isgps_encoder.h"
#include "nmea_fixture.h"

#include <gps/engine/garmin.h>
#include <gps/engine/navmsg.h>
#include <gps/engine/zodiac.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <ctime>
#include <map>
#include <sstream>

namespace gps::testing {
namespace {

// The reference's JSON lines of one class, and its "$PRWIZCH" sentences, in order.
struct Reference {
  std::vector<nlohmann::json> tpv;
  std::vector<std::vector<int>> channelPairs;  // prn, status, ... for 12 channels
};

Reference LoadReference(const std::string& path) {
  Reference r;
  std::istringstream in(plat::testing::ScratchDir::read_file(path));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("{\"class\":\"TPV\"", 0) == 0) r.tpv.push_back(nlohmann::json::parse(line));
    if (line.rfind("$PRWIZCH,", 0) == 0) {
      std::vector<int> v;
      std::istringstream f(line.substr(9, line.find('*') - 9));
      std::string item;
      while (std::getline(f, item, ',')) v.push_back(std::atoi(item.c_str()));
      r.channelPairs.push_back(v);
    }
  }
  return r;
}

// "2005-06-13T20:42:20.000Z" as seconds since 1970 (whole seconds).
int64_t IsoSeconds(const std::string& iso) {
  std::tm t{};
  std::sscanf(iso.c_str(), "%d-%d-%dT%d:%d:%d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec);
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  return static_cast<int64_t>(timegm(&t));
}

int64_t DeviceSeconds(const CGpsDevice& d) {
  std::tm t{};
  t.tm_year = d.m_nYear - 1900;
  t.tm_mon = d.m_nMonth - 1;
  t.tm_mday = d.m_nDay;
  t.tm_hour = d.m_nHour;
  t.tm_min = d.m_nMinute;
  t.tm_sec = d.m_nSecond;
  return static_cast<int64_t>(timegm(&t));
}

TEST(GarminCapture, PositionReportsMatchTheReference) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin18x-bin.log");
  const Reference ref = LoadReference(log.string() + ".chk");
  ASSERT_EQ(ref.tpv.size(), 29u);
  auto d = NewDevice(eNAV_GRMN_BIN, 5);
  size_t fixes = 0, moving = 0, ignored114 = 0;
  Feed(*d, LoadCapture(log.string(), false), [&](int, int parsed) {
    const uint8_t id = d->m_abFrame[0];
    if (id == 114) {
      EXPECT_EQ(parsed, kNotHandled);
      ++ignored114;
      return;
    }
    if (id != 51) return;
    ASSERT_EQ(parsed, 0);
    ASSERT_LT(fixes, ref.tpv.size());
    const nlohmann::json& t = ref.tpv[fixes++];
    SCOPED_TRACE(t.dump());
    EXPECT_EQ(t["mode"].get<int>(), 3);
    EXPECT_EQ(d->m_nFixStatus, 3);
    EXPECT_NEAR(d->m_dLatitude, t["lat"].get<double>(), 1e-9);
    EXPECT_NEAR(d->m_dLongitude, t["lon"].get<double>(), 1e-9);
    EXPECT_NEAR(d->m_dElevation, t["altMSL"].get<double>(), 0.001);
    EXPECT_NEAR(d->m_dSpeed / 3.6, t["speed"].get<double>(), 0.001);
    const float east = GetF32(d->m_abFrame.data() + 2 + 42), north = GetF32(d->m_abFrame.data() + 2 + 46);
    if (std::fabs(east) >= 0.1f || std::fabs(north) >= 0.1f) {
      ++moving;
      EXPECT_NEAR(d->m_dHeading, t["track"].get<double>(), 0.01);
    } else {
      EXPECT_EQ(d->m_dHeading, 0.0);  // the reference keeps its last course while standing still
    }
    // The receiver's day count has the week-rollover fault, which the reference corrects; its time is
    // GPS time, 18 s (the leap seconds at offset 58) ahead of the reference's UTC.
    const int16_t leap = static_cast<int16_t>(GetU16(d->m_abFrame.data() + 2 + 58));
    EXPECT_EQ(leap, 18);
    EXPECT_EQ(DeviceSeconds(*d), IsoSeconds(t["time"].get<std::string>()) - 1024 * 604800 + leap);
    EXPECT_EQ(d->m_dGpsWeek, 1060.0);
  });
  EXPECT_EQ(fixes, 29u);
  EXPECT_EQ(moving, 2u);
  EXPECT_EQ(ignored114, 29u);
}

TEST(ZodiacCapture, PositionsAndChannelsMatchTheReference) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/zodiac.log");
  const Reference ref = LoadReference(log.string() + ".chk");
  ASSERT_EQ(ref.tpv.size(), 21u);
  ASSERT_EQ(ref.channelPairs.size(), 21u);
  auto d = NewDevice(eNAV_ZODIAC_BIN, 4);
  size_t fixes = 0, channelSets = 0, other = 0;
  Feed(*d, LoadCapture(log.string(), false), [&](int, int parsed) {
    const uint16_t id = GetU16(d->m_abFrame.data() + 2);
    if (id == 1000) {
      ASSERT_EQ(parsed, 0);
      ASSERT_LT(fixes, ref.tpv.size());
      const nlohmann::json& t = ref.tpv[fixes++];
      SCOPED_TRACE(t.dump());
      EXPECT_EQ(d->m_nFixStatus, 3);
      EXPECT_NEAR(d->m_dLatitude, t["lat"].get<double>(), 1e-9);
      EXPECT_NEAR(d->m_dLongitude, t["lon"].get<double>(), 1e-9);
      EXPECT_NEAR(d->m_dElevation, t["altMSL"].get<double>(), 0.01);
      EXPECT_NEAR(d->m_dSpeed / 3.6, t["speed"].get<double>(), 0.001);
      EXPECT_NEAR(d->m_dHeading, t["track"].get<double>(), 0.01);
      // The capture's seconds carry 999,999,999 ns, which the reference rounds up.
      EXPECT_EQ(DeviceSeconds(*d) + 1, IsoSeconds(t["time"].get<std::string>()));
    } else if (id == 1002) {
      ASSERT_EQ(parsed, 0);
      ASSERT_LT(channelSets, ref.channelPairs.size());
      const std::vector<int>& pairs = ref.channelPairs[channelSets++];
      ASSERT_EQ(pairs.size(), 24u);  // 12 pairs of satellite and status
      for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(d->m_channels[static_cast<size_t>(k)].prn, pairs[static_cast<size_t>(2 * k)]) << k;
        EXPECT_EQ(d->m_channels[static_cast<size_t>(k)].status, pairs[static_cast<size_t>(2 * k + 1)]) << k;
      }
    } else {
      ++other;
    }
  });
  EXPECT_EQ(fixes, 21u);
  EXPECT_EQ(channelSets, 21u);
  EXPECT_EQ(other, 21u);  // messages 1108, not handled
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
