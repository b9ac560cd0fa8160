// COleDateTime and COleDateTimeSpan: the OLE DATE rules, field checks, rounding, parsing and formatting.
#include <plat/mfc/datetime.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks COleDateTime and COleDateTimeSpan against fixed numbers, fields and texts. The tables
// build a value from a DATE, from six fields or from text, read it back another way and compare
// the two. Field results go through one helper that looks at the status first, since the fields
// mean nothing in an invalid value. Table loops name the current row with SCOPED_TRACE, so a
// failure in a shared loop can be traced to its input. Only the current-time test depends on a
// clock, and it sets a virtual one.
struct Fields {
  int year, month, day, hour, minute, second;
};

// ASSERT_EQ returns from this helper only, so a wrong status skips the six field checks but the
// calling loop goes on to its next row.
void expect_fields(const COleDateTime& dt, const Fields& f) {
  ASSERT_EQ(dt.GetStatus(), COleDateTime::valid);
  EXPECT_EQ(dt.GetYear(), f.year);
  EXPECT_EQ(dt.GetMonth(), f.month);
  EXPECT_EQ(dt.GetDay(), f.day);
  EXPECT_EQ(dt.GetHour(), f.hour);
  EXPECT_EQ(dt.GetMinute(), f.minute);
  EXPECT_EQ(dt.GetSecond(), f.second);
}

