// The long-leg search: transition nodes collected around each stop (box growth, the minimums, a stop
// beside a motorway), the common-node shortcut, the search over the stored network between the two
// sides, the leg assembled in travel order, progress checkpoints and cancel, and long legs of the
// synthetic region against the exact baseline.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <kelvarn/geometry.h>
#include <kelvarn/route_engine.h>
#include <netfiles/builder.h>
#include <roaddata/fake_road_driver.h>

#include "exact_baseline.h"
#include "net_fixture.h"

namespace kelvarn {
namespace {

using testing::Deg;
using testing::ServedRoad;

using testing::kMotorway;
constexpr uint32_t kRamp = 0x11070CB0;
constexpr uint32_t kPrimary = 0x11070810;

// A stored network and the host's roads, both made by hand, behind one engine.
struct HandRegion {
  netfiles::NetworkBuilder builder;
  std::vector<roaddata::ServedFeature> roads;
  testing::MemoryFiles files;
  roaddata::FakeRoadDriver driver;
  std::unique_ptr<CRouteEngine> engine;
  std::unique_ptr<CRetrievedNetwork> whole;

  // Stored nodes carry identifiers; a second word lets the motorway be entered there.
  uint32_t Node(geoPoint p) {
    ++ids;
    return builder.AddNode(p.x, p.y, ids, ids);
  }
  uint32_t ids = 0;
  // A stored road and the host road along the same points.
  void Road(uint32_t a, uint32_t b, const std::vector<geoPoint>& pts, const std::string& name, uint8_t cls,
            uint32_t code) {
    uint32_t metres = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) metres += PointDistance(pts[i], pts[i + 1]);
    std::vector<geoPoint> shape(pts.begin() + 1, pts.end() - 1);
    builder.AddRoad(a, b, metres, cls, name, shape);
    roads.push_back(ServedRoad(pts, name, code));
  }
  // Applied to the files after they are made, before the open (null: none).
  std::function<void(HandRegion&)> damage;
  netfiles::WrittenNetwork written;
  void Open() {
    netfiles::NetworkImage image;
    std::string error;
    ASSERT_TRUE(netfiles::BuildImage(builder, {}, &image, &written, &error)) << error;
    files.Set(image);
    if (damage) damage(*this);
    engine = std::make_unique<CRouteEngine>(&files);
    ASSERT_TRUE(engine->OpenNetwork("x"));
    driver.Serve(roads);
    engine->state().AddDriver(&driver);
    engine->state().values().limitB2 = 0;
    whole = std::make_unique<CRetrievedNetwork>(&engine->state());
    uint32_t st = 0;
    whole->PrepareNetwork(geoPoint{0x26000000u, 0x40000000u}, geoPoint{0xD9FFFFFFu, 0xC0000000u}, &st);
  }
  uint32_t StoredNumber(geoPoint p) {
    uint32_t n = kNoNode;
    engine->state().network().FindNodeAt(p, &n);
    return n;
  }
  // Builds the legs of the engine's stops in mode 0 and searches leg 0 as a long leg.
  bool LongLeg(geoPoint a, geoPoint b) {
    engine->ClearStops();
    engine->AddStop(a.x, a.y);
    engine->AddStop(b.x, b.y);
    engine->BuildLegs();
    return engine->SearchLongLeg(0);
  }
};

// West Street (class 9) to a ramp, motorway M1 east about 50 km through stored nodes every 0.11 degree,
// a ramp down to East Street. Stops on the two streets.
struct Corridor : HandRegion {
  geoPoint west = Deg(8.000, 47.1), east = Deg(8.700, 47.1);
  Corridor() {
    geoPoint wj = Deg(8.010, 47.1), ej = Deg(8.690, 47.1);
    uint32_t nwj = Node(wj), nej = Node(ej);
    std::vector<geoPoint> m;
    std::vector<uint32_t> mn;
    for (int i = 0; i <= 6; ++i) {
      m.push_back(Deg(8.020 + 0.110 * i, 47.1));
      mn.push_back(Node(m.back()));
    }
    Road(nwj, mn[0], {wj, Deg(8.015, 47.1005), m[0]}, "", 4, kRamp);
    for (int i = 0; i < 6; ++i) {
      Road(mn[i], mn[i + 1], {m[i], Deg(8.020 + 0.110 * i + 0.055, 47.1002), m[i + 1]}, "M1", 1, kMotorway);
    }
    Road(mn[6], nej, {m[6], Deg(8.685, 47.1005), ej}, "", 4, kRamp);
    roads.push_back(ServedRoad({Deg(7.990, 47.1), wj}, "West Street"));
    roads.push_back(ServedRoad({ej, Deg(8.710, 47.1)}, "East Street"));
  }
};

TEST(LongLeg, CorridorStepsComeInTravelOrder) {
  Corridor c;
  c.Open();
  c.engine->SetMinTransitionNodes(1, 1);
  c.engine->SetRouteResultPass(false);  // the leg as the search assembled it
  ASSERT_TRUE(c.LongLeg(c.west, c.east)) << c.engine->Status();
  EXPECT_EQ(c.engine->Status(), 0u);
  const RouteLeg& leg = c.engine->Legs()[0];
  EXPECT_EQ(leg.searchKind, 3);
  EXPECT_EQ(leg.direction, 2u);
  EXPECT_NEAR(leg.straightLength, PointDistance(c.west, c.east), 300.0);
  uint64_t metres = testing::CheckLongLeg(*c.engine, leg, testing::HostSegments(*c.whole));
  // Start side on West Street, the stored part, the end side on East Street.
  ASSERT_GE(leg.steps.size(), 3u);
  EXPECT_EQ(leg.steps.front().name, "West Street");
  EXPECT_EQ(leg.steps.back().name, "East Street");
  bool motorway = false;
  for (const RouteStep& s : leg.steps) motorway = motorway || (s.source == 0 && s.name == "M1");
  EXPECT_TRUE(motorway);
  // The whole corridor, within the rounding of the stored lengths.
  uint64_t best = testing::ExactLeastMetres(*c.whole, c.west, c.east);
  ASSERT_NE(best, UINT64_MAX);
  EXPECT_GE(metres + 20, best);
  EXPECT_LE(metres, best + best / 100);
  for (const RouteStep& s : leg.steps) EXPECT_GT(s.time, 0u) << s.name;
  // Step attributes of the local parts: the stored node within one cell of the step's first point (ids
  // 1 West junction, 2 East junction, 3 to 9 the motorway nodes west to east), 0 where there is none;
  // the second word only on a class-1/5 step.
  EXPECT_EQ(leg.steps.front().attribute, 0u);  // the West Street stop is 700 m from the junction
  const RouteStep* endFirst = nullptr;
  for (const RouteStep& s : leg.steps) {
    if (s.source == 3 && endFirst == nullptr) endFirst = &s;
  }
  ASSERT_NE(endFirst, nullptr);
  uint32_t want = SamePoint(endFirst->point, Deg(8.690, 47.1)) ? 2 : SamePoint(endFirst->point, Deg(8.680, 47.1)) ? 9 : 0;
  EXPECT_NE(want, 0u) << "the end side starts at a stored node";
  EXPECT_EQ(endFirst->attribute, want);
  EXPECT_EQ(endFirst->attribute2, IsClass15(endFirst->roadType) ? want : 0u);
}

// Damage of the stored network that the search meets on the way ends the calculation with status 24
// and the damage named (file, record, rule), never with a route or "no route". Builder numbers of the
// corridor: nodes 0 West junction, 1 East junction, 2-8 the motorway nodes west to east; links 0 and 1
// the west ramp, then two per motorway road (link 6 runs from motorway node 2 to 3).
TEST(LongLeg, DamageMetOnTheWayRefusesTheRoute) {
  struct Case {
    const char* what;
    std::function<void(HandRegion&)> damage;  // null: the sound corridor
    std::function<std::string(const netfiles::WrittenNetwork&)> message;
  } cases[] = {
      {"sound", nullptr, nullptr},
      {"a motorway link pointed at the East junction, 34 km off",
       [](HandRegion& r) { testing::Put32(r.files.files["Edges.dat"], 11 * r.written.linkNumber[6], r.written.nodeNumber[1]); },
       [](const netfiles::WrittenNetwork& w) {
         return "x\\Edges.dat: link " + std::to_string(w.linkNumber[6]) + " (node " + std::to_string(w.nodeNumber[4]) +
                " -> " + std::to_string(w.nodeNumber[1]) + "): 8";
       }},
      {"a far node outside Nodes.dat",
       [](HandRegion& r) { testing::Put32(r.files.files["Edges.dat"], 11 * r.written.linkNumber[6], 9); },
       [](const netfiles::WrittenNetwork& w) {
         return "x\\Edges.dat: link " + std::to_string(w.linkNumber[6]) + ": far node 9 outside Nodes.dat (9 nodes)";
       }},
      {"a node's links outside Edges.dat",
       [](HandRegion& r) { testing::Put32(r.files.files["Nodes.dat"], 12 * r.written.nodeNumber[4] + 8, 0x1FFFFFF0u); },
       [](const netfiles::WrittenNetwork& w) {
         return "x\\Nodes.dat: node " + std::to_string(w.nodeNumber[4]) + ": links 268435440+1 run past Edges.dat (16 links)";
       }},
      {"Edges.dat emptied", [](HandRegion& r) { r.files.files["Edges.dat"].clear(); },
       [](const netfiles::WrittenNetwork&) { return std::string("x\\Nodes.dat: node 0: links 0+1 run past Edges.dat (0 links: Edges.dat is empty)"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Corridor c;
    c.damage = k.damage;
    c.Open();
    c.engine->SetMinTransitionNodes(1, 1);
    c.engine->AddStop(c.west.x, c.west.y);
    c.engine->AddStop(c.east.x, c.east.y);
    const bool found = c.engine->CalculateRoute(0);
    EXPECT_EQ(c.engine->LegSearches(), std::vector<int32_t>{3});
    if (!k.message) {
      EXPECT_TRUE(found) << c.engine->Status();
      EXPECT_EQ(c.engine->state().network().Damage(), "");
      continue;
    }
    EXPECT_FALSE(found);
    EXPECT_EQ(c.engine->Status(), kStatusNetworkDamaged);
    const std::string& damage = c.engine->state().network().Damage();
    EXPECT_EQ(damage.rfind(k.message(c.written), 0), 0u) << damage;
  }
}

// Both sides reach the stored nodes N (north) and S (south) of the junction M between the two stops:
// no search over the stored network, the pair of least summed local cost, the first in node order on a
// tie.
TEST(LongLeg, CommonNodeLeastSumFirstInNodeOrder) {
  struct Case {
    double north, south;  // degrees of latitude from M to N and to S
    const char* want;
  } cases[] = {{0.004, 0.004, "first"}, {0.003, 0.004, "north"}, {0.004, 0.003, "south"}};
  for (const Case& k : cases) {
    HandRegion r;
    geoPoint m = Deg(8.0, 47.1), n = Deg(8.0, 47.1 + k.north), s = Deg(8.0, 47.1 - k.south);
    uint32_t nn = r.Node(n), ns = r.Node(s);
    r.builder.AddRoad(nn, ns, PointDistance(n, s) + 2000, 2, std::string("Ring Road"),
                      {Deg(8.01, 47.1 + k.north), Deg(8.01, 47.1 - k.south)});
    // The lanes go on beyond the nodes: a node is reached where a way leaves it.
    r.roads = {ServedRoad({Deg(7.99, 47.1), m}, "Main Street"), ServedRoad({m, Deg(8.01, 47.1)}, "Main Street"),
               ServedRoad({m, n}, "North Lane"), ServedRoad({n, Deg(8.0, 47.11)}, "North Lane"),
               ServedRoad({m, s}, "South Lane"), ServedRoad({s, Deg(8.0, 47.09)}, "South Lane")};
    r.Open();
    r.engine->SetMinTransitionNodes(1, 1);
    ASSERT_TRUE(r.LongLeg(Deg(7.995, 47.1), Deg(8.005, 47.1))) << r.engine->Status();
    uint32_t north = r.StoredNumber(n), south = r.StoredNumber(s);
    uint32_t want = std::string(k.want) == "north" ? north : std::string(k.want) == "south" ? south : std::min(north, south);
    EXPECT_EQ(r.engine->StartSideSearcher().EndEntry().node, want) << k.want;
    EXPECT_EQ(r.engine->EndSideSearcher().EndEntry().node, want) << k.want;
    EXPECT_EQ(r.engine->ConnectivitySearcher().Pops(), 0u);  // the stored network was not searched
    const RouteLeg& leg = r.engine->Legs()[0];
    testing::CheckLongLeg(*r.engine, leg, testing::HostSegments(*r.whole));
    // Out along the lane to the node and back: the finishing pass merges the two lane steps into one.
    ASSERT_EQ(leg.steps.size(), 3u) << k.want;
    EXPECT_EQ(leg.steps[1].name, want == north ? "North Lane" : "South Lane");
    EXPECT_NEAR(double(leg.steps[1].length), 2.0 * PointDistance(m, want == north ? n : s), 6.0) << k.want;
    EXPECT_EQ(leg.steps[0].source, 2u);
    EXPECT_EQ(leg.steps[2].source, 3u);
  }
}

// A box that never holds the possible minimum grows 1.5-fold up to 4891360 (never beyond it), then the
// possible minimum drops by one per pass down to 1. With three nodes in reach the lowering stops at 3.
TEST(LongLeg, BoxGrowthThenLowerMinimums) {
  const std::vector<uint32_t> growth = {305710, 458565, 687847, 1031770, 1547655, 2321482, 3482223, 4891360};
  struct Case {
    double nodeOffset;    // degrees east of the stop of the three stored nodes
    uint32_t lastMinimum;  // the possible minimum of the last pass
  } cases[] = {{3.0, 1}, {0.2, 3}};
  for (const Case& k : cases) {
    HandRegion r;
    geoPoint stop = Deg(8.0, 47.1);
    uint32_t a = r.Node(Deg(8.0 + k.nodeOffset, 47.1)), b = r.Node(Deg(8.0 + k.nodeOffset + 0.01, 47.1));
    uint32_t c = r.Node(Deg(8.0 + k.nodeOffset + 0.02, 47.1));
    r.builder.AddRoad(a, b, 800, 2, std::string("A"));
    r.builder.AddRoad(b, c, 800, 2, std::string("B"));
    r.roads = {ServedRoad({Deg(7.99, 47.1), Deg(8.01, 47.1)}, "Lonely Lane")};
    r.Open();
    RouteLeg leg;
    leg.start = stop;
    leg.end = Deg(9.0, 47.1);
    std::map<uint32_t, TransitionNode> map;
    CTransitionSearch& side = r.engine->StartSideSearcher();
    EXPECT_FALSE(side.CollectTransitionNodes(leg, &map, true));
    EXPECT_EQ(side.CollectStatus(), kStatusSeededNoRoute);
    EXPECT_TRUE(map.empty());
    const auto& passes = side.Passes();
    ASSERT_EQ(passes.size(), growth.size() + (15 - k.lastMinimum)) << k.nodeOffset;
    for (size_t i = 0; i < passes.size(); ++i) {
      EXPECT_EQ(passes[i].half, i < growth.size() ? growth[i] : kLargestTransitionHalf) << i;
      uint32_t minimum = i < growth.size() ? 15 : static_cast<uint32_t>(15 - (i - growth.size() + 1));
      EXPECT_EQ(passes[i].possibleMin, minimum) << i;
    }
    EXPECT_EQ(passes.back().possibleMin, k.lastMinimum);
    EXPECT_EQ(passes.back().loaded, k.lastMinimum == 3);  // three nodes: the roads were loaded
  }
}

// On the first pass the box stretches toward the stored link nearest the cheapest local end of a road
// below class 9: here the ramp's junction, whose stored link runs to the motorway beyond the first box.
TEST(LongLeg, FirstBoxStretchesTowardTheNearestStoredLink) {
  HandRegion r;
  geoPoint stop = Deg(8.000, 47.1), wj = Deg(8.010, 47.1), mw = Deg(8.060, 47.1), me = Deg(8.200, 47.1);
  uint32_t nwj = r.Node(wj), nmw = r.Node(mw), nme = r.Node(me);
  r.Road(nwj, nmw, {wj, Deg(8.035, 47.1005), mw}, "", 4, kRamp);
  r.Road(nmw, nme, {mw, Deg(8.130, 47.1002), me}, "M1", 1, kMotorway);
  r.roads.push_back(ServedRoad({Deg(7.990, 47.1), wj}, "West Street"));
  r.Open();
  r.engine->SetMinTransitionNodes(1, 1);
  RouteLeg leg;
  leg.start = stop;
  leg.end = Deg(9.0, 47.1);
  std::map<uint32_t, TransitionNode> map;
  CTransitionSearch& side = r.engine->StartSideSearcher();
  ASSERT_TRUE(side.CollectTransitionNodes(leg, &map, true)) << side.CollectStatus();
  const auto& passes = side.Passes();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_EQ(passes[0].half, kFirstTransitionHalf);
  EXPECT_EQ(passes[0].collected, 1u);  // the ramp's junction only
  EXPECT_EQ(passes[1].half, mw.x - stop.x);  // stretched east to the motorway node
  EXPECT_EQ(passes[1].collected, 2u);
  EXPECT_TRUE(passes[1].loaded);
  EXPECT_EQ(map.size(), 2u);
  EXPECT_EQ(map.count(r.StoredNumber(mw)), 1u);
}

// A stop beside a motorway needs only one reached transition node; beside a street the configured three.
TEST(LongLeg, OneTransitionNodeBesideAClassOneOrFiveRoad) {
  struct Case {
    geoPoint stop;
    uint32_t actual;
  } cases[] = {{Deg(8.300, 47.1003), 1}, {Deg(8.000, 47.1001), 3}};
  for (const Case& k : cases) {
    Corridor c;
    c.Open();
    RouteLeg leg;
    leg.start = k.stop;
    leg.end = c.east;
    std::map<uint32_t, TransitionNode> map;
    CTransitionSearch& side = c.engine->StartSideSearcher();
    EXPECT_TRUE(side.CollectTransitionNodes(leg, &map, true)) << side.CollectStatus();
    EXPECT_EQ(side.ActualMinimumUsed(), k.actual);
    EXPECT_GE(map.size(), k.actual);
    for (const auto& [node, t] : map) {
      EXPECT_EQ(node, t.node);
      EXPECT_GT(t.localCost, 0.0);  // metres along the local roads
      // Flat-earth kilometres of the local graph against the geodesic metres: within 1 %.
      EXPECT_GE(t.localCost * 1.01, double(PointDistance(k.stop, t.point)));
    }
  }
}

struct Progress {
  std::vector<int32_t> seen;
  int32_t stopAt = 1000;
  static int32_t Report(void* ctx, int32_t percent, bool* stop) {
    auto* p = static_cast<Progress*>(ctx);
    p->seen.push_back(percent);
    if (percent >= p->stopAt) *stop = true;
    return 0;
  }
  bool Saw(int32_t v) const { return std::find(seen.begin(), seen.end(), v) != seen.end(); }
};

// Checkpoints: 8, 16 and 25 percent after the start side, 33, 41 and 50 after the end side with the
// route-result pass off; half as much with it on. Then the stored network's search from 50 up.
TEST(LongLeg, ProgressCheckpointsAndCancel) {
  struct Case {
    bool resultPass;
    std::vector<int32_t> checkpoints;
  } cases[] = {{false, {8, 16, 25, 33, 41, 50}}, {true, {4, 8, 12, 16, 20, 25}}};
  for (const Case& k : cases) {
    Corridor c;
    c.Open();
    c.engine->SetMinTransitionNodes(1, 1);
    c.engine->SetRouteResultPass(k.resultPass);
    Progress p;
    c.engine->SetProgressSink(&Progress::Report, &p);
    ASSERT_TRUE(c.LongLeg(c.west, c.east)) << c.engine->Status();
    for (int32_t v : k.checkpoints) EXPECT_TRUE(p.Saw(v)) << v << (k.resultPass ? " with" : " without") << " the pass";
    EXPECT_TRUE(std::is_sorted(p.seen.begin(), p.seen.end()));
  }
  // Cancel at a checkpoint: the next checkpoint ends the leg with status 1.
  for (int32_t at : {8, 25, 41}) {
    Corridor c;
    c.Open();
    c.engine->SetMinTransitionNodes(1, 1);
    c.engine->SetRouteResultPass(false);
    Progress p;
    p.stopAt = at;
    c.engine->SetProgressSink(&Progress::Report, &p);
    EXPECT_FALSE(c.LongLeg(c.west, c.east)) << at;
    EXPECT_EQ(c.engine->Status(), kStatusCancelled) << at;
  }
}

// The road-following hook runs after the assembly when the route-result pass is on; a stop inside it
// ends the leg with status 1.
TEST(LongLeg, RouteResultPassHook) {
  Corridor c;
  c.Open();
  c.engine->SetMinTransitionNodes(1, 1);
  int runs = 0;
  c.engine->SetRoadFollowing([&](RouteLeg* leg) {
    ++runs;
    return !leg->steps.empty();
  });
  ASSERT_TRUE(c.LongLeg(c.west, c.east));
  EXPECT_EQ(runs, 1);
  c.engine->SetRouteResultPass(false);
  ASSERT_TRUE(c.LongLeg(c.west, c.east));
  EXPECT_EQ(runs, 1);
  c.engine->SetRouteResultPass(true);
  c.engine->SetRoadFollowing([](RouteLeg*) { return false; });
  EXPECT_FALSE(c.LongLeg(c.west, c.east));
  EXPECT_EQ(c.engine->Status(), kStatusCancelled);
}

// Three stops with a pass-through stop on the motorway between them: a long leg (35 km) and a short one
// (18 km) merged into one leg and two route stops.
TEST(LongLeg, PassThroughStopBetweenTwoLongLegs) {
  Corridor c;
  c.Open();
  c.engine->SetMinTransitionNodes(1, 1);
  geoPoint via = Deg(8.465, 47.1003);
  c.engine->AddStop(c.west.x, c.west.y);
  c.engine->AddStop(via.x, via.y, 1);
  c.engine->AddStop(c.east.x, c.east.y);
  ASSERT_TRUE(c.engine->CalculateRoute(0)) << c.engine->Status();
  EXPECT_EQ(c.engine->LegSearches(), (std::vector<int32_t>{3, 2}));
  ASSERT_EQ(c.engine->Legs().size(), 1u);
  EXPECT_EQ(c.engine->GetRouteStopCount(), 2);
  int motorwaySteps = 0;
  double sum = 0;
  for (int i = 0; i < c.engine->GetStepCount(); ++i) {
    motorwaySteps += c.engine->GetStepName(i) == "M1";
    sum += c.engine->GetStepDistance(i, 3);
  }
  EXPECT_EQ(sum, c.engine->GetRouteDistance(3));
  EXPECT_GE(motorwaySteps, 1);
  EXPECT_EQ(c.engine->GetStepName(0), "West Street");
  EXPECT_EQ(c.engine->GetStepName(c.engine->GetStepCount() - 1), "East Street");
}

// With the local search off and the connectivity search on, a leg goes to the long-leg search, which
// needs both: status 4, never the status the previous calculation left.
TEST(LongLeg, LocalSearchOffGivesStatusFourNotAStaleStatus) {
  Corridor c;
  c.Open();
  c.engine->SetMinTransitionNodes(1, 1);
  c.engine->AddStop(c.west.x, c.west.y);
  c.engine->AddStop(c.east.x, c.east.y);
  ASSERT_TRUE(c.engine->CalculateRoute(0)) << c.engine->Status();
  EXPECT_EQ(c.engine->LegSearches(), std::vector<int32_t>{3});
  EXPECT_EQ(c.engine->Status(), 0u);
  c.engine->SetLocalSearch(false);
  EXPECT_FALSE(c.engine->CalculateRoute(0));
  EXPECT_EQ(c.engine->Status(), kStatusNoSearch);
  EXPECT_EQ(c.engine->LegSearches(), std::vector<int32_t>{3});
}

// The stored link nearest a point within the snap distance: the rank of its from-node among the nearest
// candidates, none beyond the distance or past the candidate limit.
TEST(LongLeg, NearestStoredLinkWithinTheSnapDistance) {
  Corridor c;
  c.Open();
  CFileNetwork& net = c.engine->ConnectivityNetwork();
  uint32_t from = kNoNode, far = kNoNode;
  geoPoint onMotorway = Deg(8.130, 47.1003);
  int32_t rank = net.NearestStoredLink(onMotorway, 3218, 200, &from, &far);
  ASSERT_GE(rank, 0);
  EXPECT_LT(rank, 200);
  uint32_t m1 = c.StoredNumber(Deg(8.130, 47.1)), m0 = c.StoredNumber(Deg(8.020, 47.1)), m2 = c.StoredNumber(Deg(8.240, 47.1));
  EXPECT_EQ(from, m1);
  EXPECT_TRUE(far == m0 || far == m2);
  EXPECT_EQ(net.NearestStoredLink(Deg(8.130, 47.2), 3218, 200, &from, &far), -1);  // 11 km north
  EXPECT_EQ(net.NearestStoredLink(onMotorway, 3218, 0, &from, &far), -1);          // nothing examined
}

// ---- The synthetic region (synth_10k): long legs between towns 40 to 150 km apart. ----

struct SynthLongLegRegion {
  std::filesystem::path dir;
  CRouteEngine engine;
  roaddata::FakeRoadDriver driver;
  std::unique_ptr<CRetrievedNetwork> whole;
  std::vector<geoPoint> towns;
  geoPoint zeroInterchange{};  // the interchange whose store node has a zero second word
  bool haveZeroInterchange = false;

  bool Open(std::string* why) {
    dir = std::filesystem::path(QVNET_FIXTURES) / "synth_10k";
    if (!std::filesystem::exists(dir / "manifest.txt")) {
      *why = "no synth_10k fixture at " + dir.string();
      return false;
    }
    EXPECT_TRUE(engine.OpenNetwork((dir / "connectivity").string()));
    EXPECT_TRUE(engine.state().speeds().LoadSpeedTableFile((dir / "routing" / "Speed.tbl").string()));
    std::string error;
    EXPECT_TRUE(driver.Load((dir / "roads" / "HostRoads.qrd").string(), &error)) << error;
    engine.state().AddDriver(&driver);
    engine.state().values().limitB2 = 0;
    whole = std::make_unique<CRetrievedNetwork>(&engine.state());
    uint32_t st = 0;
    whole->PrepareNetwork(geoPoint{0x26000000u, 0x40000000u}, geoPoint{0xD9FFFFFFu, 0xC0000000u}, &st);
    std::ifstream in(dir / "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
      unsigned x = 0, y = 0;
      if (line.rfind("point.town.", 0) == 0 && std::sscanf(line.c_str() + line.find(" = ") + 3, "%u,%u", &x, &y) == 2)
        towns.push_back({x, y});
      if (line.rfind("special.interchange_zero = ", 0) == 0 &&
          std::sscanf(line.c_str() + line.find(" = ") + 3, "%u,%u", &x, &y) == 2) {
        zeroInterchange = {x, y};
        haveZeroInterchange = true;
      }
    }
    return true;
  }
};

TEST(LongLegSynth, TownsFortyToOneHundredFiftyKilometresApart) {
  SynthLongLegRegion r;
  std::string why;
  if (!r.Open(&why)) GTEST_SKIP() << why;
  ASSERT_GE(r.towns.size(), 9u);
  r.engine.SetRouteResultPass(false);  // the legs as the search assembled them
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0; i < r.towns.size(); ++i)
    for (size_t j = i + 1; j < r.towns.size(); ++j) {
      uint32_t d = PointDistance(r.towns[i], r.towns[j]);
      if (d >= 40000 && d <= 150000 && (i * 7 + j) % 37 == 0) pairs.push_back({i, j});
    }
  ASSERT_GE(pairs.size(), 4u);
  testing::HostSegments segments(*r.whole);
  double worst = 1.0, sum = 0;
  int routed = 0;
  for (auto [i, j] : pairs) {
    geoPoint a = r.towns[i], b = r.towns[j];
    r.engine.ClearStops();
    r.engine.AddStop(a.x, a.y);
    r.engine.AddStop(b.x, b.y);
    auto t0 = std::chrono::steady_clock::now();
    bool ok = r.engine.CalculateRoute(0);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(ok) << "town." << i << " -> town." << j << ": status " << r.engine.Status();
    EXPECT_EQ(r.engine.LegSearches(), std::vector<int32_t>{3});
    uint64_t metres = testing::CheckLongLeg(r.engine, r.engine.Legs()[0], segments);
    EXPECT_EQ(double(metres), r.engine.GetRouteDistance(3));
    uint64_t best = testing::ExactLeastMetres(*r.whole, a, b);
    ASSERT_NE(best, UINT64_MAX);
    double ratio = double(metres) / double(best);
    worst = std::max(worst, ratio);
    sum += ratio;
    ++routed;
    std::printf("town.%zu -> town.%zu: %u m apart, %llu m, optimum %llu m, ratio %.4f, %.1f ms\n", i, j,
                PointDistance(a, b), static_cast<unsigned long long>(metres), static_cast<unsigned long long>(best),
                ratio, ms);
    // Stored lengths are whole units of the length scale: a route may come out a few metres short.
    EXPECT_GE(double(metres), double(best) * 0.995);
    // The road-following pass changes the shape only: the same steps, lengths and ends.
    std::vector<RouteStep> before = r.engine.Legs()[0].steps;
    std::vector<geoPoint> shape = r.engine.Legs()[0].shape;
    r.engine.SetRouteResultPass(true);
    ASSERT_TRUE(r.engine.CalculateRoute(0)) << r.engine.Status();
    r.engine.SetRouteResultPass(false);
    const RouteLeg& followed = r.engine.Legs()[0];
    ASSERT_EQ(followed.steps.size(), before.size());
    for (size_t s = 0; s < before.size(); ++s) {
      EXPECT_EQ(followed.steps[s].name, before[s].name);
      EXPECT_EQ(followed.steps[s].length, before[s].length);
      if (s + 1 < before.size()) {
        EXPECT_LE(followed.steps[s + 1].firstShape, followed.steps[s].lastShape + 1);
      }
    }
    EXPECT_TRUE(SamePoint(followed.shape.front(), shape.front()));
    EXPECT_TRUE(SamePoint(followed.shape.back(), shape.back()));
  }
  std::printf("%d long legs, mean ratio %.4f, worst %.4f\n", routed, sum / routed, worst);
  // Measured over 29 pairs of this region: mean 1.0006, worst 1.0052.
  EXPECT_LE(worst, 1.02);
}

// Town 0's motorway interchange has a zero second word: no long leg from town 0 may enter the motorway
// there. Whatever the mode, a leg is then a legal route and never shorter than the exact baseline (which
// keeps the rule); within the rounding of the stored lengths.
TEST(LongLegSynth, NoMotorwayEntryAtAnInterchangeWithAZeroSecondWord) {
  SynthLongLegRegion r;
  std::string why;
  if (!r.Open(&why)) GTEST_SKIP() << why;
  ASSERT_TRUE(r.haveZeroInterchange);
  ASSERT_FALSE(r.towns.empty());
  r.engine.SetRouteResultPass(false);
  auto cellNear = [](const geoPoint& a, const geoPoint& b) {
    auto d = [](uint32_t p, uint32_t q) { return (p >> 9) > (q >> 9) ? (p >> 9) - (q >> 9) : (q >> 9) - (p >> 9); };
    return d(a.x, b.x) <= 1 && d(a.y, b.y) <= 1;
  };
  testing::HostSegments segments(*r.whole);
  geoPoint a = r.towns[0];
  int legs = 0;
  // East along A1 (legal beyond the interchange), and south, where M1 from the interchange was 36 to 48 %
  // shorter than the legal way round.
  for (size_t j : {size_t{2}, size_t{10}, size_t{15}, size_t{20}}) {
    ASSERT_LT(j, r.towns.size());
    geoPoint b = r.towns[j];
    uint64_t best = testing::ExactLeastMetres(*r.whole, a, b);
    ASSERT_NE(best, UINT64_MAX);
    for (int16_t mode : {int16_t{0}, int16_t{3}}) {
      r.engine.ClearStops();
      r.engine.AddStop(a.x, a.y);
      r.engine.AddStop(b.x, b.y);
      ASSERT_TRUE(r.engine.CalculateRoute(mode)) << "town.0 -> town." << j << " mode " << mode;
      EXPECT_EQ(r.engine.LegSearches(), std::vector<int32_t>{3});
      const RouteLeg& leg = r.engine.Legs()[0];
      uint64_t metres = testing::CheckLongLeg(r.engine, leg, segments);
      for (size_t s = 1; s < leg.steps.size(); ++s) {
        const RouteStep& from = leg.steps[s - 1];
        const RouteStep& onto = leg.steps[s];
        EXPECT_FALSE(IsClass15(onto.roadType) && !IsClass15(from.roadType) && cellNear(onto.point, r.zeroInterchange))
            << "town.0 -> town." << j << " mode " << mode << ": " << from.name << " onto " << onto.name
            << " at the interchange";
      }
      double ratio = double(metres) / double(best);
      std::printf("town.0 -> town.%zu mode %d: %llu m, optimum %llu m, ratio %.4f\n", j, mode,
                  static_cast<unsigned long long>(metres), static_cast<unsigned long long>(best), ratio);
      EXPECT_GE(ratio, 0.995) << "town.0 -> town." << j << " mode " << mode;
      ++legs;
    }
  }
  EXPECT_EQ(legs, 8);
}

}  // namespace
}  // namespace kelvarn
