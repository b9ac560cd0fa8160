// The report's tables that need no window: the route table, and the two handle tables that the route
// tree's item data and the report list's row keys refer to.
//
// Item data and row keys are handles into these tables rather than keys packed into 32 bits, so every
// route key, leg key and entry index the container gives (any 32-bit value) round-trips. Handles are
// never 0 and are not reused while the report lives.
#pragma once

#include <pellastor/route_model.h>

#include <cstdint>
#include <map>
#include <memory>

namespace pellastor {

// The routes the report holds, by the full 32-bit route key, in key order.
using RouteTable = std::map<LONG, std::unique_ptr<CRouteLine>>;

enum class NodeKind : uint8_t { Route, Leg };

struct NodeInfo {
  LONG route_key = 0;
  NodeKind kind = NodeKind::Route;
  LONG leg_key = 0;         // legs only
  int32_t leg_index = -1;   // legs only
};

// The route tree's items: one route node per route key while its item exists, leg nodes below it.
class ReportNodes {
 public:
  // The route's node, made when it has none.
  uint32_t AddRoute(LONG routeKey);
  uint32_t AddLeg(LONG routeKey, LONG legKey, int32_t legIndex);
  // The route's node, 0 when it has none.
  uint32_t RouteNode(LONG routeKey) const;
  const NodeInfo* Find(uint32_t handle) const;
  // Removes the route's node and its legs' nodes.
  void RemoveRoute(LONG routeKey);
  // Removes one node (its item went); a route node also leaves the route's entry.
  void Remove(uint32_t handle);
  // Removes the leg nodes of a route (its item's children are rebuilt).
  void RemoveLegs(LONG routeKey);
  void Clear();
  size_t size() const { return nodes_.size(); }

 private:
  uint32_t Next();
  std::map<uint32_t, NodeInfo> nodes_;
  std::map<LONG, uint32_t> route_nodes_;
  uint32_t last_ = 0;
};

enum class RowKind : uint8_t { Point = 0, Leg = 1, Entry = 2, Route = 3 };

struct RowInfo {
  RowKind kind = RowKind::Point;
  LONG route_key = 0;
  LONG leg_key = 0;
  int32_t leg_index = -1;
  int32_t entry_index = -1;
  LONG point_key = 0;
};

// The rows of one list fill; emptied at the start of every fill.
class ReportRows {
 public:
  uint32_t Add(const RowInfo& row);
  const RowInfo* Find(uint32_t handle) const;
  void Clear() { rows_.clear(); }
  size_t size() const { return rows_.size(); }

 private:
  std::map<uint32_t, RowInfo> rows_;
  uint32_t last_ = 0;
};

}  // namespace pellastor
