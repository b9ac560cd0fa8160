// Code 46: a Radar destination inserted into the host's active route, against a recording route list:
// the call order of the question, the selection, the recalculation setting, the two inserts and the
// restore; No changing nothing; the GPS origin snapped to the followed route; an origin that is not
// valid inserting nothing; and addresses that are not a record of the current destination list.
#include "radar_host_fakes.h"

namespace lumera::testing {
namespace {

constexpr uint32_t kCentreX = 0x80000000u;
constexpr uint32_t kCentreY = 0x80000000u;  // FakeMapPlaces' map centre
constexpr uint32_t kDestX = 0x80004000u;
constexpr uint32_t kDestY = 0x7FFFC000u;

class RadarInsertStopTest : public RadarHostTest {
 protected:
  void SetUp() override {
    RadarHostTest::SetUp();
  }
  void start() {
    connect();
    s().m_nCurrentAppRouteID = 12;
    *s().pstrActiveRouteName = "Trip";
    records_.push_back(Destination("Fuel One", ""));
    records_.push_back(Destination("", "Second Name"));
    for (auto& r : records_) s().pItins->push_back(r.get());
    log_.clear();
  }
  static std::unique_ptr<RadarDestination> Destination(const char* name, const char* secondName) {
    auto d = std::make_unique<RadarDestination>();
    d->candidate.name = name;
    d->candidate.info[0] = secondName;
    d->candidate.featureCode = 0x08813C26;
    d->candidate.rect = {{kDestX - 2, kDestY - 2}, {kDestX + 2, kDestY + 2}};
    d->routed = true;
    return d;
  }
  void insert(const void* record) { send(LCMD_RADAR_INSERT_STOP, {Ptr(record)}); }
  static std::string Stop(uint32_t x, uint32_t y, int kind, const std::string& label) {
    return "InsertStop(12, 1, -1, " + Num(static_cast<LONG>(x)) + ", " + Num(static_cast<LONG>(y)) + ", " +
           Num(kind) + ", " + label + ", 0)";
  }
  std::vector<std::unique_ptr<RadarDestination>> records_;
};

TEST_F(RadarInsertStopTest, YesInsertsOriginAndDestinationAndRestoresTheRouteState) {
  start();
  const std::string question = "Show(Insert stop at <b>Fuel One</b> into route <b>Trip</b>?, 36)";
  const struct {
    LONG f1, f2, f3;
    std::vector<std::string> restore;
  } rows[] = {
      {1, 1, 1, {"SetEditSetting(1, 1)"}},
      {1, 2, 0, {"SetEditSetting(1, 2)"}},
      {1, 0, 1, {"RecalculateRoute(12)"}},
      {0, 5, 1, {"RecalculateRoute(12)"}},
      {0, 0, 0, {}},
  };
  for (const auto& r : rows) {
    routes_->f1 = r.f1;
    routes_->f2 = r.f2;
    routes_->f3 = r.f3;
    routes_->selection = 7;
    log_.clear();
    insert(records_[0].get());
    Log expected{"GetRouteShapeHandle(12)", question, "GetSelection", "SetSelection(-1)", "HasEditSetting(1)"};
    if (r.f1) expected.insert(expected.end(), {"GetEditSetting(1)", "SetEditSetting(1, 0)"});
    expected.insert(expected.end(), {"IsRouteCalculated(12)", Stop(kCentreX, kCentreY, 2, "Map Center"),
                                     Stop(kDestX, kDestY, 1, "Fuel One")});
    expected.insert(expected.end(), r.restore.begin(), r.restore.end());
    expected.insert(expected.end(), {"SetSelection(7)", "Apply"});
    EXPECT_EQ(log_, expected) << r.f1 << r.f2 << r.f3;
    EXPECT_EQ(routes_->selection, 7);
  }
}

TEST_F(RadarInsertStopTest, NoChangesNothingAndTheLabelFallsBackToTheSecondName) {
  start();
  windows_->boxAnswer = 7;
  insert(records_[1].get());
  EXPECT_EQ(log_, (Log{"GetRouteShapeHandle(12)", "Show(Insert stop at <b>Second Name</b> into route <b>Trip</b>?, 36)"}));
  // With messages suppressed no box is shown and nothing is inserted.
  log_.clear();
  windows_->boxAnswer = 6;
  s().m_bSuppressWarningMessages = 1;
  insert(records_[1].get());
  EXPECT_EQ(log_, (Log{"GetRouteShapeHandle(12)"}));
}

TEST_F(RadarInsertStopTest, AGpsOriginIsLabelledWithTheTimeAndSnappedToTheFollowedRoute) {
  FakeGps* gps = offer_gps();
  start();
  const uint32_t gx = PackLongitude(gps->longitude), gy = PackLatitude(gps->latitude);
  const std::string gpsLabel = "GPS at Sat Feb  3 04:05:06 2001";  // the virtual clock's time, TZ=UTC
  // The last run took the map centre: the GPS origin is inserted where it is.
  s().LastRadarSearchType = 3;
  routes_->followedShape = 1;
  insert(records_[0].get());
  EXPECT_NE(std::find(log_.begin(), log_.end(), Stop(gx, gy, 2, gpsLabel)), log_.end());
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "HasFollowedShape"), 0);
  // The last run took the GPS: snapped onto the route.
  s().LastRadarSearchType = 4;
  log_.clear();
  insert(records_[0].get());
  const Log snapped{"IsRouteCalculated(12)", "HasFollowedShape",
                    "NearestShapeSegment(55, " + Num(static_cast<LONG>(gx)) + ", " + Num(static_cast<LONG>(gy)) + ")",
                    "NearestPointOnSegment(55, 4, 0, " + Num(static_cast<LONG>(gx)) + ", " +
                        Num(static_cast<LONG>(gy)) + ")",
                    Stop(routes_->snapped.x, routes_->snapped.y, 2, gpsLabel), Stop(kDestX, kDestY, 1, "Fuel One")};
  ASSERT_GE(log_.size(), 8u);
  EXPECT_EQ(Log(log_.begin() + 7, log_.begin() + 13), snapped);
  // A snapped point outside the world keeps the GPS position; no followed shape asks nothing more.
  routes_->snapped = {0, 0};
  log_.clear();
  insert(records_[0].get());
  EXPECT_NE(std::find(log_.begin(), log_.end(), Stop(gx, gy, 2, gpsLabel)), log_.end());
  routes_->followedShape = 0;
  log_.clear();
  insert(records_[0].get());
  EXPECT_EQ(std::count_if(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("Nearest", 0) == 0; }),
            0);
  // GPS answers the Radar refuses fall back to the map centre: not tracking, no fix, longitude 180.
  for (int k = 0; k < 3; ++k) {
    gps->tracking = k == 0 ? 0 : 1;
    gps->status = k == 1 ? 1 : 3;
    gps->longitude = k == 2 ? 180.0 : 9.5;
    log_.clear();
    insert(records_[0].get());
    EXPECT_NE(std::find(log_.begin(), log_.end(), Stop(kCentreX, kCentreY, 2, "Map Center")), log_.end()) << k;
  }
}

