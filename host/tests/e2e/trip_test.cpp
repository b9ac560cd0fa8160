// The trip end to end: the built deliverables registered into the test's registry sandbox and loaded
// with dlopen, the sample data, the virtual clock, and the trip run through host/scenario exactly as
// qvhost demo runs it. Each step's record is checked against the routing interface, the location data
// and the trip's facts; then the trip with a fault, one at a time.
#include <host/report/report_container.h>
#include <host/scenario/trip.h>
#include <host/search/place_names.h>
#include <kelvarn/geometry.h>
#include <lumera/packed_points.h>
#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

#include "../../src/router_route.h"

namespace {

namespace fs = std::filesystem;
using host::scenario::StepStatus;
using host::scenario::TripFacts;
using host::scenario::TripOptions;
using host::scenario::TripRecord;

// A data folder of the test's own: the sample data's parts linked in (all but `leave_out`), and the
// trip's facts written beside them.
std::string MakeDataFolder(const plat::testing::ScratchDir& scratch, const std::string& leave_out) {
  static int runs = 0;
  const fs::path dir = scratch.make_dir("data" + std::to_string(++runs));
  for (const fs::directory_entry& e : fs::directory_iterator(QV_SAMPLE_DATA)) {
    const std::string name = e.path().filename().string();
    if (name == leave_out || name == "trip.txt") continue;
    fs::create_directory_symlink(e.path(), dir / name);
  }
  return dir.string();
}

class TripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(QV_SAMPLE_DATA) + "/network/manifest.txt"))
      GTEST_SKIP() << "no sample network in " << QV_SAMPLE_DATA;
    std::string why;
    ASSERT_TRUE(host::scenario::ReadTripFacts(std::string(QV_SAMPLE_DATA) + "/trip.txt", &facts_, &why)) << why;
  }

  TripRecord Run(const std::string& leave_out_folder = "", std::vector<std::string> unregistered = {}) {
    TripOptions options;
    options.data_dir = MakeDataFolder(scratch_, leave_out_folder);
    const std::string run = std::to_string(++runs_);
    options.scratch_dir = scratch_.make_dir("scratch" + run).string();
    options.docs_dir = scratch_.make_dir("docs" + run).string();
    options.virtual_clock = true;
    options.drive.advance_clock = [this](uint32_t ms) { clock_.advance(ms); };
    options.leave_unregistered = std::move(unregistered);
    std::ostringstream out;
    TripRecord record = host::scenario::RunTrip(facts_, options, out);
    printed_ = out.str();
    return record;
  }

  const host::scenario::StepOutcome& Step(const TripRecord& r, const std::string& heading) {
    for (const host::scenario::StepOutcome& s : r.steps)
      if (s.heading == heading) return s;
    ADD_FAILURE() << "no step " << heading;
    static host::scenario::StepOutcome none;
    return none;
  }

  void ExpectCleanShutdown(const TripRecord& r) {
    EXPECT_EQ(Step(r, "Shut down").status, StepStatus::Ok) << printed_;
    EXPECT_TRUE(r.shutdown.busy_libraries.empty());
    EXPECT_EQ(r.shutdown.host_objects, 0);
    EXPECT_EQ(r.shutdown.windows, 0u);
    EXPECT_EQ(r.shutdown.host_timers, 0u);
    EXPECT_EQ(r.shutdown.thread_timers, 0u);
    EXPECT_LE(r.shutdown.threads, 0);
    EXPECT_LE(r.shutdown.descriptors, 0);
  }

  plat::testing::VirtualClock clock_;
  plat::testing::ScratchDir scratch_;
  TripFacts facts_;
  std::string printed_;
  int runs_ = 0;
};

