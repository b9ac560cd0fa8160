/*
 * Checks the report's helpers that need no window: texts, tree images, button layout, GPS
 * distances and times, and the tables that map handles to routes, legs and rows. Most tests run a
 * table of cases through one function and print the failing input. The route tests start from
 * GoldenRoute, whose first leg has entries of 2 km in 120 s and 3 km in 180 s, and whose second
 * leg is 4 km in 240 s. Changing that route changes the expected sums here.
 */
#include "report_fixture.h"

#include <pellastor/gps_values.h>
#include <pellastor/report_layout.h>
#include <pellastor/report_tables.h>
#include <pellastor/report_text.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace pellastor;
using pellastor::testing::GoldenRoute;

// Hours have no leading zero and do not wrap at a day: 90061 = 25 × 3600 + 60 + 1. Unlike the turn
// view's time text, a negative time keeps its sign.
TEST(ReportText, TimeText) {
  struct Case {
    int64_t s;
    const char* text;
  } cases[] = {{90061, "25:01:01"}, {3600, "1:00:00"}, {59, "0:00:59"}, {0, "0:00:00"}, {-5, "-0:00:05"}};
  for (const Case& c : cases) EXPECT_EQ(TimeText(c.s), CString(c.text)) << c.s;
}

TEST(ReportText, TurnDirection) {
  struct Case {
    double angle;
    const char* text;
  } cases[] = {{5, "Continue straight"}, {355, "Continue straight"}, {45, "Bear right"}, {46, "Turn right"},
               {315, "Bear left"},       {314, "Turn left"},          {175, "Turn back"},  {180, "Turn back"},
               {185, "Turn back"},       {190, "Turn left"},          {30, "Bear right"},  {340, "Bear left"}};
  for (const Case& c : cases) {
    CItinEntry a, b;
    a.SetBearing(100.0, CItinEntry::kTailBearing);
    // The turn is the next entry's head bearing minus this entry's tail bearing. Large angles are
    // set up as negative differences: 355 gives 95 - 100 = -5, which has to be read as 355 again
    // and so as straight on.
    b.SetBearing(100.0 + c.angle - (c.angle > 200 ? 360 : 0), CItinEntry::kHeadBearing);  // negative: + 360
    EXPECT_EQ(TurnDirectionText(a, b), CString(c.text)) << c.angle;
  }
}

TEST(ReportText, SummaryAndLabelPerUnitSystem) {
  CRouteLine r = GoldenRoute();
  // 16.09344 km is exactly 10 miles, and divided by 1.852 it is 8.69 nautical miles. System 3
  // gives the same text as system 2.
  r.m_fDistance = 16.09344;
  r.m_nTime = 3725;
  EXPECT_EQ(RouteSummary(r, 0), CString("16.09 km : 1:02:05"));
  EXPECT_EQ(RouteSummary(r, 1), CString("10.00 mi : 1:02:05"));
  EXPECT_EQ(RouteSummary(r, 2), CString("8.69 nm : 1:02:05"));
  EXPECT_EQ(RouteSummary(r, 3), RouteSummary(r, 2));
  EXPECT_EQ(RouteItemLabel(r, 0), CString("Trip : 16.09 km : 1:02:05"));
}

