// Routes over the OSM imports against routino-router on the same extracts, as the host routes them (the
// short-leg search, and the stored network for long legs): pseudo-random pairs of main-road points,
// more than 500 m apart, each routed both ways, shortest and quickest, with flat highway preferences.
// The comparison is routino over its default (pruned) preparation. A query that it routes and ours does
// not is a failure unless routino over an unpruned preparation (--prune-none, whose snapping sees every
// road segment as ours does) finds no route either: that is a stop the data itself cuts off, such as a
// one-way road that only the extract's edge leads into, which the pruning takes the access off so that
// routino places the stop on the nearest carriageway of the other direction instead. The peer judges
// it, never our own search over our own import, so an importer fault that cuts a stop off still fails.
// Only routino's own "no route" excuses: routino-router ends with status 1 and says on its standard error
// that it cannot find a route (section) compatible with the profile. Any other end of the unpruned run (a
// crash, a signal, a missing file, a stop it cannot place although the pruned run placed it) fails the
// query, and so does a crash of the pruned run; a stop the pruned run cannot place is a refusal.
// Each lost query is printed with both verdicts, and a query routino refuses is counted.
// Lengths differ for known reasons (routino snaps to its own nodes, obeys turn restrictions the
// importer does not read, applies its own OSM rules, and its quickest route weighs its own speeds), so
// they are printed (median and extremes of ours over routino's) and bounded only loosely.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include <lumera/packed_points.h>
#include <plat/testing/environment.h>

#include "import_pairs.h"

namespace kelvarn::testing {
namespace {

constexpr size_t kPeerPairs = 100;
constexpr uint32_t kPeerMinMetres = 500;
constexpr size_t kRoutinoJobs = 8;  // routino processes running at once

std::string RoutinoCommand(const std::string& dir, const geoPoint& a, const geoPoint& b, bool quickest) {
  lumera::DoublePair da = lumera::UnpackDegrees({a.x, a.y}), db = lumera::UnpackDegrees({b.x, b.y});
  char cmd[1024];
  std::snprintf(cmd, sizeof cmd,
                "routino-router --dir='%s' --transport=motorcar --%s --lat1=%.7f --lon1=%.7f --lat2=%.7f "
                "--lon2=%.7f --output-text-all --output-stdout --quiet --highway-motorway=100 --highway-trunk=100 "
                "--highway-primary=100 --highway-secondary=100 --highway-tertiary=100 --highway-unclassified=100 "
                "--highway-residential=100 --highway-service=100 --highway-ferry=100 --property-paved=50 "
                "--property-multilane=50 --property-bridge=50 --property-tunnel=50 --property-footroute=50 "
                "--property-bicycleroute=50",
                dir.c_str(), quickest ? "quickest" : "shortest", da.lat, da.lon, db.lat, db.lon);
  return cmd;
}

// How a routino-router run ended.
enum class RoutinoEnd {
  kRouted,   // status 0: the route's metres
  kNoRoute,  // status 1, saying no route compatible with the profile was found
  kNoStop,   // status 1, saying a stop is not close to any node
  kFailed,   // anything else: a crash, a signal, a missing file, an error it does not name as these
};

struct RoutinoRun {
  RoutinoEnd end = RoutinoEnd::kFailed;
  double metres = -1;  // kRouted: the sum of the segment distances of the text output
  std::string why;     // otherwise: the status and routino's standard error, for the failure message
};

// The run's end from its wait status, its standard output and its standard error.
RoutinoRun JudgeRoutino(int status, const std::string& text, const std::string& errors) {
  RoutinoRun run;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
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
    run.end = RoutinoEnd::kRouted;
    run.metres = km * 1000.0;
    return run;
  }
  run.why = WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                              : WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "no status";
  run.why += ", \"" + errors.substr(0, errors.find_last_not_of('\n') + 1) + "\"";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) return run;
  // Its "no route" errors: no initial, middle (super-route) or final section compatible with the profile.
  const bool onlyLine = errors.find('\n') == errors.size() - 1;
  if (onlyLine && errors.rfind("Error: Cannot find ", 0) == 0 &&
      errors.find("route compatible with profile.\n") != std::string::npos)
    run.end = RoutinoEnd::kNoRoute;
  else if (onlyLine && errors.rfind("Error: Cannot find node close to specified point ", 0) == 0)
    run.end = RoutinoEnd::kNoStop;
  return run;
}

// Runs the commands, kRoutinoJobs at a time, each one's standard error kept apart; how each ended.
std::vector<RoutinoRun> RunRoutino(const std::vector<std::string>& commands) {
  plat::testing::ScratchDir scratch;
  std::vector<RoutinoRun> out(commands.size());
  for (size_t first = 0; first < commands.size(); first += kRoutinoJobs) {
    size_t end = std::min(commands.size(), first + kRoutinoJobs);
    std::vector<FILE*> running;
    for (size_t i = first; i < end; ++i) {
      const std::string errors = (scratch / ("stderr_" + std::to_string(i))).string();
      running.push_back(popen((commands[i] + " 2>'" + errors + "'").c_str(), "r"));
    }
    for (size_t i = first; i < end; ++i) {
      FILE* p = running[i - first];
      if (!p) {
        out[i].why = "not started";
        continue;
      }
      std::string text;
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
      const int status = pclose(p);
      const std::string errors = plat::testing::ScratchDir::read_file(scratch / ("stderr_" + std::to_string(i)));
      out[i] = JudgeRoutino(status, text, errors);
    }
  }
  return out;
}

