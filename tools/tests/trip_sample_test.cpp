// tools/trip-sample on the build tree's sample data (fixture sample_data): DIR/trip.txt reads with the
// trip's own reader and names the manifest's towns; the stop lies 350 m to the right of the route qvhost
// route gives for them; its ID belongs to it alone; no other full-service truck stop lies within the widest
// along-the-way distance of the find component's installation defaults; a second run writes the same
// bytes.
#include <ambrel/qvl_mgr.h>
#include <host/cli.h>
#include <host/scenario/trip_facts.h>
#include <lumera/packed_points.h>
#include <plat/testing/environment.h>
#include <record_set.h>
#include <sarnex/sarnex.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../host/src/network_manifest.h"
#include "register_kelvarn.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = TRIP_SAMPLE_DATA;
constexpr uint32_t kTruckStopCode = 0x08813C2A;  // Full-Service Truck Stop, 142687274

geoPoint Packed(double lat, double lon) {
  const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y};
}

std::string Degrees(double lat, double lon) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7f,%.7f", lat, lon);
  return text;
}

// The sample data's trip facts, read by the trip's reader; skips without a trip (trip-sample not built).
class TripSample : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kData / "trip.txt")) GTEST_SKIP() << "no " << kData / "trip.txt" << " (trip-sample was not built)";
    std::string why;
    ASSERT_TRUE(host::scenario::ReadTripFacts((kData / "trip.txt").string(), &trip, &why)) << why;
    stop = Packed(trip.stop_lat, trip.stop_lon);
  }

  // The shape of the route qvhost route gives between the two towns, quickest, over the sample network.
  std::vector<geoPoint> RouteShape() {
    RegisterKelvarnForTest();
    plat::testing::ScratchDir data;
    fs::create_directory_symlink(fs::absolute(kData / "network"), data / "network");
    std::ostringstream out, err;
    const int rc = host::run_qvhost({"--data", data.path().string(), "route", "--stop",
                                     Degrees(trip.start_lat, trip.start_lon), "--stop",
                                     Degrees(trip.destination_lat, trip.destination_lon), "--json"},
                                    out, err);
    EXPECT_EQ(rc, 0) << out.str() << err.str();
    std::vector<geoPoint> shape;
    const nlohmann::json route = nlohmann::json::parse(out.str(), nullptr, false);
    if (route.is_discarded() || !route.contains("shape")) return shape;
    for (const auto& p : route["shape"]) shape.push_back(Packed(p[0].get<double>(), p[1].get<double>()));
    return shape;
  }

  host::scenario::TripFacts trip;
  geoPoint stop{};
};

// The manager over the sample data's locator files.
struct SampleLocations {
  CQVLMgr mgr;
  CString err;
  bool ready = false;
  SampleLocations() {
    const std::string reference = (kData / "reference").string();
    if (!fs::exists(reference + "/Place.idx")) return;
    CString errors;
    EXPECT_EQ(mgr.SetRefDir(reference.c_str(), errors), CQVLMgr::kRefDirOk) << errors.str();
    EXPECT_EQ(mgr.AddSource(reference.c_str(), err), 1) << err.str();
    ready = true;
  }
  // Every point of interest within `km` of the line (the along-the-way query), at the finest magnification.
  std::vector<CQVLResult> AlongTheWay(const std::vector<geoPoint>& line, double km) {
    CQVLQuerySpatial& q = mgr.m_querySpatial;
    q.Clear();
    q.m_nResultType = 5;
    q.m_nMag = static_cast<int16_t>(mgr.GetMaxUsefulSpatialMag());
    for (geoPoint p : line) q.m_route.Add(p);
    q.m_dCorridorKm = km;
    std::vector<CQVLResult> found;
    EXPECT_EQ(mgr.DoQuery(5, err), 1);
    EXPECT_TRUE(err.IsEmpty()) << err.str();
    for (int i = 0; i < mgr.GetSpatialResultCount(); ++i) found.push_back(*mgr.GetSpatialResults()[i]);
    return found;
  }
};

#define REQUIRE_LOCATIONS(l) \
  if (!(l).ready) GTEST_SKIP() << "no locator files in " << kData / "reference" << " (qvloc was not built)"

