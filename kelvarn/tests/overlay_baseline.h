// Test support: least costs from a stop to the nodes of a set of roads by a plain Dijkstra, written from
// the overlay's rules without its data structures, as the judge of its label-correcting refresh.
//
// Rules: of copies with the same start and end only the quickest stays (the first on a tie); the stop
// attaches to every remaining copy within 0.001 km of the nearest one; a way leaves the stop
// along an attached road in a drivable direction (cost of the part from the stop to the road's end),
// continues onto roads that start where it ends, never onto the same road turned back, and pays 0.002
// when the name changes and the road left has a speed value above 1. A node's cost is the least of: an
// attached road driven from the stop to the node, and a way to the node plus the step onto the cheapest
// road that leaves it (its name change included).
#pragma once

#include <algorithm>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include <kelvarn/link_overlay.h>
#include <kelvarn/overlay_geometry.h>

namespace kelvarn::testing {

struct BaselineRoad {
  GP a, b;
  std::vector<GP> shape;
  double speed = 1.0;
  std::string name;
  bool oneWay = false;
};

class OverlayBaseline {
 public:
  OverlayBaseline(const std::vector<BaselineRoad>& roads, const GP& stop) : roads_(roads) {
    // Copy d = 2 * road + 0 runs a to b, + 1 runs b to a.
    size_t n = 2 * roads_.size();
    copies_.resize(n);
    for (size_t d = 0; d < n; ++d) {
      const BaselineRoad& r = roads_[d / 2];
      OverlayLink& l = copies_[d];
      l.a = d % 2 == 0 ? r.a : r.b;
      l.b = d % 2 == 0 ? r.b : r.a;
      l.shape = r.shape;
      if (d % 2 == 1) std::reverse(l.shape.begin(), l.shape.end());
      l.length = OverlayLinkLength(l);
    }
    std::map<std::pair<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>, size_t> quickest;
    for (size_t d = 0; d < n; ++d) {
      auto [it, added] = quickest.emplace(std::make_pair(PointKey(copies_[d].a), PointKey(copies_[d].b)), d);
      if (!added && copies_[d].length / Speed(d) < copies_[it->second].length / Speed(it->second)) it->second = d;
    }
    kept_.assign(n, false);
    for (const auto& [ends, d] : quickest) {
      kept_[d] = true;
      leaving_[ends.first].push_back(d);
    }
    for (auto& [start, list] : leaving_) std::sort(list.begin(), list.end());
    std::vector<double> offset(n, kOverlayNoCost), along(n, 0.0);
    double nearest = kOverlayNoCost;
    for (size_t d = 0; d < n; ++d) {
      if (!kept_[d]) continue;
      LinkDistance ld = DistanceToLink(stop, copies_[d]);
      offset[d] = ld.km;
      along[d] = ld.along;
      nearest = std::min(nearest, ld.km);
    }
    cost_.assign(n, kOverlayNoCost);
    attached_.assign(n, false);
    using Entry = std::pair<double, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    for (size_t d = 0; d < n; ++d) {
      if (!(offset[d] < nearest + 0.001)) continue;
      attached_[d] = true;
      if (!Drivable(d)) continue;
      cost_[d] = std::max(0.0, copies_[d].length - along[d]) / Speed(d);
      direct_.push_back({copies_[d].b, cost_[d]});
      heap.push({cost_[d], d});
    }
    while (!heap.empty()) {
      auto [c, p] = heap.top();
      heap.pop();
      if (c > cost_[p]) continue;
      for (size_t s : Successors(p)) {
        if (attached_[s]) continue;  // left from the stop itself, never more cheaply through a loop
        double next = c + Penalty(p, s) + copies_[s].length / Speed(s);
        if (next < cost_[s]) {
          cost_[s] = next;
          heap.push({next, s});
        }
      }
    }
  }

  // Least cost to the node at p; kOverlayNoCost when it cannot be reached.
  double NodeCost(const GP& p) const {
    double best = kOverlayNoCost;
    for (const auto& [end, c] : direct_) {
      if (end == p) best = std::min(best, c);
    }
    for (size_t d = 0; d < copies_.size(); ++d) {
      if (!kept_[d] || cost_[d] >= kOverlayNoCost || copies_[d].b != p) continue;
      for (size_t s : Successors(d)) best = std::min(best, cost_[d] + Penalty(d, s));
    }
    return best;
  }

 private:
  static std::pair<uint32_t, uint32_t> PointKey(const GP& p) { return {p.y, p.x}; }
  bool Drivable(size_t d) const { return d % 2 == 0 || !roads_[d / 2].oneWay; }
  double Speed(size_t d) const { return roads_[d / 2].speed; }
  double Penalty(size_t p, size_t s) const {
    bool changes = roads_[p / 2].name != roads_[s / 2].name;
    return Speed(p) > kOverlayPenaltySpeedBound && changes ? kOverlayNameChangeCost : 0.0;
  }
  // Drivable copies that start where p ends, except p's own road turned back.
  std::vector<size_t> Successors(size_t p) const {
    std::vector<size_t> out;
    auto it = leaving_.find(PointKey(copies_[p].b));
    if (it == leaving_.end()) return out;
    for (size_t s : it->second) {
      if (s / 2 != p / 2 && Drivable(s)) out.push_back(s);
    }
    return out;
  }

  std::vector<BaselineRoad> roads_;
  std::vector<OverlayLink> copies_;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<size_t>> leaving_;
  std::vector<double> cost_;
  std::vector<bool> attached_;
  std::vector<bool> kept_;
  std::vector<std::pair<GP, double>> direct_;
};

}  // namespace kelvarn::testing
