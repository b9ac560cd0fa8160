// The connectivity search on hand-made stored networks with transition maps filled by the test: the
// least best total wins (first in node order on ties), the pop limit after the first reached target,
// status 14, the path from the winning node back to its root, a goal that is a seed, a small record
// pool whose prunes must keep the reached targets' paths whole, and the class-1/5 junction rule.
#include <gtest/gtest.h>

#include <algorithm>

#include <kelvarn/connectivity_search.h>
#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>
#include <netfiles/builder.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

using testing::Deg;

// A grid of n x n nodes 1 km apart joined by two-way class-3 roads, and one lonely pair far away.
struct Grid {
  explicit Grid(int n, uint32_t pool = kDefaultPoolRecords) : size(n), store(pool) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        geoPoint p = At(i, j);
        ids.push_back(b.AddNode(p.x, p.y, static_cast<uint32_t>(ids.size() + 1), 0));
      }
    }
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        if (i + 1 < n) b.AddRoad(ids[j * n + i], ids[j * n + i + 1], 1000, 3, std::string("Row"));
        if (j + 1 < n) b.AddRoad(ids[j * n + i], ids[(j + 1) * n + i], 1000, 3, std::string("Column"));
      }
    }
    geoPoint f = Deg(8.5, 47.5), g = Deg(8.51, 47.5);
    lonelyA = b.AddNode(f.x, f.y, 9001, 0);
    lonelyB = b.AddNode(g.x, g.y, 9002, 0);
    b.AddRoad(lonelyA, lonelyB, 760, 3, std::string("Lonely"));
    netfiles::NetworkImage image;
    std::string error;
    EXPECT_TRUE(netfiles::BuildImage(b, {}, &image, &w, &error)) << error;
    files.Set(image);
    EXPECT_TRUE(state.OpenNetwork("grid"));
  }
  static geoPoint At(int i, int j) { return Deg(8.0 + 0.0131 * i, 47.0 + 0.009 * j); }
  uint32_t Node(int i, int j) const { return w.nodeNumber[ids[j * size + i]]; }
  TransitionNode Entry(uint32_t node, double cost) const {
    TransitionNode t;
    t.node = node;
    t.localCost = cost;
    std::optional<NodeRecord> r = const_cast<RouteStateContainer&>(state).network().GetNode(node);
    if (r) t.point = r->point();
    return t;
  }
  int size;
  netfiles::NetworkBuilder b;
  netfiles::WrittenNetwork w;
  testing::MemoryFiles files;
  RouteStateContainer state{&files};
  CFileNetwork net{&state};
  CNetworkRecordCache store;
  std::vector<uint32_t> ids;
  uint32_t lonelyA = 0, lonelyB = 0;
};

bool Linked(RouteStateContainer& state, uint32_t from, uint32_t to) {
  std::optional<NodeRecord> n = state.network().GetNode(from);
  for (uint32_t i = 0; n && i < state.network().LinkCountOf(*n); ++i) {
    std::optional<LinkRecord> l = state.network().GetLink(state.network().FirstLinkOf(*n) + i);
    if (l && l->farNode == to) return true;
  }
  return false;
}

TEST(ConnectivitySearch, LeastTotalWinsAndPathRunsBackToItsRoot) {
  Grid g(5);
  CConnectivitySearch s(&g.state, &g.net, &g.store);
  SearchLeg leg;
  leg.end = Grid::At(4, 4);
  s.StartMap()[g.Node(0, 0)] = g.Entry(g.Node(0, 0), 0);
  // The nearer target carries a large remaining cost; the farther one wins on the total.
  s.TargetMap()[g.Node(2, 2)] = g.Entry(g.Node(2, 2), 100000);
  s.TargetMap()[g.Node(4, 4)] = g.Entry(g.Node(4, 4), 0);
  ASSERT_TRUE(s.RunSearch(&leg)) << s.Status();
  ASSERT_NE(s.Winner(), nullptr);
  EXPECT_EQ(s.Winner()->node, g.Node(4, 4));
  EXPECT_EQ(s.Winner()->best, 8u * 100);  // eight links of 100 length units
  ASSERT_EQ(s.PathNodes().size(), 9u);
  EXPECT_EQ(s.PathNodes().front(), g.Node(0, 0));
  EXPECT_EQ(s.PathNodes().back(), g.Node(4, 4));
  for (size_t i = 0; i + 1 < s.PathNodes().size(); ++i) EXPECT_TRUE(Linked(g.state, s.PathNodes()[i], s.PathNodes()[i + 1]));
}

