#include <kelvarn/link_overlay.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

#include <kelvarn/link_network.h>
#include <kelvarn/overlay_geometry.h>

namespace kelvarn {

namespace {

constexpr double kNearestSlack = 0.001;  // km: links this close to the nearest one are attached too
constexpr uint32_t kCellShift = 9;       // node cells of 512 units

// The permission pairs of a flagged direction byte change places: bits 0 and 1, 2 and 5, 3 and 4.
uint8_t SwapPermissions(uint8_t d) {
  return static_cast<uint8_t>((d & 0xC0) | (d & 1) << 1 | (d & 2) >> 1 | (d & 4) << 3 | (d & 0x20) >> 3 |
                              (d & 8) << 1 | (d & 0x10) >> 1);
}

// Direction byte of a link from a road edit's flags, for the link running the edit's way (forward) or
// against it.
uint8_t FlaggedDirection(uint32_t flags, bool forward) {
  bool open = (flags & (forward ? 1u : 2u)) != 0;
  uint32_t own = (flags >> (forward ? 2 : 4)) & 3u;
  uint32_t other = (flags >> (forward ? 4 : 2)) & 3u;
  return static_cast<uint8_t>(kOverlayFlagged | (open ? 3u : 0u) | own << 2 | other << 4);
}

bool IsReverseOf(const OverlayLink& r, const OverlayLink& l) {
  return r.a == l.b && r.b == l.a && r.shape.size() == l.shape.size() &&
         std::equal(r.shape.begin(), r.shape.end(), l.shape.rbegin());
}

const std::vector<GP> kNoPoints;
const std::vector<OverlayStep> kNoSteps;

}  // namespace

bool CLinkOverlay::Drivable(const OverlayLink& l) {
  return (l.direction & kOverlayFlagged) == 0 || (l.direction & 3) == 3;
}

void CLinkOverlay::Clear() {
  links_.clear();
  items_.clear();
  starts_.clear();
  cellStarts_.clear();
  nextId_ = 0;
  built_ = false;
}

void CLinkOverlay::StaleItems() {
  for (OverlayItem& item : items_) item.fresh = false;
}

bool CLinkOverlay::LoadArea(CRetrievedNetwork& net, const geoPoint& c1, const geoPoint& c2, bool timeCost) {
  Clear();
  if (!net.AddRoadsToOverlay(c1, c2, this, timeCost ? 1 : 0)) {
    Clear();
    return false;
  }
  RemoveDuplicateLinks();
  Rebuild();
  return true;
}

int32_t CLinkOverlay::AddLink(const GP& a, const GP& b, double speed, const std::string& name,
                              const std::vector<GP>& shape, uint32_t classFlags, bool oneWay) {
  return AddLink(a, b, speed, name, std::vector<GP>(shape), classFlags, oneWay);
}

int32_t CLinkOverlay::AddLink(const GP& a, const GP& b, double speed, const std::string& name, std::vector<GP>&& shape,
                              uint32_t classFlags, bool oneWay) {
  if (!(speed > 0.0) || a == b) return 0;
  // Both copies are made in place: the forward one takes the shape, the backward one its reverse.
  int32_t first = static_cast<int32_t>(links_.size());
  OverlayLink& forward = links_.emplace_back();
  forward.a = a;
  forward.b = b;
  forward.speed = speed;
  forward.name = name;
  forward.shape = std::move(shape);
  forward.classFlags = classFlags;
  forward.direction = kOverlayDrivable;
  forward.length = OverlayLinkLength(forward);
  forward.index = first;
  OverlayLink& backward = links_.emplace_back();
  const OverlayLink& ahead = links_[static_cast<size_t>(first)];  // the emplace may have moved it
  backward.a = b;
  backward.b = a;
  backward.speed = speed;
  backward.name = name;
  backward.shape.assign(ahead.shape.rbegin(), ahead.shape.rend());
  backward.classFlags = classFlags;
  backward.direction = oneWay ? kOverlayOneWayReverse : kOverlayDrivable;
  backward.length = OverlayLinkLength(backward);
  backward.index = first + 1;
  built_ = false;
  StaleItems();
  return 1;
}

int32_t CLinkOverlay::AddRoad(const RetrievedRoad& road, double speed) {
  std::vector<GP> shape;
  shape.reserve(road.shape.size());
  for (const geoPoint& p : road.shape) shape.push_back(GP{p.x, p.y, -1});
  uint32_t code = road.direction & 3u;
  return AddLink(GP{road.a.x, road.a.y, -1}, GP{road.b.x, road.b.y, -1}, speed, road.name, std::move(shape),
                 road.classByte, code == 1 || code == 2);
}

void CLinkOverlay::Reorder(const std::vector<int32_t>& order) {
  std::vector<int32_t> newIndex(links_.size(), -1);
  // The links move into the spare list, which then changes places with the link list: both keep their
  // memory for the next load.
  std::vector<OverlayLink>& moved = spare_;
  moved.clear();
  moved.reserve(order.size());
  for (int32_t old : order) {
    newIndex[static_cast<size_t>(old)] = static_cast<int32_t>(moved.size());
    moved.push_back(std::move(links_[static_cast<size_t>(old)]));
    moved.back().index = static_cast<int32_t>(moved.size()) - 1;
  }
  for (OverlayLink& l : moved) {
    l.reverse = l.reverse >= 0 ? newIndex[static_cast<size_t>(l.reverse)] : -1;
    l.successors.clear();
  }
  links_.swap(moved);
  moved.clear();
  for (OverlayItem& item : items_) {
    std::vector<OverlayGroup> kept;
    for (OverlayGroup& g : item.groups) {
      int32_t n = newIndex[static_cast<size_t>(g.link)];
      if (n < 0) continue;
      g.link = n;
      kept.push_back(std::move(g));
    }
    item.groups = std::move(kept);
    item.fresh = false;
  }
  built_ = false;
  starts_.clear();
  cellStarts_.clear();
}

// The link indexes in (B, A) order, the ordering of the rebuild and the duplicate removal (points by
// y, then x), equal ends in index order; sorted on integer keys (y << 32 | x) of B, then of A, then
// the index.
std::vector<int32_t> CLinkOverlay::EndOrder() const {
  struct Keyed {
    uint64_t b, a;
    int32_t index;
    bool operator<(const Keyed& r) const {
      if (b != r.b) return b < r.b;
      if (a != r.a) return a < r.a;
      return index < r.index;
    }
  };
  std::vector<Keyed> keyed;
  keyed.reserve(links_.size());
  for (size_t i = 0; i < links_.size(); ++i) {
    const OverlayLink& l = links_[i];
    keyed.push_back({uint64_t{l.b.y} << 32 | l.b.x, uint64_t{l.a.y} << 32 | l.a.x, static_cast<int32_t>(i)});
  }
  std::vector<int32_t> order(links_.size());
  if (!std::is_sorted(keyed.begin(), keyed.end())) std::sort(keyed.begin(), keyed.end());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].index;
  return order;
}

