// Route editing of the host's route list over the real routing component on the sample region: slot 39
// recalculates a route as CalculateHostRoute does directly, setting 1 recalculates after an edit, and the
// calculated route's shape answers the route tracking's shape handle.
#include <gtest/gtest.h>

#include <filesystem>

#include <host/framework.h>
#include <host/report/report_container.h>
#include <host/route_calculation.h>
#include <host/route_tracking.h>
#include <plat/com/bstr.h>

#include "../../src/router_route.h"
#include "register_kelvarn.h"

namespace {

namespace fs = std::filesystem;
using host::report::Place;

// Plans one trip through the edit service, then checks it three ways in order: against a direct
// call to the router on a copy, through the shape handle, and after an inserted stop. Each stage
// uses the route left by the one before. Without the sample manifest the test skips before
// anything is registered or opened.
TEST(RouteEditingReal, RecalculationMatchesTheRouterAndFollowsEdits) {
  const std::string data = QV_SAMPLE_DATA;
  if (!fs::exists(data + "/network/manifest.txt")) GTEST_SKIP() << "no sample network in " << data;
  RegisterKelvarnForTest();
  const std::vector<Place> places = host::report::LoadManifestPlaces(data + "/network/manifest.txt");
  // ADD_FAILURE records the miss but does not return, so a place still has to be handed back. The
  // result refers into places, which must therefore outlive a, b and via.
  auto find = [&](const std::string& name) -> const Place& {
    for (const Place& p : places)
      if (p.name == name) return p;
    ADD_FAILURE() << "no " << name;
    return places.front();
  };
  host::RouterSession session;
  std::string error;
  ASSERT_TRUE(session.Open(data, &error)) << error;
  host::RouteService& edit = session.host().routes();
  const int32_t id = edit.list().add("Trip");
  const Place &a = find("town.0"), &b = find("town.2"), &via = find("stop.segment");
  ASSERT_EQ(edit.SetStart(id, static_cast<LONG>(a.x), static_cast<LONG>(a.y)), S_OK);
  ASSERT_EQ(edit.SetFinish(id, static_cast<LONG>(b.x), static_cast<LONG>(b.y)), S_OK);
  ASSERT_EQ(edit.RecalculateRoute(id), S_OK);
  LONG calculated = 0;
  ASSERT_EQ(edit.IsRouteCalculated(id, &calculated), S_OK);
  EXPECT_EQ(calculated, 1);
  const host::Route& route = *edit.list().find(id);
  // route refers to the list's own entry, while direct is a copy, so the direct calculation cannot
  // overwrite the result it is compared with.
  host::Route direct = route;
  host::HostRouteStatus status;
  ASSERT_TRUE(host::CalculateHostRoute(session.router(), session.status(), direct, 3, &status));
  ASSERT_TRUE(status.ok);
  EXPECT_DOUBLE_EQ(route.result.km, direct.result.km);
  EXPECT_EQ(route.result.seconds, direct.result.seconds);
  EXPECT_EQ(route.shape, direct.shape);
  // The shape handle answers the calculated shape.
  host::RouteTracking& tracking = session.host().route_tracking();
  LONG handle = 0, segment = -1, zero = -1;
  ASSERT_EQ(tracking.GetRouteShapeHandle(id, &handle), S_OK);
  // With 5 shape points this takes index 2. Being a vertex of the shape, it lies on the line, so
  // the nearest point must equal it exactly, with no tolerance.
  const auto mid = route.shape[route.shape.size() / 2];
  ASSERT_EQ(tracking.NearestShapeSegment(handle, static_cast<LONG>(mid.first), static_cast<LONG>(mid.second), 0, 0,
                                         &segment, &zero),
            S_OK);
  QvMapPoint on{};
  ASSERT_EQ(tracking.NearestPointOnSegment(handle, segment, 0, static_cast<LONG>(mid.first),
                                           static_cast<LONG>(mid.second), &on),
            S_OK);
  EXPECT_EQ(on.x, mid.first);
  EXPECT_EQ(on.y, mid.second);
  // With setting 1 an inserted stop is routed at once.
  const double before = route.result.km;
  // Set before the insertion because no RecalculateRoute call follows it.
  ASSERT_EQ(edit.SetEditSetting(1, 1), S_OK);
  ASSERT_EQ(edit.InsertStop(id, 1, -1, static_cast<LONG>(via.x), static_cast<LONG>(via.y), 1, Bstr("Via"), 0), S_OK);
  ASSERT_EQ(edit.IsRouteCalculated(id, &calculated), S_OK);
  EXPECT_EQ(calculated, 1);
  // Three stops are the start, Via and the finish.
  EXPECT_EQ(edit.list().find(id)->result.stops.size(), 3u);
  EXPECT_NE(edit.list().find(id)->result.km, before);
}

}  // namespace
