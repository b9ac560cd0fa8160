// Calculating a host route through the routing component's IQuorvelFramework_RoadRouter4, as qvhost
// route does: road class sets 1-9, the route's stops (pass-through stops flagged), CalculateRoute; then
// the result copied into the route: its own stops, every step (name, road class and kind, heading
// sector, time, start point, length and elapsed distance in kilometres, elapsed time, shape range, leg)
// and the shape points. qvhost route, qvhost report, the report's container stand-in and the tests
// share it.
#pragma once

#include <host/route_list.h>
#include <plat/sys/sequence.h>
#include <typelibs/kelvarn/road_router.h>

#include <string>

namespace host {

struct HostRouteStatus {
  bool ok = false;     // a route was found and copied
  LONG status = 0;     // IQuorvelKelvarn_RouteStatus::GetRouteStatus
  int failingLeg = 0;  // the last leg searched
  std::string damage;  // status 24: the damaged file, record and rule
};

// Without a route (ok false) the route stays uncalculated and its old result is cleared. False when
// the interface refused a call. `calls`, when given, records the calls that set up and calculate the route.
bool CalculateHostRoute(IQuorvelFramework_RoadRouter* router, IQuorvelKelvarn_RouteStatus* status, Route& route,
                        LONG mode, HostRouteStatus* out, plat::SequencedLog<std::string>* calls = nullptr);

// Why a calculation ended without a route, in qvhost route's sentence (with the damage, when the road
// network's damage ended it).
std::string HostRouteSentence(const HostRouteStatus& status);

}  // namespace host
