// GPS time and coordinate conversions: GPS week and seconds to and from the Modified Julian Date, the
// day of year and the calendar; WGS-84 geodetic to and from ECEF (Bowring's single step); a spherical
// Mercator in integer metres.
//
// Inputs are often wire values: a non-finite input, or a result that does not fit its integer field,
// gives cleared outputs (all zero), so the caller keeps its previous fields.
#pragma once

#include <cstdint>

namespace gps {

// As GPS time: whole = GPS week, frac = seconds of the week. As MJD: whole = day, frac = fraction
// of the day (0 <= frac < 1).
struct GpsTime {
  int32_t whole = 0;
  double frac = 0.0;
};

struct CalendarTime {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double seconds = 0.0;
};

struct DayOfYearTime {
  int32_t year = 0, dayOfYear = 0, hour = 0, minute = 0;
  double seconds = 0.0;
};

inline constexpr int32_t kGpsEpochMjd = 44244;

bool IsLeapYear(int32_t year);
GpsTime MjdToGpsTime(int32_t mjd, double fraction);
GpsTime DayOfYearToGpsTime(int32_t year, int32_t dayOfYear, int32_t hour, int32_t minute, double seconds);
GpsTime CalendarToGpsTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, double seconds);
// {MJD day, fraction of the day}, the fraction normalised to 0 <= f < 1.
GpsTime GpsTimeToMjd(GpsTime t);
DayOfYearTime GpsTimeToDayOfYear(GpsTime t);
CalendarTime GpsTimeToCalendar(GpsTime t);

void GeodeticToEcef(double latDeg, double lonDeg, double height, double* x, double* y, double* z);
void EcefToGeodetic(double x, double y, double z, double* latDeg, double* lonDeg, double* height);
// Latitude clamped to ±89.9999°, longitude to ±180°, before the conversion.
void DegreesToMercator(double latDeg, double lonDeg, int32_t* northing, int32_t* easting);
void MercatorToDegrees(int32_t northing, int32_t easting, double* latDeg, double* lonDeg);

// A double to int32 when it is finite and in range (truncated toward zero); false otherwise.
bool ToInt32(double v, int32_t* out);

}  // namespace gps