void CLinkOverlay::RemoveDuplicateLinks() {
  if (links_.size() < 2) return;
  std::vector<int32_t> order = EndOrder();
  std::vector<int32_t> kept;
  kept.reserve(order.size());
  for (int32_t i : order) {
    const OverlayLink& l = links_[static_cast<size_t>(i)];
    if (!kept.empty()) {
      const OverlayLink& k = links_[static_cast<size_t>(kept.back())];
      if (k.a == l.a && k.b == l.b) {
        if (LinkTime(l) < LinkTime(k)) kept.back() = i;
        continue;
      }
    }
    kept.push_back(i);
  }
  Reorder(kept);
}

void CLinkOverlay::Rebuild() {
  std::vector<int32_t> order = EndOrder();
  // Links already in order (as RemoveDuplicateLinks leaves them) stay where they are; their items'
  // costs go stale all the same.
  bool inPlace = true;
  for (size_t i = 0; i < order.size() && inPlace; ++i) inPlace = order[i] == static_cast<int32_t>(i);
  if (inPlace) {
    for (size_t i = 0; i < links_.size(); ++i) links_[i].index = static_cast<int32_t>(i);
    StaleItems();
  } else {
    Reorder(order);
  }
  starts_.clear();
  cellStarts_.clear();
  // Sorted as (y << 32 | x, index): the point order (y, then x), then the link.
  std::vector<std::pair<uint64_t, int32_t>>& keyed = keyedStarts_;
  keyed.clear();
  keyed.reserve(links_.size());
  for (const OverlayLink& l : links_) keyed.emplace_back(uint64_t{l.a.y} << 32 | l.a.x, l.index);
  std::sort(keyed.begin(), keyed.end());
  starts_.reserve(links_.size());
  for (const auto& [key, index] : keyed) starts_.emplace_back(links_[static_cast<size_t>(index)].a, index);
  cellStarts_.reserve(starts_.size());
  for (const auto& [at, index] : starts_) cellStarts_.emplace_back(uint64_t{at.y >> kCellShift} << 32 | at.x, index);
  std::sort(cellStarts_.begin(), cellStarts_.end());
  auto startingAt = [this](const GP& p) {
    return std::equal_range(starts_.begin(), starts_.end(), std::pair<GP, int32_t>{p, 0},
                            [](const auto& l, const auto& r) { return l.first < r.first; });
  };
  // Reverse copies first (the links from B back to A along the same points), then the successors.
  for (OverlayLink& l : links_) {
    l.reverse = -1;
    auto [from, to] = startingAt(l.b);
    for (auto it = from; it != to; ++it) {
      if (IsReverseOf(links_[static_cast<size_t>(it->second)], l)) {
        l.reverse = it->second;
        break;
      }
    }
    l.successors.clear();
    l.successors.reserve(static_cast<size_t>(to - from));
    for (auto it = from; it != to; ++it) {
      if (it->second != l.reverse) l.successors.push_back(it->second);
    }
  }
  built_ = true;
}

