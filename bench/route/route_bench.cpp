// What it compares: route calculation of the engine (CRouteEngine, the network store and the host
// roads loaded once, the engine's default search values) against an exact Dijkstra over the same files
// (kelvarn/exact_search.h: a binary heap over (link, entry side) states of the whole host road graph,
// the link network's neighbour rules, the same snapping and partial lengths at the stops; its successor
// lists and a snapping grid are built once at load), one-to-one, on a fixed set of query pairs per
// network: short legs (0.5-30 km apart) and, where the region is large enough, long legs (40-150 km).
// Each query runs in mode 0 (distance) and in the caller's mode 3 (the searchers' time mode), the
// latter judged against the least travel time with the same speed table. Printed per network and query
// kind: median and p95 query time of both sides and their ratio, our route cost over the exact optimum
// (median, max), failed queries by status (a failure is left out of the cost ratios), and the peak RSS
// of each side, each side in its own process (the bench re-runs itself with --engine or --baseline).
// On Liechtenstein also the long-leg search called directly (pairs more than 5 km apart), and a whole
// process computing one route (route_once) against routino-router (flat preferences, shortest, the
// exit code checked) on the same extract, the median of 20 runs per pair. The ratios are printed as
// ratio lines (bench/common/ratio_line.h) with the aims: long legs on the 1M region at least 50x
// faster than the exact baseline, every route's cost within 1.05x of the optimum; the whole-process
// route faster than routino-router.
//
// Data: the bench cache of the build tree that scripts/bench fills (synthetic regions of 10k, 100k
// and 1M host junctions, the Liechtenstein import and routino's files for it); a dataset that is
// absent is skipped with a line saying so. Memory: both sides hold the whole host road data of the
// region (on the 1M region about 0.5 GB peak for the engine, 0.75 GB for the baseline, which also
// holds the road graph). Run time: a few minutes, most of it the baseline's successor lists on the 1M
// region (the link network's rule at class-1/5 junctions looks up the stored node there).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <kelvarn/exact_search.h>
#include <kelvarn/geometry.h>
#include <lumera/packed_points.h>

#include "../common/ratio_line.h"
#include "route_data.h"

namespace fs = std::filesystem;
using kelvarn::Attachment;
using kelvarn::CLinkNetwork;
using kelvarn::NetLink;
using routebench::Query;

extern char** environ;

namespace {

constexpr int kShortPairs = 30;
constexpr int kLongPairs = 20;
constexpr uint32_t kShortMin = 500, kShortMax = 30000;
constexpr uint32_t kLongMin = 40000, kLongMax = 150000;
constexpr uint32_t kDirectMin = 5000;
constexpr int kModes[2] = {0, 3};
constexpr int kProcessPairs = 5;
constexpr int kProcessRuns = 20;
constexpr double kNone = std::numeric_limits<double>::infinity();

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Peak RSS of this program's own memory (VmHWM: the high-water mark of the memory since exec).
// getrusage is not used: a child started by posix_spawn or popen carries the starting process's peak
// into its own figure, so small children would report the bench's parent.
int64_t PeakRssKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  char line[256];
  long long kb = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::sscanf(line, "VmHWM: %lld kB", &kb) == 1) break;
  }
  std::fclose(f);
  return kb;
}

// ---------------------------------------------------------------------------------------------------
// Engine side: every query through CalculateRoute; with `direct`, the long-leg search called directly
// on the same stops (pairs more than 5 km apart). One line per query:
//   E index mode kind ok status metres seconds microseconds

