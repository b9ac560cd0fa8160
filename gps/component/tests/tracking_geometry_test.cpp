// The pure helpers of map tracking: packing a fix, the heading snap and the quadrilateral geometry.
#include <gps/component/tracking_geometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace gps::component;

// Headings snap to the nearest multiple of 22.5, and 350 wraps to 0 instead of 360. The ties are
// pinned because they don't all go one way: 11.25 goes up to 22.5, while 236.25 and 348.75 go
// down. The rotation is the snapped heading turned back, 360 - 22.5 = 337.5, with 0 staying 0.
TEST(TrackingGeometry, HeadingSnapAndRotation) {
  struct Case {
    double heading, snapped, rotation;
  } cases[] = {{350, 0, 0},         {90, 90, 270},      {180, 180, 180},      {11.25, 22.5, 337.5},
               {236.25, 225, 135},  {348.75, 337.5, 22.5}, {0, 0, 0},          {11.2, 0, 0}};
  for (const Case& k : cases) {
    EXPECT_EQ(SnapHeading(k.heading), k.snapped) << k.heading;
    EXPECT_EQ(RotationDegrees(k.heading), k.rotation) << k.heading;
  }
}

// The mean lies halfway along the shorter arc: 300 and 100 are 160 apart through north, so 300 +
// 80 wraps to 20, not the plain mean 200. At exactly 180 apart (90, 270) the plain mean wins. A
// NaN on either side yields the other value.
TEST(TrackingGeometry, SmoothedHeadingTakesTheShorterArc) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double smoothed, heading, mean;
  } cases[] = {{10, 20, 15},   {200, 40, 120},  {247, 247, 247}, {350, 10, 0},  {10, 350, 0},
               {300, 100, 20}, {90, 270, 180},  {0, 359, 359.5}, {180, nan, 180}, {nan, 90, 90}};
  for (const Case& k : cases) EXPECT_DOUBLE_EQ(SmoothHeading(k.smoothed, k.heading), k.mean) << k.smoothed << ", " << k.heading;
}

TEST(TrackingGeometry, PackingRefusesGlitches) {
  EXPECT_EQ(*PackFix(0, 0), (PackedXY{0x80000000u, 0x80000000u}));
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (auto [lat, lon] : {std::pair{nan, 0.0}, {0.0, inf}, {90.5, 0.0}, {0.0, -180.5}}) EXPECT_FALSE(PackFix(lat, lon));
  // The east edge is the west edge: +180, and a longitude that rounds to it, pack as -180 (inside the world
  // range, whose x ends just before +180).
  EXPECT_EQ(*PackFix(-90, 180), *PackFix(-90, -180));
  // A degree is 0x800000 units around the centre 0x80000000, so 180 degrees are 0x5A000000 and the
  // west edge is 0x26000000.
  EXPECT_EQ(PackFix(0, 180)->x, 0x26000000u);
  EXPECT_EQ(PackFix(0, 179.99999999999)->x, 0x26000000u);
  EXPECT_EQ(PackFix(0, 179.9999999)->x, 0xD9FFFFFFu);
  // y grows southwards, so the north pole has the smaller value.
  EXPECT_EQ(PackFix(90, 0)->y, 0x53000000u);
  EXPECT_EQ(PackFix(-90, 0)->y, 0xAD000000u);
  const PackedXY p = *PackFix(47.5, -122.25);
  EXPECT_DOUBLE_EQ(UnpackLatitude(p.y), 47.5);
  EXPECT_DOUBLE_EQ(UnpackLongitude(p.x), -122.25);
}

TEST(TrackingGeometry, QuadOperations) {
  const Quad q{{{100, 200}, {300, 200}, {300, 500}, {100, 500}}};
  EXPECT_EQ(QuadWidth(q), 200);
  EXPECT_EQ(QuadHeight(q), 300);
  const Quad shrunk = InflateQuad(q, -10, -20);
  EXPECT_EQ(shrunk, (Quad{{{110, 220}, {290, 220}, {290, 480}, {110, 480}}}));
  EXPECT_EQ(QuadCenter(q), (PackedXY{200, 350}));
  // Points 300 degrees apart: no overflow, the exact middle.
  const PackedXY west = *PackFix(0, -150), east = *PackFix(0, 150);
  // The 32-bit sum of these two x values would wrap to 0.
  EXPECT_EQ(MidPoint(west, east), *PackFix(0, 0));
  EXPECT_EQ(MidPoint(PackedXY{0, 0}, PackedXY{0xFFFFFFFFu, 3}), (PackedXY{0x7FFFFFFFu, 1}));
  // All edges belong to the quad; one unit beyond is outside.
  struct Case {
    PackedXY p;
    bool inside;
  } cases[] = {{{200, 350}, true}, {{100, 200}, true}, {{300, 350}, true}, {{200, 500}, true},
               {{99, 350}, false}, {{200, 501}, false}, {{301, 201}, false}};
  for (const Case& k : cases) EXPECT_EQ(PointInQuad(q, k.p), k.inside) << k.p.x << "," << k.p.y;
}

}  // namespace
