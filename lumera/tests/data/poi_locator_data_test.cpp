// The host's point-of-interest drivers over the location library's spatial locator files: the sample's
// reference folder (the authored points around the sample network's towns) served by the host's data
// component, tracked by the find component and queried through its data connections as the Radar does;
// and the folders qvloc osm writes for the OpenStreetMap extracts (skipped when an extract is absent).
#include "../component_fixture.h"

#include <host/datadrivers/host_data_component.h>
#include <host/datadrivers/spatial_poi_source.h>
#include <lumera/packed_points.h>
#include <wendle/wendle.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lumera::testing {
namespace {

using plat::ComObject;

const std::string kSample = SAMPLE_DATA_DIR;
const std::string kOsm = OSM_POIS_DIR;

// The "point.NAME = X,Y" line of the sample network's manifest.
geoPoint ManifestPoint(const std::string& name) {
  std::ifstream in(kSample + "/network/manifest.txt");
  std::string line, key = "point." + name + " = ";
  unsigned x = 0, y = 0;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0 && std::sscanf(line.c_str() + key.size(), "%u,%u", &x, &y) == 2) break;
  return geoPoint{x, y};
}

int32_t Query(const CArray<WDLRegionSource*, WDLRegionSource*>& sources, geoPoint at, double km, HFILTER include,
              CArray<WDLPOIInfo, WDLPOIInfo&>& found) {
  CArray<WDLPOIInfo, WDLPOIInfo&> origins;
  CArray<geoRect, geoRect&> rects;
  WDLPOIInfo origin;
  origin.rect = geoRect{at, at};
  origins.Add(origin);
  CString error;
  int32_t n = WendleRegionQuery(sources, 100000, rects, km, include, 0, origins, found, error, nullptr, nullptr, 1, 1,
                                nullptr);
  EXPECT_TRUE(error.IsEmpty()) << static_cast<const char*>(error);
  return n;
}

std::vector<std::string> Names(const CArray<WDLPOIInfo, WDLPOIInfo&>& found) {
  std::vector<std::string> names;
  for (int i = 0; i < found.GetSize(); ++i) names.push_back(std::string(static_cast<const char*>(found[i].name)));
  return names;
}

class PoiLocatorTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    host::RegisterHostDataClasses();
    ASSERT_EQ(plat::CreateObject(&data_), S_OK);
    data_->SetRoadUsage(0x04000000u);
    host::ComponentEntry e;
    e.component = data_->GetControllingUnknown();
    e.prog_id = host::kHostDataProgId;
    data_->SetCookie(fw_->add_entry(std::move(e)));
    host::ComponentEntry self;
    self.component = component_->GetControllingUnknown();
    self.prog_id = kLumeraComponentProgId;
    c().SetCookie(fw_->add_entry(std::move(self)));
  }
  void TearDown() override {
    data_->Disconnect();
    c().Disconnect();
    fw_->entries().clear();
    data_->Release();
    ComponentTest::TearDown();
  }
  ComObject<host::HostDataComponent>* data_ = nullptr;
};

TEST_F(PoiLocatorTest, SampleReferenceServedTrackedAndQueried) {
  ASSERT_TRUE(host::HasSpatialLocatorFiles(kSample + "/reference"));
  data_->SetDataFolder(kSample);
  c().Connect(fw());
  data_->Start();
  ASSERT_EQ(data_->PoiDriverCount(), 1u);
  EXPECT_EQ(data_->PoiName(0), "Points of interest (reference)");
  EXPECT_TRUE(c().tracksDriver(data_->PoiWrapperUnknown(0)));
  CArray<WDLRegionSource*, WDLRegionSource*> sources;
  c().DataConnections(sources);
  ASSERT_EQ(sources.GetSize(), 1);
  EXPECT_EQ(sources[0], static_cast<WDLRegionSource*>(data_->PoiSource(0)));

  // 30 km around the network's first town: nearest first, the inn of the next town (36 km) and the
  // fuel station of the southern town (33 km) cut. The sample's authored points (IDs 118000xx) are
  // checked; the cities of a GeoNames sample set near the town come with them.
  const geoPoint town = ManifestPoint("town.0");
  CArray<WDLPOIInfo, WDLPOIInfo&> found;
  EXPECT_GE(Query(sources, town, 30.0, 0, found), 6);
  for (int i = 1; i < found.GetSize(); ++i) EXPECT_LE(found[i - 1].distance, found[i].distance);
  std::vector<WDLPOIInfo> authored;
  for (int i = 0; i < found.GetSize(); ++i)
    if (found[i].id / 100 == 118000u) authored.push_back(found[i]);
  std::vector<std::string> authoredNames;
  for (const WDLPOIInfo& p : authored) authoredNames.push_back(std::string(static_cast<const char*>(p.name)));
  EXPECT_EQ(authoredNames, (std::vector<std::string>{"Town Zero Inn", "Junction Cafe", "Lattice Restaurant",
                                                     "Ring Road Fuel", "Valley Museum", "Halfway Restaurant"}));
  ASSERT_EQ(authored.size(), 6u);
  EXPECT_NEAR(authored[5].distance, 21.2, 0.1);
  // Nearest: the trip's start town, a place at the town's own point (tools/trip-sample), then the inn.
  ASSERT_GE(found.GetSize(), 2);
  EXPECT_EQ(found[0].featureCode, 0x08815030u);  // Town
  EXPECT_NEAR(found[0].distance, 0.0, 0.01);
  EXPECT_EQ(found[1].id, 11800003u);
  EXPECT_EQ(found[1].featureCode, 0x08810810u);

  // Restaurants by their ancestor code: the cafe is a kind of restaurant, the inn and the museum not.
  HFILTER restaurants = FilterCreate(QVFC_KIND_INCLUDE);
  FilterAdd(restaurants, 0x08810410u);
  found.RemoveAll();
  EXPECT_EQ(Query(sources, town, 30.0, restaurants, found), 3);
  EXPECT_EQ(Names(found), (std::vector<std::string>{"Junction Cafe", "Lattice Restaurant", "Halfway Restaurant"}));
  FilterDestroy(restaurants);
}

