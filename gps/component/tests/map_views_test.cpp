// The host map view calls: the annotation service's messages 18 and 5 and query 5, and the window calls
// of a view binding, bound and unbound.
#include <gps/component/map_annotation_calls.h>
#include <gps/component/map_view_binding.h>
#include <host/map/map_panes.h>

#include "gps_map_fixture.h"

#include <cmath>
#include <cstring>

namespace {

using namespace gps::component;

// Drives the host's map by two routes and checks the results on the map model: free functions that
// send or query numbered messages, and CGpsMapView, which answers for one named view once
// attached. Coordinates are 32-bit values that run across 0x80000000, so they travel as signed
// LONG and wrap. The message functions need the global host services; once these are released, a
// query fails and a send leaves no entry in the log.
TEST_F(GpsMapTest, MessageEighteenEntriesAndTheRotationRoundTrip) {
  map_.clear_logs();
  // The two values lie on either side of the sign change: as LONG, x is -2147483548 and y is
  // 2147483448, and the log shows them as signed decimals.
  const LONG x = LONG(0x80000000u + 100), y = LONG(0x80000000u - 200);
  SendMapMessage18(x, y, 7, kFirstCentreFlag);
  SendMapMessage18Again(x, y, 7, 0);
  // Takes y before x, yet its logged entry must equal that of the call above, with x first.
  SendMapMessage18Swapped(y, x, 7, 0);
  const std::string xs = std::to_string(x), ys = std::to_string(y);
  EXPECT_EQ(texts(map_.message_log()),
            (std::vector<std::string>{"list 18 {" + xs + ", " + ys + ", 14, 17039362, 7}", "list 18 {" + xs + ", " + ys + ", 14, 0, 7}",
                                      "list 18 {" + xs + ", " + ys + ", 14, 0, 7}"}));
  EXPECT_EQ(map_.primary().x, 0x80000000u + 100);
  const double angle = 2.0 * std::acos(-1.0) * 0.3125;
  uint64_t bits;
  std::memcpy(&bits, &angle, sizeof bits);
  // The double crosses as raw bits in two LONGs, low half first, and the query returns them in
  // that order. No arithmetic touches the value, so GetMapRotation can be compared exactly.
  SendMapMessage5(LONG(uint32_t(bits)), LONG(uint32_t(bits >> 32)), 7, kFirstCentreFlag);
  LONG pair[2] = {};
  ASSERT_TRUE(QueryMap5(pair));
  EXPECT_EQ(uint32_t(pair[0]), uint32_t(bits));
  EXPECT_EQ(uint32_t(pair[1]), uint32_t(bits >> 32));
  double back = 0;
  ASSERT_TRUE(GetMapRotation(&back));
  EXPECT_EQ(back, angle);
  EXPECT_FALSE(QueryMap5(nullptr));
  toolkit::ReleaseGlobalHostServices();
  EXPECT_FALSE(QueryMap5(pair));
  map_.clear_logs();
  SendMapMessage18(x, y, 7, 0);
  EXPECT_TRUE(map_.message_log().empty());
}

TEST_F(GpsMapTest, AnUnboundViewAnswersFalseZeroAndOne) {
  CGpsMapView view;
  int32_t w = -1, h = -1;
  EXPECT_FALSE(view.GetWindowSize(&w, &h));
  EXPECT_EQ(view.TestPoint(1, 2, 3), 0);
  EXPECT_EQ(view.GetViewValue2(), 0);
  // The neutral scale is 1.0, not 0, so multiplying or dividing by it changes nothing.
  EXPECT_EQ(view.GetViewScale(), 1.0);
  LONG pair[2];
  EXPECT_FALSE(view.QueryMap42(pair));
}

TEST_F(GpsMapTest, WindowCallsOfTheBoundPrimaryView) {
  CGpsMapView view;
  ASSERT_TRUE(view.Attach(host_.framework_unknown(), "Primary"));
  map_.resize(800, 600);
  int32_t w = 0, h = 0;
  if (map_.window()) {
    ASSERT_TRUE(view.GetWindowSize(&w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
  }
  EXPECT_EQ(view.GetViewValue2(), map_.primary().magnification);
  EXPECT_DOUBLE_EQ(view.GetViewScale(), host::map::MetresPerPixel(map_.primary().magnification));
  LONG pair[2];
  ASSERT_TRUE(view.QueryMap42(pair));
  // The centre maps to the middle of the view; points move to the margin and out by the scale.
  const double units = host::map::UnitsPerPixel(map_.primary().magnification);
  // Turns a pixel column into a map x: 400 is half the width of 800, so pixel 400 gives the centre
  // and pixel 0 lies 400 * units to its left. A negative offset wraps as uint32_t, and the sum
  // modulo 2^32 is still the right coordinate.
  auto at = [&](double px) { return LONG(map_.primary().x + uint32_t(std::lround((px - 400) * units))); };
  const LONG cy = LONG(map_.primary().y);
  struct Case {
    double px;
    LONG flag;
  } cases[] = {{400, 0}, {790, 0}, {791, 1}, {900, 1}, {9, 1}, {10, 0}};
  // With a margin of 10 on a width of 800, columns 10 to 790 give 0, while 9 and 791 are one pixel
  // too far and give 1. y stays at the centre, so only the left and right edges matter.
  for (const Case& k : cases) EXPECT_EQ(view.TestPoint(at(k.px), cy, 10), k.flag) << k.px;
  LONG sx = LONG(map_.primary().x), sy = cy;
  // Converts in place: map coordinates go in, pixels come out.
  view.MapToScreen(&sx, &sy);
  EXPECT_EQ(sx, 400);
  EXPECT_EQ(sy, 300);
  LONG corners[8];
  ASSERT_TRUE(view.GetViewCorners(corners));
  EXPECT_EQ(uint32_t(corners[0]), uint32_t(at(0)));
  view.RefreshView();
  EXPECT_EQ(map_.panes().redraws["Primary"], 1);
}

}  // namespace
