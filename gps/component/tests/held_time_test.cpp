// The start time given to the receiver: held date and time, zone row and daylight saving to UTC, the same
// on every computer zone; the parts' reading and the year's widening.
#include <gps/component/panes/held_time.h>

#include <plat/sys/systime.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace gps::component::testing {
namespace {

// The zone is process-wide state, and tzset makes the C library read the changed variable. The
// destructor sets UTC rather than the value found before, so these objects must not be nested.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTz() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// A date that cannot be split into fields becomes the word "invalid", so a mismatch shows up
// readably in the failure text.
std::string Text(DATE d) {
  plat::DateFields f{};
  if (!plat::FieldsFromDate(d, &f)) return "invalid";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute, f.second);
  return buf;
}

// A false return becomes "refused", which lets refusals and converted times share one expected
// column in the tables.
std::string Convert(const char* date, const char* time, int32_t zone, int32_t dst) {
  DATE d = 0;
  return HeldTimeToUtc(date, time, zone, dst, &d) ? Text(d) : "refused";
}

// POSIX zone strings count hours west of Greenwich as positive: EST5 is UTC-5 and IST-5:30 is
// UTC+5:30. The set mixes zones with and without daylight saving, a half-hour offset and both
// hemispheres.
constexpr const char* kZones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "IST-5:30", "NZST-12NZDT,M9.5.0,M4.1.0/3"};

TEST(HeldTime, TheHeldTimeInAZoneRowGivesTheSameUtcOnEveryComputer) {
  // For row 0, UTC-5, noon becomes 12 + 5 = 17:00, and the daylight flag takes one hour off,
  // giving 16:00. The month 4294967297 is 2^32 + 1: cut to 32 bits it would turn into a valid
  // January, so it must saturate and be refused.
  const struct {
    const char* date;
    const char* time;
    int32_t zone, dst;
    const char* utc;
  } cases[] = {
      {"12/31/99", "12:00:00", 0, 0, "1999-12-31 17:00:00"},  // zone -5 without daylight saving
      {"12/31/99", "12:00:00", 0, 1, "1999-12-31 16:00:00"},  // and with it: one hour, not two
      {"12/31/99", "22:00:00", 0, 0, "2000-01-01 03:00:00"},  // across the year
      {"01/01/05", "12:00:00", 20, 0, "2005-01-01 12:00:00"},
      {"07/04/24", "09:30:15", 11, 0, "2024-07-04 00:30:15"},  // Tokyo, +9
      {"03/01/24", "01:00:00", 8, 0, "2024-02-29 13:00:00"},   // Fiji, +12, back into a leap day
      {"02/29/2100", "12:00:00", 0, 0, "refused"},            // not a leap year
      {"02/29/2000", "12:00:00", 20, 0, "2000-02-29 12:00:00"},
      {"13/01/05", "12:00:00", 0, 0, "refused"},
      {"01/01/05", "24:00:00", 0, 0, "refused"},
      {"99999999999/1/01", "12:00:00", 0, 0, "refused"},  // saturates, never wraps into range
      {"4294967297/1/01", "12:00:00", 0, 0, "refused"},
      {"01/01", "12:00:00", 0, 0, "refused"},  // a missing year
      {"01/01/05", "12:30", 20, 0, "2005-01-01 12:30:00"},  // a missing second counts as 0
      {"01/01/05", "12", 20, 0, "refused"},                 // a missing minute does not
      {"", "", 0, 0, "refused"},
  };
  // The whole table runs again under each computer zone with the same expected results, so any use
  // of the local offset for a listed row would fail here.
  for (const char* tz : kZones) {
    ScopedTz scoped(tz);
    for (const auto& c : cases)
      EXPECT_EQ(Convert(c.date, c.time, c.zone, c.dst), c.utc) << tz << " " << c.date << " " << c.time << " zone "
                                                               << c.zone << " dst " << c.dst;
  }
}

