// What it measures: the host's work for one fix that the GPS component draws, on the longest route of the
// synthetic 100k region (its two towns farthest apart, calculated through the routing component in mode
// 3): the projection of the fix's degrees to packed map coordinates, the route-tracking answers of the
// route-aware pan (TrackRoute slot 4, TrackRoute2 slot 7, HostService20 slot 6, TrackRoute slot 5,
// TrackRoute3 slot 17), GetCurrentGPSTrackInfo, and the route report's GPS update with the refill of the
// leg's list (posted by the report host and made by the message pump, through the real control). The
// floor, in the same run: one geoDistanceToLine per segment of the route's shape for each fix. Printed:
// microseconds per fix of each part and of the whole, the ratio of the whole to the floor, and its share
// of the GPS component's 100 ms tick (more than 10 ms per fix is flagged).
//
// Fixes: kFixes points in route order, each in the middle of a shape segment. Data: the bench cache of the
// build tree (synth_100k, made by scripts/bench); absent, it prints a line saying so. The controls are
// registered into an in-memory registry, not the user's. Run time: a few seconds.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <host/report/report_host.h>
#include <host/report/report_link.h>
#include <host/route_calculation.h>
#include <host/route_tracking.h>
#include <host/ui_dump.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/sys/registry.h>
#include <plat/win/treeview.h>
#include <plat/win/winuser.h>
#include <sarnex/sarnex.h>

#include "../../host/src/router_route.h"
#include "../common/ratio_line.h"
#include "../common/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;
using host::report::Place;

constexpr size_t kFixes = 40;
constexpr double kTickUs = 100000.0;      // the GPS component's timer
constexpr double kFindingUs = 10000.0;    // more than this per fix is a finding
constexpr LONG kRoute = 1;

struct Fix {
  double lat = 0, lon = 0;
  geoPoint at{};
};

// What every benchmark works on, made before any timing.
struct World {
  std::string skipped;  // why nothing is measured
  host::Route route;
  std::vector<Place> places;
  std::vector<geoPoint> shape;
  std::vector<Fix> fixes;
  plat::ComObject<host::RouteTracking>* tracking = nullptr;
  host::report::ReportHost* report = nullptr;
  host::report::ReportLink* link = nullptr;
  HWND top{};
};

World& TheWorld() {
  static World w;
  return w;
}

bool Register(const char* path) {
  HMODULE module = LoadLibraryA(path);
  auto reg = module ? reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DllRegisterServer")))
                    : nullptr;
  return reg != nullptr && reg() == S_OK;
}

