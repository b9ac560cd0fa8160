/*
 * Turns search results into route legs: shape points, steps that point into them by index, and
 * route-wide numbering. BuildLocalPath and BuildConnectivityPath both ask StartsNewStep whether a
 * link opens a step or lengthens the current one. FinishLeg then sets step times and folds runs of
 * one road, which needs names still in their '|' form. PrepareRouteResult has to follow, because
 * it sums those times and rewrites the names. MergeLegSteps adjusts the totals this produces, so
 * it runs last. Shape indexes in a step count from the start of its own leg's shape.
 */
#include <kelvarn/route_leg.h>

#include <algorithm>
#include <cmath>

#include <kelvarn/geometry.h>
#include <kelvarn/route_state.h>

namespace kelvarn {

namespace {
// A position along a link as a half-index: vertex v is 2v, a point inside segment (v - 1, v) is 2v - 1.
uint32_t HalfIndex(const Attachment& a) { return a.atVertex ? 2 * a.index : 2 * a.index - 1; }

// The points of a link between two positions, in travel order: the first position's point, the
// vertices strictly between, the last position's point.
std::vector<geoPoint> PointsBetween(const NetLink& l, uint32_t from, const geoPoint& fromPoint, uint32_t to,
                                    const geoPoint& toPoint) {
  // Half-indexes let one comparison tell vertices from points inside a segment, so an end lying on
  // a vertex is not output twice.
  std::vector<geoPoint> out{fromPoint};
  if (from <= to) {
    // The first whole vertex after from: 3 (inside segment 1-2) gives 2, and 4 (vertex 2) gives 3.
    for (uint32_t v = from / 2 + 1; 2 * v < to; ++v) out.push_back(l.Point(v));
  } else {
    // Backwards, 3 and 4 both give vertex 1. Here from is greater than to, so it is at least 1 and
    // the subtraction cannot wrap.
    for (uint32_t v = (from - 1) / 2; 2 * v > to; --v) out.push_back(l.Point(v));
  }
  out.push_back(toPoint);
  return out;
}

// Keeps the text before the first '|' without trailing blanks: "Main St |A1" gives "Main St".
// Without a bar, find returns npos and the whole name is taken.
std::string MainName(const std::string& name) {
  std::string main = name.substr(0, name.find('|'));
  while (!main.empty() && (main.back() == ' ' || main.back() == '\t')) main.pop_back();
  return main;
}
}  // namespace

// Each limit belongs to the lower band: 80000 is band 1 and 80001 is band 2.
uint32_t DistanceBand(uint32_t d) {
  if (d < 80001) return 1;
  if (d < 800001) return 2;
  if (d < 1600001) return 3;
  return 4;
}

// Appends the path to the leg; an empty path leaves the leg untouched. haveStep starts false, so
// the first link opens a step even if the leg already has some, and steps.back() is valid in the
// branch that extends a step.
void BuildLocalPath(const CLocalSearch& search, CLinkNetwork& net, const RouteStateContainer& state, RouteLeg* leg) {
  const std::vector<PathLink>& path = search.Path();
  if (path.empty()) return;
  const Attachment& s = search.StartAttachment();
  const Attachment& t = search.EndAttachment();
  geoPoint sp{s.projX, s.projY}, tp{t.projX, t.projY};
  std::string currentName;
  uint8_t currentType = 0;
  bool haveStep = false;
  for (size_t i = 0; i < path.size(); ++i) {
    const NetLink& l = *net.Link(path[i].link);
    uint32_t last = 2 * (l.PointCount() - 1);
    bool forward = path[i].side == 1;
    uint32_t from = forward ? 0 : last, to = forward ? last : 0;
    geoPoint fromPoint = forward ? l.a : l.b, toPoint = forward ? l.b : l.a;
    uint32_t length = 0;
    // Start and end lie on the same link. Both lengths are asked for with the same flags, so their
    // difference is the stretch between them; subtracting the smaller from the larger avoids
    // unsigned wrap.
    if (path.size() == 1) {
      from = HalfIndex(s), to = HalfIndex(t), fromPoint = sp, toPoint = tp;
      uint32_t ps = 0, pt = 0;
      net.GetAttachmentLength(s, false, false, &ps);
      net.GetAttachmentLength(t, false, false, &pt);
      length = ps > pt ? ps - pt : pt - ps;
    } else if (i == 0) {
      from = HalfIndex(s), fromPoint = sp;
      net.GetAttachmentLength(s, false, forward, &length);
    } else if (i + 1 == path.size()) {
      // The direction flag is the inverse of the one for the first link, because the last link is
      // travelled up to its attachment and the first one away from it.
      to = HalfIndex(t), toPoint = tp;
      net.GetAttachmentLength(t, false, !forward, &length);
    } else {
      length = net.LinkLength(path[i].link);
    }
    std::vector<geoPoint> pts = PointsBetween(l, from, fromPoint, to, toPoint);
    // The junction point is shared with the previous link.
    size_t skip = leg->shape.empty() ? 0 : 1;
    // A step starts at the shared junction point already stored. With 5 points in the shape and 3
    // in this link, firstShape is 4, two points are appended and lastShape is 6.
    uint32_t firstShape = static_cast<uint32_t>(leg->shape.size() - (skip ? 1 : 0));
    leg->shape.insert(leg->shape.end(), pts.begin() + static_cast<std::ptrdiff_t>(skip), pts.end());
    uint32_t lastShape = static_cast<uint32_t>(leg->shape.size() - 1);

    SearchNode r;
    r.key = path[i].link;
    r.tag = path[i].side;
    std::string name;
    net.GetLinkName(r, nullptr, &name);
    uint32_t attribute = net.GetNodeIdAtPoint(fromPoint);
    if (StartsNewStep(state, haveStep, attribute, name, l.classByte, currentName, currentType)) {
      RouteStep step;
      step.point = fromPoint;
      step.length = length;
      step.attribute = attribute;
      step.attribute2 = net.GetNodeId2AtPoint(fromPoint, l.classByte);
      step.firstShape = firstShape;
      step.lastShape = lastShape;
      step.roadType = l.classByte;
      step.name = name;
      leg->steps.push_back(std::move(step));
      currentName = name;
      currentType = l.classByte;
      haveStep = true;
    } else {
      leg->steps.back().length += length;
      leg->steps.back().lastShape = lastShape;
    }
  }
}

// With searchFlag2 off, each link becomes its own step. Otherwise a link continues the step only
// if name and type both match, and a node whose attribute equals searchOption still forces a new
// step unless searchFlag is set.
bool StartsNewStep(const RouteStateContainer& state, bool haveStep, uint32_t attribute, const std::string& name,
                   uint8_t type, const std::string& currentName, uint8_t currentType) {
  const SearchValues& v = state.values();
  if (!v.searchFlag2 || !haveStep) return true;
  if (attribute == v.searchOption && !v.searchFlag) return true;
  return !(name == currentName && type == currentType);
}

// Inserts the path at the leg's junction position rather than at its end. There must be one tag
// fewer than nodes, tags[i] leading from nodes[i] to nodes[i + 1]; otherwise it returns false
// before changing the leg.
bool BuildConnectivityPath(const CConnectivitySearch& search, CFileNetwork& net, const RouteStateContainer& state,
                           RouteLeg* leg) {
  const std::vector<uint32_t>& nodes = search.PathNodes();
  const std::vector<uint32_t>& tags = search.PathLinkIndexes();
  if (nodes.size() < 2 || tags.size() + 1 != nodes.size()) return false;
  // Clamped so that the insert positions never lie beyond the end of the vectors.
  uint32_t stepAt = std::min<uint32_t>(leg->junctionSteps, static_cast<uint32_t>(leg->steps.size()));
  uint32_t shapeAt = std::min<uint32_t>(leg->junctionShape, static_cast<uint32_t>(leg->shape.size()));
  std::string currentName;
  uint8_t currentType = 0;
  bool haveStep = false;
  RouteStep* current = nullptr;
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    SearchNode parent;
    parent.key = nodes[i];
    SearchNode record;
    record.key = nodes[i + 1];
    record.tag = static_cast<uint16_t>(tags[i]);
    std::string name;
    uint8_t type = 0;
    net.GetLinkName(record, &parent, &name);
    net.GetLinkClass(record, &parent, &type);
    uint32_t length = net.GetLinkLength(record, &parent);
    // The link's points from its from-node to its far node; the from-node is shared with the link before.
    std::vector<geoPoint> back;
    net.AddLinkShape(record, &parent, &back);  // far-node side first, ending at the from-node
    std::vector<geoPoint> pts(back.rbegin(), back.rend());
    net.AddNodePoint(record.key, &pts);
    // The first link brings its from-node point along; later links drop theirs and start at the
    // point before shapeAt.
    size_t skip = i == 0 ? 0 : 1;
    uint32_t firstShape = shapeAt - static_cast<uint32_t>(skip);
    leg->shape.insert(leg->shape.begin() + shapeAt, pts.begin() + static_cast<std::ptrdiff_t>(skip), pts.end());
    shapeAt += static_cast<uint32_t>(pts.size() - skip);
    uint32_t lastShape = shapeAt - 1;
    uint32_t attribute = net.GetNodeIdOfKey(parent.key);
    if (StartsNewStep(state, haveStep, attribute, name, type, currentName, currentType)) {
      RouteStep step;
      step.point = pts.front();
      step.length = length;
      step.attribute = attribute;
      step.attribute2 = net.GetNodeId2OfKey(parent.key, type);
      step.firstShape = firstShape;
      step.lastShape = lastShape;
      step.roadType = type;
      step.name = name;
      // Inserting may move the whole vector, so the pointer is taken afresh from each insert.
      // Nothing else changes the steps while it is in use.
      current = &*leg->steps.insert(leg->steps.begin() + stepAt, std::move(step));
      ++stepAt;
      currentName = name;
      currentType = type;
      haveStep = true;
    } else {
      current->length += length;
      current->lastShape = lastShape;
    }
  }
  // Moves the junction behind the inserted part, so a later insert lands after it.
  leg->junctionSteps = stepAt;
  leg->junctionShape = shapeAt;
  return true;
}

