// The overlay over the host roads of the OSM imports: boxes of about 8 km around pseudo-random stops,
// loaded through the retrieval, in distance and in time costs. Every road end's cost from the stop
// equals that of the independent Dijkstra of overlay_baseline.h, fed with the same roads through the
// road callback; in distance costs each way's steps add up to its cost and end at the node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include <kelvarn/link_network.h>
#include <kelvarn/link_overlay.h>
#include <kelvarn/route_state.h>
#include <roaddata/fake_road_driver.h>

#include "../overlay_baseline.h"

namespace kelvarn::testing {
namespace {

constexpr uint32_t kHalf = 305710;  // half the side of the first box of a long leg (about 4 km)

struct Collect : RoadCallback {
  bool timeCost = false;
  std::vector<BaselineRoad> roads;
  void Road(const RetrievedRoad& r, double speed) override {
    BaselineRoad b;
    b.a = GP{r.a.x, r.a.y, -1};
    b.b = GP{r.b.x, r.b.y, -1};
    for (const geoPoint& p : r.shape) b.shape.push_back(GP{p.x, p.y, -1});
    b.speed = timeCost ? speed * 1.609344 : 1.0;  // the callback delivers miles per hour
    b.name = r.name;
    uint32_t code = r.direction & 3u;
    b.oneWay = code == 1 || code == 2;
    if (speed > 0.0 && b.a != b.b) roads.push_back(std::move(b));
  }
};

class OverlayImport : public ::testing::TestWithParam<const char*> {};

TEST_P(OverlayImport, CostsToEveryRoadEndMatchTheBaseline) {
  std::filesystem::path dir = std::filesystem::path(QVNET_FIXTURES) / (std::string("import_") + GetParam());
  if (!std::filesystem::exists(dir / "manifest.txt")) GTEST_SKIP() << "no import at " << dir;
  RouteStateContainer state;
  ASSERT_TRUE(state.speeds().LoadSpeedTableFile((dir / "routing" / "Speed.tbl").string()));
  roaddata::FakeRoadDriver driver;
  std::string error;
  ASSERT_TRUE(driver.Load((dir / "roads" / "HostRoads.qrd").string(), &error)) << error;
  state.AddDriver(&driver);
  CRetrievedNetwork net(&state);

  // Stops beside the first segment of pseudo-random roads of the whole extract.
  Collect all;
  ASSERT_TRUE(net.RetrieveArea(geoPoint{0x26000000u, 0x40000000u}, geoPoint{0xD9FFFFFFu, 0xC0000000u}, &all));
  ASSERT_GT(all.roads.size(), 100u);
  uint64_t seed = 2026;
  int checked = 0, reached = 0, ways = 0;
  double worst = 0.0;
  for (int trial = 0; trial < 6; ++trial) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const BaselineRoad& road = all.roads[(seed >> 33) % all.roads.size()];
    const GP& next = road.shape.empty() ? road.b : road.shape[0];
    // 40 units (about half a metre) east of the middle of the road's first segment.
    GP stop{static_cast<uint32_t>((uint64_t{road.a.x} + next.x) / 2 + 40),
            static_cast<uint32_t>((uint64_t{road.a.y} + next.y) / 2), -1};
    geoPoint c1{stop.x - kHalf, stop.y - kHalf}, c2{stop.x + kHalf, stop.y + kHalf};
    bool timeCost = trial % 2 == 1;

    CLinkOverlay overlay;
    ASSERT_TRUE(overlay.LoadArea(net, c1, c2, timeCost));
    int32_t item = overlay.FindItem(overlay.AddPoint(stop));
    Collect box;
    box.timeCost = timeCost;
    ASSERT_TRUE(net.RetrieveArea(c1, c2, &box));
    OverlayBaseline baseline(box.roads, stop);

    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const BaselineRoad& r : box.roads) {
      for (const GP& node : {r.a, r.b}) {
        if (!seen.insert({node.x, node.y}).second) continue;
        double expected = baseline.NodeCost(node);
        double cost = -1.0;
        int32_t result = overlay.CostToNode(item, node, &cost, nullptr);
        ++checked;
        if (expected >= kOverlayNoCost) {
          EXPECT_EQ(result, -1) << GetParam() << " trial " << trial << " node " << node.x << "," << node.y;
          continue;
        }
        ++reached;
        ASSERT_EQ(result, 0) << GetParam() << " trial " << trial << " node " << node.x << "," << node.y;
        // Within 1 cm (or its time): the two copies of a road measure slightly differently, each segment
        // scaled at its own first point, and the baseline reaches a node on the other copy at times.
        EXPECT_NEAR(cost, expected, 1e-5) << GetParam() << " trial " << trial;
        worst = std::max(worst, std::fabs(cost - expected));
        if (!timeCost && reached % 7 == 0) {
          ASSERT_TRUE(overlay.Update(item, node));
          double km = 0.0;
          for (const OverlayStep& s : overlay.ItemSteps(item)) km += s.km;
          EXPECT_NEAR(km, cost, 1e-9);
          EXPECT_EQ(overlay.ItemPoints(item).front(), stop);
          EXPECT_EQ(overlay.ItemPoints(item).back(), node);
          ++ways;
        }
      }
    }
  }
  std::printf("%s: %d road ends, %d reached, %d ways checked, largest difference %.3g\n", GetParam(), checked, reached,
              ways, worst);
  EXPECT_GT(reached, checked / 4);
}

INSTANTIATE_TEST_SUITE_P(Osm, OverlayImport, ::testing::Values("monaco", "liechtenstein"));

}  // namespace
}  // namespace kelvarn::testing
