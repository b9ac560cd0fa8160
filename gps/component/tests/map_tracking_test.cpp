// Map tracking on the tick with a played track log (no receiver), the object connected to the host's
// map, in virtual time: the trail lags one fix and keeps its limit, the arrow mark, the pans, codes with
// 2, the end of the playback, and the route-aware pan over the host's route tracking.
#include "fake_control.h"
#include "system_fixture.h"

#include <gps/component/registry_store.h>

#include <gps/engine/track_log.h>
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/route_tracking.h>
#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/virtual_clock.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gps::component::testing {
namespace {

// The virtual clock comes first: the object starts its worker when it is made.
struct VirtualTime {
  plat::testing::VirtualClock clock;
};

class MapTracking : public VirtualTime, public GpsSystemTest {
 protected:
  static void SetUpTestSuite() {
    { host::Host warmUp; }
    residue = plat::module_object_count();
  }
  void SetUp() override {
    control = NewRecordingControl();
    ASSERT_EQ(gps->Connect(host_->framework_unknown()), S_OK);
    gps->SetControlForTest(static_cast<IQuorvel_GPS_Control*>(control));
    gps->TrailLayer().Ref().SetMaxPoints(3);
  }
  void TearDown() override {
    gps->SetControlForTest(nullptr);
    gps->Disconnect();
    gps->FinalRelease();
    control->Release();
    ReleaseWithHost(gps, host_, residue);
  }
  // A log of `n` fixes a second apart going north at 10 mph, 3-D.
  std::string WriteLog(int n, double heading = 0.0, double step = 0.001, double speed = 10.0) {
    const std::string path = (scratch.path() / "trip.gpl").string();
    CGpsLogFile log;
    EXPECT_EQ(log.Record(path.c_str(), 0), 1);
    for (int i = 0; i < n; ++i) {
      GpsLogRecord r;
      r.status = 3;
      r.latitude = 47.0 + i * step;
      r.longitude = -122.0;
      r.speed = speed;
      r.heading = heading;
      r.time = 1000000000u + static_cast<uint32_t>(i);
      log.WriteRecord(r);
    }
    log.Stop();
    return path;
  }
  // Plays a log with the position shown; the playback's flag.
  LONG PlayShown(const std::string& path) {
    LONG ok = 0;
    EXPECT_EQ(gps->PlayLog(1, Bstr(path), 1, &ok), S_OK);
    gps->SetDisplayPosition(1, 1);
    return ok;
  }
  HRESULT Tick(LONG* codes = nullptr, LONG count = 0) {
    clock.advance(100);
    return gps->OnTimer(1, codes, count);
  }
  const host::map::Container& Trail() {
    return *host_->map().container_by_word(gps->TrailLayer().Ref().LayerId());
  }
  int Count(int32_t objectClass) {
    int n = 0;
    for (const auto& o : Trail().objects) n += o.object_class == objectClass;
    return n;
  }

