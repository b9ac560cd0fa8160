#include <kelvarn/road_following.h>

#include <algorithm>
#include <limits>

#include <kelvarn/geometry.h>

namespace kelvarn {

namespace {
constexpr uint32_t kCellShift = 9;

bool NearCoordinate(uint32_t a, uint32_t b) {
  uint32_t ca = a >> kCellShift, cb = b >> kCellShift;
  return (ca > cb ? ca - cb : cb - ca) <= 1;
}

uint32_t ClampCoordinate(int64_t v) {
  return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint32_t>::max()));
}

double Planar(const geoPoint& a, const geoPoint& b) { return PlanarDistance(a.x, a.y, b.x, b.y); }
}  // namespace

bool NearInCells(const geoPoint& a, const geoPoint& b) { return NearCoordinate(a.x, b.x) && NearCoordinate(a.y, b.y); }

bool CRoadFollower::FollowNamedRoads(RouteLeg* leg) {
  stats_ = RoadFollowStats{};
  if (leg == nullptr) return true;
  size_t n = leg->steps.size();
  for (size_t i = 0; i < n; ++i) {
    if (state_ != nullptr) {
      // The pass takes the second half of the leg's share of the progress.
      double share = 0.5 + 0.5 * static_cast<double>(i) / static_cast<double>(n);
      state_->ReportProgress(leg->progressBase + static_cast<int32_t>(leg->progressSpan * share));
      if (state_->StopRequested()) return false;
    }
    ++stats_.steps;
    if (FollowStep(leg, i)) ++stats_.relaid;
  }
  return true;
}

bool CRoadFollower::FollowStep(RouteLeg* leg, size_t index) {
  if (net_ == nullptr) return false;
  std::vector<geoPoint>& shape = leg->shape;
  std::vector<RouteStep>& steps = leg->steps;
  const RouteStep& step = steps[index];
  size_t first = step.firstShape;
  size_t last = index + 1 < steps.size() ? steps[index + 1].firstShape : step.lastShape;
  if (first >= shape.size() || last >= shape.size() || last <= first) return false;
  const geoPoint start = shape[first], end = shape[last];
  if (SamePoint(start, end)) return false;

  // The step's rectangle grown by a quarter of its larger side, at least 512 units each way.
  uint32_t w = start.x > end.x ? start.x - end.x : end.x - start.x;
  uint32_t h = start.y > end.y ? start.y - end.y : end.y - start.y;
  int64_t margin = std::max<int64_t>(kFollowMinMargin, std::max(w, h) / 4);
  geoPoint c1{ClampCoordinate(int64_t{std::min(start.x, end.x)} - margin),
              ClampCoordinate(int64_t{std::min(start.y, end.y)} - margin)};
  geoPoint c2{ClampCoordinate(int64_t{std::max(start.x, end.x)} + margin),
              ClampCoordinate(int64_t{std::max(start.y, end.y)} + margin)};
  uint32_t status = 0;
  uint32_t count = net_->PrepareNetwork(c1, c2, &status);
  if (status != 0) {
    // Too many roads (or another load failure): the step keeps the shape the search gave it.
    ++stats_.failedLoads;
    return false;
  }
  if (count == 0) return false;
  ResetLinks();

  // Up to five links with an end near the start, in the order the source delivered them, nearest to the
  // step's end first (equal distances keep that order).
  std::vector<uint32_t> candidates;
  for (uint32_t l = 0; l < count && candidates.size() < kFollowStartLinks; ++l) {
    const NetLink& link = *net_->Link(l);
    if (NearInCells(link.a, start) || NearInCells(link.b, start)) candidates.push_back(l);
  }
  auto toEnd = [&](uint32_t l) {
    const NetLink& link = *net_->Link(l);
    return std::min(Planar(link.a, end), Planar(link.b, end));
  };
  std::stable_sort(candidates.begin(), candidates.end(), [&](uint32_t x, uint32_t y) { return toEnd(x) < toEnd(y); });

  for (uint32_t l : candidates) {
    const NetLink& link = *net_->Link(l);
    if (SameEndPoint(link.a, link.b) || !NamesShareAlternative(LinkName(l), step.name)) continue;
    Entry e{};
    if (NearInCells(link.a, start) && (link.direction & 1) != 0) {
      e = {l, true};
    } else if (NearInCells(link.b, start) && (link.direction & 2) != 0) {
      e = {l, false};
    } else {
      continue;
    }
    std::fill(visited_.begin(), visited_.end(), uint8_t{0});
    chain_.clear();
    Push(e);
    if (!FollowRoad(end, step.name)) continue;

    // The chain's points replace the points strictly between the step's start and end; its first and
    // last points lie within a cell of those two and give way to them, so that a step starting or
    // ending inside a link does not run back to the link's end.
    std::vector<geoPoint> pts = ChainPoints();
    pts = pts.size() > 2 ? std::vector<geoPoint>(pts.begin() + 1, pts.end() - 1) : std::vector<geoPoint>{};
    int64_t delta = static_cast<int64_t>(pts.size()) - static_cast<int64_t>(last - first - 1);
    shape.erase(shape.begin() + static_cast<std::ptrdiff_t>(first + 1), shape.begin() + static_cast<std::ptrdiff_t>(last));
    shape.insert(shape.begin() + static_cast<std::ptrdiff_t>(first + 1), pts.begin(), pts.end());
    auto move = [&](uint32_t& i) {
      if (i >= last) {
        i = static_cast<uint32_t>(i + delta);
      } else if (i > first) {
        // A step end that lay among the replaced points moves to the last point before the end.
        i = static_cast<uint32_t>(static_cast<int64_t>(last) + delta - 1);
      }
    };
    for (RouteStep& s : steps) {
      move(s.firstShape);
      move(s.lastShape);
    }
    return true;
  }
  return false;
}

