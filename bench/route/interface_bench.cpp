// What it compares: a route through the routing component's interface (the component created by ProgID
// from libkelvarn.so, the host data component's road driver adopted, stops and the calculation through
// IQuorvelFramework_RoadRouter4) against the same route with CRouteEngine called directly over the same
// files, one pair after the other in the same run; and reading a whole result (every step through the
// single getters, every shape point) through the interface against the engine's getters. Printed per
// network: median and p95 of both sides and their ratio, the medians and the ratio as ratio lines
// (bench/common/ratio_line.h; the aim is within 1.05 for routes).
//
// Data: the bench cache of the build tree (synth_10k and the Liechtenstein import); an absent dataset
// is skipped with a line saying so. Run time: a few seconds.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <host/framework.h>
#include <kelvarn/geometry.h>
#include <kelvarn/route_engine.h>
#include <plat/com/bstr.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/sys/registry.h>
#include <roaddata/fake_road_driver.h>

#include "../../host/src/router_route.h"
#include "../common/ratio_line.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kRouteCompares = "median route interface / engine";
const char* const kReadCompares = "median whole-result read interface / engine";

double Ms(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

struct Direct {
  kelvarn::CRouteEngine engine;
  roaddata::FakeRoadDriver roads;
  bool Open(const fs::path& dir) {
    std::string error;
    if (!engine.OpenNetwork((dir / "connectivity").string())) return false;
    engine.LoadSpeedTable((dir / "routing/Speed.tbl").string());
    if (!roads.Load((dir / "roads/HostRoads.qrd").string(), &error)) return false;
    engine.state().AddDriver(&roads);
    engine.SetLocalSearch(true);
    engine.SetConnectivitySearch(true);
    engine.SetRoadClassMode(1);
    for (int c = 1; c <= 9; ++c) engine.ApplyRoadClassSet(c);
    return true;
  }
  // Every step through the single getters, every shape point.
  double ReadAll() {
    double sum = 0;
    for (int32_t i = 0; i < engine.GetStepCount(); ++i) {
      sum += static_cast<double>(engine.GetStepName(i).size()) + engine.GetStepDistance(i, 1) + engine.GetStepTime(i) +
             engine.GetStepHeading(i) + engine.GetStepShapeStart(i) + engine.GetStepShapeEnd(i);
    }
    for (int32_t i = 0; i < engine.GetShapePointCount(); ++i) {
      uint32_t x = 0, y = 0;
      engine.GetShapePoint(i, &x, &y);
      sum += x;
    }
    return sum;
  }
};

double ReadAllThrough(IQuorvelFramework_RoadRouter* r) {
  double sum = 0;
  LONG steps = 0, shapes = 0;
  r->GetStepCount(&steps);
  for (LONG i = 0; i < steps; ++i) {
    BSTR name = nullptr;
    double d = 0;
    LONG t = 0, h = 0, s = 0, e = 0;
    r->GetStepName(i, &name);
    r->GetStepDistance(i, 3, &d);
    r->GetStepTime(i, &t);
    r->GetStepHeading(i, &h);
    r->GetStepShapeStart(i, &s);
    r->GetStepShapeEnd(i, &e);
    sum += SysStringLen(name) + d + t + h + s + e;
    SysFreeString(name);
  }
  r->GetShapePointCount(&shapes);
  for (LONG i = 0; i < shapes; ++i) {
    geoPoint p{};
    r->GetShapePoint(i, &p);
    sum += p.x;
  }
  return sum;
}

// Pseudo-random pairs of stored nodes 0.5-30 km apart.
std::vector<std::pair<geoPoint, geoPoint>> Pairs(kelvarn::CRouteEngine& e, size_t count) {
  std::vector<geoPoint> nodes;
  kelvarn::CRoadNetwork& store = e.state().network();
  for (int t = 0; t < store.TileCount(); ++t) {
    std::vector<kelvarn::NodeRecord> tile;
    if (store.LoadTileNodes(t, &tile))
      for (const kelvarn::NodeRecord& n : tile) nodes.push_back(n.point());
  }
  std::vector<std::pair<geoPoint, geoPoint>> out;
  uint64_t seed = 2024;
  for (int tries = 0; !nodes.empty() && out.size() < count && tries < 100000; ++tries) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    geoPoint a = nodes[(seed >> 33) % nodes.size()];
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    geoPoint b = nodes[(seed >> 33) % nodes.size()];
    uint32_t d = kelvarn::PointDistance(a, b);
    if (d >= 500 && d <= 30000) out.push_back({a, b});
  }
  return out;
}

