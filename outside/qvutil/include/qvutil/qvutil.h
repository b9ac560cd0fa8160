// qvUtil: planar geometry on packed map coordinates.
#pragma once

#include <sarnex/sarnex.h>

#include <cstdint>

#define QVUTIL_API __attribute__((visibility("default")))

// Crossing-number point-in-polygon test on the packed values (exact integer arithmetic; the same core
// as Sarnex's geoPtInPolyPlanar). A point on an edge or a vertex is inside. Fewer than 3 points or a null
// polygon answer FALSE. The polygon is closed implicitly (last point back to the first).
QVUTIL_API BOOL utlGeoPtInPoly(const geoPoint& pt, const geoPoint* poly, int32_t count);
