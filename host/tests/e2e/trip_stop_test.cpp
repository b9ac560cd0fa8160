// The trip's stop along the way, on the sample data's own trip (DIR/trip.txt): the map menu on the
// route's line offers the along-the-way entries; the search reaches the host's executor as a corridor
// query of the active route with the distance chosen; the Results pane lists the finds in route order,
// the trip's truck stop first; its description is what `qvhost poi-description --truck-stop ID` prints.
#include <host/scenario/trip.h>
#include <host/search/place_names.h>
#include <lumera/packed_points.h>
#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>
#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "sample_trip.h"

namespace {

namespace fs = std::filesystem;
using host::scenario::StepStatus;
using host::scenario::TripRecord;

constexpr uint32_t kTruckStopCode = 142687274;  // "Full-Service Truck Stop"

// What a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
    pclose(p);
  }
  return text;
}

class TripStopTest : public e2e::SampleTripTest {
 protected:
  TripRecord Run() { return RunWith(Options()); }

  // The outcome of the step under that heading (a skipped one when the trip has no such step).
  static host::scenario::StepOutcome Outcome(const TripRecord& r, const std::string& heading) {
    const auto at = std::find_if(r.steps.begin(), r.steps.end(),
                                 [&](const host::scenario::StepOutcome& s) { return s.heading == heading; });
    return at == r.steps.end() ? host::scenario::StepOutcome{heading, StepStatus::Skipped, "no such step", 0} : *at;
  }
};

TEST_F(TripStopTest, TheTruckStopIsFoundAlongTheRouteAndDescribed) {
  const TripRecord r = Run();
  SCOPED_TRACE(printed_);
  ASSERT_EQ(Outcome(r, "Route to it").status, StepStatus::Ok);
  const host::scenario::StepOutcome stop = Outcome(r, "A stop along the way");
  ASSERT_EQ(stop.status, StepStatus::Ok) << stop.why;
  const host::scenario::StopRecord& s = r.stop;

  // The right-click lay on the route's line, and the menu offered the along-the-way entries.
  EXPECT_EQ(s.hits, 1);
  const auto at = std::find(s.menu.begin(), s.menu.end(), "&Find Travel POIs");
  ASSERT_NE(at, s.menu.end());
  const auto along = std::find(at, s.menu.end(), "  Along the Way");
  ASSERT_NE(along, s.menu.end());
  ASSERT_NE(along + 1, s.menu.end());
  EXPECT_EQ((along + 1)->rfind("    Within ", 0), 0u) << *(along + 1);
  EXPECT_NE(std::find(along + 1, s.menu.end(), "    " + s.chosen), s.menu.end());
  // The entry chosen reaches the stop: the first of the list, which covers its 350 m.
  EXPECT_GE(s.chosen_km, s.needed_km);
  EXPECT_GT(s.needed_km, s.stop_km);
  EXPECT_EQ(*(along + 1), "    " + s.chosen);
  EXPECT_EQ(s.confirmation.rfind("Find items along <b>", 0), 0u) << s.confirmation;
  EXPECT_EQ(s.confirmation.substr(s.confirmation.size() - 5), "</b>?");

  // The corridor query: the active route, its shape as the map draws it, the distance chosen.
  EXPECT_EQ(s.corridor_route, r.start.route_id);
  EXPECT_EQ(s.corridor_route, r.route.active);
  EXPECT_EQ(static_cast<size_t>(s.corridor_shape), r.route.drawn_points);
  EXPECT_NEAR(s.corridor_km, s.chosen_km, 0.0005);
  EXPECT_EQ(static_cast<size_t>(s.corridor_count), s.rows.size());

  // The rows in route order, the trip's stop first: each row's place looked up by its record ID and
  // measured along the route's shape (the segment nearest to it).
  ASSERT_FALSE(s.rows.empty());
  EXPECT_EQ(s.record_id, static_cast<uint32_t>(facts_.stop_id));
  EXPECT_EQ(s.feature_code, kTruckStopCode);
  host::search::PlaceNameIndex places;
  std::string error;
  ASSERT_TRUE(places.Open(QV_SAMPLE_DATA, &error)) << error;
  std::vector<geoPoint> line;
  for (const auto& [x, y] : s.route_shape) line.push_back(geoPoint{x, y});
  ASSERT_EQ(line.size(), r.route.drawn_points);
  // The types the executor asked for, from its line: "types A,B) -> N".
  std::vector<uint32_t> types;
  const size_t from = s.corridor.find("types ");
  ASSERT_NE(from, std::string::npos) << s.corridor;
  for (const char* c = s.corridor.c_str() + from + 6; *c && *c != ')'; ++c) {
    char* end = nullptr;
    types.push_back(static_cast<uint32_t>(std::strtoul(c, &end, 10)));
    c = end;
    if (*c == ')') break;
  }
  EXPECT_FALSE(types.empty());
  const std::vector<host::search::Place> found = places.AlongRoute(line, s.corridor_km, types, &error);
  std::vector<uint32_t> ids;
  for (const host::search::Place& p : found) ids.push_back(p.id);
  EXPECT_EQ(s.row_ids, ids);
  int32_t last = 0;
  for (const host::search::Place& p : found) {
    int32_t segment = 0;
    geoDistanceToLine(p.point, line.data(), static_cast<int32_t>(line.size()), nullptr, &segment);
    EXPECT_GE(segment, last) << "record " << p.id;
    last = segment;
  }

  // The description, as the command prints it.
  const std::string command = std::string(QVHOST_PATH) + " --data " + QV_SAMPLE_DATA +
                              " poi-description --truck-stop " + std::to_string(facts_.stop_id);
  EXPECT_EQ(s.description, Output(command));
  EXPECT_FALSE(s.description.empty());

  // The route passes the stop within 0.36 km.
  const lumera::PackedPoint stopPoint = lumera::PackDegrees({facts_.stop_lon, facts_.stop_lat});
  const double km = geoDistanceToLine(geoPoint{stopPoint.x, stopPoint.y}, line.data(),
                                      static_cast<int32_t>(line.size()), nullptr, nullptr);
  EXPECT_LE(km, 0.36);
  EXPECT_NEAR(s.stop_km, km, 1e-9);
}

