/*
 * Turns a list of stops into a route and answers questions about its steps and shape.
 * CalculateRoute makes one leg for each pair of neighbouring stops, searches them in order, then
 * numbers and merges the steps. A short leg uses the local road search; a long one joins local
 * paths at both ends through the stored network. The searchers share state_, which carries
 * options, progress and the stop request, and status_ holds the reason for a failure. The step and
 * shape getters read totals_ and legs_, so they need a finished calculation.
 */
#include <kelvarn/route_engine.h>

#include <kelvarn/geometry.h>
#include <sarnex/sarnex.h>

namespace kelvarn {

namespace {
constexpr int32_t kProgressThrottle = 25;

// What a searcher needs of a leg: its ends, mode, weights and share of the progress.
SearchLeg SearchLegOf(const RouteLeg& leg) {
  // The previous field isn't filled here, because it comes from another leg; SearchShortLeg sets
  // it.
  SearchLeg s;
  s.start = leg.start;
  s.end = leg.end;
  s.mode = leg.mode;
  s.localWeight = leg.localWeight;
  s.connectivityWeight = leg.connectivityWeight;
  s.progressBase = leg.progressBase;
  s.progressSpan = leg.progressSpan;
  return s;
}
}  // namespace

// The parts are wired by pointer and partly shared: local_ and connectivitySearch_ use one store,
// and local_ and startSide_ one set of retrieved roads. The two sides have separate stores, since
// both collect their nodes before either builds its path.
CRouteEngine::CRouteEngine(NetworkFileSystem* files)
    : state_(files),
      connectivity_(&state_),
      retrieved1_(&state_),
      retrieved2_(&state_),
      local_(&state_, &retrieved1_, &store1_),
      startSide_(&state_, &retrieved1_, &connectivity_, &store2_, 2),
      endSide_(&state_, &retrieved2_, &connectivity_, &store3_, 3),
      connectivitySearch_(&state_, &connectivity_, &store1_) {}

bool CRouteEngine::AddStop(uint32_t x, uint32_t y, uint8_t flag) {
  if (GetStopCount() >= kMaxStops) return false;
  stops_.push_back({x, y, 0, flag});
  return true;
}

bool CRouteEngine::GetStop(int32_t index, uint32_t* x, uint32_t* y, uint8_t* flag) const {
  if (x == nullptr || y == nullptr || flag == nullptr || index < 0 || index >= GetStopCount()) return false;
  const Stop& s = stops_[static_cast<size_t>(index)];
  *x = s.x;
  *y = s.y;
  *flag = s.flag;
  return true;
}

bool CRouteEngine::SetStopFlag(int32_t index, uint8_t flag) {
  if (index < 0 || index >= GetStopCount()) return false;
  stops_[static_cast<size_t>(index)].flag = flag;
  return true;
}

bool CRouteEngine::GetStopFlag(int32_t index, uint8_t* flag) const {
  if (flag == nullptr || index < 0 || index >= GetStopCount()) return false;
  *flag = stops_[static_cast<size_t>(index)].flag;
  return true;
}

bool CRouteEngine::RemoveStop(int32_t index) {
  if (index < 0 || index >= GetStopCount()) return false;
  // Later stops move down by one index. Existing legs stay as they are until the next
  // CalculateRoute.
  stops_.erase(stops_.begin() + index);
  return true;
}

bool CRouteEngine::OpenNetwork(const std::string& folder) {
  // Attachments are dropped before the network changes, as they are before a change of either
  // cache option.
  connectivity_.ClearAttachments();
  bool ok = state_.OpenNetwork(folder);
  status_ = ok ? 0 : 3;
  return ok;
}

void CRouteEngine::SetCacheOption(bool on) {
  connectivity_.ClearAttachments();
  state_.values().cacheOption = on;
}

void CRouteEngine::SetCacheOption2(bool on, int32_t value) {
  connectivity_.ClearAttachments();
  state_.values().cacheOption2 = on;
  state_.values().cacheOption2Value = value;
}

void CRouteEngine::GetCacheOption2(bool* on, int32_t* value) const {
  if (on) *on = state_.values().cacheOption2;
  if (value) *value = state_.values().cacheOption2Value;
}

void CRouteEngine::ResetResult() {
  totals_ = RouteTotals{};
  // cachedStep_ points into a leg's step vector, so it must be dropped whenever legs_ is rebuilt
  // or its steps are moved.
  cachedIndex_ = -1;
  cachedStep_ = nullptr;
}

// The checks at the top return before ResetResult, so a refused call sets status_ but keeps the
// previous result. Once past them the old totals are gone, and a leg that fails ends the whole
// calculation.
bool CRouteEngine::CalculateRoute(int16_t mode) {
  state_.SetReportInterval(kProgressThrottle);
  if (GetStopCount() < 2) {
    status_ = kStatusTooFewStops;
    return false;
  }
  const SearchValues& v = state_.values();
  if (!v.connectivitySearch && !v.localSearch) {
    status_ = kStatusNoSearch;
    return false;
  }
  if (v.connectivitySearch && !state_.NetworkOpen()) {
    status_ = kStatusNoNetwork;
    return false;
  }
  // The caller's mode numbers differ from the searchers': 2 becomes 3, 3 becomes 1, and any value
  // not listed, 1 included, becomes 2.
  switch (mode) {
    case 0: searchMode_ = 0; break;
    case 2: searchMode_ = 3; break;
    case 3: searchMode_ = 1; break;
    default: searchMode_ = 2; break;
  }
  ResetResult();
  status_ = 0;
  // Cleared here so that the damage test in the loop sees only records met by this calculation.
  state_.network().ClearDamage();
  state_.BeginProgress();
  BuildLegs();
  // -1 marks a leg not searched yet; the searches write 2 for local and 3 for long.
  legSearches_.assign(legs_.size(), -1);
  for (int32_t i = 0; i < static_cast<int32_t>(legs_.size()); ++i) {
    // With both searches enabled the length decides. Without the local search each leg goes the
    // long way, and forcedLocal_ overrides either case.
    bool longLeg = v.connectivitySearch && (!v.localSearch || IsLongLeg(i)) && !forcedLocal_;
    bool ok = longLeg ? SearchLongLeg(i) : SearchShortLeg(i);
    // A search that passed over a damaged record found its route, or none, around it: neither answer
    // holds.
    if (!state_.network().Damage().empty()) {
      status_ = kStatusNetworkDamaged;
      return false;
    }
    if (!ok) return false;
  }
  // Leg ends, then the route-wide numbering with running totals and headings.
  state_.legEnds().clear();
  for (size_t i = 0; i < legs_.size(); ++i) state_.legEnds()[static_cast<int32_t>(i)] = {legs_[i].start, legs_[i].start};
  // One entry more than there are legs: three stops make two legs and the keys 0, 1 and 2, the
  // last for the end of the route.
  if (!legs_.empty()) state_.legEnds()[static_cast<int32_t>(legs_.size())] = {legs_.back().end, legs_.back().end};
  totals_ = PrepareRouteResult(&legs_);
  // Pass-through stops: the leg-end map above keeps the legs as they were before merging.
  MergeLegSteps(&legs_, &totals_);
  cachedIndex_ = -1;
  cachedStep_ = nullptr;
  state_.EndProgress();
  return true;
}

// Each leg gets a share of the 0 to 100 progress in proportion to its straight distance, which is
// why the total is summed in a pass of its own. Legs of 3000 and 1000 get base 0 with span 75,
// then base 75 with span 25.
void CRouteEngine::BuildLegs() {
  legs_.clear();
  uint64_t total = 0;
  for (size_t i = 0; i + 1 < stops_.size(); ++i) {
    total += PointDistance(geoPoint{stops_[i].x, stops_[i].y}, geoPoint{stops_[i + 1].x, stops_[i + 1].y});
  }
  uint64_t before = 0;
  for (size_t i = 0; i + 1 < stops_.size(); ++i) {
    RouteLeg leg;
    // The first leg gets -1, which SearchShortLeg reads as having no leg before it.
    leg.previous = static_cast<int32_t>(i) - 1;
    leg.start = {stops_[i].x, stops_[i].y};
    leg.end = {stops_[i + 1].x, stops_[i + 1].y};
    leg.startStopByte = stops_[i].byte;
    leg.endStopByte = stops_[i + 1].byte;
    leg.startFlag = stops_[i].flag;
    leg.endFlag = stops_[i + 1].flag;
    uint32_t d = PointDistance(leg.start, leg.end);
    leg.SetDistanceBand(DistanceBand(d));
    // The total is zero when all stops coincide; the progress fields then keep their defaults
    // instead of dividing by zero.
    if (total != 0) {
      leg.progressBase = static_cast<int32_t>(static_cast<double>(before) * 100.0 / static_cast<double>(total));
      // The product needs 64 bits: from a distance of 42949673 on, d * 100 no longer fits in 32.
      // Rounding down can leave the spans summing to less than 100.
      leg.progressSpan = static_cast<int32_t>(uint64_t{d} * 100 / total);
    }
    leg.mode = static_cast<uint8_t>(searchMode_);
    before += d;
    legs_.push_back(std::move(leg));
  }
}

bool CRouteEngine::IsLongLeg(int32_t i) const {
  if (i < 0 || i >= static_cast<int32_t>(legs_.size())) return false;
  const RouteLeg& leg = legs_[static_cast<size_t>(i)];
  // A leg of exactly kLongLegMetres still counts as short.
  return PointDistance(leg.start, leg.end) > kLongLegMetres;
}

bool CRouteEngine::SearchShortLeg(int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(legs_.size())) return false;
  RouteLeg& leg = legs_[static_cast<size_t>(i)];
  leg.direction = 0;
  leg.searchKind = 2;
  if (static_cast<size_t>(i) < legSearches_.size()) legSearches_[static_cast<size_t>(i)] = 2;
  retrieved1_.SetSearchDirection(1);
  SearchLeg s = SearchLegOf(leg);
  // Legs are searched in ascending order, so the leg before this one is already finished and its
  // arrival can be handed on.
  if (leg.previous >= 0) s.previous = legs_[static_cast<size_t>(leg.previous)].arrival;
  if (local_.RunSearch(&s)) {
    leg.arrival = s.arrival;
    leg.steps.clear();
    leg.shape.clear();
    BuildLocalPath(local_, retrieved1_, state_, &leg);
    FinishLeg(&leg, state_);
    status_ = 0;
    return true;
  }
  status_ = local_.Status();
  const SearchValues& v = state_.values();
  // Only these statuses pass the leg to the long search, which then overwrites status_ and the
  // recorded search kind. Other failures stand, and a forced local route never falls back.
  bool fallback = status_ == 10 || status_ == 11 || status_ == 21 || status_ == kStatusTooManyRoads;
  if (fallback && v.connectivitySearch && !forcedLocal_) return SearchLongLeg(i);
  return false;
}

