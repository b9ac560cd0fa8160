// Planar point in polygon on packed coordinates, including the view quadrilateral use.
#include <qvutil/qvutil.h>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kO = 0x80000000u;  // 0 degrees

TEST(UtlGeoPtInPoly, TableOnAConcaveRing) {
  // An L shape: 0..100 square with the upper-right quarter (x > 50, y < 50) cut away (y grows south).
  const geoPoint ring[] = {{kO, kO + 50}, {kO + 50, kO + 50}, {kO + 50, kO}, {kO + 100, kO},
                           {kO + 100, kO + 100}, {kO, kO + 100}};
  // Note the L: the region x 0..100, y 50..100 plus x 50..100, y 0..50.
  struct Case {
    uint32_t dx, dy;
    BOOL inside;
    const char* what;
  };
  const Case cases[] = {
      {75, 25, TRUE, "inside the upper arm"},   {25, 75, TRUE, "inside the lower arm"},
      {25, 25, FALSE, "in the notch"},          {50, 25, TRUE, "on the notch's vertical edge"},
      {25, 50, TRUE, "on the notch's horizontal edge"}, {50, 50, TRUE, "on the reflex vertex"},
      {100, 100, TRUE, "on a corner"},          {101, 50, FALSE, "just right of the ring"},
      {0, 100, TRUE, "on the first-last edge corner"}, {0, 0, FALSE, "outside corner of the notch"},
      {100, 0, TRUE, "top right vertex"},       {75, 0, TRUE, "on the top edge"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utlGeoPtInPoly({kO + c.dx, kO + c.dy}, ring, 6), c.inside) << c.what;
  }
}

TEST(UtlGeoPtInPoly, ExtremeCoordinatesNeedNoOverflow) {
  // A quadrilateral spanning nearly the whole unsigned range: products of differences exceed 64 bits.
  const geoPoint quad[] = {{0u, 0u}, {0xFFFFFFFFu, 1u}, {0xFFFFFFFEu, 0xFFFFFFFFu}, {1u, 0xFFFFFFFEu}};
  EXPECT_TRUE(utlGeoPtInPoly({0x80000000u, 0x80000000u}, quad, 4));
  EXPECT_TRUE(utlGeoPtInPoly({0u, 0u}, quad, 4));
  EXPECT_FALSE(utlGeoPtInPoly({0xFFFFFFFFu, 0u}, quad, 4));
  EXPECT_FALSE(utlGeoPtInPoly({0u, 0xFFFFFFFFu}, quad, 4));
}

TEST(UtlGeoPtInPoly, RotatedViewQuadrilateral) {
  // A diamond, as a rotated map view's four corners.
  const geoPoint view[] = {{kO, kO - 1000}, {kO + 1000, kO}, {kO, kO + 1000}, {kO - 1000, kO}};
  EXPECT_TRUE(utlGeoPtInPoly({kO, kO}, view, 4));
  EXPECT_TRUE(utlGeoPtInPoly({kO + 500, kO + 500}, view, 4)) << "on an edge";
  EXPECT_FALSE(utlGeoPtInPoly({kO + 501, kO + 500}, view, 4));
  EXPECT_FALSE(utlGeoPtInPoly({kO + 900, kO - 900}, view, 4));
}

TEST(UtlGeoPtInPoly, TooFewPointsOrNull) {
  const geoPoint two[] = {{kO, kO}, {kO + 10, kO + 10}};
  EXPECT_FALSE(utlGeoPtInPoly({kO, kO}, two, 2));
  EXPECT_FALSE(utlGeoPtInPoly({kO, kO}, nullptr, 4));
  EXPECT_FALSE(utlGeoPtInPoly({kO, kO}, two, -1));
}

}  // namespace
