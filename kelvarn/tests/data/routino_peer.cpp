// Routes over the OSM imports against routino-router on the same extracts, as the host routes them (the
// short-leg search, and the stored network for long legs): pseudo-random pairs of main-road points,
// more than 500 m apart, each routed both ways, shortest and quickest, with flat highway preferences.
// A query that routino routes and ours does not is a failure, with one exception that the data
// forces: a stop on a one-way road that only the extract's edge leads into (or out of). No legal route
// reaches (or leaves) such a stop inside the extract; routino's default pruning takes the access off
// such a stretch, so it places the stop on the nearest carriageway of the other direction instead
// (built with --prune-none, routino finds no route either). The test accepts a lost query only when
// the exact search over the imported roads, without the class-1/5 junction rule, shows its origin
// leaving to, or its destination reached from, none of eight stops that other queries routed, and
// prints the reason for each; any other lost query fails. A query routino refuses is counted.
// Lengths differ for known reasons (routino snaps to its own nodes, obeys turn restrictions the
// importer does not read, applies its own OSM rules, and its quickest route weighs its own speeds), so
// they are printed (median and extremes of ours over routino's) and bounded only loosely.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include <lumera/packed_points.h>

#include "import_pairs.h"

namespace kelvarn::testing {
namespace {

constexpr size_t kPeerPairs = 100;
constexpr uint32_t kPeerMinMetres = 500;
constexpr size_t kRoutinoJobs = 8;  // routino processes running at once
constexpr size_t kPeerAnchors = 8;  // routed stops a lost query's stops are tried against

std::string RoutinoCommand(const std::string& dir, const geoPoint& a, const geoPoint& b, bool quickest) {
  lumera::DoublePair da = lumera::UnpackDegrees({a.x, a.y}), db = lumera::UnpackDegrees({b.x, b.y});
  char cmd[1024];
  std::snprintf(cmd, sizeof cmd,
                "routino-router --dir='%s' --transport=motorcar --%s --lat1=%.7f --lon1=%.7f --lat2=%.7f "
                "--lon2=%.7f --output-text-all --output-stdout --quiet --highway-motorway=100 --highway-trunk=100 "
                "--highway-primary=100 --highway-secondary=100 --highway-tertiary=100 --highway-unclassified=100 "
                "--highway-residential=100 --highway-service=100 --highway-ferry=100 --property-paved=50 "
                "--property-multilane=50 --property-bridge=50 --property-tunnel=50 --property-footroute=50 "
                "--property-bicycleroute=50 2>/dev/null",
                dir.c_str(), quickest ? "quickest" : "shortest", da.lat, da.lon, db.lat, db.lon);
  return cmd;
}

// A route's metres from routino's text output (the sum of the segment distances), or -1 when the
// process failed (no route).
double RoutinoMetres(FILE* p) {
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  int rc = pclose(p);
  if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) return -1;
  std::istringstream in(text);
  std::string line;
  double km = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string f;
    for (int i = 0; i < 5 && std::getline(fields, f, '\t'); ++i) {
      if (i == 4) km += std::atof(f.c_str());
    }
  }
  return km * 1000.0;
}

// Runs the commands, kRoutinoJobs at a time; each one's metres, -1 for no route.
std::vector<double> RunRoutino(const std::vector<std::string>& commands) {
  std::vector<double> out(commands.size(), -1);
  for (size_t first = 0; first < commands.size(); first += kRoutinoJobs) {
    size_t end = std::min(commands.size(), first + kRoutinoJobs);
    std::vector<FILE*> running;
    for (size_t i = first; i < end; ++i) running.push_back(popen(commands[i].c_str(), "r"));
    for (size_t i = first; i < end; ++i) {
      if (FILE* p = running[i - first]) out[i] = RoutinoMetres(p);
    }
  }
  return out;
}

// The imported roads of the whole extract without a stored network, so without the class-1/5
// junction rule: made on first use.
struct RoadsWithoutRule {
  explicit RoadsWithoutRule(ImportRouting* r) : routing(r) {}
  bool Joins(const geoPoint& a, const geoPoint& b) {
    if (!net) {
      state.AddDriver(&routing->driver);
      net = std::make_unique<CRetrievedNetwork>(&state);
      uint32_t st = 0;
      net->PrepareNetwork(geoPoint{0x26000000u, 0x40000000u}, geoPoint{0xD9FFFFFFu, 0xC0000000u}, &st);
      EXPECT_EQ(st, 0u);
    }
    return ExactLeastMetres(*net, a, b) != UINT64_MAX;
  }
  ImportRouting* routing;
  RouteStateContainer state;
  std::unique_ptr<CRetrievedNetwork> net;
};

class RoutinoRoutes : public ::testing::TestWithParam<const char*> {};

