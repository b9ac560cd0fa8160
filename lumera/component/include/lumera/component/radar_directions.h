// The Radar's turn-by-turn lines of a calculated route: one line per route step with the manoeuvre, the
// road in bold, the step's compass direction, its drive time and its length.
#pragma once

#include <plat/mfc/cstring.h>
#include <typelibs/kelvarn/road_router.h>

#include <cstdint>
#include <vector>

namespace lumera {

// The 16-point compass sector of a bearing in degrees: k (1..15) for the first k with
// |bearing - 22.5 k| <= 11.25, otherwise 0 (north; also for a bearing that is not a number).
int32_t CompassSector(double bearing);

// A distance in kilometres in the default distance unit of the unit system, with full unit names and
// one decimal at most ("1.2 miles"); empty for a value that is not finite.
CString RadarDistanceText(double km, int32_t unitSystem);

// The manoeuvre text of a turn angle in degrees (0..360, clockwise from straight on) with the step's
// direction text and bold road: straight on within 5 degrees, turning back within 5 of 180, bearing
// within 45, turning otherwise; right below 180, left from it.
CString TurnTextForAngle(double angle, const CString& direction, const CString& road);

// The manoeuvre text of step `step` of the router's current route. Step 0 departs; a later step's turn
// is measured between the route's headings 0.1 (geoDistance units) before and after the step's first
// shape point. A shape point the router cannot give ends a walk as the end of the shape does; a step
// whose first or last shape point cannot be read gets an empty direction and, after step 0, the
// straight-on text.
CString BuildTurnInstruction(IQuorvelFramework_RoadRouter* router, int32_t step);

// The direction lines of the router's current route, one per step ("%s for %s (%s).\n": manoeuvre,
// drive time, length in the unit system's default unit, asked of the router in metres). The last line
// of an exit's route ends with string 360. Replaces *lines.
void BuildDirections(IQuorvelFramework_RoadRouter* router, bool isExit, int32_t unitSystem,
                     std::vector<CString>* lines);

}  // namespace lumera
