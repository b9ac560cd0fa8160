/*
 * Finds the cheapest way between sets of start and target nodes with a best-first search whose
 * priority is cost so far plus an estimate to the leg's end. RunSearch drives one or two passes;
 * each pass seeds the starts, then pops records, tests them in IsGoal and grows them in Expand.
 * The junction rule can refuse a turn, and nodes where that happened are collected in split_ for
 * the second pass. When the record store is full, the pass prunes it and goes on. PickWinner
 * finally follows parent records back to build the path.
 */
#include <kelvarn/connectivity_search.h>

#include <algorithm>
#include <optional>
#include <string>

#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>

namespace kelvarn {

CConnectivitySearch::CConnectivitySearch(RouteStateContainer* state, CFileNetwork* network, CNetworkRecordCache* store)
    : state_(state), net_(network), store_(store) {}

// Mode 0 costs plain length; other modes multiply by limitA2 and divide by the row's speed, and
// from mode 2 on each preference step doubles the result. leg_ must be set, which RunPass does
// first.
uint32_t CConnectivitySearch::EdgeCost(uint8_t classByte, uint8_t flagByte, uint32_t len, bool* halve) const {
  const SpeedTable::Row& row = state_->speeds().RowForType(classByte);
  uint32_t c = len;
  *halve = false;
  if (leg_->mode != 0) {
    c = state_->values().limitA2 * len / row.speed;
    if (leg_->mode >= 2) c <<= row.preference;
  }
  if ((classByte & 0x40) != 0) c *= 2;
  if (leg_->mode == 2) {
    // The link itself costs nothing here, and halve tells Expand to halve the accumulated cost,
    // which this method does not know.
    if ((flagByte & 0x40) != 0) {
      c = 0;
      *halve = true;
    } else {
      c *= 2;
    }
  }
  return c;
}

// Adds the leg's weight as a share of the distance: d = 1000 with weight 0.25 gives 1250 before
// limitA is applied.
uint32_t CConnectivitySearch::Heuristic(uint32_t d) const {
  if (leg_->mode >= 2) d <<= state_->speeds().LowestPreference();
  return (static_cast<uint32_t>(static_cast<double>(d) * leg_->connectivityWeight) + d) * state_->values().limitA;
}

uint32_t CConnectivitySearch::ConvertLocalCost(double localCost) const {
  double c = localCost / state_->network().LengthScale();
  double v = leg_->mode == 0 ? c : state_->values().limitA2 * c * 1609.0;
  // Saturates, because converting a double beyond the uint32_t range is undefined.
  return v >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v);
}

bool CConnectivitySearch::RunSearch(SearchLeg* leg) {
  // split_ is cleared here and not in RunPass, since the second pass depends on what the first one
  // collected.
  splitting_ = false;
  split_.clear();
  bool ok = RunPass(leg);
  // No target reached after a refused turn: again, with every later arrival at a node that refused a
  // turn (in either pass) a state of its own.
  if (!ok && status_ == kStatusNoTransition && seeded_ && !split_.empty()) {
    splitting_ = true;
    ok = RunPass(leg);
  }
  return ok;
}

