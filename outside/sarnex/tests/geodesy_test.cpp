// Distances, bearings, target points and the distance from a point to a line: conventions and
// properties over seeded random cases.
#include <sarnex/sarnex.h>

#include "points.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

namespace {

using sarnex_test::P;

TEST(SarnexGeodesy, DistanceIsKilometres) {
  // One degree of longitude on the equator of WGS 84: a * pi / 180.
  EXPECT_NEAR(geoDistance(P(0, 0), P(0, 1)), 6378.137 * M_PI / 180.0, 1e-9);
  EXPECT_EQ(geoDistance(P(10, 10), P(10, 10)), 0.0);
  EXPECT_NEAR(geoDistance(P(90, 0), P(-90, 0)), 20003.931458623, 1e-6) << "pole to pole";
}

TEST(SarnexGeodesy, BearingConventions) {
  const geoPoint o = P(0, 0);
  EXPECT_NEAR(geoBearing(o, P(1, 0)), 0.0, 1e-12) << "north is 0";
  EXPECT_NEAR(geoBearing(o, P(0, 1)), 90.0, 1e-12) << "clockwise: east is 90";
  EXPECT_NEAR(geoBearing(o, P(-1, 0)), 180.0, 1e-12);
  EXPECT_NEAR(geoBearing(o, P(0, -1)), 270.0, 1e-12) << "west is 270, never -90";
  // The third argument selects the unit: 0 means radians, and leaving it out gives degrees.
  EXPECT_NEAR(geoBearing(o, P(0, 1), 0), M_PI / 2.0, 1e-14) << "radians when asked";
  EXPECT_EQ(geoBearing(o, o), 0.0) << "equal points";
  EXPECT_EQ(geoBearing(o, o, 0), 0.0);
  // Just west of north must stay below 360.
  const double b = geoBearing(o, {0x80000000u - 1u, 0x7F000000u});
  // The target is one packed unit west and two degrees north, so its bearing is about 3.4e-6
  // degrees short of a full turn.
  EXPECT_GE(b, 0.0);
  EXPECT_LT(b, 360.0);
}

TEST(SarnexGeodesy, TargetPointGoesTheDistanceAtTheBearing) {
  // The fixed seed repeats the same cases on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> lat(-80, 80), lon(-180, 180), azi(0, 360), km(0.001, 3000);
  for (int i = 0; i < 300; ++i) {
    const geoPoint from = P(lat(rng), lon(rng));
    const double bearing = azi(rng), d = km(rng);
    geoPoint to{};
    ASSERT_EQ(geoTargetPoint(from, bearing, d, &to), 0);
    // Half a packed unit is at most 6 mm.
    EXPECT_NEAR(geoDistance(from, to), d, 1e-5);
    if (d > 1.0) {
      // The remainder below compares across north: 359.9999 and 0.0001 differ by 0.0002, not by
      // 360. The tolerance shrinks with distance, from about 5.7e-4 degrees at 1 km to 1.9e-7 at
      // 3000 km.
      const double back = geoBearing(from, to);
      // Rounding the target to packed units (under 1 cm) turns the bearing by at most 1 cm / d.
      EXPECT_NEAR(std::remainder(back - bearing, 360.0), 0.0, 0.01 / (d * 1000.0) * 180.0 / M_PI);
    }
    geoPoint radians{};
    ASSERT_EQ(geoTargetPoint(from, bearing * M_PI / 180.0, d, &radians, 0), 0);
    // Converting the bearing to radians may change its last bits, but that moves the target far
    // less than one packed unit, so these cases can ask for equality.
    EXPECT_EQ(radians, to);
  }
  // The values 3 and 4 are markers: a failed call must leave the output alone, which the last
  // check confirms.
  geoPoint untouched{3, 4};
  EXPECT_LT(geoTargetPoint(P(0, 0), NAN, 1.0, &untouched), 0);
  EXPECT_LT(geoTargetPoint(P(0, 0), 0.0, INFINITY, &untouched), 0);
  EXPECT_LT(geoTargetPoint(P(0, 0), 0.0, 1.0, nullptr), 0);
  EXPECT_EQ(untouched, (geoPoint{3, 4}));
}

TEST(SarnexGeodesy, EveryPackedPointGivesFiniteAnswers) {
  // Several of these lie outside the world range. Raw y = 0 is latitude 256 and clamps to the
  // north pole; raw x = 0 is longitude -256 and wraps to 104. Pairing the list with itself also
  // covers equal points.
  const geoPoint odd[] = {{0u, 0u}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0x80000000u, 0u}, {0u, 0x80000000u},
                          {GEO_WORLD_MIN_X, GEO_WORLD_MIN_Y}, {GEO_WORLD_MAX_X, GEO_WORLD_MAX_Y}};
  for (const geoPoint& a : odd) {
    for (const geoPoint& b : odd) {
      EXPECT_TRUE(std::isfinite(geoDistance(a, b)));
      const double br = geoBearing(a, b);
      EXPECT_TRUE(br >= 0.0 && br < 360.0) << br;
      const geoPoint line[2] = {a, b};
      EXPECT_TRUE(std::isfinite(geoDistanceToLine({0x80000000u, 0x80000000u}, line, 2, nullptr, nullptr)));
      geoRect r{};
      // For the points at a pole, the pole lies within the radius, so the box takes the full world
      // width and must still be valid.
      EXPECT_EQ(geoPointMBR(a, 100.0, &r, 1), 0);
      EXPECT_TRUE(geoRectIsValid(r));
    }
  }
}

