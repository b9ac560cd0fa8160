// Long legs over the OSM imports: the long-leg search called directly on the fixed pairs of the short-leg
// data tests that lie more than 5 km apart gives valid legs (start-side part, stored part, end-side part
// on the host's roads and the stored network) that are never shorter than the exact optimum.
#include <chrono>
#include <cstdio>

#include "import_pairs.h"

namespace kelvarn::testing {
namespace {

class ImportLongLegs : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportLongLegs, LongLegSearchAgainstTheExactBaseline) {
  ImportRouting r;
  std::string why;
  if (!r.Open(GetParam(), &why)) GTEST_SKIP() << why;
  r.engine.state().values().connectivitySearch = true;
  r.engine.SetRouteResultPass(false);  // the legs as the search assembled them
  HostSegments segments(*r.whole);
  int routed = 0, far = 0;
  double worst = 1.0, least = 2.0, slowest = 0;
  auto pairs = r.Pairs(20, 2024);
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto [a, b] = pairs[i];
    if (PointDistance(a, b) <= 5000) continue;
    ++far;
    uint64_t best = ExactLeastMetres(*r.whole, a, b);
    r.engine.ClearStops();
    r.engine.AddStop(a.x, a.y);
    r.engine.AddStop(b.x, b.y);
    r.engine.BuildLegs();
    auto t0 = std::chrono::steady_clock::now();
    bool ok = r.engine.SearchLongLeg(0);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    slowest = std::max(slowest, ms);
    if (best == UINT64_MAX) {
      EXPECT_FALSE(ok) << "pair " << i << ": a route where the baseline has none";
      continue;
    }
    ASSERT_TRUE(ok) << GetParam() << " pair " << i << ": status " << r.engine.Status();
    ++routed;
    uint64_t metres = CheckLongLeg(r.engine, r.engine.Legs()[0], segments);
    double ratio = double(metres) / double(best);
    worst = std::max(worst, ratio);
    least = std::min(least, ratio);
    std::printf("%s pair %zu: %u m apart, %llu m, optimum %llu m, ratio %.4f, %.1f ms\n", GetParam(), i,
                PointDistance(a, b), static_cast<unsigned long long>(metres), static_cast<unsigned long long>(best),
                ratio, ms);
    EXPECT_GE(metres, best) << GetParam() << " pair " << i << " below the optimum";
  }
  std::printf("%s: %d of %d pairs over 5 km routed, ratios %.4f to %.4f, slowest %.1f ms\n", GetParam(), routed, far,
              least, worst, slowest);
}

INSTANTIATE_TEST_SUITE_P(Osm, ImportLongLegs, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace kelvarn::testing