void CLinkOverlay::ApplySegmentFlags(const std::vector<RoadEdit>& edits) {
  using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>;  // first y, x; second y, x
  std::map<Key, uint32_t> segments;
  for (const RoadEdit& e : edits) segments.emplace(Key{e.ay, e.ax, e.by, e.bx}, e.flags);
  for (OverlayLink& l : links_) {
    auto found = segments.find(Key{l.a.y, l.a.x, l.b.y, l.b.x});
    if (found != segments.end()) {
      l.direction = FlaggedDirection(found->second, true);
      continue;
    }
    found = segments.find(Key{l.b.y, l.b.x, l.a.y, l.a.x});
    if (found != segments.end()) l.direction = FlaggedDirection(found->second, false);
  }
  StaleItems();
}

void CLinkOverlay::ReverseLinks() {
  for (OverlayLink& l : links_) {
    std::swap(l.a, l.b);
    std::reverse(l.shape.begin(), l.shape.end());
    if ((l.direction & kOverlayFlagged) != 0) l.direction = SwapPermissions(l.direction);
    l.length = OverlayLinkLength(l);
  }
  // The items' attachments are measured again from the new starts.
  for (OverlayItem& item : items_) {
    for (OverlayGroup& g : item.groups) {
      const OverlayLink& l = links_[static_cast<size_t>(g.link)];
      for (OverlayEntry& e : g.entries) {
        LinkDistance d = DistanceToLink(e.point, l);
        e.segment = d.segment;
        e.foot = d.nearest;
        e.offset = d.km;
        e.along = d.along;
      }
      std::stable_sort(g.entries.begin(), g.entries.end(),
                       [](const OverlayEntry& x, const OverlayEntry& y) { return x.along < y.along; });
    }
    item.fresh = false;
  }
  for (OverlayLink& l : links_) l.successors.clear();
  starts_.clear();
  cellStarts_.clear();
  built_ = false;
}

