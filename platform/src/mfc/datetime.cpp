/*
 * Holds points in time and time spans as day counts in a double, each with a valid, invalid or
 * null status. Text and calendar fields are turned into a DATE through plat::DateFromFields, and
 * getters and formatting go back through plat::FieldsFromDate. A DATE does not run evenly before
 * its day zero, 30 December 1899, so sums, differences and ordering first convert it to a linear
 * count. Arithmetic carries the operands' status into the result, and field access checks the
 * status before it uses the number.
 */
#include <plat/mfc/datetime.h>

#include <plat/sys/clock.h>
#include <plat/sys/systime.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int64_t kSecondsPerDay = 86'400;
// Flag values of the system's date formatting and parsing that callers pass through.
constexpr DWORD kTimeValueOnly = 0x1;
constexpr DWORD kDateValueOnly = 0x2;

// The fields may be used only when this returns true: the status must be valid and the number must
// convert.
bool fields_of(const COleDateTime& dt, plat::DateFields* f) {
  return dt.GetStatus() == COleDateTime::valid && plat::FieldsFromDate(dt.m_dt, f);
}

// Other white space, such as a line feed, stays inside a token and makes the parse fail.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads `min`-`max` digits at s[*pos]; false when fewer than `min` are there.
bool read_digits(std::string_view s, size_t* pos, size_t min, size_t max, int* value) {
  // *pos and *value change only on success. Callers allow at most 4 digits, so v cannot overflow.
  size_t n = 0;
  int v = 0;
  while (*pos + n < s.size() && n < max && is_digit(s[*pos + n])) v = v * 10 + (s[*pos + n++] - '0');
  if (n < min) return false;
  // More digits than allowed: the field is too long.
  if (*pos + n < s.size() && is_digit(s[*pos + n])) return false;
  *pos += n;
  *value = v;
  return true;
}

// "M/D/YYYY" or "M/D/YY".
bool parse_date(std::string_view s, int* year, int* month, int* day) {
  size_t pos = 0;
  // The bounds test comes before s[pos++], so the separator is read only if it exists. Month and
  // day are checked here for digit count, not for range; DateFromFields gets them as read.
  if (!read_digits(s, &pos, 1, 2, month) || pos >= s.size() || s[pos++] != '/') return false;
  if (!read_digits(s, &pos, 1, 2, day) || pos >= s.size() || s[pos++] != '/') return false;
  const size_t year_start = pos;
  if (!read_digits(s, &pos, 2, 4, year) || pos != s.size()) return false;
  const size_t year_digits = pos - year_start;
  if (year_digits == 3) return false;
  // Two digits pivot at 30: 29 becomes 2029 and 30 becomes 1930. Four digits are taken as written.
  if (year_digits == 2) *year += *year < 30 ? 2000 : 1900;
  return true;
}

// Only a is folded to upper case, so b must already be upper case: "pm" matches "PM", but not the
// other way round.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// "h:mm" or "h:mm:ss", then an optional "AM"/"PM" (with or without a blank; `suffix` holds a separate
// token, or is empty).
bool parse_time(std::string_view s, std::string_view suffix, int* hour, int* minute, int* second) {
  size_t pos = 0;
  *second = 0;
  if (!read_digits(s, &pos, 1, 2, hour) || pos >= s.size() || s[pos++] != ':') return false;
  if (!read_digits(s, &pos, 2, 2, minute)) return false;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!read_digits(s, &pos, 2, 2, second)) return false;
  }
  // Whatever follows the digits is the marker. "5:30PM" leaves "PM" here, "5:30 PM" leaves nothing
  // and the suffix is used, and "5:30PM PM" is refused for having both.
  std::string_view marker = s.substr(pos);
  if (!marker.empty() && !suffix.empty()) return false;
  if (marker.empty()) marker = suffix;
  // Without a marker the hour is read on the 24-hour clock.
  if (marker.empty()) return *hour <= 23 && *minute <= 59 && *second <= 59;
  const bool am = ascii_iequal(marker, "AM");
  const bool pm = ascii_iequal(marker, "PM");
  // With a marker the hour must be 1 to 12. The remainder by 12 below maps 12 AM to 0, 12 PM to 12
  // and 3 PM to 15.
  if ((!am && !pm) || *hour < 1 || *hour > 12) return false;
  *hour = *hour % 12 + (pm ? 12 : 0);
  return *minute <= 59 && *second <= 59;
}

