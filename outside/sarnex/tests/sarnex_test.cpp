// Packed coordinates, units, GP order and the coordinate-system counter.
#include <sarnex/sarnex.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SarnexPacked, DegreesToPackedTable) {
  struct Case {
    double lat, lon;
    uint32_t x, y;
    const char* what;
  };
  // Packed x is (lon + 256) * 2^23 and packed y is (256 - lat) * 2^23, so 0 becomes 0x80000000 and
  // 179 E becomes 435 * 2^23 = 0xD9800000. Latitude is clamped at the poles, while longitude wraps
  // by whole turns, before and after rounding.
  const Case cases[] = {
      {0.0, 0.0, 0x80000000u, 0x80000000u, "origin"},
      {90.0, -180.0, GEO_WORLD_MIN_X, GEO_WORLD_MIN_Y, "north-west corner"},
      {-90.0, 179.0, 0xD9800000u, GEO_WORLD_MAX_Y, "south pole"},
      {95.0, 0.0, 0x80000000u, GEO_WORLD_MIN_Y, "latitude clamped to the pole"},
      {0.0, 180.0, GEO_WORLD_MIN_X, 0x80000000u, "180 E is 180 W"},
      {0.0, 540.0, GEO_WORLD_MIN_X, 0x80000000u, "wrapped by whole turns"},
      {0.0, -190.0, 0x80000000u + 170u * 8388608u, 0x80000000u, "190 W is 170 E"},
      {0.0, 0.5 / 8388608.0, 0x80000001u, 0x80000000u, "half a unit rounds up"},
      {0.0, -0.5 / 8388608.0, 0x80000000u, 0x80000000u, "minus half a unit rounds up too (floor(v + 0.5))"},
      {0.0, 180.0 - 0.25 / 8388608.0, GEO_WORLD_MIN_X, 0x80000000u, "rounding onto 180 E wraps"},
  };
  for (const Case& c : cases) {
    // Starts at values that no row expects, so an output left unwritten fails.
    geoPoint p{1, 1};
    ASSERT_EQ(geoPointFromDegrees(c.lat, c.lon, &p), 0) << c.what;
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
  }
}

TEST(SarnexPacked, NonFiniteDegreesAreRefused) {
  const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (double v : bad) {
    // Each bad value is tried as latitude and as longitude; both calls must fail without touching
    // the point.
    geoPoint p{7, 8};
    EXPECT_LT(geoPointFromDegrees(v, 0.0, &p), 0);
    EXPECT_LT(geoPointFromDegrees(0.0, v, &p), 0);
    EXPECT_EQ(p.x, 7u);
    EXPECT_EQ(p.y, 8u);
  }
  EXPECT_LT(geoPointFromDegrees(0.0, 0.0, nullptr), 0);
}

TEST(SarnexPacked, PackedToDegreesIsTotal) {
  struct Case {
    geoPoint p;
    double lat, lon;
  };
  // Any pair of 32-bit values has an answer, including those off the map: longitude wraps and
  // latitude clamps. For x = 0xFFFFFFFF the raw longitude is 256 - 2^-23, and taking off 360 gives
  // -104 - 2^-23.
  const Case cases[] = {
      {{0x80000000u, 0x80000000u}, 0.0, 0.0},
      {{GEO_WORLD_MIN_X, GEO_WORLD_MIN_Y}, 90.0, -180.0},
      {{0u, 0u}, 90.0, 104.0},                    // x 0 is 256 W, wrapped to 104 E
      {{0xFFFFFFFFu, 0xFFFFFFFFu}, -90.0, -104.0 - 1.0 / 8388608.0},
      {{0xDA000000u, 0xAD000001u}, -90.0, -180.0},  // 180 E wraps; y beyond the south pole
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(geoPointLatitude(c.p), c.lat) << std::hex << c.p.x << " " << c.p.y;
    EXPECT_DOUBLE_EQ(geoPointLongitude(c.p), c.lon) << std::hex << c.p.x << " " << c.p.y;
  }
}

