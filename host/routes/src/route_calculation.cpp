/*
 * Turns a host route into a request for the routing component and copies the answer back into the
 * same route. The old result is dropped before anything is asked, and the route counts as
 * calculated only once stops, steps and shape are all in place. The status left in HostRouteStatus
 * is what HostRouteSentence later puts into words.
 */
#include <host/route_calculation.h>

#include <plat/sys/clock.h>

#include "../../src/router_route.h"

namespace host {

bool CalculateHostRoute(IQuorvelFramework_RoadRouter* router, IQuorvelKelvarn_RouteStatus* status, Route& route,
                        LONG mode, HostRouteStatus* out, plat::SequencedLog<std::string>* calls) {
  *out = HostRouteStatus{};
  route.calculated = false;
  route.result = RouteResult{};
  route.shape.clear();
  RouteRequest request;
  request.mode = mode;
  request.unit = 3;  // kilometres
  request.calls = calls;
  for (const RouteStop* s : route.AllStops()) {
    request.stops.push_back({s->x, s->y});
    request.pass.push_back(s->pass);
  }
  RouteRead read;
  if (router == nullptr || !RouteThroughRouter(router, status, request, &read)) return false;
  out->status = read.status;
  out->damage = read.damage;
  out->failingLeg = read.failingLeg;
  // The router answered but found no route: the call still succeeds, with the reason in out and
  // the route left cleared.
  if (!read.ok) return true;
  RouteResult& r = route.result;
  const std::vector<const RouteStop*> all = route.AllStops();
  // Pass-through stops are no result stops, so start, pass, finish gives the origins 0 and 2.
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i]->pass) continue;
    r.stopOrigins.push_back(static_cast<int32_t>(i));
  }
  for (const geoPoint& p : read.routeStops) r.stops.emplace_back(p.x, p.y);
  // Keeps one origin per result stop even if the router answers another number of stops; an added
  // entry is -1, origin unknown.
  r.stopOrigins.resize(r.stops.size(), -1);
  int32_t leg = 0;
  for (const RouteStepRead& s : read.steps) {
    // A step with a negative reference stays on the leg of the step before: references 0, -1, 1,
    // -1 give legs 0, 0, 1, 1.
    if (s.reference >= 0) leg = s.reference;
    RouteStep step;
    step.name = s.name;
    step.roadClass = s.info.roadClass;
    step.roadKind = s.info.roadKind;
    step.heading = s.heading;
    step.seconds = s.time;
    step.x = s.info.point.x;
    step.y = s.info.point.y;
    step.km = s.distance;
    step.elapsedSeconds = s.elapsedTime;
    step.elapsedKm = s.elapsedDistance;
    step.shapeStart = s.shapeStart;
    step.shapeEnd = s.shapeEnd;
    step.leg = leg;
    r.steps.push_back(std::move(step));
  }
  r.km = read.distance;
  r.seconds = read.time;
  for (const geoPoint& p : read.shape) route.shape.emplace_back(p.x, p.y);
  route.calculated = true;
  route.modified = plat::Time();
  out->ok = true;
  return true;
}

std::string HostRouteSentence(const HostRouteStatus& status) {
  const std::string why = RouteStatusSentence(static_cast<uint32_t>(status.status), status.failingLeg);
  return status.damage.empty() ? why : why + ": " + status.damage;
}

}  // namespace host
