// What it compares: loading a route into the report's own copy through the report's events (the
// report's firer, plat::fire_dispatch, the host's container stand-in answering each of the 66 events,
// the loader) against writing the same values straight into the records (CopyHostRoute), one after the
// other in the same run. That difference is what users wait for at every AddRoute. Printed per route:
// the median time per entry of both sides and their ratio.
//
// Routes: a built route of 5,000 entries in 10 legs, and the sample region's long-leg route (town.0 to
// the first town more than 40 km away, calculated through the registered routing component), which is
// skipped with a line saying so when the sample data (make run) is absent. Run time: a few seconds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <host/report/direct_copy.h>
#include <host/report/report_link.h>
#include <host/route_calculation.h>
#include <kelvarn/geometry.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>

#include "../../host/src/router_route.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using host::report::Place;

constexpr int kRuns = 9;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

host::Route BuiltRoute(int legs, int entriesPerLeg) {
  host::Route r;
  r.id = 1;
  r.name = "Built";
  r.calculated = true;
  const uint32_t x0 = 0x7F000000, y0 = 0x6B000000, dx = 0x400;
  int32_t shape = 0, elapsed = 0;
  double km = 0;
  for (int l = 0; l <= legs; ++l) {
    host::RouteStop s;
    s.x = x0 + static_cast<uint32_t>(l * entriesPerLeg * 2) * dx;
    s.y = y0;
    s.name = "Stop " + std::to_string(l + 1);
    if (l == 0) r.start = s;
    else if (l == legs) r.finish = s;
    else r.stops.push_back(s);
    r.result.stops.emplace_back(s.x, s.y);
    r.result.stopOrigins.push_back(l);
  }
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
bool SampleRoute(host::Route* route, std::vector<Place>* places, std::string* why) {
  const std::string data = SAMPLE_DATA;
  *places = host::report::LoadManifestPlaces(data + "/network/manifest.txt");
  const Place* from = nullptr;
  const Place* to = nullptr;
  for (const Place& p : *places) {
    if (p.name == "town.0") from = &p;
  }
  for (int i = 1; from != nullptr && to == nullptr; ++i) {
    const Place* t = nullptr;
    for (const Place& p : *places)
      if (p.name == "town." + std::to_string(i)) t = &p;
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

void Compare(const char* label, const host::Route& route, const std::vector<Place>& places) {
  host::report::ReportLink link;
  link.container().routes[1] = route;
  link.container().places = places;
  const size_t entries = std::max<size_t>(route.result.steps.size(), 1);
  std::vector<double> events, direct;
  for (int run = 0; run <= kRuns; ++run) {
    link.container().log.clear();
    const Clock::time_point t0 = Clock::now();
    pellastor::CRouteLine a;
    const bool ok = link.Load(1, &a);
    const Clock::time_point t1 = Clock::now();
    pellastor::CRouteLine b = host::report::CopyHostRoute(1, route, places);
    const Clock::time_point t2 = Clock::now();
    if (!ok || a.GetLegCount() != b.GetLegCount()) {
      std::printf("%-28s the load through the events failed\n", label);
      return;
    }
    if (run == 0) continue;  // warm-up
    events.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(entries));
    direct.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / static_cast<double>(entries));
  }
  const double e = Median(events), d = Median(direct);
  std::printf("%-28s %6zu entries  events %8.3f us/entry  direct %8.3f us/entry  ratio %6.2f\n", label,
              route.result.steps.size(), e, d, d > 0 ? e / d : 0.0);
}

}  // namespace

int main() {
  // A registry of its own, so that registering the routing component touches no user's file.
  char dir[] = "/tmp/qv-report-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string registry = std::string(dir) + "/registry.txt";
  setenv("QUORVEL_REGISTRY", registry.c_str(), 1);
  std::printf("report_load: the report's loader through its events against a direct copy (median of %d)\n", kRuns);
  Compare("built route (10 legs)", BuiltRoute(10, 500), {});
  host::Route sample;
  std::vector<Place> places;
  std::string why;
  if (SampleRoute(&sample, &places, &why))
    Compare("sample long-leg route", sample, places);
  else
    std::printf("%-28s skipped: %s\n", "sample long-leg route", why.c_str());
  fs::remove_all(dir);
  return 0;
}
