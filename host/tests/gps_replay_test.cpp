// `qvhost gps replay`: a capture fed through the engine, its JSON lines, the track log it records, and
// the refusals (a file that cannot be read, an unknown protocol).
#include <host/cli.h>

#include <gps/engine/track_log.h>

#include <plat/testing/environment.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Result {
  int rc;
  std::string out, err;
};

Result RunQvhost(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int rc = host::run_qvhost(args, out, err);
  return {rc, out.str(), err.str()};
}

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
}

}  // namespace