TEST_F(TripTest, StartFindRouteAndDirectionsOnTheSampleData) {
  const TripRecord r = Run();
  SCOPED_TRACE(printed_);
  ASSERT_EQ(r.steps.size(), 7u);
  const char* headings[] = {"Start the host", "Find the destination", "Route to it", "The directions",
                            "A stop along the way", "Drive it", "Shut down"};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(r.steps[i].heading, headings[i]);
    EXPECT_NE(printed_.find("== " + std::to_string(i + 1) + ". " + headings[i] + "\n"), std::string::npos);
  }
  for (const char* built : {"Start the host", "Find the destination", "Route to it", "The directions"})
    EXPECT_EQ(Step(r, built).status, StepStatus::Ok) << built << ": " << Step(r, built).why;

  // Start: every component in the list, the two controls by the ProgIDs their components report.
  std::vector<std::string> ids;
  for (const host::scenario::StartedComponent& c : r.start.components) ids.push_back(c.prog_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"Quorvel.TB2003.Brevand.1", "Quorvel.Host.Events", "Quorvel.Host.Data.1",
                                           "Quorvel.TB2003.Kelvarn", "Quorvel.TB2003.GPS",
                                           "Quorvel.TB2003.Lumera_Component"}));
  std::vector<std::string> controls;
  for (const host::scenario::StartedComponent& c : r.start.components) controls.push_back(c.control_prog_id);
  EXPECT_EQ(controls, (std::vector<std::string>{"", "", "", "", "Quorvel.TB2003.GPS_Control.1",
                                                "Quorvel.TB2003.Lumera_Control.1"}));
  EXPECT_TRUE(r.start.report);
  ASSERT_FALSE(r.start.report_setup.empty());
  EXPECT_EQ(r.start.report_setup.front(), "ControlCookie(" + std::to_string(r.start.report_cookie) + ")");
  EXPECT_EQ(r.start.report_setup.back(), "InitializeWindow()");
  EXPECT_EQ(r.start.route_id, 1);
  EXPECT_FALSE(r.start.location_version.empty());
  EXPECT_FALSE(r.start.description_version.empty());

  // Find: the typed text understood as one place, the destination; the map there with its MapTag; the
  // finish at that point under the town's name.
  EXPECT_EQ(r.find.typed, facts_.destination_text);
  EXPECT_EQ(r.find.parse_code, 1);
  EXPECT_EQ(r.find.result_count, 1);
  ASSERT_EQ(r.find.rows.size(), 1u);
  EXPECT_EQ(r.find.rows[0].front(), facts_.destination_text);
  EXPECT_NE(r.find.pane.find("[445]\n"), std::string::npos) << "the pane's result list";
  EXPECT_NE(r.find.pane.find("[431] [x] MapTags\n"), std::string::npos);
  const lumera::PackedPoint town = lumera::PackDegrees({facts_.destination_lon, facts_.destination_lat});
  EXPECT_LE(std::llabs(static_cast<long long>(r.find.centre_x) - town.x), 1);
  EXPECT_LE(std::llabs(static_cast<long long>(r.find.centre_y) - town.y), 1);
  EXPECT_EQ(r.find.map_tags, 1);
  // The search went through the host's classifier, place parser and executor, in that order.
  std::vector<std::string> kinds;
  for (const std::string& call : r.find.search_calls)
    for (const char* kind : {"classifier 3 ", "parser 3 ", "executor 9 "})
      if (call.rfind(kind, 0) == 0) kinds.push_back(kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"classifier 3 ", "parser 3 ", "executor 9 "}));
  // The route editor received the finish (slot 30) and its name (slot 34).
  const std::string finish = "SetFinish(1, " + std::to_string(static_cast<LONG>(r.find.finish_x)) + ", " +
                             std::to_string(static_cast<LONG>(r.find.finish_y)) + ")";
  EXPECT_NE(std::find(r.find.route_editor.begin(), r.find.route_editor.end(), finish), r.find.route_editor.end());
  EXPECT_NE(std::find(r.find.route_editor.begin(), r.find.route_editor.end(), "NameFinish(1, " + r.find.finish_name + ")"),
            r.find.route_editor.end());
  EXPECT_LE(std::llabs(static_cast<long long>(r.find.finish_x) - town.x), 1);
  EXPECT_LE(std::llabs(static_cast<long long>(r.find.finish_y) - town.y), 1);
  // The component names the finish by its result: the town's name first.
  EXPECT_EQ(r.find.finish_name.rfind(facts_.destination_text, 0), 0u) << r.find.finish_name;

  // Route: what the routing interface gives for the same stops.
  EXPECT_TRUE(r.route.calculated);
  EXPECT_EQ(r.route.active, 1);
  // The calculation reached the components through the route list.
  EXPECT_EQ(r.route.route_events, (std::vector<std::string>{"route changed(1, 1, 8)"}));
  EXPECT_GE(r.route.route_sinks, 1);
  // The map draws it.
  EXPECT_EQ(r.route.drawn_route, 1);
  EXPECT_GT(r.route.drawn_points, 1u);
  host::RouterSession session;
  std::string error;
  ASSERT_TRUE(session.Open(QV_SAMPLE_DATA, &error)) << error;
  const lumera::PackedPoint from = lumera::PackDegrees({facts_.start_lon, facts_.start_lat});
  host::RouteRequest request;
  request.stops = {geoPoint{from.x, from.y}, geoPoint{r.find.finish_x, r.find.finish_y}};
  request.pass = {false, false};
  host::RouteRead read;
  ASSERT_TRUE(host::RouteThroughRouter(session.router(), session.status(), request, &read));
  session.Close();
  ASSERT_TRUE(read.ok);
  EXPECT_NEAR(r.route.km, read.distance, 1e-9);
  EXPECT_EQ(r.route.seconds, read.time);
  EXPECT_EQ(r.route.step_count, read.stepCount);

  // Directions: every event of the load with the host's cookie, none refused.
  EXPECT_FALSE(r.directions.report_events.empty());
  EXPECT_TRUE(r.directions.report_errors.empty());
  // Directions: the leg item clicked, its list the departure, every step and the arrival.
  EXPECT_EQ(r.directions.leg_label, facts_.start_name + " To " + r.find.finish_name);
  ASSERT_EQ(r.directions.rows.size(), static_cast<size_t>(r.route.step_count) + 2);

  // Each step row: the step's distance and time as the report formats them; the legs add up to the
  // route's distance within the rounding.
  double sum = 0;
  for (int32_t i = 0; i < r.route.step_count; ++i) {
    const std::vector<std::string>& row = r.directions.rows[static_cast<size_t>(i) + 1];
    ASSERT_GE(row.size(), 4u);
    const double km = std::strtod(row[2].c_str(), nullptr);
    EXPECT_NEAR(km, r.route.step_km[static_cast<size_t>(i)], 0.005 + 1e-9) << row[2];
    EXPECT_EQ(row[2].substr(row[2].size() - 3), " km");
    int h = 0, m = 0, sec = 0;
    ASSERT_EQ(std::sscanf(row[3].c_str(), "%d:%d:%d", &h, &m, &sec), 3) << row[3];
    EXPECT_EQ(h * 3600 + m * 60 + sec, r.route.step_seconds[static_cast<size_t>(i)]);
    sum += km;
  }
  EXPECT_NEAR(sum, r.route.km, 0.005 * r.route.step_count + 1e-9);
  EXPECT_NE(r.directions.rows.front()[1].find("Depart " + facts_.start_name), std::string::npos);
  EXPECT_NE(r.directions.rows.back()[1].find("Arrive at " + r.find.finish_name), std::string::npos);

  ExpectCleanShutdown(r);
}

