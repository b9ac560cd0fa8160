// The drive time of a route or a route step as the Radar shows it.
#pragma once

#include <plat/mfc/cstring.h>

#include <cstdint>

namespace lumera {

// "" for 0 or less; "less than 1 min" below a minute; "N min" below an hour; "H hr N min" from an hour.
// Minutes are rounded in whole seconds, a half minute up ((s + 30) / 60 of the seconds below the hour),
// so 89 s reads "1 min", 90 s "2 min" and 3599 s "60 min"; in the hour form a rounded 60 carries into
// the hour (7170 s reads "2 hr 0 min").
CString FormatDriveTime(int32_t seconds);

}  // namespace lumera