  static inline int32_t residue = 0;
  plat::testing::ScratchDir scratch;
  std::unique_ptr<host::Host> host_ = std::make_unique<host::Host>();
  Holder gps;
  plat::ComObject<RecordingControl>* control = nullptr;
};

TEST_F(MapTracking, WithoutReceiverOrLogTheTickFails) { EXPECT_EQ(Tick(), E_FAIL); }

TEST_F(MapTracking, APlayedLogDrawsTheTrailAndTheArrowPansAndEnds) {
  ASSERT_EQ(PlayShown(WriteLog(6)), 1);
  host_->map().clear_logs();
  int drawn = 0, arrows = 0;
  for (int i = 0; i < 100 && gps->LogFile().IsPlaying(); ++i) {
    ASSERT_EQ(Tick(), S_OK);
    if (gps->LogFile().IsPlaying()) arrows = std::max(arrows, Count(15));
    if (gps->HasPreviousFix()) drawn = 1;
    // The trail lags one fix and never holds more than the limit.
    EXPECT_LE(Count(16), 3);
  }
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(gps->LogFile().IsPlaying());
  EXPECT_FALSE(gps->DisplayPosition());
  EXPECT_EQ(Count(16), 3);
  EXPECT_EQ(arrows, 1);  // the arrow while playing (10 mph)
  EXPECT_EQ(Count(15) + Count(1), 0);  // both marks gone with the playback
  // The last trail point is the fix before the last one.
  const auto& last = *Trail().objects.back().point;
  EXPECT_NEAR(UnpackLatitude(last.y), 47.004, 1e-6);
  EXPECT_EQ(gps->PreviousFix().y, PackFix(47.005, -122.0)->y);
  // The map was centred on the first fix (the first point of a playback).
  bool centred = false;
  for (const auto& m : host_->map().message_log()) centred |= m.text.rfind("list 18 ", 0) == 0;
  EXPECT_TRUE(centred);
  int ends = 0;
  for (LONG code : control->Codes()) ends += code == 14;
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(Tick(), E_FAIL);
}

TEST_F(MapTracking, APlaybackDrawsEveryRecordFromTheFirst) {
  ASSERT_EQ(PlayShown(WriteLog(5)), 1);
  ASSERT_EQ(Tick(), S_OK);
  // The first step draws the first record and centres the map on it.
  const PackedXY first = *PackFix(47.0, -122.0);
  ASSERT_TRUE(gps->HasPreviousFix());
  EXPECT_EQ(gps->PreviousFix().y, first.y);
  EXPECT_EQ((PackedXY{host_->map().primary().x, host_->map().primary().y}), first);
  std::vector<uint32_t> drawn{gps->PreviousFix().y};
  for (int i = 0; i < 100 && gps->LogFile().IsPlaying(); ++i) {
    ASSERT_EQ(Tick(), S_OK);
    if (gps->PreviousFix().y != drawn.back()) drawn.push_back(gps->PreviousFix().y);
  }
  std::vector<uint32_t> expected;
  for (int i = 0; i < 5; ++i) expected.push_back(PackFix(47.0 + i * 0.001, -122.0)->y);
  EXPECT_EQ(drawn, expected);
}

TEST_F(MapTracking, ResumingAPausedPlaybackDrawsNoRecordTwice) {
  ASSERT_EQ(PlayShown(WriteLog(4)), 1);
  ASSERT_EQ(Tick(), S_OK);
  ASSERT_EQ(gps->PauseLog(1), S_OK);
  LONG ok = 0;
  ASSERT_EQ(Tick(), S_OK);
  ASSERT_EQ(gps->PlayLog(1, Bstr(""), 1, &ok), S_OK);
  ASSERT_EQ(ok, 1);
  host_->map().clear_logs();
  ASSERT_EQ(Tick(), S_OK);
  // The resumed player shows the record due next; the first record is not drawn a second time.
  ASSERT_EQ(Count(16), 1);
  EXPECT_EQ(Trail().objects.back().point->y, PackFix(47.0, -122.0)->y);
  EXPECT_EQ(gps->PreviousFix().y, PackFix(47.001, -122.0)->y);
}
// "$BODY*CS\r\n" with its checksum.
std::string TrackingSentence(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char cs[8];
  std::snprintf(cs, sizeof cs, "*%02X\r\n", x & 0xffu);
  return "$" + body + cs;
}

// A receiver after the end of the previous run (Stop, or a playback's end) starts afresh: its first fix
// (2-D, elsewhere, so that nothing clears the trail) adds no trail point at the previous run's last
// position.
class MapTrackingRestart : public MapTracking {
 protected:
  void SetUp() override {
    MapTracking::SetUp();
    gps->TrailLayer().Ref().SetMaxPoints(100);
    serial.add_port(3);
  }
  // Start (as the menu's Start does, from the saved settings): make 2 (NMEA) on COM3 from the given
  // start position, the position shown.
  void StartReceiver(double lat, double lon) {
    ControlState& state = gps->State();
    state.SelectedDevice = 2;
    state.SelectedPort = 3;
    std::snprintf(state.DeviceSettings, sizeof state.DeviceSettings, "%s", "4800,8,N,1");
    std::snprintf(state.LocationCoord1, sizeof state.LocationCoord1, "%.9f", lat);
    std::snprintf(state.LocationCoord2, sizeof state.LocationCoord2, "%.9f", lon);
    LONG ret = 0;
    ASSERT_EQ(gps->Start2(1, 1, eNO_AUTO_LOG, &ret), S_OK);
    ASSERT_EQ(ret, 1);
    ASSERT_EQ(gps->SetDisplayPosition(1, 1), S_OK);
    clock.wait_for_waiting(1);
  }
  // The receiver sends one fix over and over: "4736.000,N,12220.000,W" and its GSA mode (2 or 3).
  void Send(const char* position, int mode) {
    serial.deliver_forever(3, TrackingSentence(std::string("GPGSA,A,") + std::to_string(mode) +
                                               ",04,05,09,,,,,,,,,,1.8,0.9,1.5") +
                                  TrackingSentence(std::string("GPGGA,120000.00,") + position +
                                                   ",1,08,0.9,50.0,M,-17.0,M,,"));
  }
  // Ticks until the fix drawn last is at the position.
  bool TickUntilDrawnAt(double lat, double lon) {
    const uint32_t y = PackFix(lat, lon)->y;
    for (int i = 0; i < 100; ++i) {
      if (Tick() != S_OK) return false;
      if (gps->HasPreviousFix() && gps->PreviousFix().y == y) return true;
    }
    return false;
  }
  int TrailPointsAt(double lat, double lon) {
    const PackedXY at = *PackFix(lat, lon);
    int n = 0;
    for (const auto& o : Trail().objects) n += o.object_class == 16 && o.point && o.point->y == at.y && o.point->x == at.x;
    return n;
  }
  plat::testing::ScopedComMap comMap;
  plat::testing::ScriptedSerialBackend serial;
};

TEST_F(MapTrackingRestart, AfterStopTheFirstFixAddsNoPointAtTheOldPlace) {
  const double aLat = 47.6, aLon = -(122.0 + 20.0 / 60.0), bLat = 47.7, bLon = -122.5;
  Send("4736.000,N,12220.000,W", 3);
  StartReceiver(aLat, aLon);
  ASSERT_TRUE(TickUntilDrawnAt(aLat, aLon));
  ASSERT_EQ(gps->Stop(1), S_OK);
  const int before = TrailPointsAt(aLat, aLon);

  Send("4742.000,N,12230.000,W", 2);
  StartReceiver(bLat, bLon);
  ASSERT_TRUE(TickUntilDrawnAt(bLat, bLon));
  EXPECT_EQ(TrailPointsAt(aLat, aLon), before) << "a trail point at the last fix of the previous run";
  ASSERT_EQ(gps->Stop(1), S_OK);
}

TEST_F(MapTrackingRestart, AfterAPlaybacksEndTheFirstFixAddsNoPointAtItsLastRecord) {
  ASSERT_EQ(PlayShown(WriteLog(3)), 1);
  for (int i = 0; i < 100 && gps->LogFile().IsPlaying(); ++i) ASSERT_EQ(Tick(), S_OK);
  ASSERT_FALSE(gps->LogFile().IsPlaying());
  ASSERT_EQ(TrailPointsAt(47.002, -122.0), 0) << "the last record is never a trail point of its own run";

  const double bLat = 47.7, bLon = -122.5;
  Send("4742.000,N,12230.000,W", 2);
  StartReceiver(bLat, bLon);
  ASSERT_TRUE(TickUntilDrawnAt(bLat, bLon));
  EXPECT_EQ(TrailPointsAt(47.002, -122.0), 0) << "a trail point at the playback's last record";
  ASSERT_EQ(gps->Stop(1), S_OK);
}

TEST_F(MapTracking, CodeTwoKeepsTheTrailButDrawsNoMark) {
  const std::string path = WriteLog(4);
  LONG ok = 0;
  ASSERT_EQ(gps->PlayLog(1, Bstr(path), 1, &ok), S_OK);
  LONG codes[] = {1, 2};
  for (int i = 0; i < 100 && gps->LogFile().IsPlaying(); ++i) ASSERT_EQ(Tick(codes, 2), S_OK);
  // The fixes before the last one stay on the trail (the player's first step may pass the first record).
  ASSERT_GE(Count(16), 2);
  EXPECT_NEAR(UnpackLatitude(Trail().objects.back().point->y), 47.002, 1e-6);
  EXPECT_EQ(Count(15) + Count(1), 0);
}

TEST_F(MapTracking, TheMapTurnsToTheSnappedHeadingAfterTheThresholdAndTurnsBackAtTheEnd) {
  const std::string path = WriteLog(12, 90.0);
  ASSERT_EQ(gps->SetRotate(1, 1), S_OK);
  LONG ok = 0;
  ASSERT_EQ(gps->PlayLog(1, Bstr(path), 1, &ok), S_OK);
  gps->SetDisplayPosition(1, 1);
  int fixes = 0, rotatedAt = 0;
  for (int i = 0; i < 200 && gps->LogFile().IsPlaying(); ++i) {
    const bool before = gps->HasPreviousFix();
    const auto y = before ? gps->PreviousFix().y : 0u;
    ASSERT_EQ(Tick(), S_OK);
    if (gps->HasPreviousFix() && (!before || gps->PreviousFix().y != y)) ++fixes;
    if (!rotatedAt && host_->map().primary().rotation != 0.0) rotatedAt = fixes;
    if (rotatedAt && gps->LogFile().IsPlaying())
      EXPECT_DOUBLE_EQ(host_->map().primary().rotation, 270.0 * 0.017453292519943295);
  }
  // The default threshold of 5, counted from 1: the fifth fix above the minimum speed turns the map.
  EXPECT_EQ(rotatedAt, 5);
  EXPECT_EQ(host_->map().primary().rotation, 0.0);  // the rotation from before the playback
}

// Going north 0.05 degrees a fix (about 36 pixels at the default magnification): the position reaches
// the view's margin, and every pan leaves it clear of the margin again, ahead of it above 3.0 and on it
// at exactly 3.0.
TEST_F(MapTracking, ThePanKeepsThePositionClearOfTheMargin) {
  for (double speed : {10.0, 3.0}) {
    SCOPED_TRACE(speed);
    const std::string path = WriteLog(40, 0.0, 0.05, speed);
    gps->BindPrimaryView();
    ASSERT_TRUE(gps->MapObjectView().IsBound());
    LONG ok = 0;
    ASSERT_EQ(gps->PlayLog(1, Bstr(path), 1, &ok), S_OK);
    gps->SetDisplayPosition(1, 1);
    host_->map().clear_logs();
    int pans = 0, ahead = 0;
    for (int i = 0; i < 400 && gps->LogFile().IsPlaying(); ++i) {
      auto centrings = [&] {
        int n = 0;
        for (const auto& m : host_->map().message_log()) n += m.text.rfind("list 18 ", 0) == 0;
        return n;
      };
      const int before = centrings();
      ASSERT_EQ(Tick(), S_OK);
      if (centrings() == before || !gps->HasPreviousFix()) continue;
      ++pans;
      const auto& fix = gps->PreviousFix();
      EXPECT_EQ(gps->MapObjectView().TestPoint(LONG(fix.x), LONG(fix.y), 80), 0) << "tick " << i;
      if (pans > 1) {
        // Ahead of the position above 3.0 (or back on it when the look-ahead left it near the edge), on
        // it at 3.0.
        const uint32_t centre = host_->map().primary().y;
        ahead += centre < fix.y;
        if (speed > 3.0)
          EXPECT_LE(centre, fix.y);
        else
          EXPECT_EQ(centre, fix.y);
      }
    }
    EXPECT_GE(pans, 2);
    if (speed > 3.0) EXPECT_GE(ahead, 1);
  }
}

TEST_F(MapTracking, SuspendedAutoPanComesBackAfterTheDelay) {
  ASSERT_EQ(gps->TrackingSettings().autoPanDelayTime, 5);
  const std::string path = WriteLog(60);
  LONG ok = 0;
  ASSERT_EQ(gps->PlayLog(1, Bstr(path), 1, &ok), S_OK);
  gps->SetDisplayPosition(1, 1);
  ASSERT_TRUE(gps->AutoPanOn());
  gps->Suspend();
  gps->Resume();
  ASSERT_FALSE(gps->AutoPanOn());
  int ms = 0;
  while (!gps->AutoPanOn() && ms < 10000) {
    ASSERT_EQ(Tick(), S_OK);
    ms += 100;
  }
  EXPECT_EQ(ms, 4100);  // more than 5 s - 1 s
}

TEST_F(MapTracking, RecordingWithoutAReceiverWritesNothing) {
  const std::string path = (scratch.path() / "rec.gpl").string();
  LONG ok = 0;
  ASSERT_EQ(gps->RecordLog(1, Bstr(path), 0, &ok), S_OK);
  ASSERT_EQ(ok, 1);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(Tick(), S_OK);
  gps->StopLog(1);
  EXPECT_EQ(CountGpsLogRecords(path.c_str()), 0u);
}


// The route-aware pan over the host's route tracking: the view centred on the position, a followed
// route running east from it.
class RoutePan : public MapTracking {
 protected:
  void SetUp() override {
    MapTracking::SetUp();
    gps->BindPrimaryView();
    ASSERT_TRUE(gps->MapObjectView().IsBound());
    position = *PackFix(47.0, -122.0);
    host_->map().primary().x = position.x;
    host_->map().primary().y = position.y;
    LONG corners[8];
    ASSERT_TRUE(gps->MapObjectView().GetViewCorners(corners));
    width = int64_t{corners[2]} - corners[0];
    ASSERT_GT(width, 0);
    ASSERT_EQ(gps->AutoPanButtonDown(1), S_OK);  // so that a look-ahead pan that does nothing is the rule's
    host_->map().clear_logs();
  }
  // A point `fraction` of the view's width east of the position, `north` degrees north of it.
  PackedXY East(double fraction, double north = 0.0) const {
    return {static_cast<uint32_t>(position.x + static_cast<int64_t>(width * fraction)),
            static_cast<uint32_t>(position.y - static_cast<int64_t>(north * 8388608.0))};
  }
  void SetRoute(std::vector<PackedXY> points, bool following = true) {
    std::vector<QvMapPoint> line;
    for (const PackedXY& p : points) line.push_back({p.x, p.y});
    host_->route_tracking().set_route(7, std::move(line), following);
  }
  int Pans() {
    int n = 0;
    for (const auto& m : host_->map().message_log()) n += m.text.rfind("list 18 ", 0) == 0;
    return n;
  }
  PackedXY Centre() { return {host_->map().primary().x, host_->map().primary().y}; }
  int Pan() { return gps->TrackRoutePan(position.x, position.y, 90.0, 10.0, 0); }

