// TAIP: messages built from the published field tables (time of day, signed fixed-point degrees, speed,
// heading, source, age), decoded through the reader and the parser.
#include "nmea_fixture.h"

#include <gps/engine/taip.h>

#include <gtest/gtest.h>

#include <string>

namespace gps::testing {
namespace {

// PV: ">RPV" time(5) lat(8: sign, 2+5 digits) lon(9: sign, 3+5) speed(3, mph) heading(3) source(1) age(1) "<".
const char kPv[] = ">RPV15714+3739438-1220384600512602<";
// CP: ">RCP" time(5) lat(7: sign, 2+4) lon(8: sign, 3+4) source(1) age(1) "<".
const char kCp[] = ">RCP15714-339000+151200022<";
// AL: ">RAL" time(5) altitude(6) vertical velocity(4) source(1) age(1) "<".
const char kAl[] = ">RAL15714+00123+0010<";
// TM: ">RTM" hhmmss(6) milliseconds(3) dd(2) mm(2) yyyy(4) GPS-UTC offset(2) source(1) satellites(2)
// offset flag(1) reserved(5) "<".
const char kTm[] = ">RTM1022330001306200513207100000<";

// LN with n satellites: ">RLN" time(8) lat(10) lon(11) alt(9) hspeed(4) vspeed(5) heading(4) n(2)
// n × (prn 2, IODE 2) reserved(10) source(1) age(1) "<".
std::string Ln(int n) {
  std::string s = ">RLN15714000+373943800-1220384600+00012345";
  s += "0123-0001";  // horizontal speed 12.3 mph, vertical speed
  s += "2315";       // heading 231.5
  char count[8];
  std::snprintf(count, sizeof(count), "%02d", n);
  s += count;
  for (int i = 0; i < n; ++i) {
    char sat[8];
    std::snprintf(sat, sizeof(sat), "%02d%02d", i % 99 + 1, 7);
    s += sat;
  }
  s += "RRRRRRRRRR" "2" "2" "<";
  return s;
}

TEST(Taip, Messages) {
  auto d = NewDevice(eNAV_TAIP, 0);
  Feed(*d, kPv);
  EXPECT_NEAR(d->m_dLatitude, 37.39438, 1e-12);
  EXPECT_NEAR(d->m_dLongitude, -122.03846, 1e-12);
  EXPECT_DOUBLE_EQ(d->m_dSpeed, 8.0515);
  EXPECT_DOUBLE_EQ(d->m_dHeading, 126.0);
  EXPECT_EQ(d->m_nFixStatus, eFIX_2D);  // source 0
  Feed(*d, kCp);
  EXPECT_NEAR(d->m_dLatitude, -33.9, 1e-12);
  EXPECT_NEAR(d->m_dReportedLongitude, 151.2, 1e-12);
  EXPECT_EQ(d->m_nFixStatus, eFIX_3D);  // source 2 (differential 2-D in the tables) maps to 3
  Feed(*d, kTm);
  EXPECT_EQ(d->m_nHour, 10);
  EXPECT_EQ(d->m_nMinute, 22);
  EXPECT_EQ(d->m_nSecond, 33);
  EXPECT_EQ(d->m_nDay, 13);
  EXPECT_EQ(d->m_nMonth, 6);
  EXPECT_EQ(d->m_nYear, 2005);
  EXPECT_EQ(d->m_nSatCount, 7);
  d->m_nFixStatus = eFIX_3D;
  Feed(*d, std::string(kAl).replace(19, 1, "0"));
  EXPECT_EQ(d->m_nFixStatus, eFIX_2D);
  Feed(*d, std::string(kAl).replace(19, 1, "8"));  // other sources leave the status
  EXPECT_EQ(d->m_nFixStatus, eFIX_2D);
}

TEST(Taip, LongNavigation) {
  auto d = NewDevice(eNAV_TAIP, 0);
  Feed(*d, Ln(3));
  EXPECT_NEAR(d->m_dLatitude, 37.39438, 1e-12);
  EXPECT_NEAR(d->m_dLongitude, -122.03846, 1e-12);
  EXPECT_NEAR(d->m_dElevation, 123.45 * 0.3048, 1e-9);
  EXPECT_NEAR(d->m_dSpeed, 12.3 * 1.6103, 1e-12);
  EXPECT_NEAR(d->m_dHeading, 231.5, 1e-12);
  EXPECT_EQ(d->m_nSatCount, 3);
  EXPECT_EQ(d->m_satView[2].prn, 3);
  EXPECT_EQ(d->m_nFixStatus, eFIX_3D);
  Feed(*d, Ln(40));
  EXPECT_EQ(d->m_nSatCount, 32);
  EXPECT_EQ(d->m_satView[31].prn, 32);
}

TEST(Taip, DroppedAndIgnored) {
  auto d = NewDevice(eNAV_TAIP, 0);
  std::vector<int> parsed;
  std::string ln = Ln(40);
  const std::string inputs[] = {
      std::string(kPv).substr(0, 20) + "<", std::string(kCp).substr(0, 22) + "<", std::string(kAl).substr(0, 15) + "<",
      std::string(kTm).substr(0, 20) + "<", ln.substr(0, 68 + 4 * 39) + "<", ">RXX123<",
  };
  for (const auto& in : inputs) Feed(*d, in, [&](int, int p) { parsed.push_back(p); });
  EXPECT_EQ(parsed, std::vector<int>(6, -1));
  EXPECT_EQ(d->m_dLatitude, 0.0);
  EXPECT_EQ(d->m_nSatCount, 0);
  int frames = 0;
  Feed(*d, "RPV15714+3739438<junk<", [&](int, int) { ++frames; });
  EXPECT_EQ(frames, 0);
  // ">" restarts a message.
  Feed(*d, ">RPV1>" + std::string(kPv).substr(1), [&](int, int) { ++frames; });
  EXPECT_EQ(frames, 1);
  EXPECT_NEAR(d->m_dLatitude, 37.39438, 1e-12);
}

TEST(Taip, StartUp) {
  auto d = NewDevice(eNAV_TAIP, 0, -33.9, 151.2);
  d->m_init.work.m_bWakeHandshake = 1;
  // The port is a replay source, so the writes land in its transcript.
  d->m_port.kind = kPortNamed;
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("one.log", "x");
  std::snprintf(d->m_port.name, sizeof(d->m_port.name), "%s", path.c_str());
  ASSERT_EQ(OpenPort(d->m_port), 0);
  EXPECT_EQ(InitProtocol(*d), 0);
  EXPECT_EQ(PortTranscript(d->m_port), ">SIP-33+151+0001<>FLN01<>FTM01<>QLN<");
  EXPECT_EQ(d->m_init.work.m_bWakeHandshake, 0u);
  ClosePort(d->m_port);
}

}  // namespace
}  // namespace gps::testing
