// Calendar conversions between the Windows time records: SYSTEMTIME (fields), FILETIME (100 ns units
// since 1601-01-01 00:00 UTC) and the OLE DATE (days since 1899-12-30 00:00, the fraction the time of
// day). The records themselves are in <plat/base/wintypes.h>.
//
// Calendar: the proleptic Gregorian calendar for every year, as Windows uses it.
//
// DATE: negative values follow the OLE rule: the integer part is the day and the absolute value of the
// fraction is the time of that day, so -1.25 is 1899-12-29 06:00 (not 1899-12-28 18:00). Valid DATEs lie
// from 0100-01-01 00:00:00 to 9999-12-31 23:59:59. Breaking a DATE into fields rounds to the nearest
// second (a value a hair before midnight is the next day at 00:00:00). Building a DATE checks every field:
// year 100-9999, month 1-12, day within the month, hour 0-23, minute 0-59, second 0-59.
//
// Local time comes from TZ through the C library (localtime_r, mktime); tests run with TZ=UTC.
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <cstdint>

namespace plat {

inline constexpr int64_t kFileTimeUnitsPerSecond = 10'000'000;
// Seconds between 1601-01-01 and 1970-01-01, both 00:00 UTC.
inline constexpr int64_t kFileTimeEpochOffsetSeconds = 11'644'473'600;
inline constexpr DATE kMinDate = -657434.0;  // 0100-01-01 00:00:00
inline constexpr DATE kMaxDate = 2958465.0 + 86399.0 / 86400.0;  // 9999-12-31 23:59:59

PLAT_API bool IsLeapYear(int32_t year);
PLAT_API int32_t DaysInMonth(int32_t year, int32_t month);  // 0 for a month outside 1-12
// Days since 1970-01-01 of a Gregorian date (month 1-12, day 1-31; not checked).
PLAT_API int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day);
PLAT_API void CivilFromDays(int64_t days, int32_t* year, int32_t* month, int32_t* day);
// 0 = Sunday ... 6 = Saturday.
PLAT_API int32_t DayOfWeekFromDays(int64_t days);

// UTC fields of a wall time in ms since 1970-01-01 (day of week filled in). The wall time must lie in
// years 1601-30827; outside it the result is clamped to the nearest end.
PLAT_API SYSTEMTIME SystemTimeFromUnixMs(int64_t unix_ms);
// Wall time in ms since 1970-01-01 of UTC fields (day of week ignored); false when a field is out of
// range (years 1601-30827, as SystemTimeToFileTime).
PLAT_API bool UnixMsFromSystemTime(const SYSTEMTIME& utc, int64_t* unix_ms);
// Local fields (TZ) of a wall time; the milliseconds carry over.
PLAT_API SYSTEMTIME LocalSystemTimeFromUnixMs(int64_t unix_ms);
// Offset of local time from UTC in seconds at a given instant (east positive).
PLAT_API int64_t LocalOffsetSeconds(int64_t unix_seconds);
// The zone's standard offset from UTC in minutes west (daylight saving time left out), from TZ.
PLAT_API int32_t StandardOffsetMinutesWest();

// The fields of a DATE, rounded to the nearest second.
struct DateFields {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t day_of_week = 0;  // 0 = Sunday
  int32_t day_of_year = 0;  // 1 = January 1
};
// Builds a DATE from fields, every field checked (see above); false when one is out of range.
PLAT_API bool DateFromFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second, DATE* out);
// Breaks a DATE into fields rounded to the nearest second; false outside the valid range or for NaN.
PLAT_API bool FieldsFromDate(DATE date, DateFields* out);
// A DATE on a straight time line (days since 1899-12-30, negative values before it) and back. Arithmetic
// and comparison of DATEs are done on this line, because the OLE rule makes the stored values of days
// before 1899-12-30 run backwards within a day.
PLAT_API double LinearFromDate(DATE date);
PLAT_API DATE DateFromLinear(double linear);

}  // namespace plat

// Fields to FILETIME: year 1601-30827 and every other field checked (day of week ignored); invalid
// fields answer FALSE with ERROR_INVALID_PARAMETER.
PLAT_API BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);
// FILETIME to fields (day of week filled in); a value of 2^63 or more answers FALSE with
// ERROR_INVALID_PARAMETER.
PLAT_API BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
// UTC FILETIME to local FILETIME, with the zone's offset at that instant.
PLAT_API BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// Fields to DATE: every field checked as above (milliseconds are ignored, as Windows ignores them);
// FALSE when one is out of range.
PLAT_API INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out);
// DATE to fields rounded to the nearest second (milliseconds 0); FALSE outside the valid range.
PLAT_API INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* st);

// Local date "MM/DD/YY" and time "HH:MM:SS" from the clock into a buffer of at least 9 bytes.
PLAT_API char* _strdate(char* buf);
PLAT_API char* _strtime(char* buf);
