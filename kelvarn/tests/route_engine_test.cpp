// The route engine: stops, the calculation driver's preconditions, leg choice and bands, short legs
// assembled into steps and shape, and the route-wide numbering and getters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <kelvarn/geometry.h>
#include <kelvarn/route_engine.h>
#include <netfiles/builder.h>
#include <roaddata/fake_road_driver.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

using testing::Deg;


TEST(RouteEngine, StopsKeepTheirPointsAndFlags) {
  CRouteEngine e;
  for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(e.AddStop(1000 + i, 2000 + i, static_cast<uint8_t>(i % 2)));
  EXPECT_FALSE(e.AddStop(1, 2, 0));
  EXPECT_EQ(e.GetStopCount(), 100);
  uint32_t x = 0, y = 0;
  uint8_t flag = 9;
  ASSERT_TRUE(e.GetStop(7, &x, &y, &flag));
  EXPECT_EQ(x, 1007u);  // (x, y) in, (x, y) out
  EXPECT_EQ(y, 2007u);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(e.GetStop(100, &x, &y, &flag));
  EXPECT_FALSE(e.GetStop(0, nullptr, &y, &flag));
  ASSERT_TRUE(e.SetStopFlag(4, 7));
  ASSERT_TRUE(e.GetStopFlag(5, &flag));
  EXPECT_EQ(flag, 1);
  ASSERT_TRUE(e.RemoveStop(3));
  ASSERT_TRUE(e.GetStopFlag(3, &flag));
  EXPECT_EQ(flag, 7);  // the old stop 4 moved down with its own flag
  EXPECT_FALSE(e.RemoveStop(99));
  EXPECT_EQ(e.GetRouteStopCount(), 1);
  EXPECT_FALSE(e.GetRouteStop(0, &x, &y));  // no legs yet
}

TEST(RouteEngine, PreconditionsModesAndBands) {
  CRouteEngine e;
  e.AddStop(Deg(8, 47).x, Deg(8, 47).y);
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.Status(), kStatusTooFewStops);
  e.AddStop(Deg(8, 47).x, Deg(8, 47).y);
  e.state().values().localSearch = false;
  e.state().values().connectivitySearch = false;
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.Status(), kStatusNoSearch);
  e.state().values().connectivitySearch = true;
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.Status(), kStatusNoNetwork);
  // Modes: 0 -> 0, 1 -> 2, 2 -> 3, 3 -> 1, others -> 2.
  e.state().values().connectivitySearch = false;
  e.state().values().localSearch = true;
  for (auto [mode, stored] : {std::pair<int16_t, uint32_t>{0, 0}, {1, 2}, {2, 3}, {3, 1}, {7, 2}, {-1, 2}}) {
    e.CalculateRoute(mode);
    EXPECT_EQ(e.SearchMode(), stored) << mode;
  }
  // Identical stops: band 1, span 0.
  ASSERT_EQ(e.Legs().size(), 1u);
  EXPECT_EQ(e.Legs()[0].band, 1u);
  EXPECT_EQ(e.Legs()[0].progressSpan, 0);
  EXPECT_EQ(DistanceBand(80000), 1u);
  EXPECT_EQ(DistanceBand(80001), 2u);
  EXPECT_EQ(DistanceBand(800001), 3u);
  EXPECT_EQ(DistanceBand(1600001), 4u);
}