// The along-the-way distances of the find component's installation defaults, in kilometres: miles for
// the US list, kilometres for the metric one, nautical miles for the nautical one.
std::vector<double> AlongTheWayDistancesKm() {
  std::ifstream in(QV_LUMERA_DEFAULTS);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const struct {
    const char* name;
    GEO_UNIT_DISTANCE unit;
  } lists[] = {{"ATW_POIS_US", GEO_MILES}, {"ATW_POIS_METRIC", GEO_KILOMETERS},
               {"ATW_POIS_NAUTICAL", GEO_NAUTICAL_MILES}};
  std::vector<double> km;
  for (const auto& list : lists) {
    std::smatch m;
    const std::regex line("\"" + std::string(list.name) + "\"=\"([^\"]*)\"");
    EXPECT_TRUE(std::regex_search(text, m, line)) << list.name;
    std::istringstream values(m[1].str());
    std::string value;
    while (std::getline(values, value, ','))
      km.push_back(GeoUnits_ConvertDistance(std::stod(value), list.unit, GEO_KILOMETERS));
  }
  return km;
}

}  // namespace

TEST_F(TripSample, FactsNameTheManifestTownsAndTheTripRecords) {
  const std::string manifest = (kData / "network" / "manifest.txt").string();
  const std::vector<geoPoint> towns = host::ManifestTowns(manifest);
  ASSERT_GE(towns.size(), 2u);
  const int far = host::FirstTownBeyond(towns, 0, host::kLongLegTownMetres);
  ASSERT_GT(far, 0);
  // The towns' positions, to the files' six decimals (a tenth of a metre).
  EXPECT_LT(geoDistance(Packed(trip.start_lat, trip.start_lon), towns[0]) * 1000, 0.1);
  EXPECT_LT(geoDistance(Packed(trip.destination_lat, trip.destination_lon), towns[static_cast<size_t>(far)]) * 1000, 0.1);
  EXPECT_GE(trip.stop_id, 200000);
  // The trip's location records: the two towns as places of CH under the trip's names, the stop a
  // full-service truck stop under its ID, each at the trip's position.
  std::vector<qvloc::InputRecord> records;
  std::string error;
  ASSERT_TRUE(qvloc::ReadTsv((kData / "poi" / "trip.tsv").string(), records, error)) << error;
  ASSERT_EQ(records.size(), 3u);
  const struct {
    qvloc::Kind kind;
    std::string name;
    double lat, lon;
  } expected[] = {{qvloc::Kind::Place, trip.start_name, trip.start_lat, trip.start_lon},
                  {qvloc::Kind::Place, trip.destination_text, trip.destination_lat, trip.destination_lon},
                  {qvloc::Kind::Point, "", trip.stop_lat, trip.stop_lon}};
  for (size_t i = 0; i < records.size(); ++i) {
    const qvloc::InputRecord& r = records[i];
    EXPECT_EQ(r.kind, expected[i].kind) << i;
    EXPECT_EQ(r.country, "CH") << i;
    EXPECT_DOUBLE_EQ(r.lat, expected[i].lat) << i;
    EXPECT_DOUBLE_EQ(r.lon, expected[i].lon) << i;
    if (r.kind == qvloc::Kind::Place) {
      EXPECT_EQ(r.name, expected[i].name) << i;
    }
  }
  EXPECT_EQ(records[2].id, static_cast<uint32_t>(trip.stop_id));
  EXPECT_EQ(records[2].fc, kTruckStopCode);
}

TEST_F(TripSample, TheTownNamesAnswerOnePlaceEach) {
  SampleLocations l;
  REQUIRE_LOCATIONS(l);
  for (const std::string& name : {trip.start_name, trip.destination_text}) {
    CQVLQueryPlace& q = l.mgr.m_queryPlaceA;
    q.Clear();
    q.m_strName = name.c_str();
    q.m_nResultType = 1;
    q.m_nNamesAfter = 5;
    ASSERT_EQ(l.mgr.DoQuery(1, l.err), 1) << l.err.str();
    int same = 0;
    for (int i = 0; i < l.mgr.GetNameResultCount(); ++i) {
      CQVLResult* r = l.mgr.GetNameResults()[i];
      if (r->m_strName.str() != name) continue;
      ++same;
      EXPECT_EQ(r->m_strCountry, "CH");
    }
    EXPECT_EQ(same, 1) << name;
  }
}

TEST_F(TripSample, TheStopLies350MetresRightOfTheRouteOfQvhostRoute) {
  const std::vector<geoPoint> shape = RouteShape();
  ASSERT_GE(shape.size(), 2u);
  geoPoint nearest{};
  int32_t segment = 0;
  const double km = geoDistanceToLine(stop, shape.data(), static_cast<int32_t>(shape.size()), &nearest, &segment);
  EXPECT_NEAR(km * 1000, 350.0, 1.0);
  // To the right of the road, square to it.
  ASSERT_GE(segment, 1);
  const double along = geoBearing(shape[static_cast<size_t>(segment) - 1], shape[static_cast<size_t>(segment)]);
  EXPECT_NEAR(std::fmod(geoBearing(nearest, stop) - along + 360.0, 360.0), 90.0, 1.0);
}

