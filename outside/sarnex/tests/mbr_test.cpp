// Rectangles around points and lines, merging, growing and shrinking: the coverage properties over
// seeded random cases and the date-line and pole cases.
#include <sarnex/sarnex.h>

#include "points.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using sarnex_test::P;

// All four sides count as inside, and the packed values are compared directly. Packed y grows
// southward, so p1 is the north-west corner and p2 the south-east one. A box with p1.x > p2.x, as
// geoPointMBR can give across 180, holds no point by this test, so use it on boxes that do not
// wrap.
bool Contains(const geoRect& r, const geoPoint& p) {
  return p.x >= r.p1.x && p.x <= r.p2.x && p.y >= r.p1.y && p.y <= r.p2.y;
}

// A point at most `km` from `from`, in a random direction.
geoPoint Near(std::mt19937& rng, const geoPoint& from, double km) {
  std::uniform_real_distribution<double> azi(0, 360), frac(0, 1);
  geoPoint out{};
  // Half the cases on the circle itself, where the rectangle is tight.
  const double d = (rng() % 2) ? km : km * frac(rng);
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and compile only
  // in void functions.
  EXPECT_EQ(geoTargetPoint(from, azi(rng), d, &out), 0);
  return out;
}

TEST(SarnexPointMBR, HoldsEveryPointWithinTheRadius) {
  std::mt19937 rng(5);
  // From 85 degrees the pole is still about 558 km away, so a radius of up to 500 km does not
  // reach it. The circle can still cross 180.
  std::uniform_real_distribution<double> lat(-85, 85), lon(-175, 175), radius(0.001, 500);
  for (int i = 0; i < 300; ++i) {
    const geoPoint c = P(lat(rng), lon(rng));
    const double r = radius(rng);
    geoRect box{};
    ASSERT_EQ(geoPointMBR(c, r, &box, 1), 0);
    ASSERT_TRUE(geoRectIsValid(box));
    for (int k = 0; k < 20; ++k) {
      const geoPoint q = Near(rng, c, r);
      // The box is clipped at 180, so a point beyond it is rightly outside. Such a point shows up
      // as a jump in longitude: centre 170 and point -178 differ by 348, though they are 12
      // degrees apart.
      if (std::fabs(geoPointLongitude(q) - geoPointLongitude(c)) > 180.0 - 1e-9) continue;  // wrapped
      ASSERT_TRUE(Contains(box, q)) << i << " r=" << r;
    }
  }
}

TEST(SarnexPointMBR, DateLineAndPoles) {
  geoRect clipped{}, wrapped{};
  // 180 is about 11 km east of this point, while 50 km at 10 N is about 0.46 degrees of longitude,
  // so the unclipped east side lands near -179.64.
  const geoPoint east = P(10, 179.9);
  ASSERT_EQ(geoPointMBR(east, 50.0, &clipped, 1), 0);
  EXPECT_EQ(clipped.p2.x, GEO_WORLD_MAX_X) << "clipped at 180";
  EXPECT_LE(clipped.p1.x, clipped.p2.x);
  ASSERT_EQ(geoPointMBR(east, 50.0, &wrapped, 0), 0);
  EXPECT_GT(wrapped.p1.x, wrapped.p2.x) << "across 180: x1 > x2 for the caller to split";
  EXPECT_LT(geoPointLongitude(wrapped.p2), -179.0);
  EXPECT_EQ(wrapped.p1.y, clipped.p1.y);
  EXPECT_EQ(wrapped.p2.y, clipped.p2.y);

  geoRect polar{};
  // The pole is about 11 km from 89.9 N, inside the 20 km circle, and every meridian meets there,
  // so no narrower range of x would do.
  ASSERT_EQ(geoPointMBR(P(89.9, 40), 20.0, &polar, 0), 0);
  EXPECT_EQ(polar.p1.y, GEO_WORLD_MIN_Y) << "reaches the pole";
  EXPECT_EQ(polar.p1.x, GEO_WORLD_MIN_X) << "every longitude";
  EXPECT_EQ(polar.p2.x, GEO_WORLD_MAX_X);

  // Preset values show whether a refused call wrote to its output.
  geoRect untouched{{1, 2}, {3, 4}};
  EXPECT_LT(geoPointMBR(east, -1.0, &untouched, 1), 0);
  EXPECT_LT(geoPointMBR(east, NAN, &untouched, 1), 0);
  EXPECT_LT(geoPointMBR(east, 1.0, nullptr, 1), 0);
  EXPECT_EQ(untouched.p2.y, 4u);

  geoRect zero{};
  // Radius zero is valid input, not an error; the box may shrink to the point itself, which the
  // inclusive sides still accept.
  ASSERT_EQ(geoPointMBR(east, 0.0, &zero, 1), 0);
  EXPECT_TRUE(Contains(zero, east));
}

