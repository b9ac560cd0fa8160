// Test support for routes: the exact baseline (a plain Dijkstra over (link, entry side) states with the
// link network's own neighbour rules, the same link lengths and the same snapping and partial lengths
// at the stops) and the route validity checker.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <vector>

#include <kelvarn/geometry.h>
#include <kelvarn/local_search.h>

namespace kelvarn::testing {

// Exact least metres over the network's links (mode 0, the link network's rules); UINT64_MAX for none.
inline uint64_t ExactLeastMetres(CLinkNetwork& net, const geoPoint& from, const geoPoint& to) {
  std::vector<Attachment> starts, targets;
  net.ClearAttachments();
  if (net.AttachPointToAll(from, &starts, 5) == 0 || net.AttachPointToAll(to, &targets, 5) == 0) return UINT64_MAX;
  using State = std::pair<uint32_t, uint8_t>;
  std::map<State, uint64_t> dist;
  std::priority_queue<std::pair<uint64_t, State>, std::vector<std::pair<uint64_t, State>>, std::greater<>> open;
  uint64_t best = UINT64_MAX;
  auto partial = [&](const Attachment& a, bool towardB) {
    uint32_t m = 0;
    net.GetAttachmentLength(a, false, towardB, &m);
    return uint64_t{m};
  };
  for (const Attachment& s : starts) {
    for (const Attachment& t : targets) {
      if (s.link != t.link) continue;
      uint64_t ps = partial(s, false), pt = partial(t, false);
      bool forward = ps <= pt;
      if (forward ? net.IsLinkUsable(s) : net.IsReverseUsable(s)) best = std::min(best, forward ? pt - ps : ps - pt);
    }
    for (uint8_t side = 1; side <= 2; ++side) {
      if (!(side == 1 ? net.IsLinkUsable(s) : net.IsReverseUsable(s))) continue;
      uint64_t c = partial(s, side == 1);
      State st{s.link, side};
      if (!dist.count(st) || c < dist[st]) {
        dist[st] = c;
        open.push({c, st});
      }
    }
  }
  while (!open.empty()) {
    auto [c, st] = open.top();
    open.pop();
    if (c != dist[st] || c >= best) continue;
    SearchNode r;
    r.key = st.first;
    r.tag = st.second;
    net.BeginLinks(r, nullptr);
    LinkOutput o;
    while (net.NextLink(&o)) {
      for (const Attachment& t : targets) {
        if (t.link == o.linkIndex) best = std::min(best, c + partial(t, o.entrySide == 2));
      }
      uint64_t nc = c + net.LinkLength(o.linkIndex);
      State ns{o.linkIndex, o.entrySide};
      auto it = dist.find(ns);
      if (it == dist.end() || nc < it->second) {
        dist[ns] = nc;
        open.push({nc, ns});
      }
    }
  }
  return best;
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
