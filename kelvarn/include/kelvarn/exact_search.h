// Exact least-cost routes over a link network: the reference that the engine's tests and the routing
// benchmark judge its routes by. A plain Dijkstra with a binary heap over (link, entry side) states
// with the link network's own neighbour rules and link lengths, from the stops' attachments (the
// caller snaps them as the searchers do, AttachPointToAll) with the same partial lengths. Header-only;
// it holds no state between searches besides the caller's workspace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include <kelvarn/link_network.h>

namespace kelvarn {

// Reusable working memory of ExactLeastCost (costs per state, the states touched), so that a caller
// running many searches over one large network pays for the states a search reaches, not for all.
struct ExactWorkspace {
  std::vector<double> cost;
  std::vector<uint32_t> touched;
};

// The neighbour rules of the link network itself: each(link, entrySide) for every successor of the
// state (link, side), as BeginLinks/NextLink list them.
inline auto LinkNetworkNeighbours(CLinkNetwork& net) {
  return [&net](uint32_t link, uint8_t side, auto&& each) {
    SearchNode r;
    r.key = link;
    r.tag = side;
    net.BeginLinks(r, nullptr);
    LinkOutput o;
    while (net.NextLink(&o)) each(o.linkIndex, o.entrySide);
  };
}

// Least cost from the start attachments to the target attachments, infinity when none is reachable.
// weight(link, metres) is the cost of travelling that many metres along the link (never negative);
// neighbours(link, side, each) lists the successors of a state, the link network's rules;
// length(link) is the link's whole length in metres, net.LinkLength or the same figures kept.
template <typename Weight, typename Neighbours, typename Length>
double ExactLeastCost(CLinkNetwork& net, const std::vector<Attachment>& starts, const std::vector<Attachment>& targets,
                      Weight&& weight, Neighbours&& neighbours, Length&& length, ExactWorkspace* ws) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  if (starts.empty() || targets.empty()) return kNone;
  size_t states = size_t{net.LinkCount()} * 2;
  if (ws->cost.size() != states) {
    ws->cost.assign(states, kNone);
    ws->touched.clear();
  }
  for (uint32_t s : ws->touched) ws->cost[s] = kNone;
  ws->touched.clear();
  auto partial = [&](const Attachment& a, bool towardB) {
    uint32_t m = 0;
    net.GetAttachmentLength(a, false, towardB, &m);
    return uint64_t{m};
  };
  // State of (link, side): 2 * link + side - 1.
  using Entry = std::pair<double, uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  auto offer = [&](uint32_t state, double c) {
    if (c < ws->cost[state]) {
      if (ws->cost[state] == kNone) ws->touched.push_back(state);
      ws->cost[state] = c;
      open.push({c, state});
    }
  };
  double best = kNone;
  for (const Attachment& s : starts) {
    for (const Attachment& t : targets) {
      if (s.link != t.link) continue;
      uint64_t ps = partial(s, false), pt = partial(t, false);
      bool forward = ps <= pt;
      if (forward ? net.IsLinkUsable(s) : net.IsReverseUsable(s)) {
        best = std::min(best, static_cast<double>(weight(s.link, forward ? pt - ps : ps - pt)));
      }
    }
    for (uint8_t side = 1; side <= 2; ++side) {
      if (!(side == 1 ? net.IsLinkUsable(s) : net.IsReverseUsable(s))) continue;
      offer(2 * s.link + side - 1, static_cast<double>(weight(s.link, partial(s, side == 1))));
    }
  }
  while (!open.empty()) {
    // Named copies, not a structured binding: a lambda may not capture a binding before clang 16.
    const double c = open.top().first;
    const uint32_t state = open.top().second;
    open.pop();
    if (c != ws->cost[state] || c >= best) continue;
    neighbours(state / 2, static_cast<uint8_t>(state % 2 + 1), [&](uint32_t link, uint8_t entrySide) {
      for (const Attachment& t : targets) {
        if (t.link == link) best = std::min(best, c + static_cast<double>(weight(link, partial(t, entrySide == 2))));
      }
      offer(2 * link + entrySide - 1, c + static_cast<double>(weight(link, length(link))));
    });
  }
  return best;
}

}  // namespace kelvarn
