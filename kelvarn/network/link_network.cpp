#include <kelvarn/link_network.h>

#include <algorithm>
#include <cmath>

#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>

namespace kelvarn {

namespace {
// Metres along a polyline from point a to point b (a <= b): the sum of the truncated point distances.
uint32_t LineMetres(const NetLink& l, uint32_t a, uint32_t b) {
  uint32_t m = 0;
  if (a >= b) return m;
  // Each point's surface point is made once, for the segments on both sides of it.
  MeasuredPoint from(l.Point(a));
  for (uint32_t i = a; i < b; ++i) {
    MeasuredPoint to(l.Point(i + 1));
    m += PointDistance(from, to);
    from = to;
  }
  return m;
}

// Metres from A to an attachment's position on its link; -1 when the position is not on the link.
int64_t AlongFromA(const NetLink& l, const Attachment& a) {
  uint32_t n = l.PointCount();
  if (a.atVertex) return a.index < n ? LineMetres(l, 0, a.index) : -1;
  if (a.index == 0 || a.index >= n) return -1;
  return int64_t{LineMetres(l, 0, a.index - 1)} + PointDistance(l.Point(a.index - 1), geoPoint{a.projX, a.projY});
}

// A lower bound (metres) of the distance ProjectOntoLink measures from p to a link, from the link's
// surface points and the bounds of its segments' lengths (LinkSurface): every point it measures lies
// on the link's geodesic segments, or is such a point rounded to a packed unit (under 1 cm). For a
// point q of the segment V-W, chord(p, q) >= chord(p, V) - g(V, q), the same from W, and
// g(V, q) + g(q, W) is the segment's length L, so chord(p, q) >= (chord(p, V) + chord(p, W) - L) / 2.
double LinkLowerBound(const SurfacePoint& p, const SurfacePoint* points, const double* lengths, uint32_t n) {
  constexpr double kFootRounding = 0.02;
  double least = std::sqrt(ChordSquared(p, points[0]));
  double prev = least;
  for (uint32_t i = 1; i < n; ++i) {
    double here = std::sqrt(ChordSquared(p, points[i]));
    least = std::min(least, (prev + here - lengths[i - 1]) / 2);
    prev = here;
  }
  return least - kFootRounding - kBoundSlack;
}

// The least and the greatest radius of curvature of the ellipsoid (the meridian's at the equator, and
// both radii's at the poles).
constexpr double kLeastRadius = 6378137.0 * (1 - (1 / 298.257223563) * (2 - 1 / 298.257223563));
constexpr double kGreatestRadius = 6399593.7;
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kNoBound = -HUGE_VAL;

// A lower bound (metres) of the distance ProjectOntoLink measures from a point at latitude lat (radians)
// to a link, from the latitudes of the link's points alone, far cheaper than LinkLowerBound. Along any
// path ds >= M dphi (M the meridian radius, never below kLeastRadius), so a point that far in latitude
// is at least kLeastRadius x the gap away. A geodesic segment bends poleward past its ends' latitudes by
// about L^2 tan(lat) / 8R; the bound gives up more than four times that, with L no longer than the
// meridian-and-parallel path across the link's box, and a metre for the rounding to packed units.
// No bound near the poles. The link's part of it (LatitudeBox) is kept per link, for every stop.
LatitudeBox MakeLatitudeBox(const NetLink& l) {
  uint32_t x1 = l.a.x, x2 = l.a.x, y1 = l.a.y, y2 = l.a.y;
  auto widen = [&](const geoPoint& q) {
    x1 = std::min(x1, q.x), x2 = std::max(x2, q.x);
    y1 = std::min(y1, q.y), y2 = std::max(y2, q.y);
  };
  for (const geoPoint& q : l.shape) widen(q);
  widen(l.b);
  LatitudeBox box;
  // Packed y grows southward.
  box.north = geoPointLatitude(geoPoint{x1, y1}) * kRadiansPerDegree;
  box.south = geoPointLatitude(geoPoint{x1, y2}) * kRadiansPerDegree;
  double widest = std::max(std::fabs(box.north), std::fabs(box.south));
  box.polar = widest > 85.0 * kRadiansPerDegree;
  if (!box.polar) {
    double across = (geoPointLongitude(geoPoint{x2, y1}) - geoPointLongitude(geoPoint{x1, y1})) * kRadiansPerDegree;
    double span = kGreatestRadius * ((box.north - box.south) + std::fabs(across));
    box.bend = span * span * (1.0 + std::tan(widest)) / (2.0 * kLeastRadius);
  }
  box.known = true;
  return box;
}

double LatitudeLowerBound(const LatitudeBox& box, double lat) {
  double gap = lat > box.north ? lat - box.north : lat < box.south ? box.south - lat : 0.0;
  if (gap == 0.0 || box.polar) return kNoBound;
  return kLeastRadius * gap - box.bend - 1.0;
}
}  // namespace

bool BetterDistance(bool classAware, uint8_t bestClass, uint8_t linkClass, uint32_t d, uint32_t b) {
  if (!classAware) return d < b;
  bool best15 = bestClass == 1 || bestClass == 5;
  bool link15 = linkClass == 1 || linkClass == 5;
  uint64_t limit = b;
  if (best15 && !link15) {
    limit = linkClass == 9 ? b / 3 : b / 2;
  } else if (!best15 && link15) {
    limit = bestClass == 9 ? uint64_t{b} * 3 : uint64_t{b} * 2;
  }
  return d < limit;
}

bool ProjectOntoLink(Projection* ctx, const NetLink& link, uint32_t linkIndex) {
  uint8_t cls = link.classByte & 0x0F;
  auto take = [&](uint32_t d, uint32_t index, uint32_t atVertex, const geoPoint& at) {
    ctx->bestDistance = d;
    ctx->bestLink = linkIndex;
    ctx->bestClass = cls;
    ctx->index = index;
    ctx->atVertex = atVertex;
    ctx->projected = at;
  };
  auto consider = [&](uint32_t d, uint32_t index, uint32_t atVertex, const geoPoint& at) {
    if (d == 0) {
      take(0, index, atVertex, at);
      return true;
    }
    if (BetterDistance(ctx->classAware, ctx->bestClass, cls, d, ctx->bestDistance)) take(d, index, atVertex, at);
    return false;
  };
  uint32_t last = link.PointCount() - 1;
  if (consider(PointDistance(ctx->p, link.a), 0, 1, link.a)) return true;
  if (consider(PointDistance(ctx->p, link.b), last, 1, link.b)) return true;
  for (uint32_t i = 0; i < last; ++i) {
    geoPoint s = link.Point(i), e = link.Point(i + 1), foot{};
    uint32_t d = 0;
    if (SegmentDistance(s, e, ctx->p, &foot, &d)) {
      if (consider(d, i + 1, 0, foot)) return true;
    } else {
      bool atStart = SameEndPoint(foot, s);
      if (consider(d, atStart ? i : i + 1, 1, atStart ? s : e)) return true;
    }
  }
  return false;
}

CLinkNetwork::CLinkNetwork(RouteStateContainer* state) : state_(state) {}

void CLinkNetwork::Clear() {
  links_.clear();
  lengths_.clear();
  surfaceAt_.clear();
  latitudeBoxes_.clear();
  surfacePoints_.clear();
  segmentBounds_.clear();
  aIndex_.clear();
  bIndex_.clear();
  pendingSort_ = 0;
  aDirectory_.covers = kNoDirectory;
  bDirectory_.covers = kNoDirectory;
  neighbours_.clear();
  cursor_ = 0;
  currentLink_ = kNoLink;
  attachments_.clear();
}

uint32_t CLinkNetwork::AddLink(NetLink link) {
  uint32_t i = LinkCount();
  aIndex_.push_back({link.a.x, link.a.y, i});
  bIndex_.push_back({link.b.x, link.b.y, i});
  links_.push_back(std::move(link));
  lengths_.push_back(kUnmeasured);
  surfaceAt_.push_back(kUnmeasured);
  latitudeBoxes_.emplace_back();
  return i;
}

void CLinkNetwork::SortIndexes() { pendingSort_ = aIndex_.size(); }

void CLinkNetwork::SortPendingIndexes() const {
  if (pendingSort_ == 0) return;
  // ComparePoints order (y, then x), then the link: a stable sort by (y, x) gives it, as the entries
  // of equal points already stand in link order (appended so, and any sorted part holds the lower
  // links).
  SortEnds(&aIndex_, pendingSort_, &sortSpare_);
  SortEnds(&bIndex_, pendingSort_, &sortSpare_);
  // The directories only over wholly sorted indexes.
  bool whole = pendingSort_ == aIndex_.size();
  pendingSort_ = 0;
  aDirectory_.covers = bDirectory_.covers = kNoDirectory;
  if (whole) {
    aDirectory_.Build(aIndex_);
    bDirectory_.Build(bIndex_);
  }
}

// A least-significant-byte-first radix sort of the first n entries by (y, x), stable; the passes over
// a byte that every entry shares are skipped.
void CLinkNetwork::SortEnds(std::vector<EndEntry>* index, size_t n, std::vector<EndEntry>* spare) {
  if (n < 2) return;
  if (n < 64) {
    std::stable_sort(index->begin(), index->begin() + static_cast<std::ptrdiff_t>(n),
                     [](const EndEntry& l, const EndEntry& r) { return l.y != r.y ? l.y < r.y : l.x < r.x; });
    return;
  }
  spare->resize(n);
  EndEntry* from = index->data();
  EndEntry* to = spare->data();
  for (int pass = 0; pass < 8; ++pass) {
    int shift = (pass % 4) * 8;
    auto digit = [&](const EndEntry& e) { return ((pass < 4 ? e.x : e.y) >> shift) & 0xFFu; };
    size_t count[256] = {};
    for (size_t i = 0; i < n; ++i) ++count[digit(from[i])];
    if (count[digit(from[0])] == n) continue;
    size_t at = 0;
    for (size_t& c : count) {
      size_t k = c;
      c = at;
      at += k;
    }
    for (size_t i = 0; i < n; ++i) to[count[digit(from[i])]++] = from[i];
    std::swap(from, to);
  }
  if (from != index->data()) std::copy(from, from + n, index->data());
}

size_t CLinkNetwork::Directory::Slot(uint32_t x, uint32_t y) const {
  uint64_t key = uint64_t{y} << 32 | x;
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (slots.size() - 1);
}

void CLinkNetwork::Directory::Build(const std::vector<EndEntry>& index) {
  covers = kNoDirectory;
  if (index.size() >= UINT32_MAX) return;
  size_t size = 16;
  while (size < index.size() * 2) size *= 2;
  slots.assign(size, 0);
  for (size_t i = 0; i < index.size(); ++i) {
    if (i > 0 && index[i].y == index[i - 1].y && index[i].x == index[i - 1].x) continue;
    size_t s = Slot(index[i].x, index[i].y);
    while (slots[s] != 0) s = (s + 1) & (size - 1);
    slots[s] = static_cast<uint32_t>(i + 1);
  }
  covers = index.size();
}

const CLinkNetwork::EndEntry* CLinkNetwork::Directory::Find(const std::vector<EndEntry>& index, const geoPoint& p) const {
  for (size_t s = Slot(p.x, p.y);; s = (s + 1) & (slots.size() - 1)) {
    uint32_t at = slots[s];
    if (at == 0) return nullptr;
    const EndEntry& e = index[at - 1];
    if (e.y == p.y && e.x == p.x) return &e;
  }
}

std::vector<uint32_t> CLinkNetwork::LinksEndingAt(const geoPoint& p, bool atA) const {
  std::vector<uint32_t> out;
  LinksEndingAt(p, atA, &out);
  return out;
}

void CLinkNetwork::LinksEndingAt(const geoPoint& p, bool atA, std::vector<uint32_t>* out) const {
  SortPendingIndexes();
  const std::vector<EndEntry>& index = atA ? aIndex_ : bIndex_;
  out->clear();
  if (p.y == kNorthPoleY || p.y == kSouthPoleY) {
    // The pole rule makes every x equal there: the whole row of equal y, in link order.
    auto lo = std::lower_bound(index.begin(), index.end(), p.y, [](const EndEntry& e, uint32_t y) { return e.y < y; });
    for (auto it = lo; it != index.end() && it->y == p.y; ++it) out->push_back(it->link);
    std::sort(out->begin(), out->end());
    return;
  }
  // Elsewhere the entries at p are one run of the (y, x, link) order, already in link order: found
  // through the directory when it covers the whole index, else by binary search.
  const Directory& directory = atA ? aDirectory_ : bDirectory_;
  if (directory.covers == index.size()) {
    const EndEntry* e = directory.Find(index, p);
    if (e == nullptr) return;
    for (const EndEntry* last = index.data() + index.size(); e != last && e->y == p.y && e->x == p.x; ++e) {
      out->push_back(e->link);
    }
    return;
  }
  auto lo = std::lower_bound(index.begin(), index.end(), p, [](const EndEntry& e, const geoPoint& q) {
    return e.y != q.y ? e.y < q.y : e.x < q.x;
  });
  for (auto it = lo; it != index.end() && it->y == p.y && it->x == p.x; ++it) out->push_back(it->link);
}

uint32_t CLinkNetwork::PrepareNetwork(uint32_t* out) {
  if (out != nullptr) *out = 0;
  return LinkCount();
}

bool CLinkNetwork::StoreOpen() { return state_ != nullptr && state_->NetworkOpen(); }

bool CLinkNetwork::Candidate(const NetLink& l, uint32_t lIndex, uint8_t lTag, uint32_t kIndex, uint8_t side,
                             const geoPoint& junction) {
  if (kIndex == lIndex) return false;
  const NetLink& k = links_[kIndex];
  uint8_t needed = forward_ ? (side == 1 ? 1 : 2) : (side == 1 ? 2 : 1);
  if ((k.direction & needed) == 0) return false;
  // The turn: incoming along L toward the junction, outgoing along K away from it.
  uint32_t lLast = l.PointCount() - 1;
  geoPoint before = lTag == 1 ? l.Point(lLast - 1) : l.Point(1);
  geoPoint after = side == 1 ? k.Point(1) : k.Point(k.PointCount() - 2);
  int in = DirectionOctant(before, junction);
  int out = DirectionOctant(junction, after);
  if (in != out) {
    int turnSide = (in - out + 8) % 8 < 4 ? 1 : 2;
    uint8_t sides;
    if (forward_) {
      sides = static_cast<uint8_t>(lTag == 1 ? (l.direction >> 2) & 3 : (l.direction >> 4) & 3);
    } else {
      // K is left at the junction: at A when entered (in the search) at A.
      sides = static_cast<uint8_t>(side == 1 ? (k.direction >> 4) & 3 : (k.direction >> 2) & 3);
    }
    if ((sides & (turnSide == 1 ? 1 : 2)) == 0) {
      turnRefused_ = true;
      return false;
    }
  }
  if (StoreOpen() &&
      !JunctionAllowed(state_->network(), junction, l.classByte, k.classByte, [&] { return l.name == k.name; })) {
    turnRefused_ = true;
    return false;
  }
  uint32_t lLevel = lTag == 1 ? l.levelB : l.levelA;
  uint32_t kLevel = side == 1 ? k.levelA : k.levelB;
  return lLevel == kLevel;
}

bool CLinkNetwork::BeginLinks(const SearchNode& record, const SearchNode*) {
  neighbours_.clear();
  cursor_ = 0;
  turnRefused_ = false;
  if (record.key >= links_.size()) return false;
  const NetLink& l = links_[record.key];
  uint8_t tag = record.tag == 2 ? 2 : 1;
  geoPoint junction = tag == 1 ? l.b : l.a;
  for (uint8_t side = 1; side <= 2; ++side) {
    LinksEndingAt(junction, side == 1, &ending_);
    for (uint32_t k : ending_) {
      if (!Candidate(l, record.key, tag, k, side, junction)) continue;
      LinkOutput o;
      o.linkIndex = k;
      o.entrySide = side;
      o.classByte = links_[k].classByte;
      o.editFlags = links_[k].direction;
      neighbours_.push_back(o);
    }
  }
  cursor_ = neighbours_.size();
  return !neighbours_.empty();
}

bool CLinkNetwork::NextLink(LinkOutput* out) {
  if (cursor_ == 0 || out == nullptr) return false;
  *out = neighbours_[--cursor_];
  current_ = *out;
  currentLink_ = out->linkIndex;
  return true;
}

std::optional<NodeRecord> CLinkNetwork::GetRecordNode(const SearchNode& record) {
  const NetLink* l = Link(record.key);
  if (l == nullptr) return std::nullopt;
  geoPoint p = record.tag == 2 ? l->a : l->b;
  return NodeRecord{p.x, p.y, 0};
}

geoPoint CLinkNetwork::EntryPoint(const SearchNode& record) const {
  const NetLink* l = Link(record.key);
  if (l == nullptr) return {};
  return record.tag == 2 ? l->b : l->a;
}

bool CLinkNetwork::IsRaisedPoint(const geoPoint& p) const {
  for (uint32_t i : LinksEndingAt(p, true)) {
    if (links_[i].levelA != 0) return true;
  }
  for (uint32_t i : LinksEndingAt(p, false)) {
    if (links_[i].levelB != 0) return true;
  }
  return false;
}

uint32_t CLinkNetwork::LinkLength(uint32_t link) const {
  const NetLink* l = Link(link);
  if (l == nullptr) return 0;
  uint64_t& known = lengths_[link];
  if (known == kUnmeasured) known = LineMetres(*l, 0, l->PointCount() - 1);
  return static_cast<uint32_t>(known);
}

uint32_t CLinkNetwork::GetCurrentLinkLength() { return LinkLength(currentLink_); }

uint32_t CLinkNetwork::GetLinkLength(const SearchNode& record, const SearchNode*) { return LinkLength(record.key); }

bool CLinkNetwork::GetPartialLength(const Attachment& a, const Attachment& b, uint32_t* out) {
  const NetLink* l = Link(a.link);
  if (out == nullptr || l == nullptr || a.link != b.link) return false;
  int64_t pa = AlongFromA(*l, a), pb = AlongFromA(*l, b);
  if (pa < 0 || pb < 0) return false;
  *out = static_cast<uint32_t>(pa > pb ? pa - pb : pb - pa);
  return true;
}

bool CLinkNetwork::GetAttachmentLength(const Attachment& a, bool, bool towardEnd, uint32_t* out) {
  const NetLink* l = Link(a.link);
  if (out == nullptr || l == nullptr) return false;
  int64_t along = AlongFromA(*l, a);
  if (along < 0) return false;
  int64_t total = LinkLength(a.link);
  // Truncated segment sums: the partial sums may exceed the whole by a metre; never go below 0.
  *out = static_cast<uint32_t>(towardEnd ? std::max<int64_t>(0, total - along) : along);
  return true;
}

uint32_t CLinkNetwork::GetDistanceToPoint(const SearchNode& record, const geoPoint& p) {
  std::optional<NodeRecord> n = GetRecordNode(record);
  return n ? PointDistance(n->point(), p) : 0;
}

bool CLinkNetwork::GetLinkName(const SearchNode& record, const SearchNode*, std::string* text) {
  const NetLink* l = Link(record.key);
  if (l == nullptr || text == nullptr) return false;
  *text = l->name.empty() ? RoadClassName(l->classByte & 0x0F) : l->name;
  return true;
}

bool CLinkNetwork::GetAttachmentName(const Attachment& a, std::string* text) {
  SearchNode r;
  r.key = a.link;
  return GetLinkName(r, nullptr, text);
}

bool CLinkNetwork::GetLinkClass(const SearchNode& record, const SearchNode*, uint8_t* classByte) {
  const NetLink* l = Link(record.key);
  if (l == nullptr || classByte == nullptr) return false;
  *classByte = l->classByte;
  return true;
}

bool CLinkNetwork::GetAttachmentClass(const Attachment& a, uint8_t* classByte) {
  SearchNode r;
  r.key = a.link;
  return GetLinkClass(r, nullptr, classByte);
}

bool CLinkNetwork::GetAttachmentLinkInfo(const Attachment& a, LinkOutput* out) {
  const NetLink* l = Link(a.link);
  if (l == nullptr || out == nullptr) return false;
  out->linkIndex = a.link;
  out->classByte = l->classByte;
  out->editFlags = l->direction;
  return true;
}

uint32_t CLinkNetwork::GetParentNodeId(const SearchNode* parent) {
  if (parent == nullptr) return 0;
  std::optional<NodeRecord> n = GetRecordNode(*parent);
  return n ? GetNodeIdAtPoint(n->point()) : 0;
}

uint32_t CLinkNetwork::GetNodeIdAtPoint(const geoPoint& p) {
  if (!StoreOpen()) return 0;
  std::optional<uint32_t> n = StoreNodeNear(state_->network(), p);
  return n ? state_->network().GetNodeId(*n) : 0;
}

uint32_t CLinkNetwork::GetNodeIdOfKey(uint32_t key) { return StoreOpen() ? state_->network().GetNodeId(key) : 0; }

uint32_t CLinkNetwork::GetParentNodeId2(const SearchNode* parent) {
  if (parent == nullptr) return 0;
  const NetLink* l = Link(parent->key);
  std::optional<NodeRecord> n = GetRecordNode(*parent);
  return l != nullptr && n ? GetNodeId2AtPoint(n->point(), l->classByte) : 0;
}

uint32_t CLinkNetwork::GetNodeId2AtPoint(const geoPoint& p, uint8_t linkClassByte) {
  if (!StoreOpen() || !IsClass15(linkClassByte)) return 0;
  std::optional<uint32_t> n = StoreNodeNear(state_->network(), p);
  return n ? state_->network().GetNodeId2(*n) : 0;
}

uint32_t CLinkNetwork::GetNodeId2OfKey(uint32_t key, uint8_t linkClassByte) {
  return StoreOpen() && IsClass15(linkClassByte) ? state_->network().GetNodeId2(key) : 0;
}

bool CLinkNetwork::IsAttachmentClosed(const Attachment& a) {
  const NetLink* l = Link(a.link);
  return l == nullptr || (l->direction & 3) == 0;
}

bool CLinkNetwork::IsLinkUsable(const Attachment& a) {
  const NetLink* l = Link(a.link);
  return l != nullptr && (l->direction & (forward_ ? 1 : 2)) != 0;
}

bool CLinkNetwork::IsReverseUsable(const Attachment& a) {
  const NetLink* l = Link(a.link);
  return l != nullptr && (l->direction & (forward_ ? 2 : 1)) != 0;
}

bool CLinkNetwork::IsDegenerateAttachment(const Attachment& a) {
  const NetLink* l = Link(a.link);
  return l != nullptr && SamePoint(l->a, l->b);
}

bool CLinkNetwork::AddLinkShape(const SearchNode& record, const SearchNode*, std::vector<geoPoint>* points) {
  const NetLink* l = Link(record.key);
  if (l == nullptr || points == nullptr) return false;
  uint32_t n = l->PointCount();
  for (uint32_t i = 0; i < n; ++i) points->push_back(l->Point(record.tag == 2 ? n - 1 - i : i));
  return true;
}

bool CLinkNetwork::GetLinkPoint(const Attachment& a, uint32_t i, geoPoint* out) {
  const NetLink* l = Link(a.link);
  if (l == nullptr || out == nullptr || i >= l->PointCount()) return false;
  *out = l->Point(i);
  return true;
}

void CLinkNetwork::SetSegmentCount(Attachment* a) {
  const NetLink* l = Link(a->link);
  if (l != nullptr) a->segmentCount = static_cast<uint32_t>(l->shape.size()) + 1;
}

bool CLinkNetwork::FindNodeAtPoint(const geoPoint& p, geoPoint* out, uint32_t* key) {
  if (out == nullptr || key == nullptr) return false;
  *out = p;
  *key = 0;
  if (StoreOpen()) {
    if (std::optional<uint32_t> n = StoreNodeNear(state_->network(), p)) {
      if (std::optional<NodeRecord> r = state_->network().GetNode(*n)) {
        *out = r->point();
        *key = *n;
      }
    }
  }
  return true;
}

Attachment CLinkNetwork::MakeAttachment(const Projection& ctx, uint32_t value) const {
  Attachment a;
  a.x = ctx.p.x;
  a.y = ctx.p.y;
  a.link = ctx.bestLink;
  a.index = ctx.index;
  a.segmentCount = static_cast<uint32_t>(links_[ctx.bestLink].shape.size()) + 1;
  a.atVertex = ctx.atVertex;
  a.projX = ctx.projected.x;
  a.projY = ctx.projected.y;
  a.value = value;
  a.distance = ctx.bestDistance;
  return a;
}

bool CLinkNetwork::AttachPoint(const geoPoint& p, Attachment* out, uint32_t value) {
  for (const Attachment& a : attachments_) {
    if (a.x == p.x && a.y == p.y) {
      if (out != nullptr) *out = a;
      return true;
    }
  }
  Projection ctx;
  ctx.p = p;
  ctx.classAware = true;
  for (uint32_t i = 0; i < LinkCount(); ++i) {
    if (ProjectOntoLink(&ctx, links_[i], i)) break;
  }
  uint32_t limit = state_ != nullptr ? state_->values().linkDistanceLimit : 3218;
  if (ctx.bestLink == kNoLink || ctx.bestDistance > limit) return false;
  attachments_.push_back(MakeAttachment(ctx, value));
  if (out != nullptr) *out = attachments_.back();
  return true;
}

bool CLinkNetwork::FindLinkBetween(const geoPoint& p1, const geoPoint& p2, uint32_t* link) const {
  uint32_t best = kNoLink;
  for (uint32_t i : LinksEndingAt(p1, true)) {
    if (SameEndPoint(links_[i].b, p2)) best = std::min(best, i);
  }
  for (uint32_t i : LinksEndingAt(p2, true)) {
    if (SameEndPoint(links_[i].b, p1)) best = std::min(best, i);
  }
  if (best == kNoLink) return false;
  if (link != nullptr) *link = best;
  return true;
}

void CLinkNetwork::LinkSurface(uint32_t link, const SurfacePoint** points, const double** lengths) const {
  // The bound of a segment's length from its chord c: a geodesic bends no more than the ellipsoid's
  // greatest curvature 1 / m (m the least meridian radius), so c >= 2m sin(L / 2m), L <= 2m asin(c / 2m);
  // infinite (no bound) for a chord beyond m, far longer than any road segment.
  uint64_t& at = surfaceAt_[link];
  if (at == kUnmeasured) {
    const NetLink& l = links_[link];
    at = surfacePoints_.size();
    for (uint32_t i = 0; i < l.PointCount(); ++i) {
      surfacePoints_.push_back(ToSurfacePoint(l.Point(i)));
      double chord = i == 0 ? 0 : std::sqrt(ChordSquared(surfacePoints_[at + i - 1], surfacePoints_.back()));
      segmentBounds_.push_back(chord >= kLeastRadius ? HUGE_VAL : 2 * kLeastRadius * std::asin(chord / (2 * kLeastRadius)));
    }
  }
  *points = surfacePoints_.data() + at;
  *lengths = segmentBounds_.data() + at + 1;  // the bound of segment i (points i, i + 1) at i
}

uint32_t CLinkNetwork::AttachPointToAll(const geoPoint& p, std::vector<Attachment>* out, uint32_t max) {
  out->clear();
  // Links are measured nearest bound first; once a bound passes the least distance plus a metre, that
  // link and every later one are farther than the least (whole metres) and cannot be attached.
  SurfacePoint sp = ToSurfacePoint(p);
  // First the latitude bound of every link, and the link whose first point is nearest in packed units
  // (east-west units scaled to the latitude), which, measured, caps the least distance: only the links
  // whose latitude bound lies below that cap get their surfaces made and bounded.
  std::vector<std::pair<double, uint32_t>> order;
  order.reserve(LinkCount());
  uint32_t first = kNoLink;
  double nearest = HUGE_VAL, scale = std::cos(sp.lat);
  for (uint32_t i = 0; i < LinkCount(); ++i) {
    if ((links_[i].direction & 3) == 0) continue;
    LatitudeBox& box = latitudeBoxes_[i];
    if (!box.known) box = MakeLatitudeBox(links_[i]);
    order.emplace_back(LatitudeLowerBound(box, sp.lat), i);
    double dx = (static_cast<double>(links_[i].a.x) - p.x) * scale, dy = static_cast<double>(links_[i].a.y) - p.y;
    if (dx * dx + dy * dy < nearest) {
      nearest = dx * dx + dy * dy;
      first = i;
    }
  }
  double cap = HUGE_VAL;
  if (first != kNoLink) {
    Projection ctx;
    ctx.p = p;
    ProjectOntoLink(&ctx, links_[first], first);
    if (ctx.bestLink != kNoLink) cap = static_cast<double>(ctx.bestDistance) + 1.0;
  }
  size_t kept = 0;
  for (const auto& [bound, i] : order) {
    if (bound >= cap) continue;
    const SurfacePoint* points = nullptr;
    const double* lengths = nullptr;
    LinkSurface(i, &points, &lengths);
    order[kept++] = {LinkLowerBound(sp, points, lengths, links_[i].PointCount()), i};
  }
  order.resize(kept);
  std::sort(order.begin(), order.end());
  std::vector<Projection> each;
  uint32_t least = UINT32_MAX;
  for (const auto& [bound, i] : order) {
    if (least != UINT32_MAX && bound >= static_cast<double>(least) + 1.0) break;
    Projection ctx;
    ctx.p = p;
    ProjectOntoLink(&ctx, links_[i], i);
    if (ctx.bestLink == kNoLink) continue;
    least = std::min(least, ctx.bestDistance);
    each.push_back(ctx);
  }
  uint32_t limit = state_ != nullptr ? state_->values().linkDistanceLimit : 3218;
  if (least > limit) return 0;
  std::sort(each.begin(), each.end(), [](const Projection& a, const Projection& b) { return a.bestLink < b.bestLink; });
  for (const Projection& ctx : each) {
    if (ctx.bestDistance != least || out->size() >= max) continue;
    out->push_back(MakeAttachment(ctx, 0));
  }
  return static_cast<uint32_t>(out->size());
}

}  // namespace kelvarn
