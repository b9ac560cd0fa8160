// The trip's drive on the sample data under the virtual clock, stepped by the test's clock: the GPS
// settings written before the host starts, the capture of the calculated route with the trip's stop fed
// through COM 5, each drawn fix followed by the map and the route report; then the drive with a fault,
// one at a time (COM 5 mapped to a missing path, a capture without a valid fix).
#include <host/scenario/trip.h>
#include <host/scenario/trip_facts.h>
#include <lumera/packed_points.h>
#include <plat/testing/environment.h>
#include <plat/testing/virtual_clock.h>
#include <sarnex/sarnex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>

#include "sample_trip.h"

namespace {

namespace fs = std::filesystem;
using host::scenario::StepStatus;
using host::scenario::TripRecord;

class TripDriveTest : public e2e::SampleTripTest {
 protected:
  TripRecord Run(host::scenario::DriveOptions drive, const std::atomic<bool>* stop = nullptr) {
    host::scenario::TripOptions options = Options();
    options.stop = stop;
    auto then = std::move(drive.advance_clock);  // what the test does after each step of the clock
    drive.advance_clock = [this, then](uint32_t ms) {
      clock_.advance(ms);
      if (then) then(ms);
    };
    options.drive = std::move(drive);
    return RunWith(options);
  }

  // The outcome of the step under `heading` (a failure of the test when the trip has none).
  static host::scenario::StepOutcome Step(const TripRecord& r, const std::string& heading) {
    const auto it = std::find_if(r.steps.begin(), r.steps.end(), [&](const auto& o) { return o.heading == heading; });
    if (it != r.steps.end()) return *it;
    ADD_FAILURE() << "no step " << heading;
    return {};
  }