// Every exit goes through Finish. Seeding needs the network prepared and the store sized for its n
// keys.
bool CConnectivitySearch::RunPass(SearchLeg* leg) {
  leg_ = leg;
  state_->SetStopRequested(false);
  status_ = kStatusOk;
  roomLeft_ = true;
  path_.clear();
  pathTags_.clear();
  winner_ = nullptr;
  pops_ = 0;
  sinceNewTarget_ = 0;
  pending_ = kNoRecord;
  if (!Prepare()) return Finish(false);
  // The whole network is one area: seed once, then search until a goal or until the store can make
  // no more room.
  uint32_t error = 0;
  uint32_t n = net_->PrepareNetwork(&error);
  if (error != 0) {
    status_ = error;
    return Finish(false);
  }
  if (!store_->SizeForKeys(n)) {
    status_ = kStatusStoreSizing;
    return Finish(false);
  }
  if (!Seed()) return Finish(false);
  for (;;) {
    while (roomLeft_) {
      if (state_->StopRequested()) {
        status_ = kStatusCancelled;
        return Finish(false);
      }
      uint32_t current = store_->PopBest();
      // Nothing open is left; roomLeft_ is still true, and the OpenCount test below ends the pass.
      if (current == kNoRecord) break;
      ++pops_;
      bool goOn = true;
      IsGoal(current, &goOn);
      if (!goOn) return Finish(PickWinner());
      // A false return means the store was full before all neighbours were listed, so the node is
      // remembered and listed again after pruning.
      if (!Expand(current)) pending_ = current;
    }
    // Widen: drop cheap open records, keeping the reached targets' paths and an interrupted node.
    std::vector<uint32_t> keep;
    for (auto& [node, t] : targets_) {
      if (t.reached) keep.push_back(t.bestRecord);
    }
    if (pending_ != kNoRecord) keep.push_back(pending_);
    // With nothing open, or nothing to prune, the search is over. It still succeeds if some target
    // was reached, though a cheaper way may not have been explored.
    if (store_->OpenCount() == 0 || !store_->Prune(keep)) {
      bool any = std::any_of(targets_.begin(), targets_.end(), [](auto& e) { return e.second.reached; });
      status_ = any ? kStatusOk : kStatusNoTransition;
      return Finish(any && PickWinner());
    }
    roomLeft_ = true;
    // The node whose listing the store interrupted lists its neighbours again (offers of neighbours
    // already open or closed change nothing).
    if (pending_ != kNoRecord) {
      uint32_t again = pending_;
      pending_ = kNoRecord;
      if (!Expand(again)) pending_ = again;
    }
  }
}

// Clears what belongs to a single pass. Arrival keys are indexes into arrivals_, so that table and
// the store's records have to be emptied together.
bool CConnectivitySearch::Prepare() {
  override_ = leg_->mode == 3;
  if (override_) state_->speeds().PreferKindTwo();
  seeded_ = false;
  marked_.clear();
  arrivals_.clear();
  arrivalIndex_.clear();
  store_->FreeAll();
  store_->ResetPruneCount();
  net_->SetMetres(false);
  return true;
}

// Fails when there are no starts or no targets. seeded_ then stays false, which lets RunSearch
// tell this from an exhausted search with the same status.
bool CConnectivitySearch::Seed() {
  if (starts_.empty() || targets_.empty()) {
    status_ = kStatusNoTransition;
    return false;
  }
  uint32_t scale = static_cast<uint32_t>(std::max<int32_t>(1, state_->network().LengthScale()));
  // Targets outlive a pass, so their results are reset; otherwise a second pass would count them
  // as reached from the start.
  for (auto& [node, t] : targets_) {
    t.cost = ConvertLocalCost(t.localCost);
    t.reached = false;
    t.best = UINT32_MAX;
    t.bestRecord = kNoRecord;
  }
  reachedTargets_ = 0;
  for (auto& [node, s] : starts_) {
    s.cost = ConvertLocalCost(s.localCost);
    uint32_t r = store_->AllocRecord();
    // A full store ends seeding early, and the search runs with the starts offered so far.
    if (r == kNoRecord) break;
    SearchNode& n = store_->Record(r);
    n.key = node;
    n.tag = 1;
    // Having no parent is what marks a record as a seed for Expand, PickWinner and ReachesTarget.
    n.parent = kNoRecord;
    n.cost = s.cost;
    n.priority = s.cost + Heuristic(PointDistance(s.point, leg_->end) / scale);
    store_->Offer(r);
  }
  seeded_ = true;
  return true;
}

// Returns a copy whose key is the real node, as network lookups and the node maps need; the stored
// record keeps its search key.
SearchNode CConnectivitySearch::Decoded(uint32_t record) const {
  SearchNode n = store_->Record(record);
  n.key = NodeOf(n.key);
  return n;
}

void CConnectivitySearch::SplitNode(uint32_t node) {
  // The table is sized on first use, so an empty split_ means that no turn was refused.
  if (split_.empty()) split_.assign(store_->KeyCount(), false);
  if (node < split_.size()) split_[node] = true;
}