TEST(HeldTime, AZoneOutsideTheTableTakesTheComputersOwnOffsetAndIgnoresDst) {
  const struct {
    const char* tz;
    const char* date;
    int32_t zone, dst;
    const char* utc;
  } cases[] = {
      {"IST-5:30", "01/15/24", -1, 0, "2024-01-15 06:30:00"},
      {"IST-5:30", "01/15/24", 99, 1, "2024-01-15 06:30:00"},
      {"EST5EDT,M3.2.0,M11.1.0", "01/15/24", -1, 0, "2024-01-15 17:00:00"},
      {"EST5EDT,M3.2.0,M11.1.0", "07/15/24", 25, 1, "2024-07-15 16:00:00"},  // its daylight saving included
      {"UTC0", "07/15/24", -7, 0, "2024-07-15 12:00:00"},
  };
  // Noon on 15 July in the Eastern zone is UTC-4 and gives 16:00; on 15 January it is UTC-5 and
  // gives 17:00. The dst value of 1 in the July and India rows must not shift the result further.
  for (const auto& c : cases) {
    ScopedTz scoped(c.tz);
    EXPECT_EQ(Convert(c.date, "12:00:00", c.zone, c.dst), c.utc) << c.tz << " zone " << c.zone;
  }
}

// A part that is absent reads as -1, while one that is present but empty reads as 0: "1/2" ends in
// -1, and "" gives 0, -1, -1. Text after the third part is ignored.
TEST(HeldTime, PartsAreReadAsAtoiReadsThemButSaturate) {
  const struct {
    const char* text;
    char separator;
    std::array<int32_t, 3> parts;
  } cases[] = {
      {"12/31/99", '/', {12, 31, 99}},
      {" 1/ 2/3x", '/', {1, 2, 3}},
      {"1/2", '/', {1, 2, -1}},
      {"", '/', {0, -1, -1}},
      {"99999999999/-99999999999/2147483648", '/', {2147483647, -2147483647 - 1, 2147483647}},
      {"10:20:30:40", ':', {10, 20, 30}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadHeldParts(c.text, c.separator), c.parts) << c.text;
  // Null has no parts at all, so even the first is -1, unlike the empty string above.
  EXPECT_EQ(ReadHeldParts(nullptr, '/'), (std::array<int32_t, 3>{-1, -1, -1}));
}

// 0 to 79 gain 2000 and 80 to 99 gain 1900; other values pass through unchanged. That includes -1,
// so a missing year stays recognisable.
TEST(HeldTime, TwoDigitYearsWidenWithThePivotEighty) {
  const struct {
    int32_t in, out;
  } cases[] = {{0, 2000}, {5, 2005}, {79, 2079}, {80, 1980}, {99, 1999}, {100, 100}, {2100, 2100}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(WidenHeldYear(c.in), c.out) << c.in;
}

TEST(HeldTime, CurrentTimeIsTheClocksUtcToTheSecond) {
  // In February this zone is on daylight time, 13 hours ahead, so local time would read 17:05:06
  // and a mix-up with UTC would show.
  ScopedTz scoped("NZST-12NZDT,M9.5.0,M4.1.0/3");
  plat::testing::VirtualClock clock;  // 2001-02-03 04:05:06 UTC
  EXPECT_EQ(Text(CurrentUtcDate()), "2001-02-03 04:05:06");
}

// Positive minutes lie west of Greenwich, so 300 is UTC-5, row 0. An offset without a row, such as
// -330, gives -1, which HeldTimeToUtc treats as the computer's own offset.
TEST(HeldTime, ZoneRowsForStandardOffsets) {
  const struct {
    int32_t minutes_west, row;
  } cases[] = {{300, 0}, {0, 20}, {-60, 19}, {-330, -1}, {720, 7}, {-720, 8}, {100000, -1}};
  for (const auto& c : cases) EXPECT_EQ(ZoneRowForMinutesWest(c.minutes_west), c.row) << c.minutes_west;
}

}  // namespace
}  // namespace gps::component::testing
