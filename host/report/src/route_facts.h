// What a host route gives the report, computed from the route object: its points (the result stops of
// a calculated route, else the stops of its list), its legs (between result stops; none for a route not
// calculated) with their steps, and the geometry the events ask for.
#pragma once

#include <host/report/report_container.h>
#include <pellastor/route_model.h>
#include <sarnex/sarnex.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::report {

struct PointFacts {
  uint32_t x = 0, y = 0;
  const RouteStop* stop = nullptr;  // null when the result stop has no stop of the list behind it
  LONG key = 0;                     // the stop's position in the list + 1
};

// The steps of one leg: indexes [first, last) into the result's steps.
struct StepRange {
  int32_t first = 0, last = 0;
  bool empty() const { return first >= last; }
  size_t size() const { return empty() ? 0 : static_cast<size_t>(last - first); }
  int32_t front() const { return first; }
  int32_t back() const { return last - 1; }
  int32_t operator[](size_t k) const { return first + static_cast<int32_t>(k); }
  struct Iterator {
    int32_t at;
    int32_t operator*() const { return at; }
    Iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at != other.at; }
  };
  Iterator begin() const { return {first}; }
  Iterator end() const { return {empty() ? first : last}; }
};

// Built per event, so it holds no table of its own that grows with the route: the steps of a leg are
// found by their leg numbers, which never decrease along the route.
class RouteFacts {
 public:
  RouteFacts(const Route& route, const std::vector<Place>& places);

  const Route& route() const { return route_; }
  const std::vector<PointFacts>& points() const { return points_; }
  int32_t legCount() const { return legCount_; }
  // The steps of a leg.
  StepRange legSteps(int32_t leg) const;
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
  int32_t legCount_ = 0;
};

// The GPS track info of a route for a position: leg index, entry index in its leg, distance along the
// shape to the step's end (km) and the time for it; off route (the nearest shape not nearer than the
// tolerance, as the GPS component's route-aware pan counts it) -1.0 and -1 with the indexes of the
// chosen step. The chosen step is the nearest (the earlier on a tie), except that once an answer was
// given (`after`, a step index), the nearest of the steps at or after it whose shape lies within
// kSameRoadKm of the nearest wins (the earlier on a tie), so that a road passing near itself does not
// send the position back; with none there, the nearest.
// `step` receives the chosen step's index. False when the route has no steps.
inline constexpr double kSameRoadKm = 0.010;
struct TrackInfo {
  LONG leg = 0, entry = 0;
  double km = -1.0;
  LONG seconds = -1;
  int32_t step = -1;  // index into the route's steps
};
bool ComputeTrackInfo(const RouteFacts& facts, geoPoint position, double toleranceKm, std::optional<int32_t> after,
                      TrackInfo* out);

}  // namespace host::report
