// The geometry of the map's views: corners, view rectangle, scale and the magnification a rectangle
// needs, computed by the one documented rule.
#include <host/map/map_geometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using host::map::ViewState;
using host::map::WidePoint;

// Held in 64 bits, so a corner left of zero stays negative instead of wrapping: kMid - 2359296000
// is -211812352.
constexpr int64_t kMid = 0x80000000;

// One row of the table. The corners may lie outside the 32-bit range, while the rectangle is the
// unsigned one after clamping.
struct GeometryCase {
  const char* what;
  int32_t width, height, magnification;
  double rotation;
  std::array<WidePoint, 4> corners;  // top-left, top-right, bottom-right, bottom-left
  lumera::PackedRect rect;
  double metres_per_pixel;
};

// u(16) = 11520 units per pixel, u(0) = 2949120.
const GeometryCase kCases[] = {
    {"unrotated", 800, 600, 16, 0.0,
     {{{kMid - 4608000, kMid - 3456000}, {kMid + 4608000, kMid - 3456000}, {kMid + 4608000, kMid + 3456000}, {kMid - 4608000, kMid + 3456000}}},
     {uint32_t(kMid - 4608000), uint32_t(kMid - 3456000), uint32_t(kMid + 4608000), uint32_t(kMid + 3456000)},
     11520.0 * 111320 / 8388608},
    {"a quarter turn", 800, 600, 16, std::numbers::pi / 2,
     {{{kMid + 3456000, kMid - 4608000}, {kMid + 3456000, kMid + 4608000}, {kMid - 3456000, kMid + 4608000}, {kMid - 3456000, kMid - 4608000}}},
     {uint32_t(kMid - 3456000), uint32_t(kMid - 4608000), uint32_t(kMid + 3456000), uint32_t(kMid + 4608000)},
     11520.0 * 111320 / 8388608},
    {"corners beyond the poles, the rectangle clamped to them", 800, 600, 0, 0.0,
     {{{kMid - 1179648000, kMid - 884736000}, {kMid + 1179648000, kMid - 884736000}, {kMid + 1179648000, kMid + 884736000},
       {kMid - 1179648000, kMid + 884736000}}},
     {uint32_t(kMid - 1179648000), lumera::kNorthPoleY, uint32_t(kMid + 1179648000), lumera::kSouthPoleY},
     2949120.0 * 111320 / 8388608},
};

// Half the view's size times the units per pixel gives the offsets: 400 * 11520 = 4608000 and 300
// * 11520 = 3456000. With a quarter turn the top-left pixel offset (-400, -300) becomes (300,
// -400), so the rectangle is 600 pixels wide and 800 high on the map.
TEST(MapGeometry, CornersViewRectangleAndScaleByTable) {
  for (const GeometryCase& c : kCases) {
    SCOPED_TRACE(c.what);
    ViewState v;
    v.width = c.width;
    v.height = c.height;
    v.magnification = c.magnification;
    v.rotation = c.rotation;
    EXPECT_EQ(host::map::ViewCorners(v), c.corners);
    EXPECT_EQ(host::map::ViewRect(v), c.rect);
    EXPECT_DOUBLE_EQ(host::map::MetresPerPixel(c.magnification), c.metres_per_pixel);
  }
}

// Works the rule out again for a centre away from kMid and an angle that lines up with no axis, so
// a swapped sign or a forgotten centre shows.
TEST(MapGeometry, AnOddAngleFollowsTheRuleAndPixelsRoundTrip) {
  ViewState v;
  v.width = 640;
  v.height = 480;
  v.magnification = 20;
  v.rotation = 0.3;
  v.x = 0x81234567;
  v.y = 0x7F000000;
  const double u = 2880.0;  // u(20)
  const auto corners = host::map::ViewCorners(v);
  const double dx[4] = {-320, 320, 320, -320}, dy[4] = {-240, -240, 240, 240};
  for (int i = 0; i < 4; ++i) {
    // The pixel offset is turned first, then scaled and rounded, and only then added to the
    // whole-numbered centre.
    const double c = std::cos(0.3), s = std::sin(0.3);
    EXPECT_EQ(corners[i].x, int64_t(v.x) + std::llround(u * (dx[i] * c - dy[i] * s))) << i;
    EXPECT_EQ(corners[i].y, int64_t(v.y) + std::llround(u * (dx[i] * s + dy[i] * c))) << i;
  }
  // A hundredth of a pixel is 28.8 units at this magnification, so rounding the point to whole
  // units stays well within the tolerance.
  const WidePoint p = host::map::PixelToPacked(v, 100, 50);
  double px = 0, py = 0;
  host::map::PackedToPixel(v, p.x, p.y, &px, &py);
  EXPECT_NEAR(px, 100, 0.01);
  EXPECT_NEAR(py, 50, 0.01);
}

TEST(MapGeometry, FitMagnificationTakesTheLargestThatFitsElseTheSmallerBound) {
  // 800 pixels at u(20) = 2880 units: the rectangle fits at 20 exactly, not at 21.
  const lumera::PackedRect r{uint32_t(kMid - 1152000), uint32_t(kMid - 1000), uint32_t(kMid + 1152000), uint32_t(kMid + 1000)};
  // Bounds in either order give the same answer. From 22 to 25 nothing fits, so the smaller bound
  // is returned; from 5 to 12 everything fits, so the larger one is.
  EXPECT_EQ(host::map::FitMagnification(r, 10, 25, 800, 600), 20);
  EXPECT_EQ(host::map::FitMagnification(r, 25, 10, 800, 600), 20);
  EXPECT_EQ(host::map::FitMagnification(r, 22, 25, 800, 600), 22);
  EXPECT_EQ(host::map::FitMagnification(r, -5, 40, 800, 600), 20);
  EXPECT_EQ(host::map::FitMagnification(r, 5, 12, 800, 600), 12);
}

// Half of 1600 pixels at 2949120 units is 2359296000, more than kMid itself. The rectangle stops
// at the world's edges, but the corners keep their unclamped values.
TEST(MapGeometry, AViewWiderThanTheWorldClampsItsRectangleToTheWorldWindow) {
  ViewState v;
  v.width = 1600;
  v.magnification = 0;
  const lumera::PackedRect r = host::map::ViewRect(v);
  EXPECT_EQ(r.x1, lumera::kWorldMinX);
  EXPECT_EQ(r.x2, lumera::kWorldMaxX);
  EXPECT_EQ(host::map::ViewCorners(v)[0].x, kMid - 2359296000);
}

}  // namespace