// The lifecycle: every component created and in the list before the first Connect, then Connect and
// Start in list order; at the end Stop and Disconnect in reverse list order.
TEST_F(TripTest, TheHostStartsAndStopsItsComponentsInListOrder) {
  const TripRecord r = Run();
  SCOPED_TRACE(printed_);
  auto indexes = [](const std::vector<std::string>& lines, const std::string& call) {
    std::vector<std::pair<size_t, int>> found;  // (line, cookie)
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t hash = lines[i].find(" #");
      if (hash == std::string::npos) continue;
      const size_t space = lines[i].find(' ', hash + 2);
      if (lines[i].compare(space + 1, call.size() + 3, call + " = ") == 0)
        found.emplace_back(i, std::atoi(lines[i].c_str() + hash + 2));
    }
    return found;
  };
  std::vector<std::pair<size_t, int>> cookies;
  for (size_t i = 0; i < r.start.lifecycle.size(); ++i)
    if (r.start.lifecycle[i].find(" SetCookie(") != std::string::npos) cookies.emplace_back(i, 0);
  const auto connects = indexes(r.start.lifecycle, "Connect");
  const auto starts = indexes(r.start.lifecycle, "Start");
  ASSERT_EQ(connects.size(), 4u);
  ASSERT_EQ(starts.size(), 4u);
  ASSERT_EQ(cookies.size(), 4u);
  EXPECT_LT(cookies.back().first, connects.front().first) << "every component is created before the first Connect";
  for (size_t i = 1; i < connects.size(); ++i) {
    EXPECT_LT(connects[i - 1].second, connects[i].second);
    EXPECT_LT(starts[i - 1].second, starts[i].second);
  }
  EXPECT_LT(connects.back().first, starts.front().first);
  const auto stops = indexes(r.shutdown.lifecycle, "Stop");
  const auto disconnects = indexes(r.shutdown.lifecycle, "Disconnect");
  ASSERT_EQ(stops.size(), 4u);
  ASSERT_EQ(disconnects.size(), 4u);
  for (size_t i = 1; i < stops.size(); ++i) {
    EXPECT_GT(stops[i - 1].second, stops[i].second);
    EXPECT_GT(disconnects[i - 1].second, disconnects[i].second);
  }
}

