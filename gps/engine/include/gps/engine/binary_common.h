// Field updates shared by the binary protocols (Garmin, NavCore, SiRF).
#pragma once

namespace gps {

struct CGpsDevice;

// Speed (km/h) from east and north in m/s; below 0.1 m/s in both, heading and variation 0; otherwise the
// heading 90 − atan2(north, east) in degrees in [0, 360), and the variation 0 unless `keepVariation`.
void SetVelocity(CGpsDevice& d, double east, double north, bool keepVariation);
// The date and time fields from a GPS week and time of week (seconds truncated); left alone when the time
// cannot be converted.
void SetGpsDateTime(CGpsDevice& d, double week, double timeOfWeek);

}  // namespace gps