// Returns how many steps were folded away, 0 when searchFlag2 is off. Times must be set before
// folding, because folding adds them up.
uint32_t FinishLeg(RouteLeg* leg, const RouteStateContainer& state) {
  const SearchValues& v = state.values();
  // Times always: a route without them would report 0 seconds whatever the merge option says.
  for (RouteStep& s : leg->steps) s.time = state.speeds().StepTimeFromSpeed(s.roadType, s.length);
  if (!v.searchFlag2) return 0;
  uint32_t removed = 0;
  std::vector<RouteStep>& steps = leg->steps;
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    std::string main = MainName(steps[i].name);
    // An empty main name would match every name: no run.
    if (main.empty()) continue;
    uint8_t cls = steps[i].roadType;
    size_t runEnd = 0;
    for (size_t j = i + 1; j < steps.size(); ++j) {
      const RouteStep& s = steps[j];
      // With searchFlag4 the main names must be equal; without it, containing the main name is
      // enough to keep the run going.
      bool nameOk = v.searchFlag4 ? MainName(s.name) == main : s.name.find(main) != std::string::npos;
      if (!nameOk || (v.searchFlag3 && (s.roadType & 0x0F) != (cls & 0x0F))) break;
      // Only an equal main name ends a run. "A1", "A1 North", "A1" folds into one step when
      // searchFlag4 is off, but "A1", "A1 North" alone stays as it is.
      if (MainName(s.name) == main) runEnd = j;
    }
    if (runEnd == 0) continue;
    size_t anchor = i;
    for (size_t j = i + 1; j <= runEnd; ++j) {
      size_t k = anchor + 1;  // the next step to fold, after earlier removals
      RouteStep& s = steps[k];
      // Such a step must stay visible, so it takes over the run's name and class and becomes the
      // step into which the rest is folded.
      if (s.attribute == v.searchOption && !v.searchFlag) {
        s.name = steps[anchor].name;
        s.roadType = cls;
        anchor = k;
        continue;
      }
      steps[anchor].lastShape = s.lastShape;
      steps[anchor].length += s.length;
      steps[anchor].time += s.time;
      steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(k));
      ++removed;
    }
    // Scanning resumes after the last step kept from the run, as the folded ones are gone.
    i = anchor;
  }
  return removed;
}