  PackedXY position;
  int64_t width = 0;
};

TEST_F(RoutePan, KeepRouteInViewInsideOutsideAndShifted) {
  // Both inside: nothing to move.
  EXPECT_EQ(gps->PanToKeepRouteInView(position, East(0.2)), 1);
  EXPECT_EQ(Pans(), 0);
  // The route point beyond the edge, but the two fit once centred on their midpoint.
  const PackedXY ahead = East(0.8);
  EXPECT_EQ(gps->PanToKeepRouteInView(position, ahead), 1);
  EXPECT_EQ(Pans(), 1);
  EXPECT_EQ(Centre(), MidPoint(position, ahead));
  // Too far apart to fit: no pan.
  host_->map().primary().x = position.x;
  host_->map().clear_logs();
  EXPECT_EQ(gps->PanToKeepRouteInView(position, East(1.5)), 0);
  EXPECT_EQ(Pans(), 0);
  // The route point inside, the position outside.
  EXPECT_EQ(gps->PanToKeepRouteInView(East(-0.7), East(0.1)), 0);
}

TEST_F(RoutePan, TheGutterShrinksTheView) {
  ASSERT_EQ(RegWriteDword(kSettingsKey, "Prefs", "TrackRouteGutterPercentage", 20), 0);
  gps->SetSettingsKey(kSettingsKey);
  gps->LoadGpsSettings();
  ASSERT_DOUBLE_EQ(gps->TrackingSettings().routeGutterFraction, 0.2);
  // 0.4 of the width east lies within the view but inside its 20 % gutter.
  EXPECT_EQ(gps->PanToKeepRouteInView(position, East(0.4)), 1);
  EXPECT_EQ(Centre(), MidPoint(position, East(0.4)));
}

TEST_F(RoutePan, TheLookAheadMeanStartsFromTheFirstHeading) {
  // Each pan from a position beyond the view's east edge; a restart of following starts the mean afresh.
  struct Step {
    double heading;
    bool restart;
    double smoothed;
  } steps[] = {{247, false, 247}, {257, false, 252}, {350, false, 301}, {90, true, 90}, {350, false, 40}};
  const PackedXY from = East(0.7);
  for (const Step& s : steps) {
    if (s.restart) ASSERT_EQ(gps->AutoPanButtonDown(1), S_OK);
    host_->map().primary().x = position.x;
    host_->map().primary().y = position.y;
    EXPECT_EQ(gps->AutoPan(from.x, from.y, s.heading, 10.0, 0), 1) << s.heading;
    EXPECT_DOUBLE_EQ(gps->SmoothedHeading(), s.smoothed) << s.heading;
    if (s.heading == 247) {
      // West-south-west: the map looks ahead of the position, west and south of it.
      EXPECT_LT(Centre().x, from.x);
      EXPECT_GT(Centre().y, from.y);
    }
  }
}

TEST_F(RoutePan, AFollowedRouteKeepsTheRouteAheadInView) {
  SetRoute({position, East(0.8), East(2.0)});
  EXPECT_EQ(Pan(), 1);
  EXPECT_EQ(Centre(), MidPoint(position, East(0.8))) << "the far end of the nearest segment";
}

TEST_F(RoutePan, EachFailureFallsBackToTheLookAheadPan) {
  host::RouteTracking& tracking = host_->route_tracking();
  // The position lies in the middle of the view, so the look-ahead pan leaves the map where it is.
  const struct {
    const char* name;
    std::function<void()> breakIt;
  } cases[] = {
      {"no route", [&] { tracking.clear_route(); }},
      {"not followed", [&] { tracking.set_following(false); }},
      {"route id failing", [&] { tracking.fail_slot(4); }},
      {"off the route", [&] { SetRoute({East(0.0, 0.05), East(0.8, 0.05)}); }},
      {"nearest point failing", [&] { tracking.fail_slot(6); }},
      {"segment failing", [&] { tracking.fail_slot(5); }},
      {"route point failing", [&] { tracking.fail_slot(17); }},
      {"route too far ahead", [&] { SetRoute({position, East(1.5)}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int slot : {4, 5, 6, 7, 17}) tracking.fail_slot(slot, false);
    SetRoute({position, East(0.8)});
    c.breakIt();
    host_->map().primary().x = position.x;
    host_->map().primary().y = position.y;
    host_->map().clear_logs();
    EXPECT_EQ(Pan(), 0);
    EXPECT_EQ(Pans(), 0);
  }
  // Near the edge the look-ahead pan does move the map.
  tracking.clear_route();
  position = East(0.49);
  EXPECT_EQ(Pan(), 1);
  EXPECT_GE(Pans(), 1);
}

TEST_F(RoutePan, TheOffRouteToleranceDecides) {
  SetRoute({East(0.0, 0.05), East(0.8, 0.05)});  // about 5.6 km south of the position's latitude line
  EXPECT_EQ(Pan(), 0);
  ASSERT_EQ(RegWriteString(kSettingsKey, "Prefs", "OffRouteTolerance", "10"), 0);
  gps->SetSettingsKey(kSettingsKey);
  gps->LoadGpsSettings();
  ASSERT_DOUBLE_EQ(gps->TrackingSettings().offRouteTolerance, 10.0);
  EXPECT_EQ(Pan(), 1);
  EXPECT_GE(Pans(), 1);
}

TEST_F(RoutePan, TheTickUsesTheRoutePanWhenTheFeatureIsOn) {
  ASSERT_EQ(RegWriteDword(kSettingsKey, "Prefs", "TrackRouteFeature", 1), 0);
  gps->SetSettingsKey(kSettingsKey);
  gps->LoadGpsSettings();
  gps->TrailLayer().Ref().SetMaxPoints(3);
  // A log going east along the route from the centre of the view.
  const std::string path = (scratch.path() / "east.gpl").string();
  {
    CGpsLogFile log;
    ASSERT_EQ(log.Record(path.c_str(), 0), 1);
    for (int i = 0; i < 3; ++i) {
      GpsLogRecord r;
      r.status = 3;
      r.latitude = 47.0;
      r.longitude = -122.0 + i * 1e-4;
      r.speed = 10.0;
      r.heading = 90.0;
      r.time = 1000000000u + static_cast<uint32_t>(i);
      log.WriteRecord(r);
    }
    log.Stop();
  }
  const PackedXY ahead = East(0.8);
  SetRoute({position, ahead});
  LONG ok = 0;
  ASSERT_EQ(gps->PlayLog(1, Bstr(path), 1, &ok), S_OK);
  gps->SetDisplayPosition(1, 1);
  bool routed = false;
  for (int i = 0; i < 60 && gps->LogFile().IsPlaying() && !routed; ++i) {
    ASSERT_EQ(Tick(), S_OK);
    const PackedXY c = Centre();
    routed = c.y == position.y && c.x > position.x + width / 4;
  }
  EXPECT_TRUE(routed) << "the map moved toward the route ahead";
}

}  // namespace
}  // namespace gps::component::testing