TEST(ReportText, SplitColumnsAndMenuLook) {
  std::vector<CString> pieces;
  // Pieces are trimmed and empty ones dropped, so ",," adds nothing. The result is true when the
  // text was divided. False still delivers the whole trimmed text as one piece.
  EXPECT_TRUE(Split(" a , b,,c ", ",", pieces));
  EXPECT_EQ(pieces, (std::vector<CString>{"a", "b", "c"}));
  EXPECT_FALSE(Split("  whole ", ",;", pieces));
  EXPECT_EQ(pieces, (std::vector<CString>{"whole"}));
  const std::vector<ReportColumn> cols = {{16, 36}, {19, 220}};
  EXPECT_EQ(ColumnTypeAt(cols, 1), 19);
  EXPECT_EQ(ColumnTypeAt(cols, 2), std::nullopt);
  EXPECT_EQ(ColumnTypeAt(cols, -1), std::nullopt);
  // Without a given font height the menu falls back to 11. A given one, 14 below, is used as it
  // is.
  const MenuLook look = ReportMenuLook(0x112233, 0x445566, std::nullopt);
  EXPECT_EQ(look.font_height, 11);
  EXPECT_EQ(look.fixed_pitch, 0);
  EXPECT_EQ(ReportMenuLook(1, 2, int16_t{14}).font_height, 14);
  EXPECT_EQ(RoadTypeIcons(16).size(), 21u);
  EXPECT_EQ(RoadTypeIcons(32).size(), 30u);
  EXPECT_EQ(RoadTypeIcons(48).size(), 36u);
}

TEST(ReportText, TreeImagesForEveryRouteKind) {
  struct Case {
    bool waypoints;
    LONG type;
    TreeImages shown, hidden;
  } cases[] = {{true, 4, {5, 5}, {4, 6}},   {false, 0, {10, 11}, {10, 12}}, {false, 3, {10, 11}, {10, 12}},
               {false, 4, {1, 2}, {1, 3}},  {false, 10, {1, 2}, {1, 3}},   {false, 7, {4, 5}, {4, 6}},
               {false, 9, {7, 8}, {7, 9}},  {false, 11, {0, 0}, {0, 0}}};
  for (const Case& c : cases) {
    CRouteLine r;
    r.m_bIsWaypointList = c.waypoints;
    CRouteLeg leg;
    leg.m_nRouteType = c.type;
    r.m_legs = {leg};
    for (bool shown : {true, false}) {
      r.m_bDisplayed = shown;
      const TreeImages want = shown ? c.shown : c.hidden;
      const TreeImages got = ChooseTreeImages(r);
      EXPECT_EQ(got.plain, want.plain) << c.type << " " << shown;
      EXPECT_EQ(got.check, want.check) << c.type << " " << shown;
    }
  }
  // A tree view keeps the state image index in bits 12 to 15 of the item state, so 3 becomes 3 <<
  // 12 = 0x3000.
  EXPECT_EQ(StateImage(3), 0x3000u);
}

TEST(ReportLayout, ButtonsPerPackageAndProduct) {
  struct Case {
    int16_t package;
    int32_t product;
    bool turns;
    bool gps_shown, turns_shown;
    LONG column_x, go_to_y;
  } cases[] = {
      {1, 0, true, true, false, 515, 25},     {0x02, 0, true, true, true, 515, 25},
      {0x02, 1, true, false, false, 510, 5},  {0x02, 4, true, false, true, 515, 5},
      {0x80, 0, true, true, true, 515, 25},   {0x20, 0, true, true, false, 515, 25},
      {0x02, 0, false, true, false, 515, 25},
  };
  // Where the GPS button is hidden, the go-to button moves up from 25 to 5, and the turns button
  // follows 25 below it. Product 1 also hides the turns button, whatever the package, and moves
  // the column to 510.
  for (const Case& c : cases) {
    LayoutInput in;
    in.client = RECT{0, 0, 600, 300};
    in.package = c.package;
    in.product = c.product;
    in.turns_enabled = c.turns;
    const ReportLayout l = ButtonLayout(in);
    EXPECT_EQ(l.gps_track.shown, c.gps_shown) << c.package << "/" << c.product;
    EXPECT_EQ(l.show_turns.shown, c.turns_shown) << c.package << "/" << c.product;
    EXPECT_EQ(l.go_to.rect.left, c.column_x);
    EXPECT_EQ(l.go_to.rect.top, c.go_to_y);
    EXPECT_EQ(l.show_turns.rect.top, c.go_to_y + 20 + 5);
    EXPECT_TRUE(l.tree.rect.left == 0 && l.tree.rect.top == 2 && l.tree.rect.right == 143 &&
                l.tree.rect.bottom == 296);  // 600 × 0.25 − 7 wide
    EXPECT_EQ(l.list.rect.left, 150);
    // This works out to 10 left of the button column: with the column at 515 the width is 515 - 10
    // - 143 - 7 = 355, and 150 + 355 = 505.
    EXPECT_EQ(l.list.rect.right, 150 + (c.column_x - 10 - 143 - 7));
  }
  LayoutInput small;
  small.client = RECT{0, 0, 400, 80};  // grows to 500 × 90
  // At this share the tree is 500 × 0.95 - 7 = 468 wide and leaves no room before the buttons, so
  // the list's width has to stop at 0.
  small.tree_share = 0.95;
  small.std_ctrl_height = 24;
  const ReportLayout l = ButtonLayout(small);
  EXPECT_EQ(l.tree.rect.bottom, 2 + 84);
  EXPECT_EQ(l.list.rect.right - l.list.rect.left, 0);  // would be negative
  EXPECT_EQ(l.go_to.rect.bottom - l.go_to.rect.top, 24);
  small.visible = false;
  EXPECT_FALSE(ButtonLayout(small).tree.shown);
}

