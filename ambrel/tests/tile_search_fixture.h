// The whole-tile search of the corrupt-file tests: tile 0x7080 of level 10 at magnification 5, layer 0,
// over the northern half of the world, every type.
#pragma once

#include "locator_spatial.h"

namespace ambrel_test {

// The records the search added; `error` gets the search's error text.
inline int32_t SearchTile7080(CQVLSpatial& loc, CString& error) {
  QVLRect box{QVL_MIN_X, QVL_MIN_Y, QVL_MAX_RECT_X, QVL_EQUATOR_Y - 1};
  CDWordArray tiles;
  tiles.Add(0x7080u);
  QVLSpatialScan scan;
  scan.rects = &box;
  scan.rectCount = 1;
  CQVLResultArray results;
  BOOL stopped = FALSE;
  const int32_t added = loc.SearchTiles(tiles, 5, 10, 0, scan, FALSE, results, stopped, error);
  QVLDeleteResults(results);
  return added;
}

}  // namespace ambrel_test