void CRoadFollower::ResetLinks() {
  uint32_t count = net_->LinkCount();
  names_.resize(count);
  named_.assign(count, 0);
  visited_.assign(count, 0);
}

const std::string& CRoadFollower::LinkName(uint32_t link) {
  if (named_[link] == 0) {
    SearchNode r;
    r.key = link;
    names_[link].clear();
    net_->GetLinkName(r, nullptr, &names_[link]);
    named_[link] = 1;
  }
  return names_[link];
}

std::vector<CRoadFollower::Entry> CRoadFollower::Continuations(const Entry& e, const geoPoint& target,
                                                             const std::string& name) {
  std::vector<Entry> out;
  const NetLink& l = *net_->Link(e.link);
  geoPoint far = e.forward ? l.b : l.a;
  uint32_t level = e.forward ? l.levelB : l.levelA;
  // The links with an end at the junction in link order, a link ending there at both ends by A first.
  net_->LinksEndingAt(far, true, &atA_);
  net_->LinksEndingAt(far, false, &atB_);
  for (size_t i = 0, j = 0; (i < atA_.size() || j < atB_.size()) && out.size() < kFollowBranches;) {
    bool atA = j == atB_.size() || (i < atA_.size() && atA_[i] <= atB_[j]);
    uint32_t link = atA ? atA_[i++] : atB_[j++];
    if (link == e.link) continue;
    const NetLink& k = *net_->Link(link);
    // The same node: the same point at the same level, left in a direction the link allows.
    if ((atA ? k.levelA : k.levelB) != level) continue;
    if ((k.direction & (atA ? 1 : 2)) == 0) continue;
    if (!NamesShareAlternative(LinkName(link), name)) continue;
    out.push_back({link, atA});
  }
  auto toTarget = [&](const Entry& c) {
    const NetLink& k = *net_->Link(c.link);
    return Planar(c.forward ? k.b : k.a, target);
  };
  std::stable_sort(out.begin(), out.end(), [&](const Entry& x, const Entry& y) { return toTarget(x) < toTarget(y); });
  return out;
}

bool CRoadFollower::FollowRoad(const geoPoint& target, const std::string& name) {
  ++stats_.searches;
  // Depth-first in the order of the continuations. A link (per direction) is entered at most once per
  // search, so a search is linear in the loaded links rather than in the paths through them, and the
  // budget bounds it further.
  struct Junction {
    std::vector<Entry> next;
    size_t cursor = 0;
  };
  std::vector<Junction> open;  // open[k] continues chain_[k]
  uint32_t pushes = 1;
  bool found = false;
  for (;;) {
    const Entry top = chain_.back();
    const NetLink& l = *net_->Link(top.link);
    if (NearInCells(top.forward ? l.b : l.a, target)) {
      found = true;
      break;
    }
    if (chain_.size() < kFollowMaxDepth) {
      open.push_back({Continuations(top, target, name), 0});
    } else {
      Pop();
    }
    bool pushed = false;
    while (!open.empty() && !pushed) {
      Junction& j = open.back();
      // Skipped: a link on the chain (in either direction), and a link already entered in this direction.
      while (j.cursor < j.next.size() && (visited_[j.next[j.cursor].link] & (kOnChain | Bit(j.next[j.cursor]))) != 0) {
        ++j.cursor;
      }
      if (j.cursor == j.next.size()) {
        open.pop_back();
        Pop();
        continue;
      }
      if (pushes >= budget_) {
        ++stats_.budgetStops;
        break;
      }
      Push(j.next[j.cursor++]);
      ++pushes;
      pushed = true;
    }
    if (!pushed) break;
  }
  stats_.pushes += pushes;
  stats_.mostPushes = std::max(stats_.mostPushes, pushes);
  return found;
}

void CRoadFollower::Push(const Entry& e) {
  visited_[e.link] |= static_cast<uint8_t>(kOnChain | Bit(e));
  chain_.push_back(e);
}

void CRoadFollower::Pop() {
  visited_[chain_.back().link] &= static_cast<uint8_t>(~kOnChain);
  chain_.pop_back();
}

std::vector<geoPoint> CRoadFollower::ChainPoints() const {
  std::vector<geoPoint> pts;
  for (const Entry& e : chain_) {
    const NetLink& l = *net_->Link(e.link);
    uint32_t n = l.PointCount();
    for (uint32_t k = pts.empty() ? 0 : 1; k < n; ++k) pts.push_back(l.Point(e.forward ? k : n - 1 - k));
  }
  return pts;
}

}  // namespace kelvarn