int EngineChild(const std::string& dir, const std::string& queryFile, bool direct) {
  auto t0 = std::chrono::steady_clock::now();
  routebench::EngineOverData run;
  std::string error;
  if (!run.Open(dir, &error)) {
    std::fprintf(stderr, "route: %s\n", error.c_str());
    return 1;
  }
  std::vector<Query> queries = routebench::ReadQueries(queryFile);
  std::printf("LOAD %.3f\n", Seconds(t0));
  kelvarn::CRouteEngine& e = run.engine;
  auto route = [&](const Query& q, int mode) {
    e.ClearStops();
    e.AddStop(q.a.x, q.a.y);
    e.AddStop(q.b.x, q.b.y);
    return e.CalculateRoute(static_cast<int16_t>(mode));
  };
  if (!queries.empty()) route(queries[0], 0);  // warm-up, untimed
  for (size_t i = 0; i < queries.size(); ++i) {
    for (int mode : kModes) {
      auto t = std::chrono::steady_clock::now();
      bool ok = route(queries[i], mode);
      double s = Seconds(t);
      uint64_t metres = 0;
      double time = 0;
      if (ok) run.MeasureRoute(&metres, &time);
      std::printf("E %zu %d %c %d %u %llu %.6f %.1f\n", i, mode, queries[i].kind, ok ? 1 : 0, e.Status(),
                  static_cast<unsigned long long>(metres), time, s * 1e6);
      if (!direct || kelvarn::PointDistance(queries[i].a, queries[i].b) <= kDirectMin) continue;
      // The legs of the stops as CalculateRoute built them (mode included), searched as a long leg.
      e.BuildLegs();
      t = std::chrono::steady_clock::now();
      ok = e.SearchLongLeg(0);
      s = Seconds(t);
      metres = 0;
      time = 0;
      if (ok) run.Measure(e.Legs()[0].steps, &metres, &time);
      std::printf("E %zu %d d %d %u %llu %.6f %.1f\n", i, mode, ok ? 1 : 0, e.Status(),
                  static_cast<unsigned long long>(metres), time, s * 1e6);
    }
  }
  std::printf("RSS %lld\n", static_cast<long long>(PeakRssKb()));
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// Baseline side: the whole host road graph of the region in one link network, its successor lists
// (the link network's neighbour rules, listed once for every state), a grid of the links' boxes for
// snapping, and per link the seconds per metre of its road type. One line per query:
//   B index mode cost microseconds        (cost metres or seconds, "inf" without a route)

class WholeRoadGraph : public kelvarn::RoadCallback {
 public:
  explicit WholeRoadGraph(kelvarn::RouteStateContainer* state) : state_(state), net_(state), near_(state) {}

  bool Load() {
    kelvarn::CRetrievedNetwork retrieval(state_);
    // The whole network in one retrieval (the road callback is handed every road).
    if (!retrieval.RetrieveArea(geoPoint{0, 0}, geoPoint{UINT32_MAX, UINT32_MAX}, this)) return false;
    net_.SortIndexes();
    uint32_t links = net_.LinkCount();
    secondsPerMetre_.resize(links);
    metres_.resize(links);
    for (uint32_t i = 0; i < links; ++i) {
      secondsPerMetre_[i] = routebench::TravelSeconds(state_->speeds(), net_.Link(i)->classByte, 1);
      metres_[i] = net_.LinkLength(i);
    }
    auto neighbours = kelvarn::LinkNetworkNeighbours(net_);
    first_.reserve(size_t{links} * 2 + 1);
    for (uint32_t s = 0; s < links * 2; ++s) {
      first_.push_back(static_cast<uint32_t>(next_.size()));
      neighbours(s / 2, static_cast<uint8_t>(s % 2 + 1), [&](uint32_t k, uint8_t side) { next_.push_back(2 * k + side - 1); });
    }
    first_.push_back(static_cast<uint32_t>(next_.size()));
    boxes_.resize(links);
    for (uint32_t i = 0; i < links; ++i) {
      const NetLink& l = *net_.Link(i);
      std::array<uint32_t, 4>& box = boxes_[i];
      box = {l.a.x, l.a.y, l.a.x, l.a.y};
      for (uint32_t k = 1; k < l.PointCount(); ++k) {
        geoPoint p = l.Point(k);
        box[0] = std::min(box[0], p.x), box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x), box[3] = std::max(box[3], p.y);
      }
      for (uint32_t cy = box[1] >> kCellShift; cy <= box[3] >> kCellShift; ++cy) {
        for (uint32_t cx = box[0] >> kCellShift; cx <= box[2] >> kCellShift; ++cx) cells_[Cell(cx, cy)].push_back(i);
      }
    }
    return true;
  }

  uint32_t LinkCount() const { return net_.LinkCount(); }

  void Road(const kelvarn::RetrievedRoad& road, double) override { net_.AddLink(kelvarn::ToNetLink(road)); }

  // The least cost between two stops: metres in mode 0, seconds otherwise; infinity without a route.
  double Least(const geoPoint& from, const geoPoint& to, int mode) {
    std::vector<Attachment> starts = Snap(from), targets = Snap(to);
    auto neighbours = [this](uint32_t link, uint8_t side, auto&& each) {
      uint32_t s = 2 * link + side - 1;
      for (uint32_t i = first_[s]; i < first_[s + 1]; ++i) each(next_[i] / 2, static_cast<uint8_t>(next_[i] % 2 + 1));
    };
    auto length = [this](uint32_t link) { return uint64_t{metres_[link]}; };
    if (mode == 0) {
      return kelvarn::ExactLeastCost(
          net_, starts, targets, [](uint32_t, uint64_t metres) { return static_cast<double>(metres); }, neighbours,
          length, &ws_);
    }
    return kelvarn::ExactLeastCost(
        net_, starts, targets,
        [this](uint32_t link, uint64_t metres) { return static_cast<double>(metres) * secondsPerMetre_[link]; },
        neighbours, length, &ws_);
  }

 private:
  static constexpr int kCellShift = 16;
  static uint64_t Cell(uint32_t cx, uint32_t cy) { return (uint64_t{cy} << 32) | cx; }

  // The attachments AttachPointToAll would answer over the whole graph (the links at the least
  // distance from p, ties included, closed links skipped, at most 5 in index order; none beyond the
  // link distance limit), found without projecting p onto every link: only links whose boxes meet the
  // square of the limit around p can lie within it, and they are projected nearest box first until a
  // box's lower bound exceeds the least distance found. The tied links then go through
  // AttachPointToAll itself (in index order) and are mapped back to the whole graph's indexes.
  std::vector<Attachment> Snap(const geoPoint& p) {
    double limit = state_->values().linkDistanceLimit;
    auto unitsPerMetre = [&](uint32_t dx, uint32_t dy) {
      uint32_t d = kelvarn::PointDistance(p, geoPoint{p.x + dx, p.y + dy});
      return d == 0 ? 1e6 : static_cast<double>(dx + dy) / d;
    };
    double ux = unitsPerMetre(1u << 16, 0), uy = unitsPerMetre(0, 1u << 16);
    auto span = [&](double units) { return static_cast<int64_t>(std::min(limit * units * 1.5 + 1, 4.0e9)); };
    auto clamp = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, UINT32_MAX)); };
    int64_t mx = span(ux), my = span(uy);
    uint32_t x1 = clamp(int64_t{p.x} - mx), x2 = clamp(int64_t{p.x} + mx);
    uint32_t y1 = clamp(int64_t{p.y} - my), y2 = clamp(int64_t{p.y} + my);
    std::vector<uint32_t> ids;
    for (uint32_t cy = y1 >> kCellShift; cy <= y2 >> kCellShift; ++cy) {
      for (uint32_t cx = x1 >> kCellShift; cx <= x2 >> kCellShift; ++cx) {
        auto it = cells_.find(Cell(cx, cy));
        if (it != cells_.end()) ids.insert(ids.end(), it->second.begin(), it->second.end());
      }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Lower bound in metres of the distance from p to a link's box: flat-earth at the local scale, with
    // a tenth off for safety (over a few kilometres the flat figure is far closer than that).
    std::vector<std::pair<double, uint32_t>> order;
    order.reserve(ids.size());
    for (uint32_t id : ids) {
      const uint32_t* b = boxes_[id].data();
      double dx = p.x < b[0] ? b[0] - p.x : p.x > b[2] ? p.x - b[2] : 0;
      double dy = p.y < b[1] ? b[1] - p.y : p.y > b[3] ? p.y - b[3] : 0;
      order.push_back({0.9 * std::hypot(dx / ux, dy / uy), id});
    }
    std::sort(order.begin(), order.end());
    uint32_t least = UINT32_MAX;
    std::vector<std::pair<uint32_t, uint32_t>> found;  // distance, link
    for (auto [bound, id] : order) {
      if (bound > least) break;
      const NetLink& l = *net_.Link(id);
      kelvarn::Projection ctx;
      ctx.p = p;
      kelvarn::ProjectOntoLink(&ctx, l, id);
      if (ctx.bestLink == kelvarn::kNoLink || (l.direction & 3) == 0) continue;
      least = std::min(least, ctx.bestDistance);
      found.push_back({ctx.bestDistance, id});
    }
    std::vector<uint32_t> tied;
    for (auto [d, id] : found) {
      if (d == least) tied.push_back(id);
    }
    std::sort(tied.begin(), tied.end());
    near_.Clear();
    for (uint32_t id : tied) near_.AddLink(*net_.Link(id));
    std::vector<Attachment> out;
    near_.AttachPointToAll(p, &out, 5);
    for (Attachment& a : out) a.link = tied[a.link];
    return out;
  }

  kelvarn::RouteStateContainer* state_;
  CLinkNetwork net_, near_;
  std::vector<double> secondsPerMetre_;
  std::vector<uint32_t> metres_;  // whole link lengths, as LinkLength answers them
  std::vector<uint32_t> first_, next_;
  std::vector<std::array<uint32_t, 4>> boxes_;  // x1, y1, x2, y2 of each link's points
  std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
  kelvarn::ExactWorkspace ws_;
};

