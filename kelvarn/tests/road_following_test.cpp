// The road-following pass: steps laid again onto the host roads of their name, the candidate order,
// the margin of the road load, a failed load, a grid of same-named streets, progress and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <kelvarn/geometry.h>
#include <kelvarn/road_following.h>
#include <kelvarn/route_engine.h>
#include <roaddata/fake_road_driver.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

using testing::ServedRoad;

// Points in packed units from a base on a 512-unit cell corner, so that offsets tell the cells apart.
geoPoint P(int32_t dx, int32_t dy) {
  static const geoPoint base = [] {
    geoPoint b = testing::Deg(8.0, 47.0);
    return geoPoint{b.x & ~511u, b.y & ~511u};
  }();
  return {static_cast<uint32_t>(static_cast<int64_t>(base.x) + dx), static_cast<uint32_t>(static_cast<int64_t>(base.y) + dy)};
}

struct StepPlan {
  std::string name;
  std::vector<geoPoint> points;  // the first is shared with the previous step's last
};

// A leg whose consecutive steps share their junction point; every step 1234 m and 56 s.
RouteLeg MakeLeg(const std::vector<StepPlan>& plan) {
  RouteLeg leg;
  for (const StepPlan& sp : plan) {
    RouteStep s;
    s.name = sp.name;
    s.length = 1234;
    s.time = 56;
    size_t skip = leg.shape.empty() ? 0 : 1;
    s.firstShape = static_cast<uint32_t>(leg.shape.size() - skip);
    leg.shape.insert(leg.shape.end(), sp.points.begin() + static_cast<std::ptrdiff_t>(skip), sp.points.end());
    s.lastShape = static_cast<uint32_t>(leg.shape.size() - 1);
    leg.steps.push_back(s);
  }
  return leg;
}

std::vector<std::pair<uint32_t, uint32_t>> Xy(const std::vector<geoPoint>& pts) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const geoPoint& p : pts) out.emplace_back(p.x, p.y);
  return out;
}

// Records the percentages and answers stop from the given call on (-1: never).
struct StopSink {
  std::vector<int32_t> percents;
  int stopFrom = -1;
  static int32_t Call(void* context, int32_t percent, bool* stop) {
    auto* s = static_cast<StopSink*>(context);
    *stop = s->stopFrom >= 0 && static_cast<int>(s->percents.size()) >= s->stopFrom;
    s->percents.push_back(percent);
    return 0;
  }
};

class RoadFollowing : public ::testing::Test {
 protected:
  void SetUp() override { state.AddDriver(&driver); }
  RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  CRetrievedNetwork net{&state};
  CRoadFollower follower{&state, &net};
};

TEST_F(RoadFollowing, StepLaidOntoItsCurvedRoad) {
  geoPoint s = P(0, 0), e = P(8000, 0), f = P(8000, 6000);
  // Main Street bends away as two roads, the second named by an alternative; a straight road of
  // another name joins the same two ends.
  driver.Serve({ServedRoad({s, e}, "Short Cut"), ServedRoad({s, P(2000, 1500), P(4000, 2000)}, "Main Street"),
                ServedRoad({e, P(6000, 1500), P(4000, 2000)}, "Route 9|Main Street")});
  RouteLeg leg = MakeLeg({{"Main Street", {s, e}}, {"Side Street", {e, f}}});
  ASSERT_TRUE(follower.FollowNamedRoads(&leg));
  EXPECT_EQ(Xy(leg.shape), Xy({s, P(2000, 1500), P(4000, 2000), P(6000, 1500), e, f}));
  EXPECT_EQ(leg.steps[0].firstShape, 0u);
  EXPECT_EQ(leg.steps[0].lastShape, 4u);
  EXPECT_EQ(leg.steps[1].firstShape, 4u);  // Side Street has no road: shape kept, indexes moved
  EXPECT_EQ(leg.steps[1].lastShape, 5u);
  for (const RouteStep& st : leg.steps) {
    EXPECT_EQ(st.length, 1234u);  // only the shape changes
    EXPECT_EQ(st.time, 56u);
  }
  EXPECT_EQ(follower.Stats().relaid, 1u);
  EXPECT_EQ(follower.Stats().steps, 2u);
}

