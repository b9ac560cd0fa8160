// The overlay of added points and links: flat-earth geometry, links and their duplicates, snapping,
// the least-cost refresh, costs to nodes, ways, the retrieval into an overlay and the component-side
// overlay's outcomes. Fixtures are hand-made roads along lines of equal x, where a distance is
// dy * kOverlayKmPerUnitY exactly, so expected costs are written out from the constants.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <kelvarn/link_network.h>
#include <kelvarn/link_overlay.h>
#include <kelvarn/overlay_geometry.h>
#include <kelvarn/road_overlay.h>
#include <kelvarn/route_state.h>
#include <roaddata/fake_road_driver.h>

#include "net_fixture.h"
#include "overlay_baseline.h"

namespace kelvarn {
namespace {

using testing::Deg;

constexpr uint32_t kX = 0x84000000u;  // 8 degrees east
constexpr uint32_t kY = 0x7A800000u;  // 11 degrees north
constexpr uint32_t kU = 10000;        // units between neighbouring nodes of the fixtures
constexpr double kUnitKm = kU * kOverlayKmPerUnitY;

GP At(uint32_t dx, uint32_t dy) { return GP{kX + dx, kY + dy, -1}; }
// Node i of the north-south chain.
GP Node(uint32_t i) { return At(0, i * kU); }

int32_t LinkFrom(const CLinkOverlay& o, const GP& a, const GP& b) {
  for (const OverlayLink& l : o.Links()) {
    if (l.a == a && l.b == b) return l.index;
  }
  return -1;
}

// ---- Geometry ---------------------------------------------------------------------------------------

// The nearest links (measured within a bound) against measuring every link: a lattice of streets with
// bent shapes and doubled links, at vertices, on links, in cells and off the lattice.
TEST(OverlayGeometry, NearestLinksEqualMeasuringEveryLink) {
  CLinkOverlay o;
  constexpr uint32_t kCells = 10;
  for (uint32_t r = 0; r <= kCells; ++r) {
    for (uint32_t c = 0; c < kCells; ++c) {
      std::vector<GP> shape;
      if (c % 3 == 0) shape = {At(c * kU + kU / 3, r * kU + kU / 7), At(c * kU + 2 * kU / 3, r * kU)};
      o.AddLink(At(c * kU, r * kU), At((c + 1) * kU, r * kU), 50.0, "East", shape, 9, false);
      o.AddLink(At(r * kU, c * kU), At(r * kU, (c + 1) * kU), 50.0, "North", {}, 9, false);
      if (c % 4 == 1) o.AddLink(At(r * kU, c * kU), At(r * kU, (c + 1) * kU), 50.0, "Twice", {}, 9, false);
    }
  }
  std::mt19937 random(7);
  std::vector<GP> table;
  for (uint32_t k = 0; k < 300; ++k) table.push_back(At(random() % (12 * kU), random() % (12 * kU)));
  for (uint32_t k = 0; k <= kCells; ++k) table.push_back(At(k * kU, k * kU / 2));
  int ties = 0;
  for (const GP& p : table) {
    std::vector<double> d;
    double best = kOverlayNoCost;
    for (const OverlayLink& l : o.Links()) {
      d.push_back(DistanceToLink(p, l).km);
      best = std::min(best, d.back());
    }
    std::vector<int32_t> want;
    for (size_t i = 0; i < d.size(); ++i) {
      if (d[i] < best + 0.001) want.push_back(static_cast<int32_t>(i));
    }
    EXPECT_EQ(o.FindNearestLinks(p), want) << p.x << "," << p.y;
    ties += want.size() > 1 ? 1 : 0;
  }
  EXPECT_GT(ties, 10);
}


TEST(OverlayGeometry, FlatDistancesUseTheScaleOfTheFirstPoint) {
  EXPECT_DOUBLE_EQ(OverlayDistance(Node(0), Node(3)), 3 * kUnitKm);
  // x counts with the cosine of the first point's latitude (256 - y / 2^23 degrees).
  GP north = At(0, 0), south = At(kU, 80u << 23);  // 80 degrees further south: latitude -69
  double cosNorth = std::cos(11.0 * M_PI / 180.0), cosSouth = std::cos(-69.0 * M_PI / 180.0);
  double dy = static_cast<double>(80u << 23) * kOverlayKmPerUnitY;
  EXPECT_NEAR(OverlayDistance(north, south), std::hypot(kU * cosNorth * kOverlayKmPerUnitX, dy), 1e-9);
  EXPECT_NEAR(OverlayDistance(south, north), std::hypot(kU * cosSouth * kOverlayKmPerUnitX, dy), 1e-9);
  // About 111.2222 km per degree on both axes at the equator.
  GP equator{0x80000000u, 0x80000000u, -1};
  EXPECT_NEAR(OverlayDistance(equator, GP{0x80800000u, 0x80000000u, -1}), 111.2222, 1e-4);
  EXPECT_NEAR(OverlayDistance(equator, GP{0x80000000u, 0x80800000u, -1}), 111.2222, 1e-4);
}

TEST(OverlayGeometry, PointToSegmentTable) {
  GP a = Node(0), b = Node(2);
  struct Case {
    GP p;
    GP nearest;
    double km;
  } cases[] = {
      {At(0, 3 * kU), b, kUnitKm},             // beyond B
      {At(0, 0) /* A itself */, a, 0.0},       // at A
      {At(kU, kU), Node(1), 0.0},              // beside the middle: the foot (distance below)
      {At(0, 2 * kU), b, 0.0},                 // at B
  };
  for (const Case& c : cases) {
    GP n;
    double d = OverlaySegmentDistance(c.p, a, b, &n);
    EXPECT_EQ(n, c.nearest) << c.p.x - kX << "," << c.p.y - kY;
    if (c.p.x == kX) {
      EXPECT_DOUBLE_EQ(d, c.km);
    }
  }
  GP n;
  double d = OverlaySegmentDistance(At(kU, kU), a, b, &n);
  // The distance to the foot is measured with the scale at the point (its own latitude).
  double latitude = 256.0 - (kY + kU) / 8388608.0;
  EXPECT_NEAR(d, kU * std::cos(latitude * M_PI / 180.0) * kOverlayKmPerUnitX, 1e-15);
  // A segment of one point has no perpendicular: its end answers.
  OverlaySegmentDistance(At(5, 5), a, a, &n);
  EXPECT_EQ(n, a);
}

TEST(OverlayGeometry, DistanceToLinkBuildsTheJoiningPath) {
  CLinkOverlay o;
  ASSERT_EQ(o.AddLink(Node(0), Node(3), 50.0, "Main", {Node(1), Node(2)}, 9, false), 1);
  const OverlayLink& l = o.Links()[0];
  EXPECT_DOUBLE_EQ(l.length, 3 * kUnitKm);
  GP p = At(100, 2 * kU + kU / 2);
  std::vector<GP> path;
  LinkDistance d = DistanceToLink(p, l, &path);
  EXPECT_EQ(d.segment, 2);
  EXPECT_EQ(d.nearest, At(0, 2 * kU + kU / 2));
  EXPECT_DOUBLE_EQ(d.along, 2 * kUnitKm + kUnitKm / 2);
  EXPECT_EQ(path, (std::vector<GP>{Node(0), Node(1), Node(2), At(0, 2 * kU + kU / 2), p}));
  // A point level with a shape point: the first of the two segments that meet there wins.
  EXPECT_EQ(DistanceToLink(At(100, kU), l).segment, 0);
}

// ---- Links ------------------------------------------------------------------------------------------

TEST(OverlayLinks, AddLinkTable) {
  struct Case {
    GP a, b;
    double speed;
    bool oneWay;
    int32_t result;
    uint8_t backDirection;
  } cases[] = {
      {Node(0), Node(1), 50.0, false, 1, kOverlayDrivable},
      {Node(0), Node(1), 50.0, true, 1, kOverlayOneWayReverse},
      {Node(0), Node(1), 0.0, false, 0, 0},
      {Node(0), Node(1), -3.0, false, 0, 0},
      {Node(0), Node(1), std::nan(""), false, 0, 0},
      {Node(1), GP{Node(1).x, Node(1).y, 7}, 50.0, false, 0, 0},  // equal ends (the third value is no part)
  };
  for (const Case& c : cases) {
    CLinkOverlay o;
    std::vector<GP> shape{At(5, kU / 2), At(9, kU / 2 + 1)};
    ASSERT_EQ(o.AddLink(c.a, c.b, c.speed, "Road", shape, 0x19, c.oneWay), c.result);
    if (c.result == 0) {
      EXPECT_TRUE(o.Links().empty());
      continue;
    }
    ASSERT_EQ(o.Links().size(), 2u);
    const OverlayLink& f = o.Links()[0];
    const OverlayLink& r = o.Links()[1];
    EXPECT_EQ(f.a, c.a);
    EXPECT_EQ(f.b, c.b);
    EXPECT_EQ(f.shape, shape);
    EXPECT_EQ(f.direction, kOverlayDrivable);
    EXPECT_EQ(r.a, c.b);
    EXPECT_EQ(r.b, c.a);
    EXPECT_EQ(r.shape, (std::vector<GP>{shape[1], shape[0]}));
    EXPECT_EQ(r.direction, c.backDirection);
    EXPECT_EQ(r.classFlags, 0x19u);
    EXPECT_EQ(CLinkOverlay::Drivable(r), !c.oneWay);
  }
}

TEST(OverlayLinks, DuplicatesKeepTheFasterLink) {
  CLinkOverlay o;
  o.AddLink(Node(0), Node(1), 50.0, "Slow", {}, 9, false);
  o.AddLink(Node(1), Node(2), 50.0, "Other", {}, 9, false);
  o.AddLink(Node(0), Node(1), 100.0, "Fast", {}, 9, false);
  o.AddLink(Node(0), Node(1), 100.0, "Fast too", {}, 9, false);  // a tie keeps the first
  o.RemoveDuplicateLinks();
  ASSERT_EQ(o.Links().size(), 4u);
  for (const OverlayLink& l : o.Links()) {
    if (l.a == Node(0) || l.b == Node(0)) {
      EXPECT_EQ(l.speed, 100.0);
      EXPECT_EQ(l.name, "Fast");
    }
  }
  o.Rebuild();
  // Sorted by B, then A (y, then x), numbered, each with its own reverse copy.
  for (size_t i = 0; i < o.Links().size(); ++i) {
    const OverlayLink& l = o.Links()[i];
    EXPECT_EQ(l.index, static_cast<int32_t>(i));
    if (i > 0) {
      EXPECT_FALSE(l.b < o.Links()[i - 1].b);
    }
    ASSERT_GE(l.reverse, 0);
    EXPECT_EQ(o.Links()[static_cast<size_t>(l.reverse)].reverse, l.index);
  }
}

TEST(OverlayLinks, SuccessorsStartWhereALinkEndsButNeverTurnBack) {
  // A junction at node 1: the chain 0-1-2 and a side road 1-5 (east).
  CLinkOverlay o;
  o.AddLink(Node(0), Node(1), 50.0, "A", {}, 9, false);
  o.AddLink(Node(1), Node(2), 50.0, "A", {}, 9, false);
  o.AddLink(Node(1), At(kU, kU), 50.0, "Side", {}, 9, false);
  o.Rebuild();
  const OverlayLink& in = o.Links()[static_cast<size_t>(LinkFrom(o, Node(0), Node(1)))];
  std::vector<int32_t> expected{LinkFrom(o, Node(1), Node(2)), LinkFrom(o, Node(1), At(kU, kU))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(in.successors, expected);
}

TEST(OverlayLinks, SegmentFlagsAndReversalTable) {
  // Road edit flags: bit 0 A->B, bit 1 B->A, bits 2-3 turns A->B, bits 4-5 turns B->A. The link running
  // the edit's way reads bit 0 (into bits 0 and 1), its turns into 2-3 and the others into 4-5; the
  // link against it reads bit 1 and the pairs the other way. Reversal swaps bits 0/1, 2/5 and 3/4.
  struct Case {
    uint32_t flags;
    uint8_t along, against, alongReversed, againstReversed;
  } cases[] = {
      {0x3F, 0xBF, 0xBF, 0xBF, 0xBF},
      {0x00, 0x80, 0x80, 0x80, 0x80},
      {0x05, 0x87, 0x90, 0xA3, 0x88},
      {0x0A, 0x88, 0xA3, 0x90, 0x87},
      {0x31, 0xB3, 0x8C, 0x8F, 0xB0},
  };
  for (const Case& c : cases) {
    CLinkOverlay o;
    o.AddLink(Node(0), Node(1), 50.0, "A", {At(3, kU / 2)}, 9, false);
    o.AddLink(Node(1), Node(2), 50.0, "B", {}, 9, true);  // no edit: keeps 127 and 252
    o.ApplySegmentFlags({testing::MakeEdit({Node(0).x, Node(0).y}, {Node(1).x, Node(1).y}, c.flags)});
    EXPECT_EQ(o.Links()[0].direction, c.along) << c.flags;
    EXPECT_EQ(o.Links()[1].direction, c.against) << c.flags;
    EXPECT_EQ(o.Links()[2].direction, kOverlayDrivable);
    EXPECT_EQ(o.Links()[3].direction, kOverlayOneWayReverse);
    o.ReverseLinks();
    EXPECT_EQ(o.Links()[0].direction, c.alongReversed) << c.flags;
    EXPECT_EQ(o.Links()[1].direction, c.againstReversed) << c.flags;
    EXPECT_EQ(o.Links()[2].direction, kOverlayDrivable);
    EXPECT_EQ(o.Links()[3].direction, kOverlayOneWayReverse);
    EXPECT_EQ(o.Links()[0].a, Node(1));
    EXPECT_EQ(o.Links()[0].b, Node(0));
    EXPECT_EQ(o.Links()[0].shape, std::vector<GP>{At(3, kU / 2)});
    // Bits 0 and 1 always travel together, so reversal never changes whether a link may be driven.
    EXPECT_EQ(CLinkOverlay::Drivable(o.Links()[0]), (c.flags & 1) != 0);
    EXPECT_EQ(CLinkOverlay::Drivable(o.Links()[1]), (c.flags & 2) != 0);
  }
}

// ---- Snapping ---------------------------------------------------------------------------------------

TEST(OverlaySnap, NearestLinksWithinOneMetre) {
  CLinkOverlay o;
  EXPECT_TRUE(o.FindNearestLinks(Node(1)).empty());
  o.AddLink(Node(0), Node(1), 50.0, "A", {}, 9, false);
  o.AddLink(Node(1), Node(2), 50.0, "A", {}, 9, false);
  o.AddLink(Node(1), At(kU, kU), 50.0, "Side", {}, 9, false);
  o.Rebuild();
  // On the shared node: every link that starts or ends there.
  EXPECT_EQ(o.FindNearestLinks(Node(1)).size(), 6u);
  // Beside the middle of the first road: that road's two copies only.
  std::vector<int32_t> mid = o.FindNearestLinks(At(20, kU / 2));
  std::vector<int32_t> expected{LinkFrom(o, Node(0), Node(1)), LinkFrom(o, Node(1), Node(0))};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(mid, expected);
  // 0.5 m nearer one road than the other: both; 2 m: only the nearer.
  double m = 0.001 / kOverlayKmPerUnitY;  // units per metre along y
  CLinkOverlay two;
  two.AddLink(At(0, 0), At(0, kU), 50.0, "West", {}, 9, false);
  uint32_t south = kU + static_cast<uint32_t>(10.5 * m);
  two.AddLink(At(0, south), At(kU, south), 50.0, "South", {}, 9, false);
  EXPECT_EQ(two.FindNearestLinks(At(0, kU + static_cast<uint32_t>(5 * m))).size(), 4u);
  EXPECT_EQ(two.FindNearestLinks(At(0, kU + static_cast<uint32_t>(4.25 * m))).size(), 2u);
}

// ---- Refresh, costs to nodes and ways ---------------------------------------------------------------

// The chain 0-1-2-3 of roads "A" (50), "A" (50), "B" (100), a stop halfway along the first road.
struct OverlayChain : ::testing::Test {
  CLinkOverlay o;
  GP stop = At(0, kU / 2);
  void SetUp() override {
    o.AddLink(Node(0), Node(1), 50.0, "A", {}, 3, false);
    o.AddLink(Node(1), Node(2), 50.0, "A", {}, 3, false);
    o.AddLink(Node(2), Node(3), 100.0, "B", {}, 4, false);
    o.RemoveDuplicateLinks();
    o.Rebuild();
  }
  double Cost(const GP& node, int32_t* link = nullptr) {
    double c = -1.0;
    int32_t l = -1;
    if (o.CostToNode(0, node, &c, &l) != 0) return -1.0;
    if (link != nullptr) *link = l;
    return c;
  }
};

TEST_F(OverlayChain, RefreshGivesHandComputedTimes) {
  EXPECT_EQ(o.AddPoint(stop), 0u);
  const OverlayItem& it = o.Items()[0];
  double half = (kUnitKm / 2) / 50.0;
  // Attached links: both copies of the first road. Their stored costs stay unset (no way leads back).
  EXPECT_TRUE(it.attached[static_cast<size_t>(LinkFrom(o, Node(0), Node(1)))]);
  EXPECT_TRUE(it.attached[static_cast<size_t>(LinkFrom(o, Node(1), Node(0)))]);
  int32_t l12 = LinkFrom(o, Node(1), Node(2)), l23 = LinkFrom(o, Node(2), Node(3));
  EXPECT_DOUBLE_EQ(it.cost[static_cast<size_t>(l12)], half + kUnitKm / 50.0);
  EXPECT_EQ(it.predecessor[static_cast<size_t>(l12)], LinkFrom(o, Node(0), Node(1)));
  // Leaving "A" for "B" at a speed above 1 costs 0.002 more.
  EXPECT_DOUBLE_EQ(it.cost[static_cast<size_t>(l23)], half + kUnitKm / 50.0 + kUnitKm / 100.0 + 0.002);
  EXPECT_EQ(it.predecessor[static_cast<size_t>(l23)], l12);
  // No U-turn: the reverse copies beyond the stop are never reached.
  EXPECT_EQ(it.cost[static_cast<size_t>(LinkFrom(o, Node(2), Node(1)))], kOverlayNoCost);

  // Costs to nodes: node 1 through its leaving link 1-2 (the stored cost less that whole link); node 2
  // through 2-3, whose stored cost carries the name change; node 0 by the attached road itself.
  int32_t link = -1;
  EXPECT_DOUBLE_EQ(Cost(Node(1)), half);
  EXPECT_DOUBLE_EQ(Cost(Node(2)), half + kUnitKm / 50.0 + 0.002);
  EXPECT_DOUBLE_EQ(Cost(Node(0), &link), half);
  EXPECT_EQ(link, LinkFrom(o, Node(0), Node(1)));
  // Node 3 is a dead end: only the reverse copy starts there, and nothing turns back onto it.
  EXPECT_EQ(Cost(Node(3)), -1.0);
  // The node is the nearest link start in the 3 x 3 cells of 512 units; none there: -1.
  EXPECT_DOUBLE_EQ(Cost(At(600, kU + 300)), half);
  EXPECT_EQ(Cost(At(1100, kU)), -1.0);
  EXPECT_EQ(o.CostToNode(1, Node(1), nullptr, nullptr), -1);
  EXPECT_EQ(o.CostToNode(-1, Node(1), nullptr, nullptr), -1);
}

TEST_F(OverlayChain, DistanceCostsPayNoNameChange) {
  CLinkOverlay d;
  d.AddLink(Node(0), Node(1), 1.0, "A", {}, 3, false);
  d.AddLink(Node(1), Node(2), 1.0, "B", {}, 3, false);
  d.AddLink(Node(2), Node(3), 1.0, "C", {}, 3, false);
  d.Rebuild();
  d.AddPoint(stop);
  double c = -1.0;
  ASSERT_EQ(d.CostToNode(0, Node(2), &c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c, kUnitKm / 2 + kUnitKm);
}

TEST_F(OverlayChain, UpdateFollowsThePredecessorsToTheNode) {
  o.AddPoint(At(30, kU / 2));  // 30 units beside the road: the way starts at the point itself
  ASSERT_TRUE(o.Update(0, Node(3) /* nearest start in reach: node 3's reverse copy only */) == false);
  ASSERT_TRUE(o.Update(0, At(10, 2 * kU + 10)));
  EXPECT_EQ(o.ItemPoints(0), (std::vector<GP>{At(30, kU / 2), At(0, kU / 2), Node(1), Node(2)}));
  const std::vector<OverlayStep>& steps = o.ItemSteps(0);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].name, "A");
  EXPECT_EQ(steps[0].classFlags, 3u);
  EXPECT_EQ(steps[0].link, LinkFrom(o, Node(0), Node(1)));
  EXPECT_DOUBLE_EQ(steps[0].km, kUnitKm / 2);
  EXPECT_EQ(steps[1].link, LinkFrom(o, Node(1), Node(2)));
  EXPECT_DOUBLE_EQ(steps[1].km, kUnitKm);
  // The way back to node 0 runs on the reverse copy of the attached road.
  ASSERT_TRUE(o.Update(0, Node(0)));
  EXPECT_EQ(o.ItemPoints(0), (std::vector<GP>{At(30, kU / 2), At(0, kU / 2), Node(0)}));
  ASSERT_EQ(o.ItemSteps(0).size(), 1u);
  EXPECT_EQ(o.ItemSteps(0)[0].link, LinkFrom(o, Node(1), Node(0)));
  EXPECT_DOUBLE_EQ(o.ItemSteps(0)[0].km, kUnitKm / 2);
  // A node out of reach leaves the item as it was.
  EXPECT_FALSE(o.Update(0, At(5000, 5000)));
  EXPECT_EQ(o.ItemPoints(0).size(), 3u);
}

// A junction rule set on the overlay is asked at every continuation (from ends where to starts); a
// refused continuation is never taken, so costs to nodes and ways follow the allowed predecessors. The
// lane 0-1 meets the motorway 1-2 (class 1) at node 1; the detour 1-4-5-2 is slower; the lane goes on
// 2-3. The rule refuses every change between class 1 and another class.
TEST(OverlayJunctionRule, RefusedContinuationsAreNeverTaken) {
  CLinkOverlay o;
  o.AddLink(Node(0), Node(1), 50.0, "Lane", {}, 3, false);
  o.AddLink(Node(1), Node(2), 120.0, "M1", {}, 1, false);
  o.AddLink(Node(1), At(kU, kU), 50.0, "Detour", {}, 3, false);
  o.AddLink(At(kU, kU), At(kU, 2 * kU), 50.0, "Detour", {}, 3, false);
  o.AddLink(At(kU, 2 * kU), Node(2), 50.0, "Detour", {}, 3, false);
  o.AddLink(Node(2), Node(3), 50.0, "Lane", {}, 3, false);
  o.Rebuild();
  o.AddPoint(At(0, kU / 2));
  int32_t motorway = LinkFrom(o, Node(1), Node(2)), onward = LinkFrom(o, Node(2), Node(3));
  // No rule: the motorway is the way to node 2.
  EXPECT_EQ(o.Items()[0].predecessor[static_cast<size_t>(onward)], motorway);
  double unruled = -1.0;
  ASSERT_EQ(o.CostToNode(0, Node(2), &unruled, nullptr), 0);

  int asked = 0;
  bool ends = true;
  o.SetJunctionRule([&](const OverlayLink& from, const OverlayLink& to) {
    ++asked;
    ends = ends && from.b == to.a;
    return ((from.classFlags & 0x0F) == 1) == ((to.classFlags & 0x0F) == 1);
  });
  o.Refresh();  // setting a rule makes the costs stale
  EXPECT_GT(asked, 0);
  EXPECT_TRUE(ends);
  const OverlayItem& it = o.Items()[0];
  EXPECT_EQ(it.cost[static_cast<size_t>(motorway)], kOverlayNoCost);
  EXPECT_EQ(it.predecessor[static_cast<size_t>(onward)], LinkFrom(o, At(kU, 2 * kU), Node(2)));
  double ruled = -1.0;
  int32_t arrival = -1;
  ASSERT_EQ(o.CostToNode(0, Node(2), &ruled, nullptr, &arrival), 0);
  EXPECT_GT(ruled, unruled);
  EXPECT_EQ(arrival, LinkFrom(o, At(kU, 2 * kU), Node(2)));  // the way's last link, ending at the node
  // Back to node 0 on the reverse copy of the stop's road: that copy is the last link.
  ASSERT_EQ(o.CostToNode(0, Node(0), nullptr, nullptr, &arrival), 0);
  EXPECT_EQ(arrival, LinkFrom(o, Node(1), Node(0)));
  ASSERT_TRUE(o.Update(0, Node(2)));
  std::vector<std::string> names;
  for (const OverlayStep& st : o.ItemSteps(0)) names.push_back(st.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Lane", "Detour", "Detour", "Detour"}));
  EXPECT_EQ(o.ItemPoints(0).back(), Node(2));
  // An empty rule allows every continuation again.
  o.SetJunctionRule(nullptr);
  o.Refresh();
  EXPECT_EQ(o.Items()[0].predecessor[static_cast<size_t>(onward)], motorway);
}

TEST(OverlayOneWay, AStopOnAOneWayStreetReachesOnlyTheNodeAhead) {
  // Road 0-1 one-way toward node 1 ("!Main"), two-way roads 1-2 and 0-3 (west of node 0).
  for (bool oneWay : {true, false}) {
    CLinkOverlay o;
    o.AddLink(Node(0), Node(1), 40.0, "Main", {}, 9, oneWay);
    o.AddLink(Node(1), Node(2), 40.0, "Main", {}, 9, false);
    o.AddLink(At(0, 0) /* node 0 */, At(0u - kU, 0), 40.0, "West", {}, 9, false);
    o.Rebuild();
    o.AddPoint(At(0, kU / 4));
    double c = -1.0;
    ASSERT_EQ(o.CostToNode(0, Node(1), &c, nullptr), 0);
    EXPECT_DOUBLE_EQ(c, 0.75 * kUnitKm / 40.0);
    if (oneWay) {
      // Behind the stop against the traffic: not reachable (no way round in this fixture).
      EXPECT_EQ(o.CostToNode(0, Node(0), &c, nullptr), -1);
      EXPECT_EQ(o.CostToNode(0, At(0u - kU, 0), &c, nullptr), -1);
    } else {
      ASSERT_EQ(o.CostToNode(0, Node(0), &c, nullptr), 0);
      EXPECT_DOUBLE_EQ(c, 0.25 * kUnitKm / 40.0);
    }
  }
}

TEST(OverlayOneWay, TheNodeAheadOfAOneWayIsReachedAlongItEvenAtADeadEnd) {
  // Only the one-way road 0-1: at node 1 the one link that starts there is the one-way's reverse copy
  // (252). It is not driven, but the stop reaches node 1 along the copy that runs there.
  CLinkOverlay o;
  o.AddLink(Node(0), Node(1), 40.0, "Main", {}, 9, true);
  o.Rebuild();
  o.AddPoint(At(0, kU / 4));
  double c = -1.0;
  int32_t link = -1;
  ASSERT_EQ(o.CostToNode(0, Node(1), &c, &link), 0);
  EXPECT_DOUBLE_EQ(c, 0.75 * kUnitKm / 40.0);
  EXPECT_EQ(o.Links()[static_cast<size_t>(link)].direction, kOverlayOneWayReverse);
  EXPECT_EQ(o.CostToNode(0, Node(0), &c, &link), -1);
  ASSERT_TRUE(o.Update(0, Node(1)));
  EXPECT_EQ(o.ItemPoints(0), (std::vector<GP>{At(0, kU / 4), Node(1)}));
  ASSERT_EQ(o.ItemSteps(0).size(), 1u);
  EXPECT_EQ(o.ItemSteps(0)[0].link, LinkFrom(o, Node(0), Node(1)));
}

TEST(OverlayOneWay, ClosedSegmentStopsTheRefreshAndReversalServesTheBackwardSearch) {
  CLinkOverlay o;
  o.AddLink(Node(0), Node(1), 40.0, "A", {}, 9, false);
  o.AddLink(Node(1), Node(2), 40.0, "B", {}, 9, false);
  o.AddLink(Node(2), Node(3), 40.0, "B", {}, 9, false);
  // Road 1-2 may be driven only from 2 to 1.
  o.ApplySegmentFlags({testing::MakeEdit({Node(1).x, Node(1).y}, {Node(2).x, Node(2).y}, 0x3E)});
  o.Rebuild();
  o.AddPoint(At(0, kU / 2));
  EXPECT_EQ(o.CostToNode(0, Node(2), nullptr, nullptr), -1);
  // Reversed links (a backward search): ways are driven in reverse, so 1-2 is now passable.
  o.ReverseLinks();
  o.Refresh();
  double c = -1.0;
  ASSERT_EQ(o.CostToNode(0, Node(2), &c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c, (kUnitKm / 2 + kUnitKm) / 40.0 + 0.002);
}

TEST(OverlayItems, PolylineAttachesEveryPointAndIdsGrow) {
  CLinkOverlay o;
  o.AddLink(Node(0), Node(3), 50.0, "A", {Node(1), Node(2)}, 9, false);
  o.Rebuild();
  uint32_t first = o.AddItem({At(5, kU * 2 + 10), At(5, 10)});
  EXPECT_EQ(first, 0u);
  const OverlayItem& it = o.Items()[0];
  ASSERT_EQ(it.groups.size(), 2u);
  // Entries sorted by their distance along the link.
  for (const OverlayGroup& g : it.groups) {
    ASSERT_EQ(g.entries.size(), 2u);
    EXPECT_LT(g.entries[0].along, g.entries[1].along);
  }
  EXPECT_EQ(o.AddPoint(Node(1)), 1u);
  EXPECT_EQ(o.FindItem(1), 1);
  o.RemoveItem(o.FindItem(0));
  EXPECT_EQ(o.FindItem(0), -1);
  EXPECT_EQ(o.FindItem(1), 0);
  o.Clear();
  EXPECT_EQ(o.NextId(), 0u);
  EXPECT_TRUE(o.Links().empty());
}

TEST(OverlayItems, AttachmentsFollowTheLinksThroughRebuildAndReversal) {
  CLinkOverlay o;
  o.AddLink(Node(0), Node(1), 50.0, "A", {}, 9, false);
  o.AddPoint(At(0, kU / 4));  // before the rebuild: the refresh rebuilds and keeps the attachment
  o.AddLink(Node(1), Node(2), 50.0, "A", {}, 9, false);
  o.Refresh();
  double c = -1.0;
  ASSERT_EQ(o.CostToNode(0, Node(1), &c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c, 0.75 * kUnitKm / 50.0);
  o.ReverseLinks();
  o.Refresh();
  ASSERT_EQ(o.CostToNode(0, Node(1), &c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c, 0.75 * kUnitKm / 50.0);
  ASSERT_EQ(o.CostToNode(0, Node(0), &c, nullptr), 0);
  EXPECT_DOUBLE_EQ(c, 0.25 * kUnitKm / 50.0);
}

// Least costs against an independent Dijkstra (overlay_baseline.h) over random grids of roads (one-ways,
// names, speeds, time and distance costs).
TEST(OverlayRefresh, LeastCostsMatchADijkstraBaseline) {
  struct Road {
    uint32_t from, to;  // grid nodes
    double speed;
    std::string name;
    bool oneWay;
  };
  constexpr uint32_t kSide = 6;
  auto nodeAt = [](uint32_t n) { return At((n % kSide) * kU, (n / kSide) * kU); };
  std::mt19937 rng(20261212);
  int reached = 0, checked = 0;
  for (int trial = 0; trial < 40; ++trial) {
    bool timeCost = trial % 2 == 0;
    std::vector<Road> roads;
    for (uint32_t n = 0; n < kSide * kSide; ++n) {
      for (uint32_t m : {n + 1, n + kSide}) {
        if ((m == n + 1 && n % kSide == kSide - 1) || m >= kSide * kSide || rng() % 100 < 15) continue;
        bool flip = rng() % 2 == 0;
        roads.push_back(Road{flip ? m : n, flip ? n : m, timeCost ? 30.0 + 20.0 * (rng() % 3) : 1.0,
                             std::string(1, static_cast<char>('A' + rng() % 3)), rng() % 100 < 25});
      }
    }
    CLinkOverlay o;
    for (const Road& r : roads) o.AddLink(nodeAt(r.from), nodeAt(r.to), r.speed, r.name, {}, 9, r.oneWay);
    o.RemoveDuplicateLinks();
    o.Rebuild();
    // The stop a quarter of the way along a random road (from its first end).
    const Road& at = roads[rng() % roads.size()];
    GP a = nodeAt(at.from), b = nodeAt(at.to);
    auto quarterWay = [](uint32_t from, uint32_t to) {
      return static_cast<uint32_t>(from + (static_cast<int64_t>(to) - static_cast<int64_t>(from)) / 4);
    };
    GP stop{quarterWay(a.x, b.x), quarterWay(a.y, b.y), -1};
    o.AddPoint(stop);

    std::vector<testing::BaselineRoad> baseRoads;
    for (const Road& r : roads) baseRoads.push_back({nodeAt(r.from), nodeAt(r.to), {}, r.speed, r.name, r.oneWay});
    testing::OverlayBaseline baseline(baseRoads, stop);
    for (uint32_t n = 0; n < kSide * kSide; ++n) {
      double expected = baseline.NodeCost(nodeAt(n));
      double cost = -1.0;
      int32_t result = o.CostToNode(0, nodeAt(n), &cost, nullptr);
      ++checked;
      if (expected >= kOverlayNoCost) {
        EXPECT_EQ(result, -1) << "trial " << trial << " node " << n;
        continue;
      }
      ++reached;
      ASSERT_EQ(result, 0) << "trial " << trial << " node " << n;
      EXPECT_NEAR(cost, expected, 1e-12) << "trial " << trial << " node " << n;
      // The way's steps add up to the cost (distance costs: km, no penalties).
      if (!timeCost) {
        ASSERT_TRUE(o.Update(0, nodeAt(n)));
        double km = 0.0;
        for (const OverlayStep& st : o.ItemSteps(0)) km += st.km;
        EXPECT_NEAR(km, cost, 1e-12) << "trial " << trial << " node " << n;
        EXPECT_EQ(o.ItemPoints(0).front(), stop);
        EXPECT_EQ(o.ItemPoints(0).back(), nodeAt(n));
      }
    }
  }
  // The grids are connected enough that most nodes are reached, and not all.
  EXPECT_GT(reached, checked / 2);
  EXPECT_LT(reached, checked);
}

// ---- Retrieval into an overlay and the component-side overlay ---------------------------------------

struct OverlayServed : ::testing::Test {
  RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  CRetrievedNetwork net{&state};
  geoPoint c1 = Deg(7.9, 46.9), c2 = Deg(8.1, 47.1);
  void SetUp() override {
    state.AddDriver(&driver);
    state.speeds().SetRoadTypeSpeeds(9, 30);
    driver.Serve({testing::ServedRoad({Deg(8.0, 47.0), Deg(8.0, 47.001), Deg(8.0, 47.002)}, "Main"),
                  testing::ServedRoad({Deg(8.0, 47.002), Deg(8.001, 47.002)}, "!High Street"),
                  testing::ServedRoad({Deg(8.0, 47.0), Deg(8.0, 47.001), Deg(8.0, 47.002)}, "Main")});
  }
};

TEST_F(OverlayServed, RetrievalIntoAnOverlayBySpeedMode) {
  CLinkOverlay o;
  EXPECT_FALSE(net.AddRoadsToOverlay(c1, c2, nullptr, 1));
  ASSERT_TRUE(net.AddRoadsToOverlay(c1, c2, &o, 0));
  ASSERT_EQ(o.Links().size(), 6u);
  EXPECT_EQ(o.Links()[0].speed, 1.0);
  EXPECT_EQ(o.Links()[0].shape.size(), 1u);
  EXPECT_EQ(o.Links()[2].name, "High Street");
  EXPECT_EQ(o.Links()[3].direction, kOverlayOneWayReverse);
  EXPECT_EQ(o.Links()[0].classFlags, 9u);
  // LoadArea: time costs in km/h, duplicates gone, rebuilt.
  ASSERT_TRUE(o.LoadArea(net, c1, c2, true));
  ASSERT_EQ(o.Links().size(), 4u);
  for (const OverlayLink& l : o.Links()) EXPECT_DOUBLE_EQ(l.speed, 30 * 1.609344);
  EXPECT_EQ(o.NextId(), 0u);
}

// Past the road cap the overlay's own load (AddRoadsToOverlay) fails; the component's load through the
// road callback takes every road.
TEST_F(OverlayServed, RoadCapStopsOnlyTheOverlaysOwnLoad) {
  std::vector<roaddata::ServedFeature> fs;
  for (int i = 0; i < 30001; ++i) {
    fs.push_back(testing::ServedRoad({Deg(8.0, 47.0 + 1e-6 * i), Deg(8.001, 47.0 + 1e-6 * i)}));
  }
  driver.Serve(fs);
  CLinkOverlay o;
  EXPECT_FALSE(o.LoadArea(net, c1, c2, false));
  EXPECT_EQ(net.GetStatus(), kStatusTooManyRoads);
  EXPECT_TRUE(o.Links().empty());
  CRoadOverlay ro(&net);
  geoRect r{c1, c2};
  EXPECT_EQ(ro.LoadArea(&r), S_OK);
  EXPECT_EQ(ro.overlay().Links().size(), 2u * 30001);  // each two-way road once per direction
}

TEST_F(OverlayServed, ComponentOverlayOutcomes) {
  CRoadOverlay none(nullptr);
  geoRect r{c1, c2};
  EXPECT_EQ(none.LoadArea(nullptr), E_FAIL);
  EXPECT_EQ(none.LoadArea(&r), S_OK);  // no road network: nothing
  uint32_t p[2] = {Deg(8.0, 47.0005).x, Deg(8.0, 47.0005).y};
  uint32_t id = 99;
  EXPECT_EQ(none.AddPoint(p, &id), S_OK);
  EXPECT_EQ(id, 1u);  // a fresh overlay starts at id 1

  CRoadOverlay ro(&net);
  ASSERT_EQ(ro.LoadArea(&r), S_OK);
  EXPECT_EQ(ro.overlay().Links().size(), 4u);
  EXPECT_DOUBLE_EQ(ro.overlay().Links()[0].speed, 30.0);  // the callback's speed value as delivered
  // Null arguments.
  struct Case {
    HRESULT got, expected;
  } cases[] = {
      {ro.AddPoint(p, nullptr), E_POINTER},
      {ro.AddPoint(nullptr, &id), E_FAIL},
      {ro.AddPolyline(p, 1, nullptr), E_POINTER},
      {ro.AddPolyline(nullptr, 1, &id), E_FAIL},
      {ro.AddPolyline(p, 0, &id), E_FAIL},
      {ro.UpdateAll(nullptr), E_FAIL},
      {ro.Update(0, nullptr), E_FAIL},
      {ro.GetPointCount(0, nullptr), E_POINTER},
      {ro.GetPoints(0, nullptr), E_POINTER},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
  EXPECT_EQ(ro.overlay().ItemCount(), 0);
  // Ids after a load: 0, then 1; removing 0 leaves 1 findable.
  ASSERT_EQ(ro.AddPoint(p, &id), S_OK);
  EXPECT_EQ(id, 0u);
  uint32_t line[6] = {p[0], p[1], p[0] + 100, p[1] + 100, p[0] + 200, p[1] + 200};
  ASSERT_EQ(ro.AddPolyline(line, 3, &id), S_OK);
  EXPECT_EQ(id, 1u);
  int32_t count = -1;
  ASSERT_EQ(ro.GetPointCount(0, &count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(ro.GetPointCount(1, &count), S_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ro.Remove(0), S_OK);
  EXPECT_EQ(ro.Remove(7), S_OK);
  EXPECT_EQ(ro.overlay().FindItem(1), 0);
  count = -5;
  EXPECT_EQ(ro.GetPointCount(0, &count), S_OK);
  EXPECT_EQ(count, -5);  // absent id: untouched
  std::vector<geoPoint> pts{{1, 2}};
  EXPECT_EQ(ro.GetPoints(0, &pts), S_OK);
  EXPECT_EQ(pts.size(), 1u);
  EXPECT_EQ(ro.Clear(), S_OK);
  EXPECT_EQ(ro.overlay().ItemCount(), 0);
  ASSERT_EQ(ro.AddPoint(p, &id), S_OK);
  EXPECT_EQ(id, 2u);  // Clear keeps the next id
}

TEST_F(OverlayServed, ComponentGetPointsAfterUpdate) {
  CRoadOverlay ro(&net);
  geoRect r{c1, c2};
  ASSERT_EQ(ro.LoadArea(&r), S_OK);
  geoPoint stop = Deg(8.0, 47.0005);
  uint32_t p[2] = {stop.x, stop.y};
  uint32_t id = 0;
  ASSERT_EQ(ro.AddPoint(p, &id), S_OK);
  // Toward the junction with the one-way street (the far end of "Main").
  geoPoint junction = Deg(8.0, 47.002);
  uint32_t q[2] = {junction.x, junction.y};
  ASSERT_EQ(ro.Update(id, q), S_OK);
  int32_t count = 0;
  ASSERT_EQ(ro.GetPointCount(id, &count), S_OK);
  std::vector<geoPoint> pts;
  ASSERT_EQ(ro.GetPoints(id, &pts), S_OK);
  ASSERT_EQ(static_cast<int32_t>(pts.size()), count);
  ASSERT_GE(pts.size(), 3u);
  EXPECT_EQ(pts.front(), stop);
  EXPECT_EQ(pts[pts.size() - 2], Deg(8.0, 47.001));
  EXPECT_EQ(pts.back(), junction);
  // An update of an absent id, and UpdateAll toward a place out of reach, change nothing.
  EXPECT_EQ(ro.Update(42, q), S_OK);
  uint32_t far[2] = {Deg(8.05, 47.05).x, Deg(8.05, 47.05).y};
  EXPECT_EQ(ro.UpdateAll(far), S_OK);
  std::vector<geoPoint> again;
  ro.GetPoints(id, &again);
  EXPECT_EQ(again.size(), pts.size());
}

}  // namespace
}  // namespace kelvarn