int BaselineChild(const std::string& dir, const std::string& queryFile) {
  auto t0 = std::chrono::steady_clock::now();
  kelvarn::RouteStateContainer state;
  roaddata::FakeRoadDriver driver;
  std::string error;
  if (!state.OpenNetwork(dir + "/connectivity") || !state.speeds().LoadSpeedTableFile(dir + "/routing/Speed.tbl") ||
      !driver.Load(dir + "/roads/HostRoads.qrd", &error)) {
    std::fprintf(stderr, "route: %s cannot be read %s\n", dir.c_str(), error.c_str());
    return 1;
  }
  state.AddDriver(&driver);
  WholeRoadGraph graph(&state);
  if (!graph.Load()) {
    std::fprintf(stderr, "route: the roads of %s cannot be retrieved\n", dir.c_str());
    return 1;
  }
  std::vector<Query> queries = routebench::ReadQueries(queryFile);
  std::printf("LOAD %.3f\n", Seconds(t0));
  std::printf("LINKS %u\n", graph.LinkCount());
  if (!queries.empty()) graph.Least(queries[0].a, queries[0].b, 0);  // warm-up, untimed
  for (size_t i = 0; i < queries.size(); ++i) {
    for (int mode : kModes) {
      auto t = std::chrono::steady_clock::now();
      double c = graph.Least(queries[i].a, queries[i].b, mode);
      double s = Seconds(t);
      if (c == kNone) {
        std::printf("B %zu %d inf %.1f\n", i, mode, s * 1e6);
      } else {
        std::printf("B %zu %d %.6f %.1f\n", i, mode, c, s * 1e6);
      }
    }
  }
  std::printf("RSS %lld\n", static_cast<long long>(PeakRssKb()));
  return 0;
}