TEST_F(RoadFollowing, StepsWithoutAFollowableRoadKeepTheirShape) {
  geoPoint s = P(0, 0), m = P(4000, 3000), e = P(8000, 0);
  struct Case {
    const char* what;
    std::vector<roaddata::ServedFeature> roads;
  };
  std::vector<Case> cases = {
      {"no road of the name", {ServedRoad({s, m, e}, "Other Road")}},
      {"one-way against the step", {ServedRoad({e, m, s}, "Main Street", 0x11070C40, true)}},
      {"chain broken", {ServedRoad({s, m}, "Main Street"), ServedRoad({P(4100, 3000), e}, "Main Street")}},
      {"chain changes level", {ServedRoad({s, m}, "Main Street"), ServedRoad({m, e}, "Main Street")}},
      {"no roads at all", {}},
  };
  cases[3].roads[1].hasLevels = true;
  cases[3].roads[1].level1 = 1;
  for (Case& c : cases) {
    driver.Serve(c.roads);
    RouteLeg leg = MakeLeg({{"Main Street", {s, P(3000, 500), e}}});
    std::vector<geoPoint> before = leg.shape;
    ASSERT_TRUE(follower.FollowNamedRoads(&leg)) << c.what;
    EXPECT_EQ(Xy(leg.shape), Xy(before)) << c.what;
    EXPECT_EQ(leg.steps[0].lastShape, 2u) << c.what;
    EXPECT_EQ(follower.Stats().relaid, 0u) << c.what;
  }
}

TEST_F(RoadFollowing, CandidatesNearestToTheEndFirstThenInSourceOrder) {
  geoPoint s = P(0, 0), e = P(8000, 0), north = P(4000, -3000), south = P(4000, 3000);
  roaddata::ServedFeature n = ServedRoad({s, north, e}, "Main Street");
  roaddata::ServedFeature so = ServedRoad({s, south, e}, "Main Street");
  // Two roads through the far west: its first link ends farther from the step's end than the others.
  roaddata::ServedFeature w1 = ServedRoad({s, P(-3000, 0)}, "Main Street");
  roaddata::ServedFeature w2 = ServedRoad({P(-3000, 0), P(-3000, 6000), e}, "Main Street");
  struct Case {
    std::vector<roaddata::ServedFeature> roads;
    geoPoint via;
  };
  for (const Case& c : {Case{{n, so}, north}, Case{{so, n}, south}, Case{{w1, w2, so, n}, south}}) {
    driver.Serve(c.roads);
    RouteLeg leg = MakeLeg({{"Main Street", {s, e}}});
    ASSERT_TRUE(follower.FollowNamedRoads(&leg));
    EXPECT_EQ(Xy(leg.shape), Xy({s, c.via, e}));
  }
}

TEST_F(RoadFollowing, RoadLoadMarginIsAQuarterOfTheLargerSideAtLeast512) {
  struct Case {
    int32_t length, offset;
    uint32_t loaded;  // roads in the step's load
  };
  // Three links of one road leave the step's line sideways by offset, run parallel and come back: the
  // middle link is loaded, and the step laid onto the road, only when the offset lies within the margin.
  for (const Case& c : {Case{8000, 1990, 3}, Case{8000, 2010, 2}, Case{1600, 500, 3}, Case{1600, 530, 2}}) {
    geoPoint s = P(0, 0), e = P(c.length, 0), a = P(0, c.offset), b = P(c.length, c.offset);
    driver.Serve({ServedRoad({s, a}, "Main Street"), ServedRoad({a, b}, "Main Street"), ServedRoad({b, e}, "Main Street")});
    RouteLeg leg = MakeLeg({{"Main Street", {s, e}}});
    ASSERT_TRUE(follower.FollowNamedRoads(&leg));
    EXPECT_EQ(net.LinkCount(), c.loaded) << c.length << " " << c.offset;
    EXPECT_EQ(follower.Stats().relaid, c.loaded == 3 ? 1u : 0u) << c.length << " " << c.offset;
  }
  // The same road as one feature: the shape runs out along it and back.
  driver.Serve({ServedRoad({P(0, 0), P(0, 1990), P(8000, 1990), P(8000, 0)}, "Main Street")});
  RouteLeg leg = MakeLeg({{"Main Street", {P(0, 0), P(8000, 0)}}});
  ASSERT_TRUE(follower.FollowNamedRoads(&leg));
  EXPECT_EQ(Xy(leg.shape), Xy({P(0, 0), P(0, 1990), P(8000, 1990), P(8000, 0)}));
}

