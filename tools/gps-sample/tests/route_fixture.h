// A small hand-made route for the capture tests: an L north, then east, near 47 N 8 E.
//   points 0-2: 400 m north ("North Road", 40 s: 36 km/h)
//   points 2-4: 607 m east ("East Road", 43 s for its 645 m: 54 km/h); the 38 m from point 4 to point 5
//               belong to no step's shape and count in East Road's distance (as a ferry or a junction
//               between two steps does in qvhost's routes)
//   points 5-6: 38 m of 0 s ("Quick Lane": passed in no time)
//   point 6:    the arrival, 0 m and 0 s
// The first step carries the other members qvhost prints, which the reader skips.
#pragma once

#include <gps_sample/drive_capture.h>

#include <sarnex/sarnex.h>

#include <string>
#include <vector>

namespace capture_testing {

inline const char kRouteJson[] =
    "{\"status\": 0, \"steps\": ["
    "{\"name\": \"North Road\", \"metres\": 400, \"seconds\": 40, \"heading\": \"north\", \"class\": 3, "
    "\"kind\": 0, \"point\": [47.0000000, 8.0000000], \"attribute\": 71, \"attribute2\": 0, \"reference\": -1, "
    "\"elapsed_seconds\": 0, \"elapsed_metres\": 0, \"shape_start\": 0, \"shape_end\": 2}, "
    "{\"name\": \"East Road\", \"metres\": 645, \"seconds\": 43, \"shape_start\": 2, \"shape_end\": 4}, "
    "{\"name\": \"Quick Lane\", \"metres\": 38, \"seconds\": 0, \"shape_start\": 5, \"shape_end\": 6}, "
    "{\"name\": \"Arrival\", \"metres\": 0, \"seconds\": 0, \"shape_start\": 6, \"shape_end\": 6}], "
    "\"metres\": 1083, \"seconds\": 83, \"shape\": ["
    "[47.0000000, 8.0000000], [47.0018000, 8.0000000], [47.0036000, 8.0000000], [47.0036000, 8.0040000], "
    "[47.0036000, 8.0080000], [47.0036000, 8.0085000], [47.0036000, 8.0090000]]}\n";

// The stop: about 230 m west of the middle of North Road.
inline constexpr double kStopLat = 47.0010, kStopLon = 7.9970;

inline gps_sample::Route FixtureRoute() {
  gps_sample::Route r;
  std::string why;
  gps_sample::ParseRouteJson(kRouteJson, "fixture", &r, &why);
  return r;
}

inline geoPoint Packed(double lat, double lon) {
  geoPoint p{};
  geoPointFromDegrees(lat, lon, &p);
  return p;
}

inline std::vector<geoPoint> PackedShape(const gps_sample::Route& r) {
  std::vector<geoPoint> out;
  for (const gps_sample::RoutePoint& p : r.shape) out.push_back(Packed(p.lat, p.lon));
  return out;
}

}  // namespace capture_testing