// ---- Point to line ----

TEST(SarnexLine, NoPointsIsTheLargestDoubleAndTouchesNothing) {
  // The markers show that neither output is written, first for a null line with a positive count,
  // then for a real pointer with count 0.
  geoPoint nearest{5, 6};
  int32_t segment = 9;
  EXPECT_EQ(geoDistanceToLine(P(0, 0), nullptr, 3, &nearest, &segment), DBL_MAX);
  const geoPoint one = P(1, 1);
  EXPECT_EQ(geoDistanceToLine(P(0, 0), &one, 0, &nearest, &segment), DBL_MAX);
  EXPECT_EQ(nearest, (geoPoint{5, 6}));
  EXPECT_EQ(segment, 9);
}

TEST(SarnexLine, OnePointLineIsSegmentZero) {
  const geoPoint one = P(1, 1);
  geoPoint nearest{};
  int32_t segment = 9;
  EXPECT_EQ(geoDistanceToLine(P(0, 0), &one, 1, &nearest, &segment), geoDistance(P(0, 0), one));
  EXPECT_EQ(nearest, one);
  // Zero sets this case apart from real segments, whose numbers start at 1.
  EXPECT_EQ(segment, 0);
}

TEST(SarnexLine, SegmentsCountFromOne) {
  // Points along the equator; p sits north of the third segment (points 2 and 3).
  const geoPoint line[] = {P(0, 0), P(0, 1), P(0, 2), P(0, 3), P(0, 4)};
  geoPoint nearest{};
  int32_t segment = -1;
  const double km = geoDistanceToLine(P(0.01, 2.5), line, 5, &nearest, &segment);
  EXPECT_EQ(segment, 3);
  EXPECT_NEAR(geoPointLongitude(nearest), 2.5, 1e-4);
  EXPECT_NEAR(geoPointLatitude(nearest), 0.0, 1e-6);
  EXPECT_NEAR(km, 1.10574, 1e-3) << "0.01 degree of latitude at the equator";
  // Exact equality holds only if the distance is measured to the packed nearest point, after
  // rounding, and not to the unrounded foot.
  EXPECT_EQ(km, geoDistance(P(0.01, 2.5), nearest));
}

