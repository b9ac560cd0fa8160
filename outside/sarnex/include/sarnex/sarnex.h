// Sarnex: packed map points and rectangles, distance and velocity units, and geodesy on WGS 84.
//
// Packed coordinates
//   A geoPoint holds two unsigned 32-bit fixed-point values with 2^23 units per degree:
//     x = floor((longitude + 256) * 2^23 + 0.5),  y = floor((256 - latitude) * 2^23 + 0.5)
//   so 0x80000000 is 0 degrees, x grows eastward and y grows southward. The world range is
//   y 0x53000000 (90 N) .. 0xAD000000 (90 S) and x 0x26000000 (180 W) .. 0xD9FFFFFF (just west of 180 E).
//   Every function is total on packed input: a y outside the world range is read as the nearer pole, an
//   x outside it wraps modulo 360 degrees (longitude in [-180, 180)). No function returns NaN or
//   infinity for any point.
//
// Units
//   Distances, radii and corridor widths are kilometres; bearings are degrees clockwise from true north
//   in [0, 360) (radians where a `degrees` argument of 0 asks for them); areas are square units of the
//   GEO_UNIT_DISTANCE code given. Callers holding metres convert before calling.
//
// Geodesy
//   Distances, bearings, target points and areas are computed on the WGS 84 ellipsoid with GeographicLib
//   (Geodesic, PolygonArea), accurate to about 15 nanometres for distances and far below one packed unit
//   (1.2 cm at the equator) for positions. Points that come back packed are rounded to the nearest packed
//   unit. Planar tests (point in polygon, overlap, tag points) work on the packed values themselves in
//   exact integer arithmetic; rings crossing +-180 degrees are not supported by them.
//
// Statuses
//   Every int32_t status is 0 for success and negative for failure, and a failing call leaves its outputs
//   untouched, with one exception: geoMergeMBRs with no valid rectangle writes the all-zero rectangle
//   (see there). No exception leaves a Sarnex function.
//
// Thread safety: every function may be called from any thread; GeoCoord's counter is atomic.
#pragma once

#include <plat/base/wintypes.h>

#include <cstdint>

#define SARNEX_API __attribute__((visibility("default")))

// ---- Points and rectangles --------------------------------------------------------------------------

struct geoPoint {
  uint32_t x;
  uint32_t y;
};

// (p1.x, p1.y) is the west/north corner, (p2.x, p2.y) the east/south one. A rectangle is ordered when
// x1 <= x2 and y1 <= y2; a point has equal corners.
struct geoRect {
  geoPoint p1;
  geoPoint p2;
};

