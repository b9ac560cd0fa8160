// Sarnex against GeographicLib's command-line tools (Debian geographiclib-tools): GeodSolve for inverse
// and direct problems, Planimeter for areas. The points are packed values handed to the tools as their
// degrees with at least 17 significant digits, so the comparison checks the packed conversion, the units and the
// bearing convention; both tools print with -p 9 (distances to 1e-9 m, angles to 1e-14 degrees).
#include <sarnex/sarnex.h>

#include "points.h"

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string FindTool(const char* name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  return {};
}

#define REQUIRE_TOOL(var, name)                                                                      \
  const std::string var = FindTool(name);                                                            \
  if (var.empty()) GTEST_SKIP() << name << " not found: install the Debian package geographiclib-tools"

// Runs a tool on the given input lines (one problem a line) and returns its output lines.
std::vector<std::string> RunTool(const std::string& command, const std::string& input) {
  const plat::testing::ScratchDir scratch;
  const std::filesystem::path in = scratch.write_file("input.txt", input);
  const std::string full = command + " < '" + in.string() + "'";
  std::vector<std::string> lines;
  FILE* pipe = popen(full.c_str(), "r");
  if (!pipe) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(pclose(pipe), 0) << full;
  return lines;
}

// Fixed notation: the tools read an "e" in a number as the hemisphere letter E. Packed degrees are
// multiples of 2^-23, so 20 decimals carry at least their 17 significant digits.
std::string Deg(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.20f", v);
  return text;
}

std::string LatLon(const geoPoint& p) { return Deg(geoPointLatitude(p)) + " " + Deg(geoPointLongitude(p)); }

using sarnex_test::P;

struct Pair {
  geoPoint a, b;
  const char* what;
};

std::vector<Pair> Pairs() {
  return {
      {P(0, 0), P(0, 1), "equator"},
      {P(0, 10), P(0, -170.5), "equator, nearly antipodal"},
      {P(0.5, 0), P(-0.5, 179.7), "near antipodes off the equator"},
      {{0x80000000u, 0x40000000u}, P(45, 10), "y beyond the north pole, clamped"},
      {P(-30, 20), {0x90000000u, 0xC0000000u}, "y beyond the south pole, clamped"},
      {P(10, 179.9999), P(10.001, -179.9999), "neighbours across 180"},
      {{GEO_WORLD_MAX_X, 0x80000000u}, {GEO_WORLD_MIN_X, 0x80000000u}, "the last unit west of 180 and 180 W"},
      {P(51.5, -0.12), {P(51.5, -0.12).x + 200u, P(51.5, -0.12).y + 300u}, "a leg of a few metres"},
      {P(42.35, -71.06), P(48.85, 2.35), "long leg"},
      {P(-33.9, 151.2), P(-33.90001, 151.20002), "two metres"},
      {P(89.999, 0), P(89.999, 180 - 1e-6), "over the pole"},
      {P(60, 30), P(-60, -150), "exactly antipodal"},
  };
}

TEST(SarnexPeer, InverseMatchesGeodSolve) {
  REQUIRE_TOOL(tool, "GeodSolve");
  const auto pairs = Pairs();
  std::string input;
  for (const Pair& p : pairs) input += LatLon(p.a) + " " + LatLon(p.b) + "\n";
  const auto lines = RunTool(tool + " -i -p 9", input);
  ASSERT_EQ(lines.size(), pairs.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].what);
    double azi1 = 0, azi2 = 0, s12 = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf", &azi1, &azi2, &s12), 3) << lines[i];
    EXPECT_NEAR(geoDistance(pairs[i].a, pairs[i].b) * 1000.0, s12, 1e-6);
    double expected = std::fmod(azi1 + 360.0, 360.0);
    if (expected >= 360.0) expected = 0.0;
    const double ours = geoBearing(pairs[i].a, pairs[i].b);
    EXPECT_NEAR(std::remainder(ours - expected, 360.0), 0.0, 1e-9) << ours << " vs " << expected;
  }
}

TEST(SarnexPeer, DirectMatchesGeodSolve) {
  REQUIRE_TOOL(tool, "GeodSolve");
  struct Shot {
    geoPoint from;
    double bearing, km;
  };
  const Shot shots[] = {
      {P(0, 0), 90.0, 1000.0},   {P(0, 179.5), 90.0, 200.0}, {P(-45, 10), 200.0, 5000.0},
      {P(51.5, -0.12), 33.3, 0.004}, {P(89.5, 0), 0.0, 100.0}, {P(10, 20), 359.999, 12000.0},
  };
  std::string input;
  for (const Shot& s : shots) input += LatLon(s.from) + " " + Deg(s.bearing) + " " + Deg(s.km * 1000.0) + "\n";
  const auto lines = RunTool(tool + " -p 9", input);
  ASSERT_EQ(lines.size(), std::size(shots));
  for (size_t i = 0; i < std::size(shots); ++i) {
    double lat2 = 0, lon2 = 0, azi2 = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf", &lat2, &lon2, &azi2), 3) << lines[i];
    geoPoint ours{};
    ASSERT_EQ(geoTargetPoint(shots[i].from, shots[i].bearing, shots[i].km, &ours), 0);
    // Within half a packed unit of the tool's exact answer (a hair more for the printed digits).
    const double y = (256.0 - lat2) * GEO_UNITS_PER_DEGREE;
    double lon = std::remainder(lon2, 360.0);
    if (lon >= 180.0) lon -= 360.0;
    double x = (lon + 256.0) * GEO_UNITS_PER_DEGREE;
    double dx = std::remainder(static_cast<double>(ours.x) - x, 360.0 * GEO_UNITS_PER_DEGREE);
    EXPECT_LE(std::fabs(dx), 0.5 + 1e-6) << i << ": " << lines[i];
    EXPECT_LE(std::fabs(static_cast<double>(ours.y) - y), 0.5 + 1e-6) << i << ": " << lines[i];
  }
}

TEST(SarnexPeer, AreaMatchesPlanimeter) {
  REQUIRE_TOOL(tool, "Planimeter");
  const std::vector<std::vector<geoPoint>> rings = {
      {P(0, 0), P(0, 1), P(1, 1), P(1, 0)},
      {P(0, 0), P(1, 0), P(1, 1), P(0, 1)},  // clockwise
      {P(51.5, -0.2), P(51.52, -0.1), P(51.48, -0.05), P(51.45, -0.15), P(51.47, -0.12)},
      {P(-10, 179.5), P(-10, -179.5), P(-11, -179.5), P(-11, 179.5)},  // across 180
      {P(40, -100), P(40, -80), P(30, -90)},
      {{0x80000000u, 0x80000000u}, {0x80000100u, 0x80000000u}, {0x80000100u, 0x80000100u}},  // tiny
  };
  for (size_t i = 0; i < rings.size(); ++i) {
    SCOPED_TRACE(i);
    std::string input;
    for (const geoPoint& p : rings[i]) input += LatLon(p) + "\n";
    const auto lines = RunTool(tool + " -p 9", input);
    ASSERT_EQ(lines.size(), 1u);
    double n = 0, perimeter = 0, area = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "%lf %lf %lf", &n, &perimeter, &area), 3) << lines[0];
    const double ours = geoArea(rings[i].data(), static_cast<int32_t>(rings[i].size()), GEO_METERS);
    EXPECT_NEAR(ours, std::fabs(area), std::max(1e-3, 1e-12 * std::fabs(area)));
  }
}

}  // namespace
