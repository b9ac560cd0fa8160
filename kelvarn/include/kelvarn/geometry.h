// Small geometry functions of the routing engine. Points are packed map coordinates (sarnex geoPoint);
// distances are whole metres: sarnex's geodesic kilometres times 1000, truncated toward zero.
#pragma once

#include <cstdint>

#include <sarnex/sarnex.h>

namespace kelvarn {

inline constexpr uint32_t kNorthPoleY = 0x53000000u;
inline constexpr uint32_t kSouthPoleY = 0xAD000000u;

// Metres between two points; 0 when either is missing (null).
uint32_t PointDistance(const geoPoint* a, const geoPoint* b);
inline uint32_t PointDistance(const geoPoint& a, const geoPoint& b) { return PointDistance(&a, &b); }

// Equal y and either equal x or y at a pole (every x is the same place there).
bool SameEndPoint(const geoPoint& a, const geoPoint& b);

// Nearest point of segment a-b to p and its distance in metres. True when the nearest point lies
// strictly between the ends, false when it is one of them (by SameEndPoint).
bool SegmentDistance(const geoPoint& a, const geoPoint& b, const geoPoint& p, geoPoint* nearest, uint32_t* metres);

// x and y equal.
inline bool SamePoint(const geoPoint& a, const geoPoint& b) { return a.x == b.x && a.y == b.y; }

// Cheap lower bounds of PointDistance, for skipping points that cannot be nearest. Both are computed on
// the WGS 84 ellipsoid from the same degrees the geodesic distance uses (latitude clamped at the poles,
// longitude wrapped): the straight chord through the ellipsoid between two surface points is never
// longer than the geodesic between them, nor is the meridian arc length between their parallels, which
// is at least the smallest meridian radius of curvature times the latitude difference. A caller keeps
// kBoundSlack in hand for rounding (chord, geodesic and metre conversion errors are far below it).
struct SurfacePoint {
  double x = 0, y = 0, z = 0;  // earth-centred metres
  double lat = 0;              // radians
};
inline constexpr double kBoundSlack = 0.01;  // metres
SurfacePoint ToSurfacePoint(const geoPoint& p);
// Squared chord in square metres.
inline double ChordSquared(const SurfacePoint& a, const SurfacePoint& b) {
  double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}
// The meridian bound in metres.
double MeridianBound(const SurfacePoint& a, const SurfacePoint& b);

// A point with its surface point, made on first use: for measuring a point against many (a search's
// target, the consecutive points of a line) without making its surface point again for each pair.
class MeasuredPoint {
 public:
  explicit MeasuredPoint(const geoPoint& p = geoPoint{}) : point_(p) {}
  const geoPoint& point() const { return point_; }
  const SurfacePoint& surface() const;

 private:
  geoPoint point_;
  mutable SurfacePoint surface_;
  mutable bool made_ = false;
};
// PointDistance(a.point(), b.point()).
uint32_t PointDistance(const MeasuredPoint& a, const MeasuredPoint& b);

// Road-edit key of three points (A, M, B): equal when A, then B, then M are equal.
bool SameEditKey(const geoPoint a[3], const geoPoint b[3]);

// -1, 0 or 1: y first, then x, both unsigned.
int ComparePoints(const geoPoint& a, const geoPoint& b);

// Direction octant 0 ... 7 from a to b, from the signed 32-bit differences dy = b.y - a.y and
// dx = b.x - a.x, with s = (dx >> 2) * 3 (arithmetic shift). Computed in 64-bit so that no difference
// overflows; results equal the 32-bit ones wherever those do not overflow. The zero vector gives 5.
int DirectionOctant(const geoPoint& a, const geoPoint& b);

}  // namespace kelvarn
