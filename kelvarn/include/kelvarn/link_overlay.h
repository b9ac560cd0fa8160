// CLinkOverlay: a small local road graph that ties positions off the road network to it. It holds a
// working set of directed links (the roads near a position, each road stored once per direction) and a
// list of added items (points or polylines with an id), each snapped to its nearest links, with the
// least travel costs from each item to every link.
//
// Costs are travel times: a link's length in kilometres (flat-earth, see overlay_geometry.h) divided by
// its speed value. With a speed value of 1.0 for every link the costs are kilometres.
//
// Links and successors. Link L may continue onto link S when S starts where L ends (S.a == L.b), except
// onto L's own reverse copy (no U-turn at a node). The successor lists are derived by Rebuild; every
// operation that changes the set, order or ends of the links (AddLink, RemoveDuplicateLinks,
// ReverseLinks) marks them stale and the next Refresh rebuilds first. An optional junction rule
// (SetJunctionRule) further limits which successors the refresh may continue onto. Item attachments
// follow the links through every reordering; their costs are recomputed by the next Refresh.
//
// Direction byte of a link: 127 may be driven; 252 is the reverse copy of a one-way road. When bit 7 is
// set, bits 0 and 1, 2 and 5, 3 and 4 are pairs of permissions that change places when the link is
// reversed; such a link may be driven only when bits 0 and 1 are both set (so 252 never is).
// ApplySegmentFlags sets bit 7, bits 0 and 1 together from the road edit's permission for the link's own
// direction, bits 2-3 from that direction's turn bits and bits 4-5 from the other direction's.
//
// Indexes are 32-bit positions in Links() and in the item list; -1 is "none". Nothing holds a pointer
// into a vector. Runs on the caller's thread; no locks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <kelvarn/road_edits.h>
#include <sarnex/sarnex.h>

namespace kelvarn {

class CRetrievedNetwork;
struct RetrievedRoad;

inline constexpr uint8_t kOverlayDrivable = 127;
inline constexpr uint8_t kOverlayOneWayReverse = 252;
inline constexpr uint8_t kOverlayFlagged = 0x80;
inline constexpr double kOverlayNoCost = 1.0e100;
// Name-change penalty of the refresh (in the cost unit), charged only when the speed value of the link
// left exceeds this bound (time costs; distance costs use 1.0 and pay no penalty).
inline constexpr double kOverlayNameChangeCost = 0.002;
inline constexpr double kOverlayPenaltySpeedBound = 1.0000000000000002;

// One link passed by an item's way (after Update): the link's class and flags, its name, and the length
// in kilometres of the part of it that the way uses.
struct OverlayStep {
  uint32_t classFlags = 0;
  std::string name;
  double km = 0.0;
  int32_t link = -1;
};

struct OverlayLink {
  int32_t index = -1;  // place in Links(), set by Rebuild
  GP a, b;
  double speed = 1.0;
  std::string name;
  std::vector<GP> shape;             // points between A and B, A and B excluded
  std::vector<int32_t> successors;   // filled by Rebuild
  uint32_t classFlags = 0;           // low 4 bits: the road class
  uint8_t direction = kOverlayDrivable;
  int32_t reverse = -1;              // the link's own reverse copy (same road, other way), from Rebuild
  double length = 0.0;               // km along A, the shape points, B
};

// One point of an item snapped to a link: the item's point index and point, where it meets the link
// (segment k joins polyline points k and k+1, the nearest point `foot`), its distance from the link in
// km and the distance along the link from A in km.
struct OverlayEntry {
  int32_t pointIndex = 0;
  GP point;
  int32_t segment = 0;
  GP foot;
  double offset = 0.0;
  double along = 0.0;
};

struct OverlayGroup {
  int32_t link = -1;
  std::vector<OverlayEntry> entries;  // sorted by `along`
};

struct OverlayItem {
  std::vector<OverlayGroup> groups;
  uint32_t id = 0;
  std::vector<GP> points;  // the added points; after Update the points of the way to the node
  // Per link of the overlay (valid while `fresh`): least cost, attached flag, predecessor link.
  std::vector<double> cost;
  std::vector<uint8_t> attached;
  std::vector<int32_t> predecessor;
  bool fresh = false;
  std::vector<OverlayStep> steps;  // filled by Update
};

class CLinkOverlay {
 public:
  // No links, no items, next id 0.
  void Clear();
  // Removes every item; links and the next id stay.
  void ClearItems() { items_.clear(); }

  // The roads of the rectangle from the retrieved network (its overlay retrieval): speed value km/h when
  // timeCost, 1.0 otherwise (costs then kilometres). Clears the overlay first; then removes duplicate
  // links and rebuilds. False, with no links, when the retrieval failed (e.g. more than 30000 roads).
  bool LoadArea(CRetrievedNetwork& net, const geoPoint& c1, const geoPoint& c2, bool timeCost);

