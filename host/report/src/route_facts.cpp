/*
 * Turns a route into the points, legs, distances, bearings and bounding boxes that a report needs,
 * and locates a position along it. The constructor fills the point list once; a leg is then a pair
 * of neighbouring points, and its steps are found on demand by binary search. Shape geometry goes
 * through Range, which clamps its indexes, so the box methods can fall back to plain points when
 * no shape is left. The route and the places are held by reference and must outlive the object.
 */
#include "route_facts.h"

#include <sarnex/sarnex.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::report {

namespace {

constexpr double kPlaceRadiusKm = 2.0;

geoPoint G(uint32_t x, uint32_t y) { return geoPoint{x, y}; }

}  // namespace

RouteFacts::RouteFacts(const Route& route, const std::vector<Place>& places) : route_(route), places_(places) {
  const std::vector<const RouteStop*> all = route.AllStops();
  if (!route.calculated) {
    for (size_t i = 0; i < all.size(); ++i)
      points_.push_back({all[i]->x, all[i]->y, all[i], static_cast<LONG>(i + 1)});
    return;
  }
  const RouteResult& r = route.result;
  for (size_t i = 0; i < r.stops.size(); ++i) {
    // A result stop without an origin entry counts as -1, which gives a null stop and key 0.
    // Origin 2 gives the third stop of the list and key 3.
    const int32_t origin = i < r.stopOrigins.size() ? r.stopOrigins[i] : -1;
    const RouteStop* stop = origin >= 0 && static_cast<size_t>(origin) < all.size() ? all[static_cast<size_t>(origin)] : nullptr;
    points_.push_back({r.stops[i].first, r.stops[i].second, stop, origin + 1});
  }
  legCount_ = points_.size() > 1 ? static_cast<int32_t>(points_.size() - 1) : 0;
}

StepRange RouteFacts::legSteps(int32_t leg) const {
  const std::vector<RouteStep>& steps = route_.result.steps;
  // Both searches need the steps sorted by leg number. With legs 0, 0, 1, 1, 1, 2, leg 1 gives
  // first = 2 and last = 5; a leg without steps gives first == last.
  const auto first = std::partition_point(steps.begin(), steps.end(), [&](const RouteStep& s) { return s.leg < leg; });
  const auto last = std::partition_point(first, steps.end(), [&](const RouteStep& s) { return s.leg <= leg; });
  return {static_cast<int32_t>(first - steps.begin()), static_cast<int32_t>(last - steps.begin())};
}

std::string RouteFacts::PointName(int32_t point) const {
  const PointFacts& p = points_[static_cast<size_t>(point)];
  return p.stop ? p.stop->name : std::string();
}

std::string RouteFacts::LegText(int32_t leg) const { return PointName(leg) + " to " + PointName(leg + 1); }

double RouteFacts::LegKm(int32_t leg) const {
  double km = 0;
  for (int32_t s : legSteps(leg)) km += step(s).km;
  return km;
}