// A square grid of unnamed streets ("Local Road"), n x n junctions 1024 units apart.
std::vector<roaddata::ServedFeature> Grid(int n) {
  std::vector<roaddata::ServedFeature> roads;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j + 1 < n; ++j) {
      roads.push_back(ServedRoad({P(1024 * j, 1024 * i), P(1024 * (j + 1), 1024 * i)}));
      roads.push_back(ServedRoad({P(1024 * i, 1024 * j), P(1024 * i, 1024 * (j + 1))}));
    }
  }
  return roads;
}

TEST_F(RoadFollowing, GridOfSameNamedStreetsFinishes) {
  constexpr int kN = 60;
  geoPoint corner = P(0, 0), far = P(1024 * (kN - 1), 1024 * (kN - 1));
  std::vector<roaddata::ServedFeature> roads = Grid(kN);
  // The step's end lies off the grid on a road of another name.
  geoPoint outside = P(1024 * (kN - 1) + 3000, 1024 * (kN - 1) + 3000);
  roads.push_back(ServedRoad({far, outside}, "Harbour Road"));
  driver.Serve(roads);

  // Reachable: the chain runs from corner to corner, one grid edge at a time.
  RouteLeg leg = MakeLeg({{"Local Road", {corner, far}}});
  ASSERT_TRUE(follower.FollowNamedRoads(&leg));
  ASSERT_EQ(follower.Stats().relaid, 1u);
  ASSERT_EQ(leg.shape.size(), size_t{2 * (kN - 1) + 1});
  for (size_t i = 1; i < leg.shape.size(); ++i) {
    uint32_t dx = leg.shape[i].x - leg.shape[i - 1].x, dy = leg.shape[i].y - leg.shape[i - 1].y;
    EXPECT_EQ(dx + dy, 1024u) << i;  // each point one edge on, toward the far corner
  }
  EXPECT_LT(follower.Stats().mostPushes, 2u * kN);

  // Unreachable: every candidate search ends at the budget; without a budget the per-search visited
  // set ends it after each grid edge was entered at most once per direction.
  leg = MakeLeg({{"Local Road", {corner, outside}}});
  ASSERT_TRUE(follower.FollowNamedRoads(&leg));
  EXPECT_EQ(follower.Stats().relaid, 0u);
  EXPECT_EQ(follower.Stats().searches, 2u);
  EXPECT_EQ(follower.Stats().budgetStops, 2u);
  EXPECT_EQ(follower.Stats().mostPushes, kFollowNodeBudget);
  EXPECT_EQ(leg.shape.size(), 2u);

  follower.SetNodeBudget(1000000);
  ASSERT_TRUE(follower.FollowNamedRoads(&leg));
  EXPECT_EQ(follower.Stats().relaid, 0u);
  EXPECT_EQ(follower.Stats().budgetStops, 0u);
  EXPECT_LE(follower.Stats().mostPushes, 2u * 2 * kN * (kN - 1));
}

TEST_F(RoadFollowing, ProgressInTheSecondHalfOfTheLegAndCancel) {
  geoPoint s = P(0, 0), m = P(4000, 0), e = P(8000, 0);
  driver.Serve({ServedRoad({s, P(2000, 900), m}, "A Street"), ServedRoad({m, P(6000, 900), e}, "B Street")});
  StopSink sink;
  state.SetProgressCallback(&StopSink::Call, &sink);
  RouteLeg leg = MakeLeg({{"A Street", {s, m}}, {"B Street", {m, e}}});
  leg.progressBase = 10;
  leg.progressSpan = 40;
  ASSERT_TRUE(follower.FollowNamedRoads(&leg));
  EXPECT_EQ(sink.percents, (std::vector<int32_t>{30, 40}));
  EXPECT_EQ(follower.Stats().relaid, 2u);

  // A stop answer at the second step ends the pass before it: the first step is laid, the second not.
  sink = StopSink{};
  sink.stopFrom = 1;
  state.SetStopRequested(false);
  leg = MakeLeg({{"A Street", {s, m}}, {"B Street", {m, e}}});
  EXPECT_FALSE(follower.FollowNamedRoads(&leg));
  EXPECT_EQ(follower.Stats().steps, 1u);
  EXPECT_EQ(Xy(leg.shape), Xy({s, P(2000, 900), m, e}));
}

