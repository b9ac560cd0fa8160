// No route lost over the OSM imports: stops at pseudo-random points of the main roads (classes 1 to 5),
// anywhere in the extract, routed as the host routes them (the short-leg search, the stored network
// for long legs and where the short-leg search gives up) against the exact search over the same host
// roads. Every pair the exact search joins, the engine joins too, never below the optimum and within
// the usual detour of its searches; a pair the exact search cannot join has no route from the engine.
#include <cstdio>

#include "import_pairs.h"

namespace kelvarn::testing {
namespace {

class ImportReach : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportReach, EveryPairTheExactSearchJoinsIsRouted) {
  ImportRouting r;
  std::string why;
  if (!r.Open(GetParam(), &why)) GTEST_SKIP() << why;
  // The searches as the host has them: both on.
  r.engine.state().values().connectivitySearch = true;
  std::vector<geoPoint> points = MainRoadPoints(*r.whole);
  ASSERT_GE(points.size(), 2u);
  uint64_t seed = 4242;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return points[(seed >> 33) % points.size()];
  };
  int joined = 0, apart = 0, exact = 0;
  double worst = 1.0;
  for (int i = 0; i < 60; ++i) {
    geoPoint a = next(), b = next();
    if (PointDistance(a, b) < 300) {
      --i;
      continue;
    }
    uint64_t best = ExactLeastMetres(*r.whole, a, b);
    bool ok = r.Route(a, b);
    if (best == UINT64_MAX) {
      ++apart;
      EXPECT_FALSE(ok) << GetParam() << " pair " << i << ": a route where the exact search has none";
      continue;
    }
    EXPECT_TRUE(ok) << GetParam() << " pair " << i << " (" << a.x << "," << a.y << ") -> (" << b.x << "," << b.y
                    << "), " << PointDistance(a, b) << " m apart, optimum " << best << " m: status " << r.engine.Status();
    if (!ok) continue;
    ++joined;
    uint64_t metres = static_cast<uint64_t>(r.engine.GetRouteDistance(3));
    // The route-result pass rounds each long-leg step to whole metres on its own.
    EXPECT_GE(metres + 2 * static_cast<uint64_t>(r.engine.GetStepCount()), best) << GetParam() << " pair " << i;
    double ratio = best == 0 ? 1.0 : double(metres) / double(best);
    if (metres <= best) ++exact;
    worst = std::max(worst, ratio);
  }
  std::printf("%s: %d pairs joined (%d at the optimum), %d without a route, worst ratio %.4f\n", GetParam(), joined,
              exact, apart, worst);
  EXPECT_GE(joined, 40);
  EXPECT_LE(worst, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Osm, ImportReach, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace kelvarn::testing
