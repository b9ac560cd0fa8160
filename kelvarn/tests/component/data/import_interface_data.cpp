// On the Liechtenstein import: the fixed pairs of the engine's data tests, routed through the routing
// component's interface, give exactly the engine's routes (the COM face adds and loses nothing).
#include "../router_fixture.h"
#include "../../data/import_pairs.h"

#include <plat/com/bstr.h>

namespace kelvarn {
namespace {

TEST(ImportInterface, LiechtensteinPairsThroughTheInterface) {
  testing::ImportRouting direct;
  std::string why;
  if (!direct.Open("liechtenstein", &why)) GTEST_SKIP() << why;
  auto pairs = direct.Pairs(20, 2024);
  ASSERT_FALSE(pairs.empty());
  testing::HostedRouter h(direct.dir);
  ASSERT_TRUE(h.Start());
  IQuorvelFramework_RoadRouter* r = h.router();
  // As the direct engine: every leg takes the short-leg search, no name-change cost.
  r->SetConnectivitySearch(VARIANT_FALSE);
  r->SetSearchLimitB2(0);
  for (const auto& [a, b] : pairs) {
    bool want = direct.Route(a, b);
    r->ClearStops();
    r->AddStop(static_cast<LONG>(a.x), static_cast<LONG>(a.y), VARIANT_FALSE);
    r->AddStop(static_cast<LONG>(b.x), static_cast<LONG>(b.y), VARIANT_FALSE);
    VARIANT_BOOL ok = 0;
    ASSERT_EQ(r->CalculateRoute(0, &ok), S_OK);
    ASSERT_EQ(ok == VARIANT_TRUE, want);
    if (!want) continue;
    CRouteEngine& e = direct.engine;
    LONG steps = 0, shapes = 0, time = 0;
    r->GetStepCount(&steps);
    r->GetShapePointCount(&shapes);
    r->GetRouteTime(&time);
    ASSERT_EQ(steps, e.GetStepCount());
    ASSERT_EQ(shapes, e.GetShapePointCount());
    EXPECT_EQ(static_cast<uint32_t>(time), e.GetRouteTime());
    for (LONG i = 0; i < steps; ++i) {
      RouteStepInfo info{};
      r->GetStep(i, 2, &info);
      EXPECT_EQ(plat::bstr_to_cp1252(info.name), e.GetStepName(i));
      EXPECT_EQ(info.distance, e.GetStepDistance(i, 3));
      EXPECT_EQ(static_cast<uint32_t>(info.time), e.GetStepTime(i));
      SysFreeString(info.name);
    }
    for (LONG i = 0; i < shapes; ++i) {
      geoPoint p{};
      uint32_t x = 0, y = 0;
      r->GetShapePoint(i, &p);
      e.GetShapePoint(i, &x, &y);
      ASSERT_EQ(p.x, x);
      ASSERT_EQ(p.y, y);
    }
  }
}

}  // namespace
}  // namespace kelvarn
