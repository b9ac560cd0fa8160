/*
 * Hands out numeric handles for tree nodes and list rows and maps them back to their data. Routes
 * also have an index from key to handle, which has to change together with the node table. Handle
 * 0 stands for no node.
 */
#include <pellastor/report_tables.h>

namespace pellastor {

namespace {

// The next handle after `last`: never 0, never one still in use (after 2^32 − 1 handles it wraps).
template <typename Map>
uint32_t NextHandle(uint32_t& last, const Map& used) {
  do {
    ++last;
  } while (last == 0 || used.count(last));
  return last;
}

}  // namespace

uint32_t ReportNodes::Next() { return NextHandle(last_, nodes_); }

uint32_t ReportNodes::AddRoute(LONG routeKey) {
  // Adding a route again returns its present node; AddLeg makes a new node each time.
  if (const uint32_t existing = RouteNode(routeKey)) return existing;
  const uint32_t h = Next();
  nodes_[h] = NodeInfo{routeKey, NodeKind::Route, 0, -1};
  route_nodes_[routeKey] = h;
  return h;
}

uint32_t ReportNodes::AddLeg(LONG routeKey, LONG legKey, int32_t legIndex) {
  const uint32_t h = Next();
  nodes_[h] = NodeInfo{routeKey, NodeKind::Leg, legKey, legIndex};
  return h;
}

uint32_t ReportNodes::RouteNode(LONG routeKey) const {
  const auto it = route_nodes_.find(routeKey);
  return it == route_nodes_.end() ? 0 : it->second;
}

const NodeInfo* ReportNodes::Find(uint32_t handle) const {
  const auto it = nodes_.find(handle);
  return it == nodes_.end() ? nullptr : &it->second;
}

// erase returns the following iterator, which lets the loop go on after a removal.
void ReportNodes::RemoveLegs(LONG routeKey) {
  for (auto it = nodes_.begin(); it != nodes_.end();)
    it = it->second.kind == NodeKind::Leg && it->second.route_key == routeKey ? nodes_.erase(it) : std::next(it);
}

void ReportNodes::RemoveRoute(LONG routeKey) {
  RemoveLegs(routeKey);
  // The handle must be looked up before the index entry is erased below.
  if (const uint32_t h = RouteNode(routeKey)) nodes_.erase(h);
  route_nodes_.erase(routeKey);
}

// Removing a route's node leaves its legs in the table; RemoveRoute takes both.
void ReportNodes::Remove(uint32_t handle) {
  const auto it = nodes_.find(handle);
  if (it == nodes_.end()) return;
  if (it->second.kind == NodeKind::Route) {
    const auto r = route_nodes_.find(it->second.route_key);
    if (r != route_nodes_.end() && r->second == handle) route_nodes_.erase(r);
  }
  nodes_.erase(it);
}

// The handle counter is kept, so old handles are not given out again straight away.
void ReportNodes::Clear() {
  nodes_.clear();
  route_nodes_.clear();
}

uint32_t ReportRows::Add(const RowInfo& row) {
  const uint32_t h = NextHandle(last_, rows_);
  rows_[h] = row;
  return h;
}

const RowInfo* ReportRows::Find(uint32_t handle) const {
  const auto it = rows_.find(handle);
  return it == rows_.end() ? nullptr : &it->second;
}

}  // namespace pellastor