// ---------------------------------------------------------------------------------------------------
// The driving process.

struct EngineAnswer {
  bool ok = false;
  uint32_t status = 0;
  double cost[2] = {0, 0};  // metres, seconds
  double micros = 0;
};

struct SideRun {
  bool ran = false;
  double loadSeconds = 0;
  int64_t rssKb = 0;
  uint32_t links = 0;
  // (query, mode, kind) -> answer; kind 'r' a route, 'd' the long-leg search called directly.
  std::map<std::tuple<size_t, int, char>, EngineAnswer> engine;
  std::map<std::pair<size_t, int>, std::pair<double, double>> baseline;  // cost, microseconds
};

SideRun RunSide(const char* self, const std::string& args) {
  SideRun r;
  std::string cmd = std::string("'") + self + "' " + args;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char line[512];
  while (std::fgets(line, sizeof line, p) != nullptr) {
    size_t i = 0;
    int mode = 0, ok = 0;
    char kind = 0;
    unsigned status = 0;
    unsigned long long metres = 0;
    double seconds = 0, micros = 0;
    char cost[64];
    if (std::sscanf(line, "E %zu %d %c %d %u %llu %lf %lf", &i, &mode, &kind, &ok, &status, &metres, &seconds,
                    &micros) == 8) {
      EngineAnswer a;
      a.ok = ok != 0;
      a.status = status;
      a.cost[0] = static_cast<double>(metres);
      a.cost[1] = seconds;
      a.micros = micros;
      r.engine[{i, mode, kind == 'd' ? 'd' : 'r'}] = a;
    } else if (std::sscanf(line, "B %zu %d %63s %lf", &i, &mode, cost, &micros) == 4) {
      r.baseline[{i, mode}] = {std::strcmp(cost, "inf") == 0 ? kNone : std::atof(cost), micros};
    } else if (std::sscanf(line, "LOAD %lf", &seconds) == 1) {
      r.loadSeconds = seconds;
    } else if (std::sscanf(line, "RSS %llu", &metres) == 1) {
      r.rssKb = static_cast<int64_t>(metres);
    } else if (std::sscanf(line, "LINKS %u", &status) == 1) {
      r.links = status;
    }
  }
  r.ran = pclose(p) == 0 && r.rssKb > 0;
  return r;
}

