// GPS time and coordinate conversions.
#include <gps/engine/gps_time.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gps {

namespace {

// Converts dates between calendar, day-of-year, Modified Julian Day and GPS week-and-seconds
// forms, and positions between geodetic degrees, Earth-centred coordinates and integer Mercator
// units. Dates going in pass from calendar to day of year to MJD to week; coming out, MjdOf splits
// the time into day and fraction, the day of year is built from that, and the calendar date from
// the day of year. Nothing is kept between calls. A rejected date gives a value-initialised
// result, and a rejected position gives zeros.
constexpr double kSecondsPerDay = 86400.0;
constexpr int64_t kDayCountToMjd = 678576;
constexpr double kA = 6378137.0;
constexpr double kF = 0.0033528107031880554;
constexpr double kE2 = 0.006705621406376111 - kF * kF;  // 2f − f²
constexpr double kB = 6356752.314;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kMercatorR = 6356752.3142;
constexpr double kPi = 3.14159265358979323846;

const int32_t kCumCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int32_t kCumLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

}  // namespace

bool ToInt32(double v, int32_t* out) {
  if (!std::isfinite(v)) return false;
  double t = std::trunc(v);
  // The range is tested on the truncated value because casting an out-of-range double is
  // undefined; 2147483647.9 still passes, as 2147483647. On false, the output is untouched.
  if (t < -2147483648.0 || t > 2147483647.0) return false;
  *out = static_cast<int32_t>(t);
  return true;
}

bool IsLeapYear(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

GpsTime MjdToGpsTime(int32_t mjd, double fraction) {
  if (!std::isfinite(fraction)) return {};
  int64_t days = int64_t{mjd} - kGpsEpochMjd;
  // Rounds down, so days before the epoch keep a non-negative day of the week: days = -1 gives
  // week -1 and day 6, where plain division would give week 0 and day -1.
  int64_t week = days >= 0 ? days / 7 : -((-days + 6) / 7);
  GpsTime t;
  t.whole = static_cast<int32_t>(week);
  t.frac = (static_cast<double>(days - 7 * week) + fraction) * kSecondsPerDay;
  return t;
}

GpsTime DayOfYearToGpsTime(int32_t year, int32_t doy, int32_t hour, int32_t minute, double seconds) {
  if (!std::isfinite(seconds)) return {};
  int64_t y = int64_t{year} - 1;
  // Counts 1 January of year 1 as day 1. Year 2000, day 1 gives 729635 + 499 - 19 + 4 + 1 =
  // 730120, which is MJD 51544. The day of year is not range-checked, so day 366 of a common year
  // becomes 1 January of the next.
  int64_t count = 365 * y + y / 4 - y / 100 + y / 400 + doy;
  int64_t mjd = count - kDayCountToMjd;
  if (mjd < INT32_MIN || mjd > INT32_MAX) return {};
  double fraction = (hour * 3600.0 + minute * 60.0 + seconds) / kSecondsPerDay;
  return MjdToGpsTime(static_cast<int32_t>(mjd), fraction);
}

GpsTime CalendarToGpsTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, double seconds) {
  // Only the month is checked, because it indexes the table; 31 April in a common year gives 90 +
  // 31 = 121, which is 1 May.
  if (month < 1 || month > 12) return {};
  const int32_t* cum = IsLeapYear(year) ? kCumLeap : kCumCommon;
  return DayOfYearToGpsTime(year, cum[month - 1] + day, hour, minute, seconds);
}

namespace {

// The MJD day and the fraction of the day (0 <= f < 1); false when they do not fit.
bool MjdOf(GpsTime t, int32_t* day, double* fraction) {
  if (!std::isfinite(t.frac)) return false;
  double dayOfWeek = std::floor(t.frac / kSecondsPerDay);
  double f = (t.frac - dayOfWeek * kSecondsPerDay) / kSecondsPerDay;
  // Rounding can lift the fraction to exactly 1: a time of -1e-12 s floors to day -1, and adding
  // 86400 to it rounds to 86400. It then belongs to the start of the next day.
  if (f >= 1.0) {
    f = 0.0;
    dayOfWeek += 1.0;
  }
  if (f < 0.0) f = 0.0;
  if (!ToInt32(7.0 * t.whole + kGpsEpochMjd + dayOfWeek, day)) return false;
  *fraction = f;
  return true;
}

}  // namespace

GpsTime GpsTimeToMjd(GpsTime t) {
  GpsTime out;
  if (!MjdOf(t, &out.whole, &out.frac)) return {};
  return out;
}