TEST(ConnectivitySearch, TiesGoToTheFirstNodeAndTheGoalMayBeASeed) {
  Grid g(3);
  CConnectivitySearch s(&g.state, &g.net, &g.store);
  SearchLeg leg;
  leg.end = Grid::At(2, 2);
  s.StartMap()[g.Node(1, 1)] = g.Entry(g.Node(1, 1), 0);
  s.TargetMap()[g.Node(2, 1)] = g.Entry(g.Node(2, 1), 0);
  s.TargetMap()[g.Node(1, 2)] = g.Entry(g.Node(1, 2), 0);
  ASSERT_TRUE(s.RunSearch(&leg));
  EXPECT_EQ(s.Winner()->node, std::min(g.Node(2, 1), g.Node(1, 2)));
  // A start node that is itself a target: it wins with its own cost, and no path is built.
  s.TargetMap()[g.Node(1, 1)] = g.Entry(g.Node(1, 1), 0);
  ASSERT_TRUE(s.RunSearch(&leg));
  EXPECT_EQ(s.Winner()->node, g.Node(1, 1));
  EXPECT_TRUE(s.PathNodes().empty());
}

TEST(ConnectivitySearch, NoTransitionNodesOrNoTargetReached) {
  Grid g(3);
  CConnectivitySearch s(&g.state, &g.net, &g.store);
  SearchLeg leg;
  leg.end = Grid::At(2, 2);
  s.StartMap()[g.Node(0, 0)] = g.Entry(g.Node(0, 0), 0);
  EXPECT_FALSE(s.RunSearch(&leg));
  EXPECT_EQ(s.Status(), kStatusNoTransition);
  uint32_t lonely = g.w.nodeNumber[g.lonelyA];
  s.TargetMap()[lonely] = g.Entry(lonely, 0);
  EXPECT_FALSE(s.RunSearch(&leg));
  EXPECT_EQ(s.Status(), kStatusNoTransition);
}

TEST(ConnectivitySearch, PopLimitAfterTheFirstTarget) {
  Grid g(8);
  CConnectivitySearch s(&g.state, &g.net, &g.store);
  SearchLeg leg;
  leg.end = Grid::At(7, 7);
  s.StartMap()[g.Node(0, 0)] = g.Entry(g.Node(0, 0), 0);
  s.TargetMap()[g.Node(1, 0)] = g.Entry(g.Node(1, 0), 50000);  // reached first, poor total
  s.TargetMap()[g.Node(7, 7)] = g.Entry(g.Node(7, 7), 0);
  s.SetPopLimit(3);
  ASSERT_TRUE(s.RunSearch(&leg));
  EXPECT_EQ(s.Winner()->node, g.Node(1, 0));
  EXPECT_LT(s.Pops(), 10u);
  s.SetPopLimit(kTargetPopLimit);
  ASSERT_TRUE(s.RunSearch(&leg));
  EXPECT_EQ(s.Winner()->node, g.Node(7, 7));
}

TEST(ConnectivitySearch, PrunesKeepTheReachedTargetsPaths) {
  // A pool far too small for the grid: the search prunes, and the path it builds stays whole.
  Grid g(12, 64);
  CConnectivitySearch s(&g.state, &g.net, &g.store);
  SearchLeg leg;
  leg.end = Grid::At(11, 11);
  s.StartMap()[g.Node(0, 0)] = g.Entry(g.Node(0, 0), 0);
  s.TargetMap()[g.Node(3, 0)] = g.Entry(g.Node(3, 0), 100000);
  s.TargetMap()[g.Node(11, 11)] = g.Entry(g.Node(11, 11), 0);
  bool ok = s.RunSearch(&leg);
  EXPECT_GT(g.store.PruneCount(), 0u);
  ASSERT_TRUE(ok) << s.Status();
  ASSERT_GE(s.PathNodes().size(), 2u);
  EXPECT_EQ(s.PathNodes().front(), g.Node(0, 0));
  EXPECT_EQ(s.PathNodes().back(), s.Winner()->node);
  for (size_t i = 0; i + 1 < s.PathNodes().size(); ++i) EXPECT_TRUE(Linked(g.state, s.PathNodes()[i], s.PathNodes()[i + 1]));
}