std::vector<int32_t> CLinkOverlay::FindNearestLinks(const GP& p) const {
  // A link's distance is at least its north-south part, from p's y to the nearest y of the link's points
  // (every point a distance is measured to lies between them). The link whose A end is nearest caps the
  // least distance; only the links whose bound lies within the slack of that cap are measured.
  std::vector<double> bound(links_.size());
  size_t first = links_.size();
  double nearest = HUGE_VAL, scale = std::cos((256.0 - p.y / 8388608.0) * 3.14159265358979323846 / 180.0);
  for (size_t i = 0; i < links_.size(); ++i) {
    const OverlayLink& l = links_[i];
    uint32_t y1 = std::min(l.a.y, l.b.y), y2 = std::max(l.a.y, l.b.y);
    for (const GP& q : l.shape) y1 = std::min(y1, q.y), y2 = std::max(y2, q.y);
    uint32_t gap = p.y < y1 ? y1 - p.y : p.y > y2 ? p.y - y2 : 0;
    // Less a part in a million for the rounding of the measured distance.
    bound[i] = gap * kOverlayKmPerUnitY * (1.0 - 1e-6);
    double dx = (static_cast<double>(l.a.x) - p.x) * scale, dy = static_cast<double>(l.a.y) - p.y;
    if (dx * dx + dy * dy < nearest) {
      nearest = dx * dx + dy * dy;
      first = i;
    }
  }
  double cap = first < links_.size() ? DistanceToLink(p, links_[first]).km + kNearestSlack : kOverlayNoCost;
  std::vector<double> d(links_.size(), kOverlayNoCost);
  double best = kOverlayNoCost;
  for (size_t i = 0; i < links_.size(); ++i) {
    if (bound[i] >= cap) continue;
    d[i] = DistanceToLink(p, links_[i]).km;
    best = std::min(best, d[i]);
  }
  std::vector<int32_t> out;
  for (size_t i = 0; i < links_.size(); ++i) {
    if (d[i] < best + kNearestSlack) out.push_back(static_cast<int32_t>(i));
  }
  return out;
}

void CLinkOverlay::Snap(OverlayItem& item) const {
  item.groups.clear();
  for (size_t i = 0; i < item.points.size(); ++i) {
    const GP& p = item.points[i];
    for (int32_t link : FindNearestLinks(p)) {
      LinkDistance d = DistanceToLink(p, links_[static_cast<size_t>(link)]);
      OverlayEntry e;
      e.pointIndex = static_cast<int32_t>(i);
      e.point = p;
      e.segment = d.segment;
      e.foot = d.nearest;
      e.offset = d.km;
      e.along = d.along;
      auto g = std::find_if(item.groups.begin(), item.groups.end(),
                            [link](const OverlayGroup& x) { return x.link == link; });
      if (g == item.groups.end()) {
        item.groups.push_back(OverlayGroup{link, {}});
        g = item.groups.end() - 1;
      }
      g->entries.push_back(e);
    }
  }
  for (OverlayGroup& g : item.groups) {
    std::stable_sort(g.entries.begin(), g.entries.end(),
                     [](const OverlayEntry& x, const OverlayEntry& y) { return x.along < y.along; });
  }
}

uint32_t CLinkOverlay::AddItem(const std::vector<GP>& points) {
  OverlayItem item;
  item.id = nextId_++;
  item.points = points;
  Snap(item);
  items_.push_back(std::move(item));
  return items_.back().id;
}

uint32_t CLinkOverlay::AddPoint(const GP& p) {
  uint32_t id = AddItem({p});
  Refresh();
  return id;
}

int32_t CLinkOverlay::FindItem(uint32_t id) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

void CLinkOverlay::RemoveItem(int32_t item) {
  if (item >= 0 && static_cast<size_t>(item) < items_.size()) items_.erase(items_.begin() + item);
}

const OverlayEntry* CLinkOverlay::FirstEntry(const OverlayItem& item, int32_t link) const {
  for (const OverlayGroup& g : item.groups) {
    if (g.link == link && !g.entries.empty()) return &g.entries.front();
  }
  return nullptr;
}

const OverlayEntry* CLinkOverlay::LastEntry(const OverlayItem& item, int32_t link) const {
  for (const OverlayGroup& g : item.groups) {
    if (g.link == link && !g.entries.empty()) return &g.entries.back();
  }
  return nullptr;
}

void CLinkOverlay::Refresh() {
  if (!built_) Rebuild();
  for (OverlayItem& item : items_) {
    if (!item.fresh) RefreshItem(item);
  }
}

