// The spatial locator: sources per magnification range, tile search against a brute force, corridors,
// the early stop, interrupts, names, and records read back by ID.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_spatial.h"

#include <ambrel/qvl_exception.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

using ambrel_test::Point;
using ambrel_test::TypeCodeWhere;
using ambrel_testing::FakeLocatorHost;
using locfiles::SpatialPoint;
using plat::testing::ScratchDir;

namespace {

// The ASSERT ends only this helper, not the calling test, so after a failed write the test goes on
// over an empty folder and reports follow-up failures too.
void Write(const ScratchDir& dir, const std::vector<SpatialPoint>& points, locfiles::SpatialOptions o) {
  std::string error;
  ASSERT_TRUE(locfiles::WriteSpatial(dir.path().string(), points, o, error)) << error;
}

// The default range of 0 to 31 lets tests that don't care about magnification search at whatever
// value they like, such as 3, 5 or 10.
locfiles::SpatialOptions Options(int32_t number, uint8_t layer, int32_t level, uint8_t minMag = 0, uint8_t maxMag = 31) {
  locfiles::SpatialOptions o;
  o.number = number;
  o.layer = layer;
  o.level = level;
  o.minMag = minMag;
  o.maxMag = maxMag;
  return o;
}

// Keeps the order of the results, so comparing with an expected list checks the order as well as
// the set.
std::vector<uint32_t> IDs(const CQVLResultArray& results) {
  std::vector<uint32_t> ids;
  for (int k = 0; k < results.GetSize(); ++k) ids.push_back(results[k]->m_nID);
  return ids;
}

}  // namespace

// Each case writes two files into one folder, so a single AddSource call meets both and has to
// compare their ranges.
TEST(SpatialLocator, OverlappingRangesOfOneLayer) {
  struct Case {
    uint8_t layerA, minA, maxA, layerB, minB, maxB;
    bool overlap;
  };
  // Ranges include both ends: 10-14 and 14-20 share 14 and clash, 10-13 and 14-20 do not. The
  // third pair also shares 14, but in different layers, which is allowed.
  const Case cases[] = {{0, 10, 14, 0, 14, 20, true}, {0, 10, 13, 0, 14, 20, false}, {0, 10, 14, 1, 14, 20, false}};
  for (const Case& c : cases) {
    ScratchDir dir;
    // The y must lie in the half its layer covers: y grows southwards, layer 0 ends just before
    // the equator and layer 1 starts on it.
    const uint32_t yA = c.layerA ? 0x90000000u : 0x70000000u, yB = c.layerB ? 0x90000000u : 0x70000000u;
    Write(dir, {Point(1, 0x80000000u, yA)}, Options(1, c.layerA, 10, c.minA, c.maxA));
    Write(dir, {Point(2, 0x80000000u, yB)}, Options(2, c.layerB, 10, c.minB, c.maxB));
    FakeLocatorHost host;
    CQVLSpatial loc(&host);
    CString error;
    loc.AddSource(dir.path().string().c_str(), error);
    EXPECT_EQ(error, c.overlap ? "Error: SpLoc files contain overlapping useful mag ranges." : "");
    EXPECT_EQ(loc.GetSourceCount(), 2);  // the sources stay added
  }
}

TEST(SpatialLocator, FormatSixKeepsWholeRangeAndLayerZero) {
  ScratchDir dir;
  locfiles::SpatialOptions o = Options(1, 0, 10, 5, 9);
  // The options ask for magnifications 5 to 9, but the header is turned into format 6. The lookups
  // below must then succeed at 0 and 31, outside the requested range, and only for layer 0.
  o.adjust = [](locfiles::LocHeader& h) {
    h.headerFormat = 6;
    h.headerLength = 29;
  };
  Write(dir, {Point(1, 0x80000000u, 0x70000000u)}, o);
  FakeLocatorHost host;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(loc.FindSourceForMag(0, 0, nullptr), 0);
  EXPECT_EQ(loc.FindSourceForMag(0, 31, nullptr), 0);
  EXPECT_EQ(loc.FindSourceForMag(1, 10, nullptr), -1);
  EXPECT_EQ(loc.GetTileLevelForMag(0, 3), 10);
  // 0xFFFF is the answer when no source serves the layer, just as FindSourceForMag answers -1;
  // with a source the result is its tile level, here 10.
  EXPECT_EQ(loc.GetTileLevelForMag(1, 3), 0xFFFF);
}