// A second trip in the same process gives the same values: no module keeps state between runs.
TEST_F(TripTest, ASecondTripGivesTheSameValues) {
  const TripRecord a = Run();
  const TripRecord b = Run();
  SCOPED_TRACE(printed_);
  EXPECT_TRUE(host::scenario::TripSucceeded(a));
  EXPECT_TRUE(host::scenario::TripSucceeded(b));
  EXPECT_EQ(b.find.typed, facts_.destination_text);
  for (size_t i = 0; i < a.steps.size(); ++i) {
    EXPECT_EQ(a.steps[i].status, b.steps[i].status) << a.steps[i].heading;
    EXPECT_EQ(a.steps[i].why, b.steps[i].why) << a.steps[i].heading;
  }
  EXPECT_EQ(a.find.rows, b.find.rows);
  EXPECT_EQ(a.find.centre_x, b.find.centre_x);
  EXPECT_EQ(a.find.finish_name, b.find.finish_name);
  EXPECT_EQ(a.route.lines, b.route.lines);
  EXPECT_EQ(a.directions.rows, b.directions.rows);
  EXPECT_EQ(a.directions.tree, b.directions.tree);
  EXPECT_EQ(a.route.route_events, b.route.route_events);
  EXPECT_EQ(a.directions.report_events, b.directions.report_events);
  EXPECT_EQ(a.stop.rows, b.stop.rows);
  EXPECT_EQ(a.stop.corridor, b.stop.corridor);
  // The drive on the virtual clock draws the same fixes with the same answers; only the fix times follow
  // the clock, which does not go back between the trips.
  const auto values = [](const host::scenario::DrivenFix& f) {
    return std::make_tuple(f.capture_index, f.utc, f.phase, f.x, f.y, f.on_route, f.km, f.step, f.centre_x,
                           f.centre_y, f.row);
  };
  ASSERT_EQ(a.drive.fixes.size(), b.drive.fixes.size());
  for (size_t i = 0; i < a.drive.fixes.size(); ++i)
    EXPECT_EQ(values(a.drive.fixes[i]), values(b.drive.fixes[i])) << "fix " << i;
  EXPECT_EQ(a.drive.off_route, b.drive.off_route);
  EXPECT_EQ(a.drive.pans, b.drive.pans);
  EXPECT_EQ(a.drive.turn_view, b.drive.turn_view);
  EXPECT_EQ(a.drive.last_row, b.drive.last_row);
  ExpectCleanShutdown(b);
}

// A stop request before the trip: every step but the shut-down is skipped as stopped.
TEST_F(TripTest, AStopRequestSkipsToTheShutDown) {
  std::atomic<bool> stop{true};
  TripOptions options;
  options.data_dir = MakeDataFolder(scratch_, "");
  options.stop = &stop;
  std::ostringstream out;
  const TripRecord r = host::scenario::RunTrip(facts_, options, out);
  printed_ = out.str();
  SCOPED_TRACE(printed_);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(host::scenario::TripSucceeded(r));
  ASSERT_EQ(r.steps.size(), 7u);
  for (size_t i = 0; i + 1 < r.steps.size(); ++i) {
    EXPECT_EQ(r.steps[i].status, StepStatus::Skipped);
    EXPECT_EQ(r.steps[i].why, "stopped");
  }
  ExpectCleanShutdown(r);
}

