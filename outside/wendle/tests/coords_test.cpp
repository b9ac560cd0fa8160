// Latitude/longitude texts: the degree formats, UTM and MGRS, field names, dual and single lines, and
// the round trip that the coordinate dialogs rely on.
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// The outcome of one formatting call; f3 carries the zone in format 5 and is expected empty in the
// other formats.
struct Fields {
  BOOL ok;
  CString f1, f2, f3;
};

// Holds the datum at code 0 and the remaining arguments at zero, null or FALSE, so that a case
// varies only position, format, width and sub-format.
Fields Format(double lat, double lon, int32_t llf, int32_t width = 0, int32_t subFormat = 0) {
  Fields f;
  f.ok = WDLFormatLatLon_Auto(lat, lon, f.f1, f.f2, width, subFormat, 0, llf, WDLDatum(0), FALSE, f.f3, 0, 0,
                              nullptr, 0);
  return f;
}

// For latitude 42.358333 the fraction gives 0.358333 * 60 = 21.49998 minutes, shown as 21.500; in
// format 2 the remaining 0.49998 * 60 = 29.9988 seconds show as 30.0. The byte "\xB0" is the
// degree sign in Windows code page 1252. A hex digit placed right after it in a literal would be
// taken into the escape, so a blank or another character has to follow.
TEST(WDLFormatLatLon, WritesEachFormatsTexts) {
  const struct {
    double lat, lon;
    int32_t llf, subFormat;
    const char *f1, *f2, *f3;
  } cases[] = {
      {42.358333, -71.06, 0, 0, "42.358333", "-71.060000", ""},
      {42.358333, -71.06, 1, 0, "42\xB0 21.500' N", "71\xB0 03.600' W", ""},
      {42.358333, -71.06, 2, 0, "42\xB0 21' 30.0\" N", "71\xB0 03' 36.0\" W", ""},
      {42.358333, -71.06, 3, 0, "42.358333\xB0 N", "71.060000\xB0 W", ""},
      {42.358333, -71.06, 5, 0, "330353", "4691618", "19T"},
      {42.358333, -71.06, 7, 0, "19TCG3035291618", "", ""},
      {42.358333, -71.06, 7, 3, "19TCG303916", "", ""},
      {-33.5, 151.25, 1, 1, "33\xB0 30.0' S", "151\xB0 15.0' E", ""},
      {-33.5, 151.25, 0, 2, "-33.50", "151.25", ""},
      // Zero and negative zero: no sign, N and E.
      {-0.0, -0.0, 0, 0, "0.000000", "0.000000", ""},
      {-0.0000001, -0.0000001, 3, 0, "0.000000\xB0 N", "0.000000\xB0 E", ""},
      // Minutes and seconds that round up carry into the next degree.
      {10.9999999, 20.9999999, 1, 0, "11\xB0 00.000' N", "21\xB0 00.000' E", ""},
      {10.99999999, -0.0, 2, 0, "11\xB0 00' 00.0\" N", "0\xB0 00' 00.0\" E", ""},
      // Longitude wrapped into [-180, 180).
      {0.0, 190.0, 0, 0, "0.000000", "-170.000000", ""},
      {0.0, 180.0, 0, 0, "0.000000", "-180.000000", ""},
      // Poles: UPS zones are the band alone.
      {89.0, 10.0, 5, 0, "2019280", "1890660", "Z"},
      {-85.0, -10.0, 5, 0, "1903546", "2547019", "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.f1) + " / " + c.f2);
    const Fields f = Format(c.lat, c.lon, c.llf, 0, c.subFormat);
    EXPECT_TRUE(f.ok);
    EXPECT_STREQ(f.f1, c.f1);
    EXPECT_STREQ(f.f2, c.f2);
    EXPECT_STREQ(f.f3, c.f3);
  }
}

// Each field is fitted by itself: at 7 bytes the latitude keeps four decimals and the longitude,
// with its sign, three.
TEST(WDLFormatLatLon, DropsDecimalsBeforeCuttingToTheWidth) {
  Fields f = Format(42.358333, -71.06, 0, 7);
  EXPECT_STREQ(f.f1, "42.3583");
  EXPECT_STREQ(f.f2, "-71.060");
  f = Format(42.358333, -71.06, 1, 9);
  EXPECT_STREQ(f.f1, "42\xB0 21' N");  // no decimals left (21.49998' rounds down): 9 bytes
  f = Format(42.358333, -71.06, 1, 5);
  EXPECT_STREQ(f.f1, "42\xB0 2");      // still too long: cut
  // MGRS loses digits from both halves alike: 30352 91618 becomes 303 916, 11 bytes in all.
  // Cutting off the end would leave 303529, which names another place.
  f = Format(42.358333, -71.06, 7, 11);
  EXPECT_STREQ(f.f1, "19TCG303916");
}

// FALSE comes with two outcomes for the texts: an unwritable format still fills them with decimal
// degrees, while a latitude outside [-90, 90] or not finite leaves f1 empty.
TEST(WDLFormatLatLon, FallsBackToDecimalDegreesForFormatsItCannotWrite) {
  for (int32_t llf : {4, 6, 8, -1}) {
    SCOPED_TRACE(llf);
    const Fields f = Format(1.5, 2.5, llf);
    EXPECT_FALSE(f.ok);
    EXPECT_STREQ(f.f1, "1.500000");
    EXPECT_STREQ(f.f2, "2.500000");
    EXPECT_STREQ(f.f3, "");
  }
  for (double lat : {91.0, -90.5, std::nan(""), HUGE_VAL}) {
    const Fields f = Format(lat, 0.0, 0);
    EXPECT_FALSE(f.ok);
    EXPECT_STREQ(f.f1, "");
  }
  EXPECT_FALSE(Format(0.0, std::nan(""), 5).ok);
}

TEST(WDLLatLonFormats, ValidityBasicFormatsAndFieldNames) {
  // Codes 4 and 6 lie inside the range and are still invalid, so a plain range check would not do.
  for (int32_t llf = -1; llf <= 8; ++llf) {
    const bool valid = llf == 0 || llf == 1 || llf == 2 || llf == 3 || llf == 5 || llf == 7;
    EXPECT_EQ(WDLValidLatLonFormat(llf), valid ? TRUE : FALSE) << llf;
    EXPECT_EQ(WDLBasicLatLonFormat(llf), (llf >= 0 && llf <= 3) ? TRUE : FALSE) << llf;
  }
  // The second argument counts fields from 1, so 0 and 4 give an empty name, as does a field that
  // the format doesn't use.
  EXPECT_STREQ(WDLLatLonFieldName(2, 1), "Latitude");
  EXPECT_STREQ(WDLLatLonFieldName(0, 2), "Longitude");
  EXPECT_STREQ(WDLLatLonFieldName(3, 3), "");
  EXPECT_STREQ(WDLLatLonFieldName(5, 1), "Easting");
  EXPECT_STREQ(WDLLatLonFieldName(5, 2), "Northing");
  EXPECT_STREQ(WDLLatLonFieldName(5, 3), "Zone");
  EXPECT_STREQ(WDLLatLonFieldName(7, 1), "MGRS");
  EXPECT_STREQ(WDLLatLonFieldName(7, 2), "");
  EXPECT_STREQ(WDLLatLonFieldName(6, 1), "");
  EXPECT_STREQ(WDLLatLonFieldName(0, 0), "");
  EXPECT_STREQ(WDLLatLonFieldName(0, 4), "");
}

// Format 1 joins its fields with a comma and a blank; format 5 moves the zone, its third field,
// ahead of the easting, which is where WDLCoordParse2 expects it.
TEST(WDLReFormatLatLon, BuildsDualAndSingleLines) {
  CString l1, l2, one;
  WDLReFormatLatLonAsDualString(1, "A", "B", "", l1, l2);
  WDLReFormatLatLonAsSingleString(1, "A", "B", "", one);
  EXPECT_STREQ(l1, "A");
  EXPECT_STREQ(l2, "B");
  EXPECT_STREQ(one, "A, B");
  WDLReFormatLatLonAsDualString(5, "330353", "4691618", "19T", l1, l2);
  WDLReFormatLatLonAsSingleString(5, "330353", "4691618", "19T", one);
  EXPECT_STREQ(l1, "19T 330353");
  EXPECT_STREQ(l2, "4691618");
  EXPECT_STREQ(one, "19T 330353 4691618");
  WDLReFormatLatLonAsDualString(7, "19TCG3035291618", "", "", l1, l2);
  WDLReFormatLatLonAsSingleString(7, "19TCG3035291618", "", "", one);
  EXPECT_STREQ(l1, "19TCG3035291618");
  // l2 still held "4691618" from the UTM case, so this shows that the unused line is cleared.
  EXPECT_STREQ(l2, "");
  EXPECT_STREQ(one, "19TCG3035291618");
}

// The notation doesn't depend on the format code: each text is read under all four degree formats
// with the same result. "42 21 30 N" is 42 + 21/60 + 30/3600 = 42.358333, and "10 59.9999" is 10 +
// 59.9999/60 = 10.999998.
TEST(WDLCoordParse2, ReadsTheDegreeFormsListedInTheHeader) {
  const struct {
    const char *t1, *t2;
    double lat, lon;
  } accepted[] = {
      {"42.358333", "-71.06", 42.358333, -71.06},
      {"+42.5", "+71", 42.5, 71.0},
      {"42.5 N", "71.06W", 42.5, -71.06},
      {"N 42.5", "w71.06", 42.5, -71.06},
      {"42\xB0 21.5' N", "71\xB0 03.6' W", 42.358333333333333, -71.06},
      {"42d 21' 30\" N", "71d3'36\"W", 42.358333333333333, -71.06},
      {"42 21 30 N", "W 71\xB0 3' 36.0\"", 42.358333333333333, -71.06},
      {"42\xB0N", "0E", 42.0, 0.0},
      {"-0", "-0.0", 0.0, 0.0},
      {"90", "180", 90.0, 180.0},
      {"-90", "-180", -90.0, -180.0},
      {"  12.5  ", "\t13.25 ", 12.5, 13.25},
      {"S 33 30", "151 15 E", -33.5, 151.25},
      {"10 59.9999", "0 0 59.9999", 10.999998333333334, 0.016666638888888889},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(std::string(c.t1) + " / " + c.t2);
    // -999 is no possible coordinate, so it shows whether an output was written.
    double lat = -999, lon = -999;
    for (int32_t llf : {0, 1, 2, 3}) {
      EXPECT_TRUE(WDLCoordParse2(c.t1, c.t2, llf, 0, WDLDatum(0), &lat, &lon));
      EXPECT_NEAR(lat, c.lat, 1e-12);
      EXPECT_NEAR(lon, c.lon, 1e-12);
    }
  }
  // The refusals include a sign together with a letter, a letter of the wrong axis, a fraction
  // before the last part, minutes or seconds of 60, units out of order, exponents, and positions
  // past 90 or 180. In the "4 2" row the stray "x" of the second text is the cause.
  const struct {
    const char *t1, *t2;
  } refused[] = {
      {"-42 N", "71"},       {"42 E", "71"},          {"N 42 S", "71"},   {"42.5 30'", "71"},
      {"42 60", "71"},       {"42 30 60", "71"},      {"42 30.5 10", "71"}, {"21' 42\xB0", "71"},
      {"1e1", "71"},         {"", "71"},              {"42", ""},         {"90.0001", "0"},
      {"0", "180.0001"},     {"42 N", "71 N"},        {"abc", "71"},      {"42 21 30 10", "71"},
      {"42\xB0\xB0", "71"},  {"4 2", "7 1 x"},        {"nan", "0"},       {"inf", "0"},
      {"--42", "71"},        {"42-", "71"},           {"N", "71"},        {"42\"", "71"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(std::string(c.t1) + " / " + c.t2);
    double lat = -999, lon = -999;
    EXPECT_FALSE(WDLCoordParse2(c.t1, c.t2, 0, 0, WDLDatum(0), &lat, &lon));
    // A refusal must leave both outputs as they were, even when one of the two texts was readable.
    EXPECT_EQ(lat, -999);
    EXPECT_EQ(lon, -999);
  }
  double lat = -999, lon = -999;
  EXPECT_FALSE(WDLCoordParse2("42", "71", 6, 0, WDLDatum(0), &lat, &lon));
  EXPECT_FALSE(WDLCoordParse2("42", "71", 4, 0, WDLDatum(0), &lat, &lon));
  EXPECT_FALSE(WDLCoordParse2(nullptr, "71", 0, 0, WDLDatum(0), &lat, &lon));
  EXPECT_FALSE(WDLCoordParse2("42", nullptr, 0, 0, WDLDatum(0), &lat, &lon));
  EXPECT_FALSE(WDLCoordParse2("42", "71", 0, 0, WDLDatum(0), nullptr, &lon));
  EXPECT_EQ(lat, -999);
}

// In format 5 the first text holds zone and easting and the second the northing; in format 7 the
// second text is ignored. The six digits of "19tcg303916" locate only a 100 m square, hence the
// wider tolerance.
TEST(WDLCoordParse2, ReadsUtmAndMgrsTexts) {
  const struct {
    const char *t1, *t2;
    int32_t llf;
    double lat, lon, tolerance;
  } accepted[] = {
      {"19T 330353", "4691618", 5, 42.358333, -71.06, 1e-5},
      {"19t330353.0", " 4691618 ", 5, 42.358333, -71.06, 1e-5},
      {"Z 2019280", "1890660", 5, 89.0, 10.0, 5e-4},  // 1 m is 0.0005 deg of longitude here
      {"19TCG3035291618", "", 7, 42.358333, -71.06, 1e-5},
      {"19T CG 30352 91618", "ignored", 7, 42.358333, -71.06, 1e-5},
      {"19tcg303916", "", 7, 42.3583, -71.0603, 1e-3},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.t1);
    double lat = -999, lon = -999;
    EXPECT_TRUE(WDLCoordParse2(c.t1, c.t2, c.llf, 0, "WGS 84", &lat, &lon));
    EXPECT_NEAR(lat, c.lat, c.tolerance);
    EXPECT_NEAR(lon, c.lon, c.tolerance);
  }
  // Among these, "I" is no band letter, zones end at 60, the polar band "Z" takes no number while
  // "C" needs one, and "3035291" has seven digits, which can't be split evenly into easting and
  // northing.
  const struct {
    const char *t1, *t2;
    int32_t llf;
  } refused[] = {
      {"19I 330353", "4691618", 5},  {"61T 330353", "4691618", 5}, {"0Z 2019294", "1888988", 5},
      {"19T", "4691618", 5},         {"19T 330353", "", 5},        {"19T -330353", "4691618", 5},
      {"19T 330353", "4691618x", 5}, {"123T 3", "4", 5},           {"19T 99999999", "4691618", 5},
      {"C 2000000", "2000000", 5},   {"", "", 7},                  {"19TCG3035291", "", 7},
      {"INVALID", "", 7},            {"99ZZZ", "", 7},             {"19T CG 3035x 91618", "", 7},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.t1);
    double lat = -999, lon = -999;
    EXPECT_FALSE(WDLCoordParse2(c.t1, c.t2, c.llf, 0, WDLDatum(0), &lat, &lon));
    EXPECT_EQ(lat, -999);
    EXPECT_EQ(lon, -999);
  }
}