// The whole part picks the day counted from 1899-12-30 and the size of the fraction gives the
// time, whatever the sign. So -1.75 is day -1, 12-29, plus 0.75 of a day, 18:00. The last two rows
// are the ends of the valid range, the years 100 and 9999.
TEST(OleDate, ValuesBreakIntoFieldsByTheOleRule) {
  struct Case {
    DATE date;
    Fields fields;
  } cases[] = {
      {0.0, {1899, 12, 30, 0, 0, 0}},
      {1.0, {1899, 12, 31, 0, 0, 0}},
      {2.5, {1900, 1, 1, 12, 0, 0}},
      {-1.25, {1899, 12, 29, 6, 0, 0}},  // the fraction is the time of the negative day
      {-1.75, {1899, 12, 29, 18, 0, 0}},
      {-0.5, {1899, 12, 30, 12, 0, 0}},  // day 0 reached from below
      {38444.0, {2005, 4, 2, 0, 0, 0}},
      {60.0, {1900, 2, 28, 0, 0, 0}},    // 1900 is no leap year
      {61.0, {1900, 3, 1, 0, 0, 0}},
      {-657434.0, {100, 1, 1, 0, 0, 0}},
      {2958465.0 + 86399.0 / 86400.0, {9999, 12, 31, 23, 59, 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    expect_fields(COleDateTime(c.date), c.fields);
  }
}

// The reverse direction. Exact comparison of doubles works here because quarters and halves of a
// day have exact binary forms. 06:00 on day -1 is stored as -1 - 0.25 = -1.25, not -0.75.
TEST(OleDate, FieldsBuildTheOleValue) {
  EXPECT_EQ(COleDateTime(2005, 4, 2, 0, 0, 0).m_dt, 38444.0);
  EXPECT_EQ(COleDateTime(1899, 12, 29, 6, 0, 0).m_dt, -1.25);
  EXPECT_EQ(COleDateTime(1900, 1, 1, 12, 0, 0).m_dt, 2.5);
  EXPECT_EQ(COleDateTime(2000, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::valid);
  COleDateTime sat(2005, 4, 2, 0, 0, 0);
  EXPECT_EQ(sat.GetDayOfWeek(), 7);  // 1 = Sunday
  // 31 + 28 + 31 days before April, plus 2.
  EXPECT_EQ(sat.GetDayOfYear(), 92);
  EXPECT_EQ(COleDateTime(2004, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
}

// Each row breaks a single field, so a missing check for that field shows up alone. The day is
// checked against its own month and year: 29 February fails in 2001 and in 1900.
TEST(OleDate, FieldOutOfRangeGivesInvalid) {
  const Fields bad[] = {
      {99, 12, 31, 0, 0, 0},  {10000, 1, 1, 0, 0, 0}, {2005, 0, 1, 0, 0, 0},  {2005, 13, 1, 0, 0, 0},
      {2005, 4, 0, 0, 0, 0},  {2005, 4, 31, 0, 0, 0}, {2001, 2, 29, 0, 0, 0}, {1900, 2, 29, 0, 0, 0},
      {2005, 4, 2, 24, 0, 0}, {2005, 4, 2, -1, 0, 0}, {2005, 4, 2, 0, 60, 0}, {2005, 4, 2, 0, 0, 60},
  };
  for (const Fields& f : bad) {
    SCOPED_TRACE(testing::Message() << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":"
                                    << f.minute << ":" << f.second);
    COleDateTime dt;
    // The call answers the new status and also stores it, and both are checked.
    EXPECT_EQ(dt.SetDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second), COleDateTime::invalid);
    EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(dt.GetYear(), AFX_OLE_DATETIME_ERROR);
    EXPECT_EQ(dt.Format(), CString("Invalid DateTime"));
  }
  // One day beyond each end of the range, then NaN. NaN compares false with every number, so a
  // test for "below the minimum or above the maximum" alone would let it through.
  for (DATE d : {-657435.0, 2958466.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(COleDateTime(d).GetStatus(), COleDateTime::invalid);
  }
}

TEST(OleDate, BreakingIntoFieldsRoundsToTheNearestSecond) {
  // One second as a fraction of a day.
  const double s = 1.0 / 86400.0;
  expect_fields(COleDateTime(38444.0 + 0.49 * s), {2005, 4, 2, 0, 0, 0});
  expect_fields(COleDateTime(38444.0 + 0.51 * s), {2005, 4, 2, 0, 0, 1});
  expect_fields(COleDateTime(38444.0 + 86399.6 * s), {2005, 4, 3, 0, 0, 0});  // rounds into the next day
  // Day -1 at 23:59:59.6. The size of the fraction grows with the time, so rounding up has to move
  // from near -2 to day 0, not to day -2.
  expect_fields(COleDateTime(-1.0 - 86399.6 * s), {1899, 12, 30, 0, 0, 0});   // and before day 0 too
  expect_fields(COleDateTime(2958465.0 + 86399.4 * s), {9999, 12, 31, 23, 59, 59});
  // Rounds to 10000-01-01, past the last valid second.
  EXPECT_EQ(COleDateTime(2958465.0 + 86399.6 * s).GetStatus(), COleDateTime::invalid);
}

TEST(OleDate, ComparisonAndArithmeticFollowTheTimeLineAcrossDayZero) {
  // -1.25 is 06:00 and -1.5 is 12:00 of the same day, although -1.25 > -1.5 as numbers.
  EXPECT_LT(COleDateTime(-1.25), COleDateTime(-1.5));
  // 18:00 on 12-29 comes before 06:00 on 12-30.
  EXPECT_LT(COleDateTime(-1.75), COleDateTime(0.25));
  COleDateTime evening(1899, 12, 29, 18, 0, 0);
  // Adding the raw numbers would give -1.75 + 0.5 = -1.25, which is 06:00 on the same day, twelve
  // hours too early. The sum has to be made on a continuous time line and then turned back into a
  // DATE.
  EXPECT_EQ((evening + COleDateTimeSpan(0.5)).m_dt, 0.25);
  // Backwards over day 0: a raw subtraction gives -0.25, which reads as 06:00 on 12-30 again.
  EXPECT_EQ((COleDateTime(0.25) - COleDateTimeSpan(0.5)).m_dt, -1.75);
  // Within a negative day a later time is a smaller number: 06:00 plus six hours is 12:00, so
  // -1.25 becomes -1.5.
  EXPECT_EQ((COleDateTime(-1.25) + COleDateTimeSpan(0.25)).m_dt, -1.5);
  // The raw difference would be 0.25 + 1.75 = 2.0 days instead of half a day.
  EXPECT_DOUBLE_EQ((COleDateTime(0.25) - evening).m_span, 0.5);
  COleDateTime t(2005, 4, 2, 23, 0, 0);
  // The arguments are days, hours, minutes and seconds. Two hours have no exact binary fraction,
  // so the result is checked by its fields and not by m_dt.
  t += COleDateTimeSpan(0, 2, 0, 0);
  expect_fields(t, {2005, 4, 3, 1, 0, 0});
}

TEST(OleDate, StatusCarriesThroughArithmetic) {
  COleDateTime null_dt;
  null_dt.SetStatus(COleDateTime::null);
  COleDateTime invalid_dt(2005, 13, 1, 0, 0, 0);
  EXPECT_EQ((null_dt + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::null);
  EXPECT_EQ((invalid_dt + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
  // Both operands are valid; it is the sum, the first day of year 10000, that leaves the range.
  EXPECT_EQ((COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(1.0)).GetStatus(), COleDateTime::invalid);
  // With one null and one invalid operand, null wins.
  EXPECT_EQ((null_dt - invalid_dt).GetStatus(), COleDateTimeSpan::null);
  // Null formats as empty text with or without a pattern, while invalid gives its fixed message
  // even when a pattern is passed.
  EXPECT_EQ(null_dt.Format(), CString(""));
  EXPECT_EQ(null_dt.Format("%Y"), CString(""));
  EXPECT_EQ(invalid_dt.Format("%Y"), CString("Invalid DateTime"));
}

TEST(OleDate, FromSystemTimeAndFileTime) {
  // The day of the week is passed as 0 although the date is a Saturday. The 6 read back below
  // shows that it is worked out from the date and not carried over.
  SYSTEMTIME st{2005, 4, 0, 2, 13, 5, 9, 999};  // milliseconds are not kept
  COleDateTime dt(st);
  expect_fields(dt, {2005, 4, 2, 13, 5, 9});
  SYSTEMTIME back{};
  ASSERT_TRUE(dt.GetAsSystemTime(back));
  // SYSTEMTIME counts weekdays from Sunday = 0, so Saturday is 6 here and 7 from GetDayOfWeek.
  EXPECT_EQ(back.wDayOfWeek, 6);
  EXPECT_EQ(back.wMilliseconds, 0);
  SYSTEMTIME bad{2005, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_EQ(COleDateTime(bad).GetStatus(), COleDateTime::invalid);
  // The low half comes first in the initialiser.
  FILETIME unix_epoch{0xD53E8000u, 0x019DB1DEu};
  expect_fields(COleDateTime(unix_epoch), {1970, 1, 1, 0, 0, 0});
}

TEST(OleDate, CurrentTimeIsLocalTimeFromTheProcessClock) {
  // The clock starts at 9.700 s and the test expects second 9: the milliseconds are cut off, not
  // rounded. After 1000 ms more it stands at 10.700 s, which gives 10.
  plat::testing::VirtualClock clock(SYSTEMTIME{2005, 4, 6, 2, 13, 5, 9, 700});
  expect_fields(COleDateTime::GetCurrentTime(), {2005, 4, 2, 13, 5, 9});  // tests run with TZ=UTC
  clock.advance(1000);
  EXPECT_EQ(COleDateTime::GetCurrentTime().GetSecond(), 10);
}

TEST(OleDateFormat, DefaultFormIsUsEnglishWithMidnightAndDayZeroShortened) {
  struct Case {
    COleDateTime value;
    const char* text;
  } cases[] = {
      {COleDateTime(2005, 4, 2, 13, 5, 9), "4/2/2005 1:05:09 PM"},
      {COleDateTime(2005, 4, 2, 0, 0, 1), "4/2/2005 12:00:01 AM"},
      {COleDateTime(2005, 12, 31, 12, 0, 0), "12/31/2005 12:00:00 PM"},
      {COleDateTime(2005, 4, 2, 0, 0, 0), "4/2/2005"},  // midnight: the date only
      {COleDateTime(0.75), "6:00:00 PM"},                // day 0: the time only
      {COleDateTime(0.0), "12:00:00 AM"},                // day 0 at midnight: still the time
      {COleDateTime(-1.25), "12/29/1899 6:00:00 AM"},
      {COleDateTime(100, 1, 1, 0, 0, 0), "1/1/100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.Format(0), CString(c.text));
    EXPECT_EQ(c.value.Format(), CString(c.text));
  }
  // The value has both a date and a time, so each flag has a part to leave out.
  COleDateTime t(2005, 4, 2, 13, 5, 9);
  EXPECT_EQ(t.Format(DWORD{0x2}), CString("4/2/2005"));    // date only
  EXPECT_EQ(t.Format(DWORD{0x1}), CString("1:05:09 PM"));  // time only
}

TEST(OleDateFormat, PatternUsesStrftimeInTheCLocale) {
  COleDateTime t(2005, 4, 2, 13, 5, 9);
  EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), CString("2005-04-02 13:05:09"));
  // Day and month names come out in English, and %j pads the day of the year to three digits.
  EXPECT_EQ(t.Format("%A %d %B %Y, day %j, %I %p"), CString("Saturday 02 April 2005, day 092, 01 PM"));
  // A date before day 0 shows its real time of day, 06:00, not one counted back from midnight.
  EXPECT_EQ(COleDateTime(-1.25).Format("%d.%m.%Y %H:%M"), CString("29.12.1899 06:00"));
  EXPECT_EQ(t.Format(""), CString(""));
}

// The month comes first. Two-digit years up to 29 fall in the 2000s and from 30 on in the 1900s,
// while four digits are taken literally, so 0100 is the year 100. Hour 12 with AM becomes 0 and
// with PM stays 12.
TEST(OleDateParse, AcceptsTheUsForms) {
  struct Case {
    const char* text;
    Fields fields;
  } cases[] = {
      {"03/04/02 05:06:07", {2002, 3, 4, 5, 6, 7}},  // the track-log form
      {"3/4/2002", {2002, 3, 4, 0, 0, 0}},
      {"12/31/99", {1999, 12, 31, 0, 0, 0}},
      {"1/1/29", {2029, 1, 1, 0, 0, 0}},
      {"1/1/30", {1930, 1, 1, 0, 0, 0}},
      {"1/1/00", {2000, 1, 1, 0, 0, 0}},
      {"02/29/2000", {2000, 2, 29, 0, 0, 0}},
      {"1/1/0100", {100, 1, 1, 0, 0, 0}},
      {"  5:06 PM  ", {1899, 12, 30, 17, 6, 0}},  // a time alone is on day 0
      {"5:06pm", {1899, 12, 30, 17, 6, 0}},
      {"12:00 AM", {1899, 12, 30, 0, 0, 0}},
      {"12:30:15 PM", {1899, 12, 30, 12, 30, 15}},
      {"23:59:59", {1899, 12, 30, 23, 59, 59}},
      {"0:00", {1899, 12, 30, 0, 0, 0}},
      {"1/2/2000\t 13:14", {2000, 1, 2, 13, 14, 0}},
      {"4/2/2005 1:05:09 PM", {2005, 4, 2, 13, 5, 9}},  // what Format() writes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    COleDateTime dt;
    EXPECT_TRUE(dt.ParseDateTime(c.text));
    expect_fields(dt, c.fields);
  }
}

// 13/1/2000 is not retried with the day first. Years need two or four digits and must not lie
// below 100, minutes and seconds need two digits, AM and PM go with hours 1 to 12, and a time may
// follow a date but not precede it.
TEST(OleDateParse, RefusesEverythingElse) {
  const char* bad[] = {
      "",          "   ",        "abc",        "13/1/2000",   "2/30/2000",         "2/29/1900",
      "1/2/345",   "1/2/99999",  "1/2/0099",   "1/2",         "1/2/2000/3",        "-1/2/2000",
      "1.2.2000",  "1/2/2000x",  "25:00",      "24:00",       "1:5",               "1:60",
      "1:00:6",    "5:06:07:08", "13:00 PM",   "0:30 AM",     "1:00 XM",           "12:00 1/2/2000",
      "1/2/2000 5", "1/2/2000 5:06:07 PM extra", "5:06 PM AM", "1/2/2000 1/3/2000", "5:06PM PM",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Starts from a valid date so that the checks below prove a failed parse overwrites the old
    // value: the status turns invalid and m_dt goes to 0.
    COleDateTime dt(2005, 4, 2, 0, 0, 0);
    EXPECT_FALSE(dt.ParseDateTime(text));
    EXPECT_EQ(dt.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(dt.m_dt, 0.0);
  }
  COleDateTime dt;
  EXPECT_FALSE(dt.ParseDateTime(nullptr));
}

// Flag 0x1 keeps the time and puts it on day 0; flag 0x2 keeps the date and sets it to midnight.
TEST(OleDateParse, ValueOnlyFlagsDropThePartNotAskedFor) {
  COleDateTime dt;
  ASSERT_TRUE(dt.ParseDateTime("3/4/2002 5:06", 0x1));
  expect_fields(dt, {1899, 12, 30, 5, 6, 0});
  ASSERT_TRUE(dt.ParseDateTime("3/4/2002 5:06", 0x2));
  expect_fields(dt, {2002, 3, 4, 0, 0, 0});
}

TEST(OleDateSpan, ComponentsAreRoundedToTheSecond) {
  COleDateTimeSpan s(1, 2, 3, 4);
  EXPECT_EQ(s.GetDays(), 1);
  EXPECT_EQ(s.GetHours(), 2);
  EXPECT_EQ(s.GetMinutes(), 3);
  EXPECT_EQ(s.GetSeconds(), 4);
  EXPECT_DOUBLE_EQ(s.GetTotalHours(), 26.0 + 3.0 / 60.0 + 4.0 / 3600.0);
  // 86400 + 2 * 3600 + 3 * 60 + 4 seconds.
  EXPECT_DOUBLE_EQ(s.GetTotalSeconds(), 93784.0);
  EXPECT_DOUBLE_EQ(s.GetTotalMinutes(), 93784.0 / 60.0);

  // The whole span is rounded to seconds before it is split. Cutting off each part instead would
  // give 0 days and 23:59:59.
  COleDateTimeSpan almost(1.0 - 0.4 / 86400.0);  // 0.4 s short of a day
  EXPECT_EQ(almost.GetDays(), 1);
  EXPECT_EQ(almost.GetHours(), 0);
  EXPECT_EQ(almost.GetSeconds(), 0);

  // Every part of a negative span carries the sign, so adding up the parts gives the span again.
  COleDateTimeSpan back = -COleDateTimeSpan(1, 2, 0, 30);
  EXPECT_EQ(back.GetDays(), -1);
  EXPECT_EQ(back.GetHours(), -2);
  EXPECT_EQ(back.GetSeconds(), -30);
  EXPECT_LT(back, COleDateTimeSpan(0.0));
  EXPECT_DOUBLE_EQ((s - s).m_span, 0.0);
}

}  // namespace