TEST_F(TripSample, TheStopsIdBelongsToTheStopAlone) {
  // Among the location inputs of the sample data (DIR/poi/*.tsv) one record carries the ID; the other
  // records take IDs that qvloc gives, none of them a given one.
  int holders = 0;
  for (const auto& entry : fs::directory_iterator(kData / "poi")) {
    if (entry.path().extension() != ".tsv") continue;
    std::vector<qvloc::InputRecord> records;
    std::string error;
    ASSERT_TRUE(qvloc::ReadTsv(entry.path().string(), records, error)) << error;
    for (const qvloc::InputRecord& r : records) holders += r.id == static_cast<uint32_t>(trip.stop_id);
  }
  EXPECT_EQ(holders, 1);
  // The built locator files answer the ID with the stop, and none of the points around the route holds
  // it but the stop.
  SampleLocations l;
  REQUIRE_LOCATIONS(l);
  CQVLQueryIDList& q = l.mgr.m_queryIDList;
  q.Clear();
  q.m_nResultType = 1;
  q.m_ids.Add(static_cast<uint32_t>(trip.stop_id));
  ASSERT_EQ(l.mgr.DoQuery(3, l.err), 1) << l.err.str();
  ASSERT_EQ(l.mgr.GetIDResultCount(), 1);
  const CQVLResult* r = l.mgr.GetIDResults()[0];
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetFC(TRUE), kTruckStopCode);
  EXPECT_NEAR(r->m_nLon1, stop.x, 1.0);
  EXPECT_NEAR(r->m_nLat1, stop.y, 1.0);
  const std::vector<geoPoint> towns = {Packed(trip.start_lat, trip.start_lon),
                                       Packed(trip.destination_lat, trip.destination_lon)};
  int same = 0;
  for (const CQVLResult& found : l.AlongTheWay(towns, 50.0)) same += found.m_nID == static_cast<uint32_t>(trip.stop_id);
  EXPECT_EQ(same, 1);
}

TEST_F(TripSample, NoOtherTruckStopLiesAlongTheWay) {
  const std::vector<double> distances = AlongTheWayDistancesKm();
  ASSERT_FALSE(distances.empty());
  const double widest = *std::max_element(distances.begin(), distances.end());
  EXPECT_GT(widest, 0.35);
  SampleLocations l;
  REQUIRE_LOCATIONS(l);
  const std::vector<geoPoint> shape = RouteShape();
  ASSERT_GE(shape.size(), 2u);
  std::vector<uint32_t> truckStops;
  for (const CQVLResult& r : l.AlongTheWay(shape, widest))
    if (r.GetFC(TRUE) == kTruckStopCode) truckStops.push_back(r.m_nID);
  EXPECT_EQ(truckStops, std::vector<uint32_t>{static_cast<uint32_t>(trip.stop_id)});
}

TEST(TripSampleDefaults, TheAlongTheWayEntryFindsFullServiceTruckStops) {
  std::ifstream in(QV_LUMERA_DEFAULTS);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"RT_CLICK_ATW_POIS\"=dword:00000001\n"), std::string::npos);
  // The category is the type name of feature code 142687274 in the type table.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("\"ATW_POIS_CATEGORY\"=\"([^\"]*)\"")));
  std::ifstream codes(QV_AMBREL_REFERENCE "/LocatorCodes.tab");
  std::string line, type;
  while (std::getline(codes, line)) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    if (std::find(cells.begin(), cells.end(), "142687274") == cells.end() || cells.size() < 2) continue;
    type = cells[1].substr(0, cells[1].find(';'));
  }
  EXPECT_EQ(type, "Full-Service Truck Stop");
  EXPECT_EQ(m[1].str(), type);
}

TEST_F(TripSample, ASecondRunWritesTheSameBytes) {
  plat::testing::ScratchDir dir;
  fs::create_directory_symlink(fs::absolute(kData / "network"), dir / "network");
  const std::string run = std::string(TRIP_SAMPLE_PATH) + " " + dir.path().string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string trip1 = plat::testing::ScratchDir::read_file(dir / "trip.txt");
  const std::string tsv1 = plat::testing::ScratchDir::read_file(dir / "poi/trip.tsv");
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "trip.txt"), trip1);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "poi/trip.tsv"), tsv1);
  // And the same as the sample data's own.
  EXPECT_EQ(plat::testing::ScratchDir::read_file(kData / "trip.txt"), trip1);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(kData / "poi/trip.tsv"), tsv1);
}