// Only the first bar is replaced: "A|B" becomes "A (B)" and "A|B|C" becomes "A (B|C)".
std::string ComposeAlternateName(const std::string& name) {
  size_t bar = name.find('|');
  if (bar == std::string::npos) return name;
  return name.substr(0, bar) + " (" + name.substr(bar + 1) + ")";
}

// Returns one of eight sectors: 0 towards falling x, 2 falling y, 4 rising x, 6 rising y, with the
// diagonals between. Two equal points give 5.
int HeadingSector(const geoPoint& p1, const geoPoint& p2) {
  int64_t dy = static_cast<int32_t>(p2.y - p1.y);
  int64_t dx = static_cast<int32_t>(p2.x - p1.x);
  // Scales dx to about three quarters before comparing it with dy. For dx = dy = 100, e is 75;
  // neither side exceeds about 2.5 times the other, so base is 1 and the sector 5.
  int64_t e = (dx >> 2) * 3;
  int64_t ady = dy < 0 ? -dy : dy, ae = e < 0 ? -e : e;
  int base = ady > (ae >> 1) * 5 ? 2 : ae <= (ady >> 1) * 5 ? 1 : 0;
  int sector;
  if (dy >= 0 && e >= 0) {
    sector = base + 4;
  } else if (dy >= 1 && e < 0) {
    sector = 8 - base;
  } else if (dy < 0 && e > 0) {
    sector = 4 - base;
  } else {
    sector = base;
  }
  // Only 8 - base with base 0 reaches 8, which is sector 0.
  return sector % 8;
}