// Label-correcting over a first-in first-out work queue. A link is queued again only when its cost
// strictly drops, so the work ends for any input (costs are sums of non-negative steps).
void CLinkOverlay::RefreshItem(OverlayItem& item) const {
  size_t n = links_.size();
  item.cost.assign(n, kOverlayNoCost);
  item.attached.assign(n, 0);
  item.predecessor.assign(n, -1);
  std::vector<uint8_t> waiting(n, 0);
  // Where the item meets each attached link: the entry nearest B (leaving) and nearest A (arriving).
  std::vector<double> leaveAlong(n, 0.0), arriveAlong(n, 0.0);
  std::deque<int32_t> queue;
  for (const OverlayGroup& g : item.groups) {
    if (g.entries.empty()) continue;
    size_t l = static_cast<size_t>(g.link);
    item.attached[l] = 1;
    leaveAlong[l] = g.entries.back().along;
    arriveAlong[l] = g.entries.front().along;
    if (!waiting[l]) {
      waiting[l] = 1;
      queue.push_back(g.link);
    }
  }
  while (!queue.empty()) {
    int32_t li = queue.front();
    queue.pop_front();
    size_t l = static_cast<size_t>(li);
    waiting[l] = 0;
    const OverlayLink& link = links_[l];
    if (!Drivable(link)) continue;
    double own = item.attached[l] ? std::max(0.0, link.length - leaveAlong[l]) / link.speed : item.cost[l];
    if (!(own < kOverlayNoCost)) continue;
    for (int32_t si : link.successors) {
      size_t s = static_cast<size_t>(si);
      const OverlayLink& next = links_[s];
      if (!Drivable(next) || (junctionRule_ && !junctionRule_(link, next))) continue;
      double step = item.attached[s] ? arriveAlong[s] / next.speed : next.length / next.speed;
      if (link.speed > kOverlayPenaltySpeedBound && link.name != next.name) step += kOverlayNameChangeCost;
      if (own + step < item.cost[s]) {
        item.cost[s] = own + step;
        item.predecessor[s] = li;
        if (!waiting[s]) {
          waiting[s] = 1;
          queue.push_back(si);
        }
      }
    }
  }
  item.fresh = true;
}

std::vector<int32_t> CLinkOverlay::LinksAtNode(const GP& p) const {
  std::vector<int32_t> out;
  LinksAtNode(p, &out);
  return out;
}

void CLinkOverlay::LinksAtNode(const GP& p, std::vector<int32_t>* out) const {
  std::vector<int32_t>& found = nearStarts_;
  found.clear();
  out->clear();
  auto near = [&p](const GP& a) {
    int64_t dx = static_cast<int64_t>(a.x >> kCellShift) - static_cast<int64_t>(p.x >> kCellShift);
    int64_t dy = static_cast<int64_t>(a.y >> kCellShift) - static_cast<int64_t>(p.y >> kCellShift);
    return dx > -2 && dx < 2 && dy > -2 && dy < 2;
  };
  if (built_) {
    // The starts by cell row, then x: in each of the three rows only the run of the three cells.
    uint64_t cy = p.y >> kCellShift, cx = p.x >> kCellShift;
    uint64_t lowX = cx == 0 ? 0 : (cx - 1) << kCellShift;
    for (uint64_t row = cy == 0 ? 0 : cy - 1; row <= cy + 1; ++row) {
      std::pair<uint64_t, int32_t> from{row << 32 | lowX, INT32_MIN};
      for (auto it = std::lower_bound(cellStarts_.begin(), cellStarts_.end(), from); it != cellStarts_.end(); ++it) {
        if (it->first >> 32 != row || ((it->first & 0xFFFFFFFFu) >> kCellShift) > cx + 1) break;
        found.push_back(it->second);
      }
    }
    std::sort(found.begin(), found.end());
  } else {
    for (size_t i = 0; i < links_.size(); ++i) {
      if (near(links_[i].a)) found.push_back(static_cast<int32_t>(i));
    }
  }
  if (found.size() <= 1) {
    out->assign(found.begin(), found.end());
    return;
  }
  double best = kOverlayNoCost;
  GP node;
  for (int32_t i : found) {
    const GP& a = links_[static_cast<size_t>(i)].a;
    double d = OverlayDistance(p, a);
    if (d < best) {
      best = d;
      node = a;
    }
  }
  for (int32_t i : found) {
    if (links_[static_cast<size_t>(i)].a == node) out->push_back(i);
  }
}

