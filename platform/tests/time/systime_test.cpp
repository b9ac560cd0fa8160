// Conversions between SYSTEMTIME, FILETIME and DATE, and the local-time helpers.
#include <plat/base/winerror.h>
#include <plat/sys/clock.h>
#include <plat/sys/systime.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // no longer hold once the environment changes. tzset makes the C library read the new zone. TZ
  // belongs to the whole process, so tests using this must not overlap on several threads.
  explicit ScopedTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // A variable that was not set is removed again rather than set to empty text, which is a
  // different state.
  ~ScopedTimeZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    // Without this the C library could go on using the test's zone after the variable is back.
    tzset();
  }

 private:
  // Tells an unset TZ from one set to empty text; old_ looks the same for both.
  bool had_ = false;
  std::string old_;
};

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t units(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
// The inverse of units(): the first cast keeps the low 32 bits.
FILETIME filetime(uint64_t u) { return FILETIME{static_cast<DWORD>(u), static_cast<DWORD>(u >> 32)}; }

// Compares all eight members without stopping, so one failure shows every member that differs.
void expect_system_time(const SYSTEMTIME& st, const SYSTEMTIME& want) {
  EXPECT_EQ(st.wYear, want.wYear);
  EXPECT_EQ(st.wMonth, want.wMonth);
  EXPECT_EQ(st.wDayOfWeek, want.wDayOfWeek);
  EXPECT_EQ(st.wDay, want.wDay);
  EXPECT_EQ(st.wHour, want.wHour);
  EXPECT_EQ(st.wMinute, want.wMinute);
  EXPECT_EQ(st.wSecond, want.wSecond);
  EXPECT_EQ(st.wMilliseconds, want.wMilliseconds);
}

// FILETIME counts units of 100 ns from 1601-01-01, so that date gives 0 and 1970 gives the known
// constant. The round trip uses 123 ms to show that milliseconds survive in both directions.
TEST(FileTime, UnixEpochAndRoundTrip) {
  const SYSTEMTIME epoch{1970, 1, 4, 1, 0, 0, 0, 0};  // a Thursday
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
  EXPECT_EQ(units(ft), 116444736000000000ull);

  const SYSTEMTIME first{1601, 1, 1, 1, 0, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&first, &ft));
  EXPECT_EQ(units(ft), 0u);

  const SYSTEMTIME t{2005, 4, 6, 2, 13, 5, 9, 123};
  ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  expect_system_time(back, t);

  // The largest value Windows accepts.
  FILETIME last = filetime(0x7FFFFFFFFFFFFFFFull);
  ASSERT_TRUE(FileTimeToSystemTime(&last, &back));
  expect_system_time(back, SYSTEMTIME{30828, 9, 4, 14, 2, 48, 5, 477});
}