TEST(ConnectivitySearch, CostModelByHand) {
  Grid g(2);
  CConnectivitySearch s(&g.state, &g.net, &g.store);
  SearchLeg leg;
  s.BindLeg(&leg);
  g.state.speeds().SetRoadTypeSpeeds(3, 35);
  g.state.speeds().SetRoadTypeSpeeds(0x43, 35);
  struct Case {
    uint8_t mode, classByte, flags;
    uint32_t len, cost;
    bool halve;
  } cases[] = {
      {0, 3, 13, 100, 100, false},
      {1, 3, 13, 100, 70 * 100 / 35, false},
      {2, 3, 13, 100, (70 * 100 / 35 << 2) * 2, false},   // normal preference, doubled in mode 2
      {2, 3, 13 | 0x40, 100, 0, true},                     // flagged: nothing, halve the total
      {3, 3, 13 | 0x40, 100, 70 * 100 / 35 << 2, false},  // the flag counts in mode 2 only
      {0, 0x43, 13, 100, 200, false},                      // class bit 0x40 doubles
  };
  for (const Case& c : cases) {
    leg.mode = c.mode;
    bool halve = false;
    EXPECT_EQ(s.EdgeCost(c.classByte, c.flags, c.len, &halve), c.cost) << int(c.mode) << " " << int(c.classByte);
    EXPECT_EQ(halve, c.halve);
  }
  leg.connectivityWeight = 0.03125;
  leg.mode = 0;
  EXPECT_EQ(s.Heuristic(1000), 1031u);
  leg.mode = 2;  // d shifted by the least preference (2 by default)
  EXPECT_EQ(s.Heuristic(1000), 4125u);
  leg.mode = 0;
  EXPECT_EQ(s.ConvertLocalCost(1234.0), 123u);
  leg.mode = 1;
  EXPECT_EQ(s.ConvertLocalCost(10.0), 70u * 1609u);
}

// The junction rule's network: S to T, the cheap way S-J-T (2 km) turning at J from road S-J onto
// motorway "M1", the legal way S-K-T (3 km) turning at K, whose node carries a second word; J and K are
// also joined by "Link Road" (1.5 km). J's second word and the class and name of S-J are the case's.
struct RuleNetwork {
  RuleNetwork(uint32_t jWord2, uint8_t sjClass, const std::string& sjName) {
    netfiles::NetworkBuilder b;
    uint32_t s = b.AddNode(ps.x, ps.y, 1, 0), j = b.AddNode(pj.x, pj.y, 2, jWord2);
    uint32_t t = b.AddNode(pt.x, pt.y, 3, 3), k = b.AddNode(pk.x, pk.y, 4, 4);
    b.AddRoad(s, j, 1000, sjClass, sjName);
    b.AddRoad(j, t, 1000, 1, std::string("M1"));
    b.AddRoad(s, k, 1500, 3, std::string("Side Road"));
    b.AddRoad(k, t, 1500, 1, std::string("M1"));
    b.AddRoad(j, k, 1500, 3, std::string("Link Road"));
    netfiles::NetworkImage image;
    std::string error;
    EXPECT_TRUE(netfiles::BuildImage(b, {}, &image, &w, &error)) << error;
    files.Set(image);
    EXPECT_TRUE(state.OpenNetwork("rule"));
    S = w.nodeNumber[s];
    J = w.nodeNumber[j];
    T = w.nodeNumber[t];
    K = w.nodeNumber[k];
  }
  TransitionNode Entry(uint32_t node) {
    TransitionNode e;
    e.node = node;
    if (std::optional<NodeRecord> r = state.network().GetNode(node)) e.point = r->point();
    return e;
  }
  // The path of a search from one start to one target.
  std::vector<uint32_t> Path(const TransitionNode& from, const TransitionNode& to) {
    CConnectivitySearch search(&state, &net, &store);
    SearchLeg leg;
    leg.end = to.point;
    search.StartMap()[from.node] = from;
    search.TargetMap()[to.node] = to;
    EXPECT_TRUE(search.RunSearch(&leg)) << search.Status();
    return search.PathNodes();
  }
  geoPoint ps = Deg(8.0, 47.0), pj = Deg(8.01, 47.0), pt = Deg(8.02, 47.0), pk = Deg(8.01, 47.005);
  netfiles::WrittenNetwork w;
  testing::MemoryFiles files;
  RouteStateContainer state{&files};
  CFileNetwork net{&state};
  CNetworkRecordCache store;
  uint32_t S = 0, J = 0, T = 0, K = 0;
};

