/*
 * Searches for a way between the two ends of one leg, best estimate first, over roads loaded
 * around them. RunSearch loads an area, seeds it with the links the start snaps to, then pops
 * records and lists their neighbours until it pops a link the end snaps to. If that fails it may
 * repeat the area with keys by link and direction, then widens the box and starts over. Each exit
 * goes through Finish, which undoes the preferences Prepare may have set.
 */
#include <kelvarn/local_search.h>

#include <algorithm>

#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>

namespace kelvarn {

namespace {
constexpr uint32_t kMaxSeedLinks = 5;
constexpr uint32_t kNoMileage = 1609;  // metres assumed for a leg of length 0

// Saturates instead of wrapping, so a box near the edge of the coordinate range stops at 0 or
// UINT32_MAX rather than turning inside out.
uint32_t Grow(uint32_t v, uint32_t by, bool down) {
  if (down) return v > by ? v - by : 0;
  return v > UINT32_MAX - by ? UINT32_MAX : v + by;
}
}  // namespace

bool EndSearch(RouteStateContainer* state, bool ok, bool* override, uint32_t* status) {
  if (*override) {
    state->speeds().RestorePreferences();
    *override = false;
  }
  if (ok) *status = kStatusOk;
  return ok;
}

CLocalSearch::CLocalSearch(RouteStateContainer* state, CRetrievedNetwork* network, CNetworkRecordCache* store)
    : state_(state), net_(network), store_(store) {}

// In mode 0 the cost is plain length; otherwise it is limitB times length over the speed of the
// road's class. With limitB 60, length 500 and speed 50 that is 600, and in mode 3 a preference of
// 1 doubles it to 1200.
uint32_t CLocalSearch::EdgeCost(const NetLink& link, uint32_t len, const NetLink* parentLink, uint32_t parentCost) const {
  const SearchValues& v = state_->values();
  const SpeedTable::Row& row = state_->speeds().RowForType(link.classByte);
  uint32_t c = len;
  bool halve = false;
  if (leg_->mode != 0) {
    c = v.limitB * len / row.speed;
    if (leg_->mode >= 2) c <<= row.preference;
    if (leg_->mode == 2) {
      if ((link.direction & 0x40) != 0) {
        c = 0;
        halve = true;
      } else {
        c *= 2;
      }
    }
  }
  if (parentLink != nullptr) {
    // An unnamed link never counts as the same road, so two unnamed links in a row still pay the
    // charge. The reduction is skipped when it would leave nothing of the cost.
    if (!link.name.empty() && link.name == parentLink->name) {
      if (c > v.limitB2) c -= v.limitB2;
    } else {
      c += v.limitB2;
    }
    c += parentCost;
  }
  if (halve) c >>= 1;
  return c;
}

// Outside mode 0 the remaining distance is weighted up by localWeight: cost 200, distance 1000,
// weight 0.5 and no preference shift give 1700.
uint32_t CLocalSearch::Estimate(const NetLink& link, uint32_t cost, uint32_t distance) const {
  if (leg_->mode == 0) return cost + distance;
  uint32_t d = distance;
  if (leg_->mode >= 2) d <<= state_->speeds().RowForType(link.classByte).preference;
  return cost + d + static_cast<uint32_t>(static_cast<double>(d) * leg_->localWeight);
}

bool CLocalSearch::RunSearch(SearchLeg* leg) {
  leg_ = leg;
  state_->SetStopRequested(false);
  status_ = kStatusOk;
  roomLeft_ = true;
  sameLink_ = false;
  path_.clear();
  boxes_.clear();
  pops_ = 0;
  if (!Prepare()) return Finish(false);
  for (;;) {
    int loaded = LoadArea();
    if (loaded == 3) return Finish(false);
    while (loaded == 1) {
      if (!Seed()) return Finish(false);
      if (SameLinkRoute()) return Finish(true);
      while (roomLeft_) {
        if (state_->StopRequested()) {
          status_ = kStatusCancelled;
          return Finish(false);
        }
        uint32_t current = store_->PopBest();
        if (current == kNoRecord) break;
        const SearchNode node = store_->Record(current);
        // Cost over priority is the estimated share of the way covered: 300 of 400 with a span of
        // 100 reports 75 above the base. The test on priority avoids a division by zero.
        if (++pops_ % 25 == 0 && node.priority != 0) {
          int64_t p = leg_->progressBase + int64_t{leg_->progressSpan} * node.cost / node.priority;
          state_->ReportProgress(static_cast<int32_t>(p));
        }
        // The test is made when a record is popped, not when it is listed, so a cheaper record for
        // the same key can still replace it while it waits.
        if (TargetOf(LinkOf(node.key)) != nullptr) {
          BuildPath(current);
          return Finish(true);
        }
        ListNeighbours(current);
      }
      // Nothing found after a refused turn: the same area again, by link and direction.
      if (directed_ || !turnRefused_ || !roomLeft_) break;
      directed_ = true;
      turnRefused_ = false;
      // Resizing also empties the store; the closed marks of the first run would otherwise reject
      // the same links.
      if (!store_->SizeForKeys(2 * net_->LinkCount())) {
        status_ = kStatusStoreSizing;
        break;
      }
    }
    if (!Widen()) return Finish(false);
  }
}

void CLocalSearch::SetOverlayPath(const geoPoint& c1, const geoPoint& c2) {
  overlay_ = true;
  overlayC1_ = c1;
  overlayC2_ = c2;
}

bool CLocalSearch::Prepare() {
  box_[0] = std::min(leg_->start.x, leg_->end.x);
  box_[1] = std::min(leg_->start.y, leg_->end.y);
  box_[2] = std::max(leg_->start.x, leg_->end.x);
  box_[3] = std::max(leg_->start.y, leg_->end.y);
  uint32_t d = PointDistance(leg_->start, leg_->end);
  // About 25 times the distance: 300 gives 7600. Coinciding ends use kNoMileage, giving 40761,
  // because a margin of 0 would stay 0 in Widen and the search would never end.
  margin_ = 76 * (d == 0 ? kNoMileage : d) / 3;
  override_ = leg_->mode == 3;
  if (override_) state_->speeds().PreferKindTwo();
  store_->FreeAll();
  directed_ = false;
  return true;
}

// Returns 1 when there are links to search, 2 when the area is empty or the store cannot be sized,
// and 3 when retrieval failed. RunSearch tries to widen after 2 but gives up after 3.
int CLocalSearch::LoadArea() {
  seeded_ = false;
  turnRefused_ = false;
  if (overlay_) {
    // The overlay path's roads, retrieved again when another retrieval has replaced them; the store
    // is sized for the links the network holds now.
    uint32_t error = 0;
    if (!net_->RetrievedArea(overlayC1_, overlayC2_) || net_->LinkCount() == 0) {
      net_->PrepareNetwork(overlayC1_, overlayC2_, &error);
    }
    boxes_.push_back({std::min(overlayC1_.x, overlayC2_.x), std::min(overlayC1_.y, overlayC2_.y),
                      std::max(overlayC1_.x, overlayC2_.x), std::max(overlayC1_.y, overlayC2_.y)});
    if (error != 0) {
      status_ = error;
      return 3;
    }
    if (!store_->SizeForKeys(net_->LinkCount() * (directed_ ? 2 : 1))) {
      status_ = kStatusStoreSizing;
      return 2;
    }
    roomLeft_ = true;
    return net_->LinkCount() > 0 ? 1 : 2;
  }
  box_[0] = Grow(box_[0], margin_, true);
  box_[1] = Grow(box_[1], margin_, true);
  box_[2] = Grow(box_[2], margin_, false);
  box_[3] = Grow(box_[3], margin_, false);
  boxes_.push_back({box_[0], box_[1], box_[2], box_[3]});
  uint32_t error = 0;
  uint32_t n = net_->PrepareNetwork(geoPoint{box_[0], box_[1]}, geoPoint{box_[2], box_[3]}, &error);
  if (error != 0) {
    status_ = error;
    return 3;
  }
  if (!store_->SizeForKeys(n * (directed_ ? 2 : 1))) {
    status_ = kStatusStoreSizing;
    return 2;
  }
  roomLeft_ = true;
  return n > 0 ? 1 : 2;
}

uint32_t CLocalSearch::PartialToExit(const Attachment& a, uint8_t side) {
  uint32_t m = 0;
  net_->GetAttachmentLength(a, false, side == 1, &m);
  return m;
}

const Attachment* CLocalSearch::TargetOf(uint32_t link) const {
  for (const Attachment& t : targets_) {
    if (t.link == link) return &t;
  }
  return nullptr;
}

// Returns false only when an end snaps to no link. Running out of records returns true with
// roomLeft_ cleared, which makes RunSearch skip its pop loop.
bool CLocalSearch::Seed() {
  net_->ClearAttachments();
  if (net_->AttachPointToAll(leg_->start, &starts_, kMaxSeedLinks) == 0) {
    status_ = kStatusNoStartLink;
    return false;
  }
  if (net_->AttachPointToAll(leg_->end, &targets_, kMaxSeedLinks) == 0) {
    status_ = kStatusNoTargetLink;
    return false;
  }
  const LegArrival& prev = leg_->previous;
  for (const Attachment& s : starts_) {
    const NetLink& l = *net_->Link(s.link);
    bool sameWay = prev.valid && prev.onClass15 && SamePoint(l.a, prev.linkA) && SamePoint(l.b, prev.linkB);
    bool reversed = prev.valid && prev.onClass15 && SamePoint(l.a, prev.linkB) && SamePoint(l.b, prev.linkA);
    // The arrival travelled this link forward (A to B) when it left its own link at B and the link
    // runs the same way, or left at A and the link runs the other way.
    bool arrivedForward = sameWay ? prev.atSecondNode : !prev.atSecondNode;
    for (uint8_t side = 1; side <= 2; ++side) {
      bool allowed = side == 1 ? net_->IsLinkUsable(s) : net_->IsReverseUsable(s);
      // At a via stop reached on a class-1/5 road, do not seed back along the arrival road.
      if ((sameWay || reversed) && (side == 1) != arrivedForward) allowed = false;
      if (!allowed) continue;
      // Seeds are expanded at once and never offered, so they set no open or closed mark, and they
      // stay loose as the roots of the parent chains.
      uint32_t seed = store_->AllocRecord();
      if (seed == kNoRecord) {
        roomLeft_ = false;
        return true;
      }
      SearchNode& n = store_->Record(seed);
      n.key = KeyOf(s.link, side);
      n.tag = side;
      n.parent = kNoRecord;
      n.cost = EdgeCost(l, PartialToExit(s, side), nullptr, 0);
      n.priority = n.cost;
      seeded_ = true;
      if (!ListNeighbours(seed)) return true;
    }
  }
  return true;
}

bool CLocalSearch::ListNeighbours(uint32_t record) {
  SearchNode node = store_->Record(record);
  node.key = LinkOf(node.key);
  net_->BeginLinks(node, nullptr);
  if (net_->TurnRefused()) turnRefused_ = true;
  LinkOutput out;
  while (net_->NextLink(&out)) {
    uint32_t fresh = store_->AllocRecord();
    if (fresh == kNoRecord) {
      roomLeft_ = false;
      return false;
    }
    SearchNode& n = store_->Record(fresh);
    n.key = out.linkIndex;
    n.tag = out.entrySide;
    n.parent = record;
    // Relax looks the link up by n.key, so the key must be the bare link index here and become the
    // store key only before Offer.
    Relax(fresh, record);
    n.key = KeyOf(out.linkIndex, out.entrySide);
    // Offer may free the record or merge it into another, so n must not be used after this.
    store_->Offer(fresh);
  }
  return true;
}

void CLocalSearch::Relax(uint32_t fresh, uint32_t parent) {
  SearchNode& n = store_->Record(fresh);
  const SearchNode& p = store_->Record(parent);
  const NetLink& l = *net_->Link(n.key);
  const NetLink* pl = net_->Link(LinkOf(p.key));
  if (const Attachment* t = TargetOf(n.key)) {
    // Entered at A: up to the snapped end from A; entered at B: from B.
    uint32_t len = 0;
    net_->GetAttachmentLength(*t, false, (n.tag & 1) == 0, &len);
    n.cost = EdgeCost(l, len, pl, p.cost);
    n.priority = n.cost;
    return;
  }
  n.cost = EdgeCost(l, net_->LinkLength(n.key), pl, p.cost);
  geoPoint exit = n.tag == 2 ? l.a : l.b;
  if (!SamePoint(target_.point(), leg_->end)) target_ = MeasuredPoint(leg_->end);
  n.priority = Estimate(l, n.cost, PointDistance(MeasuredPoint(exit), target_));
}

// Handles both ends on one link, which the neighbour search could answer only by leaving the link
// and coming back. Both lengths are measured from A: 120 for the start and 450 for the end means
// travelling forward over 330. Needs the attachments Seed collected.
bool CLocalSearch::SameLinkRoute() {
  for (const Attachment& s : starts_) {
    for (const Attachment& t : targets_) {
      if (s.link != t.link) continue;
      uint32_t ps = 0, pt = 0;
      net_->GetAttachmentLength(s, false, false, &ps);
      net_->GetAttachmentLength(t, false, false, &pt);
      bool forward = ps <= pt;
      bool allowed = forward ? net_->IsLinkUsable(s) : net_->IsReverseUsable(s);
      if (!allowed) continue;
      const NetLink& l = *net_->Link(s.link);
      sameLink_ = true;
      startAt_ = s;
      endAt_ = t;
      path_ = {PathLink{s.link, static_cast<uint8_t>(forward ? 1 : 2)}};
      goalCost_ = EdgeCost(l, forward ? pt - ps : ps - pt, nullptr, 0);
      leg_->arrival = {true, IsClass15(l.classByte), forward, l.a, l.b};
      return true;
    }
  }
  return false;
}

// Follows the parent records back from the goal, so the way is gathered in reverse. The goal must
// lie on a target link, as RunSearch has checked, because the result of TargetOf is dereferenced
// without a test.
void CLocalSearch::BuildPath(uint32_t goal) {
  path_.clear();
  uint32_t seed = goal;
  for (uint32_t r = goal; r != kNoRecord; r = store_->Record(r).parent) {
    const SearchNode& n = store_->Record(r);
    path_.push_back({LinkOf(n.key), static_cast<uint8_t>(n.tag == 2 ? 2 : 1)});
    seed = r;
  }
  std::reverse(path_.begin(), path_.end());
  uint32_t seedKey = LinkOf(store_->Record(seed).key);
  for (const Attachment& s : starts_) {
    if (s.link == seedKey) {
      startAt_ = s;
      break;
    }
  }
  const SearchNode& g = store_->Record(goal);
  endAt_ = *TargetOf(LinkOf(g.key));
  goalCost_ = g.cost;
  const NetLink& l = *net_->Link(LinkOf(g.key));
  leg_->arrival = {true, IsClass15(l.classByte), g.tag != 2, l.a, l.b};
}

bool CLocalSearch::Widen() {
  // Over an overlay path there is nothing to widen: no route there.
  if (overlay_ || margin_ >= kMaxLocalMargin) {
    status_ = seeded_ || overlay_ ? kStatusSeededNoRoute : kStatusNoRoadsSeeded;
    return false;
  }
  // Grows by half: 7600 becomes 11400, which LoadArea adds on top of the box already grown, 19000
  // in all.
  margin_ = (3 * margin_) >> 1;
  return true;
}

bool CLocalSearch::Finish(bool ok) {
  return EndSearch(state_, ok, &override_, &status_);
}

}  // namespace kelvarn
