// GPS time and coordinate conversions.
#include <gps/engine/gps_time.h>

#include <GeographicLib/Geocentric.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace gps {
namespace {

TEST(GpsTime, EdgeCases) {
  // MJD 44244 is 6 January 1980, the day from which GPS time counts, so both fields must be
  // exactly zero. In a GpsTime of this kind whole is the week and frac the seconds into it.
  GpsTime t = MjdToGpsTime(44244, 0.0);
  EXPECT_EQ(t.whole, 0);
  EXPECT_EQ(t.frac, 0.0);
  t = CalendarToGpsTime(1980, 1, 6, 0, 0, 0.0);
  EXPECT_EQ(t.whole, 0);
  EXPECT_EQ(t.frac, 0.0);
  CalendarTime c = GpsTimeToCalendar(CalendarToGpsTime(2002, 1, 1, 0, 0, 0.0));
  EXPECT_EQ(c.year, 2002);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 1);
  EXPECT_EQ(GpsTimeToDayOfYear(CalendarToGpsTime(2002, 1, 1, 0, 0, 0.0)).dayOfYear, 1);
  // 2000 is a leap year because it divides by 400, so its last day is number 366. Noon checks that
  // the time of day does not shift the day count.
  DayOfYearTime d = GpsTimeToDayOfYear(CalendarToGpsTime(2000, 12, 31, 12, 0, 0.0));
  EXPECT_EQ(d.dayOfYear, 366);
  c = GpsTimeToCalendar(CalendarToGpsTime(2000, 12, 31, 0, 0, 0.0));
  EXPECT_EQ(c.month, 12);
  EXPECT_EQ(c.day, 31);
  c = GpsTimeToCalendar(CalendarToGpsTime(2000, 2, 29, 0, 0, 0.0));
  EXPECT_EQ(c.month, 2);
  EXPECT_EQ(c.day, 29);
  c = GpsTimeToCalendar(CalendarToGpsTime(1900, 2, 29, 0, 0, 0.0));  // does not exist: 1 March
  EXPECT_EQ(c.month, 3);
  EXPECT_EQ(c.day, 1);
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
}

// Walks over 44,000 days with std::chrono as the independent reference. The range includes 2000, a
// leap year, and 2100, which is not one, so both century rules are exercised.
TEST(GpsTime, EveryDayRoundTripsAgainstTheStandardCalendar) {
  using namespace std::chrono;
  const sys_days first = year{1980} / January / 6;
  const sys_days last = year{2100} / December / 31;
  const int mjd_of_first = 44244;
  for (sys_days day = first; day <= last; day += days{1}) {
    year_month_day ymd{day};
    int y = int(ymd.year()), m = int(unsigned(ymd.month())), dd = int(unsigned(ymd.day()));
    // The MJD rises by one a day, so 7 January 1980 is 44245.
    int mjd = mjd_of_first + int((day - first).count());
    GpsTime g = CalendarToGpsTime(y, m, dd, 0, 0, 0.0);
    GpsTime from_mjd = MjdToGpsTime(mjd, 0.0);
    // A fatal assertion stops at the first bad day instead of repeating one fault for thousands of
    // days. Exact comparison works because midnight is a whole multiple of 86400 seconds, which a
    // double holds exactly.
    ASSERT_EQ(g.whole, from_mjd.whole) << y << "-" << m << "-" << dd;
    ASSERT_EQ(g.frac, from_mjd.frac);
    GpsTime back = GpsTimeToMjd(g);
    ASSERT_EQ(back.whole, mjd);
    ASSERT_EQ(back.frac, 0.0);
    CalendarTime c = GpsTimeToCalendar(g);
    ASSERT_EQ(c.year, y);
    ASSERT_EQ(c.month, m);
    ASSERT_EQ(c.day, dd);
    DayOfYearTime doy = GpsTimeToDayOfYear(g);
    sys_days jan1 = year{y} / January / 1;
    // Days of the year count from 1, hence the added one: 1 February is 31 days after 1 January
    // and gives 32.
    ASSERT_EQ(doy.dayOfYear, int((day - jan1).count()) + 1);
    GpsTime g2 = DayOfYearToGpsTime(y, doy.dayOfYear, 0, 0, 0.0);
    ASSERT_EQ(g2.whole, g.whole);
  }
}