// Walks all legs with running totals, so each leg and step records the time and distance before
// it. Calling it twice on the same legs could rewrite names that still hold a bar.
RouteTotals PrepareRouteResult(std::vector<RouteLeg>* legs) {
  RouteTotals t;
  for (size_t li = 0; li < legs->size(); ++li) {
    RouteLeg& leg = (*legs)[li];
    leg.timeAtStart = t.time;
    leg.distanceAtStart = t.distance;
    leg.firstStep = t.steps;
    leg.firstShape = t.shapePoints;
    for (size_t si = 0; si < leg.steps.size(); ++si) {
      RouteStep& s = leg.steps[si];
      // Only a leg's first step carries the leg's index.
      s.reference = si == 0 ? static_cast<uint32_t>(li) : kNoReference;
      if (s.firstShape < leg.shape.size()) s.point = leg.shape[s.firstShape];
      if (s.firstShape < leg.shape.size() && s.lastShape < leg.shape.size()) {
        s.heading = static_cast<int8_t>(HeadingSector(leg.shape[s.firstShape], leg.shape[s.lastShape]));
      }
      s.timeBefore = t.time;
      s.distanceBefore = t.distance;
      t.time += s.time;
      t.distance += s.length;
      s.name = ComposeAlternateName(s.name);
    }
    t.steps += static_cast<uint32_t>(leg.steps.size());
    t.shapePoints += static_cast<uint32_t>(leg.shape.size());
    // Last indexes are inclusive, hence the minus one.
    leg.lastStep = t.steps - 1;
    leg.lastShape = t.shapePoints - 1;
  }
  return t;
}

