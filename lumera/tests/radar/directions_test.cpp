// The Radar's direction lines: the compass sectors, the turn-angle table, the manoeuvre of a step from
// the route's shape (the 0.1 km walks, a manoeuvre at the first shape point, shape indices the router
// cannot give), and the lines with drive time and length asked in metres.
#include <lumera/component/lumera_component.h>
#include <lumera/component/radar_directions.h>
#include <lumera/resources/find_resources.h>

#include <host/testing/fake_router.h>
#include <host/testing/recording_services.h>
#include <lumera/packed_points.h>

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace lumera {
namespace {

using Router = host::testing::FakeRouter;

std::string T(const CString& s) { return std::string(static_cast<const char*>(s)); }

geoPoint Target(const geoPoint& from, double bearing, double km) {
  geoPoint out{};
  geoTargetPoint(from, bearing, km, &out);
  return out;
}

TEST(RadarDirections, CompassSectors) {
  const struct {
    double bearing;
    int32_t sector;
  } cases[] = {{0.0, 0},    {11.25, 1}, {11.24, 0},   {22.5, 1},   {33.75, 1}, {33.76, 2}, {180.0, 8},
               {348.75, 15}, {349.0, 0}, {359.99, 0}, {-11.0, 0}, {720.0, 0}};
  for (const auto& k : cases) EXPECT_EQ(CompassSector(k.bearing), k.sector) << k.bearing;
  EXPECT_EQ(CompassSector(std::nan("")), 0);
}

TEST(RadarDirections, TurnAngleTable) {
  const struct {
    double angle;
    const char* text;
  } cases[] = {
      {0.0, "Continue straight (N) on <b>R</b>"},   {5.0, "Continue straight (N) on <b>R</b>"},
      {5.01, "Bear right (N) on <b>R</b>"},         {45.0, "Bear right (N) on <b>R</b>"},
      {46.0, "Turn right (N) on <b>R</b>"},         {175.0, "Turn back (N) on <b>R</b>"},
      {180.0, "Turn back (N) on <b>R</b>"},         {185.0, "Turn back (N) on <b>R</b>"},
      {186.0, "Turn left (N) on <b>R</b>"},         {314.0, "Turn left (N) on <b>R</b>"},
      {315.0, "Bear left (N) on <b>R</b>"},         {354.9, "Bear left (N) on <b>R</b>"},
      {355.0, "Continue straight (N) on <b>R</b>"},
  };
  for (const auto& k : cases) EXPECT_EQ(T(TurnTextForAngle(k.angle, "N", "<b>R</b>")), k.text) << k.angle;
}

class DirectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFindControlResources();
    plat::CreateObject(&router_);
  }
  void TearDown() override {
    router_->Release();
    EXPECT_EQ(host::testing::live_doubles(), 0);
  }
  // Makes the scripted route the router's current one.
  void Current(const Router::Route& route) {
    const geoPoint to = route.shape.empty() ? geoPoint{0x80000000u, 0x80000000u} : route.shape.back();
    router_->ScriptRoute(to.x, to.y, route);
    router_->ClearStops();
    router_->AddStop(0x80000000, 0x80000000, 0);
    router_->AddStop(static_cast<LONG>(to.x), static_cast<LONG>(to.y), 0);
    VARIANT_BOOL ok = 0;
    router_->CalculateRoute(2, &ok);
    ASSERT_EQ(ok, VARIANT_TRUE);
    router_->log.clear();
  }
  plat::ComObject<Router>* router_ = nullptr;
};

