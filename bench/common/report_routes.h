// The two routes the report benchmarks fill: a built route of any size, and the sample region's long-leg
// route (town.0 to the first town more than 40 km away) calculated through the registered routing
// component. A benchmark that includes this defines SAMPLE_DATA and KELVARN_LIBRARY.
#pragma once

#include <string>
#include <vector>

#include <host/report/report_link.h>
#include <host/route_calculation.h>
#include <kelvarn/geometry.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>

#include "../../host/src/router_route.h"

namespace bench_report {

using host::report::Place;

// Prepares filled routes for report benchmarks: one assembled by arithmetic alone, the other
// calculated between two towns of the sample data. In the built route, stops, shape points and
// steps share one index scale of two shape segments per step, so its loops must change together.
// The sample route needs its steps in order: load the places, choose the towns, register the
// component, open a session, calculate. The first step that fails ends it with false.
inline host::Route BuiltRoute(int legs, int entriesPerLeg) {
  host::Route r;
  r.id = 1;
  r.name = "Built";
  r.calculated = true;
  const uint32_t x0 = 0x7F000000, y0 = 0x6B000000, dx = 0x400;
  int32_t shape = 0, elapsed = 0;
  double km = 0;
  for (int l = 0; l <= legs; ++l) {
    host::RouteStop s;
    // Stop l takes the x of shape point l * entriesPerLeg * 2: with 3 entries per leg, stop 1 lies
    // at point 6.
    s.x = x0 + static_cast<uint32_t>(l * entriesPerLeg * 2) * dx;
    s.y = y0;
    s.name = "Stop " + std::to_string(l + 1);
    if (l == 0) r.start = s;
    else if (l == legs) r.finish = s;
    else r.stops.push_back(s);
    r.result.stops.emplace_back(s.x, s.y);
    r.result.stopOrigins.push_back(l);
  }
  // The bound is inclusive because n segments need n + 1 points: 2 legs of 3 entries give 13, and
  // the last step ends at index 12.
  for (int i = 0; i <= legs * entriesPerLeg * 2; ++i)
    r.shape.emplace_back(x0 + static_cast<uint32_t>(i) * dx, y0 + static_cast<uint32_t>(i % 3) * 0x100);
  for (int l = 0; l < legs; ++l) {
    for (int k = 0; k < entriesPerLeg; ++k) {
      host::RouteStep s;
      s.name = "Road " + std::to_string(l) + "." + std::to_string(k);
      s.roadClass = 1 + k % 9;
      s.seconds = 30;
      s.km = 0.5;
      s.x = r.shape[static_cast<size_t>(shape)].first;
      s.y = r.shape[static_cast<size_t>(shape)].second;
      s.shapeStart = shape;
      s.shapeEnd = shape + 2;
      s.leg = l;
      // Read before this step is added, so these are the totals at its start; after the loops they
      // are the route's, 180 s and 3 km for 2 legs of 3 entries.
      s.elapsedSeconds = elapsed;
      s.elapsedKm = km;
      shape += 2;
      elapsed += 30;
      km += 0.5;
      r.result.steps.push_back(s);
    }
  }
  r.result.km = km;
  r.result.seconds = elapsed;
  return r;
}

// The sample long-leg route, calculated through the routing component; false with a reason.
inline bool SampleRoute(host::Route* route, std::vector<Place>* places, std::string* why) {
  const std::string data = SAMPLE_DATA;
  *places = host::report::LoadManifestPlaces(data + "/network/manifest.txt");
  // Both point into *places, which must not change while they are in use.
  const Place* from = nullptr;
  const Place* to = nullptr;
  for (const Place& p : *places) {
    if (p.name == "town.0") from = &p;
  }
  for (int i = 1; from != nullptr && to == nullptr; ++i) {
    const Place* t = nullptr;
    for (const Place& p : *places)
      if (p.name == "town." + std::to_string(i)) t = &p;
    // The first missing number ends the search, so a town.3 without a town.2 is never considered.
    if (t == nullptr) break;
    if (kelvarn::PointDistance(geoPoint{from->x, from->y}, geoPoint{t->x, t->y}) > 40000) to = t;
  }
  if (to == nullptr) {
    *why = "no sample network with two towns 40 km apart in " + data + " (make run makes it)";
    return false;
  }
  HMODULE module = LoadLibraryA(KELVARN_LIBRARY);
  auto reg = module ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer"))) : nullptr;
  if (reg == nullptr || reg() != S_OK) {
    *why = "the routing component could not be registered";
    return false;
  }
  host::RouterSession session;
  if (!session.Open(data, why)) return false;
  // Filled in place: a failed calculation still leaves the id, name and both ends set.
  route->id = 1;
  route->name = "Sample";
  route->start.x = from->x;
  route->start.y = from->y;
  route->start.name = from->name;
  route->finish.x = to->x;
  route->finish.y = to->y;
  route->finish.name = to->name;
  host::HostRouteStatus status;
  if (!host::CalculateHostRoute(session.router(), session.status(), *route, 3, &status) || !status.ok) {
    *why = "no sample route: " + host::HostRouteSentence(status);
    return false;
  }
  return true;
}

}  // namespace bench_report
