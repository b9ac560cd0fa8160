// The short-leg search: a weighted best-first search of the A* kind over the roads that the host's data
// drivers deliver for a box around the leg. States are links (key = link index) with their entry side
// as tag; both directions of a link share one open and one closed mark. Where a turn is refused that
// sharing can lose a route (the way back to the junction runs over links closed in the other direction),
// so a pass that refused a turn and found nothing is searched again with each direction of a link a
// state of its own (key = 2 x link + entry side - 1), and so are the run's later passes. The box grows
// 1.5-fold per pass until a target link is reached or the margin reaches its limit.
//
// Costs are unsigned 32-bit and wrap; in distance mode (0) a cost is whole metres, in the time modes
// 100 x metres / mph, shifted by the road type's preference in modes 2 and 3. The search is a heuristic:
// nothing guarantees a least-cost route (the estimates are inflated, the name-change credit and the
// mode-2 halving make edge costs non-monotone, and closed links are never reopened).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kelvarn/geometry.h>
#include <kelvarn/link_network.h>
#include <kelvarn/record_cache.h>

namespace kelvarn {

// Route statuses a search leaves behind.
inline constexpr uint32_t kStatusOk = 0;
inline constexpr uint32_t kStatusCancelled = 1;
inline constexpr uint32_t kStatusNoStartLink = 6;
inline constexpr uint32_t kStatusNoTargetLink = 7;
inline constexpr uint32_t kStatusSeededNoRoute = 10;
inline constexpr uint32_t kStatusNoRoadsSeeded = 11;
inline constexpr uint32_t kStatusStoreSizing = 13;
inline constexpr uint32_t kMaxLocalMargin = 4891360;

// Ends a search run: undoes the mode-3 preference override when it is in force; a success sets the
// status to 0. Answers ok.
bool EndSearch(RouteStateContainer* state, bool ok, bool* override, uint32_t* status);

// How the previous leg arrived, for seeding the next one at a via stop.
struct LegArrival {
  bool valid = false;
  bool onClass15 = false;
  bool atSecondNode = false;  // the goal link was left at its B end (entered at A)
  geoPoint linkA{}, linkB{};  // the arrival link, by its two end points
};

struct SearchLeg {
  geoPoint start{}, end{};
  uint8_t mode = 0;  // 0 distance, 1 time, 2 and 3 time weighted by preferences
  double localWeight = 0.05;
  double connectivityWeight = 0.03125;
  int32_t progressBase = 0;
  int32_t progressSpan = 100;
  LegArrival previous;
  // Filled by a successful search.
  LegArrival arrival;
};

// One link of a found path, in travel order.
struct PathLink {
  uint32_t link = 0;
  uint8_t side = 1;  // 1 travelled A to B, 2 B to A
};

class CLocalSearch {
 public:
  CLocalSearch(RouteStateContainer* state, CRetrievedNetwork* network, CNetworkRecordCache* store);
  virtual ~CLocalSearch() = default;

  // An overlay path in force: every search runs over the roads of this rectangle only, without
  // widening (a search that finds nothing there ends with status 10).
  void SetOverlayPath(const geoPoint& c1, const geoPoint& c2);
  void ClearOverlayPath() { overlay_ = false; }
  bool OverlayPath() const { return overlay_; }

  // Runs the search for the leg; true when a path was found. The status tells why not.
  bool RunSearch(SearchLeg* leg);
  uint32_t Status() const { return status_; }

  // The found path: links in travel order (the first and the last partly travelled, from the snapped
  // start and up to the snapped end), the two attachments, and the cost of the goal.
  const std::vector<PathLink>& Path() const { return path_; }
  const Attachment& StartAttachment() const { return startAt_; }
  const Attachment& EndAttachment() const { return endAt_; }
  uint32_t GoalCost() const { return goalCost_; }
  bool SameLink() const { return sameLink_; }

  // The leg the cost functions read (RunSearch binds it too).
  void BindLeg(SearchLeg* leg) { leg_ = leg; }
  // Local cost of entering a link of `len` metres from a parent link (null at a seed); halve is set in
  // mode 2 for a flagged link.
  uint32_t EdgeCost(const NetLink& link, uint32_t len, const NetLink* parentLink, uint32_t parentCost) const;
  uint32_t Estimate(const NetLink& link, uint32_t cost, uint32_t distance) const;

  // Test hooks: the boxes of every pass, and the passes run.
  const std::vector<std::vector<uint32_t>>& Boxes() const { return boxes_; }

 protected:
  // The steps of RunSearch a derived searcher may replace.
  virtual bool Prepare();
  virtual bool SameLinkRoute();
  virtual bool Widen();

 private:
  int LoadArea();
  bool Seed();
  bool Finish(bool ok);
  void Relax(uint32_t fresh, uint32_t parent);
  // Relaxes and offers every neighbour of a record; false when the store ran out of records.
  bool ListNeighbours(uint32_t record);
  // The link of a record key, and the key of a link entered from a side.
  uint32_t LinkOf(uint32_t key) const { return directed_ ? key >> 1 : key; }
  uint32_t KeyOf(uint32_t link, uint8_t side) const { return directed_ ? 2 * link + (side == 2 ? 1 : 0) : link; }
  void BuildPath(uint32_t goal);
  // Metres from the attachment to the link's end in the travel direction of the given side.
  uint32_t PartialToExit(const Attachment& a, uint8_t side);
  const Attachment* TargetOf(uint32_t link) const;

  RouteStateContainer* state_;
  CRetrievedNetwork* net_;
  CNetworkRecordCache* store_;
  SearchLeg* leg_ = nullptr;
  uint32_t status_ = 0;
  uint32_t box_[4] = {0, 0, 0, 0};
  uint32_t margin_ = 0;
  bool seeded_ = false;
  bool roomLeft_ = true;
  bool override_ = false;
  bool overlay_ = false;
  geoPoint overlayC1_{}, overlayC2_{};
  std::vector<Attachment> starts_, targets_;
  std::vector<PathLink> path_;
  Attachment startAt_, endAt_;
  uint32_t goalCost_ = 0;
  bool sameLink_ = false;
  uint32_t pops_ = 0;
  MeasuredPoint target_;  // the leg's end, for the estimates
  std::vector<std::vector<uint32_t>> boxes_;
  bool directed_ = false;     // each direction of a link is a state of its own
  bool turnRefused_ = false;  // this pass refused a turn somewhere
};

}  // namespace kelvarn
