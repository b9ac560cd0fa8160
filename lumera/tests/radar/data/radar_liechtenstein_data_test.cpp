// The Radar over the Liechtenstein import and the extract's points of interest: a Gas Stations run from
// fixed origins lists exactly the nearest named fuel stations within the radius as osmium-tool and
// GeographicLib give them, each routed destination's distance is the one a direct route through the
// routing interface over the same area gives, and the list keeps the Radar's order.
#include "liechtenstein_radar.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace lumera::testing {
namespace {

constexpr double kRadiusKm = 10.0;
constexpr size_t kMaxDestinations = 16;

struct Station {
  std::string name;
  double lat = 0, lon = 0;
  double metres = 0;  // geodesic distance from the origin
};

// The text of a JSON string value starting after its opening quote; false when it does not close.
bool JsonString(const std::string& line, size_t at, std::string* out) {
  out->clear();
  for (size_t i = at; i < line.size(); ++i) {
    if (line[i] == '"') return true;
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      if (line[i] == 'u') return false;  // escaped code points: not expected in these names
    }
    *out += line[i];
  }
  return false;
}

// The named amenity=fuel nodes of the extract, by osmium-tool (tags-filter, then export as GeoJSON lines).
bool OsmiumFuelStations(const std::filesystem::path& extract, const std::filesystem::path& scratch,
                        std::vector<Station>* out, std::string* why) {
  const std::filesystem::path filtered = scratch / "fuel.osm.pbf", lines = scratch / "fuel.geojsonseq";
  const std::string command = "osmium tags-filter --overwrite -o '" + filtered.string() + "' '" + extract.string() +
                              "' n/amenity=fuel && osmium export --overwrite -f geojsonseq -x print_record_separator=false -o '" +
                              lines.string() + "' '" + filtered.string() + "'";
  if (std::system(command.c_str()) != 0) return *why = "osmium failed: " + command, false;
  std::ifstream in(lines);
  std::string line;
  while (std::getline(in, line)) {
    const size_t coords = line.find("\"coordinates\":[");
    const size_t name = line.find("\"name\":\"");
    if (coords == std::string::npos || line.find("\"type\":\"Point\"") == std::string::npos) continue;
    if (line.find("\"amenity\":\"fuel\"") == std::string::npos || name == std::string::npos) continue;
    Station s;
    if (std::sscanf(line.c_str() + coords + 15, "%lf,%lf", &s.lon, &s.lat) != 2) continue;
    if (!JsonString(line, name + 8, &s.name) || s.name.empty()) continue;
    out->push_back(s);
  }
  return true;
}

struct Origin {
  const char* place;
  double lat, lon;
};
void PrintTo(const Origin& o, std::ostream* out) { *out << o.place; }