void Measure(const char* label, const fs::path& network) {
  if (!fs::exists(network / "manifest.txt")) {
    bench::PrintSkipped("route_interface", label, kRouteCompares,
                        network.string() + " absent (scripts/bench makes it)", bench::AtMost(1.05));
    return;
  }
  fs::path data = fs::temp_directory_path() / ("qv-bench-interface-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  fs::create_directory_symlink(network, data / "network");
  Direct direct;
  host::RouterSession session;
  std::string error;
  if (!direct.Open(network) || !session.Open(data.string(), &error)) {
    bench::PrintSkipped("route_interface", label, kRouteCompares, "cannot open (" + error + ")", bench::AtMost(1.05));
    fs::remove_all(data);
    return;
  }
  IQuorvelFramework_RoadRouter* r = session.router();
  for (LONG c = 1; c <= 9; ++c) r->ApplyRoadClassSet(c);
  std::vector<double> engineMs, routerMs, engineRead, routerRead;
  int mismatches = 0;
  // Each pair runs on both sides, which side first alternating (each side keeps caches of its own), and
  // the whole set twice so that neither side measures cold files.
  std::vector<std::pair<geoPoint, geoPoint>> pairs = Pairs(direct.engine, 40);
  for (int round = 0; round < 2; ++round) {
    engineMs.clear();
    routerMs.clear();
    engineRead.clear();
    routerRead.clear();
    mismatches = 0;
  for (size_t k = 0; k < pairs.size(); ++k) {
    // Named references, not a structured binding: a lambda may not capture a binding before clang 16.
    const auto& a = pairs[k].first;
    const auto& b = pairs[k].second;
    bool ok = false;
    VARIANT_BOOL viaOk = 0;
    auto runEngine = [&] {
      direct.engine.ClearStops();
      direct.engine.AddStop(a.x, a.y);
      direct.engine.AddStop(b.x, b.y);
      auto t0 = Clock::now();
      ok = direct.engine.CalculateRoute(3);
      engineMs.push_back(Ms(t0));
    };
    auto runRouter = [&] {
      r->ClearStops();
      r->AddStop(static_cast<LONG>(a.x), static_cast<LONG>(a.y), VARIANT_FALSE);
      r->AddStop(static_cast<LONG>(b.x), static_cast<LONG>(b.y), VARIANT_FALSE);
      auto t0 = Clock::now();
      r->CalculateRoute(3, &viaOk);
      routerMs.push_back(Ms(t0));
    };
    if (k % 2 == 0) {
      runEngine();
      runRouter();
    } else {
      runRouter();
      runEngine();
    }
    if (ok != (viaOk == VARIANT_TRUE)) ++mismatches;
    if (!ok) continue;
    auto t0 = Clock::now();
    double s1 = direct.ReadAll();
    engineRead.push_back(Ms(t0));
    t0 = Clock::now();
    double s2 = ReadAllThrough(r);
    routerRead.push_back(Ms(t0));
    (void)s1;
    (void)s2;
  }
  }
  // Times in ms; `micro` shows a row's medians in microseconds.
  auto row = [label](const char* compares, const std::vector<double>& ours, const std::vector<double>& base,
                     bench::Aim aim, bool micro) {
    const double om = Percentile(ours, 0.5), bm = Percentile(base, 0.5);
    const double scale = micro ? 1e3 : 1;
    std::printf("  %-44s p95 interface %8.3f %s, engine %8.3f %s\n", compares, Percentile(ours, 0.95) * scale,
                micro ? "us" : "ms", Percentile(base, 0.95) * scale, micro ? "us" : "ms");
    bench::PrintRatio({.bench = "route_interface", .data = label, .compares = compares,
                       .ours = micro ? bench::Us(om * 1e3) : bench::Ms(om),
                       .baseline = micro ? bench::Us(bm * 1e3) : bench::Ms(bm), .ratio = om / bm, .aim = aim});
  };
  std::printf("%s: %zu pairs (0.5-30 km), %d with a different outcome\n", label, engineMs.size(), mismatches);
  row(kRouteCompares, routerMs, engineMs, bench::AtMost(1.05), false);
  row(kReadCompares, routerRead, engineRead, bench::NoAim(), true);
  std::printf("\n");
  session.Close();
  fs::remove_all(data);
}

}  // namespace

int main() {
  // The component registered by ProgID into a registry of this run only.
  plat::registry_testing::push_memory_store("");
  HMODULE module = LoadLibraryA(KELVARN_LIBRARY);
  auto reg = module ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
  if (reg == nullptr || reg() != S_OK) {
    bench::PrintSkipped("route_interface", "-", kRouteCompares,
                        std::string(KELVARN_LIBRARY) + " could not be registered", bench::AtMost(1.05));
    return 0;
  }
  std::printf("Route through the routing interface against the engine called directly\n");
  Measure("synthetic 10k", fs::path(ROUTE_CACHE) / "synth_10k");
  Measure("Liechtenstein import", fs::path(ROUTE_CACHE) / "import_liechtenstein");
  return 0;
}