TEST(SarnexPacked, RoundTripIsExactForPackedValues) {
  // Odd steps of about 1.9 and 2.3 degrees vary the low bits as well as the high ones. Exact
  // equality is a fair demand, since a double holds these multiples of 2^-23 without rounding. The
  // x loop stops two degrees short of the east edge.
  for (uint32_t x = GEO_WORLD_MIN_X; x < GEO_WORLD_MAX_X - 0x01000000u; x += 0x00F12345u) {
    for (uint32_t y = GEO_WORLD_MIN_Y; y <= GEO_WORLD_MAX_Y; y += 0x01234567u) {
      geoPoint back{};
      ASSERT_EQ(geoPointFromDegrees(geoPointLatitude({x, y}), geoPointLongitude({x, y}), &back), 0);
      ASSERT_EQ(back.x, x);
      ASSERT_EQ(back.y, y);
    }
  }
}

TEST(SarnexPacked, RectValidity) {
  const geoRect ok{{0x80000000u, 0x70000000u}, {0x80001000u, 0x70001000u}};
  EXPECT_TRUE(geoRectIsValid(ok));
  // Its corners are equal, just like the valid single point below, so it has to be rejected for
  // lying outside the world and not for its shape.
  EXPECT_FALSE(geoRectIsValid(geoRect{})) << "the all-zero rectangle";
  EXPECT_FALSE(geoRectIsValid({ok.p2, ok.p1})) << "inverted";
  // One unit north of the pole, which is at y = 166 * 2^23 = 0x53000000.
  EXPECT_FALSE(geoRectIsValid({{0x80000000u, 0x52FFFFFFu}, ok.p2})) << "north of the pole";
  // 0xDA000000 is exactly 180 E, which packs as 180 W, so as an east side it is already out of
  // range.
  EXPECT_FALSE(geoRectIsValid({ok.p1, {0xDA000000u, 0x70001000u}})) << "east of 180";
  const geoPoint pt{0x80000000u, 0x80000000u};
  EXPECT_TRUE(geoRectIsValid({pt, pt})) << "a point";
}

TEST(SarnexGP, EqualityOnXYOrderByYThenX) {
  const GP a{10, 20, 0}, b{10, 20, -1}, c{11, 20, 0}, d{5, 21, 0};
  EXPECT_TRUE(a == b) << "the third value is not compared";
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(c < d) << "y decides first";
  EXPECT_TRUE((GP{0xFFFFFFFFu, 1, 0} < GP{0, 2, 0})) << "unsigned";
  EXPECT_TRUE((GP{0x7FFFFFFFu, 1, 0} < GP{0x80000000u, 1, 0}));
  EXPECT_EQ(GP{}.tag, -1);
}

TEST(SarnexUnits, ValidSystemsAndDefaults) {
  struct Case {
    int32_t system;
    BOOL valid;
    GEO_UNIT_DISTANCE distance;
    GEO_UNIT_VELOCITY velocity;
  };
  // Systems 0 to 3 are valid. The others still get usable defaults, kilometres and km/h, so a
  // caller who needs to detect a bad system must ask GeoUnits_ValidSystem.
  const Case cases[] = {
      {-1, FALSE, GEO_KILOMETERS, GEO_KPH}, {0, TRUE, GEO_KILOMETERS, GEO_KPH},
      {1, TRUE, GEO_MILES, GEO_MPH},         {2, TRUE, GEO_NAUTICAL_MILES, GEO_KNOTS},
      {3, TRUE, GEO_NAUTICAL_MILES, GEO_KNOTS}, {4, FALSE, GEO_KILOMETERS, GEO_KPH},
      {5, FALSE, GEO_KILOMETERS, GEO_KPH},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GeoUnits_ValidSystem(c.system), c.valid) << c.system;
    EXPECT_EQ(GeoUnits_DefUnitFromSys(c.system), c.distance) << c.system;
    EXPECT_EQ(GeoUnits_DefVelUnitFromSys(c.system), c.velocity) << c.system;
  }
}

