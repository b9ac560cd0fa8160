// Short legs over the OSM imports against routino-router on the same extracts, shortest routes with
// flat highway preferences. Lengths differ for known reasons (routino snaps to its own nodes, obeys
// turn restrictions the importer does not read, and applies its own OSM rules), so they are compared
// within a bound; a pair routino refuses is reported, not compared.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>

#include <lumera/packed_points.h>

#include "import_pairs.h"

namespace kelvarn::testing {
namespace {

// routino's shortest route in metres (the sum of the segment distances), or -1 when it finds none.
double RoutinoMetres(const std::string& dir, const geoPoint& a, const geoPoint& b) {
  lumera::DoublePair da = lumera::UnpackDegrees({a.x, a.y}), db = lumera::UnpackDegrees({b.x, b.y});
  char cmd[1024];
  std::snprintf(cmd, sizeof cmd,
                "routino-router --dir='%s' --transport=motorcar --shortest --lat1=%.7f --lon1=%.7f --lat2=%.7f "
                "--lon2=%.7f --output-text-all --output-stdout --quiet --highway-motorway=100 --highway-trunk=100 "
                "--highway-primary=100 --highway-secondary=100 --highway-tertiary=100 --highway-unclassified=100 "
                "--highway-residential=100 --highway-service=100 --highway-ferry=100 --property-paved=50 "
                "--property-multilane=50 --property-bridge=50 --property-tunnel=50 --property-footroute=50 "
                "--property-bicycleroute=50 2>/dev/null",
                dir.c_str(), da.lat, da.lon, db.lat, db.lon);
  FILE* p = popen(cmd, "r");
  if (p == nullptr) return -1;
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

class RoutinoRoutes : public ::testing::TestWithParam<const char*> {};

TEST_P(RoutinoRoutes, LengthsAgreeWithRoutino) {
  ImportRouting r;
  std::string why;
  if (!r.Open(GetParam(), &why)) GTEST_SKIP() << why;
  std::string dir = (std::filesystem::path(QVNET_FIXTURES) / (std::string("routino_") + GetParam())).string();
  if (system("routino-router --help >/dev/null 2>&1") != 0 && system("command -v routino-router >/dev/null") != 0) {
    GTEST_SKIP() << "routino-router is not installed";
  }
  auto pairs = r.Pairs(20, 2024);
  int compared = 0, refused = 0;
  double worst = 0, sum = 0;
  for (size_t i = 0; i < pairs.size(); ++i) {
    auto [a, b] = pairs[i];
    if (!r.Route(a, b)) continue;  // the data test reports these
    double ours = r.engine.GetRouteDistance(3);
    double theirs = RoutinoMetres(dir, a, b);
    if (theirs < 0) {
      ++refused;
      std::printf("%s pair %zu: routino finds no route\n", GetParam(), i);
      continue;
    }
    ++compared;
    double diff = std::abs(ours - theirs) / theirs;
    sum += diff;
    worst = std::max(worst, diff);
    if (diff > 0.02) std::printf("%s pair %zu: ours %.0f m, routino %.0f m (%.1f %%)\n", GetParam(), i, ours, theirs, 100 * diff);
  }
  std::printf("%s: %d compared with routino, %d refused by it, mean difference %.2f %%, worst %.2f %%\n", GetParam(),
              compared, refused, compared ? 100 * sum / compared : 0.0, 100 * worst);
  ASSERT_GT(compared, 10);
  // Bounds from the first measurement, with room. Liechtenstein agrees to 0.05 % on average; Monaco
  // (mean 2.9 %, worst 12.9 %) has turn restrictions and one-way rules routino obeys and the importer
  // does not read, so routino's routes are often longer there; one Baltimore pair is 24 % shorter in
  // routino, which routes over a way the importer leaves out, while ours equals the exact optimum over
  // the imported roads.
  EXPECT_LE(sum / compared, 0.05);
  EXPECT_LE(worst, 0.35);
}

INSTANTIATE_TEST_SUITE_P(Osm, RoutinoRoutes, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace kelvarn::testing