// The point class of the road network overlay: x and y packed, and a third value carried along (-1 when
// unset, 0 for points added through the interface). Equality compares x and y only; ordering is by y,
// then x (both unsigned). The third value is never compared.
struct GP {
  uint32_t x = 0;
  uint32_t y = 0;
  int32_t tag = -1;
};
inline bool operator==(const GP& a, const GP& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const GP& a, const GP& b) { return !(a == b); }
inline bool operator<(const GP& a, const GP& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

inline bool operator==(const geoPoint& a, const geoPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const geoPoint& a, const geoPoint& b) { return !(a == b); }

inline constexpr double GEO_UNITS_PER_DEGREE = 8388608.0;  // 2^23
inline constexpr uint32_t GEO_WORLD_MIN_X = 0x26000000u;   // 180 W
inline constexpr uint32_t GEO_WORLD_MAX_X = 0xD9FFFFFFu;   // last unit west of 180 E
inline constexpr uint32_t GEO_WORLD_MIN_Y = 0x53000000u;   // 90 N
inline constexpr uint32_t GEO_WORLD_MAX_Y = 0xAD000000u;   // 90 S

// Degrees to packed: latitude clamped to [-90, 90], longitude wrapped into [-180, 180), then rounded
// with floor(v + 0.5). Negative (out untouched) for a non-finite value or a null `out`.
SARNEX_API int32_t geoPointFromDegrees(double latitude, double longitude, geoPoint* out);
// Packed to degrees: latitude in [-90, 90] (y outside the world range reads as the pole), longitude in
// [-180, 180) (x wraps modulo 360 degrees).
SARNEX_API double geoPointLatitude(const geoPoint& p);
SARNEX_API double geoPointLongitude(const geoPoint& p);
// TRUE when the rectangle is ordered and both corners lie in the world range. The all-zero rectangle
// fails this test.
SARNEX_API BOOL geoRectIsValid(const geoRect& r);

// ---- Units ------------------------------------------------------------------------------------------

enum GEO_UNIT_SYSTEM : int32_t {
  GEO_SYS_METRIC = 0,         // kilometres, metre heights, km/h
  GEO_SYS_US = 1,             // miles, feet heights, mph
  GEO_SYS_NAUTICAL = 2,       // nautical miles, metre heights, knots
  GEO_SYS_NAUTICAL_FEET = 3,  // nautical miles, feet heights, knots
};
enum GEO_UNIT_DISTANCE : int32_t {
  GEO_KILOMETERS = 0,
  GEO_METERS = 1,
  GEO_MILES = 2,
  GEO_FEET = 3,
  GEO_NAUTICAL_MILES = 4,
};
enum GEO_UNIT_VELOCITY : int32_t {
  GEO_KPH = 0,
  GEO_MPH = 1,
  GEO_KNOTS = 2,
};
typedef int32_t GEO_DATUM;  // 0..55; 0 = WGS 84 (the only datum computed; others are carried)

// TRUE for unit systems 0..3.
SARNEX_API BOOL GeoUnits_ValidSystem(int32_t system);
// 0 -> km, 1 -> miles, 2 and 3 -> nautical miles, any other -> km.
SARNEX_API GEO_UNIT_DISTANCE GeoUnits_DefUnitFromSys(int32_t system);
// 0 -> km/h, 1 -> mph, 2 and 3 -> knots, any other -> km/h.
SARNEX_API GEO_UNIT_VELOCITY GeoUnits_DefVelUnitFromSys(int32_t system);
// Exact international factors: 1 mi = 1.609344 km, 1 nmi = 1.852 km, 1 ft = 0.3048 m. An unknown unit
// code on either side answers 0.0.
SARNEX_API double GeoUnits_ConvertDistance(double value, GEO_UNIT_DISTANCE from, GEO_UNIT_DISTANCE to);
SARNEX_API double GeoUnits_ConvertVelocity(double value, GEO_UNIT_VELOCITY from, GEO_UNIT_VELOCITY to);
// The smallest prime strictly greater than n (360 -> 367); at or above the largest 32-bit prime
// (4294967291) answers that prime.
SARNEX_API uint32_t GeoUnits_NextPrimeAbove(uint32_t n);

// ---- Geodesy ----------------------------------------------------------------------------------------

// Geodesic distance in kilometres.
SARNEX_API double geoDistance(const geoPoint& a, const geoPoint& b);

// Initial geodesic azimuth from `from` to `to`, clockwise from true north: in [0, 360) degrees when
// `degrees` is non-zero, in [0, 2 pi) radians when it is 0. Equal points answer 0.
SARNEX_API double geoBearing(const geoPoint& from, const geoPoint& to, int32_t degrees = 1);

// The point `distanceKm` along the geodesic leaving `from` at `bearing` (degrees when `degrees` is
// non-zero, radians when 0; a negative distance goes backwards). Negative for a non-finite bearing or
// distance or a null `out`.
SARNEX_API int32_t geoTargetPoint(const geoPoint& from, double bearing, double distanceKm, geoPoint* out,
                                  int32_t degrees = 1);

// Distance in km from `p` to the polyline of `count` points (geodesic segments). `count` 1 measures to
// the one point; `count` 2 is one segment.
// - `*nearest` (optional) is the nearest point of the line, packed; when the foot of the perpendicular
//   falls at or beyond an end of a segment it is that end point bit for bit. The distance returned
//   equals geoDistance(p, *nearest), and never exceeds the distance to any point of the line.
// - `*segment` (optional): segment k joins points k - 1 and k (k = 1 .. count - 1); 0 for a one-point
//   line. Of segments at equal distance the first wins.
// - With no points (count < 1 or a null line) the answer is the largest double and the outputs are
//   untouched.
SARNEX_API double geoDistanceToLine(const geoPoint& p, const geoPoint* line, int32_t count, geoPoint* nearest,
                                    int32_t* segment);

// The same measure between a one-point "polygon" and a line. `closed` non-zero adds the closing segment
// from the last point back to the first, numbered `lineCount`. Only polyCount 1 is supported: any other
// count, a line without points or a null output answers negative with the outputs untouched.
SARNEX_API int32_t geoPolyAndLineProximity(const geoPoint* poly, int32_t polyCount, const geoPoint* line,
                                           int32_t lineCount, int32_t closed, double* distanceKm,
                                           int32_t* segment, geoPoint* nearest);

// Geodesic area (GeographicLib PolygonArea, edges are geodesics) in square units of `unit`, always >= 0
// whatever the ring's orientation. The rectangle form measures the quadrilateral of its four corners.
// Fewer than 3 ring points, a null ring or an unknown unit answer 0.0. A closing point equal to the
// first may be given or left out.
SARNEX_API double geoArea(const geoRect& r, GEO_UNIT_DISTANCE unit);
SARNEX_API double geoArea(const geoPoint* ring, int32_t count, GEO_UNIT_DISTANCE unit);

// Planar point in ring on the packed values (crossing number, exact integer arithmetic): a point on an
// edge or a vertex is inside. Fewer than 3 points or a null ring answer FALSE.
SARNEX_API BOOL geoPtInPolyPlanar(const geoPoint& pt, const geoPoint* ring, int32_t count);

// Point in a closed ring with a tolerance in kilometres, measured geodesically to the ring's boundary:
//   tolerance 0: the planar test above (boundary inside);
//   tolerance < 0: points outside but within |tolerance| of the boundary also count as inside;
//   tolerance > 0: points inside but within tolerance of the boundary count as outside.
// A non-finite tolerance is read as 0.
SARNEX_API BOOL geoPtInPoly(const geoPoint& pt, const geoPoint* ring, int32_t count, double toleranceKm);

// TRUE when two closed rings (3 points or more each) share any area: an edge of one meets an edge of the
// other (touching counts), or one lies inside the other.
SARNEX_API BOOL geoOverlappingPolys(const geoPoint* a, int32_t na, const geoPoint* b, int32_t nb);

// A point strictly inside the ring (not on its boundary): the area centroid when that lies strictly
// inside, else the middle of the widest inside run of the horizontal line through the centroid (other
// lines are tried when that one has no usable run). FALSE, `out` untouched, for fewer than 3 points, a
// ring of zero area or when no such point exists at packed resolution.
SARNEX_API BOOL polyTagPoint(const geoPoint* ring, int32_t count, geoPoint* out);

// An ordered rectangle containing every point within `radiusKm` (finite, >= 0) of `centre`. When the
// circle reaches a pole the rectangle spans every longitude. `clip` non-zero cuts the rectangle to the
// world range (x1 <= x2 always); `clip` 0 wraps longitudes into the world range instead, so a rectangle
// across +-180 degrees comes back with x1 > x2 (the caller splits it).
SARNEX_API int32_t geoPointMBR(const geoPoint& centre, double radiusKm, geoRect* out, int32_t clip = 1);

// `*out` = the bounding box of the valid rectangles (geoRectIsValid) among `rects`; 0 when at least one
// was merged. With none (count < 1, a null array or no valid rectangle) `*out` becomes the all-zero
// rectangle, which fails every world-range test, and the answer is negative: the one exception to
// "outputs untouched on failure". A null `out` answers negative.
SARNEX_API int32_t geoMergeMBRs(const geoRect* rects, int32_t count, geoRect* out);

// Moves every side outward by `distanceKm` (inward when negative): the north and south sides along the
// meridian, the east and west sides by the largest longitude span of that distance at the most poleward
// latitude of the outer rectangle (the result when growing, the input when shrinking), so that growing by
// +d and then shrinking by -d gives the input back within a packed unit, and every point within d of the
// input lies in the grown rectangle. The result is clipped to the world range. Fails (negative,
// rectangle unchanged) for an invalid input, a non-finite distance or a result that would be inverted.
SARNEX_API int32_t geoExpandMBR(geoRect* r, double distanceKm);

// Bounding box of the packed points; the all-zero rectangle for no points (count < 1 or null).
SARNEX_API geoRect geoLineSingleMBR(const geoPoint* pts, int32_t count);

// Corridor boxes of a line: one per segment (one for a one-point line), each the box of the segment's
// geodesic (its endpoints, and the geodesic's vertex latitude where the segment passes it) grown by
// `widthKm` as geoExpandMBR grows. Every point within `widthKm` of the line lies in some box. Returns the
// number of boxes the line needs (count - 1, or 1) and fills min(that, capacity) of them; with `boxes`
// null only the count is returned. Negative for a null line, count < 1, or a negative or non-finite
// width. Segments are taken in packed x order (a segment across +-180 degrees is not split).
SARNEX_API int32_t geoLineMBR(const geoPoint* line, int32_t count, double widthKm, geoRect* boxes,
                              int32_t capacity);

// Coordinate-system tables. The stand-in needs none: Init records the folder and counts, answering TRUE
// for any non-null folder (FALSE for null); Close undoes one Init and tolerates extra calls.
class SARNEX_API GeoCoord {
 public:
  static BOOL InitCoordSystem(const char* folder);
  static void CloseCoordSystem();
  static int32_t InitCount();  // how many Inits are open (for tests)
};