CLinkOverlay::Reach CLinkOverlay::BestAtNode(const OverlayItem& item, const GP& nodePoint) const {
  Reach best;
  if (!item.fresh || item.cost.size() != links_.size()) return best;
  std::vector<int32_t>& atNode = atNode_;
  LinksAtNode(nodePoint, &atNode);
  for (int32_t li : atNode) {
    size_t l = static_cast<size_t>(li);
    const OverlayLink& link = links_[l];
    // The item lies on this road: drive from the attachment to the node on the copy that ends there,
    // when that direction may be driven.
    if (item.attached[l] && link.reverse >= 0) {
      const OverlayLink& back = links_[static_cast<size_t>(link.reverse)];
      const OverlayEntry* e = FirstEntry(item, li);
      if (e != nullptr && Drivable(back)) {
        double c = e->along / back.speed;
        if (c < best.cost) best = Reach{c, li, true};
      }
    }
    // Reached through a predecessor that ends at the node: the cost less the part of this link.
    if (item.predecessor[l] >= 0 && Drivable(link)) {
      const OverlayEntry* e = item.attached[l] ? FirstEntry(item, li) : nullptr;
      double used = (e != nullptr ? e->along : link.length) / link.speed;
      double c = std::max(0.0, item.cost[l] - used);
      if (c < best.cost) best = Reach{c, li, false};
    }
  }
  return best;
}

int32_t CLinkOverlay::CostToNode(int32_t item, const GP& nodePoint, double* cost, int32_t* link,
                                 int32_t* arrival) const {
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return -1;
  const OverlayItem& it = items_[static_cast<size_t>(item)];
  Reach r = BestAtNode(it, nodePoint);
  if (r.link < 0) return -1;
  if (cost != nullptr) *cost = r.cost;
  if (link != nullptr) *link = r.link;
  if (arrival != nullptr) {
    *arrival = r.viaReverse ? links_[static_cast<size_t>(r.link)].reverse : it.predecessor[static_cast<size_t>(r.link)];
  }
  return 0;
}

bool CLinkOverlay::Update(int32_t item, const GP& position) {
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return false;
  if (!items_[static_cast<size_t>(item)].fresh) Refresh();
  OverlayItem& it = items_[static_cast<size_t>(item)];
  Reach r = BestAtNode(it, position);
  if (r.link < 0) return false;
  std::vector<GP> way;
  std::vector<OverlayStep> steps;
  auto add = [&way](const GP& p) {
    if (way.empty() || way.back() != p) way.push_back(p);
  };
  auto step = [&steps](const OverlayLink& l, double km) {
    steps.push_back(OverlayStep{l.classFlags, l.name, km, l.index});
  };
  const OverlayLink& atNode = links_[static_cast<size_t>(r.link)];
  if (r.viaReverse) {
    // From the attachment back along the link at the node to its start, on its reverse copy.
    const OverlayEntry* e = FirstEntry(it, r.link);
    add(e->point);
    add(e->foot);
    for (int32_t k = e->segment; k >= 0; --k) add(OverlayPolylinePoint(atNode, static_cast<size_t>(k)));
    step(links_[static_cast<size_t>(atNode.reverse)], e->along);
  } else {
    // The predecessor chain back to the first attached link.
    std::vector<int32_t> chain{it.predecessor[static_cast<size_t>(r.link)]};
    while (!it.attached[static_cast<size_t>(chain.back())]) {
      int32_t p = it.predecessor[static_cast<size_t>(chain.back())];
      if (p < 0 || chain.size() > links_.size()) return false;
      chain.push_back(p);
    }
    std::reverse(chain.begin(), chain.end());
    const OverlayLink& first = links_[static_cast<size_t>(chain.front())];
    const OverlayEntry* e = LastEntry(it, chain.front());
    add(e->point);
    add(e->foot);
    for (size_t k = static_cast<size_t>(e->segment) + 1; k <= first.shape.size() + 1; ++k) {
      add(OverlayPolylinePoint(first, k));
    }
    step(first, std::max(0.0, first.length - e->along));
    for (size_t i = 1; i < chain.size(); ++i) {
      const OverlayLink& l = links_[static_cast<size_t>(chain[i])];
      for (const GP& p : l.shape) add(p);
      add(l.b);
      step(l, l.length);
    }
  }
  it.points = std::move(way);
  it.steps = std::move(steps);
  return true;
}

const std::vector<GP>& CLinkOverlay::ItemPoints(int32_t item) const {
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return kNoPoints;
  return items_[static_cast<size_t>(item)].points;
}

const std::vector<OverlayStep>& CLinkOverlay::ItemSteps(int32_t item) const {
  if (item < 0 || static_cast<size_t>(item) >= items_.size()) return kNoSteps;
  return items_[static_cast<size_t>(item)].steps;
}

}  // namespace kelvarn
