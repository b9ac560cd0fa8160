// Geodesic areas through GeographicLib's PolygonArea.
#include "internal.h"

#include <GeographicLib/PolygonArea.hpp>

#include <cmath>

using namespace sarnex_detail;

namespace {

// Square metres per square unit; 0 for an unknown code.
double SquareMetresPerUnit(GEO_UNIT_DISTANCE unit) {
  const double metres = GeoUnits_ConvertDistance(1.0, unit, GEO_METERS);
  return metres * metres;
}

double RingSquareMetres(const geoPoint* ring, int32_t count) {
  // A closing point equal to the first adds nothing; leave it out.
  if (count > 3 && ring[count - 1] == ring[0]) --count;
  GeographicLib::PolygonArea polygon(Wgs84());
  for (int32_t i = 0; i < count; ++i) {
    const LatLon v = ToDegrees(ring[i]);
    polygon.AddPoint(v.lat, v.lon);
  }
  double perimeter = 0.0, area = 0.0;
  polygon.Compute(false, true, perimeter, area);
  return std::isfinite(area) ? std::fabs(area) : 0.0;
}

}  // namespace

double geoArea(const geoPoint* ring, int32_t count, GEO_UNIT_DISTANCE unit) {
  const double per_unit = SquareMetresPerUnit(unit);
  if (!ring || count < 3 || per_unit == 0.0) return 0.0;
  try {
    return RingSquareMetres(ring, count) / per_unit;
  } catch (...) {
    return 0.0;
  }
}

double geoArea(const geoRect& r, GEO_UNIT_DISTANCE unit) {
  const geoPoint corners[4] = {{r.p1.x, r.p1.y}, {r.p2.x, r.p1.y}, {r.p2.x, r.p2.y}, {r.p1.x, r.p2.y}};
  return geoArea(corners, 4, unit);
}