// The route between the region's two towns farthest apart.
bool LongestRoute(const fs::path& network, World& w) {
  w.places = host::report::LoadManifestPlaces((network / "manifest.txt").string());
  const Place* from = nullptr;
  const Place* to = nullptr;
  double best = -1;
  for (const Place& a : w.places) {
    if (a.name.rfind("town.", 0) != 0) continue;
    for (const Place& b : w.places) {
      if (b.name.rfind("town.", 0) != 0) continue;
      const double km = geoDistance(geoPoint{a.x, a.y}, geoPoint{b.x, b.y});
      if (km > best) {
        best = km;
        from = &a;
        to = &b;
      }
    }
  }
  if (from == nullptr) {
    w.skipped = "no towns in " + (network / "manifest.txt").string();
    return false;
  }
  const fs::path data = fs::temp_directory_path() / ("qv-bench-follow-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  fs::create_directory_symlink(network, data / "network");
  host::RouterSession session;
  std::string why;
  bool ok = session.Open(data.string(), &why);
  if (ok) {
    w.route.id = kRoute;
    w.route.name = from->name + " to " + to->name;
    w.route.start = host::RouteStop{0, from->x, from->y, from->name, "", 0, false};
    w.route.finish = host::RouteStop{0, to->x, to->y, to->name, "", 0, false};
    host::HostRouteStatus status;
    ok = host::CalculateHostRoute(session.router(), session.status(), w.route, 3, &status) && status.ok;
    if (!ok) why = "no route: " + host::HostRouteSentence(status);
  }
  session.Close();
  fs::remove_all(data);
  if (!ok) w.skipped = why;
  return ok;
}

void Build(World& w) {
  const fs::path network = fs::path(BENCH_CACHE) / "synth_100k";
  if (!fs::exists(network / "manifest.txt")) {
    w.skipped = network.string() + " absent (scripts/bench makes it)";
    return;
  }
  plat::registry_testing::push_memory_store("");
  if (!Register(KELVARN_LIBRARY) || !Register(PELLASTOR_LIBRARY) || !Register(RICHSTATIC_LIBRARY)) {
    w.skipped = "the routing component or the report control could not be registered";
    return;
  }
  if (!LongestRoute(network, w)) return;
  for (const auto& [x, y] : w.route.shape) w.shape.push_back(geoPoint{x, y});
  if (w.shape.size() < 2) {
    w.skipped = "the route has no shape";
    return;
  }
  for (size_t f = 0; f < kFixes; ++f) {
    const size_t seg = f * (w.shape.size() - 2) / (kFixes - 1);
    const geoPoint a = w.shape[seg], b = w.shape[seg + 1];
    const geoPoint mid{static_cast<uint32_t>((uint64_t{a.x} + b.x) / 2), static_cast<uint32_t>((uint64_t{a.y} + b.y) / 2)};
    w.fixes.push_back(Fix{geoPointLatitude(mid), geoPointLongitude(mid), mid});
  }

  plat::CreateObject(&w.tracking);
  std::vector<QvMapPoint> points;
  for (const geoPoint& p : w.shape) points.push_back(QvMapPoint{p.x, p.y});
  w.tracking->set_route(kRoute, points, true);

  w.link = new host::report::ReportLink();
  w.link->container().routes[kRoute] = w.route;
  w.link->container().activeRoute = kRoute;

  w.top = CreateWindowExA(WS_EX_CONTROLPARENT, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 400, HWND{}, HMENU{},
                          HINSTANCE{}, nullptr);
  w.report = new host::report::ReportHost();
  w.report->container().places = w.places;
  std::string why;
  if (!w.report->Start(w.top, host::report::ReportSetup{}, &why)) {
    w.skipped = "the report control did not start: " + why;
    return;
  }
  w.report->AddRoute(kRoute, w.route);
  w.report->SetActiveRoute(kRoute);
  host::PumpDue();
  // The leg's item, as a user clicks it: the list shows the leg's rows.
  HWND holder = host::FindHolder(w.report->window(), {18006});
  HWND tree = holder ? GetDlgItem(holder, 18006) : HWND{};
  if (tree) {
    const LPARAM root = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, root);
    SetFocus(tree);
    SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 0);
  }
  w.report->SetGpsStatus(true);
  w.report->SetGpsTracking(true);
  host::PumpDue();
}

geoPoint Project(const Fix& f) {
  geoPoint p{};
  geoPointFromDegrees(f.lat, f.lon, &p);
  return p;
}

// The route-aware pan's questions, in its order.
LONG Track(host::RouteTracking* t, geoPoint p) {
  LONG id = -1, following = 0, a = -1, b = -1, buffer[30] = {};
  QvMapPoint nearest{}, end{};
  t->GetTrackedRoute(&id);
  t->IsRouteFollowed(id, &following, 0);
  t->NearestRoutePoint(id, static_cast<LONG>(p.x), static_cast<LONG>(p.y), &nearest);
  t->FindRouteSegment(id, static_cast<LONG>(p.x), static_cast<LONG>(p.y), 1, buffer, &a, &b);
  t->GetSegmentEnd(a, b, 0, &end);
  return a + static_cast<LONG>(end.x & 1) + static_cast<LONG>(nearest.x & 1);
}

double TrackInfo(host::report::ReportLink* link, geoPoint p) {
  link->container().position = std::make_pair(p.x, p.y);
  SHORT ok = 0;
  LONG leg = 0, entry = 0, seconds = 0;
  double km = 0;
  link->firer().Fire_GetCurrentGPSTrackInfo(&ok, &leg, &entry, &km, &seconds);
  return km + entry;
}

void ReportUpdate(host::report::ReportHost* report, geoPoint p) {
  report->PostFix(p.x, p.y);
  host::PumpDue();
}

void Done(benchmark::State& state) { state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFixes)); }

bool Ready(benchmark::State& state) {
  if (!TheWorld().skipped.empty()) {
    state.SkipWithError(TheWorld().skipped.c_str());
    return false;
  }
  return true;
}