// The candidate search as first written: depth-first with only the check against links lower on the
// chain, exponential in the worst case but exact on small graphs. The judge of the bounded search.
class ChainOnlySearch {
 public:
  ChainOnlySearch(CRetrievedNetwork& net, std::string name) : net_(net), name_(std::move(name)) {}

  // The shape the pass should give the step from s to t, or nothing when no chain is found.
  std::optional<std::vector<geoPoint>> Follow(const geoPoint& s, const geoPoint& t) {
    std::vector<uint32_t> cands;
    for (uint32_t l = 0; l < net_.LinkCount() && cands.size() < 5; ++l) {
      if (NearInCells(Link(l).a, s) || NearInCells(Link(l).b, s)) cands.push_back(l);
    }
    auto d = [&](uint32_t l) { return std::min(Dist(Link(l).a, t), Dist(Link(l).b, t)); };
    std::stable_sort(cands.begin(), cands.end(), [&](uint32_t x, uint32_t y) { return d(x) < d(y); });
    for (uint32_t l : cands) {
      const NetLink& k = Link(l);
      if (SameEndPoint(k.a, k.b) || !NamesShareAlternative(Name(l), name_)) continue;
      if (NearInCells(k.a, s) && (k.direction & 1)) {
        chain_ = {{l, true}};
      } else if (NearInCells(k.b, s) && (k.direction & 2)) {
        chain_ = {{l, false}};
      } else {
        continue;
      }
      if (!Search(t)) continue;
      std::vector<geoPoint> pts;
      for (auto [link, fwd] : chain_) {
        uint32_t n = Link(link).PointCount();
        for (uint32_t i = pts.empty() ? 0 : 1; i < n; ++i) pts.push_back(Link(link).Point(fwd ? i : n - 1 - i));
      }
      pts.front() = s;
      pts.back() = t;
      return pts;
    }
    return std::nullopt;
  }

 private:
  const NetLink& Link(uint32_t l) const { return *net_.Link(l); }
  static double Dist(const geoPoint& a, const geoPoint& b) { return PlanarDistance(a.x, a.y, b.x, b.y); }
  std::string Name(uint32_t l) {
    SearchNode r;
    r.key = l;
    std::string n;
    net_.GetLinkName(r, nullptr, &n);
    return n;
  }
  bool Search(const geoPoint& t) {
    auto [top, fwd] = chain_.back();
    for (size_t i = 0; i + 1 < chain_.size(); ++i) {
      if (chain_[i].first == top) return false;
    }
    const NetLink& k = Link(top);
    geoPoint far = fwd ? k.b : k.a;
    if (NearInCells(far, t)) return true;
    if (chain_.size() >= 500) return false;
    std::vector<std::pair<uint32_t, bool>> next;
    for (uint32_t m = 0; m < net_.LinkCount() && next.size() < 10; ++m) {
      const NetLink& c = Link(m);
      if (m == top || !NamesShareAlternative(Name(m), name_)) continue;
      uint32_t level = fwd ? k.levelB : k.levelA;
      if (SameEndPoint(c.a, far) && c.levelA == level && (c.direction & 1)) next.push_back({m, true});
      if (next.size() < 10 && SameEndPoint(c.b, far) && c.levelB == level && (c.direction & 2)) next.push_back({m, false});
    }
    auto d = [&](const std::pair<uint32_t, bool>& e) { return Dist(e.second ? Link(e.first).b : Link(e.first).a, t); };
    std::stable_sort(next.begin(), next.end(), [&](auto& x, auto& y) { return d(x) < d(y); });
    for (const auto& e : next) {
      chain_.push_back(e);
      if (Search(t)) return true;
      chain_.pop_back();
    }
    return false;
  }

  CRetrievedNetwork& net_;
  std::string name_;
  std::vector<std::pair<uint32_t, bool>> chain_;
};