TEST(GpsTime, MinuteCarryAndNegativeSeconds) {
  // The time is 40 ns short of midnight. The seconds must not come out as 60: the carry has to run
  // through minute, hour, day and month into the year, leaving exactly zero seconds.
  GpsTime t = CalendarToGpsTime(2019, 12, 31, 23, 59, 59.99999996);
  CalendarTime c = GpsTimeToCalendar(t);
  EXPECT_EQ(c.year, 2020);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 1);
  EXPECT_EQ(c.hour, 0);
  EXPECT_EQ(c.minute, 0);
  EXPECT_EQ(c.seconds, 0.0);
  // 10 s before the start of week 1000.
  GpsTime before{1000, -10.0};
  GpsTime mjd = GpsTimeToMjd(before);
  // Week 1000 starts 7000 days after MJD 44244, on day 51244. Ten seconds earlier is day 51243
  // with a fraction of 86390/86400, so the day must round down and the fraction stay in [0, 1).
  EXPECT_EQ(mjd.whole, 44244 + 7000 - 1);
  EXPECT_GE(mjd.frac, 0.0);
  EXPECT_LT(mjd.frac, 1.0);
  c = GpsTimeToCalendar(before);
  EXPECT_EQ(c.hour, 23);
  EXPECT_EQ(c.minute, 59);
  EXPECT_NEAR(c.seconds, 50.0, 1e-6);
  // Week 0 second 0 is 6 January 1980.
  c = GpsTimeToCalendar(GpsTime{0, 0.0});
  EXPECT_EQ(c.year, 1980);
  EXPECT_EQ(c.month, 1);
  EXPECT_EQ(c.day, 6);
  // A time of day survives the round trip.
  c = GpsTimeToCalendar(CalendarToGpsTime(2024, 7, 15, 13, 45, 30.5));
  EXPECT_EQ(c.hour, 13);
  EXPECT_EQ(c.minute, 45);
  EXPECT_NEAR(c.seconds, 30.5, 1e-6);
}

TEST(GpsTime, NonFiniteInputsGiveClearedOutputs) {
  // 1e300 is finite, but its count of days fits no integer, so the time conversions must clear
  // their results for it as they do for NaN and infinity.
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300};
  for (double v : bad) {
    GpsTime m = GpsTimeToMjd(GpsTime{1, v});
    EXPECT_EQ(m.whole, 0);
    CalendarTime c = GpsTimeToCalendar(GpsTime{1, v});
    EXPECT_EQ(c.year, 0);
    // Starting from nonzero values proves that the function itself writes the zeros.
    int32_t n = 5, e = 5;
    DegreesToMercator(v, 0, &n, &e);
    // A huge finite latitude is limited to the edge of the projection instead of being cleared, so
    // zeros are expected only for NaN and infinity.
    if (!std::isfinite(v)) {
      EXPECT_EQ(n, 0);
      EXPECT_EQ(e, 0);
    }
    double x = 1, y = 1, z = 1;
    GeodeticToEcef(v, 0, 0, &x, &y, &z);
    if (!std::isfinite(v)) EXPECT_EQ(x, 0.0);
  }
}

TEST(Coordinates, GeodeticEcefAgainstGeographicLib) {
  const auto& earth = GeographicLib::Geocentric::WGS84();
  // Steps of 7.5 are exact in binary, so the loop lands precisely on both poles and the equator.
  for (double lat = -90; lat <= 90; lat += 7.5) {
    for (double lon = -180; lon <= 180; lon += 15) {
      for (double h : {-500.0, 0.0, 1234.5, 50000.0}) {
        double x, y, z, gx, gy, gz;
        GeodeticToEcef(lat, lon, h, &x, &y, &z);
        earth.Forward(lat, lon, h, gx, gy, gz);
        ASSERT_NEAR(x, gx, 1e-3);
        ASSERT_NEAR(y, gy, 1e-3);
        ASSERT_NEAR(z, gz, 1e-3);
        double la, lo, hh, gla, glo, gh;
        // The input is the library's own result, not x, y, z from above, so an error in one
        // direction cannot cancel against the same error in the other.
        EcefToGeodetic(gx, gy, gz, &la, &lo, &hh);
        earth.Reverse(gx, gy, gz, gla, glo, gh);
        ASSERT_NEAR(hh, gh, 1e-3) << lat << " " << lon << " " << h;
        // Latitude and longitude compared as distances on the surface.
        ASSERT_NEAR((la - gla) * 111320.0, 0.0, 1e-3) << lat << " " << lon << " " << h;
        // Longitude has no meaning at a pole, so it is skipped there. Elsewhere a degree of
        // longitude shrinks with the cosine of the latitude: at 60 degrees it is about 55660 m.
        if (std::fabs(lat) < 90) ASSERT_NEAR((lo - glo) * 111320.0 * std::cos(lat / 57.29577951308232), 0.0, 1e-3);
      }
    }
  }
}