// Gives each arrival, meaning from-node plus link index, a key of its own, so arrivals at one node
// no longer displace each other. The same arrival gets the same key again. The first one gets
// index 0, and arrivals_[0] holds its node.
uint32_t CConnectivitySearch::ArrivalKey(uint32_t node, uint32_t from, uint32_t linkIndex) {
  uint64_t arrival = uint64_t{from} << 32 | linkIndex;
  auto [it, fresh] = arrivalIndex_.try_emplace(arrival, static_cast<uint32_t>(arrivals_.size()));
  if (fresh) arrivals_.push_back(node);
  return kSplitKeyBit | it->second;
}

// Returns whether any target has been reached so far; goOn says whether to keep popping.
bool CConnectivitySearch::IsGoal(uint32_t current, bool* goOn) {
  const SearchNode n = Decoded(current);
  if (pops_ % 25 == 0 && n.priority != 0) {
    // With cost 300 and priority 400 the share is 0.875. The zero check above avoids a division by
    // zero.
    double share = 0.5 + 0.5 * static_cast<double>(n.cost) / static_cast<double>(n.priority);
    state_->ReportProgress(leg_->progressBase + static_cast<int32_t>(leg_->progressSpan * share));
  }
  bool newly = false;
  auto it = targets_.find(n.key);
  // A target counts as reached only where the stored link may continue onto the local way's first link.
  bool reaches = it != targets_.end() && ReachesTarget(n, it->second);
  // An arrival refused onto the target's local link leaves the target to arrivals by other links.
  if (it != targets_.end() && !reaches) SplitNode(n.key);
  if (reaches) {
    TransitionNode& t = it->second;
    uint32_t total = n.cost + t.cost;
    // A split target can be reached by several arrivals, so a cheaper total replaces the earlier
    // one without counting the target again.
    if (!t.reached || total < t.best) {
      newly = newly || !t.reached;
      if (!t.reached) ++reachedTargets_;
      t.reached = true;
      t.best = total;
      t.bestRecord = current;
    }
  }
  bool any = reachedTargets_ > 0, all = reachedTargets_ == targets_.size();
  if (newly) {
    sinceNewTarget_ = 0;
  } else if (any) {
    ++sinceNewTarget_;
  }
  *goOn = !all && (newly || !any || sinceNewTarget_ <= popLimit_);
  return any;
}

bool CConnectivitySearch::PickWinner() {
  winner_ = nullptr;
  for (auto& [node, t] : targets_) {
    // The strict comparison keeps the earlier target on a tie.
    if (t.reached && (winner_ == nullptr || t.best < winner_->best)) winner_ = &t;
  }
  if (winner_ == nullptr) return false;
  // A goal that is a seed has no path to build.
  path_.clear();
  pathTags_.clear();
  if (store_->Record(winner_->bestRecord).parent == kNoRecord) return true;
  for (uint32_t r = winner_->bestRecord; r != kNoRecord; r = store_->Record(r).parent) {
    path_.push_back(NodeOf(store_->Record(r).key));
    // The seed has no link leading to it, so there is one tag fewer than nodes.
    if (store_->Record(r).parent != kNoRecord) pathTags_.push_back(store_->Record(r).tag);
  }
  std::reverse(path_.begin(), path_.end());
  std::reverse(pathTags_.begin(), pathTags_.end());
  return true;
}