// A stop farther from the road than the first "Within ..." entry reaches: the first entry that covers it
// is chosen, and the search along the route runs with that distance.
TEST_F(TripStopTest, AFartherStopTakesTheFirstEntryThatReachesIt) {
  // The stop moved to a point around it that lies between 1.8 and 3 km from the route.
  const TripRecord before = Run();
  ASSERT_EQ(Outcome(before, "A stop along the way").status, StepStatus::Ok) << printed_;
  std::vector<geoPoint> line;
  for (const auto& [x, y] : before.stop.route_shape) line.push_back(geoPoint{x, y});
  bool moved = false;
  for (double ring = 2.0; ring <= 4.0 && !moved; ring += 0.5)
    for (int k = 0; k < 8 && !moved; ++k) {
      const double lat = facts_.stop_lat + ring / 111.32 * std::sin(k * M_PI / 4);
      const double lon = facts_.stop_lon + ring / (111.32 * std::cos(facts_.stop_lat * M_PI / 180)) * std::cos(k * M_PI / 4);
      const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
      const double km = geoDistanceToLine(geoPoint{p.x, p.y}, line.data(), static_cast<int32_t>(line.size()), nullptr, nullptr);
      if (km < 1.8 || km > 3.0) continue;
      facts_.stop_lat = lat, facts_.stop_lon = lon;
      moved = true;
    }
  ASSERT_TRUE(moved) << "no point 1.8 to 3 km from the route around the stop";

  const TripRecord r = Run();
  SCOPED_TRACE(printed_);
  ASSERT_EQ(Outcome(r, "A stop along the way").status, StepStatus::Ok) << Outcome(r, "A stop along the way").why;
  const host::scenario::StopRecord& s = r.stop;
  // The along-the-way entries and their distances, in menu order.
  std::vector<std::pair<std::string, double>> entries;
  const auto along = std::find(s.menu.begin(), s.menu.end(), "  Along the Way");
  ASSERT_NE(along, s.menu.end());
  for (auto it = along + 1; it != s.menu.end() && it->rfind("    Within ", 0) == 0; ++it) {
    const std::string text = it->substr(4);
    double km = 0;
    ASSERT_TRUE(WendleParseDistanceExpression(text.substr(7, text.size() - 10).c_str(), &km)) << text;
    entries.emplace_back(text, km);
  }
  ASSERT_GE(entries.size(), 2u);
  ASSERT_GT(s.needed_km, entries.front().second) << "the stop lies within the first entry's reach";
  const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.second >= s.needed_km; });
  ASSERT_NE(first, entries.end());
  EXPECT_EQ(s.chosen, first->first);
  EXPECT_NEAR(s.corridor_km, first->second, 0.0005);
}

}  // namespace
