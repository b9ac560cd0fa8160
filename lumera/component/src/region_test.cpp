/*
 * Tests whether a list of packed points meets a rectangle, with borders counted as inside for
 * single points. RegionTest treats a list whose ends are the same place as a polygon and tests for
 * overlap; an open list needs at least one point inside.
 */
#include <lumera/component/region_test.h>

#include <sarnex/sarnex.h>

#include <vector>

namespace lumera {

namespace {

bool Inside(const PackedPoint& p, const PackedRect& r) {
  return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

bool RingOverlaps(const PackedPoint* points, uint32_t count, const PackedRect& r) {
  std::vector<geoPoint> ring(count);
  for (uint32_t i = 0; i < count; ++i) ring[i] = geoPoint{points[i].x, points[i].y};
  const geoPoint box[5] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}, {r.x1, r.y1}};
  return geoOverlappingPolys(ring.data(), static_cast<int32_t>(count), box, 5) != FALSE;
}

}  // namespace

bool RegionTest(const PackedPoint* points, uint32_t count, const PackedRect& rect) {
  if (!IsValidRect(rect) || points == nullptr || count == 0) return false;
  if (count == 1) return Inside(points[0], rect);
  // A ring can surround the rectangle without having a point in it, so the point loop below would
  // miss it.
  if (IsSamePlace(points[0], points[count - 1])) return RingOverlaps(points, count, rect);
  for (uint32_t i = 0; i < count; ++i)
    if (Inside(points[i], rect)) return true;
  return false;
}

}  // namespace lumera