// Each row has one field out of range. Year 30828 is refused in this direction, although the test
// above gets a date in that year from the largest FILETIME.
TEST(FileTime, InvalidFieldsAreRefusedWithInvalidParameter) {
  const SYSTEMTIME bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2005, 0, 0, 1, 0, 0, 0, 0},
      {2005, 13, 0, 1, 0, 0, 0, 0},  {2005, 4, 0, 31, 0, 0, 0, 0},  {2001, 2, 0, 29, 0, 0, 0, 0},
      {2005, 4, 0, 0, 0, 0, 0, 0},   {2005, 4, 0, 2, 24, 0, 0, 0},  {2005, 4, 0, 2, 0, 60, 0, 0},
      {2005, 4, 0, 2, 0, 0, 60, 0},  {2005, 4, 0, 2, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& st : bad) {
    SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour << ":"
                                    << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds);
    // Clears the code left by the previous row, which would otherwise satisfy the check below.
    SetLastError(0);
    // Marker values that show whether a refused call wrote to its output.
    FILETIME ft{1, 2};
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ft.dwLowDateTime, 1u);  // untouched
  }
  SetLastError(0);
  // One more than the largest accepted value: the top bit is set.
  FILETIME too_big = filetime(0x8000000000000000ull);
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&too_big, &st));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTime, LocalFileTimeUsesTheZoneOffsetAtThatInstant) {
  // One hour is 3600 seconds of 10,000,000 units each.
  const FILETIME utc = filetime(116444736000000000ull + 3600ull * 10'000'000);  // 1970-01-01 01:00 UTC
  FILETIME local{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(units(local), units(utc));  // tests run with TZ=UTC
  {
    // EST5 is five hours behind UTC with no daylight saving rule, so the local count is smaller by
    // exactly five hours: 20:00 on the evening before.
    ScopedTimeZone est("EST5");
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(units(local), units(utc) - 5ull * 3600 * 10'000'000);
  }
  SetLastError(0);
  {
    ScopedTimeZone est("EST5");
    const FILETIME first = filetime(0);  // 1601-01-01 has no local time five hours earlier
    EXPECT_FALSE(FileTimeToLocalFileTime(&first, &local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// A DATE holds whole seconds here. Going in, 999 ms are dropped; coming back, 0.6 s past noon is
// rounded up to second 1.
TEST(VariantTime, FieldsToDateAndBack) {
  const SYSTEMTIME noon{2005, 4, 0, 2, 12, 0, 0, 999};
  DATE d = 0;
  ASSERT_TRUE(SystemTimeToVariantTime(&noon, &d));
  EXPECT_EQ(d, 38444.5);  // milliseconds ignored
  const SYSTEMTIME early{1899, 12, 0, 29, 6, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToVariantTime(&early, &d));
  EXPECT_EQ(d, -1.25);

  SYSTEMTIME st{};
  ASSERT_TRUE(VariantTimeToSystemTime(38444.5 + 0.6 / 86400.0, &st));
  expect_system_time(st, SYSTEMTIME{2005, 4, 6, 2, 12, 0, 1, 0});
  ASSERT_TRUE(VariantTimeToSystemTime(-1.25, &st));
  // The weekday is filled in from the date: 1899-12-29 was a Friday, 5.
  expect_system_time(st, SYSTEMTIME{1899, 12, 5, 29, 6, 0, 0, 0});

  // Year 99 is just below the DATE range; the two numbers after it lie far outside at either end.
  const SYSTEMTIME too_early{99, 12, 0, 31, 0, 0, 0, 0};
  EXPECT_FALSE(SystemTimeToVariantTime(&too_early, &d));
  EXPECT_FALSE(VariantTimeToSystemTime(1e7, &st));
  EXPECT_FALSE(VariantTimeToSystemTime(-1e7, &st));
}

TEST(LocalTime, StrDateStrTimeAndGetLocalTimeFollowTheClockAndTz) {
  plat::testing::VirtualClock clock(SYSTEMTIME{2005, 4, 6, 2, 3, 5, 9, 250});
  // Eight characters and the terminator, exactly what _strdate and _strtime write.
  char date[9];
  char time[9];
  EXPECT_STREQ(_strdate(date), "04/02/05");
  EXPECT_STREQ(_strtime(time), "03:05:09");
  SYSTEMTIME st{};
  GetLocalTime(&st);
  expect_system_time(st, SYSTEMTIME{2005, 4, 6, 2, 3, 5, 9, 250});

  ScopedTimeZone est("EST5");  // five hours behind: the day before
  EXPECT_STREQ(_strdate(date), "04/01/05");
  EXPECT_STREQ(_strtime(time), "22:05:09");
  GetLocalTime(&st);
  // 03:05:09 less five hours is 22:05:09 on the day before, so the day and the weekday step back
  // too.
  expect_system_time(st, SYSTEMTIME{2005, 4, 5, 1, 22, 5, 9, 250});
  GetSystemTime(&st);  // UTC stays
  expect_system_time(st, SYSTEMTIME{2005, 4, 6, 2, 3, 5, 9, 250});
}

TEST(Calendar, CivilDaysRoundTripOverFourCenturies) {
  // The count starts from the function's own answer and then goes up by one per calendar day, so
  // any gap or repeat at a month or year end fails. The years include 1600 and 2000, which are
  // leap years, and 1700, 1800 and 1900, which are not.
  int64_t days = plat::DaysFromCivil(1600, 1, 1);
  for (int32_t y = 1600; y < 2001; ++y) {
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = 1; d <= plat::DaysInMonth(y, m); ++d, ++days) {
        ASSERT_EQ(plat::DaysFromCivil(y, m, d), days);
        int32_t yy, mm, dd;
        plat::CivilFromDays(days, &yy, &mm, &dd);
        // Stops at the first mismatch, because one slip would repeat for every later day.
        ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
      }
    }
  }
  // The loop proves only that days follow each other; this ties the count to 1970-01-01 = 0. A
  // count shifted as a whole would pass the loop.
  EXPECT_EQ(plat::DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(plat::DayOfWeekFromDays(plat::DaysFromCivil(2005, 4, 2)), 6);
  EXPECT_EQ(plat::DayOfWeekFromDays(plat::DaysFromCivil(1899, 12, 30)), 6);
}

}  // namespace

// The computer's standard offset, daylight saving left out, west positive; zones given with their rules.
TEST(LocalTime, StandardOffsetMinutesWestLeavesDaylightSavingOut) {
  // TZ strings count hours west as positive, the same sign as the result: EST5 gives 300 and
  // IST-5:30 gives -330. The New Zealand row expects -720 and not the -780 of its summer time.
  const struct {
    const char* tz;
    int32_t minutes;
  } rows[] = {
      {"UTC0", 0},
      {"EST5EDT,M3.2.0,M11.1.0", 300},
      {"IST-5:30", -330},
      {"NZST-12NZDT,M9.5.0,M4.1.0/3", -720},
  };
  for (const auto& r : rows) {
    // Lives for one row, so the old zone is back before the next row sets its own.
    ScopedTimeZone zone(r.tz);
    EXPECT_EQ(plat::StandardOffsetMinutesWest(), r.minutes) << r.tz;
  }
}