bool CRouteEngine::SetMinTransitionNodes(uint32_t possible, uint32_t actual) {
  // Both values are checked before either side is touched, so a refused call can't leave the two
  // sides with different limits.
  if (possible < 1 || possible > 49 || actual < 1 || actual > 49) return false;
  for (CTransitionSearch* side : {&startSide_, &endSide_}) {
    side->SetMinPossible(possible);
    side->SetMinActual(actual);
  }
  return true;
}

// Collects transition nodes around the start and around the end, each with its local cost. If the
// two sets share a node, the local paths meet there and the stored network isn't searched.
// Otherwise connectivitySearch_ links a start node to a target node, and the leg is put together
// from three parts. The parts are added to the same leg in turn, so they must be built in travel
// order.
bool CRouteEngine::SearchLongLeg(int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(legs_.size())) {
    status_ = kStatusNoSearch;
    return false;
  }
  if (static_cast<size_t>(i) < legSearches_.size()) legSearches_[static_cast<size_t>(i)] = 3;
  const SearchValues& v = state_.values();
  // Both searches are needed; a leg neither can take fails with its own status rather than whatever
  // the previous calculation left.
  if (!v.connectivitySearch || !v.localSearch) {
    status_ = kStatusNoSearch;
    return false;
  }
  RouteLeg& leg = legs_[static_cast<size_t>(i)];
  leg.searchKind = 3;
  leg.straightLength = geoDistance(leg.start, leg.end) * 1000.0;
  leg.direction = 1;
  leg.steps.clear();
  leg.shape.clear();
  status_ = kStatusOk;
  state_.SetStopRequested(false);
  // These maps belong to connectivitySearch_, so filling them also sets up its input. They still
  // hold the nodes of the last long leg until cleared.
  std::map<uint32_t, TransitionNode>& starts = connectivitySearch_.StartMap();
  std::map<uint32_t, TransitionNode>& targets = connectivitySearch_.TargetMap();
  starts.clear();
  targets.clear();
  startSide_.SetResultPassShares(resultPass_);
  endSide_.SetResultPassShares(resultPass_);

  startSide_.CollectTransitionNodes(leg, &starts, true);
  status_ = startSide_.CollectStatus();
  if (status_ != kStatusOk) return false;
  endSide_.CollectTransitionNodes(leg, &targets, false);
  status_ = endSide_.CollectStatus();
  if (status_ != kStatusOk) return false;

  // Both sides reach a common node: the two local paths meet there (the least summed local cost; the
  // first pair in node order on ties).
  const TransitionNode* commonStart = nullptr;
  const TransitionNode* commonEnd = nullptr;
  for (const auto& [node, s] : starts) {
    auto t = targets.find(node);
    if (t == targets.end()) continue;
    // The strict comparison keeps the lower node on a tie: node 7 at 30 + 50 stays ahead of node 9
    // at 40 + 40.
    if (commonStart == nullptr || s.localCost + t->second.localCost < commonStart->localCost + commonEnd->localCost) {
      commonStart = &s;
      commonEnd = &t->second;
    }
  }
  if (commonStart != nullptr) {
    startSide_.SetEndEntry(*commonStart);
    endSide_.SetEndEntry(*commonEnd);
    // The start side must come first, and the short circuit skips the end side when it fails.
    if (!startSide_.BuildPath(&leg) || !endSide_.BuildPath(&leg)) {
      status_ = kStatusSeededNoRoute;
      return false;
    }
    FinishLeg(&leg, state_);
    status_ = kStatusOk;
    return true;
  }

  // The stored network between the two maps, over its lengths in stored units while the search runs.
  SearchLeg s = SearchLegOf(leg);
  connectivity_.SetMetres(false);
  bool found = connectivitySearch_.RunSearch(&s);
  // Metres are restored before any return, so a failed search can't leave the shared connectivity_
  // in stored units for the code that uses it next.
  connectivity_.SetMetres(true);
  status_ = connectivitySearch_.Status();
  if (!found || status_ != kStatusOk || connectivitySearch_.Winner() == nullptr) {
    // A search that ends without a route or winner but reports kStatusOk gets a failure status
    // here, so that false is never paired with success.
    if (status_ == kStatusOk) status_ = kStatusNoTransition;
    return false;
  }
  const std::vector<uint32_t>& path = connectivitySearch_.PathNodes();
  uint32_t goal = connectivitySearch_.Winner()->node;
  // An empty path means the winner is itself a start node, so the goal also serves as the root.
  uint32_t root = path.empty() ? goal : path.front();
  auto s0 = starts.find(root);
  auto t0 = targets.find(goal);
  if (s0 == starts.end() || t0 == targets.end()) {
    status_ = kStatusNoTransition;
    return false;
  }
  startSide_.SetEndEntry(s0->second);
  endSide_.SetEndEntry(t0->second);

  // Start-side part, stored part at the junction, end-side part: in travel order.
  if (!startSide_.BuildPath(&leg)) {
    status_ = kStatusSeededNoRoute;
    return false;
  }
  // The direction changes and the junction is marked after the start side is in and before the
  // stored part is added; moving either line would put the boundary elsewhere.
  leg.direction = 2;
  leg.MarkJunction();
  BuildConnectivityPath(connectivitySearch_, connectivity_, state_, &leg);
  if (!endSide_.BuildPath(&leg)) {
    status_ = kStatusSeededNoRoute;
    return false;
  }
  // The shapes meet exactly at the junctions: the stored part starts at the start side's last point and
  // ends at the end side's first.
  int64_t count = static_cast<int64_t>(leg.shape.size());
  int64_t j = startSide_.JunctionIndex(), k = endSide_.JunctionIndex();
  // With 10 points, j = 3 and k = 7, point 4 takes the value of point 3 and point 6 that of point
  // 7. The bounds skip a negative index or a missing neighbour, and the signed count keeps count -
  // 2 from wrapping on an empty shape.
  if (j >= 0 && j <= count - 2) leg.shape[static_cast<size_t>(j + 1)] = leg.shape[static_cast<size_t>(j)];
  if (k >= 1 && k <= count - 1) leg.shape[static_cast<size_t>(k - 1)] = leg.shape[static_cast<size_t>(k)];

  if (resultPass_) {
    // The route-result pass: each step laid onto the host's roads of its name.
    bool carriedOn = roadFollowing_ ? roadFollowing_(&leg) : FollowNamedRoads(i);
    if (!carriedOn || state_.StopRequested()) {
      status_ = kStatusCancelled;
      return false;
    }
  }
  FinishLeg(&leg, state_);
  status_ = kStatusOk;
  return true;
}