TEST_P(RoutinoRoutes, EveryPairRoutinoRoutesIsRouted) {
  ImportRouting r;
  std::string why;
  if (!r.Open(GetParam(), &why)) GTEST_SKIP() << why;
  std::string dir = (std::filesystem::path(QVNET_FIXTURES) / (std::string("routino_") + GetParam())).string();
  if (system("command -v routino-router >/dev/null") != 0) GTEST_SKIP() << "routino-router is not installed";
  r.engine.state().values().connectivitySearch = true;  // the searches as the host has them
  RoadsWithoutRule plain(&r);
  std::vector<geoPoint> points = MainRoadPoints(*r.whole);
  ASSERT_GE(points.size(), 2u);
  uint64_t seed = 2024;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return points[(seed >> 33) % points.size()];
  };
  // Every pair both ways: queries 2i (a to b) and 2i + 1 (b to a).
  std::vector<std::pair<geoPoint, geoPoint>> queries;
  for (int tries = 0; queries.size() < 2 * kPeerPairs && tries < 100000; ++tries) {
    geoPoint a = next(), b = next();
    if (PointDistance(a, b) <= kPeerMinMetres) continue;
    queries.push_back({a, b});
    queries.push_back({b, a});
  }
  ASSERT_EQ(queries.size(), 2 * kPeerPairs);
  for (bool quickest : {false, true}) {
    const char* mode = quickest ? "quickest" : "shortest";
    std::vector<std::string> commands;
    for (const auto& q : queries) commands.push_back(RoutinoCommand(dir, q.first, q.second, quickest));
    std::vector<double> theirs = RunRoutino(commands);
    int both = 0, lostOurs = 0, lostRoutino = 0, cutOff = 0;
    std::vector<double> ratios;
    std::vector<size_t> lost;  // queries routino routes and ours does not
    std::vector<std::pair<size_t, geoPoint>> routedStops;  // (pair, stop) of the first queries routed by both
    for (size_t i = 0; i < queries.size(); ++i) {
      const geoPoint a = queries[i].first, b = queries[i].second;
      bool ours = r.Route(a, b, quickest ? 1 : 0);
      if (theirs[i] < 0) {
        ++lostRoutino;
        continue;
      }
      if (!ours) {
        lost.push_back(i);
        std::printf("%s %s query %zu: routino routes it (%.0f m), ours fails with status %u\n", GetParam(), mode,
                    i, theirs[i], r.engine.Status());
        continue;
      }
      ++both;
      if (routedStops.size() < 2 * kPeerAnchors) {
        routedStops.push_back({i / 2, a});
        routedStops.push_back({i / 2, b});
      }
      if (theirs[i] > 0) ratios.push_back(r.engine.GetRouteDistance(3) / theirs[i]);
    }
    for (size_t i : lost) {
      const geoPoint a = queries[i].first, b = queries[i].second;
      // The stops of other pairs than the lost query's own, which would join its stops trivially.
      std::vector<geoPoint> anchors;
      for (const auto& [owner, stop] : routedStops)
        if (owner != i / 2 && anchors.size() < kPeerAnchors) anchors.push_back(stop);
      bool originCut = true, destinationCut = true;
      for (const geoPoint& c : anchors) {
        originCut = originCut && !plain.Joins(a, c);
        destinationCut = destinationCut && !plain.Joins(c, b);
      }
      if (anchors.size() == kPeerAnchors && (originCut || destinationCut)) {
        ++cutOff;
        std::printf("%s %s query %zu: explained by the data: over the imported roads its %s none of the %zu routed "
                    "stops (a one-way road that only the extract's edge %s)\n",
                    GetParam(), mode, i, originCut ? "origin leads to" : "destination is reached from", kPeerAnchors,
                    originCut ? "leads out of" : "leads into");
        continue;
      }
      ++lostOurs;
      ADD_FAILURE() << GetParam() << " " << mode << " query " << i << " (" << a.x << "," << a.y << ") -> (" << b.x
                    << "," << b.y << "): routino routes it (" << theirs[i] << " m) and ours does not";
    }
    std::sort(ratios.begin(), ratios.end());
    double median = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    double low = ratios.empty() ? 0 : ratios.front(), high = ratios.empty() ? 0 : ratios.back();
    std::printf("%s %s: %zu queries, routed by both %d, lost by ours %d, lost by routino %d, cut off "
                "by the extract's edge %d; ours / routino median %.3f, least %.3f, worst %.3f\n",
                GetParam(), mode, queries.size(), both, lostOurs, lostRoutino, cutOff, median, low, high);
    EXPECT_EQ(lostOurs, 0);
    EXPECT_GE(both, static_cast<int>(queries.size()) * 3 / 4);
    // Bounds from the first measurement, with room.
    EXPECT_NEAR(median, 1.0, 0.05);
    EXPECT_LE(high, 2.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Osm, RoutinoRoutes, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace kelvarn::testing
