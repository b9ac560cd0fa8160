// Values of a route entry relative to the GPS position, as the report list's cells and the turn view
// show them. Each answers a text, a number (−1 with "Off Route") and whether the entry is the GPS
// position's entry; a missing leg or entry gives an empty text and −1.
//
// The GPS position is the container's answer to GetCurrentGPSTrackInfo: the leg and entry the vehicle is
// on, its distance (km; −1.0 off route) and time (s; −1 none) to the next entry. An entry is "before"
// the position when it lies in an earlier leg or earlier in the GPS leg. Without a position (leg −1)
// every entry lies after it.
#pragma once

#include <pellastor/route_model.h>

#include <plat/mfc/cstring.h>

#include <cstdint>

namespace pellastor {

struct GpsPosition {
  int32_t leg = -1;
  int32_t entry = -1;
  double distance = -1.0;
  LONG time = -1;
  int32_t list_row = -1;
};

struct RelativeValue {
  CString text;
  double number = -1.0;
  bool at_gps = false;
};

RelativeValue DistanceToTurn(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps, int32_t units);
RelativeValue DistanceToNextStopValue(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps,
                                      int32_t units);
RelativeValue TimeToTurn(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps);
RelativeValue TimeToNextStopValue(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps);

// To the end of leg L: with "GPS Track" off, the leg's distance (time) from the start plus its own;
// with it on, the entries from the GPS position to the end of leg L (0 when L lies before the GPS leg),
// the GPS entry counting with the GPS distance (time) to the next entry, and for time the stays of the
// points that start the legs after the GPS leg (stay bit set, stop bit clear).
double DistanceToEndOfLeg(const CRouteLine& r, int32_t leg, const GpsPosition& gps, bool gpsTrack);
int64_t TimeToEndOfLeg(const CRouteLine& r, int32_t leg, const GpsPosition& gps, bool gpsTrack);

}  // namespace pellastor
