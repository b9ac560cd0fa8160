// Host routes made by hand for the report's tests: every field given, so that tests can expect exact
// values from the container stand-in.
#pragma once

#include <host/route_list.h>

namespace host::testing {

// Route "Trip", calculated: stops Start, Middle (a stay of 600 s, note "coffee") and End; two legs: leg
// 0 the steps "A Street" (2 km, 120 s) and "B Road" (3 km, 180 s), leg 1 the step "C Lane" (4 km, 240 s).
// The shape runs east along y = 0x6B000000 from x = 0x7F000000, 0x10000 per point, two segments per step
// (shape points 0-2, 2-4, 4-6; the stops at points 0, 4 and 6). Created at 1,000,000 s, changed at
// 1,000,500 s.
Route GoldenHostRoute();

// The same stops, not calculated (a waypoint list).
Route UncalculatedHostRoute();

}  // namespace host::testing
