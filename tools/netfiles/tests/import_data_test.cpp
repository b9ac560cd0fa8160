/*
 * Checks folders imported from real OpenStreetMap extracts: the checker must report nothing, and
 * each connectivity node must sit exactly at the packed location of the OSM node whose id it
 * carries.
 */
#include <filesystem>
#include <map>

#include <gtest/gtest.h>
#include <kelvarn/road_network.h>
#include <netfiles/osm_nodes.h>
#include <plat/testing/environment.h>

#include "helpers.h"

namespace netfiles {
namespace {

namespace fs = std::filesystem;

class Extract : public ::testing::TestWithParam<const char*> {};

TEST_P(Extract, ImportChecksCleanAndKeepsOsmLocations) {
  std::string area = GetParam();
  QUORVEL_REQUIRE_SHARED_DATA(pbf, "osm/" + area + ".osm.pbf");
  fs::path dir = testing::Fixture("import_" + area);
  ASSERT_TRUE(fs::exists(dir / "manifest.txt")) << "the import_" << area << " fixture did not run";
  CheckReport rep;
  CheckOutput(dir.string(), &rep);
  EXPECT_TRUE(rep.problems.empty()) << testing::Joined(rep.problems);
  // Imported data has no planted special cases, unlike synthetic regions, so even intended
  // exceptions must be absent.
  EXPECT_TRUE(rep.intended.empty()) << testing::Joined(rep.intended);
  // Connectivity node positions are the packed OSM node locations.
  std::map<uint32_t, geoPoint> osm;
  std::string error;
  ASSERT_TRUE(ReadOsmNodeLocations(pbf.string(), &osm, &error)) << error;
  kelvarn::CRoadNetwork net;
  ASSERT_TRUE(net.Open((dir / "connectivity").string())) << net.LastError();
  // Keeps the loop below from passing on an empty or tiny network.
  ASSERT_GT(net.NodeCount(), 100u);
  for (uint32_t n = 0; n < net.NodeCount(); ++n) {
    auto it = osm.find(net.GetNodeId(n));
    // Must be a fatal assertion, since the iterator is dereferenced below.
    ASSERT_NE(it, osm.end()) << "node " << n << " id " << net.GetNodeId(n);
    kelvarn::NodeRecord r = *net.GetNode(n);
    ASSERT_EQ(r.x, it->second.x) << n;
    ASSERT_EQ(r.y, it->second.y) << n;
  }
}

// Each name selects both the extract and its fixture: "monaco" reads osm/monaco.osm.pbf and
// import_monaco.
INSTANTIATE_TEST_SUITE_P(Osm, Extract, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace netfiles
