// COleDateTime and COleDateTimeSpan: an OLE DATE with a status, and a span of days.
//
// DATE counts days since 1899-12-30 00:00 with the time of day as the fraction; before that day the
// integer part is the day and the absolute value of the fraction the time (-1.25 is 1899-12-29 06:00).
// Comparison and arithmetic work on the real time line, so they are right on both sides of day 0.
// Valid values lie in 0100-01-01 00:00:00 ... 9999-12-31 23:59:59; every field is checked when a value is
// built from fields, and anything out of range gives the status `invalid`. Breaking a value into fields
// rounds to the nearest second. Status: valid 0, invalid 1, null 2. A field getter of a value that is not
// valid answers AFX_OLE_DATETIME_ERROR (-1).
//
// ParseDateTime accepts, with blanks around and between the parts:
//   "M/D/YYYY", "M/D/YY"      month and day of one or two digits (leading zero allowed); a two-digit
//                             year 00-29 is 2000-2029, 30-99 is 1930-1999; a four-digit year 0100-9999
//   "h:mm", "h:mm:ss"         hour of one or two digits; 24-hour (0-23), or 1-12 followed by AM or PM
//                             (any case, blank before it optional)
//   a date, a time, or a date then a time ("03/04/02 05:06:07"); a time alone is on 1899-12-30
// and refuses everything else ("", "13/1/2000", "2/30/2000", "1/2/345", "1/2", "25:00", "1:5",
// "13:00 PM", "1:00 XM", "12:00 1/2/2000", "1/2/2000x"), answering FALSE with the value 0.0 and the
// status invalid.
//
// Format() and Format(0) give the en-US form "M/D/YYYY h:mm:ss AM" (no leading zeros in month, day or
// hour): a value at midnight shows the date only, a value on day 0 (1899-12-30) the time only. The flag
// values 0x1 (time only) and 0x2 (date only) of the system's date formatting are honoured; the locale is
// ignored. Format(pattern) uses strftime conversions in the C locale. A null value formats as "", an
// invalid one as "Invalid DateTime".
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

using LCID = DWORD;

inline constexpr int AFX_OLE_DATETIME_ERROR = -1;

class PLAT_API COleDateTimeSpan {
 public:
  enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTimeSpan() = default;
  COleDateTimeSpan(double days);  // NOLINT: implicit as in the framework
  COleDateTimeSpan(LONG days, int hours, int minutes, int seconds);

  DateTimeSpanStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeSpanStatus status) { m_status = status; }
  void SetDateTimeSpan(LONG days, int hours, int minutes, int seconds);

  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24.0; }
  double GetTotalMinutes() const { return m_span * 24.0 * 60.0; }
  double GetTotalSeconds() const { return m_span * 24.0 * 3600.0; }
  // Components of the span rounded to the nearest second (negative for a negative span).
  LONG GetDays() const;
  int GetHours() const;
  int GetMinutes() const;
  int GetSeconds() const;

  operator double() const { return m_span; }  // NOLINT: as in the framework

  COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
  COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
  COleDateTimeSpan& operator+=(const COleDateTimeSpan& other) { return *this = *this + other; }
  COleDateTimeSpan& operator-=(const COleDateTimeSpan& other) { return *this = *this - other; }
  COleDateTimeSpan operator-() const;

  bool operator==(const COleDateTimeSpan& o) const { return m_status == o.m_status && m_span == o.m_span; }
  bool operator!=(const COleDateTimeSpan& o) const { return !(*this == o); }
  bool operator<(const COleDateTimeSpan& o) const { return m_span < o.m_span; }
  bool operator>(const COleDateTimeSpan& o) const { return m_span > o.m_span; }
  bool operator<=(const COleDateTimeSpan& o) const { return m_span <= o.m_span; }
  bool operator>=(const COleDateTimeSpan& o) const { return m_span >= o.m_span; }

  double m_span = 0.0;
  DateTimeSpanStatus m_status = valid;

 private:
  int64_t rounded_seconds() const;
};

class PLAT_API COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;  // 0.0 (1899-12-30 00:00), valid
  COleDateTime(DATE date);   // NOLINT: implicit as in the framework; invalid outside the valid range
  COleDateTime(int year, int month, int day, int hour, int minute, int second);
  COleDateTime(const SYSTEMTIME& st);  // NOLINT
  COleDateTime(const FILETIME& ft);    // NOLINT: the FILETIME's fields as they stand (no zone change)

  // The local time now, from the process clock, to the second.
  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  // These answer 0 on success and 1 (invalid) when a field is out of range.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
  bool GetAsSystemTime(SYSTEMTIME& st) const;

  int GetYear() const;
  int GetMonth() const;      // 1-12
  int GetDay() const;        // 1-31
  int GetHour() const;       // 0-23
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday
  int GetDayOfYear() const;  // 1 = January 1

  operator DATE() const { return m_dt; }  // NOLINT: as in the framework

  COleDateTime operator+(const COleDateTimeSpan& span) const;
  COleDateTime operator-(const COleDateTimeSpan& span) const;
  COleDateTime& operator+=(const COleDateTimeSpan& span) { return *this = *this + span; }
  COleDateTime& operator-=(const COleDateTimeSpan& span) { return *this = *this - span; }
  COleDateTimeSpan operator-(const COleDateTime& other) const;

  bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
  bool operator!=(const COleDateTime& o) const { return !(*this == o); }
  bool operator<(const COleDateTime& o) const;
  bool operator>(const COleDateTime& o) const { return o < *this; }
  bool operator<=(const COleDateTime& o) const { return !(o < *this); }
  bool operator>=(const COleDateTime& o) const { return !(*this < o); }

  BOOL ParseDateTime(const char* text, DWORD flags = 0, LCID lcid = 0);
  CString Format(DWORD flags = 0, LCID lcid = 0) const;
  CString Format(int flags) const { return Format(static_cast<DWORD>(flags)); }
  CString Format(const char* pattern) const;

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;
};