LONG RouteFacts::LegSeconds(int32_t leg) const {
  int64_t seconds = 0;
  for (int32_t s : legSteps(leg)) seconds += step(s).seconds;
  // The sum is kept in 64 bits and clamped, so a huge total ends at the limit of LONG instead of
  // wrapping.
  return static_cast<LONG>(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
}

double RouteFacts::LegBearing(int32_t leg) const {
  const PointFacts& a = points_[static_cast<size_t>(leg)];
  const PointFacts& b = points_[static_cast<size_t>(leg) + 1];
  return geoBearing(G(a.x, a.y), G(b.x, b.y));
}

double RouteFacts::RouteBearing() const {
  if (points_.empty()) return 0.0;
  return geoBearing(G(points_.front().x, points_.front().y), G(points_.back().x, points_.back().y));
}

pellastor::RouteMbr RouteFacts::Mbr(const std::vector<geoPoint>& pts) const {
  pellastor::RouteMbr m;
  if (pts.empty()) return m;
  // Starting from the opposite extremes lets the first point set all four edges. The smallest y
  // becomes the north edge because y grows southwards.
  uint32_t minX = UINT32_MAX, minY = UINT32_MAX, maxX = 0, maxY = 0;
  for (const geoPoint& p : pts) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
  m.nw_lat = static_cast<LONG>(minY);
  m.nw_lon = static_cast<LONG>(minX);
  m.se_lat = static_cast<LONG>(maxY);
  m.se_lon = static_cast<LONG>(maxX);
  return m;
}

std::vector<geoPoint> RouteFacts::Range(int32_t first, int32_t last) const {
  std::vector<geoPoint> pts;
  const int32_t n = static_cast<int32_t>(route_.shape.size());
  // With 10 shape points, a request for 8 to 15 yields points 8 and 9. An empty shape makes last
  // -1, so the loop does not run.
  first = std::max(first, 0);
  last = std::min(last, n - 1);
  for (int32_t i = first; i <= last; ++i) pts.push_back(G(route_.shape[static_cast<size_t>(i)].first, route_.shape[static_cast<size_t>(i)].second));
  return pts;
}

std::vector<geoPoint> RouteFacts::StepShape(int32_t s) const { return Range(step(s).shapeStart, step(s).shapeEnd); }

pellastor::RouteMbr RouteFacts::RouteMbr() const {
  std::vector<geoPoint> pts = Range(0, static_cast<int32_t>(route_.shape.size()) - 1);
  if (pts.empty())
    for (const PointFacts& p : points_) pts.push_back(G(p.x, p.y));
  return Mbr(pts);
}

pellastor::RouteMbr RouteFacts::LegMbr(int32_t leg) const {
  std::vector<geoPoint> pts;
  const StepRange steps = legSteps(leg);
  // Takes one unbroken run of the shape, which relies on the steps of a leg following each other
  // along it.
  if (!steps.empty()) pts = Range(step(steps.front()).shapeStart, step(steps.back()).shapeEnd);
  // Without a shape the box spans the leg's two end points, so it is still a real place on the
  // map.
  if (pts.empty()) {
    pts.push_back(G(points_[static_cast<size_t>(leg)].x, points_[static_cast<size_t>(leg)].y));
    pts.push_back(G(points_[static_cast<size_t>(leg) + 1].x, points_[static_cast<size_t>(leg) + 1].y));
  }
  return Mbr(pts);
}

pellastor::RouteMbr RouteFacts::StepMbr(int32_t s) const {
  std::vector<geoPoint> pts = StepShape(s);
  if (pts.empty()) pts.push_back(G(step(s).x, step(s).y));
  return Mbr(pts);
}

double RouteFacts::StepBearing(int32_t s) const {
  const std::vector<geoPoint> pts = StepShape(s);
  return pts.size() < 2 ? 0.0 : geoBearing(pts.front(), pts.back());
}

double RouteFacts::StepHeadBearing(int32_t s) const {
  const std::vector<geoPoint> pts = StepShape(s);
  return pts.size() < 2 ? 0.0 : geoBearing(pts[0], pts[1]);
}

double RouteFacts::StepTailBearing(int32_t s) const {
  const std::vector<geoPoint> pts = StepShape(s);
  return pts.size() < 2 ? 0.0 : geoBearing(pts[pts.size() - 2], pts.back());
}

LONG RouteFacts::PlaceId(uint32_t x, uint32_t y) const {
  LONG best = 0;
  double bestKm = kPlaceRadiusKm;
  for (size_t i = 0; i < places_.size(); ++i) {
    const double km = geoDistance(G(x, y), G(places_[i].x, places_[i].y));
    // The test for best == 0 admits a first place at exactly the radius. After that only a
    // strictly nearer place replaces it, so the earlier one wins a tie.
    if (km <= bestKm && (best == 0 || km < bestKm)) {
      best = static_cast<LONG>(i + 1);
      bestKm = km;
    }
  }
  return best;
}

bool ComputeTrackInfo(const RouteFacts& facts, geoPoint position, double toleranceKm, std::optional<int32_t> after,
                      TrackInfo* out) {
  const std::vector<RouteStep>& steps = facts.route().result.steps;
  if (!facts.route().calculated || steps.empty()) return false;
  struct Near {
    double km;
    geoPoint foot;
    int32_t segment;
  };
  std::vector<Near> near(steps.size(), Near{std::numeric_limits<double>::quiet_NaN(), geoPoint{}, 0});
  int32_t nearest = -1;
  for (size_t i = 0; i < steps.size(); ++i) {
    std::vector<geoPoint> pts = facts.StepShape(static_cast<int32_t>(i));
    if (pts.empty()) pts.push_back(geoPoint{steps[i].x, steps[i].y});
    Near& n = near[i];
    n.km = geoDistanceToLine(position, pts.data(), static_cast<int32_t>(pts.size()), &n.foot, &n.segment);
    // A comparison with a NaN distance is false, so a step that could not be measured never
    // becomes the nearest.
    if (n.km < (nearest < 0 ? std::numeric_limits<double>::max() : near[static_cast<size_t>(nearest)].km))
      nearest = static_cast<int32_t>(i);  // the earlier step on a tie
  }
  if (nearest < 0) return false;  // a position no distance could be measured to (not a number)
  int32_t chosen = nearest;
  if (after && *after >= 0) {
    // The nearest of the steps at or after the last answer that lie within reach (the earlier on a tie).
    const double reach = near[static_cast<size_t>(nearest)].km + kSameRoadKm;
    for (size_t i = static_cast<size_t>(*after); i < steps.size(); ++i) {
      // While chosen still lies before the last answer, the first step within reach replaces it,
      // even if farther away. With after = 4, step 2 nearest at 0.003 km and step 6 at 0.008 km,
      // the reach is 0.013 km and step 6 is chosen.
      if (near[i].km <= reach && (chosen < *after || near[i].km < near[static_cast<size_t>(chosen)].km))
        chosen = static_cast<int32_t>(i);
    }
  }
  const RouteStep& s = steps[static_cast<size_t>(chosen)];
  const Near& best = near[static_cast<size_t>(chosen)];
  out->step = chosen;
  out->leg = s.leg;
  out->entry = 0;
  // The entry index is the number of earlier steps with the same leg number, so the third step of
  // a leg gets 2.
  for (int32_t i = 0; i < chosen; ++i)
    if (steps[static_cast<size_t>(i)].leg == s.leg) ++out->entry;
  // The nearest step decides whether the position is off route, not the chosen one, which may lie
  // up to kSameRoadKm farther away. The negated form also counts a NaN tolerance as off route.
  if (!(near[static_cast<size_t>(nearest)].km < toleranceKm)) {
    out->km = -1.0;
    out->seconds = -1;
    return true;
  }
  // Along the shape from the foot point to the step's end: the rest of the foot's segment, then the
  // segments after it.
  std::vector<geoPoint> shape = facts.StepShape(chosen);
  if (shape.empty()) shape.push_back(geoPoint{s.x, s.y});
  // The segment number serves as the index of the point that ends the foot's segment. With segment
  // 2 in a shape of five points, the sum is foot to point 2, then 2 to 3 and 3 to 4.
  const size_t k = std::min(static_cast<size_t>(std::max(best.segment, 0)), shape.size() - 1);
  double along = geoDistance(best.foot, shape[k]);
  for (size_t j = k; j + 1 < shape.size(); ++j) along += geoDistance(shape[j], shape[j + 1]);
  out->km = along;
  // The time is the step's time in proportion to the distance left: 0.5 km of a step of 2 km and
  // 120 s gives 30 s. A step without length gives 0 and avoids the division.
  out->seconds = s.km > 0 ? static_cast<LONG>(std::lround(s.seconds * along / s.km)) : 0;
  return true;
}

}  // namespace host::report