// A name two places hold, one of them inside the road network: the host offers the choice and the trip
// takes the row of that one.
TEST_F(TripTest, AChoiceOfPlacesTakesTheOneInsideTheNetwork) {
  host::search::PlaceNameIndex places;
  std::string error;
  ASSERT_TRUE(places.Open(QV_SAMPLE_DATA, &error)) << error;
  const std::vector<host::search::Place> emmen = places.Find("Emmen", "", "");
  if (emmen.size() != 2 || emmen[0].country != "CH") GTEST_SKIP() << "the sample's place names hold no two Emmens";
  facts_.destination_text = "Emmen";
  const TripRecord r = Run();
  SCOPED_TRACE(printed_);
  EXPECT_EQ(Step(r, "Find the destination").status, StepStatus::Ok);
  ASSERT_EQ(r.find.rows.size(), 1u);
  EXPECT_EQ(r.find.rows[0][0], "Emmen");
  EXPECT_EQ(r.find.finish_x, emmen[0].point.x);
  EXPECT_EQ(r.find.finish_y, emmen[0].point.y);
  EXPECT_NE(printed_.find("row 1 chosen: inside the road network"), std::string::npos);
}

TEST_F(TripTest, AnUnknownDestinationFailsFindAndSkipsTheRest) {
  facts_.destination_text = "Qxzvwk Nowhere";
  const TripRecord r = Run();
  SCOPED_TRACE(printed_);
  EXPECT_EQ(Step(r, "Start the host").status, StepStatus::Ok);
  EXPECT_EQ(Step(r, "Find the destination").status, StepStatus::Failed);
  EXPECT_EQ(r.find.rows.size(), 0u);
  EXPECT_EQ(r.find.result_count, 0);
  // The component's word: the pane it went on to asks to correct the search.
  EXPECT_NE(r.find.message.find("Your QuickSearch was not clear."), std::string::npos) << r.find.message;
  EXPECT_EQ(Step(r, "Find the destination").why, r.find.message);
  EXPECT_EQ(Step(r, "Route to it").status, StepStatus::Skipped);
  EXPECT_EQ(Step(r, "Route to it").why, "needs Find the destination");
  EXPECT_EQ(Step(r, "The directions").why, "needs Route to it");
  EXPECT_FALSE(host::scenario::TripSucceeded(r));
  ExpectCleanShutdown(r);
}

TEST_F(TripTest, WithoutTheRoadNetworkRouteFailsWithTheStatusSentence) {
  const TripRecord r = Run("network");
  SCOPED_TRACE(printed_);
  EXPECT_EQ(Step(r, "Find the destination").status, StepStatus::Ok);
  EXPECT_EQ(Step(r, "Route to it").status, StepStatus::Failed);
  EXPECT_FALSE(r.route.failure.empty());
  EXPECT_EQ(Step(r, "Route to it").why, r.route.failure);
  EXPECT_FALSE(r.route.calculated);
  EXPECT_EQ(Step(r, "The directions").why, "needs Route to it");
  ExpectCleanShutdown(r);
}

TEST_F(TripTest, WithoutTheReportLibraryStartNamesItAndTheDirectionsAreSkipped) {
  const TripRecord r = Run("", {"libpellastor.so"});
  SCOPED_TRACE(printed_);
  EXPECT_EQ(Step(r, "Start the host").status, StepStatus::Failed);
  EXPECT_NE(Step(r, "Start the host").why.find("Quorvel.TB2003.Pellastor.1 is not registered"), std::string::npos);
  EXPECT_FALSE(r.start.report);
  EXPECT_EQ(Step(r, "Find the destination").status, StepStatus::Ok);
  EXPECT_EQ(Step(r, "Route to it").status, StepStatus::Ok);
  EXPECT_EQ(Step(r, "The directions").why, "needs Start the host");
  ExpectCleanShutdown(r);
}

}  // namespace