// Fixed pseudo-random pairs of stored-network node positions with straight distances in [lo, hi].
std::vector<Query> PickQueries(const std::vector<geoPoint>& nodes, int count, uint32_t lo, uint32_t hi, char kind,
                               uint64_t seed) {
  std::vector<Query> out;
  if (nodes.size() < 2) return out;
  for (int tries = 0; static_cast<int>(out.size()) < count && tries < 4000000; ++tries) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    geoPoint a = nodes[(seed >> 33) % nodes.size()];
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    geoPoint b = nodes[(seed >> 33) % nodes.size()];
    uint32_t d = kelvarn::PointDistance(a, b);
    if (d >= lo && d <= hi) out.push_back({a, b, kind});
  }
  return out;
}

std::vector<geoPoint> StoredNodes(const std::string& dir, uint32_t* count) {
  kelvarn::CRoadNetwork store;
  std::vector<geoPoint> out;
  if (!store.Open(dir + "/connectivity", 9)) return out;
  std::vector<kelvarn::NodeRecord> nodes;
  for (int t = 0; t < store.TileCount(); ++t) {
    if (!store.LoadTileNodes(t, &nodes)) continue;
    for (const kelvarn::NodeRecord& n : nodes) out.push_back(n.point());
  }
  *count = static_cast<uint32_t>(out.size());
  return out;
}

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - (q > 0 ? 1 : 0);
  return v[std::min(k, v.size() - 1)];
}

std::string Fixed(double v, int places) {
  if (std::isnan(v)) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", places, v);
  return buf;
}

