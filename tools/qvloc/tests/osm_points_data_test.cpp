// The points of interest of the OpenStreetMap extracts (fixtures osm_pois_<extract>): each found by a box
// around its own point and by its ID.
#include "fake_locator_host.h"
#include "locator_spatial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// The parameter names both the extract and its folder under QVLOC_OSM_DIR.
class OsmPoints : public testing::TestWithParam<const char*> {};

TEST_P(OsmPoints, FoundByBoxAndID) {
  const std::string folder = std::string(QVLOC_OSM_DIR) + "/" + GetParam();
  std::ifstream report(folder + "/osm-report.tsv");
  if (!report) GTEST_SKIP() << "no extract for " << GetParam();
  ambrel_testing::FakeLocatorHost host;
  host.spatialTimestamp = 1;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(folder.c_str(), error);
  ASSERT_EQ(error, "");
  std::string line;
  int32_t points = 0;
  while (std::getline(report, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The ID is the first column, so reading stops at the blank after it.
    std::istringstream in(line);
    uint32_t id = 0;
    in >> id;
    CQVLResult r;
    ASSERT_TRUE(loc.FindRecordByID(id, r, error)) << line;
    // Packed latitudes grow southwards, so a value at or beyond the equator's belongs to the
    // southern layer, 1.
    const int32_t layer = r.m_nLat1 >= QVL_EQUATOR_Y ? 1 : 0;
    // A degree is 8,388,608 units, so 100 units are about 1.3 m of latitude. Neighbours may fall
    // into the box too, hence the search for the ID among the results.
    QVLRect box{r.m_nLon1 - 100, r.m_nLat1 - 100, r.m_nLon1 + 100, r.m_nLat1 + 100};
    CDWordArray tiles;
    QVLEnumerateTiles(box, 12, tiles, TRUE, FALSE, layer);
    QVLSpatialScan scan;
    scan.rects = &box;
    scan.rectCount = 1;
    CQVLResultArray results;
    BOOL stopped = FALSE;
    loc.SearchTiles(tiles, 10, 12, layer, scan, FALSE, results, stopped, error);
    bool found = false;
    for (int k = 0; k < results.GetSize(); ++k) found = found || results[k]->m_nID == id;
    // The caller has to free the results of each search.
    QVLDeleteResults(results);
    EXPECT_TRUE(found) << line;
    ++points;
  }
  // Without this, a report with no records would pass, as the loop would check nothing.
  EXPECT_GT(points, 50);
}

INSTANTIATE_TEST_SUITE_P(Extracts, OsmPoints, testing::Values("monaco", "liechtenstein", "baltimore"));