TEST_F(PoiLocatorTest, AGivenTableReplacesTheReferenceDriver) {
  data_->SetDataFolder(kSample);
  data_->AddPoiDriver("Table", {});
  c().Connect(fw());
  data_->Start();
  ASSERT_EQ(data_->PoiDriverCount(), 1u);
  EXPECT_EQ(data_->PoiName(0), "Table");
}

TEST(SpatialPoiSource, UnusableFoldersAnswerWithATextEachTime) {
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "lumera_poi_locator_scratch";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  EXPECT_FALSE(host::HasSpatialLocatorFiles(scratch.string()));
  EXPECT_FALSE(host::HasSpatialLocatorFiles((scratch / "missing").string()));
  std::ofstream(scratch / "SpLoc1.idx") << "not an index";
  EXPECT_TRUE(host::HasSpatialLocatorFiles(scratch.string()));
  // Locator files without a type system beside them; then the sample's types with files that are not
  // locator files.
  for (const std::string& types : {scratch.string(), kSample + "/reference"}) {
    host::SpatialPoiSource source(types, scratch.string());
    const PackedPoint p = PackDegrees({7.8, 47.1});
    CArray<WDLPOIInfo, WDLPOIInfo&> found;
    CString error;
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(source.QueryRegion(geoRect{{p.x, p.y}, {p.x + 1000, p.y + 1000}}, 0, found, error), -1) << types;
      EXPECT_FALSE(error.IsEmpty());
      EXPECT_EQ(std::string(static_cast<const char*>(error)), source.openError());
    }
    EXPECT_EQ(found.GetSize(), 0);
  }
  // A box that is not an ordered rectangle of the world, before any open.
  host::SpatialPoiSource sample(kSample + "/reference", kSample + "/reference");
  CArray<WDLPOIInfo, WDLPOIInfo&> found;
  CString error;
  EXPECT_EQ(sample.QueryRegion(geoRect{{0x80000000u, 0x70000000u}, {0x7F000000u, 0x71000000u}}, 0, found, error), -1);
  EXPECT_EQ(std::string(static_cast<const char*>(error)), "The region is not a rectangle of the world.");
  EXPECT_EQ(sample.openError(), "");
  std::filesystem::remove_all(scratch);
}

// Great-circle kilometres on the sphere the region query uses for its cut (within a small tolerance).
double Km(double lat1, double lon1, double lat2, double lon2) {
  const double r = 6371.0, k = 3.14159265358979323846 / 180.0;
  const double a = std::sin((lat2 - lat1) * k / 2), b = std::sin((lon2 - lon1) * k / 2);
  return 2 * r * std::asin(std::sqrt(a * a + std::cos(lat1 * k) * std::cos(lat2 * k) * b * b));
}

class OsmPoiDrivers : public PoiLocatorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OsmPoiDrivers, RegionQueryFindsTheExtractsPointsAroundOne) {
  const std::string folder = kOsm + "/" + GetParam();
  std::ifstream report(folder + "/osm-report.tsv");
  if (!report) GTEST_SKIP() << "no extract for " << GetParam();
  struct Point {
    double lat, lon;
  };
  std::map<uint32_t, Point> points;
  std::string line;
  while (std::getline(report, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    uint32_t id = 0;
    Point p{};
    if (in >> id >> p.lat >> p.lon) points[id] = p;
  }
  ASSERT_GT(points.size(), 50u);
  data_->AddPoiSource(GetParam(), std::make_unique<host::SpatialPoiSource>(kSample + "/reference", folder));
  c().Connect(fw());
  data_->Start();
  CArray<WDLRegionSource*, WDLRegionSource*> sources;
  c().DataConnections(sources);
  ASSERT_EQ(sources.GetSize(), 1);

  const Point at = points.begin()->second;
  const PackedPoint origin = PackDegrees({at.lon, at.lat});
  const double radius = 2.0;
  CArray<WDLPOIInfo, WDLPOIInfo&> found;
  Query(sources, geoPoint{origin.x, origin.y}, radius, 0, found);
  std::map<uint32_t, double> got;
  for (int i = 0; i < found.GetSize(); ++i) {
    EXPECT_LE(found[i].distance, radius);
    if (i > 0) EXPECT_LE(found[i - 1].distance, found[i].distance);
    got[found[i].id] = found[i].distance;
  }
  // Every point of the extract clearly inside the radius is found, none clearly outside.
  size_t inside = 0;
  for (const auto& [id, p] : points) {
    const double km = Km(at.lat, at.lon, p.lat, p.lon);
    if (km < radius * 0.99) {
      ++inside;
      EXPECT_EQ(got.count(id), 1u) << id << " at " << km << " km";
    } else if (km > radius * 1.01) {
      EXPECT_EQ(got.count(id), 0u) << id << " at " << km << " km";
    }
  }
  EXPECT_GT(inside, 0u);
  EXPECT_EQ(got.count(points.begin()->first), 1u);
}

INSTANTIATE_TEST_SUITE_P(Extracts, OsmPoiDrivers, ::testing::Values("monaco", "liechtenstein", "baltimore"));

}  // namespace
}  // namespace lumera::testing
