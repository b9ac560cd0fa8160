#include <kelvarn/transition_search.h>

#include <algorithm>
#include <cmath>

#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>

namespace kelvarn {

namespace {

GP ToGP(const geoPoint& p) { return GP{p.x, p.y, -1}; }
geoPoint ToPoint(const GP& p) { return geoPoint{p.x, p.y}; }

uint32_t Below(uint32_t c, uint32_t half) { return c > half ? c - half : 0; }
uint32_t Above(uint32_t c, uint32_t half) { return c > UINT32_MAX - half ? UINT32_MAX : c + half; }
uint32_t Gap(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

bool Inside(uint32_t x, uint32_t y, const uint32_t box[4]) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}

// Progress shares of the three checkpoints of each side: after a road load, before collecting, at the end.
constexpr double kStartShares[3] = {0.083325, 0.16665, 0.25};
constexpr double kEndShares[3] = {0.333325, 0.41665, 0.5};

}  // namespace

CTransitionSearch::CTransitionSearch(RouteStateContainer* state, CRetrievedNetwork* network, CFileNetwork* connectivity,
                                     CNetworkRecordCache* store, uint32_t side)
    : CLocalSearch(state, network, store), state_(state), retrieved_(network), connectivity_(connectivity), side_(side) {
  network->SetSearchDirection(1);
  // The local graph keeps the stored network's junction rule: a motorway or trunk road is entered or
  // left only where the store marks the junction.
  overlay_.SetJunctionRule([this](const OverlayLink& from, const OverlayLink& to) {
    if (!state_->NetworkOpen() || !JunctionNeedsMark(static_cast<uint8_t>(from.classFlags),
                                                     static_cast<uint8_t>(to.classFlags),
                                                     [&] { return from.name == to.name; })) {
      return true;
    }
    // Whether the junction is marked, once per point and collection.
    uint64_t key = uint64_t{from.b.x} << 32 | from.b.y;
    auto [it, fresh] = marked_.try_emplace(key, false);
    if (fresh) it->second = JunctionMarked(state_->network(), ToPoint(from.b));
    return it->second;
  });
}

bool CTransitionSearch::SetMinPossible(uint32_t n) {
  if (n < 1 || n > 49) return false;
  minPossible_ = n;
  return true;
}

bool CTransitionSearch::SetMinActual(uint32_t n) {
  if (n < 1 || n > 49) return false;
  minActual_ = n;
  return true;
}

void CTransitionSearch::Checkpoint(const RouteLeg& leg, double share) {
  if (resultPass_) share /= 2.0;
  state_->ReportProgress(leg.progressBase + static_cast<int32_t>(leg.progressSpan * share));
}

bool CTransitionSearch::LoadBox(bool forward, const uint32_t box[4], bool timeCost) {
  if (!overlay_.LoadArea(*retrieved_, geoPoint{box[0], box[1]}, geoPoint{box[2], box[3]}, timeCost)) return false;
  std::vector<RoadEdit> edits;
  for (const RoadEdit& e : state_->edits().edits()) {
    if (Inside(e.ax, e.ay, box) || Inside(e.bx, e.by, box)) edits.push_back(e);
  }
  if (!edits.empty()) overlay_.ApplySegmentFlags(edits);
  // The end side looks for the ways from every node to its stop: it searches the reversed links.
  if (!forward) overlay_.ReverseLinks();
  return true;
}

bool CTransitionSearch::CollectTransitionNodes(const RouteLeg& leg, std::map<uint32_t, TransitionNode>* map,
                                               bool forward) {
  status_ = kStatusSeededNoRoute;
  passes_.clear();
  marked_.clear();
  haveItem_ = false;
  junction_ = -1;
  if (OverlayPath() || connectivity_ == nullptr || map == nullptr) return false;
  status_ = kStatusOk;

  centre_ = side_ == 3 ? leg.end : leg.start;
  timeCost_ = leg.mode != 0;
  uint32_t possibleMin = minPossible_;
  uint32_t actualMin = minActual_;
  uint32_t half = kFirstTransitionHalf;
  bool firstPass = true;
  const double* shares = side_ == 3 ? kEndShares : kStartShares;
  std::vector<RectNode> nodes;
  uint32_t box[4];

  for (;;) {
    map->clear();
    box[0] = Below(centre_.x, half);
    box[1] = Below(centre_.y, half);
    box[2] = Above(centre_.x, half);
    box[3] = Above(centre_.y, half);
    connectivity_->CollectNodesInRect(box[0], box[1], box[2], box[3], &nodes);
    passes_.push_back({half, possibleMin, static_cast<uint32_t>(nodes.size()), false});
    bool enough = nodes.size() >= possibleMin;
    while (enough) {
      if (!LoadBox(forward, box, timeCost_)) {
        status_ = kStatusNoRoadsSeeded;
        return false;
      }
      passes_.back().loaded = true;
      Checkpoint(leg, shares[0]);
      if (state_->StopRequested()) {
        status_ = kStatusCancelled;
        return false;
      }
      item_ = overlay_.AddPoint(ToGP(centre_));
      haveItem_ = true;
      int32_t item = overlay_.FindItem(item_);
      const std::vector<OverlayLink>& links = overlay_.Links();
      // A stop beside a motorway or trunk road needs only one reached transition node.
      for (int32_t k : overlay_.FindNearestLinks(ToGP(centre_))) {
        if (k >= 0 && static_cast<size_t>(k) < links.size() && IsClass15(static_cast<uint8_t>(links[k].classFlags))) {
          actualMin = 1;
        }
      }
      if (firstPass) {
        firstPass = false;
        // Stretch the first box toward the stored network near the cheapest reachable end of a local
        // road below class 9.
        double least = kOverlayNoCost;
        GP cheapest{};
        for (const OverlayLink& l : links) {
          if ((l.classFlags & 0x0F) >= 9) continue;
          for (const GP& end : {l.a, l.b}) {
            double c = kOverlayNoCost;
            int32_t via = -1;
            if (overlay_.CostToNode(item, end, &c, &via) == 0 && c < least) {
              least = c;
              cheapest = end;
            }
          }
        }
        if (least < kOverlayNoCost) {
          uint32_t from = kNoNode, far = kNoNode;
          int32_t index = connectivity_->NearestStoredLink(ToPoint(cheapest), state_->values().snapDistance,
                                                           kStoredLinkCandidateLimit, &from, &far);
          if (index >= 0 && index < static_cast<int32_t>(kStoredLinkCandidateLimit)) {
            uint32_t grown[4] = {box[0], box[1], box[2], box[3]};
            CRoadNetwork& store = state_->network();
            for (uint32_t n : {from, far}) {
              std::optional<NodeRecord> r = n == kNoNode ? std::nullopt : store.GetNode(n);
              if (!r) continue;
              grown[0] = std::min(grown[0], r->x);
              grown[1] = std::min(grown[1], r->y);
              grown[2] = std::max(grown[2], r->x);
              grown[3] = std::max(grown[3], r->y);
            }
            if (!std::equal(grown, grown + 4, box)) {
              box[0] = std::max(grown[0], Below(centre_.x, kLargestTransitionHalf));
              box[1] = std::max(grown[1], Below(centre_.y, kLargestTransitionHalf));
              box[2] = std::min(grown[2], Above(centre_.x, kLargestTransitionHalf));
              box[3] = std::min(grown[3], Above(centre_.y, kLargestTransitionHalf));
              half = std::max({Gap(centre_.x, box[0]), Gap(centre_.y, box[1]), Gap(box[2], centre_.x),
                               Gap(box[3], centre_.y)});
              connectivity_->CollectNodesInRect(box[0], box[1], box[2], box[3], &nodes);
              passes_.push_back({half, possibleMin, static_cast<uint32_t>(nodes.size()), false});
              enough = nodes.size() >= possibleMin;
              continue;  // load the grown box (or go to the test when it holds too few nodes)
            }
          }
        }
      }
      Checkpoint(leg, shares[1]);
      if (state_->StopRequested()) {
        status_ = kStatusCancelled;
        return false;
      }
      for (const RectNode& n : nodes) {
        geoPoint at{n.x, n.y};
        double c = kOverlayNoCost;
        int32_t via = -1, arrival = -1;
        if (overlay_.CostToNode(item, ToGP(at), &c, &via, &arrival) != 0 || map->count(n.node) != 0) continue;
        TransitionNode t;
        if (arrival >= 0 && static_cast<size_t>(arrival) < links.size()) {
          t.hasLocalLink = true;
          t.localClass = static_cast<uint8_t>(links[static_cast<size_t>(arrival)].classFlags);
          // An unnamed road goes by its class's name, as the stored links do.
          const std::string& name = links[static_cast<size_t>(arrival)].name;
          t.localName = name.empty() ? std::string(RoadClassName(t.localClass & 0x0F)) : name;
        }
        t.node = n.node;
        t.point = at;
        t.reachedPoint = via >= 0 && static_cast<size_t>(via) < links.size() ? ToPoint(links[via].a) : at;
        t.localCost = timeCost_ ? c : c * 1000.0;
        map->emplace(n.node, t);
      }
      break;
    }
    // The test: enough reached; at the largest box lower the possible minimum, down to 1; else grow.
    if (map->size() >= actualMin) break;
    if (half >= kLargestTransitionHalf) {
      if (possibleMin < 2 || nodes.size() >= possibleMin) break;
      --possibleMin;
      continue;
    }
    half = std::min<uint32_t>(static_cast<uint32_t>((uint64_t{half} * 3) >> 1), kLargestTransitionHalf);
  }
  actualUsed_ = actualMin;
  if (map->empty()) {
    // None collected is a failure, whatever the loop's end.
    status_ = kStatusSeededNoRoute;
    return false;
  }
  Checkpoint(leg, shares[2]);
  return true;
}

void CTransitionSearch::StepAttributes(const geoPoint& p, uint8_t roadType, RouteStep* step) {
  step->attribute = connectivity_->GetNodeIdAtPoint(p);
  step->attribute2 = connectivity_->GetNodeId2AtPoint(p, roadType);
}

bool CTransitionSearch::BuildPath(RouteLeg* leg) {
  if (!haveItem_) return false;
  int32_t item = overlay_.FindItem(item_);
  if (item < 0 || !overlay_.Update(item, ToGP(endEntry_.reachedPoint))) return false;
  std::vector<GP> points = overlay_.ItemPoints(item);
  std::vector<OverlayStep> links = overlay_.ItemSteps(item);
  if (points.empty()) return false;
  // Travel order: the start side from its stop to the transition node, the end side from the node to its
  // stop. The way runs from the stop to the node; the end side takes it the other way round.
  bool stopFirst = PointDistance(ToPoint(points.front()), centre_) <= PointDistance(ToPoint(points.back()), centre_);
  if (stopFirst == (side_ == 3)) {
    std::reverse(points.begin(), points.end());
    std::reverse(links.begin(), links.end());
  }
  size_t base = leg->shape.size();
  if (side_ == 3) junction_ = static_cast<int32_t>(base);
  for (const GP& p : points) leg->shape.push_back(ToPoint(p));
  const std::vector<OverlayLink>& all = overlay_.Links();
  std::string currentName;
  uint8_t currentType = 0;
  bool haveStep = false;
  size_t at = 0;  // index in `points` where the current link starts
  for (size_t i = 0; i < links.size(); ++i) {
    const OverlayStep& s = links[i];
    // The link ends at the next point (after its start) that is one of its two ends; the last link at
    // the way's last point.
    size_t end = points.size() - 1;
    if (i + 1 < links.size() && s.link >= 0 && static_cast<size_t>(s.link) < all.size()) {
      const OverlayLink& l = all[static_cast<size_t>(s.link)];
      for (size_t k = at + 1; k < points.size(); ++k) {
        if (points[k] == l.a || points[k] == l.b) {
          end = k;
          break;
        }
      }
    }
    uint8_t type = static_cast<uint8_t>(s.classFlags & 0xFF);
    // An unnamed road takes its class's name, as on the other searchers' steps.
    std::string name = s.name.empty() ? std::string(RoadClassName(type & 0x0F)) : s.name;
    uint32_t length = static_cast<uint32_t>(std::trunc(s.km * 1000.0));
    geoPoint first = ToPoint(points[at]);
    RouteStep probe;
    StepAttributes(first, type, &probe);
    if (StartsNewStep(*state_, haveStep, probe.attribute, name, type, currentName, currentType)) {
      RouteStep step = probe;
      step.point = first;
      step.length = length;
      step.firstShape = static_cast<uint32_t>(base + at);
      step.lastShape = static_cast<uint32_t>(base + end);
      step.roadType = type;
      step.name = name;
      step.source = side_;
      leg->steps.push_back(std::move(step));
      currentName = name;
      currentType = type;
      haveStep = true;
    } else {
      leg->steps.back().length += length;
      leg->steps.back().lastShape = static_cast<uint32_t>(base + end);
    }
    at = end;
  }
  if (side_ != 3) junction_ = static_cast<int32_t>(leg->shape.size()) - 1;
  return true;
}

}  // namespace kelvarn