TEST(RouteEngine, LongLegThresholdAndFallback) {
  CRouteEngine e;
  // Find a second point exactly 32180 m east of the first, then one unit farther.
  geoPoint a = Deg(8, 47);
  uint32_t lo = a.x, hi = a.x + (1u << 23);
  while (lo + 1 < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    (PointDistance(a, geoPoint{mid, a.y}) <= 32180 ? lo : hi) = mid;
  }
  ASSERT_EQ(PointDistance(a, geoPoint{lo, a.y}), 32180u);
  e.AddStop(a.x, a.y);
  e.AddStop(lo, a.y);
  e.BuildLegs();
  EXPECT_FALSE(e.IsLongLeg(0));
  e.ClearStops();
  e.AddStop(a.x, a.y);
  e.AddStop(hi, a.y);
  e.BuildLegs();
  EXPECT_TRUE(e.IsLongLeg(0));
  // No roads anywhere: the short leg fails with 11; without the connectivity search it stays 11.
  roaddata::FakeRoadDriver none;
  e.state().AddDriver(&none);
  e.ClearStops();
  e.AddStop(a.x, a.y);
  e.AddStop(a.x + 2000, a.y);
  e.state().values().connectivitySearch = false;
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.Status(), kStatusNoRoadsSeeded);
  EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{2});
}

class TownRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    e.state().AddDriver(&driver);
    e.state().values().connectivitySearch = false;
    e.state().values().limitB2 = 0;
    // Main Street west to east in three pieces (two joined by "Main Street|Route 12"), then High
    // Street north, and an unnamed lane.
    driver.Serve({
        testing::ServedRoad({p(0, 0), p(1, 0)}, "Main Street"),
        testing::ServedRoad({p(1, 0), p(2, 0)}, "Main Street"),
        testing::ServedRoad({p(2, 0), p(3, 0)}, "Main Street|Route 12"),
        testing::ServedRoad({p(3, 0), p(3, 1), p(3, 2)}, "High Street"),
        testing::ServedRoad({p(3, 2), p(4, 2)}, ""),
        testing::ServedRoad({p(4, 2), p(5, 2)}, ""),
    });
  }
  static geoPoint p(int i, int j) { return Deg(8.0 + 0.01 * i, 47.0 + 0.01 * j); }
  roaddata::FakeRoadDriver driver;
  CRouteEngine e;
};

TEST_F(TownRoute, StepsShapeAndTotals) {
  geoPoint from = Deg(8.003, 47.0), to = Deg(8.045, 47.02);
  e.AddStop(from.x, from.y);
  e.AddStop(to.x, to.y);
  ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
  EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{2});
  // Main Street (its pieces merged, the alternative folded in), High Street, the lane.
  ASSERT_EQ(e.GetStepCount(), 3);
  EXPECT_EQ(e.GetStepName(0), "Main Street");
  EXPECT_EQ(e.GetStepName(1), "High Street");
  EXPECT_EQ(e.GetStepName(2), "Local Road");
  EXPECT_EQ(e.GetStepHeading(0), 4);  // east
  EXPECT_EQ(e.GetStepHeading(1), 2);  // north
  // Distances: partial first and last links; the total equals the search cost in mode 0.
  double sum = 0;
  uint32_t time = 0;
  for (int i = 0; i < e.GetStepCount(); ++i) {
    sum += e.GetStepDistance(i, 3);
    time += e.GetStepTime(i);
    EXPECT_GT(e.GetStepTime(i), 0u);
  }
  EXPECT_EQ(sum, e.GetRouteDistance(3));
  EXPECT_EQ(time, e.GetRouteTime());
  EXPECT_EQ(e.GetRouteDistance(3), double(e.LocalSearcher().GoalCost()));
  EXPECT_EQ(e.GetStepDistance2(1, 3), e.GetStepDistance(0, 3));
  EXPECT_DOUBLE_EQ(e.GetRouteDistance(1), e.GetRouteDistance(3) * 0.001);
  EXPECT_EQ(e.GetRouteDistance(4), 0.0);
  // The shape starts and ends at the stops snapped to their roads (which they lie on, up to the
  // projection's rounding); step shape ranges cover it in order.
  uint32_t x = 0, y = 0;
  ASSERT_TRUE(e.GetShapePoint(0, &x, &y));
  EXPECT_LE(PointDistance(geoPoint{x, y}, from), 1u);
  ASSERT_TRUE(e.GetShapePoint(e.GetShapePointCount() - 1, &x, &y));
  EXPECT_LE(PointDistance(geoPoint{x, y}, to), 1u);
  EXPECT_EQ(e.GetStepShapeStart(0), 0);
  for (int i = 0; i + 1 < e.GetStepCount(); ++i) EXPECT_EQ(e.GetStepShapeEnd(i), e.GetStepShapeStart(i + 1));
  EXPECT_EQ(e.GetStepShapeEnd(e.GetStepCount() - 1), e.GetShapePointCount() - 1);
  EXPECT_EQ(e.GetStepReference(0), 0);
  EXPECT_FALSE(e.HasStepReference(1));
  // Outside the route.
  EXPECT_EQ(e.GetStepName(3), "");
  EXPECT_EQ(e.GetStepRoadType(3), 255);
  EXPECT_EQ(e.GetStepHeading(-1), -1);
  EXPECT_EQ(e.GetStepShapeStart(3), -1);
  EXPECT_FALSE(e.GetStepPoint(3, &x, &y));
  // Route stops and leg ends.
  EXPECT_EQ(e.GetRouteStopCount(), 2);
  ASSERT_TRUE(e.GetRouteStop(1, &x, &y));
  EXPECT_EQ(x, to.x);
  EXPECT_EQ(y, to.y);
  geoPoint s{}, t{};
  EXPECT_TRUE(e.GetLegEnds(1, &s, &t));
  EXPECT_FALSE(e.GetLegEnds(2, &s, &t));
}