// The tokens are views into s, so its text must outlive them.
std::vector<std::string_view> split_blanks(std::string_view s) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    // After trailing blanks start equals the end of the text; the test keeps an empty token out of
    // the list.
    if (i > start) tokens.push_back(s.substr(start, i - start));
  }
  return tokens;
}

bool parse_date_time(std::string_view text, DWORD flags, DATE* out) {
  const std::vector<std::string_view> tokens = split_blanks(text);
  // The defaults are day zero at midnight, so "6:00" alone gives 0.25 and a date alone gives a
  // whole number.
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  size_t i = 0;
  bool have_date = false;
  // A slash in the first token marks a date. A date placed after the time is instead taken as the
  // AM/PM suffix and refused.
  if (i < tokens.size() && tokens[i].find('/') != std::string_view::npos) {
    if (!parse_date(tokens[i++], &year, &month, &day)) return false;
    have_date = true;
  }
  if (i < tokens.size()) {
    // One or two tokens may remain: a time, or a time and its suffix. For "1/2/2020 5:30 PM", i is
    // 1 of 3 tokens, so "PM" is the suffix. With one more token the suffix stays empty and the
    // count below fails.
    const std::string_view suffix = i + 2 == tokens.size() ? tokens[i + 1] : std::string_view();
    if (i + 1 + (suffix.empty() ? 0 : 1) != tokens.size()) return false;
    if (!parse_time(tokens[i], suffix, &hour, &minute, &second)) return false;
  } else if (!have_date) {
    return false;  // nothing but blanks
  }
  // Applied after parsing, so the part being dropped must still have the right form.
  if (flags & kTimeValueOnly) year = 1899, month = 12, day = 30;
  if (flags & kDateValueOnly) hour = minute = second = 0;
  return plat::DateFromFields(year, month, day, hour, minute, second, out);
}

// Status of the result of an operation on two values: null wins over invalid, as in the framework.
template <class A, class B>
int combined_status(const A& a, const B& b) {
  // Callers cast these numbers straight to the status enum of their result, so null must stay 2
  // and invalid 1 in both classes.
  if (a.GetStatus() == A::null || b.GetStatus() == B::null) return 2;
  if (a.GetStatus() == A::invalid || b.GetStatus() == B::invalid) return 1;
  return 0;
}

const char kInvalidText[] = "Invalid DateTime";

}  // namespace

// ---- COleDateTimeSpan ----

COleDateTimeSpan::COleDateTimeSpan(double days) : m_span(days) {
  if (!std::isfinite(days)) m_status = invalid;
}