TEST(GpsValues, BeforeAtAndAfterTheGpsEntry) {
  const CRouteLine r = GoldenRoute();
  GpsPosition gps;
  // The position is on the last entry of leg 0, with 1 km and 60 s left of its 3 km and 180 s.
  gps.leg = 0;
  gps.entry = 1;
  gps.distance = 1.0;
  gps.time = 60;
  // Before the GPS entry.
  EXPECT_EQ(DistanceToNextStopValue(r, 0, 0, gps, 0).number, 0.0);
  EXPECT_EQ(TimeToNextStopValue(r, 0, 0, gps).number, 0.0);
  EXPECT_EQ(TimeToTurn(r, 0, 0, gps).text, CString("0:02:00"));
  // At it.
  const RelativeValue d = DistanceToTurn(r, 0, 1, gps, 0);
  EXPECT_TRUE(d.at_gps);
  EXPECT_EQ(d.text, CString("1.00 km"));
  // The entry's 3 km to the stop, less the 2 km of it already driven, leaves 1 km. The time works
  // the same way: 180 s less 120 s driven is 60 s.
  EXPECT_DOUBLE_EQ(DistanceToNextStopValue(r, 0, 1, gps, 0).number, 3.0 - (3.0 - 1.0));
  EXPECT_EQ(TimeToNextStopValue(r, 0, 1, gps).number, 180 + 60 - 180);
  EXPECT_EQ(TimeToTurn(r, 0, 1, gps).number, 60);
  // After it.
  EXPECT_EQ(DistanceToNextStopValue(r, 1, 0, gps, 0).number, 4.0);
  EXPECT_FALSE(TimeToTurn(r, 1, 0, gps).at_gps);
  // Off route.
  gps.distance = -1.0;
  gps.time = -1;
  EXPECT_EQ(DistanceToTurn(r, 0, 1, gps, 0).text, CString("Off Route"));
  EXPECT_EQ(DistanceToTurn(r, 0, 1, gps, 0).number, -1.0);
  EXPECT_EQ(TimeToNextStopValue(r, 0, 1, gps).text, CString("Off Route"));
  // Missing entries.
  EXPECT_EQ(TimeToTurn(r, 3, 0, gps).text, CString(""));
  EXPECT_EQ(TimeToTurn(r, 0, 9, gps).number, -1.0);
}