// Checks the tile search against a plain scan over the same points, for several tile levels and
// both layers. The fixed seed repeats the same draws on each run, so a failure can be reproduced
// from its level and layer trace.
TEST(SpatialLocator, SearchMatchesBruteForce) {
  std::mt19937 rng(124);
  for (int32_t level : {1, 2, 5, 8, 9, 12, 16}) {
    for (uint8_t layer : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "level " << level << " layer " << int(layer));
      const uint32_t top = layer ? QVL_EQUATOR_Y : QVL_MIN_Y, bottom = layer ? QVL_MAX_Y : QVL_EQUATOR_Y - 1;
      std::vector<SpatialPoint> points;
      auto add = [&](uint32_t x, uint32_t y) {
        points.push_back(Point(static_cast<uint32_t>(points.size()) + 1, x, y, "P"));
      };
      // The modulus leaves out the upper bound, so a random y never equals bottom; the extreme
      // rows and columns are therefore added by hand below.
      for (int k = 0; k < 150; ++k) add(QVL_MIN_X + rng() % (QVL_END_X - QVL_MIN_X), top + rng() % (bottom - top));
      add(QVL_MIN_X, top);             // 180 W
      add(QVL_MAX_RECT_X, bottom);     // 180 E
      // For layer 0 this is the last row before the equator, for layer 1 the equator itself, so
      // both sides of the boundary between the layers are covered.
      add(0x80000000u, layer ? QVL_EQUATOR_Y : QVL_EQUATOR_Y - 1);  // the equator, tile 0 of layer 1
      // The side of a tile in coordinate units, 2^(32 - level): 0x1000000 at level 8, 0x10000 at
      // level 16.
      const uint32_t step = level >= 16 ? 0x10000u : (1u << (32 - level));
      for (int k = 0; k < 8; ++k) {  // on tile edges
        // Clearing the low bits rounds down to a tile edge: at level 8, 0x81234567 becomes
        // 0x81000000. That can fall west of the valid range, so such points are dropped below; IDs
        // stay consecutive because add() numbers by the current size.
        const uint32_t x = (QVL_MIN_X + rng() % (QVL_END_X - QVL_MIN_X)) & ~(step - 1);
        // Rounding down can also leave the layer's half: at level 1 a y below 0x80000000 becomes
        // 0. The clamp brings it back, so that every point belongs to the layer being written.
        const uint32_t y = std::clamp<uint32_t>(static_cast<uint32_t>((top + rng() % (bottom - top)) & ~(step - 1)), top, bottom);
        if (QVLIsValidLongitude(x)) add(x, y);
      }
      ScratchDir dir;
      Write(dir, points, Options(1, layer, level));
      FakeLocatorHost host;
      CQVLSpatial loc(&host);
      CString error;
      loc.AddSource(dir.path().string().c_str(), error);
      ASSERT_EQ(error, "");
      for (int b = 0; b < 6; ++b) {
        QVLRect box{};
        uint32_t x1 = QVL_MIN_X + rng() % (QVL_END_X - QVL_MIN_X), x2 = QVL_MIN_X + rng() % (QVL_END_X - QVL_MIN_X);
        uint32_t y1 = top + rng() % (bottom - top), y2 = top + rng() % (bottom - top);
        box = QVLRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        // At most 24 tiles a side, the whole half at the coarse levels.
        const uint64_t most = uint64_t{step} * 24;
        // The first box asks for the whole half of the layer at the coarser levels; the width and
        // height limits below still apply to it.
        if (b == 0 && level <= 8) box = QVLRect{QVL_MIN_X, top, QVL_MAX_RECT_X, bottom};
        // Box edges are inclusive, hence the - 1: at level 16 the limit is 0x180000 and the right
        // edge ends at left + 0x17FFFF. At levels 1 and 2 the limit exceeds 32 bits, so nothing is
        // cut, which is why it is held in 64 bits.
        if (box.right - box.left >= most) box.right = static_cast<uint32_t>(box.left + most - 1);
        if (box.bottom - box.top >= most) box.bottom = static_cast<uint32_t>(box.top + most - 1);
        std::vector<uint32_t> expected;
        for (const SpatialPoint& p : points)
          if (p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom) expected.push_back(p.id);
        // The search must return its results in ascending ID order, because IDs() does not sort
        // them.
        std::sort(expected.begin(), expected.end());
        CDWordArray tiles;
        QVLEnumerateTiles(box, level, tiles, TRUE, FALSE, layer);
        QVLSpatialScan scan;
        scan.rects = &box;
        scan.rectCount = 1;
        scan.avoidDuplicates = TRUE;
        CQVLResultArray results;
        BOOL stopped = FALSE;
        const int32_t added = loc.SearchTiles(tiles, 10, level, layer, scan, FALSE, results, stopped, error);
        EXPECT_EQ(IDs(results), expected);
        EXPECT_EQ(added, static_cast<int32_t>(expected.size()));
        QVLDeleteResults(results);
        // Count-only: the records of the tiles met.
        int32_t sum = 0;
        for (int k = 0; k < tiles.GetSize(); ++k) {
          uint32_t offset = 0, count = 0;
          // FindTile answers false for a tile without an entry in source 0. The counts cover whole
          // tiles with no box test, so this sum can be larger than the number of points in the
          // box.
          if (loc.FindTile(0, tiles[k], offset, count)) sum += static_cast<int32_t>(count);
        }
        EXPECT_EQ(loc.SearchTiles(tiles, 10, level, layer, scan, TRUE, results, stopped, error), sum);
      }
      // Every record read back by ID, tile 0 included.
      for (const SpatialPoint& p : points) {
        CQVLResult r;
        ASSERT_TRUE(loc.FindRecordByID(p.id, r, error)) << p.id;
        EXPECT_EQ(r.m_nLon1, p.x);
        EXPECT_EQ(r.m_nLat1, p.y);
      }
    }
  }
}