class RadarLiechtenstein : public ::testing::TestWithParam<Origin> {
 protected:
  void SetUp() override {
    std::string why;
    if (!files_.Find(QVNET_FIXTURES "/import_liechtenstein", OSM_POIS_DIR "/liechtenstein", TYPES_DIR,
                     OSM_DIR "/liechtenstein.osm.pbf", &why))
      GTEST_SKIP() << why;
    if (std::system("osmium --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "osmium-tool is not installed";
    radar_ = std::make_unique<LiechtensteinRadar>(files_);
    ASSERT_TRUE(radar_->Start(&why)) << why;
  }
  LiechtensteinFiles files_;
  std::unique_ptr<LiechtensteinRadar> radar_;
  plat::testing::ScratchDir scratch_;
};

TEST_P(RadarLiechtenstein, GasStationsAreTheNearestNamedFuelNodesRoutedAsDirectly) {
  const Origin o = GetParam();
  std::vector<Station> all;
  std::string why;
  ASSERT_TRUE(OsmiumFuelStations(files_.extract, scratch_.path(), &all, &why)) << why;
  ASSERT_FALSE(all.empty()) << "osmium found no named fuel station";

  // The independent list: geodesic metres on WGS 84, within the radius, nearest first, at most 16.
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  std::vector<Station> want;
  for (Station s : all) {
    g.Inverse(o.lat, o.lon, s.lat, s.lon, s.metres);
    // The region query measures on its own sphere: a station within half a percent of the edge would be
    // a matter of the model, so the fixed origins keep clear of that band.
    ASSERT_GT(std::fabs(s.metres - kRadiusKm * 1000.0), kRadiusKm * 5.0) << s.name << " lies on the radius";
    if (s.metres <= kRadiusKm * 1000.0) want.push_back(s);
  }
  std::stable_sort(want.begin(), want.end(), [](const Station& a, const Station& b) { return a.metres < b.metres; });
  if (want.size() > kMaxDestinations) want.resize(kMaxDestinations);

  const PackedPoint origin = PackDegrees({o.lon, o.lat});
  radar_->ChooseCategories(0x1);  // Gas Stations
  VARIANT_BOOL connectivity = VARIANT_TRUE;
  radar_->router()->GetConnectivitySearch(&connectivity);
  radar_->Run(origin, kRadiusKm);
  // The run gives the router back with the connectivity switch as it found it.
  VARIANT_BOOL after = 1;
  radar_->router()->GetConnectivitySearch(&after);
  EXPECT_EQ(after, connectivity);
  const std::vector<RadarDestination*>& got = radar_->Destinations();

  // The same stations: each expected one matched by name to a destination within 2 m of it.
  ASSERT_EQ(got.size(), want.size()) << o.place;
  std::vector<bool> used(got.size(), false);
  for (const Station& s : want) {
    bool found = false;
    for (size_t i = 0; i < got.size() && !found; ++i) {
      const DoublePair at = UnpackDegrees(DestinationPoint(*got[i]));
      double apart = 0;
      g.Inverse(s.lat, s.lon, at.lat, at.lon, apart);
      if (!used[i] && std::string(static_cast<const char*>(got[i]->candidate.name)) == s.name && apart < 2.0)
        used[i] = found = true;
    }
    EXPECT_TRUE(found) << o.place << ": " << s.name << " at " << s.metres << " m";
  }

  // Each routed destination as a direct route over the run's final area.
  const OverlayRecordingRouter& impl = radar_->routerImpl();
  ASSERT_TRUE(SUCCEEDED(impl.overlayResult)) << std::hex << impl.overlayResult;
  const PackedRect area = impl.overlay;
  size_t routed = 0;
  for (const RadarDestination* d : got) {
    if (!d->routed) continue;
    ++routed;
    double metres = -1;
    LONG seconds = -1;
    ASSERT_TRUE(radar_->DirectRoute(origin, DestinationPoint(*d), area, &metres, &seconds)) << d->candidate.name;
    EXPECT_NEAR(d->distance, metres, 1.0) << o.place << ": " << d->candidate.name;
    EXPECT_EQ(d->time, seconds) << o.place << ": " << d->candidate.name;
    LONG steps = 0;
    radar_->router()->GetStepCount(&steps);
    EXPECT_EQ(d->directions.size(), static_cast<size_t>(steps)) << o.place << ": " << d->candidate.name;
  }
  EXPECT_GT(routed, 0u) << o.place << ": no station was routed";

  // The order: routed first, then drive time, then distance.
  for (size_t i = 1; i < got.size(); ++i) {
    const RadarDestination& a = *got[i - 1];
    const RadarDestination& b = *got[i];
    EXPECT_GE(a.routed, b.routed) << i;
    if (a.routed != b.routed) continue;
    EXPECT_LE(a.time, b.time) << i;
    if (a.time == b.time) {
      EXPECT_LE(std::floor(a.distance * 1000.0), std::floor(b.distance * 1000.0)) << i;
    }
  }
}

// Vaduz, Balzers in the south, Ruggell in the north.
INSTANTIATE_TEST_SUITE_P(Origins, RadarLiechtenstein,
                         ::testing::Values(Origin{"Vaduz", 47.1410, 9.5215}, Origin{"Balzers", 47.0665, 9.5030},
                                           Origin{"Ruggell", 47.2380, 9.5270}),
                         [](const ::testing::TestParamInfo<Origin>& info) { return std::string(info.param.place); });

}  // namespace
}  // namespace lumera::testing