TEST(SarnexMergeMBRs, MergesTheValidOnesAndZeroesWhenNone) {
  const geoRect a{P(10, 0), P(9, 1)};
  const geoRect b{P(12, -3), P(11, -2)};
  const geoRect inverted{a.p2, a.p1};
  // The all-zero entry must be skipped, not merged, or it would pull p1 to (0, 0). The union of a
  // and b runs from 12 N, 3 W to 9 N, 1 E: p1 comes from b and p2 from a.
  const geoRect rects[] = {a, geoRect{}, inverted, b};
  geoRect out{{1, 1}, {1, 1}};
  ASSERT_EQ(geoMergeMBRs(rects, 4, &out), 0);
  EXPECT_EQ(out.p1, (geoPoint{b.p1.x, b.p1.y}));
  EXPECT_EQ(out.p2, (geoPoint{a.p2.x, a.p2.y}));

  const geoRect none[] = {geoRect{}, inverted};
  // Start from a valid rectangle, so that output left over from before the call would be noticed.
  out = a;
  EXPECT_LT(geoMergeMBRs(none, 2, &out), 0);
  EXPECT_EQ(out.p1, (geoPoint{0, 0})) << "no valid rectangle: the all-zero one, never the old content";
  EXPECT_EQ(out.p2, (geoPoint{0, 0}));
  EXPECT_FALSE(geoRectIsValid(out));
  out = a;
  EXPECT_LT(geoMergeMBRs(nullptr, 3, &out), 0);
  EXPECT_FALSE(geoRectIsValid(out));
  EXPECT_LT(geoMergeMBRs(rects, 4, nullptr), 0);
}

TEST(SarnexExpandMBR, GrowThenShrinkGivesTheInputBack) {
  std::mt19937 rng(9);
  // These ranges keep the grown box clear of the poles and of 180: at most 76 degrees north and
  // 171 east before growing by 50 km. A side clipped at the world edge could not be restored by
  // the shrink.
  std::uniform_real_distribution<double> lat(-75, 75), lon(-170, 170), size(0.0, 1.0), dist(0.01, 50);
  for (int i = 0; i < 300; ++i) {
    const double la = lat(rng), lo = lon(rng);
    const geoRect input{P(la + size(rng), lo), P(la, lo + size(rng))};
    const double d = dist(rng);
    geoRect r = input;
    ASSERT_EQ(geoExpandMBR(&r, d), 0);
    EXPECT_TRUE(geoRectIsValid(r));
    // Points within d of the input's corners and edges lie in the grown rectangle.
    for (const geoPoint& corner : {input.p1, input.p2, geoPoint{input.p1.x, input.p2.y}, geoPoint{input.p2.x, input.p1.y}}) {
      for (int k = 0; k < 5; ++k) ASSERT_TRUE(Contains(r, Near(rng, corner, d))) << i;
    }
    ASSERT_EQ(geoExpandMBR(&r, -d), 0);
    // Widened to signed 64 bits because the coordinates are unsigned: 5 - 6 in uint32_t would be
    // 4294967295, not -1. The one unit allowed for rounding is 2^-23 degree, about 1.3 cm of
    // latitude.
    EXPECT_LE(std::abs(static_cast<int64_t>(r.p1.x) - input.p1.x), 1) << i;
    EXPECT_LE(std::abs(static_cast<int64_t>(r.p1.y) - input.p1.y), 1) << i;
    EXPECT_LE(std::abs(static_cast<int64_t>(r.p2.x) - input.p2.x), 1) << i;
    EXPECT_LE(std::abs(static_cast<int64_t>(r.p2.y) - input.p2.y), 1) << i;
  }
}