DayOfYearTime GpsTimeToDayOfYear(GpsTime t) {
  int32_t day;
  double f;
  if (!MjdOf(t, &day, &f)) return {};
  int64_t n = int64_t{day} + 678575;
  if (n < 0) return {};
  int32_t hour = static_cast<int32_t>(f * 24.0);
  int32_t minute = static_cast<int32_t>(f * 1440.0 - 60.0 * hour);
  double seconds = kSecondsPerDay * f - 3600.0 * hour - 60.0 * minute;
  if (seconds < 0.0) seconds = 0.0;
  if (minute < 0) minute = 0;
  if (seconds >= 59.99999995) {
    seconds = 0.0;
    ++minute;
  }
  // Carry into the hour and the day, so that no minute 60 or hour 24 comes out.
  if (minute >= 60) {
    minute -= 60;
    ++hour;
  }
  if (hour >= 24) {
    hour -= 24;
    ++n;
  }
  // Here n is 0 on 1 January of year 1 and is split into 400-, 100-, 4- and 1-year cycles. The
  // caps at 3 keep the last day of a cycle in its own year: n = 146096 would otherwise open a
  // fifth century, but ends as year 400, day 366.
  int64_t q400 = n / 146097;
  n %= 146097;
  int64_t q100 = std::min<int64_t>(n / 36524, 3);
  n -= 36524 * q100;
  int64_t q4 = n / 1461;
  n %= 1461;
  int64_t q1 = std::min<int64_t>(n / 365, 3);
  n -= 365 * q1;
  DayOfYearTime out;
  int64_t year = 400 * q400 + 100 * q100 + 4 * q4 + q1 + 1;
  if (year > INT32_MAX) return {};
  out.year = static_cast<int32_t>(year);
  out.dayOfYear = static_cast<int32_t>(n + 1);
  out.hour = hour;
  out.minute = minute;
  out.seconds = seconds;
  return out;
}

CalendarTime GpsTimeToCalendar(GpsTime t) {
  DayOfYearTime d = GpsTimeToDayOfYear(t);
  // Year 0 marks a failed conversion, since valid results start at year 1.
  if (d.year == 0) return {};
  const int32_t* cum = IsLeapYear(d.year) ? kCumLeap : kCumCommon;
  CalendarTime c;
  int m = 1;
  while (m < 12 && cum[m] < d.dayOfYear) ++m;
  c.year = d.year;
  c.month = m;
  c.day = d.dayOfYear - cum[m - 1];
  c.hour = d.hour;
  c.minute = d.minute;
  c.seconds = d.seconds;
  return c;
}

void GeodeticToEcef(double latDeg, double lonDeg, double h, double* x, double* y, double* z) {
  if (!std::isfinite(latDeg) || !std::isfinite(lonDeg) || !std::isfinite(h)) {
    *x = *y = *z = 0.0;
    return;
  }
  double phi = latDeg / kRadToDeg, lam = lonDeg / kRadToDeg;
  double s = std::sin(phi);
  double n = kA / std::sqrt(1.0 - kE2 * s * s);
  *x = (n + h) * std::cos(phi) * std::cos(lam);
  *y = (n + h) * std::cos(phi) * std::sin(lam);
  *z = ((1.0 - kE2) * n + h) * s;
}

void EcefToGeodetic(double x, double y, double z, double* latDeg, double* lonDeg, double* h) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
    *latDeg = *lonDeg = *h = 0.0;
    return;
  }
  double p = std::sqrt(x * x + y * y);
  if (p < 1e-9 * kA) {
    // On the axis the formula divides by zero: the poles, or the centre.
    if (std::fabs(z) < 1e-9 * kA) {
      *latDeg = 0.0;
      *lonDeg = 0.0;
      *h = -kA;
      return;
    }
    *latDeg = z > 0 ? 90.0 : -90.0;
    *lonDeg = 0.0;
    *h = std::fabs(z) - kB;
    return;
  }
  const double ep2 = (kA * kA - kB * kB) / (kB * kB);
  double theta = std::atan(z * kA / (p * kB));
  double st = std::sin(theta), ct = std::cos(theta);
  double phi = std::atan((z + ep2 * kB * st * st * st) / (p - kE2 * kA * ct * ct * ct));
  double lam = std::atan2(y, x);
  double sp = std::sin(phi);
  double n = kA / std::sqrt(1.0 - kE2 * sp * sp);
  *h = p / std::cos(phi) - n;
  *latDeg = phi * kRadToDeg;
  *lonDeg = lam * kRadToDeg;
}

void DegreesToMercator(double latDeg, double lonDeg, int32_t* northing, int32_t* easting) {
  *northing = *easting = 0;
  if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return;
  // The tangent below diverges at the north pole and its logarithm at the south, so the latitude
  // stops just short of both, which also keeps the northing within 32 bits.
  latDeg = std::fmax(-89.9999, std::fmin(89.9999, latDeg));
  lonDeg = std::fmax(-180.0, std::fmin(180.0, lonDeg));
  double phi = latDeg / kRadToDeg, lam = lonDeg / kRadToDeg;
  int32_t n, e;
  if (!ToInt32(kMercatorR * std::log(std::tan(kPi / 4 + phi / 2)), &n) || !ToInt32(kMercatorR * lam, &e)) return;
  *northing = n;
  *easting = e;
}

void MercatorToDegrees(int32_t northing, int32_t easting, double* latDeg, double* lonDeg) {
  *latDeg = (2.0 * std::atan(std::exp(northing / kMercatorR)) - kPi / 2) * kRadToDeg;
  *lonDeg = easting / kMercatorR * kRadToDeg;
}

}  // namespace gps
