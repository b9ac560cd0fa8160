// Numbers, unit names, distance texts, distance expressions and compass sectors.
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Drives the formatters and the distance parser through tables of literal inputs and expected
// results, with no shared fixture. Enumerators are passed as raw integers cast to the enum, so the
// tables pin the numeric codes as well as the texts. Output strings are usually filled with junk
// first, which shows what a refusal does to them. The number formatter hands refused text back
// unchanged, the unit, distance and compass formatters leave an empty string, and the parser does
// not touch its output.
TEST(WendleFormatNumber, GroupsTheIntegerPartAndKeepsSignAndFraction) {
  const struct {
    const char* in;
    BOOL ok;
    const char* out;
  } cases[] = {
      {"0", TRUE, "0"},
      {"123", TRUE, "123"},
      {"1234", TRUE, "1,234"},
      {"1234567.5", TRUE, "1,234,567.5"},
      {"-1234", TRUE, "-1,234"},
      {"+12345", TRUE, "+12,345"},
      {"-999999.125", TRUE, "-999,999.125"},
      {"1234.", TRUE, "1,234."},
      {".5", TRUE, ".5"},
      {"0.12345", TRUE, "0.12345"},
      {"", FALSE, ""},
      {"-", FALSE, "-"},
      {"12a", FALSE, "12a"},
      {"1e5", FALSE, "1e5"},
      {"--1", FALSE, "--1"},
      {" 12", FALSE, " 12"},
      {"1.2.3", FALSE, "1.2.3"},
      {"nan", FALSE, "nan"},
      {".", FALSE, "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // The old content must go even when the input is refused: "12a" returns FALSE, yet out has to
    // become "12a" rather than stay "old".
    CString out("old");
    EXPECT_EQ(WendleFormatNumber(c.in, out), c.ok);
    EXPECT_STREQ(out, c.out);
  }
  CString out("old");
  // With a null input there is no text to hand back, so the result is an empty string.
  EXPECT_FALSE(WendleFormatNumber(nullptr, out));
  EXPECT_STREQ(out, "");
}

TEST(WendleFormatUnit, NamesEveryDistanceAndVelocityUnit) {
  const struct {
    int32_t code;
    const char* abbreviated;
    const char* full;
  } distances[] = {{0, "km", "kilometers"}, {1, "m", "meters"}, {2, "mi", "miles"},
                   {3, "ft", "feet"},       {4, "nm", "nautical miles"}},
    velocities[] = {{0, "km/h", "kilometers per hour"}, {1, "mph", "miles per hour"}, {2, "kn", "knots"}};
  CString out;
  for (const auto& d : distances) {
    // The second argument picks the form: 1 gives "km", 0 gives "kilometers". Both calls write to
    // the same string, so each must replace what the previous one left.
    EXPECT_TRUE(WendleFormatUnit(static_cast<GEO_UNIT_DISTANCE>(d.code), 1, out));
    EXPECT_STREQ(out, d.abbreviated);
    EXPECT_TRUE(WendleFormatUnit(static_cast<GEO_UNIT_DISTANCE>(d.code), 0, out));
    EXPECT_STREQ(out, d.full);
  }
  for (const auto& v : velocities) {
    EXPECT_TRUE(WendleFormatUnit(static_cast<GEO_UNIT_VELOCITY>(v.code), 1, out));
    EXPECT_STREQ(out, v.abbreviated);
    EXPECT_TRUE(WendleFormatUnit(static_cast<GEO_UNIT_VELOCITY>(v.code), 0, out));
    EXPECT_STREQ(out, v.full);
  }
  // Distance codes run from 0 to 4, so -1 and 5 are the nearest values outside either end.
  for (int32_t bad : {-1, 5, 99}) {
    out = "x";
    EXPECT_FALSE(WendleFormatUnit(static_cast<GEO_UNIT_DISTANCE>(bad), 1, out));
    EXPECT_STREQ(out, "");
  }
  // Code 3 is feet for a distance but is refused here, because velocities stop at 2.
  for (int32_t bad : {-1, 3}) {
    out = "x";
    EXPECT_FALSE(WendleFormatUnit(static_cast<GEO_UNIT_VELOCITY>(bad), 0, out));
    EXPECT_STREQ(out, "");
  }
}

TEST(WendleFormatDistance, WritesTheArgumentSetsTheCallersPass) {
  // The columns follow the order of the call's arguments, apart from the output string that sits
  // between maxDec and group. The last two columns are the expected text and the expected return
  // value.
  const struct {
    double km;
    int32_t unit, abbreviated, minDec, maxDec, group, withUnit;
    const char* text;
    double value;
  } cases[] = {
      // (0, 1, 1, text, 0, 1): the radar's candidate distances and direction lines.
      {1.609344, 2, 0, 1, 1, 0, 1, "1.0 miles", 1.0},
      {2.0, 0, 0, 1, 1, 0, 1, "2.0 kilometers", 2.0},
      {0.04, 0, 0, 1, 1, 0, 1, "0.0 kilometers", 0.04},
      // (1, 2, 2, text, 0, 1): the route report's columns.
      {12.3456, 0, 1, 2, 2, 0, 1, "12.35 km", 12.3456},
      {1852.0, 4, 1, 2, 2, 0, 1, "1000.00 nm", 1000.0},
      // (1, 1, 1, text, 0, 1).
      {0.3048, 3, 1, 1, 1, 0, 1, "1000.0 ft", 1000.0},
      // Trailing zeros beyond the minimum dropped; singular only for exactly "1".
      {1.0, 0, 0, 0, 2, 0, 1, "1 kilometer", 1.0},
      {1.5, 0, 0, 0, 2, 0, 1, "1.5 kilometers", 1.5},
      {1.609344, 2, 0, 0, 3, 0, 1, "1 mile", 1.0},
      {1234.5, 0, 1, 0, 1, 1, 0, "1,234.5", 1234.5},
      {-0.0001, 0, 1, 0, 2, 0, 1, "0 km", -0.0001},
      {-12.5, 1, 1, 0, 0, 1, 1, "-12,500 m", -12500.0},
      // Decimal counts clamped: min above max raises max; beyond 9 cut to 9.
      {1.25, 0, 1, 3, 1, 0, 0, "1.250", 1.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CString out;
    // The text is rounded but the returned value is not: 12.3456 km with two decimals prints
    // "12.35 km" and returns 12.3456. A value that rounds to zero also loses its minus sign in the
    // text, so -0.0001 prints "0 km" while the return stays negative.
    const double v = WendleFormatDistance(c.km, static_cast<GEO_UNIT_DISTANCE>(c.unit), c.abbreviated, c.minDec,
                                          c.maxDec, out, c.group, c.withUnit);
    EXPECT_STREQ(out, c.text);
    EXPECT_NEAR(v, c.value, 1e-9);
  }
}

TEST(WendleFormatDistance, RefusesUnknownUnitsAndNonFiniteValues) {
  CString out("x");
  // A refusal returns 0.0, which a real distance of zero would give too, so callers have to look
  // at the empty text to tell them apart.
  EXPECT_EQ(WendleFormatDistance(1.0, static_cast<GEO_UNIT_DISTANCE>(7), 1, 1, 1, out, 0, 1), 0.0);
  EXPECT_STREQ(out, "");
  out = "x";
  EXPECT_EQ(WendleFormatDistance(std::nan(""), GEO_KILOMETERS, 1, 1, 1, out, 0, 1), 0.0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(WendleFormatDistance(HUGE_VAL, GEO_MILES, 1, 1, 1, out, 0, 1), 0.0);
  EXPECT_STREQ(out, "");
  // The largest finite value still prints (about 309 digits), grouped.
  EXPECT_GT(WendleFormatDistance(std::numeric_limits<double>::max(), GEO_KILOMETERS, 1, 9, 9, out, 1, 1), 0.0);
  // The length adds up to 309 digits, 102 commas, a point, nine decimals and " km", 424 characters
  // in all. A small fixed buffer inside the formatter could not hold that.
  EXPECT_GT(out.GetLength(), 400);
}

TEST(WendleFormatDistanceAuto, SwitchesToSmallUnitsBelowTheThresholds) {
  // In system 0 the change comes at one kilometre: 0.999 gives "999 meters" and 1.0 gives "1 km".
  // In system 1 it lies between 0.1 km (0.062 miles, shown as 328 feet) and 0.2 km (0.12 miles).
  // An unknown system such as 9 falls back to kilometres and keeps them even for 0.5.
  const struct {
    double km;
    int32_t system, abbreviated;
    const char* text;
  } cases[] = {
      {0.25, 0, 1, "250 m"},       {1.0, 0, 1, "1 km"},         {12.345, 0, 1, "12.35 km"},
      {0.999, 0, 0, "999 meters"}, {1609.344, 1, 1, "1,000 mi"}, {0.1, 1, 0, "328 feet"},
      {0.2, 1, 1, "0.12 mi"},      {0.1, 2, 1, "100 m"},        {0.1852, 2, 1, "0.1 nm"},
      {0.1, 3, 1, "328 ft"},       {0.5, 9, 1, "0.5 km"},       {0.0, 0, 1, "0 m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CString out;
    EXPECT_TRUE(WendleFormatDistance_Auto(c.km, c.system, c.abbreviated, out));
    EXPECT_STREQ(out, c.text);
  }
  CString out("x");
  // Negative distances are refused here, although WendleFormatDistance accepts them and prints
  // "-12,500 m".
  EXPECT_FALSE(WendleFormatDistance_Auto(-1.0, 0, 1, out));
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(WendleFormatDistance_Auto(std::nan(""), 0, 1, out));
}

TEST(WendleParseDistanceExpression, AcceptsOneNumberAndAnOptionalUnit) {
  // bareUnit counts only when the text names no unit: "0.5" with unit 2 is half a mile, 0.804672
  // km, while "3km" ignores it. Unit names match in either case and may follow the number
  // directly.
  const struct {
    const char* text;
    int32_t bareUnit;
    double km;
  } accepted[] = {
      {"2.5 mi", 0, 2.5 * 1.609344},
      {"3km", 0, 3.0},
      {" 500 FT ", 0, 152.4e-3},
      {"0.5", 0, 0.5},
      {"0.5", 2, 0.5 * 1.609344},
      {".5 nm", 0, 0.926},
      {"1e3 m", 0, 1.0},
      {"2 nautical miles", 0, 3.704},
      {"1 Nautical Mile", 0, 1.852},
      {"+4 kilometres", 0, 4.0},
      {"7\tmeters", 0, 0.007},
      {"1 foot", 0, 0.3048e-3},
      {"0 km", 0, 0.0},
      {"3 NMI", 0, 5.556},
  };
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    // No accepted row yields -1, so a call that reports success without writing its result fails
    // the comparison.
    double km = -1;
    EXPECT_TRUE(WendleParseDistanceExpression(c.text, &km, static_cast<GEO_UNIT_DISTANCE>(c.bareUnit)));
    EXPECT_NEAR(km, c.km, 1e-12);
  }
  // Several of these, such as "nan", "inf", "0x10" and "1e400", are forms that strtod consumes in
  // full, so a parser built on it has to reject them itself. Others check that nothing may follow
  // the unit, not even a full stop.
  const char* refused[] = {"",        "   ",      "-1 km",  "2.5 mi 3", "3 km x", "km",   "1e400",
                           "nan",     "inf",      "0x10",   "1,5",      "2..5",   "- 2",  "2 5",
                           "5 miles.", "1e400 m", "++1",    "1 kmh",    "e5",     "1e",   "Infinity"};
  for (const char* t : refused) {
    SCOPED_TRACE(t);
    // The value -7 stands for whatever the caller had before; a refused text must leave it as it
    // was.
    double km = -7.0;
    EXPECT_FALSE(WendleParseDistanceExpression(t, &km));
    EXPECT_EQ(km, -7.0);
  }
  double km = -7.0;
  EXPECT_FALSE(WendleParseDistanceExpression(nullptr, &km));
  EXPECT_FALSE(WendleParseDistanceExpression("5", nullptr));
  // The fallback unit is checked even though the number itself is valid, and km still keeps its
  // old value.
  EXPECT_FALSE(WendleParseDistanceExpression("5", &km, static_cast<GEO_UNIT_DISTANCE>(9)));
  EXPECT_EQ(km, -7.0);
}

TEST(WendleFormatCompassDirection, NamesSixteenSectorsAndRefusesOthers) {
  const char* shortNames[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  const char* fullNames[16] = {"north",     "north-northeast", "northeast", "east-northeast",
                               "east",      "east-southeast",  "southeast", "south-southeast",
                               "south",     "south-southwest", "southwest", "west-southwest",
                               "west",      "west-northwest",  "northwest", "north-northwest"};
  // The range goes one step past each end. Sector 16 must be refused, not wrapped round to north.
  for (int32_t sector = -1; sector <= 16; ++sector) {
    SCOPED_TRACE(sector);
    CString a("x"), b("x");
    // This also guards the table lookups below, which are evaluated only for indexes 0 to 15.
    // Sectors run clockwise in steps of 22.5 degrees, so 4 is east.
    const bool valid = sector >= 0 && sector <= 15;
    EXPECT_EQ(WendleFormatCompassDirection(sector, a), valid ? TRUE : FALSE);
    EXPECT_EQ(WendleFormatCompassDirectionFull(sector, b), valid ? TRUE : FALSE);
    EXPECT_STREQ(a, valid ? shortNames[sector] : "");
    EXPECT_STREQ(b, valid ? fullNames[sector] : "");
  }
}

}  // namespace
