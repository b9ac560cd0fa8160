// `qvhost gps replay --component` on garmin15x.log of the shared data (libgps.so registered into the
// process's registry file): the fixes the component reports are positions gpsd decoded (the ".chk" TPVs),
// in their order, and the host map follows them.
#include <host/map/map_geometry.h>
#include <lumera/packed_points.h>

#include <plat/testing/environment.h>
#include <plat/testing/registry_sandbox.h>

#include "../gps_json_lines.h"
#include "../qvhost_run.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using gps_lines::JsonLines;

struct Position {
  double lat, lon;
};

TEST(ComponentReplay, Garmin15xFixesAreTheCapturesPositionsInOrderAndTheMapFollows) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin15x.log");
  plat::testing::RealRegistry registry;
  const auto reg = qvhost_testing::RunQvhost({"register", QV_GPS_PATH});
  ASSERT_EQ(reg.rc, 0) << reg.err;
  const auto r = qvhost_testing::RunQvhost(
      {"gps", "replay", log.string(), "--component", "--protocol", "nmea", "--speed", "20", "--json", "--map"});
  ASSERT_EQ(r.rc, 0) << r.err << r.out;

  std::vector<Position> theirs;
  for (const auto& j : JsonLines(plat::testing::ScratchDir::read_file(log.string() + ".chk"), "TPV"))
    if (j.contains("lat") && j.contains("lon")) theirs.push_back({j["lat"].get<double>(), j["lon"].get<double>()});
  ASSERT_FALSE(theirs.empty());

  // Every line in its order: a fix of the receiver moves the position the map must show.
  std::istringstream in(r.out);
  std::string text;
  size_t next = 0;  // the TPV after the last one matched
  int fixes = 0, maps = 0, following = 0;
  std::optional<Position> last;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] != '{') continue;
    const auto j = nlohmann::json::parse(text);
    if (j["class"] == "fix" && j["status"].get<int>() >= 2) {
      const Position p{j["lat"].get<double>(), j["lon"].get<double>()};
      size_t k = next;
      while (k < theirs.size() && !(std::abs(theirs[k].lat - p.lat) <= 1e-6 && std::abs(theirs[k].lon - p.lon) <= 1e-6)) ++k;
      ASSERT_LT(k, theirs.size()) << "not a TPV position after the one matched before: " << text;
      next = k;  // a position may be reported again (the same fix, another line)
      last = p;
      ++fixes;
    } else if (j["class"] == "map") {
      ++maps;
      if (!last) continue;
      // The view this line describes (the host's primary view, 800 x 600 at magnification 16) shows the
      // last position reported, and the mark or the trail is on the map.
      host::map::ViewState view;
      view.x = lumera::PackLongitude(j["lon"].get<double>());
      view.y = lumera::PackLatitude(j["lat"].get<double>());
      view.rotation = j["rotation_deg"].get<double>() * 3.14159265358979323846 / 180.0;
      double px = 0, py = 0;
      host::map::PackedToPixel(view, lumera::PackLongitude(last->lon), lumera::PackLatitude(last->lat), &px, &py);
      EXPECT_TRUE(px >= 0 && px <= view.width && py >= 0 && py <= view.height) << text << " " << px << "," << py;
      EXPECT_TRUE(j["mark"] != "none" || j["trail"].get<int>() > 0) << text;
      ++following;
    }
  }
  EXPECT_GE(fixes, 1) << r.out;
  EXPECT_GE(maps, 1) << r.out;
  EXPECT_GE(following, 1) << r.out;
  EXPECT_NE(r.out.find("stopped: receiver 1 stopped, the GPS component shut down"), std::string::npos) << r.out;
}

}  // namespace