bool CRouteEngine::SetOverlayPath(const geoPoint& c1, const geoPoint& c2) {
  uint32_t st = 0;
  retrieved1_.PrepareNetwork(c1, c2, &st);
  local_.SetOverlayPath(c1, c2);
  // Set even when the load failed: routes stay local, with no fallback to the long search, until
  // ClearOverlayPath.
  forcedLocal_ = true;
  return st == 0;
}

// Same effect as the other overload, but it returns the number of links loaded and passes the load
// status out if asked.
uint32_t CRouteEngine::SetOverlayPath(const geoPoint& c1, const geoPoint& c2, uint32_t* status) {
  uint32_t st = 0;
  uint32_t links = retrieved1_.PrepareNetwork(c1, c2, &st);
  local_.SetOverlayPath(c1, c2);
  forcedLocal_ = true;
  if (status != nullptr) *status = st;
  return links;
}

void CRouteEngine::ClearOverlayPath() {
  local_.ClearOverlayPath();
  forcedLocal_ = false;
}

bool CRouteEngine::FollowNamedRoads(int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(legs_.size())) return true;
  // The follower loads areas of its own into retrieved1_, so the start side's path must already be
  // built when this runs.
  CRoadFollower follower(&state_, &retrieved1_);
  if (follower.FollowNamedRoads(&legs_[static_cast<size_t>(i)])) return true;
  status_ = kStatusCancelled;
  return false;
}