TEST(SarnexLine, RandomCasesKeepTheContract) {
  std::mt19937 rng(2024);
  // Vertices stay within half a degree of a base point inside 70 degrees latitude and 170
  // longitude, so no case reaches a pole or crosses 180 degrees.
  std::uniform_real_distribution<double> lat(-70, 70), lon(-170, 170), spread(-0.5, 0.5);
  int outside_feet = 0;
  for (int i = 0; i < 400; ++i) {
    const double la = lat(rng), lo = lon(rng);
    // Lines have 2 to 5 points, so there is at least one real segment.
    const int32_t count = 2 + static_cast<int32_t>(rng() % 4);
    std::vector<geoPoint> line;
    for (int32_t k = 0; k < count; ++k) line.push_back(P(la + spread(rng), lo + spread(rng)));
    const geoPoint p = P(la + spread(rng), lo + spread(rng));
    geoPoint nearest{};
    int32_t segment = -1;
    const double km = geoDistanceToLine(p, line.data(), count, &nearest, &segment);
    ASSERT_GE(segment, 1);
    ASSERT_LE(segment, count - 1);
    EXPECT_EQ(km, geoDistance(p, nearest)) << "the distance is measured to the point returned";
    for (const geoPoint& v : line) EXPECT_LE(km, geoDistance(p, v));

    // Segment by segment: an end comes back bit for bit when the foot lies clearly outside it.
    for (int32_t k = 1; k < count; ++k) {
      const geoPoint seg[2] = {line[k - 1], line[k]};
      geoPoint n{};
      int32_t s = -1;
      const double d = geoDistanceToLine(p, seg, 2, &n, &s);
      EXPECT_EQ(s, 1);
      EXPECT_LE(d, geoDistance(p, seg[0]));
      EXPECT_LE(d, geoDistance(p, seg[1]));
      // The slack of 1e-9 km is one micrometre.
      EXPECT_GE(d + 1e-9, km) << "the whole line is no farther than one of its segments";
      // Angle at each end between the segment and the direction to p.
      const double at_a = std::remainder(geoBearing(seg[0], p) - geoBearing(seg[0], seg[1]), 360.0);
      const double at_b = std::remainder(geoBearing(seg[1], p) - geoBearing(seg[1], seg[0]), 360.0);
      // An angle over 90 degrees puts the foot behind that end; the extra degree skips
      // near-perpendicular cases. With the segment heading 90 and p at bearing 350, the difference
      // 260 folds to -100, so the first end is expected.
      if (std::fabs(at_a) > 91.0) {
        EXPECT_EQ(n, seg[0]);
        ++outside_feet;
      }
      if (std::fabs(at_b) > 91.0) {
        EXPECT_EQ(n, seg[1]);
        ++outside_feet;
      }
    }
  }
  // Without this count the two end checks above could pass without ever having run.
  EXPECT_GT(outside_feet, 100) << "the random cases reach the ends often enough";
}

TEST(SarnexLine, FootExactlyAtAnEndGivesThatEnd) {
  // p due north of the segment's west end, segment running east: the foot is the end itself.
  const geoPoint seg[2] = {P(0, 0), P(0, 1)};
  geoPoint n{};
  // The angle at the end is exactly 90 degrees, the limit the random cases leave out. The result
  // must be the end itself, not a point one unit along the segment.
  geoDistanceToLine(P(0.5, 0), seg, 2, &n, nullptr);
  EXPECT_EQ(n, seg[0]);
  geoDistanceToLine(P(-0.5, 1), seg, 2, &n, nullptr);
  EXPECT_EQ(n, seg[1]);
}