COleDateTimeSpan::COleDateTimeSpan(LONG days, int hours, int minutes, int seconds) {
  SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(LONG days, int hours, int minutes, int seconds) {
  // The parts need not be within their usual ranges: 1 day and 36 hours give 1 + 129600 / 86400 =
  // 2.5. Working in double keeps large hour counts from overflowing int.
  m_span = days + (static_cast<double>(hours) * 3600.0 + minutes * 60.0 + seconds) / kSecondsPerDay;
  m_status = valid;
}

// Rounding to whole seconds keeps a tiny binary error from costing a second. The four getters
// share it, so their parts belong to the same total.
int64_t COleDateTimeSpan::rounded_seconds() const { return std::llround(m_span * kSecondsPerDay); }

LONG COleDateTimeSpan::GetDays() const { return static_cast<LONG>(rounded_seconds() / kSecondsPerDay); }
// Evaluated from left to right: 1.5 days is 129600 seconds, which leaves 43200 after whole days,
// or 12 hours. In a negative span the parts are negative or zero: -1.25 days gives -1 day and -6
// hours.
int COleDateTimeSpan::GetHours() const { return static_cast<int>(rounded_seconds() % kSecondsPerDay / 3600); }
int COleDateTimeSpan::GetMinutes() const { return static_cast<int>(rounded_seconds() % 3600 / 60); }
int COleDateTimeSpan::GetSeconds() const { return static_cast<int>(rounded_seconds() % 60); }

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const {
  COleDateTimeSpan r(m_span + other.m_span);
  // The constructor has already marked a sum that is not finite; a null or invalid operand then
  // overrides that status.
  if (int s = combined_status(*this, other)) r.m_status = static_cast<DateTimeSpanStatus>(s);
  return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const { return *this + -other; }

COleDateTimeSpan COleDateTimeSpan::operator-() const {
  COleDateTimeSpan r(-m_span);
  // Copying the status lets both subtraction operators work as addition of the negated span
  // without losing null or invalid.
  r.m_status = m_status;
  return r;
}

// ---- COleDateTime ----

COleDateTime::COleDateTime(DATE date) : m_dt(date) {
  plat::DateFields f;
  // The conversion serves only as a range check and its fields are dropped. The number stays in
  // m_dt even when it is refused.
  if (!plat::FieldsFromDate(date, &f)) m_status = invalid;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& st) {
  m_status = SystemTimeToVariantTime(&st, &m_dt) ? valid : invalid;
  if (m_status == invalid) m_dt = 0.0;
}

COleDateTime::COleDateTime(const FILETIME& ft) {
  SYSTEMTIME st{};
  // Two conversions are chained, and either can fail: the second reports through the status of the
  // assigned value.
  if (FileTimeToSystemTime(&ft, &st))
    *this = COleDateTime(st);
  else
    m_status = invalid;
}

COleDateTime COleDateTime::GetCurrentTime() {
  SYSTEMTIME st = plat::LocalSystemTimeFromUnixMs(plat::UtcNowMs());
  return COleDateTime(st);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  // The conversion writes straight to m_dt, so the failure branch resets it to a known value.
  if (plat::DateFromFields(year, month, day, hour, minute, second, &m_dt)) {
    m_status = valid;
  } else {
    m_dt = 0.0;
    m_status = invalid;
  }
  return m_status;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const {
  // The status is tested first, so st is not written for a null or invalid value.
  return m_status == valid && VariantTimeToSystemTime(m_dt, &st) == TRUE;
}

namespace {
// One field of a valid value, or AFX_OLE_DATETIME_ERROR.
int field_of(const COleDateTime& dt, int32_t plat::DateFields::*field, int offset = 0) {
  plat::DateFields f;
  // f is read only after the conversion succeeded; otherwise the offset is left out and the plain
  // error value is returned.
  return fields_of(dt, &f) ? f.*field + offset : AFX_OLE_DATETIME_ERROR;
}
}  // namespace

int COleDateTime::GetYear() const { return field_of(*this, &plat::DateFields::year); }
int COleDateTime::GetMonth() const { return field_of(*this, &plat::DateFields::month); }
int COleDateTime::GetDay() const { return field_of(*this, &plat::DateFields::day); }
int COleDateTime::GetHour() const { return field_of(*this, &plat::DateFields::hour); }
int COleDateTime::GetMinute() const { return field_of(*this, &plat::DateFields::minute); }
int COleDateTime::GetSecond() const { return field_of(*this, &plat::DateFields::second); }
// The stored day of the week starts at 0 for Sunday, as Format's use of it for tm_wday shows, so
// the offset makes Sunday 1.
int COleDateTime::GetDayOfWeek() const { return field_of(*this, &plat::DateFields::day_of_week, 1); }
int COleDateTime::GetDayOfYear() const { return field_of(*this, &plat::DateFields::day_of_year); }

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
  COleDateTime r;
  if (int s = combined_status(*this, span)) {
    r.m_status = static_cast<DateTimeStatus>(s);
    return r;
  }
  // Before day zero the fraction of a DATE still counts forward in the day: -1.25 is 29 December
  // 1899 at 06:00. Half a day later is 18:00, or -1.75, while plain addition would give -0.75, a
  // time on the 30th. The constructor then marks a result out of range as invalid.
  r = COleDateTime(plat::DateFromLinear(plat::LinearFromDate(m_dt) + span.m_span));
  return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const { return *this + -span; }

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
  COleDateTimeSpan r(plat::LinearFromDate(m_dt) - plat::LinearFromDate(other.m_dt));
  if (int s = combined_status(*this, other)) r.m_status = static_cast<COleDateTimeSpan::DateTimeSpanStatus>(s);
  return r;
}

bool COleDateTime::operator<(const COleDateTime& o) const {
  // Comparing the raw numbers would reverse times within a day before day zero: 06:00 is -1.25 and
  // the later 18:00 is -1.75.
  return plat::LinearFromDate(m_dt) < plat::LinearFromDate(o.m_dt);
}

// The locale argument is ignored; dates are read month first whatever it holds. A failed parse
// discards the previous value.
BOOL COleDateTime::ParseDateTime(const char* text, DWORD flags, LCID) {
  if (text && parse_date_time(text, flags, &m_dt)) {
    m_status = valid;
    return TRUE;
  }
  m_dt = 0.0;
  m_status = invalid;
  return FALSE;
}

CString COleDateTime::Format(DWORD flags, LCID) const {
  if (m_status == null) return CString();
  plat::DateFields f;
  if (!fields_of(*this, &f)) return CString(kInvalidText);
  const bool day_zero = f.year == 1899 && f.month == 12 && f.day == 30;
  const bool midnight = f.hour == 0 && f.minute == 0 && f.second == 0;
  // Day zero stands for "no date" and midnight for "no time", so each is left out by default. Day
  // zero at midnight would leave nothing, and is shown as "12:00:00 AM".
  bool show_date = !day_zero;
  bool show_time = !midnight || day_zero;
  if (flags & kDateValueOnly) show_date = true, show_time = false;
  // Comes second, so the time wins when both flags are set.
  if (flags & kTimeValueOnly) show_date = false, show_time = true;
  char buf[64];
  std::string out;
  if (show_date) {
    std::snprintf(buf, sizeof buf, "%d/%d/%d", f.month, f.day, f.year);
    out += buf;
  }
  if (show_time) {
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int h12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    std::snprintf(buf, sizeof buf, "%s%d:%02d:%02d %s", out.empty() ? "" : " ", h12, f.minute, f.second,
                  f.hour < 12 ? "AM" : "PM");
    out += buf;
  }
  return CString(out);
}

CString COleDateTime::Format(const char* pattern) const {
  if (m_status == null) return CString();
  plat::DateFields f;
  if (!fields_of(*this, &f)) return CString(kInvalidText);
  // An empty pattern would make strftime answer 0 at every buffer size, so it is settled before
  // the loop.
  if (!pattern || !*pattern) return CString();
  struct tm t {};
  // struct tm counts years from 1900 and both months and days of the year from 0, hence the
  // subtractions; 1899 becomes -1.
  t.tm_year = f.year - 1900;
  t.tm_mon = f.month - 1;
  t.tm_mday = f.day;
  t.tm_hour = f.hour;
  t.tm_min = f.minute;
  t.tm_sec = f.second;
  t.tm_wday = f.day_of_week;
  t.tm_yday = f.day_of_year - 1;
  t.tm_isdst = 0;
  // strftime answers 0 both for "too small" and for an empty result; a larger buffer tells them apart.
  for (size_t size = 256; size <= 65'536; size *= 4) {
    // Tries 256, 1024, 4096, 16384 and 65536 bytes. If strftime still answers 0 at the last size,
    // the result is an empty string.
    std::string buf(size, '\0');
    const size_t n = std::strftime(buf.data(), buf.size(), pattern, &t);
    if (n > 0) return CString(std::string_view(buf.data(), n));
  }
  return CString();
}
