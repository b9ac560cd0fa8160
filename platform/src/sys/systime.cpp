/*
 * Converts between calendar fields, Unix milliseconds, FILETIME and OLE DATE values. The
 * conversions meet in a day count from 1970-01-01: DaysFromCivil() and CivilFromDays() translate
 * it to and from year, month and day, and the other forms add their own epoch shift and time of
 * day. Times before 1970 are split with floor division so that the time of day stays non-negative.
 * The Windows-style functions at the end wrap these helpers, and local time rests on the C
 * library's zone data.
 */
#include <plat/sys/systime.h>

#include <plat/base/winerror.h>
#include <plat/sys/clock.h>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace plat {

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Days from 1970-01-01 back to the day the OLE DATE counts from (1899-12-30).
constexpr int64_t kDateEpochDays = -25'569;
constexpr int64_t kMinDateDay = -657'434;    // 0100-01-01
constexpr int64_t kMaxDateDay = 2'958'465;   // 9999-12-31

// Rounds down where C++ division rounds toward zero: -1 ms divided by a day gives day -1, not 0,
// which leaves 86,399,999 ms as the time of that day.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool time_fields_ok(int32_t hour, int32_t minute, int32_t second) {
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

bool date_fields_ok(int32_t year, int32_t month, int32_t day) {
  return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// Nothing is checked here: ms_of_day must lie in [0, 86,400,000) and the year must fit a WORD.
SYSTEMTIME fields_from_days_and_ms(int64_t days, int64_t ms_of_day) {
  int32_t y = 0, m = 0, d = 0;
  CivilFromDays(days, &y, &m, &d);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>(DayOfWeekFromDays(days));
  st.wHour = static_cast<WORD>(ms_of_day / 3'600'000);
  st.wMinute = static_cast<WORD>(ms_of_day / 60'000 % 60);
  st.wSecond = static_cast<WORD>(ms_of_day / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(ms_of_day % 1000);
  return st;
}

// FILETIME as one 64-bit count of 100 ns units.
uint64_t filetime_units(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
FILETIME filetime_from_units(uint64_t units) {
  return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

}  // namespace

bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The civil-date algorithms count in 400-year eras of 146097 days, with years starting on March 1 so
// that the leap day falls at the end of the year.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day) {
  // January and February count to the year before. 1970-01-01 gives y = 1969, era 4, yoe 369, mp
  // 10, doy 306 and doe 135,080; 4 * 146,097 + 135,080 = 719,468, so the result is 0. The fields
  // must be valid already.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;                                      // [0, 399]
  const int64_t mp = (month + 9) % 12;                                    // March = 0
  // (153 * mp + 2) / 5 is the number of days before month mp: 0, 31, 61, 92 and so on.
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;                       // [0, 365]
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // [0, 146096]
  return era * 146'097 + doe - 719'468;
}

void CivilFromDays(int64_t days, int32_t* year, int32_t* month, int32_t* day) {
  const int64_t z = days + 719'468;
  const int64_t era = floor_div(z, 146'097);
  const int64_t doe = z - era * 146'097;                                  // [0, 146096]
  // Takes out the leap days before dividing by 365: one per 1,460 days, except at the centuries.
  // The last term covers the era's final day, which would otherwise open a year 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int32_t>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  *month = static_cast<int32_t>(m);
  *day = static_cast<int32_t>(d);
}

int32_t DayOfWeekFromDays(int64_t days) {
  // 1970-01-01 was a Thursday.
  int64_t w = (days + 4) % 7;
  // The remainder keeps the sign of its left side: day -5 gives -1, which becomes 6, a Saturday.
  return static_cast<int32_t>(w < 0 ? w + 7 : w);
}

// Times out of range are clamped, not refused: the result runs from 1601-01-01 to the last
// millisecond of 30827, the same years that UnixMsFromSystemTime() accepts.
SYSTEMTIME SystemTimeFromUnixMs(int64_t unix_ms) {
  const int64_t lo = (DaysFromCivil(1601, 1, 1)) * kMsPerDay;
  const int64_t hi = (DaysFromCivil(30828, 1, 1)) * kMsPerDay - 1;
  if (unix_ms < lo) unix_ms = lo;
  if (unix_ms > hi) unix_ms = hi;
  const int64_t days = floor_div(unix_ms, kMsPerDay);
  return fields_from_days_and_ms(days, unix_ms - days * kMsPerDay);
}

// Seconds east of UTC in force at the given instant, daylight saving included; 0 when the C
// library cannot convert it.
int64_t LocalOffsetSeconds(int64_t unix_seconds) {
  tzset();  // pick up a TZ changed since the last call
  time_t t = static_cast<time_t>(unix_seconds);
  struct tm local {};
  if (!localtime_r(&t, &local)) return 0;
  return static_cast<int64_t>(local.tm_gmtoff);
}

// Opposite in sign to LocalOffsetSeconds() and without daylight saving: a zone one hour east of
// UTC gives -60.
int32_t StandardOffsetMinutesWest() {
  tzset();
  return static_cast<int32_t>(timezone / 60);
}

SYSTEMTIME LocalSystemTimeFromUnixMs(int64_t unix_ms) {
  const int64_t secs = floor_div(unix_ms, 1000);
  return SystemTimeFromUnixMs(unix_ms + LocalOffsetSeconds(secs) * 1000);
}

// Leaves *out alone when a field is out of range. 1970-01-01 gives 25569; 1899-12-29 06:00 is day
// -1 with a fraction of 0.25 and so becomes -1.25, not -0.75.
bool DateFromFields(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                    DATE* out) {
  if (year < 100 || year > 9999 || !date_fields_ok(year, month, day) || !time_fields_ok(hour, minute, second))
    return false;
  const int64_t days = DaysFromCivil(year, month, day) - kDateEpochDays;
  const double frac = static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  // OLE rule: before day 0 the fraction is still the time of the (negative) day.
  *out = days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
  return true;
}

bool FieldsFromDate(DATE date, DateFields* out) {
  // This rough range test comes first because casting a huge double to int64_t is undefined. The
  // exact test must wait for the rounding, which may carry into a day past the end.
  if (!(date > kMinDate - 1.0 && date < kMaxDate + 1.0)) return false;  // also refuses NaN
  double whole = std::trunc(date);
  int64_t day = static_cast<int64_t>(whole);
  // The fraction counts forward within negative days too, hence fabs(): -1.25 gives day -1 and
  // 21,600 s, which is 06:00.
  int64_t secs = std::llround(std::fabs(date - whole) * kSecondsPerDay);
  if (secs >= kSecondsPerDay) {  // rounded up to the next midnight
    secs -= kSecondsPerDay;
    day += 1;
  }
  if (day < kMinDateDay || day > kMaxDateDay) return false;
  const int64_t unix_days = day + kDateEpochDays;
  DateFields f;
  CivilFromDays(unix_days, &f.year, &f.month, &f.day);
  f.hour = static_cast<int32_t>(secs / 3600);
  f.minute = static_cast<int32_t>(secs / 60 % 60);
  f.second = static_cast<int32_t>(secs % 60);
  f.day_of_week = DayOfWeekFromDays(unix_days);
  f.day_of_year = static_cast<int32_t>(unix_days - DaysFromCivil(f.year, 1, 1) + 1);
  *out = f;
  return true;
}

// Gives a value that can be compared and subtracted, which a negative DATE cannot: -1.25 is 06:00
// on day -1, three quarters of a day before day 0, so the result is -0.75.
double LinearFromDate(DATE date) {
  if (date >= 0.0) return date;
  const double whole = std::trunc(date);
  return whole + (whole - date);
}

// Needs floor(), not trunc(): -0.75 gives whole -1 and fraction 0.25, and so -1.25 again.
DATE DateFromLinear(double linear) {
  if (linear >= 0.0) return linear;
  const double whole = std::floor(linear);
  const double frac = linear - whole;
  // A whole negative day keeps its value; otherwise the fraction counts away from zero.
  return frac == 0.0 ? whole : whole - frac;
}

}  // namespace plat

namespace {

// wDayOfWeek is not looked at, so a wrong one does not make the time invalid.
bool system_time_ok(const SYSTEMTIME& st, int32_t min_year, int32_t max_year) {
  return st.wYear >= min_year && st.wYear <= max_year && plat::date_fields_ok(st.wYear, st.wMonth, st.wDay) &&
         plat::time_fields_ok(st.wHour, st.wMinute, st.wSecond) && st.wMilliseconds < 1000;
}

BOOL invalid_parameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

bool plat::UnixMsFromSystemTime(const SYSTEMTIME& st, int64_t* unix_ms) {
  if (!system_time_ok(st, 1601, 30827)) return false;
  const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
  *unix_ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60'000 + st.wSecond * 1000 + st.wMilliseconds;
  return true;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  int64_t unix_ms = 0;
  if (!st || !ft || !plat::UnixMsFromSystemTime(*st, &unix_ms)) return invalid_parameter();
  // The years 1601 to 30827 keep this count between 0 and the signed 64-bit limit, so the cast to
  // unsigned loses nothing.
  const int64_t units = (unix_ms + plat::kFileTimeEpochOffsetSeconds * 1000) * 10'000;
  *ft = plat::filetime_from_units(static_cast<uint64_t>(units));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (!ft || !st) return invalid_parameter();
  const uint64_t units = plat::filetime_units(*ft);
  // Counts with the top bit set are refused. The rest are non-negative, so plain / and % can split
  // them; units short of a millisecond are dropped.
  if (units >> 63) return invalid_parameter();
  const int64_t ms = static_cast<int64_t>(units / 10'000);
  const int64_t days = ms / plat::kMsPerDay;
  *st = plat::fields_from_days_and_ms(plat::DaysFromCivil(1601, 1, 1) + days, ms % plat::kMsPerDay);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return invalid_parameter();
  const uint64_t units = plat::filetime_units(*utc);
  const int64_t unix_seconds =
      static_cast<int64_t>(units / plat::kFileTimeUnitsPerSecond) - plat::kFileTimeEpochOffsetSeconds;
  const int64_t shift = plat::LocalOffsetSeconds(unix_seconds) * plat::kFileTimeUnitsPerSecond;
  // Refuses a shift that would take the count below zero. A negative shift is added as an unsigned
  // number, which wraps around to the right difference.
  if ((shift < 0 && units < static_cast<uint64_t>(-shift)) || (units >> 63)) return invalid_parameter();
  *local = plat::filetime_from_units(units + static_cast<uint64_t>(shift));
  return TRUE;
}

// Unlike the FILETIME calls, a failure sets no last error here. Milliseconds are not carried into
// the DATE.
INT SystemTimeToVariantTime(const SYSTEMTIME* st, DATE* out) {
  if (!st || !out) return FALSE;
  return plat::DateFromFields(st->wYear, st->wMonth, st->wDay, st->wHour, st->wMinute, st->wSecond, out) ? TRUE
                                                                                                          : FALSE;
}

INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* st) {
  plat::DateFields f;
  if (!st || !plat::FieldsFromDate(date, &f)) return FALSE;
  *st = SYSTEMTIME{static_cast<WORD>(f.year),   static_cast<WORD>(f.month),  static_cast<WORD>(f.day_of_week),
                   static_cast<WORD>(f.day),    static_cast<WORD>(f.hour),   static_cast<WORD>(f.minute),
                   static_cast<WORD>(f.second), 0};
  return TRUE;
}

// buf must hold 9 bytes. Modulo 100 keeps each field at two digits, so eight characters and the
// terminator fit; the year 2024 shows as 24.
char* _strdate(char* buf) {
  const SYSTEMTIME st = plat::LocalSystemTimeFromUnixMs(plat::UtcNowMs());
  std::snprintf(buf, 9, "%02u/%02u/%02u", st.wMonth % 100u, st.wDay % 100u, st.wYear % 100u);
  return buf;
}

// Needs the same 9 bytes as _strdate().
char* _strtime(char* buf) {
  const SYSTEMTIME st = plat::LocalSystemTimeFromUnixMs(plat::UtcNowMs());
  std::snprintf(buf, 9, "%02u:%02u:%02u", st.wHour % 100u, st.wMinute % 100u, st.wSecond % 100u);
  return buf;
}
