// The start time the Settings pane gives the receiver: the held date ("MM/DD/YY") and time ("HH:MM:SS")
// of the Date/Time sub-dialog, in a zone of its table, turned into a UTC DATE.
//
// Decisions:
//  - Parts are read one after another, each from the start of the text or after a separator, as atoi
//    reads them but saturating at the int32_t range (so a long digit run never wraps into range); a part
//    that is missing stays -1, except a missing second, which counts as 0 ("12:30" is 12:30:00).
//  - Years below 100 widen with the pivot 80: 00-79 are 2000-2079, 80-99 are 1980-1999. Larger years are
//    taken as they are; a valid date has a year of 100-9999 and the Gregorian leap rule.
//  - UTC = held local time - (zone hours + (dst ? 1 : 0)) hours, on calendar fields, whatever the
//    computer's own zone. A zone index outside the table (0-24) means the computer's own offset at the held
//    time, its daylight saving included; dst is then not added.
#pragma once

#include <plat/base/wintypes.h>

#include <array>
#include <cstdint>

namespace gps::component {

struct ZoneRow {
  const char* name;
  const char* abbreviation;
  int32_t hours;  // offset from UTC, negative west of Greenwich
};
inline constexpr int32_t kZoneCount = 25;
const std::array<ZoneRow, kZoneCount>& ZoneTable();
// The row whose offset is `minutes_west` standard minutes west of UTC; -1 when no row has it.
int32_t ZoneRowForMinutesWest(int32_t minutes_west);

// Up to three parts of `text` separated by `separator`, each read as a saturating atoi; -1 when missing.
std::array<int32_t, 3> ReadHeldParts(const char* text, char separator);
int32_t WidenHeldYear(int32_t year);

struct HeldFields {
  int32_t year, month, day, hour, minute, second;
};
// The held date and time read and widened; false when they form no valid calendar date and time.
bool ReadHeldDateTime(const char* date, const char* time, HeldFields* out);
// The held date and time in zone row `zone` (with `dst`) as a UTC DATE; false when they are not valid or
// the result leaves the DATE range.
bool HeldTimeToUtc(const char* date, const char* time, int32_t zone, int32_t dst, DATE* out);
// The clock's current UTC time as a DATE (to the second).
DATE CurrentUtcDate();

}  // namespace gps::component