// There is one more stop than there are legs: with two legs, 0 and 1 give the leg starts and 2 the
// end of the last leg.
bool CRouteEngine::GetRouteStop(int32_t index, uint32_t* x, uint32_t* y) const {
  if (x == nullptr || y == nullptr || index < 0 || legs_.empty() || index > static_cast<int32_t>(legs_.size())) return false;
  geoPoint p = index < static_cast<int32_t>(legs_.size()) ? legs_[static_cast<size_t>(index)].start : legs_.back().end;
  *x = p.x;
  *y = p.y;
  return true;
}

bool CRouteEngine::GetLegEnds(int32_t index, geoPoint* start, geoPoint* end) const {
  if (start == nullptr || end == nullptr) return false;
  // Reads the map saved before merging, whereas GetRouteStop reads legs_ as they are now.
  const auto& ends = state_.legEnds();
  auto it = ends.find(index);
  if (it == ends.end()) return false;
  *start = it->second.first;
  *end = it->second.second;
  return true;
}

const RouteStep* CRouteEngine::StepAt(int32_t i) {
  if (i < 0 || static_cast<uint32_t>(i) >= totals_.steps) return nullptr;
  // Callers tend to ask for several values of one step in a row; the cache spares them the walk
  // over the legs.
  if (i == cachedIndex_ && cachedStep_ != nullptr) return cachedStep_;
  for (const RouteLeg& leg : legs_) {
    if (leg.steps.empty() || leg.lastStep < static_cast<uint32_t>(i)) continue;
    // Turns a route-wide number into one within the leg: with firstStep 5 and three steps, i = 6
    // gives k = 1. Were i below firstStep, the unsigned result would wrap to a huge value and fail
    // the next check.
    uint32_t k = static_cast<uint32_t>(i) - leg.firstStep;
    if (k >= leg.steps.size()) return nullptr;
    cachedIndex_ = i;
    cachedStep_ = &leg.steps[k];
    return cachedStep_;
  }
  return nullptr;
}