TEST(ConnectivitySearch, JunctionRuleAtAStoredNode) {
  struct Case {
    uint32_t jWord2;
    uint8_t sjClass;
    const char* sjName;
    bool viaJ;
  } cases[] = {
      {0, 3, "Ramp Road", false},  // onto a motorway at a node without a second word
      {7, 3, "Ramp Road", true},   // a marked junction
      {0, 1, "A1", false},         // two motorways of different names, unmarked
      {0, 1, "M1", true},          // the same motorway: no junction
      {0, 3, "M1", false},         // the same name on another class is still an entry
  };
  for (const Case& k : cases) {
    RuleNetwork r(k.jWord2, k.sjClass, k.sjName);
    std::vector<uint32_t> want = {r.S, k.viaJ ? r.J : r.K, r.T};
    EXPECT_EQ(r.Path(r.Entry(r.S), r.Entry(r.T)), want) << k.sjName << " class " << int(k.sjClass) << " word " << k.jWord2;
  }
}

// At a transition node the rule applies between the local way's link there and the stored link: a start
// node's local last link and the link the search leaves on; a target's local first link and the link
// the search arrives on. J is unmarked.
TEST(ConnectivitySearch, JunctionRuleAtTransitionNodes) {
  enum Want { kDirect, kViaK, kNone };
  struct Case {
    bool startSide;  // J is the start (else the target); T the other end
    bool local;      // the entry carries its local link
    uint8_t cls;
    const char* name;
    Want want;
  } cases[] = {
      {true, false, 0, "", kDirect},             // no local link known: nothing to check
      {true, true, 9, "West Street", kViaK},     // a street onto the motorway at J: by the link road
      {true, true, 1, "M1", kDirect},            // the motorway going on
      {true, true, 1, "A1", kNone},              // another motorway: neither M1 nor the link road at J
      {false, false, 0, "", kDirect},
      {false, true, 1, "M1", kDirect},
      // Off the motorway onto a street at J is refused; J, closed by that first arrival, is still
      // reached by the legal one over K.
      {false, true, 9, "West Street", kViaK},
  };
  for (const Case& k : cases) {
    RuleNetwork r(0, 3, "Ramp Road");
    TransitionNode j = r.Entry(r.J);
    j.hasLocalLink = k.local;
    j.localClass = k.cls;
    j.localName = k.name;
    std::vector<uint32_t> want;
    if (k.want == kDirect) want = {r.J, r.T};
    if (k.want == kViaK) want = {r.J, r.K, r.T};
    if (!k.startSide) std::reverse(want.begin(), want.end());
    CConnectivitySearch search(&r.state, &r.net, &r.store);
    SearchLeg leg;
    leg.end = k.startSide ? r.pt : r.pj;
    search.StartMap()[k.startSide ? r.J : r.T] = k.startSide ? j : r.Entry(r.T);
    search.TargetMap()[k.startSide ? r.T : r.J] = k.startSide ? r.Entry(r.T) : j;
    EXPECT_EQ(search.RunSearch(&leg), k.want != kNone) << (k.startSide ? "start " : "target ") << k.name;
    if (k.want == kNone) {
      EXPECT_EQ(search.Status(), kStatusNoTransition);
      continue;
    }
    EXPECT_EQ(search.PathNodes(), want) << (k.startSide ? "start " : "target ") << k.name;
  }
}

}  // namespace
}  // namespace kelvarn