  // Appends the road as two links, A to B (127) and B to A (127, or 252 when oneWay). 0 (nothing added)
  // when the speed value is not greater than 0 or A equals B, else 1.
  int32_t AddLink(const GP& a, const GP& b, double speed, const std::string& name, const std::vector<GP>& shape,
                  uint32_t classFlags, bool oneWay);
  int32_t AddLink(const GP& a, const GP& b, double speed, const std::string& name, std::vector<GP>&& shape,
                  uint32_t classFlags, bool oneWay);
  // AddLink of a retrieved road: class and flags from its class byte, one-way when its direction code
  // (the low 2 bits of the direction byte) is 1 or 2.
  int32_t AddRoad(const RetrievedRoad& road, double speed);
  // Of links with equal A and equal B only the one with the least travel time stays (the first on a tie).
  void RemoveDuplicateLinks();
  // Sorts the links by B, then A, numbers them, derives successors and reverse copies.
  void Rebuild();
  // Direction bytes from road edits whose A and B are a link's ends (see above). Run before ReverseLinks.
  void ApplySegmentFlags(const std::vector<RoadEdit>& edits);
  // Every link's A and B change places (shape reversed, permission pairs swapped); for a backward search.
  void ReverseLinks();

  // AddItem of one point, then Refresh; returns the item's id.
  uint32_t AddPoint(const GP& p);
  // Appends an item with the next id, snapped to its nearest links (no refresh); returns the id.
  uint32_t AddItem(const std::vector<GP>& points);
  // Least costs of every item whose costs are not current (label-correcting over a work queue).
  void Refresh();
  // A junction rule the refresh asks before continuing from a link onto a successor (from, to in search
  // order; reversed links for a backward search); empty allows every successor. Setting it makes every
  // item's costs stale. Clear keeps it.
  using JunctionRule = std::function<bool(const OverlayLink& from, const OverlayLink& to)>;
  void SetJunctionRule(JunctionRule rule) {
    junctionRule_ = std::move(rule);
    StaleItems();
  }
  // Index of the item with this id, -1 when absent.
  int32_t FindItem(uint32_t id) const;
  void RemoveItem(int32_t item);

  // Indexes, in link order, of every link within 0.001 km of the least distance to p; empty when none.
  std::vector<int32_t> FindNearestLinks(const GP& p) const;
  // Links, in link order, starting at the node nearest p among the link starts in the 3 x 3 cells of
  // 512 units around p.
  std::vector<int32_t> LinksAtNode(const GP& p) const;
  // The same into *out (its memory reused).
  void LinksAtNode(const GP& p, std::vector<int32_t>* out) const;
  // Least cost from the item to the node nearest `nodePoint` (LinksAtNode): 0 with *cost and *link (the
  // link at the node that gave it) when reached, -1 otherwise. Over the links that start at the node, the
  // least of: a link reached through a predecessor, its stored cost less its own part (so a change of
  // name onto it counts); a link the item is attached to, the travel time from the attachment to the
  // node on its reverse copy, when that copy may be driven (a stop on a one-way street reaches only the
  // node ahead). Needs a Refresh after the last change (AddPoint refreshes).
  // *arrival (optional) is the last link of that way, the one that ends at the node.
  int32_t CostToNode(int32_t item, const GP& nodePoint, double* cost, int32_t* link, int32_t* arrival = nullptr) const;
  // Replaces the item's points by its way to the node nearest `position` (its point, the point where it
  // meets its first link, that link's points on to its end, the following links' points, the node;
  // repeated points once) and its steps by the links passed with the kilometres used of each; false
  // (item unchanged) when the node cannot be reached.
  bool Update(int32_t item, const GP& position);

  const std::vector<GP>& ItemPoints(int32_t item) const;
  const std::vector<OverlayStep>& ItemSteps(int32_t item) const;
  const std::vector<OverlayLink>& Links() const { return links_; }
  const std::vector<OverlayItem>& Items() const { return items_; }
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  uint32_t NextId() const { return nextId_; }
  void SetNextId(uint32_t id) { nextId_ = id; }

  // Whether a link may be driven (see the direction byte above).
  static bool Drivable(const OverlayLink& l);
  // Travel time of the whole link.
  static double LinkTime(const OverlayLink& l) { return l.length / l.speed; }

 private:
  struct Reach {
    double cost = kOverlayNoCost;
    int32_t link = -1;
    bool viaReverse = false;  // the way ends on the reverse copy of `link` (attachment to node)
  };
  void Reorder(const std::vector<int32_t>& order);
  std::vector<int32_t> EndOrder() const;
  void Snap(OverlayItem& item) const;
  void RefreshItem(OverlayItem& item) const;
  Reach BestAtNode(const OverlayItem& item, const GP& nodePoint) const;
  const OverlayEntry* FirstEntry(const OverlayItem& item, int32_t link) const;
  const OverlayEntry* LastEntry(const OverlayItem& item, int32_t link) const;
  void StaleItems();

  std::vector<OverlayLink> links_;
  std::vector<OverlayLink> spare_;  // Reorder's second list (empty between calls, its memory kept)
  std::vector<OverlayItem> items_;
  uint32_t nextId_ = 0;
  bool built_ = false;
  JunctionRule junctionRule_;
  // Link starts sorted by point (y, then x), for successor and node lookups; valid while built_.
  std::vector<std::pair<GP, int32_t>> starts_;
  // The same starts keyed by node cell row, then x ((row << 32) | x), for LinksAtNode; valid while built_.
  std::vector<std::pair<uint64_t, int32_t>> cellStarts_;
  // Working lists whose memory is kept from call to call: Rebuild's keyed starts, LinksAtNode's starts
  // near the point, BestAtNode's links at the node.
  std::vector<std::pair<uint64_t, int32_t>> keyedStarts_;
  mutable std::vector<int32_t> nearStarts_, atNode_;
};

}  // namespace kelvarn
