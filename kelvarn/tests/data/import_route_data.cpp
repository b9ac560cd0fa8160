// Short legs over the OSM imports: pseudo-random pairs at connectivity-node positions of the largest
// component route with status 0, pass the validity checker and are never shorter than the exact
// optimum; pairs the baseline cannot join end with a failure status, not a hang.
#include <cstdio>

#include "import_pairs.h"

namespace kelvarn::testing {
namespace {

class ImportRoutes : public ::testing::TestWithParam<const char*> {};

TEST_P(ImportRoutes, ShortLegsAgainstTheExactBaseline) {
  ImportRouting r;
  std::string why;
  if (!r.Open(GetParam(), &why)) GTEST_SKIP() << why;
  auto pairs = r.Pairs(20, 2024);
  ASSERT_EQ(pairs.size(), 20u);
  int routed = 0, exact = 0, unreachable = 0;
  double worst = 1.0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto [a, b] = pairs[i];
    uint64_t best = ExactLeastMetres(*r.whole, a, b);
    bool ok = r.Route(a, b);
    if (best == UINT64_MAX) {
      // One-way streets can leave a pair of the undirected component without a route.
      ++unreachable;
      EXPECT_FALSE(ok) << "pair " << i << ": a route where the baseline has none";
      EXPECT_NE(r.engine.Status(), 0u);
      continue;
    }
    ASSERT_TRUE(ok) << "pair " << i << " (" << a.x << "," << a.y << ") -> (" << b.x << "," << b.y << "): status "
                    << r.engine.Status();
    ++routed;
    uint32_t metres = static_cast<uint32_t>(r.engine.GetRouteDistance(3));
    EXPECT_GE(metres, best) << "pair " << i << " below the optimum";
    EXPECT_EQ(CheckLocalPath(r.engine.LocalNetwork(), r.engine.LocalSearcher()), metres) << "pair " << i;
    double steps = 0;
    for (int s = 0; s < r.engine.GetStepCount(); ++s) steps += r.engine.GetStepDistance(s, 3);
    EXPECT_EQ(steps, double(metres));
    if (metres == best) {
      ++exact;
    } else {
      double ratio = double(metres) / double(best);
      worst = std::max(worst, ratio);
      std::printf("%s pair %zu: %u m, optimum %llu m, ratio %.4f\n", GetParam(), i, metres,
                  static_cast<unsigned long long>(best), ratio);
    }
  }
  std::printf("%s: %d routed, %d exact, %d without a route, worst ratio %.4f\n", GetParam(), routed, exact, unreachable,
              worst);
  // Bounds from the first measurement, with room: 16 of 18 exact on Monaco (worst 1.13), all exact
  // on Liechtenstein and Baltimore. The search is a weighted best-first search whose two directions
  // of a link share one closed mark, so dense one-way grids cost it a detour now and then.
  EXPECT_GE(exact * 10, routed * 7);
  EXPECT_LE(worst, 1.25);
}

INSTANTIATE_TEST_SUITE_P(Osm, ImportRoutes, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace kelvarn::testing
