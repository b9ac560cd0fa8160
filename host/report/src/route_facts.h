// What a host route gives the report, computed from the route object: its points (the result stops of
// a calculated route, else the stops of its list), its legs (between result stops; none for a route not
// calculated) with their steps, and the geometry the events ask for.
#pragma once

#include <host/report/report_container.h>
#include <pellastor/route_model.h>
#include <sarnex/sarnex.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host::report {

struct PointFacts {
  uint32_t x = 0, y = 0;
  const RouteStop* stop = nullptr;  // null when the result stop has no stop of the list behind it
  LONG key = 0;                     // the stop's position in the list + 1
};

class RouteFacts {
 public:
  RouteFacts(const Route& route, const std::vector<Place>& places);

  const Route& route() const { return route_; }
  const std::vector<PointFacts>& points() const { return points_; }
  int32_t legCount() const { return static_cast<int32_t>(legs_.size()); }
  // The steps of a leg (indexes into the result's steps).
  const std::vector<int32_t>& legSteps(int32_t leg) const { return legs_[static_cast<size_t>(leg)]; }
  const RouteStep& step(int32_t i) const { return route_.result.steps[static_cast<size_t>(i)]; }

  std::string PointName(int32_t point) const;
  std::string LegText(int32_t leg) const;
  double LegKm(int32_t leg) const;
  LONG LegSeconds(int32_t leg) const;
  double LegBearing(int32_t leg) const;
  double RouteBearing() const;

  pellastor::RouteMbr RouteMbr() const;
  pellastor::RouteMbr LegMbr(int32_t leg) const;
  pellastor::RouteMbr StepMbr(int32_t step) const;
  // Bearing of the step's shape from its first to its last point, of its first segment, its last.
  double StepBearing(int32_t step) const;
  double StepHeadBearing(int32_t step) const;
  double StepTailBearing(int32_t step) const;

  // The 1-based id of the nearest place within 2 km of the point, else 0.
  LONG PlaceId(uint32_t x, uint32_t y) const;

  // The shape points [first, last] of a step (clamped to the shape); empty when it has none.
  std::vector<geoPoint> StepShape(int32_t step) const;

 private:
  pellastor::RouteMbr Mbr(const std::vector<geoPoint>& pts) const;
  std::vector<geoPoint> Range(int32_t first, int32_t last) const;

  const Route& route_;
  const std::vector<Place>& places_;
  std::vector<PointFacts> points_;
  std::vector<std::vector<int32_t>> legs_;
};

// The GPS track info of a route for a position: leg index, entry index in its leg, distance along the
// shape to the step's end (km) and the time for it; off route (farther than the tolerance) -1.0 and -1
// with the indexes of the nearest step. False when the route has no steps.
struct TrackInfo {
  LONG leg = 0, entry = 0;
  double km = -1.0;
  LONG seconds = -1;
};
bool ComputeTrackInfo(const RouteFacts& facts, geoPoint position, double toleranceKm, TrackInfo* out);

}  // namespace host::report
