// The connectivity search: a weighted best-first search over the stored connectivity network (keys are
// node numbers) from every node of a start map of transition nodes to the nodes of a target map, each
// entry carrying the local cost that reaches it from the leg's stop. The long-leg search fills the
// maps; the best total (cost at a target node + that target's remaining cost) wins. Between the link
// that reached a node and each link leaving it the class-1/5 junction rule applies (JunctionAllowed), and
// likewise at the transition nodes between the stored links and the local ways' links.
//
// Records are keyed by node, as a node's onward links do not depend on how it was reached, except where
// a turn is refused there. A search that reaches no target after a turn was refused somewhere (by the
// junction rule, a turn restriction of the road edits, or a target's local link) runs again, splitting
// the nodes that refused: there each arrival by a stored link is a state of its own (a split key of the
// record store), so that a closed first arrival does not hide a later one that may take the refused
// turn. Nodes found refusing during that second pass are split from then on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <kelvarn/local_search.h>
#include <kelvarn/network_access.h>

namespace kelvarn {

inline constexpr uint32_t kStatusNoTransition = 14;
inline constexpr uint32_t kTargetPopLimit = 1000;

struct TransitionNode {
  uint32_t node = 0;
  geoPoint point{};         // the stored node's position
  geoPoint reachedPoint{};  // the local graph's point where the local path to the node ends
  double localCost = 0;  // metres (mode 0) or local cost units from the stop to this node
  // The local way's link at the node (the start side's last link, the end side's first): the junction
  // rule applies between it and the stored link the search leaves (start) or reaches (end) the node on.
  bool hasLocalLink = false;
  uint8_t localClass = 0;
  std::string localName;
  uint32_t cost = 0;     // converted: the seed cost, or the remaining cost of a target
  bool reached = false;
  uint32_t best = UINT32_MAX;  // least cost at the node + remaining cost
  uint32_t bestRecord = kNoRecord;
};

class CConnectivitySearch {
 public:
  CConnectivitySearch(RouteStateContainer* state, CFileNetwork* network, CNetworkRecordCache* store);

  std::map<uint32_t, TransitionNode>& StartMap() { return starts_; }
  std::map<uint32_t, TransitionNode>& TargetMap() { return targets_; }

  // True when a target was reached; the path then runs from a start node to the winning target.
  bool RunSearch(SearchLeg* leg);
  uint32_t Status() const { return status_; }
  // Nodes of the found path from its root (a start node) to the goal; empty when the goal is a seed.
  const std::vector<uint32_t>& PathNodes() const { return path_; }
  // For each node of the path after the first, the index of the link that reached it among the links of
  // the node before it.
  const std::vector<uint32_t>& PathLinkIndexes() const { return pathTags_; }
  const TransitionNode* Winner() const { return winner_; }
  uint32_t Pops() const { return pops_; }
  void SetPopLimit(uint32_t n) { popLimit_ = n; }

  void BindLeg(SearchLeg* leg) { leg_ = leg; }
  // Cost of a link of `len` length units, before the parent's cost; halve is set for a mode-2 flagged link.
  uint32_t EdgeCost(uint8_t classByte, uint8_t flagByte, uint32_t len, bool* halve) const;
  // The heuristic h for a straight-line distance in length units.
  uint32_t Heuristic(uint32_t distance) const;
  // A start or target entry's local cost converted to connectivity cost units.
  uint32_t ConvertLocalCost(double localCost) const;

 private:
  bool RunPass(SearchLeg* leg);
  bool Prepare();
  bool Seed();
  bool Expand(uint32_t current);
  bool IsGoal(uint32_t current, bool* goOn);
  bool PickWinner();
  // Whether the node of a record is a marked junction (JunctionMarked); asked once per node and search.
  bool NodeMarked(const SearchNode& record);
  // Whether the junction rule lets the record's stored link go on onto the target's local link.
  bool ReachesTarget(const SearchNode& record, const TransitionNode& target);
  bool Finish(bool ok);
  // The node number of a record key (a split key names an arrival).
  uint32_t NodeOf(uint32_t key) const { return (key & kSplitKeyBit) == 0 ? key : arrivals_[key & ~kSplitKeyBit]; }
  // A copy of a record with its key as a node number, for the network.
  SearchNode Decoded(uint32_t record) const;
  void SplitNode(uint32_t node);
  // The key of an arrival at a node from `from` by the link of index `linkIndex` among from's links.
  uint32_t ArrivalKey(uint32_t node, uint32_t from, uint32_t linkIndex);

  RouteStateContainer* state_;
  CFileNetwork* net_;
  CNetworkRecordCache* store_;
  SearchLeg* leg_ = nullptr;
  std::map<uint32_t, TransitionNode> starts_, targets_;
  uint32_t status_ = 0;
  bool seeded_ = false;
  bool roomLeft_ = true;
  bool override_ = false;
  uint32_t pending_ = kNoRecord;  // a node whose expansion the store interrupted
  uint32_t popLimit_ = kTargetPopLimit;
  uint32_t sinceNewTarget_ = 0;
  size_t reachedTargets_ = 0;  // targets reached since Seed (IsGoal counts them instead of walking the map)
  uint32_t pops_ = 0;
  std::vector<uint32_t> path_;
  std::vector<uint32_t> pathTags_;
  const TransitionNode* winner_ = nullptr;
  std::unordered_map<uint32_t, bool> marked_;  // node -> a marked junction (JunctionMarked), per search
  bool splitting_ = false;                      // arrivals at split nodes get split keys
  std::vector<bool> split_;                     // per node: refused a turn (sized at the first refusal)
  std::vector<uint32_t> arrivals_;              // split key index -> node
  std::unordered_map<uint64_t, uint32_t> arrivalIndex_;  // (from node, link index) -> split key index
};

}  // namespace kelvarn