TEST_F(RadarInsertStopTest, AnOriginThatIsNotValidInsertsNothingAndChangesNothing) {
  start();
  map_->centreX = 0x10000000u;  // outside the world
  insert(records_[0].get());
  EXPECT_EQ(log_, (Log{"GetRouteShapeHandle(12)", "Show(Insert stop at <b>Fuel One</b> into route <b>Trip</b>?, 36)"}));
  EXPECT_EQ(routes_->selection, 7);
}

TEST_F(RadarInsertStopTest, OnlyARecordOfTheCurrentListIsTaken) {
  start();
  auto stranger = Destination("Elsewhere", "");
  insert(stranger.get());
  insert(nullptr);
  send(LCMD_RADAR_INSERT_STOP, {I4(12345)});
  // A record taken out of the list (a reset since the pane read it) is no longer accepted.
  s().pItins->erase(s().pItins->begin());
  insert(records_[0].get());
  EXPECT_TRUE(log_.empty());
  insert(records_[1].get());
  EXPECT_FALSE(log_.empty());
}

TEST_F(RadarInsertStopTest, NothingWithoutAnActiveNamedRouteWithAShape) {
  start();
  const struct {
    const char* name;
    int32_t routeId;
    const char* routeName;
    LONG handle;
    Log log;
  } rows[] = {
      {"no route id", 0, "Trip", 55, {}},
      {"no route name", 12, "", 55, {}},
      {"no shape", 12, "Trip", 0, {"GetRouteShapeHandle(12)"}},
  };
  for (const auto& r : rows) {
    s().m_nCurrentAppRouteID = r.routeId;
    *s().pstrActiveRouteName = r.routeName;
    routes_->shapeHandle = r.handle;
    log_.clear();
    insert(records_[0].get());
    EXPECT_EQ(log_, r.log) << r.name;
  }
  // A destination whose centre is outside the world.
  s().m_nCurrentAppRouteID = 12;
  *s().pstrActiveRouteName = "Trip";
  routes_->shapeHandle = 55;
  records_[0]->candidate.rect = {{0, 0}, {0, 0}};
  log_.clear();
  insert(records_[0].get());
  EXPECT_EQ(log_, (Log{"GetRouteShapeHandle(12)"}));
}

}  // namespace
}  // namespace lumera::testing