TEST(Coordinates, OriginAndEquator) {
  double x, y, z;
  GeodeticToEcef(0, 0, 0, &x, &y, &z);
  EXPECT_DOUBLE_EQ(x, 6378137.0);
  EXPECT_NEAR(y, 0.0, 1e-9);
  EXPECT_NEAR(z, 0.0, 1e-9);
  double lat, lon, h;
  EcefToGeodetic(6378137.0, 0, 0, &lat, &lon, &h);
  EXPECT_NEAR(lat, 0, 1e-12);
  EXPECT_NEAR(lon, 0, 1e-12);
  EXPECT_NEAR(h, 0, 1e-6);
  // At the Earth's centre no direction is defined. The convention is zero latitude and longitude,
  // with the height one equatorial radius below the surface.
  EcefToGeodetic(0, 0, 0, &lat, &lon, &h);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(lon, 0.0);
  EXPECT_EQ(h, -6378137.0);
  // On the polar axis the distance from the axis is zero, so the latitude must be exactly 90 and
  // the height is measured from the polar radius.
  EcefToGeodetic(0, 0, 6356752.314 + 10, &lat, &lon, &h);
  EXPECT_EQ(lat, 90.0);
  EXPECT_NEAR(h, 10.0, 1e-6);
  EcefToGeodetic(0, 0, -6356752.314, &lat, &lon, &h);
  EXPECT_EQ(lat, -90.0);
}

TEST(Coordinates, Mercator) {
  int32_t n, e;
  DegreesToMercator(45, 0, &n, &e);
  // The northing is ln(tan(45 + lat / 2)) times the polar radius, cut to an integer. For latitude
  // 45 the angle is 67.5 degrees; 57.29577951308232 converts degrees to radians.
  EXPECT_EQ(n, static_cast<int32_t>(std::trunc(std::log(std::tan(67.5 / 57.29577951308232)) * 6356752.3142)));
  EXPECT_EQ(e, 0);
  DegreesToMercator(0, 0, &n, &e);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(e, 0);
  int32_t n90, e90;
  // The projection grows without bound towards the pole, so latitudes beyond 89.9999 must give
  // this same northing. Longitude 200 must likewise give the easting of 180.
  DegreesToMercator(89.9999, 200, &n90, &e90);
  for (double lat : {90.0, 95.0, 1e10}) {
    DegreesToMercator(lat, 180, &n, &e);
    EXPECT_EQ(n, n90) << lat;
    EXPECT_EQ(e, e90);
    DegreesToMercator(-lat, -180, &n, &e);
    EXPECT_EQ(n, -n90) << lat;
    EXPECT_EQ(e, -e90);
  }
  for (double lat : {-80.0, -12.3, 0.5, 51.5, 80.0}) {
    for (double lon : {-179.0, -0.1, 13.4, 179.0}) {
      DegreesToMercator(lat, lon, &n, &e);
      double la, lo;
      MercatorToDegrees(n, e, &la, &lo);
      // Cutting to whole units loses up to 1 / 6356752 radian, about 9e-6 degrees, so the
      // tolerance leaves room for roughly two units.
      EXPECT_NEAR(la, lat, 2e-5);
      EXPECT_NEAR(lo, lon, 2e-5);
    }
  }
}

}  // namespace
}  // namespace gps
