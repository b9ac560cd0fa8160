// QuickSearch over the street names of the Liechtenstein import against osmium-tool's own listing of
// the same ways: the importer's selection taken with `osmium tags-filter` and exported by `osmium
// export` (a fixture of its own). For a seeded sample of the exported names that Windows-1252 can
// write, the host's classifier, parser and executor find the name, and one of the results lies within
// 50 m of the bounding box of an exported way of that name (the import stores "name|ref": its first
// part is compared).
#include <host/search/road_names.h>
#include <host/search/search_services.h>

#include <lumera/packed_points.h>
#include <plat/com/bstr.h>
#include <plat/text/codepage.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace host::search {
namespace {

namespace fs = std::filesystem;

struct Box {
  double lat1 = 90, lon1 = 180, lat2 = -90, lon2 = -180;
};

// name (UTF-8) -> the bounding boxes of its ways.
std::map<std::string, std::vector<Box>> ReadWays(const fs::path& file) {
  std::map<std::string, std::vector<Box>> ways;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '\x1e') line.erase(0, 1);
    if (line.empty()) continue;
    const nlohmann::json f = nlohmann::json::parse(line, nullptr, false);
    if (f.is_discarded() || !f.contains("properties") || !f["properties"].contains("name")) continue;
    const nlohmann::json& coords = f["geometry"]["coordinates"];
    Box b;
    for (const auto& c : coords) {
      const double lon = c[0].get<double>(), lat = c[1].get<double>();
      b.lat1 = std::min(b.lat1, lat);
      b.lat2 = std::max(b.lat2, lat);
      b.lon1 = std::min(b.lon1, lon);
      b.lon2 = std::max(b.lon2, lon);
    }
    ways[f["properties"]["name"].get<std::string>()].push_back(b);
  }
  return ways;
}

bool Near(const Box& b, double lat, double lon, double meters) {
  const double dlat = meters / 111320.0, dlon = meters / (111320.0 * std::cos(lat * M_PI / 180.0));
  return lat >= b.lat1 - dlat && lat <= b.lat2 + dlat && lon >= b.lon1 - dlon && lon <= b.lon2 + dlon;
}

// A name the QuickSearch classifier reads as a place name (no house number, crossing or comma).
bool PlainName(const std::string& cp1252) {
  if (cp1252.find_first_of(",&|") != std::string::npos || cp1252.find(" and ") != std::string::npos) return false;
  return ClassifyQuickSearch(cp1252) == kHintPlace;
}

TEST(QuickSearchPeer, LiechtensteinStreetsFoundWhereOsmiumPutsThem) {
  const fs::path ways = fs::path(QUICKSEARCH_OSMIUM_DIR) / "ways.geojsonseq";
  const fs::path roadsFile = fs::path(QVNET_FIXTURES) / "import_liechtenstein" / "roads" / "HostRoads.qrd";
  if (!fs::exists(ways)) GTEST_SKIP() << "no osmium listing at " << ways << " (extract or osmium-tool absent)";
  if (!fs::exists(roadsFile)) GTEST_SKIP() << "no Liechtenstein import at " << roadsFile;
  RoadNameIndex roads;
  std::string error;
  ASSERT_TRUE(roads.Load(roadsFile.string(), &error)) << error;
  const std::map<std::string, std::vector<Box>> named = ReadWays(ways);
  ASSERT_GT(named.size(), 100u);
  std::vector<std::string> names;
  for (const auto& [name, boxes] : named) {
    const std::string cp = plat::utf8_to_cp1252(name);
    if (plat::cp1252_to_utf8(cp) == name && PlainName(cp)) names.push_back(name);
  }
  std::mt19937 rng(1);
  std::shuffle(names.begin(), names.end(), rng);
  names.resize(std::min<size_t>(names.size(), 40));

  plat::ComObject<SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  services->SetRoads(&roads);
  for (const std::string& name : names) {
    const Bstr text(plat::utf8_to_cp1252(name));
    LONG hint = 0;
    SHORT reliable = 0;
    ASSERT_EQ(services->ParseQuickSearch(text, nullptr, nullptr, &hint, &reliable, nullptr, nullptr, nullptr), S_OK);
    IUnknown *query = nullptr, *set = nullptr;
    LONG code = 0, region = 0, exec = 0;
    ASSERT_EQ(services->ParseQuery(text, hint, nullptr, nullptr, 0, 0, 0, &query, &code, nullptr, nullptr, nullptr,
                                   &region, 0, 0, 0, 0),
              S_OK);
    ASSERT_EQ(services->RunQuery(query, &set, nullptr, nullptr, nullptr, &exec, nullptr), S_OK) << name;
    plat::ComPtr<IQuorvelFramework_ResultSet> results;
    set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
    LONG count = 0;
    results->GetCount(&count);
    EXPECT_GT(count, 0) << name << ": not found";
    bool near = false;
    for (LONG i = 0; i < count && !near; ++i) {
      IUnknown* item = nullptr;
      results->GetItem(i, &item);
      plat::ComPtr<IQuorvelFramework_ResultItem> face;
      item->QueryInterface(IID_IQuorvelFramework_ResultItem, face.put_void());
      QvMapPoint p{};
      face->GetPoint(&p);
      const lumera::DoublePair d = lumera::UnpackDegrees({p.x, p.y});
      for (const Box& b : named.at(name)) near = near || Near(b, d.lat, d.lon, 50.0);
      item->Release();
    }
    EXPECT_TRUE(near || count == 0) << name << ": no result within 50 m of its ways";
    results.reset();
    set->Release();
    query->Release();
  }
  EXPECT_EQ(services->Release(), 0u);
}

}  // namespace
}  // namespace host::search
