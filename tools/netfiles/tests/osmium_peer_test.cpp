// osm_ways_kept against osmium-tool's count of the same selection, taken in two passes because one
// tags-filter cannot also drop the excluded ways; the ways the importer leaves out for cars and for
// isolation are its own counts.
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>
#include <plat/testing/environment.h>

#include "helpers.h"

namespace netfiles {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& cmd, int* rc) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) {
    *rc = -1;
    return out;
  }
  char buf[256];
  while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
  *rc = pclose(p);
  return out;
}

struct Area {
  const char* name;
  // Ways osmium counts that the importer drops because they collapse to fewer than two packed points.
  int collapsed;
};

class OsmiumCount : public ::testing::TestWithParam<Area> {};

TEST_P(OsmiumCount, WaysKeptEqualOsmiumSelection) {
  Area area = GetParam();
  QUORVEL_REQUIRE_SHARED_DATA(pbf, std::string("osm/") + area.name + ".osm.pbf");
  int rc = 0;
  Shell("osmium --version", &rc);
  if (rc != 0) GTEST_SKIP() << "osmium-tool is not installed";
  fs::path dir = testing::Fixture(std::string("import_") + area.name);
  Manifest m;
  std::string error;
  ASSERT_TRUE(ParseManifest(testing::Slurp(dir / "manifest.txt"), &m, &error)) << error;
  plat::testing::ScratchDir s;
  std::string hw =
      "motorway,trunk,primary,secondary,tertiary,motorway_link,trunk_link,primary_link,secondary_link,"
      "tertiary_link,unclassified,residential,living_street,road,service";
  std::string a = (s / "A.osm.pbf").string(), b = (s / "B.osm.pbf").string();
  Shell("osmium tags-filter -R -O '" + pbf.string() + "' w/highway=" + hw + " w/route=ferry -o '" + a + "' 2>&1", &rc);
  ASSERT_EQ(rc, 0);
  Shell("osmium tags-filter -i -R -O '" + a + "' w/area=yes -o '" + b + "' 2>&1", &rc);
  ASSERT_EQ(rc, 0);
  std::string count = Shell("osmium fileinfo -e -g data.count.ways '" + b + "'", &rc);
  ASSERT_EQ(rc, 0);
  // The selection less the ways closed to cars (by the most specific of several access tags, which no
  // one filter expresses) and the ways of isolated groups, which the importer counts as it drops them.
  EXPECT_EQ(std::stol(m.Get("osm_ways_kept")) + area.collapsed + std::stol(m.Get("osm_ways_dropped_no_cars")) +
                std::stol(m.Get("osm_ways_dropped_isolated")),
            std::stol(count))
      << area.name;
  EXPECT_EQ(std::stol(m.Get("osm_ways_dropped_short")), area.collapsed);
}

INSTANTIATE_TEST_SUITE_P(Osm, OsmiumCount,
                         ::testing::Values(Area{"monaco", 2}, Area{"liechtenstein", 0}, Area{"baltimore", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace netfiles