// One row: the queries of one kind in one mode. Our times and the cost ratios over the queries both
// sides answered; the baseline's times over every query it answered; failures by status. The row's
// two ratios follow it as ratio lines: the speed-up (exact median / ours median) and our worst route
// cost over the optimum, with the aims when `aimed` (the long legs of the 1M region).
void PrintRow(const char* network, const char* label, const std::vector<Query>& queries, char kind, char answer,
              int mode, const SideRun& ours, const SideRun& base, bool aimed) {
  std::vector<double> oursMs, baseMs, baseAllMs, ratio;
  std::map<uint32_t, int> failed;
  int asked = 0, noExact = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    if (queries[i].kind != kind) continue;
    auto e = ours.engine.find({i, mode, answer});
    if (e == ours.engine.end()) continue;
    ++asked;
    auto b = base.baseline.find({i, mode});
    bool exact = b != base.baseline.end() && b->second.first != kNone;
    if (!exact) ++noExact;
    if (exact) baseAllMs.push_back(b->second.second / 1e3);
    if (!e->second.ok) {
      ++failed[e->second.status];
      continue;
    }
    if (!exact) continue;
    oursMs.push_back(e->second.micros / 1e3);
    baseMs.push_back(b->second.second / 1e3);
    double opt = b->second.first;
    ratio.push_back(opt > 0 ? e->second.cost[mode == 0 ? 0 : 1] / opt : 1.0);
  }
  if (asked == 0) return;
  std::string fails;
  for (auto [status, n] : failed) fails += (fails.empty() ? "" : " ") + std::to_string(status) + ":" + std::to_string(n);
  if (fails.empty()) fails = "-";
  double om = Percentile(oursMs, 0.5), bm = Percentile(baseMs.empty() ? baseAllMs : baseMs, 0.5);
  std::printf("  %-26s %4d %4zu  %-11s %9s %9s %10s %10s %8s %4d\n", label, asked, oursMs.size(), fails.c_str(),
              Fixed(om, 2).c_str(), Fixed(Percentile(oursMs, 0.95), 2).c_str(), Fixed(bm, 2).c_str(),
              Fixed(Percentile(baseMs.empty() ? baseAllMs : baseMs, 0.95), 2).c_str(),
              Fixed(Percentile(ratio, 0.5), 4).c_str(), noExact);
  const std::string data = std::string(network) + ", " + label;
  const bench::Aim speedAim = aimed ? bench::AtLeast(50) : bench::NoAim();
  const bench::Aim costAim = aimed ? bench::AtMost(1.05) : bench::NoAim();
  const std::string costCompares = "route cost ours / exact optimum, worst of " + std::to_string(ratio.size());
  if (oursMs.empty()) {
    bench::PrintSkipped("route", data, "speed-up exact / ours, median time", "no query answered by both", speedAim);
    bench::PrintSkipped("route", data, costCompares, "no query answered by both", costAim);
    return;
  }
  bench::PrintRatio({.bench = "route", .data = data, .compares = "speed-up exact / ours, median time",
                     .ours = bench::Ms(om), .baseline = bench::Ms(bm), .ratio = bm / om, .aim = speedAim});
  bench::PrintRatio({.bench = "route", .data = data, .compares = costCompares,
                     .ours = "median " + bench::Figure(Percentile(ratio, 0.5)), .baseline = "optimum 1",
                     .ratio = *std::max_element(ratio.begin(), ratio.end()), .aim = costAim});
}

// ---- whole process against routino-router ----

struct ProcessRun {
  double ms = 0;
  bool ok = false;
};

ProcessRun Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ProcessRun r;
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  r.ms = Seconds(t0) * 1e3;
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

// Peak RSS in MB of one run of the program, from GNU time (its child is forked from it, a small
// process, so the figure is the program's own); NaN without /usr/bin/time.
double PeakRssMb(std::vector<std::string> args, const std::string& scratch) {
  std::string out = scratch + "/rss.txt";
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", out});
  if (access("/usr/bin/time", X_OK) != 0) return std::nan("");
  Spawn(args);
  FILE* f = std::fopen(out.c_str(), "r");
  long long kb = 0;
  bool read = f != nullptr && std::fscanf(f, "%lld", &kb) == 1;
  if (f != nullptr) std::fclose(f);
  return read ? kb / 1024.0 : std::nan("");
}

std::vector<std::string> RoutinoArgs(const std::string& dir, const Query& q) {
  lumera::DoublePair a = lumera::UnpackDegrees({q.a.x, q.a.y}), b = lumera::UnpackDegrees({q.b.x, q.b.y});
  auto deg = [](const char* name, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "--%s=%.7f", name, v);
    return std::string(buf);
  };
  std::vector<std::string> args = {"routino-router", "--dir=" + dir, "--transport=motorcar", "--shortest",
                                   deg("lat1", a.lat), deg("lon1", a.lon), deg("lat2", b.lat), deg("lon2", b.lon),
                                   "--output-text-all", "--output-stdout", "--quiet"};
  for (const char* h : {"motorway", "trunk", "primary", "secondary", "tertiary", "unclassified", "residential",
                        "service", "ferry"}) {
    args.push_back(std::string("--highway-") + h + "=100");
  }
  for (const char* p : {"paved", "multilane", "bridge", "tunnel", "footroute", "bicycleroute"}) {
    args.push_back(std::string("--property-") + p + "=50");
  }
  return args;
}

const char* const kWholeProcessData = "Liechtenstein, one route per process";
const char* const kWholeProcessCompares = "median time route_once / routino-router";