// Checks the corridor filter against geoDistanceToLine run on every point, then the route details
// stored in each result.
TEST(SpatialLocator, CorridorKeepsPointsWithinItsWidth) {
  std::mt19937 rng(7);
  std::vector<SpatialPoint> points;
  for (uint32_t k = 0; k < 300; ++k)
    points.push_back(Point(k + 1, ambrel_test::PackX(-71.0 + (rng() % 2000) / 1000.0),
                           ambrel_test::PackY(42.0 + (rng() % 2000) / 1000.0)));
  ScratchDir dir;
  Write(dir, points, Options(1, 0, 12));
  FakeLocatorHost host;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  const geoPoint route[] = {{ambrel_test::PackX(-70.9), ambrel_test::PackY(42.1)},
                            {ambrel_test::PackX(-70.2), ambrel_test::PackY(43.8)},
                            {ambrel_test::PackX(-69.2), ambrel_test::PackY(43.9)}};
  // The order is left, top, right, bottom, and the top takes latitude 44 because y grows
  // southwards. The box holds all the points, whose latitudes run from 42.0 to 43.999, so only the
  // corridor can reject one.
  QVLRect box{ambrel_test::PackX(-71.0), ambrel_test::PackY(44.0), ambrel_test::PackX(-69.0), ambrel_test::PackY(42.0)};
  QVLSpatialScan scan;
  scan.rects = &box;
  scan.rectCount = 1;
  scan.route = route;
  scan.routeCount = 3;
  scan.corridorKm = 12.0;
  scan.avoidDuplicates = TRUE;
  CDWordArray tiles;
  QVLEnumerateTiles(box, 12, tiles, TRUE, FALSE, FALSE);
  CQVLResultArray results;
  BOOL stopped = FALSE;
  loc.SearchTiles(tiles, 5, 12, 0, scan, FALSE, results, stopped, error);
  std::vector<uint32_t> expected;
  // The points are already in ascending ID order, so this list needs no sort before it is
  // compared.
  for (const SpatialPoint& p : points) {
    geoPoint nearest{};
    int32_t segment = -1;
    if (geoDistanceToLine(geoPoint{p.x, p.y}, route, 3, &nearest, &segment) <= 12.0) expected.push_back(p.id);
  }
  // Without this check the comparison below would also pass if neither side found anything.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(IDs(results), expected);
  for (int k = 0; k < results.GetSize(); ++k) {
    const CQVLResult& r = *results[k];
    geoPoint nearest{};
    int32_t segment = -1;
    const double d = geoDistanceToLine(geoPoint{r.m_nLon1, r.m_nLat1}, route, 3, &nearest, &segment);
    // Exact equality of doubles is intended: the result must carry the very value
    // geoDistanceToLine gives for its coordinates, not a rounded or approximate one.
    EXPECT_EQ(r.m_dRouteDistance, d);
    EXPECT_EQ(r.m_nRouteSegment, segment);
    EXPECT_EQ(r.m_nRouteX, nearest.x);
    EXPECT_EQ(r.m_nRouteY, nearest.y);
  }
  QVLDeleteResults(results);
}

