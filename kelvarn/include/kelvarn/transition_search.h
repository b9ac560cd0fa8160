// The searcher of one stop side of a long leg (side 2 the start side, 3 the end side). Around its stop it
// builds a local road graph (an overlay of the host's roads of a box) and collects the stored network's
// nodes that the local graph reaches as transition nodes, each with the local cost of reaching it; the
// box grows until enough of them are reached. After the long-leg search has chosen the transition node at
// which this side's part of the leg ends (the end entry), BuildPath appends that local path to the leg.
//
// The start side searches forward from its stop; the end side searches backward over reversed links, so
// its local costs are those of travelling from each node to the stop.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include <kelvarn/connectivity_search.h>
#include <kelvarn/link_overlay.h>
#include <kelvarn/local_search.h>
#include <kelvarn/route_leg.h>

namespace kelvarn {

inline constexpr uint32_t kFirstTransitionHalf = 305710;
inline constexpr uint32_t kLargestTransitionHalf = 4891360;
inline constexpr uint32_t kDefaultMinPossibleTransitions = 15;
inline constexpr uint32_t kDefaultMinActualTransitions = 3;
inline constexpr uint32_t kStoredLinkCandidateLimit = 200;

class CTransitionSearch : public CLocalSearch {
 public:
  CTransitionSearch(RouteStateContainer* state, CRetrievedNetwork* network, CFileNetwork* connectivity,
                    CNetworkRecordCache* store, uint32_t side);
  // The local graph's junction rule refers to this searcher: not copied.
  CTransitionSearch(const CTransitionSearch&) = delete;
  CTransitionSearch& operator=(const CTransitionSearch&) = delete;
  uint32_t Side() const { return side_; }
  CFileNetwork* ConnectivityNetwork() const { return connectivity_; }

  // The minimum counts of collected (possible) and reached (actual) transition nodes; values outside
  // 1..49 are refused and leave the count as it was.
  bool SetMinPossible(uint32_t n);
  bool SetMinActual(uint32_t n);
  uint32_t MinPossible() const { return minPossible_; }
  uint32_t MinActual() const { return minActual_; }
  // With the route-result pass on, this side's progress shares are halved.
  void SetResultPassShares(bool on) { resultPass_ = on; }

  // Collects into *map; true when at least one transition node was collected. CollectStatus tells the
  // outcome: 0 success, 1 cancelled, 10 none found, 11 the road retrieval failed.
  bool CollectTransitionNodes(const RouteLeg& leg, std::map<uint32_t, TransitionNode>* map, bool forward);
  uint32_t CollectStatus() const { return status_; }

  void SetEndEntry(const TransitionNode& entry) { endEntry_ = entry; }
  const TransitionNode& EndEntry() const { return endEntry_; }
  // Appends the local path between the stop and the end entry's reached point at the end of the leg's
  // steps and shape, in travel order; the step lengths are trunc(km x 1000.0) metres. Remembers the shape
  // index of the junction (the start side's last point, the end side's first). False without a path.
  bool BuildPath(RouteLeg* leg);
  int32_t JunctionIndex() const { return junction_; }

  // Test hooks: every pass of the last collection (the box half-size, the possible minimum in force, the
  // nodes collected in the box, whether the roads were loaded), the actual minimum the collection ended
  // with, and the local graph.
  struct Pass {
    uint32_t half = 0;
    uint32_t possibleMin = 0;
    uint32_t collected = 0;
    bool loaded = false;
  };
  const std::vector<Pass>& Passes() const { return passes_; }
  uint32_t ActualMinimumUsed() const { return actualUsed_; }
  const CLinkOverlay& Overlay() const { return overlay_; }
  uint32_t StopItem() const { return item_; }

 protected:
  bool Prepare() override { return false; }
  bool SameLinkRoute() override { return false; }
  bool Widen() override { return false; }

 private:
  // The roads of the box into the local graph with the route state's road edits that have an end in
  // it; reversed for the end side. False when the retrieval failed.
  bool LoadBox(bool forward, const uint32_t box[4], bool timeCost);
  void Checkpoint(const RouteLeg& leg, double share);
  // The stored node nearest the step's first point within one 512-unit cell (0 where none), and its
  // second word on a class-1/5 step.
  void StepAttributes(const geoPoint& p, uint8_t roadType, RouteStep* step);

  RouteStateContainer* state_;
  CRetrievedNetwork* retrieved_;
  CFileNetwork* connectivity_;
  uint32_t side_;
  CLinkOverlay overlay_;
  uint32_t item_ = 0;
  bool haveItem_ = false;
  bool timeCost_ = false;
  geoPoint centre_{};
  uint32_t minPossible_ = kDefaultMinPossibleTransitions;
  uint32_t minActual_ = kDefaultMinActualTransitions;
  uint32_t actualUsed_ = kDefaultMinActualTransitions;
  bool resultPass_ = true;
  uint32_t status_ = 0;
  TransitionNode endEntry_;
  int32_t junction_ = -1;
  std::vector<Pass> passes_;
  std::unordered_map<uint64_t, bool> marked_;  // junction point -> marked (JunctionMarked), per collection
};

}  // namespace kelvarn