// Unit 1 turns 2500 into 2.5 and unit 3 returns the metres unchanged. An unknown unit gives 0.0,
// the same as a zero length.
double CRouteEngine::ConvertMetres(uint32_t metres, int32_t unit) {
  switch (unit) {
    case 0: return metres * 0.0006215040397762585;
    case 1: return metres * 0.001;
    case 2: return metres * 0.0005400734499891985;
    case 3: return metres;
    default: return 0.0;
  }
}

std::string CRouteEngine::GetStepName(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->name : std::string();
}
// -1 stands for a missing step, and GetStepRoadType uses 255 likewise. The getters that return 0
// can't tell a missing step from a real zero.
int32_t CRouteEngine::GetStepHeading(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->heading : -1;
}
uint32_t CRouteEngine::GetStepTime(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->time : 0;
}
uint8_t CRouteEngine::GetStepRoadType(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->roadType : 255;
}
bool CRouteEngine::GetStepPoint(int32_t i, uint32_t* x, uint32_t* y) {
  const RouteStep* s = StepAt(i);
  if (s == nullptr || x == nullptr || y == nullptr) return false;
  *x = s->point.x;
  *y = s->point.y;
  return true;
}
double CRouteEngine::GetStepDistance(int32_t i, int32_t unit) {
  const RouteStep* s = StepAt(i);
  return s ? ConvertMetres(s->length, unit) : 0.0;
}
// Gives the distance covered before the step begins, not the step's own length.
double CRouteEngine::GetStepDistance2(int32_t i, int32_t unit) {
  const RouteStep* s = StepAt(i);
  return s ? ConvertMetres(s->distanceBefore, unit) : 0.0;
}
uint32_t CRouteEngine::GetStepAttribute(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->attribute : 0;
}
uint32_t CRouteEngine::GetStepAttribute2(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->attribute2 : 0;
}
// Despite the name this is a running time: what has passed before the step starts.
uint32_t CRouteEngine::GetStepAttribute3(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? s->timeBefore : 0;
}
int32_t CRouteEngine::StepShapeIndex(int32_t i, bool last) {
  const RouteStep* s = StepAt(i);
  if (s == nullptr) return -1;
  for (const RouteLeg& leg : legs_) {
    // A step doesn't record its leg, so the owner is found by testing whether the pointer lies
    // within a leg's step array.
    if (!leg.steps.empty() && &leg.steps.front() <= s && s <= &leg.steps.back()) {
      // Step indices count from the start of their leg: firstShape 100 and a step starting at 4
      // give 104 for the route.
      return static_cast<int32_t>(leg.firstShape + (last ? s->lastShape : s->firstShape));
    }
  }
  return -1;
}
int32_t CRouteEngine::GetStepShapeStart(int32_t i) { return StepShapeIndex(i, false); }
int32_t CRouteEngine::GetStepShapeEnd(int32_t i) { return StepShapeIndex(i, true); }
int32_t CRouteEngine::GetStepReference(int32_t i) {
  const RouteStep* s = StepAt(i);
  return s ? static_cast<int32_t>(s->reference) : -1;
}
bool CRouteEngine::HasStepReference(int32_t i) {
  const RouteStep* s = StepAt(i);
  // Use this to tell a real reference from the kNoReference marker, which GetStepReference passes
  // on as a plain number.
  return s != nullptr && s->reference != kNoReference;
}

bool CRouteEngine::GetShapePoint(int32_t i, uint32_t* x, uint32_t* y) const {
  if (x == nullptr || y == nullptr || i < 0 || static_cast<uint32_t>(i) >= totals_.shapePoints) return false;
  for (const RouteLeg& leg : legs_) {
    // lastShape is inclusive. Legs without points are skipped, since they have nothing to index.
    if (leg.shape.empty() || static_cast<uint32_t>(i) > leg.lastShape) continue;
    const geoPoint& p = leg.shape[static_cast<uint32_t>(i) - leg.firstShape];
    *x = p.x;
    *y = p.y;
    return true;
  }
  return false;
}

double CRouteEngine::GetRouteDistance(int32_t unit) const { return ConvertMetres(totals_.distance, unit); }

}  // namespace kelvarn