// Runs `work` on every fix per iteration; the items are the fixes.
template <typename Work>
void EachFix(benchmark::State& state, Work work) {
  if (!Ready(state)) return;
  for (auto _ : state)
    for (const Fix& f : TheWorld().fixes) work(TheWorld(), f);
  Done(state);
}

void BM_Projection(benchmark::State& state) {
  EachFix(state, [](World&, const Fix& f) { benchmark::DoNotOptimize(Project(f)); });
}
void BM_RouteTracking(benchmark::State& state) {
  EachFix(state, [](World& w, const Fix& f) { benchmark::DoNotOptimize(Track(w.tracking, f.at)); });
}
void BM_TrackInfo(benchmark::State& state) {
  EachFix(state, [](World& w, const Fix& f) { benchmark::DoNotOptimize(TrackInfo(w.link, f.at)); });
}
void BM_ReportUpdate(benchmark::State& state) {
  EachFix(state, [](World& w, const Fix& f) { ReportUpdate(w.report, f.at); });
}
// The whole: what the host does for each drawn fix.
void BM_HostWorkPerFix(benchmark::State& state) {
  EachFix(state, [](World& w, const Fix& f) {
    const geoPoint p = Project(f);
    benchmark::DoNotOptimize(Track(w.tracking, p));
    ReportUpdate(w.report, p);
  });
}
// The floor: one geoDistanceToLine per shape segment for each fix.
void BM_FloorPerFix(benchmark::State& state) {
  EachFix(state, [](World& w, const Fix& f) {
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i + 1 < w.shape.size(); ++i)
      best = std::min(best, geoDistanceToLine(f.at, &w.shape[i], 2, nullptr, nullptr));
    benchmark::DoNotOptimize(best);
  });
}

BENCHMARK(BM_Projection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteTracking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostWorkPerFix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPerFix)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  World& w = TheWorld();
  Build(w);  // before any timing
  if (!w.skipped.empty()) {
    bench::PrintSkipped("follow", "synthetic 100k, longest route", "host work per drawn fix / distance-to-line floor",
                        w.skipped);
    benchmark::Shutdown();
    return 0;
  }
  std::printf("route %s: %.1f km, %zu steps, %zu shape segments; %zu fixes along it\n", w.route.name.c_str(),
              w.route.result.km, w.route.result.steps.size(), w.shape.size() - 1, w.fixes.size());
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.per_item_ns;
  auto us = [&t](const char* name) {
    const auto it = t.find(name);
    return it == t.end() ? 0.0 : it->second / 1000.0;
  };
  const double whole = us("BM_HostWorkPerFix"), floor = us("BM_FloorPerFix");
  std::printf("per fix: %.1f us (projection %.3f, route tracking %.1f, GetCurrentGPSTrackInfo %.1f, report GPS update with the leg's list refill %.1f); floor %.1f us\n",
              whole, us("BM_Projection"), us("BM_RouteTracking"), us("BM_TrackInfo"), us("BM_ReportUpdate"), floor);
  if (whole > 0 && floor > 0) {
    const std::string data = "synthetic 100k, longest route";
    bench::PrintRatio({.bench = "follow", .data = data,
                       .compares = "host work per drawn fix / geoDistanceToLine per shape segment",
                       .ours = bench::Us(whole), .baseline = bench::Us(floor), .ratio = whole / floor,
                       .aim = bench::NoAim()});
    // More than 10 ms of the component's 100 ms tick is a finding.
    bench::PrintRatio({.bench = "follow", .data = data, .compares = "host work per drawn fix / 100 ms tick",
                       .ours = bench::Us(whole), .baseline = bench::Us(kTickUs), .ratio = whole / kTickUs,
                       .aim = bench::AtMost(kFindingUs / kTickUs)});
  }
  if (whole > 0)
    std::printf("share of the 100 ms tick: %.2f%%%s\n", 100.0 * whole / kTickUs,
                whole > kFindingUs ? " (more than 10 ms per fix: a finding)" : "");
  w.report->Shutdown();
  delete w.report;
  delete w.link;
  w.tracking->Release();
  DestroyWindow(w.top);
  benchmark::Shutdown();
  return 0;
}