TEST(SarnexUnits, DistanceConversionsBothWays) {
  struct Case {
    GEO_UNIT_DISTANCE from;
    double value;
    GEO_UNIT_DISTANCE to;
    double expected;
  };
  const Case cases[] = {
      {GEO_KILOMETERS, 1.0, GEO_METERS, 1000.0},  {GEO_MILES, 1.0, GEO_KILOMETERS, 1.609344},
      {GEO_NAUTICAL_MILES, 1.0, GEO_KILOMETERS, 1.852}, {GEO_FEET, 1.0, GEO_METERS, 0.3048},
      {GEO_MILES, 1.0, GEO_FEET, 5280.0},          {GEO_NAUTICAL_MILES, 1.0, GEO_MILES, 1.852 / 1.609344},
      {GEO_KILOMETERS, 2.5, GEO_KILOMETERS, 2.5},  {GEO_FEET, -3.0, GEO_METERS, -0.9144},
  };
  for (const Case& c : cases) {
    // The tolerance scales with the expected value, so feet and kilometres are held to the same
    // relative precision. The second check runs the conversion backwards, for example 5280 feet to
    // 1 mile.
    EXPECT_NEAR(GeoUnits_ConvertDistance(c.value, c.from, c.to), c.expected, 1e-12 * std::fabs(c.expected))
        << c.from << "->" << c.to;
    EXPECT_NEAR(GeoUnits_ConvertDistance(c.expected, c.to, c.from), c.value, 1e-12 * std::fabs(c.value))
        << c.to << "->" << c.from;
  }
  // An unknown unit on either side gives 0.0, which the result alone does not distinguish from a
  // real distance of zero.
  EXPECT_EQ(GeoUnits_ConvertDistance(5.0, static_cast<GEO_UNIT_DISTANCE>(5), GEO_KILOMETERS), 0.0);
  EXPECT_EQ(GeoUnits_ConvertDistance(5.0, GEO_KILOMETERS, static_cast<GEO_UNIT_DISTANCE>(-1)), 0.0);
}

TEST(SarnexUnits, VelocityConversionsBothWays) {
  EXPECT_NEAR(GeoUnits_ConvertVelocity(1.0, GEO_MPH, GEO_KPH), 1.609344, 1e-15);
  EXPECT_NEAR(GeoUnits_ConvertVelocity(1.0, GEO_KNOTS, GEO_KPH), 1.852, 1e-15);
  EXPECT_NEAR(GeoUnits_ConvertVelocity(1.852, GEO_KPH, GEO_KNOTS), 1.0, 1e-15);
  // Neither unit is km/h here: 10 knots are 18.52 km/h, and dividing by 1.609344 gives about 11.51
  // mph.
  EXPECT_NEAR(GeoUnits_ConvertVelocity(10.0, GEO_KNOTS, GEO_MPH), 18.52 / 1.609344, 1e-12);
  // As with distances, an unknown unit on either side yields 0.0.
  EXPECT_EQ(GeoUnits_ConvertVelocity(1.0, static_cast<GEO_UNIT_VELOCITY>(3), GEO_KPH), 0.0);
  EXPECT_EQ(GeoUnits_ConvertVelocity(1.0, GEO_KPH, static_cast<GEO_UNIT_VELOCITY>(-1)), 0.0);
}

TEST(SarnexUnits, NextPrimeAbove) {
  // The result is strictly greater than the input, so the prime 367 gives 373. The exception is
  // the top of the range: 4294967291 is the largest 32-bit prime, so it is returned for itself and
  // even for the larger 0xFFFFFFFF.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 2},   {1, 2},     {2, 3},     {360, 367}, {367, 373},
                                                 {7919, 7927}, {4294967290u, 4294967291u},
                                                 {4294967291u, 4294967291u}, {0xFFFFFFFFu, 4294967291u}};
  for (const auto& [n, p] : cases) EXPECT_EQ(GeoUnits_NextPrimeAbove(n), p) << n;
}

TEST(SarnexCoordSystem, InitAndCloseCount) {
  // The counter is shared state that may already be above zero when this test starts, so the
  // checks are relative to this value.
  const int32_t base = GeoCoord::InitCount();
  // A null folder is refused and not counted. A folder that does not exist is accepted and
  // counted, so success says nothing about the folder.
  EXPECT_FALSE(GeoCoord::InitCoordSystem(nullptr));
  EXPECT_EQ(GeoCoord::InitCount(), base);
  EXPECT_TRUE(GeoCoord::InitCoordSystem("/no/such/folder"));
  EXPECT_TRUE(GeoCoord::InitCoordSystem(""));
  EXPECT_EQ(GeoCoord::InitCount(), base + 2);
  GeoCoord::CloseCoordSystem();
  GeoCoord::CloseCoordSystem();
  EXPECT_EQ(GeoCoord::InitCount(), base);
  // base + 3 closes are three more than the count, which must stop at 0 and not go negative. The
  // test thus ends with the counter at 0, whatever base was.
  for (int i = 0; i < base + 3; ++i) GeoCoord::CloseCoordSystem();  // extra closes are harmless
  EXPECT_EQ(GeoCoord::InitCount(), 0);
}

}  // namespace
