// The road-following pass over a found leg: each step is laid again onto the host's roads that carry
// its name. For every step the roads of the step's rectangle (with a margin) are retrieved, a chain of
// links sharing a name alternative with the step is searched from a link beginning near the step's
// start to a link ending near its end, and on success the step's shape between its start and end
// becomes the points of that chain. The step's length and time stay as the search found them; only
// the shape changes.
//
// Near: the two points' 512-unit grid cells differ by at most 1 in x and in y.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kelvarn/link_network.h>
#include <kelvarn/route_leg.h>
#include <kelvarn/route_state.h>

namespace kelvarn {

inline constexpr uint32_t kFollowStartLinks = 5;      // candidates beginning near a step's start
inline constexpr uint32_t kFollowBranches = 10;       // links continuing a chain, per junction
inline constexpr uint32_t kFollowMaxDepth = 500;      // links on the chain
inline constexpr uint32_t kFollowNodeBudget = 10000;  // links pushed per candidate search
inline constexpr uint32_t kFollowMinMargin = 512;     // least margin of a step's road load

// Whether two points lie in the same or neighbouring 512-unit cells in x and in y.
bool NearInCells(const geoPoint& a, const geoPoint& b);

// Counters of the last pass, for tests and measurements.
struct RoadFollowStats {
  uint32_t steps = 0;          // steps looked at
  uint32_t relaid = 0;         // steps whose shape was replaced
  uint32_t failedLoads = 0;    // steps whose road load failed (kept as they were)
  uint32_t searches = 0;       // candidate searches run
  uint32_t pushes = 0;         // links pushed onto chains, all searches
  uint32_t mostPushes = 0;     // the most links pushed by one candidate search
  uint32_t budgetStops = 0;    // candidate searches ended by the node budget
};

class CRoadFollower {
 public:
  // The pass loads roads into net (its link store is replaced at every step) and reports progress
  // through the state's call-back.
  CRoadFollower(RouteStateContainer* state, CRetrievedNetwork* net) : state_(state), net_(net) {}

  // Runs the pass over the leg. Progress runs from half the leg's share to its end. False only when
  // the stop-requested flag is set at a step (the caller reports status 1); a step whose road load
  // fails, or for which no chain is found, keeps its shape, and the network's failure status is not
  // passed on.
  bool FollowNamedRoads(RouteLeg* leg);

  const RoadFollowStats& Stats() const { return stats_; }
  // The links a single candidate search may push before it gives up (at least 1).
  void SetNodeBudget(uint32_t n) { budget_ = n == 0 ? 1 : n; }

 private:
  struct Entry {
    uint32_t link;
    bool forward;  // travelled from A to B
  };
  // One step: false when it was left as it was.
  bool FollowStep(RouteLeg* leg, size_t index);
  // Forgets the names and marks of the links loaded before.
  void ResetLinks();
  // The link's name as the network gives it, asked once per load.
  const std::string& LinkName(uint32_t link);
  // Depth-first search from the chain's first link toward the target; on success chain_ holds the
  // links in travel order.
  bool FollowRoad(const geoPoint& target, const std::string& name);
  // Links continuing from the far end of e, sorted by the planar distance of their far end to target.
  std::vector<Entry> Continuations(const Entry& e, const geoPoint& target, const std::string& name);
  std::vector<geoPoint> ChainPoints() const;
  // The chain's top: pushed links are marked entered (in their direction) and on the chain.
  void Push(const Entry& e);
  void Pop();
  static constexpr uint8_t kOnChain = 4;
  static uint8_t Bit(const Entry& e) { return e.forward ? 1 : 2; }

  RouteStateContainer* state_;
  CRetrievedNetwork* net_;
  uint32_t budget_ = kFollowNodeBudget;
  RoadFollowStats stats_;
  std::vector<std::string> names_;  // link names as the network gives them, where named_ is set
  std::vector<uint8_t> named_;
  std::vector<uint32_t> atA_, atB_;  // Continuations' links with an end at the junction
  std::vector<uint8_t> visited_;  // per link: bit 0 entered forward, bit 1 backward, bit 2 on the chain
  std::vector<Entry> chain_;
};

}  // namespace kelvarn
