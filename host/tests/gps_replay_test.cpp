// `qvhost gps replay`: a capture fed through the engine, its JSON lines, the track log it records, and
// the refusals (a file that cannot be read, an unknown protocol).
#include "gps_json_lines.h"

#include "qvhost_run.h"

#include <gps/engine/track_log.h>

#include <plat/testing/environment.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

using qvhost_testing::Result;
using qvhost_testing::RunQvhost;

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

// A capture as gpsd stores it: comment lines on top, bare LF line ends.
const char kCapture[] =
    "# a test capture\n"
    "# second comment line\n"
    "$GPGGA,102233,5206.000,N,00506.000,E,1,07,1.0,12.3,M,46.9,M,,*7C\n"
    "$GPGSA,A,3,05,09,,,,,,,,,,,2.0,1.0,1.7*3B\n"
    "$GPGSV,1,1,02,05,45,120,40,09,10,200,*72\n"
    "$GPRMC,102233,A,5206.000,N,00506.000,E,0.972,231.0,130605,,*13\n"
    "$GPGGA,102234,5206.0";  // ends mid-sentence

TEST(GpsReplay, JsonLinesOfAShortCapture) {
  plat::testing::ScratchDir dir;
  const auto path = dir.write_file("capture.log", kCapture);
  Result r = RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--json", "--gpl", (dir / "out.gpl").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto lines = JsonLines(r.out);
  ASSERT_FALSE(lines.empty());
  const nlohmann::json* fix = nullptr;
  const nlohmann::json* sky = nullptr;
  for (const auto& j : lines) {
    if (j["class"] == "fix") fix = &j;
    if (j["class"] == "sky") sky = &j;
  }
  ASSERT_TRUE(fix && sky);
  EXPECT_EQ((*fix)["time"], "2005-06-13T10:22:33");
  EXPECT_EQ((*fix)["timescale"], "utc");
  EXPECT_NEAR((*fix)["lat"].get<double>(), 52.1, 1e-9);
  EXPECT_NEAR((*fix)["lon"].get<double>(), 5.1, 1e-9);
  EXPECT_NEAR((*fix)["alt_m"].get<double>(), 12.3, 1e-9);
  EXPECT_EQ((*fix)["alt_ref"], "msl");
  EXPECT_NEAR((*fix)["speed_mps"].get<double>(), 0.972 * 1.852 / 3.6, 1e-4);
  EXPECT_NEAR((*fix)["course_deg"].get<double>(), 231.0, 1e-9);
  EXPECT_EQ((*fix)["status"], 3);
  EXPECT_EQ((*fix)["sats_used"], 2);
  ASSERT_EQ((*sky)["sats"].size(), 2u);
  EXPECT_EQ((*sky)["sats"][0]["prn"], 5);
  EXPECT_EQ((*sky)["sats"][0]["el"], 45);
  EXPECT_EQ((*sky)["sats"][0]["used"], true);
  EXPECT_FALSE((*sky).contains("time"));  // no date before the RMC
  // Only fixes with a date are recorded: the RMC's.
  EXPECT_EQ(gps::CountGpsLogRecords((dir / "out.gpl").c_str()), 1u);
}

TEST(GpsReplay, Refusals) {
  plat::testing::ScratchDir dir;
  const std::string missing = (dir / "missing.log").string();
  Result r = RunQvhost({"gps", "replay", missing, "--protocol", "nmea"});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("cannot read " + missing), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(missing));
  const auto path = dir.write_file("capture.log", kCapture);
  EXPECT_EQ(RunQvhost({"gps", "replay", path, "--protocol", "morse"}).rc, 2);
  EXPECT_EQ(RunQvhost({"gps", "replay", path}).rc, 2);
  EXPECT_EQ(RunQvhost({"gps", "replay", "--protocol", "nmea"}).rc, 2);
  EXPECT_EQ(RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--bogus"}).rc, 2);
  EXPECT_NE(RunQvhost({"--help"}).out.find("gps replay FILE --protocol NAME"), std::string::npos);
  // An output that cannot be written: refused before any output is made.
  const std::string gpl = (dir / "out.gpl").string();
  r = RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--gpl", gpl, "--rinex", missing});
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("cannot write " + missing + "/capture.obs: the folder " + missing + " does not exist"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(gpl));
}