// Every pair a format writes, shown as its two lines, reads back to the same place within the
// resolution of the text.
TEST(WDLCoordParse2, ReadsBackEveryDualStringItsFormatsWrite) {
  // The fixed seed gives the same generator output on each run, so a failure can be reproduced.
  std::mt19937_64 rng(20240607);
  std::uniform_real_distribution<double> latDist(-90.0, 90.0), lonDist(-180.0, 180.0);
  // Format 1 shows thousandths of a minute, so half a unit is 0.0005 / 60 degrees. For formats 5
  // and 7, 2e-5 degrees of latitude is about 2 m.
  const struct {
    int32_t llf;
    double degreeTolerance;  // half the last unit shown, in degrees (metres converted loosely)
  } formats[] = {{0, 0.5e-6}, {1, 0.5e-3 / 60}, {2, 0.05 / 3600}, {3, 0.5e-6}, {5, 2e-5}, {7, 2e-5}};
  for (int i = 0; i < 400; ++i) {
    double lat = latDist(rng), lon = lonDist(rng);
    // The first three rounds swap the drawn values for the poles and the origin. Drawing comes
    // first, so these rounds don't shift the positions of the later ones.
    if (i == 0) lat = 90.0, lon = -180.0;
    if (i == 1) lat = -90.0, lon = 179.9999999;
    if (i == 2) lat = 0.0, lon = 0.0;
    for (const auto& f : formats) {
      const Fields out = Format(lat, lon, f.llf);
      ASSERT_TRUE(out.ok);
      CString l1, l2;
      WDLReFormatLatLonAsDualString(f.llf, out.f1, out.f2, out.f3, l1, l2);
      double rlat = -999, rlon = -999;
      SCOPED_TRACE(std::string(l1) + " / " + std::string(l2));
      ASSERT_TRUE(WDLCoordParse2(l1, l2, f.llf, 0, WDLDatum(0), &rlat, &rlon));
      EXPECT_NEAR(rlat, lat, f.degreeTolerance);
      if (std::fabs(lat) < 89.9) {  // longitude means little at the poles
        double dlon = std::fabs(rlon - lon);
        // Across the antimeridian -179.9999999 may read back as 180, a difference of 359.9999999
        // that is really 1e-7.
        if (dlon > 180) dlon = 360 - dlon;
        // A metre covers more degrees of longitude toward the poles, so formats 5 and 7 get a
        // wider limit.
        EXPECT_LE(dlon, f.llf >= 5 ? 1e-3 : f.degreeTolerance + 1e-12);
      }
    }
  }
}

// Code 0 carries the name "WGS 84", so the parse tests may give that datum either way.
TEST(WDLDatum, ConvertsFromACodeAndFromAName) {
  const WDLDatum a(0);
  EXPECT_EQ(a.code, 0);
  EXPECT_STREQ(a.name, "WGS 84");
  const WDLDatum b("NAD27");
  EXPECT_STREQ(b.name, "NAD27");
  const WDLDatum c(17);
  EXPECT_EQ(c.code, 17);
}

}  // namespace
