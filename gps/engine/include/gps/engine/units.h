// The engine's unit factors: the receivers' readers (operations.cpp) convert metric values into the
// manager's units with the first three, the track log (track_log.cpp) its stored statute values with the
// last three. Speed unit codes: 0 km/h, 1 mph, 2 knots.
#pragma once

namespace gps {

inline constexpr double kFeetPerMetre = 3.28083989502;
inline constexpr double kMphPerKmh = 0.621;
inline constexpr double kKnotsPerKmh = 0.5399568034557235;
inline constexpr double kMetresPerFoot = 0.30479999999936114;
inline constexpr double kKmhPerMph = 1.6103059581320451;
inline constexpr double kKnotsPerMph = 0.8694956577386853;

// A speed in the unit `units` (0 km/h, 1 mph, 2 knots) in knots; another code counts as km/h.
inline double SpeedToKnots(double speed, int units) {
  if (units == 2) return speed;
  if (units == 1) return speed * kKnotsPerMph;
  return speed * kKnotsPerKmh;
}

}  // namespace gps