TEST_F(RoadFollowing, BoundedSearchAgreesWithTheChainOnlySearchOnSmallGraphs) {
  std::mt19937 rng(20261212);
  const char* names[] = {"Main Street", "Main Street", "Main Street|Old Road", "Old Road", ""};
  int found = 0;
  for (int round = 0; round < 1000; ++round) {
    auto node = [&] {
      int32_t x = 1024 * static_cast<int32_t>(rng() % 4);
      return P(x, 1024 * static_cast<int32_t>(rng() % 4));
    };
    std::vector<roaddata::ServedFeature> roads;
    for (int i = 0; i < 30; ++i) {
      geoPoint u = node(), v = node();
      const char* name = names[rng() % 5];
      roaddata::ServedFeature f = ServedRoad({u, v}, name, 0x11070C40, rng() % 10 < 3);
      if (rng() % 10 == 0) {
        f.hasLevels = true;
        f.level1 = 1;
      }
      roads.push_back(f);
    }
    geoPoint s = node(), t = node();
    if (SamePoint(s, t)) continue;
    driver.Serve(roads);
    RouteLeg leg = MakeLeg({{"Main Street", {s, t}}});
    ASSERT_TRUE(follower.FollowNamedRoads(&leg));
    std::optional<std::vector<geoPoint>> judged = ChainOnlySearch(net, "Main Street").Follow(s, t);
    EXPECT_EQ(judged.has_value(), follower.Stats().relaid == 1) << round;
    if (judged) {
      ++found;
      EXPECT_EQ(Xy(leg.shape), Xy(*judged)) << round;  // the same first success
    }
  }
  EXPECT_GT(found, 250);
}

// Through the engine: a short route along Main Street, then the pass over its leg.
class FollowThroughEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    e.state().AddDriver(&driver);
    e.state().values().connectivitySearch = false;
    driver.Serve(roads);
    e.AddStop(P(100, 0).x, P(100, 0).y);
    e.AddStop(P(15900, 0).x, P(15900, 0).y);
    ASSERT_TRUE(e.CalculateRoute(0)) << e.Status();
    ASSERT_EQ(e.Legs().size(), 1u);
  }
  std::vector<roaddata::ServedFeature> roads = {ServedRoad({P(0, 0), P(8000, 0)}, "Main Street"),
                                                ServedRoad({P(8000, 0), P(16000, 0)}, "Main Street")};
  roaddata::FakeRoadDriver driver;
  CRouteEngine e;
};

TEST_F(FollowThroughEngine, RoadLoadOverTheCapKeepsShapeAndStatus) {
  std::vector<geoPoint> before = e.Legs()[0].shape;
  ASSERT_EQ(before.size(), 3u);
  // Main Street now bends north; past 30000 roads in the step's rectangle the load fails: the step
  // keeps its shape, the leg succeeds and the status stays 0.
  std::vector<roaddata::ServedFeature> now = {ServedRoad({P(0, 0), P(8000, 3000), P(16000, 0)}, "Main Street")};
  for (int i = 0; i < 30001; ++i) now.push_back(ServedRoad({P(1000 + i % 7000, 200), P(1001 + i % 7000, 300)}));
  driver.Serve(now);
  EXPECT_TRUE(e.FollowNamedRoads(0));
  EXPECT_EQ(e.Status(), 0u);
  EXPECT_EQ(Xy(e.Legs()[0].shape), Xy(before));
  // At the cap the same step is laid onto the bend.
  now.resize(30000);
  driver.Serve(now);
  EXPECT_TRUE(e.FollowNamedRoads(0));
  EXPECT_EQ(e.Status(), 0u);
  EXPECT_EQ(Xy(e.Legs()[0].shape), Xy({before[0], P(8000, 3000), before[2]}));
  // Out-of-range legs are nothing to do.
  EXPECT_TRUE(e.FollowNamedRoads(1));
  EXPECT_TRUE(e.FollowNamedRoads(-1));
}

TEST_F(FollowThroughEngine, CancelEndsThePassWithStatus1) {
  StopSink sink;
  sink.stopFrom = 0;
  e.SetProgressSink(&StopSink::Call, &sink);
  EXPECT_FALSE(e.FollowNamedRoads(0));
  EXPECT_EQ(e.Status(), kStatusCancelled);
  EXPECT_EQ(sink.percents.size(), 1u);
}

}  // namespace
}  // namespace kelvarn
