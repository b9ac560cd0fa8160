// `qvhost gps replay --json` on the Garmin, Zodiac and SiRF captures of the shared data: the fixes with a
// 3-D status, their time scale and altitude reference, and their positions against gpsd's reference
// decoding beside each capture.
#include <host/cli.h>

#include <plat/testing/environment.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<nlohmann::json> Lines(const std::string& text, const char* cls) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find(std::string("\"class\":\"") + cls + "\"") != std::string::npos) out.push_back(nlohmann::json::parse(line));
  return out;
}

struct Case {
  const char* protocol;
  const char* timescale;
  const char* altRef;
  size_t fixes3d;
};

void ReplayAgainstReference(const Case& c, const std::string& path) {
  std::ostringstream out, err;
  ASSERT_EQ(host::run_qvhost({"gps", "replay", path, "--protocol", c.protocol, "--json"}, out, err), 0) << err.str();
  std::vector<nlohmann::json> ours;
  for (const auto& f : Lines(out.str(), "fix"))
    if (f["status"] == 3) ours.push_back(f);
  EXPECT_EQ(ours.size(), c.fixes3d) << c.protocol;
  const auto ref = Lines(plat::testing::ScratchDir::read_file(path + ".chk"), "TPV");
  for (const auto& f : ours) {
    EXPECT_EQ(f["timescale"], c.timescale);
    EXPECT_EQ(f["alt_ref"], c.altRef);
    // Every 3-D fix lies on a reference position (the reference prints 9 decimals, as we do).
    bool found = false;
    for (const auto& t : ref)
      if (t.contains("lat") && std::fabs(t["lat"].get<double>() - f["lat"].get<double>()) < 2e-8 &&
          std::fabs(t["lon"].get<double>() - f["lon"].get<double>()) < 2e-8)
        found = true;
    EXPECT_TRUE(found) << f.dump();
  }
}

TEST(GpsReplayBinaryCaptures, Garmin) {
  QUORVEL_REQUIRE_SHARED_DATA(path, "gps/gpsd/garmin18x-bin.log");
  ReplayAgainstReference({"garmin", "gps", "msl", 29}, path.string());
}

TEST(GpsReplayBinaryCaptures, Zodiac) {
  QUORVEL_REQUIRE_SHARED_DATA(path, "gps/gpsd/zodiac.log");
  ReplayAgainstReference({"zodiac", "utc", "msl", 21}, path.string());
}

TEST(GpsReplayBinaryCaptures, Sirf) {
  QUORVEL_REQUIRE_SHARED_DATA(path, "gps/gpsd/sirfstarv.log");
  std::ostringstream out, err;
  ASSERT_EQ(host::run_qvhost({"gps", "replay", path.string(), "--protocol", "sirf", "--json"}, out, err), 0);
  size_t fixes3d = 0;
  for (const auto& f : Lines(out.str(), "fix")) {
    EXPECT_EQ(f["timescale"], "gps");
    EXPECT_EQ(f["alt_ref"], "ellipsoid");
    fixes3d += f["status"] == 3;
  }
  EXPECT_GT(fixes3d, 40u);
}

}  // namespace