TEST(SarnexProximity, ClosedFlagAddsTheClosingSegment) {
  // A route that goes east and comes back north-west; the location sits near the line from the end back
  // to the start, far from the route itself.
  const geoPoint route[] = {P(0, 0), P(0, 1), P(1, 1)};
  const geoPoint location = P(0.5, 0.5);
  double open_km = 0, closed_km = 0;
  int32_t open_seg = -1, closed_seg = -1;
  geoPoint open_near{}, closed_near{};
  ASSERT_EQ(geoPolyAndLineProximity(&location, 1, route, 3, 0, &open_km, &open_seg, &open_near), 0);
  ASSERT_EQ(geoPolyAndLineProximity(&location, 1, route, 3, 1, &closed_km, &closed_seg, &closed_near), 0);
  // The location is about 55 km from both legs of the route, nearly a tie, which is why either
  // segment 1 or 2 is accepted below.
  EXPECT_GT(open_km, 50.0);
  // The closing segment runs from (1, 1) back to (0, 0) and passes almost through the location.
  EXPECT_LT(closed_km, 0.5);
  EXPECT_EQ(closed_seg, 3) << "the closing segment is numbered count";
  EXPECT_GE(open_seg, 1);
  EXPECT_LE(open_seg, 2);
  EXPECT_EQ(open_km, geoDistanceToLine(location, route, 3, nullptr, nullptr));
}

TEST(SarnexProximity, OnlyOnePointPolygons) {
  const geoPoint route[] = {P(0, 0), P(0, 1)};
  const geoPoint two[] = {P(1, 1), P(2, 2)};
  double km = 42;
  int32_t seg = 42;
  // Each call breaks one condition only: two locations, no location, an empty route, then a null
  // distance output. Both markers of 42 must survive all four.
  EXPECT_LT(geoPolyAndLineProximity(two, 2, route, 2, 0, &km, &seg, nullptr), 0);
  EXPECT_LT(geoPolyAndLineProximity(two, 0, route, 2, 0, &km, &seg, nullptr), 0);
  EXPECT_LT(geoPolyAndLineProximity(two, 1, route, 0, 0, &km, &seg, nullptr), 0);
  EXPECT_LT(geoPolyAndLineProximity(two, 1, route, 2, 0, nullptr, &seg, nullptr), 0);
  EXPECT_EQ(km, 42);
  EXPECT_EQ(seg, 42);
}

// ---- Areas ----

TEST(SarnexArea, UnitsOrientationAndClosingPoint) {
  const geoPoint ccw[] = {P(0, 0), P(0, 1), P(1, 1), P(1, 0)};
  const geoPoint cw[] = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
  const geoPoint closed[] = {P(0, 0), P(0, 1), P(1, 1), P(1, 0), P(0, 0)};
  const double km2 = geoArea(ccw, 4, GEO_KILOMETERS);
  EXPECT_NEAR(km2, 12308.778, 0.01) << "one degree square at the equator";
  // Reversing the ring must give the same positive area, to the last bit.
  EXPECT_EQ(geoArea(cw, 4, GEO_KILOMETERS), km2);
  EXPECT_NEAR(geoArea(closed, 5, GEO_KILOMETERS), km2, 1e-9);
  EXPECT_NEAR(geoArea(ccw, 4, GEO_METERS), km2 * 1e6, 1e-3);
  // Areas scale with the square of the length factor, so square miles divide by 1.609344 twice.
  EXPECT_NEAR(geoArea(ccw, 4, GEO_MILES), km2 / (1.609344 * 1.609344), 1e-9);
  EXPECT_EQ(geoArea(ccw, 4, static_cast<GEO_UNIT_DISTANCE>(9)), 0.0);
  EXPECT_EQ(geoArea(ccw, 2, GEO_KILOMETERS), 0.0);
  EXPECT_EQ(geoArea(nullptr, 4, GEO_KILOMETERS), 0.0);
  // p1 is the north-west corner and p2 the south-east one, because packed y grows southward.
  const geoRect r{P(1, 0), P(0, 1)};
  // Agreement this close means the rectangle's north side is taken as a geodesic, like the ring's;
  // following the parallel would change the area by tenths of a square kilometre.
  EXPECT_NEAR(geoArea(r, GEO_KILOMETERS), km2, 1e-9);
}

}  // namespace
