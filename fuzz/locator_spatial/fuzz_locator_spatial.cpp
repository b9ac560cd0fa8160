// The spatial locator over "SpLoc1.idx", "SpLoc1.dat" and "SpLoc1ID.idx" cut from the input: a whole-world
// search over the tiles of the source's level (at most a few thousand), a corridor search, reads by ID.
#include "fake_locator_host.h"
#include "fuzz_files.h"
#include "locator_spatial.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  write_split_files(data, size, "SpLoc1.idx", "SpLoc1.dat", "SpLoc1ID.idx");
  const std::string folder = scratch_folder();
  ambrel_testing::FakeLocatorHost host;
  host.newFCSystem = TRUE;
  CQVLSpatial loc(&host);
  loc.SetUnitSystem(1);
  CString error;
  loc.AddSource(folder.c_str(), error);
  error.Empty();
  for (int32_t layer = 0; layer <= 1; ++layer) {
    const uint16_t level = loc.GetTileLevelForMag(layer, 10);
    if (level < 1 || level > 16) continue;
    QVLRect world{QVL_MIN_X, layer ? QVL_EQUATOR_Y : QVL_MIN_Y, QVL_MAX_RECT_X, layer ? QVL_MAX_Y : QVL_EQUATOR_Y - 1};
    uint32_t columns = 0, rows = 0;
    if (QVLGetTileCount(world, level, &columns, &rows) > 4096) {
      // A corner of the world at the deep levels.
      world.right = world.left + (64u << (32 - level)) - 1;
      world.bottom = world.top + (64u << (32 - level)) - 1;
    }
    CDWordArray tiles;
    QVLEnumerateTiles(world, level, tiles, TRUE, FALSE, layer);
    QVLSpatialScan scan;
    scan.rects = &world;
    scan.rectCount = 1;
    scan.avoidDuplicates = layer;
    scan.exitNames = TRUE;
    const geoPoint route[] = {{0x80000000u, 0x70000000u}, {0x80100000u, 0x70100000u}};
    if (layer == 0) {
      scan.route = route;
      scan.routeCount = 2;
      scan.corridorKm = 500.0;
    }
    CQVLResultArray results;
    BOOL stopped = FALSE;
    loc.SearchTiles(tiles, 10, level, layer, scan, FALSE, results, stopped, error);
    loc.SearchTiles(tiles, 10, level, layer, scan, TRUE, results, stopped, error);
    QVLDeleteResults(results);
    error.Empty();
  }
  CQVLResult result;
  for (uint32_t id : {0u, 1u, 11u, 12u, 200000u, 0xFFFFFFFFu}) {
    error.Empty();
    loc.FindRecordByID(id, result, error);
  }
  return 0;
}