// A receiver that sends only RMC and RMB, as several Magellan handhelds do.
std::string RmcOnlyCapture() {
  std::string s;
  for (int i = 0; i < 3; ++i) {
    const std::string t = "0506" + std::to_string(10 + i);
    s += gps_lines::NmeaSentence("GPRMC," + t + ",A,4221.606,N,07103.534,W,12.5,45.0,040302,15.2,W");
    s += gps_lines::NmeaSentence("GPRMB,A,0.66,L,START,DEST,4221.700,N,07103.400,W,0.120,45.0,12.4,V");
  }
  return s;
}

// The fix lines that carry a position taken into use.
std::vector<nlohmann::json> Positions(const std::string& out) {
  std::vector<nlohmann::json> fixes;
  for (const auto& j : JsonLines(out))
    if (j["class"] == "fix" && j["lat"].get<double>() != 0.0 && j["status"].get<int>() >= 2) fixes.push_back(j);
  return fixes;
}

TEST(GpsReplay, RmcOnlyReceiverGivesPositionsUnderAMagellanMake) {
  plat::testing::ScratchDir dir;
  const auto path = dir.write_file("rmc-only.log", RmcOnlyCapture());
  for (const char* make : {"magellan", "9", "magellan-wpt"}) {
    Result r = RunQvhost({"gps", "replay", path, "--protocol", "nmea", "--make", make, "--json"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto fixes = Positions(r.out);
    ASSERT_EQ(fixes.size(), 3u) << make << "\n" << r.out;
    EXPECT_NEAR(fixes[0]["lat"].get<double>(), 42.3601, 1e-9);
    EXPECT_NEAR(fixes[0]["lon"].get<double>(), -71.0589, 1e-9);
    EXPECT_EQ(fixes[0]["status"], 3);
    EXPECT_EQ(fixes[2]["time"], "2002-03-04T05:06:12");
  }
  // The generic NMEA make (the default) waits for a GGA, GSA or GLL to take a position into use.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"--make", "nmea"}, {"--make", "2"}}) {
    std::vector<std::string> args = {"gps", "replay", path, "--protocol", "nmea", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    Result r = RunQvhost(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_FALSE(JsonLines(r.out).empty());
    EXPECT_TRUE(Positions(r.out).empty()) << r.out;
  }
}

TEST(GpsReplay, UnknownMakesAndMakesTheProtocolNeverCarriesAreRefused) {
  plat::testing::ScratchDir dir;
  const auto path = dir.write_file("rmc-only.log", RmcOnlyCapture());
  const struct {
    const char* protocol;
    const char* make;
    const char* says;
  } kCases[] = {
      {"nmea", "sextant", "unknown make \"sextant\" (vandrell (0), zodiac (1), nmea (2)"},
      {"nmea", "12", "unknown make \"12\""},
      {"nmea", "-1", "unknown make"},
      {"nmea", "", "unknown make"},
      {"nmea", "MAGELLAN", "unknown make"},
      {"nmea", "garmin", "no garmin receiver speaks nmea (it takes vandrell (0), nmea (2)"},
      {"garmin", "magellan", "no magellan receiver speaks garmin (it takes garmin (5))"},
      {"lsi100", "nmea", "(it takes eagle (10))"},
      {"sirf", "nmea", "no nmea receiver speaks sirf (it takes no --make)"},
  };
  for (const auto& c : kCases) {
    Result r = RunQvhost({"gps", "replay", path, "--make", c.make, "--protocol", c.protocol});
    EXPECT_EQ(r.rc, 2) << c.make;
    EXPECT_TRUE(r.out.empty()) << c.make;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  for (const auto& [protocol, make] : {std::pair{"taip", "trimble"}, {"lsi100", "10"}, {"nmea", "eagle"},
                                      {"npp", "brunton"}, {"zodiac", "zodiac"}, {"navcore", "rockwell"}})
    EXPECT_NE(RunQvhost({"gps", "replay", path, "--protocol", protocol, "--make", make}).rc, 2) << make;
  const std::string help = RunQvhost({"--help"}).out;
  EXPECT_NE(help.find("gps replay FILE --protocol NAME [--make MAKE]"), std::string::npos);
  EXPECT_NE(help.find("magellan-wpt 8, magellan 9"), std::string::npos);
}

}  // namespace
