// The order of the Radar's destinations and the texts its run builds for them.
//
// Order: a strict weak ordering on a key per record, applied with a stable sort: routed records first;
// then the drive time (0 for every record that is not routed); then the distance in whole thousandths of
// a metre (a distance that is not finite or is negative sorts after every other); then the feature code;
// then the name by the case-insensitive Windows-1252 collation.
#pragma once

#include <plat/mfc/cstring.h>
#include <typelibs/lumera/radar_destination.h>

#include <cstdint>
#include <vector>

namespace lumera {

struct RadarOrderKey {
  bool unrouted = false;
  int32_t time = 0;
  bool distanceUnusable = false;  // not finite, or negative
  int64_t thousandths = 0;        // of a metre, saturated
  uint32_t featureCode = 0;
  const CString* name = nullptr;
};
RadarOrderKey MakeRadarOrderKey(const RadarDestination& d);
bool RadarKeyBefore(const RadarOrderKey& a, const RadarOrderKey& b);
bool RadarDestinationBefore(const RadarDestination& a, const RadarDestination& b);
// Sorts the list (null entries last, in their order).
void SortRadarDestinations(std::vector<RadarDestination*>& list);

// The single direction line of a destination without a route: "<i>Detailed routing directions not
// available.</i>  Destination is <b>" (or "Exit is <b>") + the distance text + " " + the full compass
// name of the bearing + ".</b>".
CString DirectLine(bool isExit, const CString& distanceText, double bearing);

}  // namespace lumera