class RoutinoRoutes : public ::testing::TestWithParam<const char*> {};

TEST_P(RoutinoRoutes, EveryPairRoutinoRoutesIsRouted) {
  ImportRouting r;
  std::string why;
  if (!r.Open(GetParam(), &why)) GTEST_SKIP() << why;
  std::string dir = (std::filesystem::path(QVNET_FIXTURES) / (std::string("routino_") + GetParam())).string();
  std::string unpruned =
      (std::filesystem::path(QVNET_FIXTURES) / (std::string("routino_unpruned_") + GetParam())).string();
  if (system("command -v routino-router >/dev/null") != 0) GTEST_SKIP() << "routino-router is not installed";
  // Without the unpruned files every lost query would look excused.
  for (const std::string& d : {dir, unpruned})
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(d) / "nodes.mem")) << "routino has not prepared " << d;
  // The judge itself: a stop far from every road is no "no route", and neither is a folder routino has not
  // prepared (its files are missing).
  {
    plat::testing::ScratchDir empty;
    const geoPoint sea{0, 0};
    const std::vector<RoutinoRun> ends =
        RunRoutino({RoutinoCommand(unpruned, sea, sea, false), RoutinoCommand(empty.path().string(), sea, sea, false)});
    EXPECT_EQ(ends[0].end, RoutinoEnd::kNoStop) << ends[0].why;
    EXPECT_EQ(ends[1].end, RoutinoEnd::kFailed) << ends[1].why;
  }
  r.engine.state().values().connectivitySearch = true;  // the searches as the host has them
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
    const std::vector<RoutinoRun> runs = RunRoutino(commands);
    std::vector<double> theirs(runs.size(), -1);
    int both = 0, lostOurs = 0, lostRoutino = 0, excused = 0;
    std::vector<double> ratios;
    std::vector<size_t> lost;  // queries routino routes and ours does not
    for (size_t i = 0; i < queries.size(); ++i) {
      const geoPoint a = queries[i].first, b = queries[i].second;
      bool ours = r.Route(a, b, quickest ? 1 : 0);
      if (runs[i].end == RoutinoEnd::kFailed) {
        // Not routino's refusal: its run broke, and the query is not compared.
        ADD_FAILURE() << GetParam() << " " << mode << " query " << i << ": routino failed (" << runs[i].why << ")";
        continue;
      }
      if (runs[i].end != RoutinoEnd::kRouted) {
        ++lostRoutino;
        continue;
      }
      theirs[i] = runs[i].metres;
      if (!ours) {
        lost.push_back(i);
        std::printf("%s %s query %zu: routino routes it (%.0f m), ours fails with status %u\n", GetParam(), mode,
                    i, theirs[i], r.engine.Status());
        continue;
      }
      ++both;
      if (theirs[i] > 0) ratios.push_back(r.engine.GetRouteDistance(3) / theirs[i]);
    }
    // The lost queries again, over routino's unpruned files.
    std::vector<std::string> again;
    for (size_t i : lost) again.push_back(RoutinoCommand(unpruned, queries[i].first, queries[i].second, quickest));
    const std::vector<RoutinoRun> unprunedRuns = RunRoutino(again);
    for (size_t k = 0; k < lost.size(); ++k) {
      const size_t i = lost[k];
      const geoPoint a = queries[i].first, b = queries[i].second;
      const RoutinoRun& judge = unprunedRuns[k];
      if (judge.end == RoutinoEnd::kNoRoute) {
        ++excused;
        std::printf("%s %s query %zu: routino over its unpruned files finds no route either (a stop the "
                    "extract cuts off): %s\n",
                    GetParam(), mode, i, judge.why.c_str());
        continue;
      }
      ++lostOurs;
      // Routed unpruned, or a run that gives no verdict (a stop the pruned run placed is placed over a
      // superset of its roads): the loss is not excused.
      const std::string unprunedSays = judge.end == RoutinoEnd::kRouted
                                           ? std::to_string(static_cast<long long>(judge.metres)) + " m unpruned"
                                           : "unpruned: no verdict, " + judge.why;
      ADD_FAILURE() << GetParam() << " " << mode << " query " << i << " (" << a.x << "," << a.y << ") -> (" << b.x
                    << "," << b.y << "): routino routes it (" << theirs[i] << " m pruned, " << unprunedSays
                    << ") and ours does not";
    }
    std::sort(ratios.begin(), ratios.end());
    double median = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    double low = ratios.empty() ? 0 : ratios.front(), high = ratios.empty() ? 0 : ratios.back();
    std::printf("%s %s: %zu queries, routed by both %d, lost by ours %d, lost by routino %d, lost by ours and "
                "excused by the unpruned routino %d; ours / routino median %.3f, least %.3f, worst %.3f\n",
                GetParam(), mode, queries.size(), both, lostOurs, lostRoutino, excused, median, low, high);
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
