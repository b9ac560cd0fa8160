// Test support for routes: the exact baseline in metres (kelvarn/exact_search.h, the search the routing
// benchmark shares) and the route validity checker.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <queue>
#include <set>
#include <vector>

#include <kelvarn/exact_search.h>
#include <kelvarn/geometry.h>
#include <kelvarn/local_search.h>
#include <kelvarn/route_engine.h>

namespace kelvarn::testing {

// Exact least metres over the network's links (mode 0, the link network's rules); UINT64_MAX for none.
inline uint64_t ExactLeastMetres(CLinkNetwork& net, const geoPoint& from, const geoPoint& to) {
  std::vector<Attachment> starts, targets;
  net.ClearAttachments();
  if (net.AttachPointToAll(from, &starts, 5) == 0 || net.AttachPointToAll(to, &targets, 5) == 0) return UINT64_MAX;
  ExactWorkspace ws;
  double best = ExactLeastCost(
      net, starts, targets, [](uint32_t, uint64_t metres) { return metres; }, LinkNetworkNeighbours(net),
      [&net](uint32_t link) { return uint64_t{net.LinkLength(link)}; }, &ws);
  return best == std::numeric_limits<double>::infinity() ? UINT64_MAX : static_cast<uint64_t>(best);
}

// The path is drivable and connected: every link travelled in an allowed direction, each next link
// starting where the previous one ends, at matching levels; answers its length in metres.
inline uint64_t CheckLocalPath(CLinkNetwork& net, const CLocalSearch& search) {
  const std::vector<PathLink>& path = search.Path();
  EXPECT_FALSE(path.empty());
  if (path.empty()) return 0;
  uint64_t metres = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const NetLink& l = *net.Link(path[i].link);
    EXPECT_NE(l.direction & (path[i].side == 1 ? 1 : 2), 0) << "link " << path[i].link << " against its direction";
    if (i + 1 < path.size()) {
      const NetLink& n = *net.Link(path[i + 1].link);
      geoPoint exit = path[i].side == 1 ? l.b : l.a, entry = path[i + 1].side == 1 ? n.a : n.b;
      EXPECT_TRUE(SamePoint(exit, entry)) << "links " << i << " and " << i + 1 << " do not meet";
      EXPECT_EQ(path[i].side == 1 ? l.levelB : l.levelA, path[i + 1].side == 1 ? n.levelA : n.levelB);
    }
  }
  uint32_t m = 0;
  if (path.size() == 1) {
    uint32_t a = 0, b = 0;
    net.GetAttachmentLength(search.StartAttachment(), false, false, &a);
    net.GetAttachmentLength(search.EndAttachment(), false, false, &b);
    return a > b ? a - b : b - a;
  }
  net.GetAttachmentLength(search.StartAttachment(), false, path.front().side == 1, &m);
  metres += m;
  for (size_t i = 1; i + 1 < path.size(); ++i) metres += net.LinkLength(path[i].link);
  net.GetAttachmentLength(search.EndAttachment(), false, path.back().side == 2, &m);
  return metres + m;
}


// A long leg as the long-leg search left it in the engine is valid: its shape is start-side part, stored
// part, end-side part in travel order (split at the searchers' junction indexes), the parts meeting
// exactly, within one 512-unit cell of the stored path's end nodes; the steps come in part order with
// contiguous shape ranges (a step may run on across a junction where the finishing pass merged a name
// run); the stored part runs through consecutive nodes of the stored network; every segment of the local
// parts between two host vertices is a segment of a host road travelled in an allowed direction (the
// stretches from each stop to its road excepted). Answers the leg's length in metres (its steps' sum).
// The directed segments of a network's links that may be travelled (consecutive polyline points).
struct HostSegments {
  explicit HostSegments(CLinkNetwork& host) {
    for (uint32_t i = 0; i < host.LinkCount(); ++i) {
      const NetLink& l = *host.Link(i);
      for (uint32_t v = 0; v + 1 < l.PointCount(); ++v) {
        geoPoint p = l.Point(v), q = l.Point(v + 1);
        if (l.direction & 1) allowed.insert({{p.x, p.y}, {q.x, q.y}});
        if (l.direction & 2) allowed.insert({{q.x, q.y}, {p.x, p.y}});
      }
    }
  }
  bool Has(const geoPoint& p, const geoPoint& q) const { return allowed.count({{p.x, p.y}, {q.x, q.y}}) != 0; }
  std::set<std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>> allowed;
};