void WholeProcess(const std::string& dir, const std::string& routino, const std::vector<Query>& queries,
                  const std::string& scratch) {
  if (system("command -v routino-router >/dev/null 2>&1") != 0) {
    bench::PrintSkipped("route", kWholeProcessData, kWholeProcessCompares, "routino-router is not installed",
                        bench::Below(1));
    return;
  }
  std::vector<double> oursMs, theirsMs, oursRss, theirsRss;
  int oursFailed = 0, theirsFailed = 0, pairs = 0;
  for (const Query& q : queries) {
    if (q.kind != 's' || pairs == kProcessPairs) continue;
    ++pairs;
    std::vector<std::string> ours = {ROUTE_ONCE, dir, std::to_string(q.a.x), std::to_string(q.a.y),
                                     std::to_string(q.b.x), std::to_string(q.b.y), "0"};
    std::vector<std::string> theirs = RoutinoArgs(routino, q);
    // One run of each under GNU time for the peak RSS, also the warm-up, untimed.
    for (auto [args, rss] : {std::pair{&ours, &oursRss}, std::pair{&theirs, &theirsRss}}) {
      double mb = PeakRssMb(*args, scratch);
      if (!std::isnan(mb)) rss->push_back(mb);
    }
    for (int k = 0; k < kProcessRuns; ++k) {
      ProcessRun o = Spawn(ours), t = Spawn(theirs);
      oursMs.push_back(o.ms);
      theirsMs.push_back(t.ms);
      oursFailed += o.ok ? 0 : 1;
      theirsFailed += t.ok ? 0 : 1;
    }
  }
  double om = Percentile(oursMs, 0.5), tm = Percentile(theirsMs, 0.5);
  std::printf("  whole process, one route (mode 0 / routino --shortest, flat preferences), %d pairs x %d runs:\n", pairs,
              kProcessRuns);
  std::printf("    route_once     median %7.2f ms  p95 %7.2f ms  RSS %6.1f MB  failed runs %d\n", om,
              Percentile(oursMs, 0.95), Percentile(oursRss, 0.5), oursFailed);
  std::printf("    routino-router median %7.2f ms  p95 %7.2f ms  RSS %6.1f MB  failed runs %d\n", tm,
              Percentile(theirsMs, 0.95), Percentile(theirsRss, 0.5), theirsFailed);
  bench::PrintRatio({.bench = "route", .data = kWholeProcessData, .compares = kWholeProcessCompares,
                     .ours = bench::Ms(om), .baseline = bench::Ms(tm), .ratio = om / tm, .aim = bench::Below(1)});
}

struct Network {
  const char* label;
  const char* folder;
  bool direct;
  bool routino;
};