TEST(SarnexExpandMBR, ShrinkStopsBeforeInverting) {
  // The shrink loop of a caller: -3 km at a time until a shrink fails; the area never grows.
  geoRect r{P(10.1, 20), P(10, 20.1)};  // about 11 km square
  double area = geoArea(r, GEO_KILOMETERS);
  int shrinks = 0;
  // Each shrink takes 3 km off every side, so 11 km becomes about 5 km, and the second shrink
  // would need 6 km and fails. That gives shrinks == 1; the limit of 10 ends the loop if no shrink
  // ever fails.
  for (; shrinks < 10; ++shrinks) {
    const geoRect before = r;
    if (geoExpandMBR(&r, -3.0) != 0) {
      EXPECT_EQ(r.p1, before.p1) << "a failed shrink leaves the rectangle alone";
      EXPECT_EQ(r.p2, before.p2);
      break;
    }
    const double now = geoArea(r, GEO_KILOMETERS);
    EXPECT_LT(now, area);
    area = now;
  }
  EXPECT_EQ(shrinks, 1);

  geoRect invalid{};
  EXPECT_LT(geoExpandMBR(&invalid, 1.0), 0);
  EXPECT_LT(geoExpandMBR(nullptr, 1.0), 0);
  geoRect ok{P(1, 0), P(0, 1)};
  EXPECT_LT(geoExpandMBR(&ok, NAN), 0);
}

TEST(SarnexExpandMBR, ClipsAtTheWorldEdge) {
  // The pole is about 56 km north of 89.5, so growing by 100 km passes it and the box must take in
  // all longitudes.
  geoRect r{P(89.5, 0), P(89, 1)};
  ASSERT_EQ(geoExpandMBR(&r, 100.0), 0);
  EXPECT_EQ(r.p1.y, GEO_WORLD_MIN_Y);
  EXPECT_EQ(r.p1.x, GEO_WORLD_MIN_X);
  EXPECT_EQ(r.p2.x, GEO_WORLD_MAX_X);
  EXPECT_TRUE(geoRectIsValid(r));
}

TEST(SarnexLineSingleMBR, BoxOfThePoints) {
  // Raw packed units, not degrees: the smallest x and y (3, 9) form p1 and the largest (7, 12)
  // form p2.
  const geoPoint pts[] = {{5, 9}, {3, 12}, {7, 10}};
  const geoRect r = geoLineSingleMBR(pts, 3);
  EXPECT_EQ(r.p1, (geoPoint{3, 9}));
  EXPECT_EQ(r.p2, (geoPoint{7, 12}));
  const geoRect none = geoLineSingleMBR(pts, 0);
  EXPECT_EQ(none.p1, (geoPoint{0, 0}));
  EXPECT_EQ(none.p2, (geoPoint{0, 0}));
  EXPECT_FALSE(geoRectIsValid(geoLineSingleMBR(nullptr, 3)));
}

