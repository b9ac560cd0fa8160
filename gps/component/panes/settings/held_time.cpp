/*
 * Turns a month/day/year text and an hour:minute:second text into checked fields, and those into a
 * UTC DATE. The texts are split into numbers, a short year is widened, and plat::DateFromFields
 * decides whether the fields name a real moment. The conversion to UTC then subtracts either a
 * table zone's offset or the computer's own.
 */
#include <gps/component/panes/held_time.h>

#include <plat/sys/clock.h>
#include <plat/sys/systime.h>

#include <cstring>
#include <limits>

namespace gps::component {

namespace {
int32_t SaturatingAtoi(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  // The limit is 2147483648, one more than int32_t can hold, so that the lowest negative number
  // still fits. Digits after the limit is reached are skipped, which keeps the int64_t from
  // overflowing. "2147483648" gives 2147483647, and "-2147483648" gives itself.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (value < kLimit) value = value * 10 + (*p - '0');
  if (value > kLimit) value = kLimit;
  if (negative) return static_cast<int32_t>(-value);
  return value >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

constexpr int64_t kSecondsPerDay = 86'400;
}  // namespace

// A part that is absent stays -1, but a separator with nothing after it reads as 0: "5/6" gives 5,
// 6, -1 and "5/" gives 5, 0, -1. A null text gives three times -1.
std::array<int32_t, 3> ReadHeldParts(const char* text, char separator) {
  std::array<int32_t, 3> parts{-1, -1, -1};
  if (!text) return parts;
  const char* p = text;
  for (size_t i = 0; i < parts.size() && p; ++i) {
    parts[i] = SaturatingAtoi(p);
    p = std::strchr(p, separator);
    if (p) ++p;
  }
  return parts;
}

// 79 becomes 2079 and 80 becomes 1980. Negative years pass unchanged, so the -1 of a missing year
// survives.
int32_t WidenHeldYear(int32_t year) {
  if (year < 0 || year >= 100) return year;
  return year < 80 ? 2000 + year : 1900 + year;
}

bool ReadHeldDateTime(const char* date, const char* time, HeldFields* out) {
  const std::array<int32_t, 3> d = ReadHeldParts(date, '/');
  std::array<int32_t, 3> t = ReadHeldParts(time, ':');
  // A missing second counts as 0 (a missing minute stays missing).
  if (time && t[1] != -1 && std::strchr(std::strchr(time, ':') + 1, ':') == nullptr) t[2] = 0;
  // The text has the year last and the fields have it first: "3/4/25" gives year 2025, month 3,
  // day 4.
  HeldFields f{WidenHeldYear(d[2]), d[0], d[1], t[0], t[1], t[2]};
  DATE check = 0;
  if (!plat::DateFromFields(f.year, f.month, f.day, f.hour, f.minute, f.second, &check)) return false;
  if (out) *out = f;
  return true;
}

bool HeldTimeToUtc(const char* date, const char* time, int32_t zone, int32_t dst, DATE* out) {
  HeldFields f{};
  if (!ReadHeldDateTime(date, time, &f)) return false;
  const int64_t local =
      plat::DaysFromCivil(f.year, f.month, f.day) * kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
  int64_t utc = 0;
  if (zone >= 0 && zone < kZoneCount) {
    // dst counts only for zones from the table. With hours -5 and dst set the offset is -4, so
    // 10:00 local becomes 14:00 UTC.
    const int64_t hours = ZoneTable()[static_cast<size_t>(zone)].hours + (dst ? 1 : 0);
    utc = local - hours * 3600;
  } else {
    // The computer's offset at the instant the held local time names (taken twice, so a time just past
    // a change of offset finds the offset that applies to it).
    const int64_t first = local - plat::LocalOffsetSeconds(local);
    utc = local - plat::LocalOffsetSeconds(first);
  }
  // Rounds down for times before day 0 too. For utc -1 this gives day -1 and second 86399, where
  // plain division would give day 0 and second -1.
  const int64_t days = utc >= 0 ? utc / kSecondsPerDay : (utc - (kSecondsPerDay - 1)) / kSecondsPerDay;
  const int64_t second_of_day = utc - days * kSecondsPerDay;
  int32_t y = 0, m = 0, dd = 0;
  plat::CivilFromDays(days, &y, &m, &dd);
  DATE result = 0;
  if (!plat::DateFromFields(y, m, dd, static_cast<int32_t>(second_of_day / 3600),
                            static_cast<int32_t>(second_of_day / 60 % 60), static_cast<int32_t>(second_of_day % 60),
                            &result))
    return false;
  if (out) *out = result;
  return true;
}

DATE CurrentUtcDate() {
  SYSTEMTIME st{};
  ::GetSystemTime(&st);
  DATE result = 0;
  plat::DateFromFields(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, &result);
  return result;
}

}  // namespace gps::component