// False when a side failed.
bool Measure(const char* self, const Network& n, const std::string& scratch) {
  std::string dir = std::string(ROUTE_CACHE) + "/" + n.folder;
  if (!fs::exists(dir + "/manifest.txt")) {
    bench::PrintSkipped("route", n.label, "speed-up exact / ours, median time",
                        dir + " absent (scripts/bench makes it)");
    return true;
  }
  uint32_t nodeCount = 0;
  std::vector<geoPoint> nodes = StoredNodes(dir, &nodeCount);
  std::vector<Query> queries = PickQueries(nodes, kShortPairs, kShortMin, kShortMax, 's', 2024);
  std::vector<Query> longs = PickQueries(nodes, kLongPairs, kLongMin, kLongMax, 'l', 4049);
  queries.insert(queries.end(), longs.begin(), longs.end());
  std::string file = scratch + "/" + n.folder + ".pairs";
  if (!routebench::WriteQueries(file, queries)) {
    std::fprintf(stderr, "route: %s: cannot write %s\n", n.label, file.c_str());
    return false;
  }
  auto t0 = std::chrono::steady_clock::now();
  SideRun ours = RunSide(self, std::string("--engine '") + dir + "' '" + file + "'" + (n.direct ? " --direct" : ""));
  SideRun base = RunSide(self, std::string("--baseline '") + dir + "' '" + file + "'");
  if (!ours.ran || !base.ran) {
    std::fprintf(stderr, "route: %s: a side failed (engine %s, baseline %s)\n", n.label, ours.ran ? "ran" : "failed",
                 base.ran ? "ran" : "failed");
    return false;
  }
  size_t shorts = queries.size() - longs.size();
  std::printf("%s: %u stored nodes, %u host roads; %zu short pairs (%.1f-%.0f km), %zu long pairs (%.0f-%.0f km)%s\n",
              n.label, nodeCount, base.links, shorts, kShortMin / 1e3, kShortMax / 1e3, longs.size(), kLongMin / 1e3,
              kLongMax / 1e3, longs.empty() ? " (none: the region is too small)" : "");
  std::printf("  peak RSS: engine %.1f MB (load %.2f s), exact baseline %.1f MB (load %.2f s); measured in %.0f s\n",
              ours.rssKb / 1024.0, ours.loadSeconds, base.rssKb / 1024.0, base.loadSeconds, Seconds(t0));
  std::printf("  %-26s %4s %4s  %-11s %9s %9s %10s %10s %8s %4s\n", "queries", "n", "ok", "failed st:n", "ours med",
              "ours p95", "exact med", "exact p95", "cost med", "noex");
  // The aims hold for the long legs of the 1M region.
  const bool aimed = std::strcmp(n.folder, "synth_1m") == 0;
  PrintRow(n.label, "short, distance (mode 0)", queries, 's', 'r', 0, ours, base, false);
  PrintRow(n.label, "short, time (mode 3)", queries, 's', 'r', 3, ours, base, false);
  PrintRow(n.label, "long, distance (mode 0)", queries, 'l', 'r', 0, ours, base, aimed);
  PrintRow(n.label, "long, time (mode 3)", queries, 'l', 'r', 3, ours, base, aimed);
  if (n.direct) {
    PrintRow(n.label, "SearchLongLeg >5 km, dist", queries, 's', 'd', 0, ours, base, false);
    PrintRow(n.label, "SearchLongLeg >5 km, time", queries, 's', 'd', 3, ours, base, false);
  }
  if (n.routino) {
    std::string routino = std::string(ROUTE_CACHE) + "/routino_liechtenstein";
    if (fs::exists(routino + "/nodes.mem")) {
      WholeProcess(dir, routino, queries, scratch);
    } else {
      bench::PrintSkipped("route", kWholeProcessData, kWholeProcessCompares,
                          routino + " absent (scripts/bench makes it)", bench::Below(1));
    }
  }
  std::printf("\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--engine") == 0) {
    return EngineChild(argv[2], argv[3], argc == 5 && std::strcmp(argv[4], "--direct") == 0);
  }
  if (argc == 4 && std::strcmp(argv[1], "--baseline") == 0) return BaselineChild(argv[2], argv[3]);
  char scratchTemplate[] = "/tmp/route-bench-XXXXXX";
  const char* scratch = mkdtemp(scratchTemplate);
  if (scratch == nullptr) {
    std::fprintf(stderr, "route: cannot make a scratch folder\n");
    return 1;
  }
  std::printf(
      "route: our engine (CalculateRoute, default search values) against an exact Dijkstra over the same\n"
      "host roads, each side in its own process, modes 0 (distance) and 3 (CalculateRoute's time mode, the\n"
      "searchers' mode 1). Times in ms per query over the queries both answered (the exact side over all\n"
      "it answered where ours answered none); speed-up = exact median / ours median. cost = our route over\n"
      "the optimum (mode 0 metres, mode 3 travel seconds with the same speed table), median in the row and\n"
      "the worst in its ratio line, over the queries both answered. failed st:n = our failures by status;\n"
      "noex = pairs without an exact route; both are left out of times and costs.\n\n");
  const Network networks[] = {
      {"synthetic 10k", "synth_10k", false, false},
      {"synthetic 100k", "synth_100k", false, false},
      {"synthetic 1M", "synth_1m", false, false},
      {"Liechtenstein import", "import_liechtenstein", true, true},
  };
  // Optional arguments name the dataset folders to measure (all by default).
  bool ok = true;
  for (const Network& n : networks) {
    bool wanted = argc == 1;
    for (int i = 1; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], n.folder) == 0;
    if (wanted) ok = Measure(argv[0], n, scratch) && ok;
  }
  // ROUTE_BENCH_KEEP set: the scratch folder (the pairs files) stays, for profiling a side on its own
  // (bench_route --engine DIR PAIRS [--direct]).
  if (std::getenv("ROUTE_BENCH_KEEP") != nullptr) {
    std::printf("pairs kept in %s\n", scratch);
  } else {
    fs::remove_all(scratch);
  }
  return ok ? 0 : 1;
}
