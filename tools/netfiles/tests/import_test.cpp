#include <filesystem>

#include <gtest/gtest.h>
#include <kelvarn/road_network.h>
#include <netfiles/osm_import.h>
#include <plat/testing/environment.h>

#include "helpers.h"

namespace netfiles {
namespace {

namespace fs = std::filesystem;

std::string Node(int id, double lat, double lon) {
  char b[160];
  snprintf(b, sizeof b, "  <node id=\"%d\" version=\"1\" lat=\"%.7f\" lon=\"%.7f\"/>\n", id, lat, lon);
  return b;
}

std::string Way(int id, std::initializer_list<int> refs, std::initializer_list<std::pair<const char*, std::string>> tags) {
  std::string s = "  <way id=\"" + std::to_string(id) + "\" version=\"1\">\n";
  for (int r : refs) s += "    <nd ref=\"" + std::to_string(r) + "\"/>\n";
  for (const auto& [k, v] : tags) s += std::string("    <tag k=\"") + k + "\" v=\"" + v + "\"/>\n";
  return s + "  </way>\n";
}

// A closed residential loop with one access way, a roundabout whose only access is its first node, a
// way that visits one node twice, a way with a 300-byte name (joined to the loop's access way), and
// ways that are left out.
std::string Fixture() {
  std::string s = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n";
  double lat = 47.1, lon = 9.5;
  for (int i = 0; i < 30; ++i) s += Node(100 + i, lat + (i / 6) * 0.002, lon + (i % 6) * 0.002);
  s += Node(200, lat + 0.02, lon + 0.02);
  s += Node(201, lat + 0.02, lon + 0.022);
  s += Way(1, {100, 101}, {{"highway", "residential"}, {"name", "Access Road"}});
  s += Way(2, {101, 102, 108, 107, 101}, {{"highway", "residential"}, {"name", "Loop Lane"}});
  s += Way(3, {112, 113}, {{"highway", "primary"}, {"name", "Ring Approach"}});
  s += Way(4, {113, 114, 120, 119, 113}, {{"highway", "primary"}, {"junction", "roundabout"}});
  s += Way(5, {124, 125, 126, 127, 125, 128}, {{"highway", "secondary"}, {"name", "Figure Six"}, {"ref", "B7"}});
  s += Way(6, {100, 103, 104}, {{"highway", "tertiary"}, {"name", std::string(300, 'x')}});
  s += Way(7, {105, 111}, {{"highway", "service"}, {"access", "private"}});
  s += Way(8, {109, 110}, {{"highway", "footway"}});
  s += Way(9, {200, 201}, {{"highway", "residential"}, {"area", "yes"}});
  s += Way(10, {116, 116}, {{"highway", "residential"}});  // collapses to one point
  return s + "</osm>\n";
}

TEST(Import, SmallFixtureChecksClean) {
  plat::testing::ScratchDir s;
  fs::path file = s.write_file("small.osm", Fixture());
  Region region;
  Manifest m;
  std::string error;
  ASSERT_TRUE(ImportOsm(file.string(), &region, &m, &error)) << error;
  EXPECT_EQ(m.Get("osm_ways_kept"), "6");
  EXPECT_EQ(m.Get("osm_ways_dropped_short"), "1");
  EXPECT_EQ(m.Get("osm_ways_dropped_no_cars"), "1");
  EXPECT_EQ(m.Get("osm_ways_dropped_isolated"), "0");
  Datasets d;
  ASSERT_TRUE(BuildDatasets(region, &d, &error)) << error;
  for (const HostFeature& f : d.features) {
    EXPECT_FALSE(f.points.front().x == f.points.back().x && f.points.front().y == f.points.back().y) << f.name;
    EXPECT_LE(f.name.size(), 254u);
  }
  bool cut = false;
  for (const HostFeature& f : d.features) cut = cut || f.name == std::string(254, 'x');
  EXPECT_TRUE(cut);
  ASSERT_TRUE(WriteOutputFolder((s / "out").string(), d, m, "", &error)) << error;
  CheckReport rep;
  CheckOutput((s / "out").string(), &rep);
  EXPECT_TRUE(rep.problems.empty()) << testing::Joined(rep.problems);
  EXPECT_TRUE(rep.intended.empty());
  // The roundabout is one-way and split so that no link runs from a node to itself.
  kelvarn::CRoadNetwork net;
  ASSERT_TRUE(net.Open((s / "out/connectivity").string()));
  EXPECT_GE(net.LinkCount(), 4u);
}

// Ways no motor car may use are left out, and so are the ways of a group that nothing else reaches
// when it is shorter than half a kilometre in all: a stop snapped onto one would route nowhere.
TEST(Import, CarlessWaysAndSmallIsolatedGroupsLeftOut) {
  plat::testing::ScratchDir s;
  std::string osm = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n";
  // A street of 10 x 0.002 degrees of longitude (about 1.5 km at this latitude) with a side street
  // that is closed to cars and a service road beyond it that only the side street reached; far off, a
  // short lone service road and a long lone street.
  for (int i = 0; i <= 10; ++i) osm += Node(100 + i, 47.1, 9.5 + i * 0.002);
  for (int i = 0; i < 3; ++i) osm += Node(200 + i, 47.101 + i * 0.001, 9.504);
  for (int i = 0; i < 3; ++i) osm += Node(300 + i, 47.2, 9.5 + i * 0.001);
  for (int i = 0; i < 6; ++i) osm += Node(400 + i, 47.3, 9.5 + i * 0.002);
  osm += Way(1, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110}, {{"highway", "secondary"}, {"name", "Main"}});
  osm += Way(2, {102, 200, 201}, {{"highway", "unclassified"}, {"motorcar", "no"}});
  osm += Way(3, {201, 202}, {{"highway", "service"}});
  osm += Way(4, {300, 301, 302}, {{"highway", "service"}});
  osm += Way(5, {400, 401, 402, 403, 404, 405}, {{"highway", "residential"}, {"name", "Lone"}});
  osm += Way(6, {104, 105}, {{"highway", "residential"}, {"motor_vehicle", "private"}});
  osm += Way(7, {105, 106}, {{"highway", "residential"}, {"vehicle", "no"}});
  // The most specific tag decides: open to cars.
  osm += Way(8, {108, 109}, {{"highway", "primary"}, {"motor_vehicle", "no"}, {"motorcar", "yes"}, {"name", "Open"}});
  osm += "</osm>\n";
  fs::path file = s.write_file("isolated.osm", osm);
  Region region;
  Manifest m;
  std::string error;
  ASSERT_TRUE(ImportOsm(file.string(), &region, &m, &error)) << error;
  EXPECT_EQ(m.Get("osm_ways_kept"), "3");
  EXPECT_EQ(m.Get("osm_ways_dropped_no_cars"), "3");
  EXPECT_EQ(m.Get("osm_ways_dropped_isolated"), "2");
  std::vector<std::string> names;
  for (const Road& r : region.roads) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Main", "Lone", "Open"}));
}

// Roads join at a shared vertex of the same level only: a group joined through a bridge's crossing
// point is two groups.
TEST(Import, IsolatedGroupsJoinAtSameLevelVertices) {
  auto road = [](std::vector<geoPoint> points, std::vector<int8_t> levels) {
    Road r;
    r.points = std::move(points);
    r.levels = std::move(levels);
    return r;
  };
  const uint32_t x = 2227344152u, y = 1752501268u, step = 8389;  // about 0.001 degrees
  std::vector<Road> roads;
  // 0: a long road; 1: a short one joined to it at its middle vertex; 2: a short one crossing it above.
  roads.push_back(road({{x, y}, {x + 50 * step, y}, {x + 100 * step, y}}, {}));
  roads.push_back(road({{x + 50 * step, y}, {x + 50 * step, y + step}}, {}));
  roads.push_back(road({{x + 50 * step, y - step}, {x + 50 * step, y}, {x + 51 * step, y + step}}, {0, 1, 0}));
  std::vector<bool> dropped = DropIsolatedRoads(&roads, kMinIsolatedGroupKm);
  EXPECT_EQ(dropped, (std::vector<bool>{false, false, true}));
  ASSERT_EQ(roads.size(), 2u);
  EXPECT_EQ(roads[1].points.back().y, y + step);
}

// Motorways, their links and roundabouts are one-way when untagged; an explicit oneway=no (or false, 0)
// makes any of them two-way, and oneway=-1 reverses the way.
TEST(Import, OneWayFromTagsAndRoadType) {
  struct OneWayCase {
    const char* name;
    std::initializer_list<std::pair<const char*, std::string>> tags;
    bool oneWay;
  };
  const OneWayCase cases[] = {
      {"street", {{"highway", "residential"}}, false},
      {"street yes", {{"highway", "residential"}, {"oneway", "yes"}}, true},
      {"street reversed", {{"highway", "residential"}, {"oneway", "-1"}}, true},
      {"motorway", {{"highway", "motorway"}}, true},
      {"motorway no", {{"highway", "motorway"}, {"oneway", "no"}}, false},
      {"link", {{"highway", "motorway_link"}}, true},
      {"link no", {{"highway", "motorway_link"}, {"oneway", "no"}}, false},
      {"link false", {{"highway", "motorway_link"}, {"oneway", "false"}}, false},
      {"roundabout", {{"highway", "primary"}, {"junction", "roundabout"}}, true},
      {"roundabout 0", {{"highway", "primary"}, {"junction", "roundabout"}, {"oneway", "0"}}, false},
  };
  // One way per case along a street of about 1.5 km, so that none is dropped as isolated.
  std::string osm = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n";
  const int n = static_cast<int>(std::size(cases));
  for (int i = 0; i <= n; ++i) osm += Node(100 + i, 47.1, 9.5 + i * 0.002);
  for (int i = 0; i < n; ++i) {
    std::vector<std::pair<const char*, std::string>> tags(cases[i].tags);
    std::string way = Way(i + 1, {100 + i, 101 + i}, {{"name", cases[i].name}});
    for (const auto& tag : tags)
      way.insert(way.rfind("  </way>"), std::string("    <tag k=\"") + tag.first + "\" v=\"" + tag.second + "\"/>\n");
    osm += way;
  }
  osm += "</osm>\n";
  plat::testing::ScratchDir s;
  fs::path file = s.write_file("oneway.osm", osm);
  Region region;
  Manifest m;
  std::string error;
  ASSERT_TRUE(ImportOsm(file.string(), &region, &m, &error)) << error;
  ASSERT_EQ(region.roads.size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const Road& r = region.roads[i];
    EXPECT_EQ(r.name, cases[i].name);
    EXPECT_EQ(r.oneWay, cases[i].oneWay) << cases[i].name;
    bool reversed = r.points.front().x > r.points.back().x;
    EXPECT_EQ(reversed, std::string(cases[i].name) == "street reversed") << cases[i].name;
  }
}

TEST(Import, UnreadableOrEmptyInputRefused) {
  plat::testing::ScratchDir s;
  Region region;
  Manifest m;
  std::string error;
  fs::path junk = s.write_file("junk.osm.pbf", "this is not a pbf file");
  EXPECT_FALSE(ImportOsm(junk.string(), &region, &m, &error));
  EXPECT_NE(error.find("junk.osm.pbf"), std::string::npos) << error;
  fs::path none = s.write_file("none.osm", "<?xml version='1.0'?>\n<osm version=\"0.6\">\n" + Node(1, 1, 1) + "</osm>\n");
  EXPECT_FALSE(ImportOsm(none.string(), &region, &m, &error));
  EXPECT_NE(error.find("no routable road"), std::string::npos) << error;
}

}  // namespace
}  // namespace netfiles