TEST(SarnexLineMBR, CountThenFill) {
  const geoPoint line[] = {P(0, 0), P(0, 1), P(1, 1), P(1, 2)};
  // A null array with capacity 0 only asks for the count: one box a segment, so four points give
  // 3, while a single point still gets one box.
  EXPECT_EQ(geoLineMBR(line, 4, 1.0, nullptr, 0), 3);
  EXPECT_EQ(geoLineMBR(line, 1, 1.0, nullptr, 0), 1);
  // Zeroed first, so that boxes[2] stays invalid unless the call writes past its capacity of 2.
  geoRect boxes[3]{};
  EXPECT_EQ(geoLineMBR(line, 4, 1.0, boxes, 2), 3) << "answers the count, fills at most the capacity";
  EXPECT_TRUE(geoRectIsValid(boxes[0]));
  EXPECT_TRUE(geoRectIsValid(boxes[1]));
  EXPECT_FALSE(geoRectIsValid(boxes[2]));
  EXPECT_LT(geoLineMBR(nullptr, 4, 1.0, nullptr, 0), 0);
  EXPECT_LT(geoLineMBR(line, 0, 1.0, nullptr, 0), 0);
  EXPECT_LT(geoLineMBR(line, 4, -1.0, nullptr, 0), 0);
  EXPECT_LT(geoLineMBR(line, 4, INFINITY, nullptr, 0), 0);
}

TEST(SarnexLineMBR, HoldsEveryPointWithinTheWidth) {
  std::mt19937 rng(31);
  // At most four steps of 3 degrees keep the line within 82 degrees of latitude and 162 of
  // longitude, so no box wraps and Contains stays usable.
  std::uniform_real_distribution<double> lat(-70, 70), lon(-150, 150), step(-3, 3), frac(0, 1), width(0, 20);
  for (int i = 0; i < 200; ++i) {
    const int32_t count = 1 + static_cast<int32_t>(rng() % 5);
    std::vector<geoPoint> line{P(lat(rng), lon(rng))};
    for (int32_t k = 1; k < count; ++k) {
      line.push_back(P(geoPointLatitude(line.back()) + step(rng), geoPointLongitude(line.back()) + step(rng)));
    }
    const double w = width(rng);
    const int32_t n = geoLineMBR(line.data(), count, w, nullptr, 0);
    ASSERT_EQ(n, count == 1 ? 1 : count - 1);
    std::vector<geoRect> boxes(static_cast<size_t>(n));
    ASSERT_EQ(geoLineMBR(line.data(), count, w, boxes.data(), n), n);
    for (int k = 0; k < 30; ++k) {
      // A point of the line: along a segment's geodesic, then up to w away from it.
      const size_t s = count == 1 ? 0 : rng() % static_cast<size_t>(count - 1);
      const geoPoint a = line[s], b = line[count == 1 ? 0 : s + 1];
      geoPoint on = a;
      // Equal ends have no direction to follow; the point itself is then used.
      if (a != b) {
        ASSERT_EQ(geoTargetPoint(a, geoBearing(a, b), geoDistance(a, b) * frac(rng), &on), 0);
      }
      const geoPoint q = Near(rng, on, w);
      bool held = false;
      // One box is enough: the line is covered by the union of its boxes.
      for (const geoRect& r : boxes) held = held || Contains(r, q);
      ASSERT_TRUE(held) << "case " << i << " width " << w;
    }
  }
}

TEST(SarnexLineMBR, LongSegmentBulgesPoleward) {
  // From 40 N, 10 W to 40 N, 60 E the geodesic passes far north of 40 N; the box must hold it.
  const geoPoint line[] = {P(40, -10), P(40, 60)};
  geoRect box{};
  ASSERT_EQ(geoLineMBR(line, 2, 0.0, &box, 1), 1);
  geoPoint mid{};
  ASSERT_EQ(geoTargetPoint(line[0], geoBearing(line[0], line[1]), geoDistance(line[0], line[1]) / 2, &mid), 0);
  // Confirms the premise: the midpoint is near 45.7 N, so a box drawn round the two end points
  // alone would miss it.
  EXPECT_GT(geoPointLatitude(mid), 45.0);
  EXPECT_TRUE(Contains(box, mid));
}

}  // namespace