  // The shut-down left nothing behind: no busy library, host object, window, thread or descriptor.
  static void ExpectNothingLeft(const TripRecord& r) {
    const host::scenario::ShutdownRecord& d = r.shutdown;
    EXPECT_EQ(Step(r, "Shut down").status, StepStatus::Ok);
    EXPECT_EQ(d.busy_libraries.size() + static_cast<size_t>(d.host_objects) + d.windows, 0u);
    EXPECT_LE(std::max(d.threads, d.descriptors), 0);
  }
};

TEST_F(TripDriveTest, TheDriveFollowsTheRouteAndPullsOffAtTheStop) {
  const TripRecord r = Run({});
  SCOPED_TRACE(printed_);
  ASSERT_EQ(Step(r, "Route to it").status, StepStatus::Ok);
  ASSERT_EQ(Step(r, "Drive it").status, StepStatus::Ok) << Step(r, "Drive it").why;
  const host::scenario::DriveRecord& d = r.drive;
  EXPECT_EQ(d.settings, (std::vector<std::string>{"DeviceSettings\\Make = 2", "DeviceSettings\\Port = 5",
                                                   "DeviceSettings\\Settings = \"4800,8,N,1\"",
                                                   "SavedSettings\\AutoPanDisable = 0", "Prefs\\TrackRouteFeature = 1",
                                                   "Prefs\\TrackRouteGutterPercentage = 10",
                                                   "Prefs\\OffRouteTolerance = \"0.2\""}));
  EXPECT_DOUBLE_EQ(d.tolerance_km, 0.2);
  // K plays the whole capture in at most 45 s, and no slower than needed.
  ASSERT_GE(d.speedup, 1);
  EXPECT_LE(static_cast<double>(d.capture_bytes) / (480.0 * d.speedup), 45.0);
  if (d.speedup > 1) {
    EXPECT_GT(static_cast<double>(d.capture_bytes) / (480.0 * (d.speedup - 1)), 45.0);
  }
  EXPECT_GE(d.stop_fixes, 3);
  EXPECT_LE(d.capture_fixes, 450);
  EXPECT_TRUE(d.started);
  ASSERT_FALSE(d.fixes.empty());

  // Every drawn fix is a fix of the capture, in order; on the road within 0.02 km of the route, at the
  // stop 0.35 km from it; on or off route by its distance against 0.2 km.
  const lumera::PackedPoint stop = lumera::PackDegrees({facts_.stop_lon, facts_.stop_lat});
  int32_t last = -1, atStop = 0;
  bool offRouteRow = false;
  for (const host::scenario::DrivenFix& f : d.fixes) {
    ASSERT_GE(f.capture_index, last) << f.lat << ", " << f.lon;
    last = f.capture_index;
    EXPECT_EQ(f.on_route, f.km < 0.2) << f.km;
    ASSERT_GE(f.phase, 0);
    if (f.phase == 2) {  // standing at the stop
      ++atStop;
      EXPECT_LT(geoDistance(geoPoint{f.x, f.y}, geoPoint{stop.x, stop.y}), 0.001);
      EXPECT_NEAR(f.km, 0.35, 0.01);
      EXPECT_FALSE(f.on_route);
      if (f.row.find("Off Route") != std::string::npos) offRouteRow = true;
    } else if (f.phase == 0) {
      EXPECT_LT(f.km, 0.02);
    }
  }
  EXPECT_GE(atStop, 3);
  EXPECT_GE(d.off_route, 3);
  EXPECT_GE(d.off_route, atStop);
  EXPECT_TRUE(offRouteRow) << "the report's GPS row shows no \"Off Route\" at the stop";
  EXPECT_GT(d.pans, 0);
  // The turn view was read at the stop; the list ends on the arrival row; "Stop GPS" stopped the receiver
  // and its log's save dialog was answered.
  EXPECT_TRUE(std::any_of(d.turn_view.begin(), d.turn_view.end(),
                          [](const std::string& l) { return l.find("Off Route") != std::string::npos; }));
  // The list follows the vehicle to the route's end: the last GPS row is the last step's row, the one
  // before the arrival row (an arrival row names a stop, never a step, so it is never the GPS row).
  const std::vector<std::vector<std::string>>& rows = r.directions.rows;
  ASSERT_GE(rows.size(), 3u);
  ASSERT_GE(rows[rows.size() - 2].size(), 2u);  // the number cell (empty on a step row), then the step
  EXPECT_EQ(d.last_row.substr(0, d.last_row.find(" | ")), rows[rows.size() - 2][1]) << d.last_row;
  EXPECT_NE(d.status.find("status: "), std::string::npos);
  EXPECT_TRUE(d.stopped);
  EXPECT_FALSE(d.save_dialogs.empty());
  ExpectNothingLeft(r);
}

// A fault at a time: the drive fails with the reason, the shut-down is clean.
TEST_F(TripDriveTest, AFaultFailsTheDriveWithItsReason) {
  struct Case {
    const char* name;
    host::scenario::DriveOptions options;
    const char* why;
    bool box;
  };
  host::scenario::DriveOptions missing;
  missing.com_path = scratch_.path().string() + "/no-such-port";
  host::scenario::DriveOptions noFix;
  noFix.without_fixes = true;
  const Case cases[] = {
      {"COM 5 mapped to a missing path", missing, "Can't open specified COM port.", true},
      {"a capture without a valid fix", noFix, "no fix drawn", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TripRecord r = Run(c.options);
    SCOPED_TRACE(printed_);
    EXPECT_EQ(Step(r, "Drive it").status, StepStatus::Failed);
    EXPECT_EQ(Step(r, "Drive it").why, c.why);
    EXPECT_TRUE(r.drive.fixes.empty());
    if (c.box) {
      ASSERT_EQ(r.drive.boxes.size(), 1u);
      EXPECT_NE(r.drive.boxes[0].find("Can't open specified COM port."), std::string::npos);
      EXPECT_FALSE(r.drive.started);
    } else {
      EXPECT_TRUE(r.drive.started);
      EXPECT_TRUE(r.drive.stopped);
    }
    EXPECT_FALSE(host::scenario::TripSucceeded(r));
    ExpectNothingLeft(r);
  }
}

// A stop request in mid-drive (Ctrl-C): the drive ends at its next step with "Stop GPS", the rest is
// skipped and the shut-down leaves nothing behind.
TEST_F(TripDriveTest, AStopRequestInMidDriveStopsTheReceiverAndShutsDown) {
  std::atomic<bool> stop{false};
  uint32_t elapsed = 0;
  host::scenario::DriveOptions drive;
  drive.advance_clock = [&](uint32_t ms) {
    elapsed += ms;
    if (elapsed >= 5000) stop = true;  // five seconds into the feed
  };
  const TripRecord r = Run(drive, &stop);
  SCOPED_TRACE(printed_);
  EXPECT_EQ(Step(r, "Drive it").status, StepStatus::Failed);
  EXPECT_EQ(Step(r, "Drive it").why, "stopped");
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(r.drive.started);
  EXPECT_FALSE(r.drive.fixes.empty());
  EXPECT_TRUE(r.drive.stopped);
  EXPECT_FALSE(host::scenario::TripSucceeded(r));
  ExpectNothingLeft(r);
}

}  // namespace