TEST(SpatialLocator, EarlyStopAndInterrupts) {
  std::vector<SpatialPoint> points;
  const uint32_t tileTop = 0x70000000u;  // one level-8 tile of 1000 points in ascending y
  // The last point is at tileTop + 999 * 0x100 = 0x7003E700, far inside a level-8 tile of side
  // 0x1000000, so all 1000 records share one tile.
  for (uint32_t k = 0; k < 1000; ++k) points.push_back(Point(k + 1, 0x80000000u + k, tileTop + k * 0x100));
  ScratchDir dir;
  Write(dir, points, Options(1, 0, 8));
  FakeLocatorHost host;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  // The bottom edge lies on the tenth point (k = 9) and counts as inside, which gives the 10
  // results expected below.
  QVLRect box{0x80000000u, tileTop, 0x80000000u + 2000, tileTop + 9 * 0x100};
  CDWordArray tiles;
  QVLEnumerateTiles(box, 8, tiles, TRUE, FALSE, FALSE);
  ASSERT_EQ(tiles.GetSize(), 1);
  QVLSpatialScan scan;
  scan.rects = &box;
  scan.rectCount = 1;
  CQVLResultArray results;
  BOOL stopped = FALSE;
  // The counter runs on over the locator's life, so only the difference around one search is
  // meaningful.
  const uint64_t before = loc.m_nDecodedRecords;
  EXPECT_EQ(loc.SearchTiles(tiles, 3, 8, 0, scan, FALSE, results, stopped, error), 10);
  EXPECT_EQ(loc.m_nDecodedRecords - before, 11u);  // the first record past the box ends the scan
  QVLDeleteResults(results);
  // Interrupts: asked once per tile and every 200 records.
  box.bottom = tileTop + 1000 * 0x100;
  box.right = 0x80000000u + 1000;
  struct Case {
    int64_t stopAt;
    int32_t added;
  };
  // stopAt is the number of the callback call that interrupts. Call 1 comes at the tile, call 2
  // before the first record, call 3 after 200 records, and 0 lets the search finish. Results
  // gathered before an interrupt are kept.
  const Case cases[] = {{1, 0}, {2, 0}, {3, 200}, {0, 1000}};
  for (const Case& c : cases) {
    // The count restarts for each case, because stopAt is measured from the start of that search.
    host.spatialCalls = 0;
    host.stopSpatialAtCall = c.stopAt;
    EXPECT_EQ(loc.SearchTiles(tiles, 3, 8, 0, scan, FALSE, results, stopped, error), c.added) << c.stopAt;
    EXPECT_EQ(stopped, c.stopAt ? TRUE : FALSE);
    QVLDeleteResults(results);
  }
  // Belongs to the last case, which ran to the end: one call for the tile and five at records 0,
  // 200, 400, 600 and 800.
  EXPECT_EQ(host.spatialCalls, 1 + 5);
}

TEST(SpatialLocator, ExitAndElevationNames) {
  // Matches feature codes 0x8812801 to 0x8812BFF: the upper bits are fixed and the low ten must
  // not all be zero. A type code of 0 is taken below as no match.
  const uint16_t exitCode = TypeCodeWhere([](uint32_t fc) { return (fc >> 10) == 0x2204A && (fc & 0x3FF); });
  const uint16_t elevation = TypeCodeWhere([](uint32_t fc) { return fc == 0x8813810u; });
  ASSERT_NE(exitCode, 0);
  ASSERT_NE(elevation, 0);
  // One exit name lacks the word "Exit" and one already has it, so the test shows that the prefix
  // is added when needed but not doubled.
  std::vector<SpatialPoint> points = {Point(1, 0x80000000u, 0x70000000u, "12A", exitCode),
                                      Point(2, 0x80000100u, 0x70000100u, "Exit 13", exitCode),
                                      Point(3, 0x80000200u, 0x70000200u, "Mount Hood 3429 m", elevation)};
  ScratchDir dir;
  Write(dir, points, Options(1, 0, 10));
  FakeLocatorHost host;
  host.newFCSystem = TRUE;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  QVLRect box{0x80000000u, 0x70000000u, 0x80001000u, 0x70001000u};
  CDWordArray tiles;
  QVLEnumerateTiles(box, 10, tiles, TRUE, FALSE, FALSE);
  struct Case {
    BOOL exitNames;
    int32_t units;
    std::vector<std::string> names;
  };
  // With unit system 1 the height is converted, 3429 / 0.3048 = 11250 feet; with -1 and exit names
  // off, the names come back as stored.
  const Case cases[] = {{TRUE, 1, {"Exit 12A", "Exit 13", "Mount Hood 11250 ft"}},
                        {FALSE, -1, {"12A", "Exit 13", "Mount Hood 3429 m"}}};
  for (const Case& c : cases) {
    // The unit system is a setting of the locator and lasts across searches, while exitNames
    // travels with each scan, so both are set afresh for each case.
    loc.SetUnitSystem(c.units);
    QVLSpatialScan scan;
    scan.rects = &box;
    scan.rectCount = 1;
    scan.exitNames = c.exitNames;
    CQVLResultArray results;
    BOOL stopped = FALSE;
    loc.SearchTiles(tiles, 3, 10, 0, scan, FALSE, results, stopped, error);
    std::vector<std::string> names;
    for (int k = 0; k < results.GetSize(); ++k) names.push_back(std::string(results[k]->m_strName));
    EXPECT_EQ(names, c.names);
    QVLDeleteResults(results);
  }
}