// Joins each leg whose endFlag is set with the one after it. The index stays put after a join, so
// a chain of such legs collapses into one; the final leg has no successor and is kept.
void MergeLegSteps(std::vector<RouteLeg>* legs, RouteTotals* totals) {
  for (size_t i = 0; i < legs->size();) {
    RouteLeg& leg = (*legs)[i];
    if (leg.endFlag == 0 || i + 1 >= legs->size()) {
      ++i;
      continue;
    }
    RouteLeg& next = (*legs)[i + 1];
    uint32_t shift = static_cast<uint32_t>(leg.shape.size());
    for (size_t k = 0; k < next.steps.size(); ++k) {
      RouteStep s = next.steps[k];
      // The next leg's shape is appended unchanged below, so its step indexes move up by the
      // current point count.
      s.firstShape += shift;
      s.lastShape += shift;
      if (k == 0 && !leg.steps.empty()) {
        // The pass-through stop joins the two stretches into one step.
        RouteStep& last = leg.steps.back();
        last.length += s.length;
        last.time += s.time;
        last.lastShape = s.lastShape;
        // Two steps became one. Time, distance and shape totals stay the same, since nothing else
        // is dropped.
        --totals->steps;
        continue;
      }
      s.reference = kNoReference;
      leg.steps.push_back(std::move(s));
    }
    leg.shape.insert(leg.shape.end(), next.shape.begin(), next.shape.end());
    // The joined leg ends where the absorbed one did, and taking over its endFlag decides whether
    // the next leg is joined too.
    leg.end = next.end;
    leg.endFlag = next.endFlag;
    leg.endStopByte = next.endStopByte;
    leg.arrival = next.arrival;
    legs->erase(legs->begin() + static_cast<std::ptrdiff_t>(i + 1));
  }
  // Route-wide indexes, references and the previous-leg links of the legs as they now stand.
  uint32_t step = 0, shape = 0;
  for (size_t i = 0; i < legs->size(); ++i) {
    RouteLeg& leg = (*legs)[i];
    leg.previous = static_cast<int32_t>(i) - 1;
    leg.firstStep = step;
    leg.firstShape = shape;
    for (size_t k = 0; k < leg.steps.size(); ++k) leg.steps[k].reference = k == 0 ? static_cast<uint32_t>(i) : kNoReference;
    step += static_cast<uint32_t>(leg.steps.size());
    shape += static_cast<uint32_t>(leg.shape.size());
    leg.lastStep = step - 1;
    leg.lastShape = shape - 1;
  }
}

// Returns the part with zero-based index i: "A|B" with 1 gives "B". Too few parts give an empty
// string, which looks the same as an empty part.
std::string NamePart(const std::string& name, int i) {
  size_t start = 0;
  for (int k = 0; k < i; ++k) {
    size_t bar = name.find('|', start);
    if (bar == std::string::npos) return {};
    start = bar + 1;
  }
  return name.substr(start, name.find('|', start) - start);
}

// Compares every part of a with the parts of b. Each list ends at its first empty part, so parts
// after "||" are not looked at. An empty b matches only when a is "Local Road".
bool NamesShareAlternative(const std::string& a, const std::string& b) {
  if (b.empty() && a == "Local Road") return true;
  for (int i = 0;; ++i) {
    std::string x = NamePart(a, i);
    if (x.empty()) return false;
    for (int j = 0;; ++j) {
      std::string y = NamePart(b, j);
      if (y.empty()) break;
      if (x == y) return true;
    }
  }
}

double PlanarDistance(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
  // Converting before subtracting keeps a negative difference from wrapping around.
  double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace kelvarn