TEST(GpsValues, ToTheEndOfALeg) {
  CRouteLine r = GoldenRoute();
  r.m_points[1].m_nAttribute = kPointHasStay;  // a pass with a stay: its stay counts
  GpsPosition gps;
  gps.leg = 0;
  gps.entry = 1;
  gps.distance = 1.5;
  gps.time = 90;
  // With the last argument false the position is ignored and whole legs are summed. The stay is
  // not in this sum either: 300 + 240.
  EXPECT_DOUBLE_EQ(DistanceToEndOfLeg(r, 1, gps, false), 5.0 + 4.0);
  EXPECT_EQ(TimeToEndOfLeg(r, 1, gps, false), 300 + 240);
  EXPECT_DOUBLE_EQ(DistanceToEndOfLeg(r, 0, gps, true), 1.5);
  EXPECT_DOUBLE_EQ(DistanceToEndOfLeg(r, 1, gps, true), 1.5 + 4.0);
  // From the position on: 90 s left in leg 0, then the 600 s stay at the point between the legs,
  // then leg 1's 240 s.
  EXPECT_EQ(TimeToEndOfLeg(r, 1, gps, true), 90 + 600 + 240);
  r.m_points[1].m_nAttribute = kPointHasStay | kPointIsStop;  // a stop's stay does not count
  EXPECT_EQ(TimeToEndOfLeg(r, 1, gps, true), 90 + 240);
  gps.leg = 1;
  gps.entry = 0;
  EXPECT_EQ(DistanceToEndOfLeg(r, 0, gps, true), 0.0);  // before the GPS leg
}

TEST(ReportTables, EveryKeyRoundTrips) {
  ReportNodes nodes;
  // 65537 has the same low 16 bits as 1, and 40000 does not fit a signed 16-bit number. Keys cut
  // to 16 bits would collide or change sign, so these values prove that the full LONG is kept.
  const LONG keys[] = {1, 65537, 40000, -5, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()};
  std::vector<uint32_t> handles;
  for (LONG k : keys) handles.push_back(nodes.AddRoute(k));
  for (size_t i = 0; i < std::size(keys); ++i) {
    EXPECT_NE(handles[i], 0u);
    ASSERT_NE(nodes.Find(handles[i]), nullptr);
    EXPECT_EQ(nodes.Find(handles[i])->route_key, keys[i]);
    EXPECT_EQ(nodes.RouteNode(keys[i]), handles[i]);
  }
  EXPECT_EQ(nodes.AddRoute(65537), handles[1]);  // one node per route key
  const uint32_t leg = nodes.AddLeg(1, 0, 0);
  const uint32_t leg2 = nodes.AddLeg(1, -1, 1);
  const uint32_t leg3 = nodes.AddLeg(65537, 70000, 0);
  EXPECT_EQ(nodes.Find(leg)->leg_key, 0);
  EXPECT_EQ(nodes.Find(leg2)->leg_key, -1);
  EXPECT_EQ(nodes.Find(leg3)->route_key, 65537);
  nodes.RemoveRoute(1);  // removes route 1 only: 65537 is another route
  EXPECT_EQ(nodes.Find(handles[0]), nullptr);
  EXPECT_EQ(nodes.Find(leg), nullptr);
  EXPECT_NE(nodes.Find(handles[1]), nullptr);
  EXPECT_NE(nodes.Find(leg3), nullptr);
  // A new handle for the same key means that one kept from before the removal finds nothing,
  // instead of pointing at the new node.
  EXPECT_NE(nodes.AddRoute(1), handles[0]);  // handles are not reused

  ReportRows rows;
  const uint32_t entry = rows.Add(RowInfo{RowKind::Entry, 40000, 5, 0, 40000, 0});
  const uint32_t route = rows.Add(RowInfo{RowKind::Route, std::numeric_limits<LONG>::min()});
  EXPECT_EQ(rows.Find(entry)->entry_index, 40000);
  EXPECT_EQ(rows.Find(entry)->route_key, 40000);
  EXPECT_EQ(rows.Find(route)->route_key, std::numeric_limits<LONG>::min());
  rows.Clear();
  EXPECT_EQ(rows.Find(entry), nullptr);
  // Clear empties the rows but does not restart the handles, so a handle from an earlier fill
  // cannot match a new row.
  EXPECT_NE(rows.Add(RowInfo{}), entry);
}

}  // namespace