// South, then west: the incoming walk needs both points (0.06 + 0.05 km) to reach 0.1; the outgoing one
// stops at the first point 0.2 km away and never sees the far point after it.
TEST_F(DirectionsTest, TheWalksStopAtATenthOfAKilometre) {
  const PackedPoint pp = PackDegrees({8.0, 50.0});
  const geoPoint p{pp.x, pp.y};
  const geoPoint south = Target(p, 180.0, 0.06);
  const geoPoint west = Target(south, 270.0, 0.05);
  const geoPoint out = Target(p, 60.0, 0.2);
  const geoPoint far = Target(out, 180.0, 5.0);
  Router::Route r;
  r.shape = {west, south, p, out, far};
  r.steps = {{"First", 10, 110.0, 0, 2}, {"Second", 0, 5200.0, 2, 4}};
  Current(r);
  // 60 - 39.8 degrees: a bear, not the turn the nearest points alone (60 - 0) or the far point would give.
  EXPECT_EQ(T(BuildTurnInstruction(router_, 1)).rfind("Bear right (", 0), 0u) << T(BuildTurnInstruction(router_, 1));
  // Step 0 departs whatever its shape.
  EXPECT_EQ(T(BuildTurnInstruction(router_, 0)).rfind("Depart on <b>First</b> (", 0), 0u);
}

TEST_F(DirectionsTest, AManoeuvreAtTheFirstShapePointAndUnreadableIndices) {
  const PackedPoint pp = PackDegrees({8.0, 50.0});
  const geoPoint p{pp.x, pp.y};
  const geoPoint east = Target(p, 90.0, 1.0);
  Router::Route r;
  r.shape = {p, east};
  r.steps = {{"A", 60, 1000.0, 0, 1}, {"B", 60, 1000.0, 0, 1}, {"", 60, 1000.0, -1, 1}, {"C", 60, 1000.0, 0, 7}};
  Current(r);
  CString east3;
  WendleFormatCompassDirection(4, east3);
  // a = 0: the incoming heading is from P to P (0), the outgoing east: 90 degrees, a right turn.
  EXPECT_EQ(T(BuildTurnInstruction(router_, 1)), "Turn right (" + T(east3) + ") on <b>B</b>");
  // A start index of -1 or an end past the shape: no direction and the straight-on text.
  EXPECT_EQ(T(BuildTurnInstruction(router_, 2)), "Continue straight () on <b></b>");
  EXPECT_EQ(T(BuildTurnInstruction(router_, 3)), "Continue straight () on <b>C</b>");
  // A step the router does not have at all.
  EXPECT_EQ(T(BuildTurnInstruction(router_, 9)), "Continue straight () on <b></b>");
  EXPECT_EQ(T(BuildTurnInstruction(router_, 0)), "Depart on <b>A</b> (" + T(east3) + ")");
}

TEST_F(DirectionsTest, LinesWithTimesAndLengthsInMetres) {
  const PackedPoint pp = PackDegrees({8.0, 50.0});
  const geoPoint p{pp.x, pp.y};
  const geoPoint north = Target(p, 0.0, 1.5);
  Router::Route r;
  r.shape = {p, north};
  r.steps = {{"Main Street", 0, 1500.0, 0, 1}, {"Quay", 3725, 250.0, 1, 1}};
  Current(r);
  std::vector<CString> lines;
  BuildDirections(router_, false, 0, &lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(T(lines[0]), "Depart on <b>Main Street</b> (N) for  (1.5 kilometers).\n");
  EXPECT_EQ(T(lines[1]), "Continue straight (N) on <b>Quay</b> for 1 hr 2 min (0.2 kilometers).\n");
  EXPECT_EQ(router_->Calls("GetStepDistance"), (std::vector<std::string>{"GetStepDistance(0,2)", "GetStepDistance(1,2)"}));
  // US units; an exit's last line carries the note.
  BuildDirections(router_, true, 1, &lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(T(lines[0]), "Depart on <b>Main Street</b> (N) for  (0.9 miles).\n");
  EXPECT_EQ(T(lines[1]), "Continue straight (N) on <b>Quay</b> for 1 hr 2 min (0.2 miles).\n"
                         "<b><i>Routed to exit. Distance from exit unknown. </b></i>");
  // No route: no lines.
  router_->ClearStops();
  VARIANT_BOOL ok = 0;
  router_->CalculateRoute(2, &ok);
  BuildDirections(router_, true, 0, &lines);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace lumera
