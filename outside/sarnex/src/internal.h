// Shared helpers of the Sarnex sources: packed <-> degrees, and the one geodesic model.
#pragma once

#include <sarnex/sarnex.h>

#include <GeographicLib/Geodesic.hpp>

namespace sarnex_detail {

inline const GeographicLib::Geodesic& Wgs84() { return GeographicLib::Geodesic::WGS84(); }

struct LatLon {
  double lat;
  double lon;
};

LatLon ToDegrees(const geoPoint& p);
// Packs degrees that are known to be finite (clamp, wrap, round).
geoPoint FromDegrees(double lat, double lon);

// Largest longitude difference, in degrees, of any point within `km` of a point at latitude `lat`;
// 180 when a pole lies within that distance.
double MaxLongitudeSpan(double lat, double km);

}  // namespace sarnex_detail
