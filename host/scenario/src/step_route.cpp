// 3. Route to it: the trip's route, with its start and the finish the Find step set, calculated through
// the routing component the toolkit's walk over the component list finds (CalculateHostRoute, quickest),
// the change told through the route list; printed as `qvhost route` prints a route, first and last
// three steps.
#include <host/events/host_events.h>
#include <host/map/map_model.h>
#include <host/route_calculation.h>
#include <plat/text/codepage.h>
#include <toolkit/host_binding.h>

#include <sstream>

#include "../../src/router_route.h"
#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr LONG kQuickest = 3;

// The host's route in the form qvhost route reads it from the routing interface (kilometres).
RouteRead AsRead(const Route& route) {
  RouteRead r;
  r.ok = route.calculated;
  for (const RouteStep& step : route.result.steps) {
    RouteStepRead s;
    // The name stays in codepage 1252: the caller converts the printed lines to UTF-8 as a whole,
    // so converting here too would garble accented letters.
    s.name = step.name;
    s.distance = step.km;
    s.time = step.seconds;
    s.heading = step.heading;
    r.steps.push_back(s);
  }
  r.distance = route.result.km;
  r.time = route.result.seconds;
  r.stepCount = static_cast<LONG>(route.result.steps.size());
  return r;
}

}  // namespace

// Each early return sets why and yields false through the comma expression. The record is filled
// along the way, so a failed calculation still leaves the names, route events and sink count
// behind.
bool RouteToDestination(TripSession& s, std::ostream& out, std::string* why) {
  RouteRecord& r = s.record.route;
  Host& host = *s.host;
  RouteList& list = host.routes().list();
  Route* route = list.find(s.record.start.route_id);
  if (!route) return *why = "the trip's route is not in the route list", false;
  if (s.StopRequested()) return *why = "stopped", false;
  r.start = plat::cp1252_to_utf8(route->start.name);
  r.destination = plat::cp1252_to_utf8(route->finish.name);
  out << r.start << " to " << r.destination << " (quickest)\n";

  plat::ComPtr<IUnknown> found;
  // The component is looked up by its RoadRouter4 interface but driven through RoadRouter, so it
  // has to answer both.
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_RoadRouter4, host.framework_unknown(), found.put());
  plat::ComPtr<IQuorvelFramework_RoadRouter> router;
  if (!found || FAILED(found->QueryInterface(IID_IQuorvelFramework_RoadRouter, router.put_void())))
    return *why = "no component answers the routing interface", false;
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> status;
  // The result goes unchecked because the status interface is optional here: without it the
  // pointer stays null and is passed on as null.
  found->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, status.put_void());
  // Marks the end of the host's record, so the loop below picks up just the calls added by the
  // calculation and its notification.
  const size_t recordStart = host.record().size();
  const bool was = route->calculated;
  HostRouteStatus result;
  const bool asked = CalculateHostRoute(router.get(), status.get(), *route, kQuickest, &result, &s.routing_calls);
  // Told when the route was calculated before or is now. A first calculation that fails stays
  // silent; one that loses an earlier result is still announced.
  if (was || route->calculated) list.changed(route->id, kRouteCalculation);
  for (size_t i = recordStart; i < host.record().size(); ++i)
    if (host.record()[i].call.find("route") != std::string::npos) r.route_events.push_back(host.record()[i].call);
  if (host.events()) r.route_sinks = static_cast<int32_t>(host.events()->sink_count(IID_IQuorvelFramework_RouteChangeSink));
  // Looked up again because the notification has run in between; a route no longer in the list
  // counts as not calculated.
  route = list.find(s.record.start.route_id);
  r.calculated = route && route->calculated;
  r.active = list.active();
  if (!asked) return *why = "the routing component refused the route", false;
  if (!result.ok) {
    r.status = result.status;
    r.failure = HostRouteSentence(result);
    out << "no route: " << r.failure << " (status " << r.status << ")\n";
    return *why = r.failure, false;
  }
  Deliver();
  r.km = route->result.km;
  r.seconds = route->result.seconds;
  r.step_count = static_cast<int32_t>(route->result.steps.size());
  for (const RouteStep& step : route->result.steps) {
    r.step_names.push_back(plat::cp1252_to_utf8(step.name));
    r.step_km.push_back(step.km);
    r.step_seconds.push_back(step.seconds);
  }
  std::ostringstream text;
  PrintRouteRead(AsRead(*route), false, "km", text);
  std::vector<std::string> lines;
  std::istringstream in(text.str());
  for (std::string line; std::getline(in, line);) lines.push_back(plat::cp1252_to_utf8(line));
  // The step lines, then the total.
  const size_t steps = lines.empty() ? 0 : lines.size() - 1;
  // With ten steps there are eleven lines: 0 to 2 are kept, 3 to 6 give way to one "..." added at
  // 3, and 7 to 9 follow with the total at 10. Six steps or fewer are printed whole.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i < steps && i >= 3 && i + 3 < steps) {
      if (i == 3) r.lines.push_back("...");
      continue;
    }
    r.lines.push_back(lines[i]);
  }
  for (const std::string& line : r.lines) out << line << "\n";
  if (const auto& line = host.map().route_line()) {
    r.drawn_route = line->route;
    r.drawn_points = line->shape.size();
    out << "the map draws route " << r.drawn_route << " \"" << plat::cp1252_to_utf8(line->name) << "\" with "
        << r.drawn_points << " points\n";
  }
  for (const std::string& e : r.route_events) out << "to " << r.route_sinks << " components: " << e << "\n";
  out << "route " << route->id << (r.calculated ? " calculated" : " not calculated")
      << (r.active == route->id ? " and active" : "") << ", " << route->shape.size() << " shape points\n";
  // Later steps that need the route are skipped unless this point is reached.
  s.provided.insert("route");
  return true;
}

}  // namespace host::scenario
