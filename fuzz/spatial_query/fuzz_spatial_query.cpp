// The spatial and ID-list queries through the manager over fixed writer-made spatial and place files:
// the input sets the result type, magnification, tile mode, boxes (raw ones up to 4 degrees a side, or
// near the fixture's points),
// a route and its corridor width, and an ID list. Every spatial result exists and, but for a count-only
// run (which adds none), lies inside one of the query's boxes.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "fuzz_manager.h"

namespace {

using ambrel_fuzz::pack_x;
using ambrel_fuzz::pack_y;

// A point near one of the two clusters (within about half a degree), moved by the input.
geoPoint near_point(ambrel_fuzz::InputReader& in, bool south) {
  const int32_t dx = in.i16() % 1024, dy = in.i16() % 1024;
  const uint32_t x = south ? pack_x(150.0) : pack_x(-70.5), y = south ? pack_y(-34.0) : pack_y(43.0);
  return geoPoint{x + static_cast<uint32_t>(dx * 4096), y + static_cast<uint32_t>(dy * 4096)};
}

double width_of(uint8_t pick, int16_t raw) {
  switch (pick % 6) {
    case 0: return 0.0;
    case 1: return -1.0;
    case 2: return std::numeric_limits<double>::max();
    case 3: return std::numeric_limits<double>::infinity();
    case 4: return std::numeric_limits<double>::quiet_NaN();
    default: return raw / 10.0;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQVLMgr& mgr = ambrel_fuzz::fixture_manager();
  ambrel_fuzz::InputReader in{data, size};
  const uint8_t flags = in.byte();
  CQVLQuerySpatial& q = mgr.m_querySpatial;
  q.Clear();
  q.m_nResultType = static_cast<QVLResultType>(flags % 8);
  q.m_bTileMode = (flags >> 3) & 1;
  q.m_bNameExits = (flags >> 4) & 1;
  if (flags & 0x20) q.m_filter = *mgr.GetStdPointFilter();
  q.m_nMag = static_cast<int16_t>(static_cast<int8_t>(in.byte()));
  const int boxes = in.byte() % 6;
  for (int b = 0; b < boxes; ++b) {
    if (in.byte() & 1) {
      // Raw corners, the far one at most 4 degrees from the first: wider boxes only cost time per tile
      // (the unit tests query boxes up to 25 degrees and the tile bound).
      const uint32_t x1 = in.u32(), y1 = in.u32();
      const uint32_t x2 = x1 + in.u32() % (4u << 23), y2 = y1 + in.u32() % (4u << 23);
      q.AddMBR(x1, y1, x2, y2);
    } else {
      const bool south = in.byte() & 1;
      const geoPoint a = near_point(in, south), b2 = near_point(in, south);
      q.AddMBR(std::min(a.x, b2.x), std::min(a.y, b2.y), std::max(a.x, b2.x), std::max(a.y, b2.y));
    }
  }
  const uint8_t routeHead = in.byte();
  const int routePoints = routeHead % 10;
  for (int k = 0; k < routePoints; ++k) {
    geoPoint p = near_point(in, routeHead & 0x80);
    q.m_route.Add(p);
  }
  const uint8_t pick = in.byte();
  q.m_dCorridorKm = width_of(pick, in.i16());
  CString err;
  mgr.DoQuery(5, err);
  CQVLResultArray& results = mgr.GetSpatialResults();
  if (q.m_nResultType == 4 && results.GetSize() != 0) std::abort();
  for (int i = 0; i < results.GetSize(); ++i) {
    const CQVLResult* r = results[i];
    if (!r) std::abort();
    QVLPackedPoint c{};
    r->GetCenter(c);
    bool inside = false;
    for (int b = 0; b < q.m_boxes.GetSize() && !inside; ++b)
      inside = c.x >= q.m_boxes[b].p1.x && c.x <= q.m_boxes[b].p2.x && c.y >= q.m_boxes[b].p1.y &&
               c.y <= q.m_boxes[b].p2.y;
    if (!inside) std::abort();
  }
  CQVLGeoRectArray tiles;
  mgr.GetCurrentSpatialQueryTileMBRs(tiles);

  CQVLQueryIDList& ids = mgr.m_queryIDList;
  ids.Clear();
  ids.m_nResultType = static_cast<QVLResultType>(in.byte() % 8);
  ids.m_bNameExits = in.byte() & 1;
  const int count = in.byte() % 12;
  for (int k = 0; k < count; ++k) {
    const uint32_t id = in.u32();
    ids.m_ids.Add(static_cast<UINT>(k % 2 ? 300000 + id % 2400 : id));
  }
  mgr.DoQuery(3, err);
  return 0;
}