// Offers every neighbour the junction rule allows. Returns false if the store fills up midway;
// calling it again starts the listing from the beginning.
bool CConnectivitySearch::Expand(uint32_t current) {
  const SearchNode node = Decoded(current);
  SearchNode parentCopy{};
  const SearchNode* parent = nullptr;
  if (node.parent != kNoRecord) {
    parentCopy = Decoded(node.parent);
    parent = &parentCopy;
  }
  uint8_t inClass = 0;
  bool hasIn = parent != nullptr && net_->GetLinkClass(node, parent, &inClass);
  // The junction rule between the link that reached the node (at a start node, the local way's last
  // link) and each link leaving it; names are read only for two class-1/5 links.
  bool ruleIn = hasIn;
  uint8_t ruleClass = inClass;
  const TransitionNode* seed = nullptr;
  if (parent == nullptr) {
    auto s = starts_.find(node.key);
    if (s != starts_.end() && s->second.hasLocalLink) {
      seed = &s->second;
      ruleIn = true;
      ruleClass = seed->localClass;
    }
  }
  std::string inName, outName;
  bool inNamed = false;
  bool refused = false;
  auto allowed = [&](const LinkOutput& o) {
    if (!ruleIn || !JunctionNeedsMark(ruleClass, o.classByte, [&] {
          if (!inNamed) {
            inNamed = seed != nullptr || net_->GetLinkName(node, parent, &inName);
            if (seed != nullptr) inName = seed->localName;
          }
          SearchNode next{};
          next.key = o.farNode;
          next.tag = static_cast<uint16_t>(o.linkIndex);
          return inNamed && net_->GetLinkName(next, &node, &outName) && outName == inName;
        })) {
      return true;
    }
    // A marked junction permits a turn the rule would otherwise refuse.
    if (NodeMarked(node)) return true;
    refused = true;
    return false;
  };
  net_->BeginLinks(node, parent);
  LinkOutput out;
  while (net_->NextLink(&out)) {
    if (!allowed(out)) continue;
    uint32_t fresh = store_->AllocRecord();
    if (fresh == kNoRecord) {
      // The refusal is noted before leaving early too, so the second pass knows of it.
      if (refused || net_->TurnRefused()) SplitNode(node.key);
      roomLeft_ = false;
      return false;
    }
    SearchNode& f = store_->Record(fresh);
    f.key = out.farNode;
    f.tag = static_cast<uint16_t>(out.linkIndex);  // the link's index among the node's links
    f.parent = current;
    bool halve = false;
    uint32_t len = net_->GetLinkLength(f, &node);
    uint32_t c = EdgeCost(out.classByte, out.editFlags, len, &halve);
    uint32_t h = Heuristic(net_->GetDistanceToPoint(f, leg_->end));
    // Charged on entering a class-1/5 link from another class or from a start, not on each such
    // link, and only while the estimate is above 500.
    if (leg_->mode != 0 && h > 500 && IsClass15(out.classByte) && !(hasIn && IsClass15(inClass))) {
      c += state_->values().limitA3;
    }
    c += node.cost;
    if (halve) c >>= 1;
    SearchNode& g = store_->Record(fresh);
    g.cost = c;
    g.priority = c + h;
    // The key changes only now, because the length and distance lookups above need the real node
    // number.
    if (splitting_ && out.farNode < split_.size() && split_[out.farNode]) {
      g.key = ArrivalKey(out.farNode, node.key, out.linkIndex);
    }
    store_->Offer(fresh);
  }
  if (refused || net_->TurnRefused()) SplitNode(node.key);
  return true;
}

// Looks a node up once per pass and remembers the answer; a node without a record counts as
// unmarked. The record must be decoded, so that all arrivals at a node share one entry.
bool CConnectivitySearch::NodeMarked(const SearchNode& record) {
  auto [it, fresh] = marked_.try_emplace(record.key, false);
  if (fresh) {
    std::optional<NodeRecord> at = net_->GetRecordNode(record);
    it->second = at && JunctionMarked(state_->network(), at->point());
  }
  return it->second;
}

// Applies the same junction rule as Expand, between the arriving link and the target's local link.
// A seed, a target without a local link or an unreadable class is accepted.
bool CConnectivitySearch::ReachesTarget(const SearchNode& record, const TransitionNode& target) {
  if (record.parent == kNoRecord || !target.hasLocalLink) return true;
  const SearchNode parent = Decoded(record.parent);
  uint8_t inClass = 0;
  if (!net_->GetLinkClass(record, &parent, &inClass)) return true;
  std::string inName;
  bool needs = JunctionNeedsMark(inClass, target.localClass, [&] {
    return net_->GetLinkName(record, &parent, &inName) && inName == target.localName;
  });
  return !needs || NodeMarked(record);
}

bool CConnectivitySearch::Finish(bool ok) {
  return EndSearch(state_, ok, &override_, &status_);
}

}  // namespace kelvarn
