// A calculated route: legs (one per pair of consecutive stops), each with its steps (one road stretch
// of one name and road type) and its shape points; the passes that assemble a leg from a found path,
// finish its steps and number steps and shape points route-wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kelvarn/connectivity_search.h>
#include <kelvarn/local_search.h>

namespace kelvarn {

inline constexpr uint32_t kNoReference = 0xFFFFFFFFu;
inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

struct RouteStep {
  uint32_t timeBefore = 0;      // seconds of the route's earlier steps
  uint32_t distanceBefore = 0;  // metres of the route's earlier steps
  uint32_t reference = kNoReference;
  geoPoint point{};
  uint32_t length = 0;  // metres
  uint32_t time = 0;    // seconds
  uint32_t attribute = 0;
  uint32_t attribute2 = 0;
  uint32_t firstShape = 0, lastShape = 0;  // leg-relative
  uint8_t roadType = 0;
  int8_t heading = -1;
  std::string name;
  uint32_t source = 0;
};

struct RouteLeg {
  uint32_t direction = 0;
  uint8_t mode = 0;
  geoPoint start{}, end{};
  uint32_t startStopByte = 0, endStopByte = 0;
  uint8_t startFlag = 0, endFlag = 0;
  int32_t progressBase = 0, progressSpan = 0;
  uint32_t band = 1;
  double localWeight = 0.05, connectivityWeight = 0.03125;
  uint32_t firstStep = 0, lastStep = 0, firstShape = 0, lastShape = 0;
  uint32_t timeAtStart = 0, distanceAtStart = 0;
  std::vector<RouteStep> steps;
  std::vector<geoPoint> shape;
  int32_t previous = -1;  // index of the leg before it
  int32_t searchKind = -1;  // 2 short-leg search, 3 long-leg search
  LegArrival arrival;
  double straightLength = 0;  // metres between the two stops (long legs)
  // Step and shape counts when the joining direction (2) was entered: a stored part lands there.
  uint32_t junctionSteps = 0, junctionShape = 0;

  void MarkJunction() {
    junctionSteps = static_cast<uint32_t>(steps.size());
    junctionShape = static_cast<uint32_t>(shape.size());
  }

  void SetDistanceBand(uint32_t b) {
    band = b;
    localWeight = b * 0.05;
    connectivityWeight = b * 0.03125;
  }
};

// Distance band of a leg's straight-line length in metres: 1-4.
uint32_t DistanceBand(uint32_t metres);

// Appends the local searcher's path to the leg: steps by the new-step rule, the first and last links
// only from and up to the snapped stops, shape points in travel order.
void BuildLocalPath(const CLocalSearch& search, CLinkNetwork& net, const RouteStateContainer& state, RouteLeg* leg);
// The new-step rule: whether a link of this name, road type and attribute starts a new step after the
// current one (with the merge option off, every link does).
bool StartsNewStep(const RouteStateContainer& state, bool haveStep, uint32_t attribute, const std::string& name,
                   uint8_t type, const std::string& currentName, uint8_t currentType);
// Inserts the connectivity searcher's found path into a leg in the joining direction, at the junction
// (the counts MarkJunction kept), in travel order: one step per run of links by the new-step rule, the
// lengths in metres of the stored network. False when the path has no link.
bool BuildConnectivityPath(const CConnectivitySearch& search, CFileNetwork& net, const RouteStateContainer& state,
                           RouteLeg* leg);
// Step times (always) and, with the merge option on, the merging of name runs; answers the steps removed.
uint32_t FinishLeg(RouteLeg* leg, const RouteStateContainer& state);

// The displayed name of a name with alternatives: "A|B|C" -> "A (B|C)".
std::string ComposeAlternateName(const std::string& name);
// Heading sector 0-7 (0 west, 2 north, 4 east, 6 south) from p1 to p2.
int HeadingSector(const geoPoint& p1, const geoPoint& p2);

struct RouteTotals {
  uint32_t distance = 0, time = 0, shapePoints = 0, steps = 0;
};
// Numbers steps and shape points route-wide with running times, distances and headings.
RouteTotals PrepareRouteResult(std::vector<RouteLeg>* legs);

// Merges the legs around pass-through stops (a leg whose end stop carries its flag) into one: the next
// leg's first step is folded into this leg's last step (or appended when this leg has none), its other
// steps and its shape follow, and the route-wide indexes and step references are renumbered.
// Updates *totals (one step fewer per fold).
void MergeLegSteps(std::vector<RouteLeg>* legs, RouteTotals* totals);

// The i-th "|"-separated alternative of a name (0-based), or "" when there are fewer.
std::string NamePart(const std::string& name, int i);
// Whether two names denote the same road: b empty and a "Local Road", or an alternative in common.
bool NamesShareAlternative(const std::string& a, const std::string& b);
// Straight distance of two packed points taken as plain numbers.
double PlanarDistance(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);

}  // namespace kelvarn