inline uint64_t CheckLongLeg(CRouteEngine& e, const RouteLeg& leg, const HostSegments& host) {
  const std::vector<RouteStep>& steps = leg.steps;
  const std::vector<geoPoint>& shape = leg.shape;
  EXPECT_FALSE(steps.empty());
  EXPECT_GE(shape.size(), 4u);
  if (steps.empty() || shape.size() < 4) return 0;
  size_t j = static_cast<size_t>(e.StartSideSearcher().JunctionIndex());
  size_t k = static_cast<size_t>(e.EndSideSearcher().JunctionIndex());
  EXPECT_LT(j, k);
  EXPECT_LT(k, shape.size());
  if (!(j < k && k < shape.size())) return 0;
  auto rank = [](uint32_t source) { return source == 2 ? 0 : source == 0 ? 1 : 2; };
  EXPECT_EQ(steps.front().source, 2u);
  EXPECT_EQ(steps.front().firstShape, 0u);
  EXPECT_EQ(steps.back().lastShape + 1, shape.size());
  uint64_t metres = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    metres += steps[i].length;
    EXPECT_LE(steps[i].firstShape, steps[i].lastShape);
    if (i + 1 == steps.size()) break;
    const RouteStep& a = steps[i];
    const RouteStep& b = steps[i + 1];
    EXPECT_LE(rank(a.source), rank(b.source)) << "step " << i + 1 << " out of part order";
    bool junction = a.lastShape + 1 == b.firstShape && (a.lastShape == j || b.firstShape == k);
    EXPECT_TRUE(b.firstShape == a.lastShape || junction) << "steps " << i << " and " << i + 1 << " do not meet";
  }
  // The parts meet exactly at the junctions.
  EXPECT_TRUE(SamePoint(shape[j], shape[j + 1]));
  EXPECT_TRUE(SamePoint(shape[k - 1], shape[k]));
  auto cellNear = [](const geoPoint& a, const geoPoint& b) {
    auto d = [](uint32_t p, uint32_t q) { return (p >> 9) > (q >> 9) ? (p >> 9) - (q >> 9) : (q >> 9) - (p >> 9); };
    return d(a.x, b.x) <= 1 && d(a.y, b.y) <= 1;
  };
  CRoadNetwork& store = e.state().network();
  if (k > j + 1) {
    // The stored part: consecutive stored nodes, their positions in order along its shape.
    const std::vector<uint32_t>& nodes = e.ConnectivitySearcher().PathNodes();
    EXPECT_GE(nodes.size(), 2u);
    size_t at = j + 1;
    for (size_t i = 0; i < nodes.size(); ++i) {
      std::optional<NodeRecord> n = store.GetNode(nodes[i]);
      EXPECT_TRUE(n.has_value());
      if (!n) return metres;
      if (i + 1 < nodes.size()) {
        bool linked = false;
        for (uint32_t l = 0; l < store.LinkCountOf(*n); ++l) {
          std::optional<LinkRecord> r = store.GetLink(store.FirstLinkOf(*n) + l);
          linked = linked || (r && r->farNode == nodes[i + 1]);
        }
        EXPECT_TRUE(linked) << "stored nodes " << nodes[i] << " and " << nodes[i + 1] << " are not linked";
      }
      if (i == 0 || i + 1 == nodes.size()) {
        EXPECT_TRUE(cellNear(shape[i == 0 ? j + 1 : k - 1], n->point())) << "stored part end " << i;
        continue;
      }
      while (at < k && !SamePoint(shape[at], n->point())) ++at;
      EXPECT_LT(at, k) << "stored node " << nodes[i] << " not on the stored part's shape in order";
    }
  } else {
    // Joined at a common node.
    EXPECT_TRUE(cellNear(shape[j], e.StartSideSearcher().EndEntry().point));
  }
  // The local parts on the host's roads.
  auto onHost = [&](size_t v) { return host.Has(shape[v], shape[v + 1]); };
  for (size_t v = 2; v < j; ++v) EXPECT_TRUE(onHost(v)) << "start side segment " << v << " is not a host road";
  for (size_t v = k; v + 3 < shape.size(); ++v) EXPECT_TRUE(onHost(v)) << "end side segment " << v << " is not a host road";
  return metres;
}

}  // namespace kelvarn::testing