TEST_F(TownRoute, TimesWithoutMergingAndNoRunOfUnnamedSteps) {
  geoPoint from = Deg(8.003, 47.0), to = Deg(8.045, 47.02);
  e.AddStop(from.x, from.y);
  e.AddStop(to.x, to.y);
  e.state().values().searchFlag2 = false;  // merge option off: one step per link, times still there
  ASSERT_TRUE(e.CalculateRoute(0));
  ASSERT_EQ(e.GetStepCount(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_GT(e.GetStepTime(i), 0u) << i;
  EXPECT_GT(e.GetRouteTime(), 0u);
  EXPECT_EQ(e.GetStepName(2), "Main Street (Route 12)");
}

TEST(RouteResult, FinishLegRunsAndNames) {
  RouteStateContainer state;
  auto leg = [](std::vector<std::string> names) {
    RouteLeg l;
    for (size_t i = 0; i < names.size(); ++i) {
      RouteStep s;
      s.name = names[i];
      s.length = 100;
      s.roadType = 9;
      s.firstShape = static_cast<uint32_t>(i);
      s.lastShape = static_cast<uint32_t>(i + 1);
      l.steps.push_back(s);
    }
    return l;
  };
  RouteLeg a = leg({"Main Street", "Main Street|Route 12", "Oak Lane", "Main Street"});
  EXPECT_EQ(FinishLeg(&a, state), 1u);
  ASSERT_EQ(a.steps.size(), 3u);
  EXPECT_EQ(a.steps[0].length, 200u);
  EXPECT_EQ(a.steps[0].lastShape, 2u);
  // An empty main name ("|B", unnamed roads) starts no run.
  RouteLeg b = leg({"|B", "Oak Lane", "|B", "Elm Road", ""});
  EXPECT_EQ(FinishLeg(&b, state), 0u);
  EXPECT_EQ(b.steps.size(), 5u);
  EXPECT_EQ(ComposeAlternateName("A|B"), "A (B)");
  EXPECT_EQ(ComposeAlternateName("A|B|C"), "A (B|C)");
  EXPECT_EQ(ComposeAlternateName("A"), "A");
  EXPECT_EQ(HeadingSector({100, 100}, {200, 100}), 4);
  EXPECT_EQ(HeadingSector({100, 100}, {100, 0}), 2);
  EXPECT_EQ(HeadingSector({100, 100}, {0, 100}), 0);
  EXPECT_EQ(HeadingSector({100, 100}, {100, 200}), 6);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST_F(TownRoute, OverlayPathForcesItsRoadsAndSurvivesOtherRetrievals) {
  geoPoint from = Deg(8.003, 47.0), to = Deg(8.025, 47.0);
  e.AddStop(from.x, from.y);
  e.AddStop(to.x, to.y);
  ASSERT_TRUE(e.SetOverlayPath(Deg(7.99, 46.999), Deg(8.031, 47.001)));
  ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
  EXPECT_EQ(e.GetStepName(0), "Main Street");
  // Another retrieval into the same network replaces the roads the overlay path needs.
  uint32_t st = 0;
  e.LocalNetwork().PrepareNetwork(Deg(8.03, 47.0), Deg(8.06, 47.03), &st);
  ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
  EXPECT_EQ(e.GetStepName(0), "Main Street");
  EXPECT_EQ(e.LocalSearcher().Boxes().size(), 1u);  // no widening over an overlay path
  // The component's overlay loads elsewhere without touching the overlay path's roads.
  geoRect far{Deg(8.03, 47.0), Deg(8.06, 47.03)};
  uint32_t links = e.LocalNetwork().LinkCount();
  ASSERT_EQ(e.RoadOverlay().LoadArea(&far), S_OK);
  EXPECT_GT(e.RoadOverlay().overlay().Links().size(), 0u);
  EXPECT_EQ(e.LocalNetwork().LinkCount(), links);
  ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
  EXPECT_EQ(e.GetStepName(0), "Main Street");
  e.ClearOverlayPath();
  ASSERT_TRUE(e.CalculateRoute(0));
}

TEST(RouteEngine, NoRouteOverAnOverlayPathIsAFailure) {
  CRouteEngine e;
  roaddata::FakeRoadDriver driver;
  driver.Serve({testing::ServedRoad({Deg(8.0, 47.0), Deg(8.01, 47.0)}, "A"),
                testing::ServedRoad({Deg(8.0, 47.002), Deg(8.01, 47.002)}, "B")});
  e.state().AddDriver(&driver);
  e.state().values().connectivitySearch = false;
  geoPoint a = Deg(8.005, 47.0), b = Deg(8.005, 47.002);
  e.AddStop(a.x, a.y);
  e.AddStop(b.x, b.y);
  ASSERT_TRUE(e.SetOverlayPath(Deg(7.99, 46.99), Deg(8.02, 47.01)));
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.Status(), kStatusSeededNoRoute);
  EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{2});
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST(RouteEngine, WiringOfTheSearchers) {
  CRouteEngine e;
  EXPECT_EQ(e.StartSideSearcher().Side(), 2u);
  EXPECT_EQ(e.EndSideSearcher().Side(), 3u);
  EXPECT_NE(e.StartSideSearcher().ConnectivityNetwork(), nullptr);
  EXPECT_EQ(e.StartSideSearcher().ConnectivityNetwork(), e.EndSideSearcher().ConnectivityNetwork());
  // The transition searcher's skeleton steps answer false: a run fails at once.
  SearchLeg leg;
  leg.start = Deg(8, 47);
  leg.end = Deg(8.01, 47);
  EXPECT_FALSE(e.StartSideSearcher().RunSearch(&leg));
  EXPECT_TRUE(e.StartSideSearcher().Boxes().empty());
}

TEST_F(TownRoute, ProgressFromZeroToOneHundred) {
  struct Seen {
    std::vector<int32_t> percents;
  } seen;
  e.state().SetProgressCallback(
      [](void* ctx, int32_t percent, bool*) {
        static_cast<Seen*>(ctx)->percents.push_back(percent);
        return 0;
      },
      &seen);
  for (geoPoint p : {Deg(8.003, 47.0), Deg(8.025, 47.0), Deg(8.045, 47.02)}) e.AddStop(p.x, p.y);
  ASSERT_TRUE(e.CalculateRoute(3));
  ASSERT_GE(seen.percents.size(), 2u);
  EXPECT_EQ(seen.percents.front(), 0);
  EXPECT_EQ(seen.percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.percents.begin(), seen.percents.end()));
  int32_t spans = 0;
  for (const RouteLeg& l : e.Legs()) spans += l.progressSpan;
  EXPECT_GE(spans, 98);  // integer shares of the straight-line total
  EXPECT_LE(spans, 100);
  EXPECT_GE(e.Legs()[1].progressBase, e.Legs()[0].progressSpan);
  // The second leg's steps count their shape points from that leg's first shape point.
  int32_t first = static_cast<int32_t>(e.Legs()[1].firstStep);
  EXPECT_EQ(e.GetStepShapeStart(first), static_cast<int32_t>(e.Legs()[1].firstShape));
  EXPECT_EQ(e.GetStepShapeEnd(first - 1), static_cast<int32_t>(e.Legs()[0].lastShape));
  EXPECT_EQ(e.GetRouteStopCount(), 3);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST(RouteEngine, ForwardersReachTheRouteState) {
  CRouteEngine e;
  e.SetSearchLimitB2(0);
  EXPECT_EQ(e.state().values().limitB2, 0u);
  e.SetLinkLimit(100);
  EXPECT_EQ(e.GetLinkLimit(), 100u);
  ASSERT_TRUE(e.SetRoadTypeSpeeds(9, 31));
  uint16_t speed = 0;
  ASSERT_TRUE(e.GetRoadTypeSpeeds(9, &speed));
  EXPECT_EQ(speed, 31);
  EXPECT_TRUE(e.ApplyRoadClassSet(14));
  uint8_t cls = 0;
  EXPECT_TRUE(e.GetFeatureRoadClass(0x11071C10, &cls));
  EXPECT_EQ(cls, 14);
  HFILTER old = -5;
  e.SetRoadFilter(42, &old);
  EXPECT_EQ(old, 0);
  EXPECT_EQ(e.GetRoadFilter(), 42);
  e.SetRoadFilter(0, nullptr);
  // The network flag and the two cache options: off by default, kept as set.
  EXPECT_FALSE(e.GetNetworkFlag());
  e.SetNetworkFlag(true);
  EXPECT_TRUE(e.GetNetworkFlag());
  EXPECT_TRUE(e.state().values().networkFlag);
  EXPECT_FALSE(e.GetCacheOption());
  e.SetCacheOption(true);
  EXPECT_TRUE(e.GetCacheOption());
  bool on = true;
  int32_t value = -1;
  e.GetCacheOption2(&on, &value);
  EXPECT_FALSE(on);
  EXPECT_EQ(value, 0);
  e.SetCacheOption2(true, -77);
  e.GetCacheOption2(&on, &value);
  EXPECT_TRUE(on);
  EXPECT_EQ(value, -77);
  e.GetCacheOption2(nullptr, nullptr);  // null outputs are ignored
}

TEST(RouteEngine, CacheOptionsForgetTheAttachedStops) {
  std::filesystem::path dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k";
  if (!std::filesystem::exists(dir / "manifest.txt")) GTEST_SKIP() << "no synth_10k fixture at " << dir;
  CRouteEngine e;
  ASSERT_TRUE(e.OpenNetwork((dir / "connectivity").string()));
  CRoadNetwork::NearestNode node;
  ASSERT_TRUE(e.FindNearestNode(Deg(7.9, 47.2), 4, 0, &node));
  Attachment a;
  auto attach = [&] {
    ASSERT_TRUE(e.ConnectivityNetwork().AttachPoint(node.point, &a, 0));
    ASSERT_EQ(e.ConnectivityNetwork().AttachmentCount(), 1u);
  };
  attach();
  e.SetCacheOption(false);
  EXPECT_EQ(e.ConnectivityNetwork().AttachmentCount(), 0u);
  attach();
  e.SetCacheOption2(false, 3);
  EXPECT_EQ(e.ConnectivityNetwork().AttachmentCount(), 0u);
  attach();
  e.SetNetworkFlag(true);  // the network flag keeps them
  EXPECT_EQ(e.ConnectivityNetwork().AttachmentCount(), 1u);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST(RouteEngine, FailedShortLegFallsBackToTheLongLegSearchUnlessForced) {
  std::filesystem::path dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k";
  if (!std::filesystem::exists(dir / "manifest.txt")) GTEST_SKIP() << "no synth_10k fixture at " << dir;
  CRouteEngine e;
  ASSERT_TRUE(e.OpenNetwork((dir / "connectivity").string()));
  roaddata::FakeRoadDriver none;  // no roads at all: the short leg ends with status 11
  e.state().AddDriver(&none);
  geoPoint a = Deg(7.9, 47.2);
  e.AddStop(a.x, a.y);
  e.AddStop(a.x + 20000, a.y);
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{3});
  EXPECT_EQ(e.Status(), kStatusSeededNoRoute);  // no road reaches a transition node
  ASSERT_TRUE(e.SetOverlayPath(Deg(7.8, 47.1), Deg(8.0, 47.3)));
  EXPECT_FALSE(e.CalculateRoute(0));
  EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{2});
  EXPECT_EQ(e.Status(), kStatusSeededNoRoute);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST_F(TownRoute, PassThroughStopMergesItsLegs) {
  geoPoint a = Deg(8.003, 47.0), via = Deg(8.025, 47.0), b = Deg(8.045, 47.02);
  e.AddStop(a.x, a.y);
  e.AddStop(via.x, via.y, 1);  // pass through
  e.AddStop(b.x, b.y);
  ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
  ASSERT_EQ(e.Legs().size(), 1u);
  EXPECT_EQ(e.GetRouteStopCount(), 2);
  uint32_t x = 0, y = 0;
  ASSERT_TRUE(e.GetRouteStop(1, &x, &y));
  EXPECT_EQ(x, b.x);
  // Main Street runs on through the pass-through stop as one step.
  ASSERT_EQ(e.GetStepCount(), 3);
  EXPECT_EQ(e.GetStepName(0), "Main Street");
  double sum = 0;
  for (int i = 0; i < e.GetStepCount(); ++i) sum += e.GetStepDistance(i, 3);
  EXPECT_EQ(sum, e.GetRouteDistance(3));
  EXPECT_EQ(e.GetStepShapeEnd(e.GetStepCount() - 1), e.GetShapePointCount() - 1);
  // The leg-end map keeps the legs as they were searched.
  geoPoint s{}, t{};
  EXPECT_TRUE(e.GetLegEnds(2, &s, &t));
}

TEST(RouteResult, MergeRenumbersReferencesAndFoldsIntoAnEmptyLeg) {
  auto leg = [](int steps, uint8_t endFlag) {
    RouteLeg l;
    l.endFlag = endFlag;
    for (int i = 0; i < steps; ++i) {
      RouteStep s;
      s.name = "S" + std::to_string(i);
      s.length = 10;
      s.firstShape = static_cast<uint32_t>(i);
      s.lastShape = static_cast<uint32_t>(i + 1);
      l.steps.push_back(s);
    }
    l.shape.resize(static_cast<size_t>(steps) + 1);
    return l;
  };
  // An empty pass-through leg, then two ordinary legs after a pass-through stop.
  std::vector<RouteLeg> legs = {leg(0, 1), leg(2, 0), leg(2, 1), leg(3, 0), leg(1, 0)};
  RouteTotals totals = PrepareRouteResult(&legs);
  EXPECT_EQ(totals.steps, 8u);
  MergeLegSteps(&legs, &totals);
  ASSERT_EQ(legs.size(), 3u);
  EXPECT_EQ(totals.steps, 7u);  // the fold into the empty leg removes nothing
  EXPECT_EQ(legs[0].steps.size(), 2u);
  EXPECT_EQ(legs[1].steps.size(), 4u);
  EXPECT_EQ(legs[1].steps[1].length, 20u);  // folded across the stop
  EXPECT_EQ(legs[2].steps[0].reference, 2u);
  EXPECT_EQ(legs[2].firstStep, 6u);
  EXPECT_EQ(legs[2].previous, 1);
  EXPECT_EQ(NamePart("A|B", 1), "B");
  EXPECT_EQ(NamePart("A|B", 2), "");
  EXPECT_TRUE(NamesShareAlternative("Main Street|Route 12", "Route 12"));
  EXPECT_TRUE(NamesShareAlternative("Local Road", ""));
  EXPECT_FALSE(NamesShareAlternative("", "Local Road"));
  EXPECT_FALSE(NamesShareAlternative("A|B", "C"));
  EXPECT_DOUBLE_EQ(PlanarDistance(0, 0, 3, 4), 5.0);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

// A via stop on a two-way road between a west and an east street, with a loop road from the east end
// back to the west end; the last stop lies behind the via stop. On a class-1 road the second leg must
// not turn back along the road it arrived on; on a street it may.
TEST(RouteEngine, SecondLegDoesNotTurnBackOnTheTrunkRoadItArrivedOn) {
  geoPoint w = Deg(8.00, 47.0), p1 = Deg(8.01, 47.0), p2 = Deg(8.03, 47.0), east = Deg(8.04, 47.0);
  for (auto [code, loop] : {std::pair<uint32_t, bool>{0x11070410, true}, {0x11070C40, false}}) {
    roaddata::FakeRoadDriver driver;
    driver.Serve({
        testing::ServedRoad({w, p1}, "West Street"),
        testing::ServedRoad({p1, p2}, "Middle Road", code),
        testing::ServedRoad({p2, east}, "East Street"),
        testing::ServedRoad({east, Deg(8.04, 47.004), Deg(8.00, 47.004), w}, "Loop Road"),
    });
    CRouteEngine e;
    e.state().AddDriver(&driver);
    e.state().values().connectivitySearch = false;
    for (geoPoint p : {Deg(8.005, 47.0), Deg(8.02, 47.0), Deg(8.002, 47.0)}) e.AddStop(p.x, p.y);
    ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
    ASSERT_EQ(e.Legs().size(), 2u);
    bool usesLoop = false;
    for (const RouteStep& s : e.Legs()[1].steps) usesLoop = usesLoop || s.name == "Loop Road";
    EXPECT_EQ(usesLoop, loop) << std::hex << code;
    EXPECT_FALSE(e.Legs()[0].steps.empty());
  }
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

// Step attributes come from the stored network's node nearest the step's first point, when it lies
// within one 512-unit cell in x and y (0 otherwise); the second attribute only on a class-1/5 step.
TEST(RouteEngine, StepAttributesFromTheStoredNodeWithinOneCell) {
  geoPoint p0 = Deg(8.00, 47.001), p1 = Deg(8.01, 47.001), p2 = Deg(8.02, 47.001), p3 = Deg(8.03, 47.001),
           p4 = Deg(8.04, 47.001);
  geoPoint from = Deg(8.003, 47.001), to = Deg(8.035, 47.001);
  // Off latitude 47.0, which is a tile edge of the stored network. Stored nodes: 300 units beside the
  // start (same or next cell), at the motorway's two ends, and 1600 units beside the last junction
  // (three cells off).
  netfiles::NetworkBuilder b;
  uint32_t s = b.AddNode(from.x + 300, from.y, 31, 32);
  uint32_t n1 = b.AddNode(p1.x, p1.y, 11, 12);
  uint32_t n2 = b.AddNode(p2.x, p2.y, 21, 22);
  uint32_t n3 = b.AddNode(p3.x + 1600, p3.y, 41, 42);
  b.AddRoad(s, n1, 520, 9, std::string("Main Street"));
  b.AddRoad(n1, n2, 760, 1, std::string("M1"));
  b.AddRoad(n2, n3, 780, 9, std::string("Exit Lane"));
  netfiles::NetworkImage image;
  netfiles::WrittenNetwork written;
  std::string error;
  ASSERT_TRUE(netfiles::BuildImage(b, {}, &image, &written, &error)) << error;
  testing::MemoryFiles files;
  files.Set(image);
  CRouteEngine e(&files);
  ASSERT_TRUE(e.OpenNetwork("x"));
  roaddata::FakeRoadDriver driver;
  driver.Serve({
      testing::ServedRoad({p0, p1}, "Main Street"),
      testing::ServedRoad({p1, p2}, "M1", 0x11070410),  // class 1
      testing::ServedRoad({p2, p3}, "Exit Lane"),
      testing::ServedRoad({p3, p4}, "Back Lane"),
  });
  e.state().AddDriver(&driver);
  e.state().values().connectivitySearch = false;
  e.AddStop(from.x, from.y);
  e.AddStop(to.x, to.y);
  ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
  ASSERT_EQ(e.GetStepCount(), 4);
  struct Want {
    const char* name;
    uint32_t attribute, attribute2;
  } want[] = {
      {"Main Street", 31, 0},  // near the stored node; no second word on a street
      {"M1", 11, 12},          // class 1: both words
      {"Exit Lane", 21, 0},    // the node has a second word, the street step does not take it
      {"Back Lane", 0, 0},     // the nearest stored node is three cells away
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e.GetStepName(i), want[i].name);
    EXPECT_EQ(e.GetStepAttribute(i), want[i].attribute) << i;
    EXPECT_EQ(e.GetStepAttribute2(i), want[i].attribute2) << i;
  }
  EXPECT_EQ(e.GetStepAttribute(4), 0u);
  EXPECT_EQ(e.GetStepAttribute2(-1), 0u);
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

// A short leg that fails with status 10 (roads that never meet), 11 (no roads) or 23 (too many roads)
// goes on to the long-leg search when the connectivity search is on, and keeps its status when it is off.
TEST(RouteEngine, ShortLegFallbackStatuses) {
  std::filesystem::path dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k";
  if (!std::filesystem::exists(dir / "manifest.txt")) GTEST_SKIP() << "no synth_10k fixture at " << dir;
  geoPoint a = Deg(7.9, 47.2), b = Deg(7.9, 47.201);
  std::vector<roaddata::ServedFeature> apart = {
      testing::ServedRoad({Deg(7.895, 47.2), Deg(7.905, 47.2)}, "A"),
      testing::ServedRoad({Deg(7.895, 47.201), Deg(7.905, 47.201)}, "B")};
  std::vector<roaddata::ServedFeature> crowded;
  for (int i = 0; i < 30001; ++i) crowded.push_back(testing::ServedRoad({Deg(7.9, 47.2 + 1e-7 * i), Deg(7.901, 47.2 + 1e-7 * i)}));
  // The long-leg search then ends with 10 where the roads reach no transition node, and with 11 where
  // the roads of its box cannot be loaded.
  struct Case {
    const std::vector<roaddata::ServedFeature>* roads;
    uint32_t status, longStatus;
  } cases[] = {{&apart, kStatusSeededNoRoute, kStatusSeededNoRoute},
               {nullptr, kStatusNoRoadsSeeded, kStatusSeededNoRoute},
               {&crowded, kStatusTooManyRoads, kStatusNoRoadsSeeded}};
  for (const Case& c : cases) {
    CRouteEngine e;
    ASSERT_TRUE(e.OpenNetwork((dir / "connectivity").string()));
    roaddata::FakeRoadDriver driver;
    if (c.roads != nullptr) driver.Serve(*c.roads);
    e.state().AddDriver(&driver);
    e.AddStop(a.x, a.y);
    e.AddStop(b.x, b.y);
    EXPECT_FALSE(e.CalculateRoute(0));
    EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{3}) << c.status;
    EXPECT_EQ(e.Status(), c.longStatus) << c.status;
    e.SetConnectivitySearch(false);
    EXPECT_FALSE(e.CalculateRoute(0));
    EXPECT_EQ(e.LegSearches(), std::vector<int32_t>{2}) << c.status;
    EXPECT_EQ(e.Status(), c.status);
  }
}

}  // namespace
}  // namespace kelvarn
