// What it compares: loading a route into the report's own copy through the report's events (the
// report's firer, plat::fire_dispatch, the host's container stand-in answering each of the 66 events,
// the loader) against writing the same values straight into the records (CopyHostRoute), one after the
// other in the same run. That difference is what users wait for at every AddRoute. Printed per route
// as a ratio line (bench/common/ratio_line.h): the median time per entry of both sides and their ratio.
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

#include "../common/ratio_line.h"
#include "../common/report_routes.h"

namespace {

using bench_report::BuiltRoute;
using bench_report::SampleRoute;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using host::report::Place;

constexpr int kRuns = 9;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// False when the load through the events fails.
bool Compare(const char* label, const host::Route& route, const std::vector<Place>& places) {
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
      std::fprintf(stderr, "report_load: %s: the load through the events failed\n", label);
      return false;
    }
    if (run == 0) continue;  // warm-up
    events.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / static_cast<double>(entries));
    direct.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count() / static_cast<double>(entries));
  }
  const double e = Median(events), d = Median(direct);
  bench::PrintRatio({.bench = "report_load", .data = std::string(label) + ", " +
                                                     std::to_string(route.result.steps.size()) + " entries",
                     .compares = "load through the events / direct copy, per entry", .ours = bench::Us(e),
                     .baseline = bench::Us(d), .ratio = e / d, .aim = bench::NoAim()});
  return true;
}

}  // namespace

int main() {
  // A registry of its own, so that registering the routing component touches no user's file.
  char dir[] = "/tmp/qv-report-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string registry = std::string(dir) + "/registry.txt";
  setenv("QUORVEL_REGISTRY", registry.c_str(), 1);
  std::printf("report_load: the report's loader through its events against a direct copy (median of %d)\n", kRuns);
  bool ok = Compare("built route (10 legs)", BuiltRoute(10, 500), {});
  host::Route sample;
  std::vector<Place> places;
  std::string why;
  if (SampleRoute(&sample, &places, &why))
    ok = Compare("sample long-leg route", sample, places) && ok;
  else
    bench::PrintSkipped("report_load", "sample long-leg route", "load through the events / direct copy, per entry",
                        why);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
