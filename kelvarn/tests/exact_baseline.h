// Test support for routes: the exact baseline in metres (kelvarn/exact_search.h, the search the routing
// benchmark shares) and the route validity checker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include <kelvarn/exact_search.h>
#include <kelvarn/geometry.h>
#include <kelvarn/local_search.h>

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

}  // namespace kelvarn::testing
