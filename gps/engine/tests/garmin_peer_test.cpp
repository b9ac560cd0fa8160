// gpsbabel's Garmin serial driver against the Garmin device emulator over a pseudo-terminal: what
// gpsbabel reads equals the emulator's records, which shows that the emulator speaks the public protocol.
#include "capture_checks.h"
#include "garmin_emulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

namespace gps::testing {
namespace {

// Folds stderr into the captured text, so an error from gpsbabel shows up where the tests print
// gpx on failure. "-F -" sends the GPX to standard output.
std::string RunGpsbabel(const std::string& kind, const std::string& path) {
  return CommandOutput("gpsbabel " + kind + " -i garmin -f '" + path + "' -o gpx -F - 2>&1");
}

struct GpxPoint {
  double lat, lon;
  std::string name;
};

std::vector<GpxPoint> Points(const std::string& gpx, const char* tag) {
  std::vector<GpxPoint> out;
  // The body is matched with [\s\S] because a dot stops at a line break, and lazily, so that a
  // match ends at the nearest closing tag. A tag with lat and lon in another order gives no point,
  // and the size check in Expect then fails.
  const std::regex re(std::string("<") + tag + " lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">([\\s\\S]*?)</" + tag + ">");
  for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), re); it != std::sregex_iterator(); ++it) {
    std::smatch name;
    // A named copy, because the matches in name are iterators into the string that was searched.
    const std::string inner = (*it)[3];
    std::regex_search(inner, name, std::regex("<name>([^<]*)</name>"));
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), name.size() > 1 ? name[1].str() : std::string()});
  }
  return out;
}

// Covers a western and a southern position and an empty comment.
const std::vector<EmulatedPoint> kWaypoints = {{"HOME", "FRONT DOOR", 52.0625, 5.1385},
                                               {"CAMP2", "BY THE LAKE", 45.123456, -122.5},
                                               {"SOUTH", "", -33.8688, 151.2093}};
const std::vector<EmulatedPoint> kTrack = {{"", "", 52.0, 5.0}, {"", "", 52.001, 5.002}, {"", "", 52.002, 5.004}};

class GpsbabelPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v gpsbabel > /dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
  }
  void Expect(const std::vector<GpxPoint>& got, const std::vector<EmulatedPoint>& want, bool names) {
    // Stops here on a wrong count, since the loop indexes got by the size of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      // One step of a 32-bit semicircle is 180 / 2^31, about 8.4e-8 degrees, just inside this
      // tolerance.
      EXPECT_NEAR(got[i].lat, want[i].latitude, 1e-7);
      EXPECT_NEAR(got[i].lon, want[i].longitude, 1e-7);
      if (names) {
        EXPECT_EQ(got[i].name, want[i].name);
      }
    }
  }
};

TEST_F(GpsbabelPeer, Waypoints) {
  GarminEmulator emu(kWaypoints, "", {}, "", {});
  ASSERT_FALSE(emu.Path().empty());
  const std::string gpx = RunGpsbabel("-w", emu.Path());
  const std::vector<uint8_t> host = emu.Finish();
  ASSERT_FALSE(host.empty());
  EXPECT_EQ(host.front(), 254);  // the product request comes first
  Expect(Points(gpx, "wpt"), kWaypoints, true);
}

TEST_F(GpsbabelPeer, Route) {
  GarminEmulator emu({}, "TRIP", {kWaypoints[0], kWaypoints[1]}, "", {});
  const std::string gpx = RunGpsbabel("-r", emu.Path());
  emu.Finish();
  EXPECT_NE(gpx.find("<name>TRIP</name>"), std::string::npos) << gpx;
  Expect(Points(gpx, "rtept"), {kWaypoints[0], kWaypoints[1]}, true);
}

TEST_F(GpsbabelPeer, Track) {
  GarminEmulator emu({}, "", {}, "ACTIVE LOG", kTrack);
  const std::string gpx = RunGpsbabel("-t", emu.Path());
  emu.Finish();
  EXPECT_NE(gpx.find("<name>ACTIVE LOG</name>"), std::string::npos) << gpx;
  // The track points have empty names, so positions alone are compared.
  Expect(Points(gpx, "trkpt"), kTrack, false);
}

}  // namespace
}  // namespace gps::testing
