// What it compares: a Radar run through the find component (16 candidates within 10 km of Vaduz, the
// routing component in process over the Liechtenstein import, a control stand-in answering 1 to every
// message) against, in the same process and one after the other, the same region query over the same
// data connection and the same 16 routes made directly through the routing interface with the run's
// overlay area, the connectivity search on and mode 2 (each route's distance, time and shape read). The
// run adds the destination records, their directions, the sort and about twenty control messages.
// Printed: median and p95 of both sides and their ratio as a ratio line (bench/common/ratio_line.h;
// the aim is at most 1.15).
//
// The extract has only a few named fuel stations, fewer than 16, so the run takes every kind of point of
// interest (an empty filter); the region query keeps the 16 nearest.
//
// Data: the bench cache's Liechtenstein import and the extract's locator files (`qvloc osm`, made by
// scripts/bench); absent data is skipped with a line saying so. Run time: a few seconds.
#include "liechtenstein_radar.h"

#include "../common/ratio_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using lumera::PackedPoint;
using lumera::PackedRect;

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

constexpr double kRadiusKm = 10.0;

// The same work without the find component: the region query, the overlay and switch, 16 routes.
double DirectSide(lumera::testing::LiechtensteinRadar& radar, const PackedPoint& origin, const PackedRect& area) {
  CArray<WDLRegionSource*, WDLRegionSource*> sources;
  sources.Add(radar.source());
  CArray<WDLPOIInfo, WDLPOIInfo&> origins, found;
  WDLPOIInfo o;
  o.rect = geoRect{{origin.x, origin.y}, {origin.x, origin.y}};
  origins.Add(o);
  CArray<geoRect, geoRect&> rects;
  CString error;
  WendleRegionQuery(sources, 16, rects, kRadiusKm, 0, 0, origins, found, error, nullptr, nullptr, 1, 1, nullptr);
  IQuorvelFramework_RoadRouter* r = radar.router();
  VARIANT_BOOL before = VARIANT_FALSE;
  r->GetConnectivitySearch(&before);
  r->SetOverlayPath(static_cast<LONG>(area.x1), static_cast<LONG>(area.y1), static_cast<LONG>(area.x2),
                    static_cast<LONG>(area.y2));
  r->SetConnectivitySearch(VARIANT_TRUE);
  double sum = 0;
  for (int i = 0; i < found.GetSize(); ++i) {
    const PackedPoint to = lumera::CentreOf(
        PackedRect{found[i].rect.p1.x, found[i].rect.p1.y, found[i].rect.p2.x, found[i].rect.p2.y});
    r->ClearStops();
    r->AddStop(static_cast<LONG>(origin.x), static_cast<LONG>(origin.y), VARIANT_FALSE);
    r->AddStop(static_cast<LONG>(to.x), static_cast<LONG>(to.y), VARIANT_FALSE);
    VARIANT_BOOL ok = VARIANT_FALSE;
    r->CalculateRoute(2, &ok);
    if (ok != VARIANT_TRUE) continue;
    double metres = 0;
    LONG seconds = 0, shapes = 0;
    r->GetRouteDistance(2, &metres);
    r->GetRouteTime(&seconds);
    r->GetShapePointCount(&shapes);
    for (LONG k = 0; k < shapes; ++k) {
      geoPoint p{};
      r->GetShapePoint(k, &p);
      sum += p.x;
    }
    sum += metres + seconds;
  }
  r->SetConnectivitySearch(before);
  r->ClearOverlayPath();
  return sum;
}

}  // namespace

const char* const kCompares = "median Radar run / direct region query and routes";

int main() {
  const std::string cache = RADAR_CACHE;
  lumera::testing::LiechtensteinFiles files;
  std::string why;
  if (!files.Find(cache + "/import_liechtenstein", cache + "/osm_pois_liechtenstein", RADAR_TYPES, RADAR_EXTRACT,
                  &why)) {
    bench::PrintSkipped("radar", "Liechtenstein, 16 destinations", kCompares, why + " (scripts/bench makes it)",
                        bench::AtMost(1.15));
    return 0;
  }
  lumera::testing::LiechtensteinRadar radar(files);
  if (!radar.Start(&why)) {
    bench::PrintSkipped("radar", "Liechtenstein, 16 destinations", kCompares, why, bench::AtMost(1.15));
    return 0;
  }
  const PackedPoint origin = lumera::PackDegrees({9.5215, 47.1410});  // Vaduz
  radar.ChooseCategories(0);
  std::vector<double> runMs, directMs;
  size_t destinations = 0, routed = 0;
  double sink = 0;
  // Five rounds warm both sides (files, caches); each side goes first every other round.
  constexpr int kWarm = 5, kRounds = 201;
  for (int round = 0; round < kWarm + kRounds; ++round) {
    auto runSide = [&] {
      const auto t0 = Clock::now();
      radar.Run(origin, kRadiusKm);
      const double ms = Ms(t0);
      if (round >= kWarm) runMs.push_back(ms);
      destinations = radar.Destinations().size();
      routed = static_cast<size_t>(std::count_if(radar.Destinations().begin(), radar.Destinations().end(),
                                                 [](const RadarDestination* d) { return d->routed; }));
    };
    auto directSide = [&] {
      const PackedRect area = radar.routerImpl().overlay;
      const auto t0 = Clock::now();
      sink += DirectSide(radar, origin, area);
      const double ms = Ms(t0);
      if (round >= kWarm) directMs.push_back(ms);
    };
    if (round == 0 || round % 2 == 1) {
      runSide();
      directSide();
    } else {
      directSide();
      runSide();
    }
  }
  const double rm = Percentile(runMs, 0.5), dm = Percentile(directMs, 0.5);
  std::printf("radar: Liechtenstein, %zu destinations (%zu routed) within %.0f km of Vaduz, %zu runs\n", destinations,
              routed, kRadiusKm, runMs.size());
  std::printf("  %-28s run p95 %8.3f ms | direct p95 %8.3f ms\n", "radar run (16, mode 2)", Percentile(runMs, 0.95),
              Percentile(directMs, 0.95));
  bench::PrintRatio({.bench = "radar", .data = "Liechtenstein, " + std::to_string(destinations) + " destinations",
                     .compares = kCompares, .ours = bench::Ms(rm),
                     .baseline = bench::Ms(dm), .ratio = rm / dm, .aim = bench::AtMost(1.15)});
  return sink < 0 ? 1 : 0;
}
