// The report list's columns and step-row cells: header texts, set-up, images, compass sectors, the cell
// texts of every column type with GPS off and on, AdjustBearing, row handles and missing points.
#include <pellastor/controls/cell_format.h>
#include <pellastor/controls/columns.h>
#include <pellastor/controls/point_image.h>
#include <pellastor/report_strings.h>

#include "../report_fixture.h"
#include "fake_owner.h"
#include "fake_view.h"

#include <plat/testing/win.h>

#include <gtest/gtest.h>

#include <array>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

// Fills a real list control through CReportColumns and compares its cells, headers and images with
// pinned values. The fake view supplies settings, display options and GPS position, and takes back
// the GPS row, the row records and which list is shown. Tests change the view first, then set up
// columns again or add rows afresh, so that the new state reaches the list. Free functions for
// road images, point images and compass sectors are checked as tables at the end.
class ColumnsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterReportStrings();
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 390, 290}, &host, 18001));
    // One column for every type, in order, so a column's index is also its type; the expected rows
    // rely on this. Tests that need fewer columns replace the settings and force another set-up.
    view.settings.m_itinColumns.clear();
    for (int32_t t = 0; t < kColumnTypeCount; ++t) view.settings.m_itinColumns.push_back({t, 50});
    view.settings.m_wyptColumns = {{12, 60}, {13, 70}};
    columns.SetupItineraryColumns(true);
  }
  // Reads the list's stored rows, not its painting; the row must exist, as the index is not
  // checked.
  std::vector<std::string> RowTexts(int row) { return plat::win::ListViewRows(list)[static_cast<size_t>(row)].texts; }

  HostDialog host;
  CMultiEditListCtrl list;
  FakeReportView view;
  // Declared after the list and the view it refers to, so it is built last and destroyed first.
  CReportColumns columns{&list, view};
};

using Row = std::vector<std::string>;

// Adds rows leg by leg, so for the golden route leg 0 gives rows 0 and 1 and leg 1 gives row 2.
void AddAllSteps(CReportColumns& columns, const CRouteLine& route) {
  for (int32_t leg = 0; leg < route.GetLegCount(); ++leg)
    for (int32_t e = 0; e < route.GetLeg(leg)->GetItinCount(); ++e) columns.AddStepRow(&route, leg, e);
}

// The cells of every column type (0 … 21) of the golden route's three step rows, pinned on the formats
// and the stand-ins' outputs; unit system 1, bearing type 1.
const Row kGpsOff[] = {
    {"A Street", "B Road", "1.24 mi", "0.00 mi", "0:02:00", "0:00:00", "N", "", "", "42.000000", "-2.000000",
     "5.00\xB0", "", "note of Start", "42.000000, -2.000000", "", "", "Turn right", "", "Turn right (E)", "0:02:00",
     "1.24 mi"},
    {"B Road", "Arrive at Middle", "1.86 mi", "0.00 mi", "0:03:00", "0:00:00", "E", "", "", "42.000000", "-2.000000",
     "95.00\xB0", "", "", "42.000000, -2.000000", "", "", "Turn right", "", "Continue straight (E)", "0:03:00",
     "1.86 mi"},
    {"C Lane", "Arrive at End", "2.49 mi", "0.00 mi", "0:04:00", "0:00:00", "S", "", "", "42.000000", "-2.000000",
     "175.00\xB0", "", "note of Middle", "42.000000, -2.000000", "", "", "", "", "Continue straight (S)", "0:04:00",
     "2.49 mi"},
};
// GPS on, the vehicle on leg 0 entry 1, 1.5 km and 90 s before its turn: columns 2-5, 20 and 21 change.
const Row kGpsOn[] = {
    {"A Street", "B Road", "1.24 mi", "0.00 mi", "0:02:00", "0:00:00", "N", "", "", "42.000000", "-2.000000",
     "5.00\xB0", "", "note of Start", "42.000000, -2.000000", "", "", "Turn right", "", "Turn right (E)", "0:00:00",
     "0.00 mi"},
    {"B Road", "Arrive at Middle", "0.93 mi", "0.93 mi", "0:01:30", "0:01:30", "E", "", "", "42.000000", "-2.000000",
     "95.00\xB0", "", "", "42.000000, -2.000000", "", "", "Turn right", "", "Continue straight (E)", "0:01:30",
     "0.93 mi"},
    {"C Lane", "Arrive at End", "2.49 mi", "2.49 mi", "0:04:00", "0:04:00", "S", "", "", "42.000000", "-2.000000",
     "175.00\xB0", "", "note of Middle", "42.000000, -2.000000", "", "", "", "", "Continue straight (S)", "0:04:00",
     "2.49 mi"},
};

TEST_F(ColumnsTest, CellsOfEveryColumnTypeWithGpsOffAndOn) {
  const CRouteLine route = GoldenRoute();
  AddAllSteps(columns, route);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(RowTexts(r), kGpsOff[r]) << "row " << r;
  EXPECT_EQ(view.gps_row, -1);

  view.gps_checked = true;
  // Leg 0, entry 1, with 1.5 km (0.93 mi) and 90 s to go. Row 0 is behind the vehicle, so its
  // remaining distance becomes zero while its step length stays 1.24 mi. Row 2 shows its own 2.49
  // mi without the 0.93 mi left on leg 0.
  view.gps = GpsPosition{0, 1, 1.5, 90, -1};
  // The rows are removed and added again so their cells are made with the new position.
  list.DeleteAllItems();
  AddAllSteps(columns, route);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(RowTexts(r), kGpsOn[r]) << "row " << r;
  EXPECT_EQ(view.gps_row, 1);  // the GPS entry's row

  view.gps = GpsPosition{-1, -1, -1.0, -1, -1};  // off route
  // Reset by hand, as it still holds 1 from the run above; the check then shows that adding rows
  // off route leaves it alone.
  view.gps_row = -1;
  list.DeleteAllItems();
  AddAllSteps(columns, route);
  EXPECT_EQ(view.gps_row, -1);
}

// The other unit systems change only the distance cells (types 2, 3 and 21); every other cell of the
// rows above stays as it is. Rows of three: types 2, 3, 21 (the fixture's legs are 2, 3 and 4 km).
struct UnitRows {
  // One set of rows for a unit system, with GPS off and on. The outer index is the row, the inner
  // one the place in the list of types 2, 3 and 21.
  int16_t system;
  std::array<std::array<const char*, 3>, 3> off, on;
};
// Systems 2 and 3 both give nautical miles of 1.852 km: 2 km is 1.08 nm, and the 1.5 km left under
// GPS is 0.81 nm.
const UnitRows kOtherUnits[] = {
    {0,
     {{{"2.00 km", "0.00 km", "2.00 km"}, {"3.00 km", "0.00 km", "3.00 km"}, {"4.00 km", "0.00 km", "4.00 km"}}},
     {{{"2.00 km", "0.00 km", "0.00 km"}, {"1.50 km", "1.50 km", "1.50 km"}, {"4.00 km", "4.00 km", "4.00 km"}}}},
    {2,
     {{{"1.08 nm", "0.00 nm", "1.08 nm"}, {"1.62 nm", "0.00 nm", "1.62 nm"}, {"2.16 nm", "0.00 nm", "2.16 nm"}}},
     {{{"1.08 nm", "0.00 nm", "0.00 nm"}, {"0.81 nm", "0.81 nm", "0.81 nm"}, {"2.16 nm", "2.16 nm", "2.16 nm"}}}},
    {3,
     {{{"1.08 nm", "0.00 nm", "1.08 nm"}, {"1.62 nm", "0.00 nm", "1.62 nm"}, {"2.16 nm", "0.00 nm", "2.16 nm"}}},
     {{{"1.08 nm", "0.00 nm", "0.00 nm"}, {"0.81 nm", "0.81 nm", "0.81 nm"}, {"2.16 nm", "2.16 nm", "2.16 nm"}}}},
};

TEST_F(ColumnsTest, CellsOfEveryColumnTypeInTheOtherUnitSystems) {
  const CRouteLine route = GoldenRoute();
  for (const UnitRows& u : kOtherUnits) {
    view.display.unit_system = u.system;
    for (bool gps : {false, true}) {
      view.gps_checked = gps;
      view.gps = gps ? GpsPosition{0, 1, 1.5, 90, -1} : GpsPosition{};
      list.DeleteAllItems();
      AddAllSteps(columns, route);
      for (size_t r = 0; r < 3; ++r) {
        // Starts from the full row in miles and swaps three cells, so a unit system that altered
        // any other cell would fail the comparison.
        Row expected = gps ? kGpsOn[r] : kGpsOff[r];
        const auto& distances = gps ? u.on[r] : u.off[r];
        expected[2] = distances[0];
        expected[3] = distances[1];
        expected[21] = distances[2];
        EXPECT_EQ(RowTexts(static_cast<int>(r)), expected) << "unit system " << u.system << " gps " << gps << " row " << r;
      }
    }
  }
}

TEST_F(ColumnsTest, DistanceUnitByUnitSystem) {
  const CRouteLine route = GoldenRoute();
  view.settings.m_itinColumns = {{2, 50}};
  columns.SetupItineraryColumns(true);
  // Pairs of unit system and distance unit code; systems 2 and 3 share code 4.
  const std::pair<int16_t, int32_t> cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 4}};
  for (auto [system, code] : cases) {
    const auto unit = static_cast<GEO_UNIT_DISTANCE>(code);
    view.display.unit_system = system;
    list.DeleteAllItems();
    columns.AddStepRow(&route, 0, 0);
    CString expected;
    // Uses the same formatter for the 2 km of the first entry, so this test is about which unit is
    // picked, not about rounding.
    WendleFormatDistance(2.0, unit, 1, 2, 2, expected, 0, 1);
    EXPECT_EQ(RowTexts(0)[0], std::string(expected)) << system;
  }
}

TEST_F(ColumnsTest, HeaderTexts) {
  const char* const kHeaders[] = {"From", "To", "Leg Dist", "Total Distance", "Time to Turn", "Total Time",
                                  "Direction", "Near", "Exit", "From Latitude", "From Longitude", "Bearing (T)",
                                  "Waypoint", "Comments", "Location", "From ", " ", "Turn Direction", "Synopsis",
                                  "Turn", "Total Time", "Total Distance"};
  for (int32_t t = 0; t < kColumnTypeCount; ++t) EXPECT_EQ(std::string(columns.GetColumnHeaderText(t)), kHeaders[t]) << t;
  // One past the last type and one below the first must both give an empty text, not read outside
  // the table.
  EXPECT_EQ(std::string(columns.GetColumnHeaderText(22)), "");
  EXPECT_EQ(std::string(columns.GetColumnHeaderText(-1)), "");
  // Only bearing type 1 is headed "(T)"; 0 and 2 both read "(M)".
  for (int32_t bearing : {0, 2}) {
    view.display.bearing_type = bearing;
    EXPECT_EQ(std::string(columns.GetColumnHeaderText(11)), "Bearing (M)") << bearing;
  }
  for (int32_t llf : {0, 1, 2, 3, 5, 7}) {
    view.display.lat_lon_format = llf;
    const int32_t types[] = {9, 10, 15};
    // Types 9, 10 and 15 stand for coordinate fields 1, 2 and 3, hence the index of field - 1.
    // Their headers follow the chosen coordinate format.
    for (int32_t field = 1; field <= 3; ++field)
      EXPECT_EQ(std::string(columns.GetColumnHeaderText(types[field - 1])),
                "From " + std::string(WDLLatLonFieldName(llf, field)))
          << llf << " " << field;
  }
  // 12-14 follow the shown list's table.
  view.settings.m_wyptHeaderText[13] = "Notes";
  // The itinerary is still the list on show, so the changed waypoint header has no effect until
  // the switch below.
  EXPECT_EQ(std::string(columns.GetColumnHeaderText(13)), "Comments");
  columns.SetupWaypointColumns(false);
  EXPECT_EQ(std::string(columns.GetColumnHeaderText(13)), "Notes");
}

TEST_F(ColumnsTest, SetupForcedAndUnforced) {
  CHeaderCtrl* header = list.GetHeaderCtrl();
  EXPECT_EQ(header->GetItemCount(), kColumnTypeCount);
  // The row is a marker: a rebuild empties the list, so a surviving row proves that nothing was
  // done.
  list.InsertItem(0, "row");
  columns.SetupItineraryColumns(false);  // shown already: nothing
  EXPECT_EQ(list.GetItemCount(), 1);
  columns.SetupWaypointColumns(false);
  EXPECT_TRUE(view.waypoint_shown);
  EXPECT_EQ(list.GetItemCount(), 0);
  ASSERT_EQ(header->GetItemCount(), 2);
  EXPECT_EQ(list.GetColumnWidth(1), 70);
  // A changed setting alone is not picked up: the unforced call keeps two columns because the
  // waypoint list is already shown, and the forced one rebuilds with three.
  view.settings.m_wyptColumns.push_back({14, 40});
  columns.SetupWaypointColumns(false);
  EXPECT_EQ(header->GetItemCount(), 2);
  columns.SetupWaypointColumns(true);
  EXPECT_EQ(header->GetItemCount(), 3);
  columns.SetupItineraryColumns(false);
  EXPECT_FALSE(view.waypoint_shown);
  // Without a list control the set-up must do nothing at all, so even a forced call leaves
  // waypoint_shown as it was.
  CReportColumns without(nullptr, view);
  without.SetupWaypointColumns(true);
  EXPECT_FALSE(view.waypoint_shown);
}

TEST_F(ColumnsTest, BearingAdjustedByTheContainerOnlyForMagneticWithTheControl) {
  Wired wired;
  // The container answers the event by running this check on its arguments. It writes the adjusted
  // bearing into argument 5, from where it must reach the cell.
  wired.container->rules.push_back({pellastor_tlb::kEv_AdjustBearing, std::nullopt, std::nullopt,
                                    ModelContainer::Action::Answer, false, [](const EventCall& call) {
                                      // y as lat, x as lon, then the two type codes.
                                      EXPECT_EQ(static_cast<uint32_t>(call.InLong(1)), 0x6B000000u);
                                      EXPECT_EQ(static_cast<uint32_t>(call.InLong(2)), 0x7F000001u);
                                      EXPECT_EQ(call.InShort(3), 10041);
                                      EXPECT_EQ(call.InShort(4), 10042);
                                      call.WriteDouble(5, 7.5);
                                    }});
  const CRouteLine route = GoldenRoute();
  view.settings.m_itinColumns = {{11, 50}};
  columns.SetupItineraryColumns(true);
  struct Case {
    int32_t bearing_type;
    bool control;
    const char* text;
    size_t events;
  };
  // The event is fired only for bearing type 0 with a control present: 5.00 becomes 7.50. Type 2
  // is also headed "(M)", yet it fires nothing and keeps the route's value.
  const Case cases[] = {{0, true, "7.50\xB0", 1}, {0, false, "5.00\xB0", 0}, {1, true, "5.00\xB0", 0}, {2, true, "5.00\xB0", 0}};
  for (const Case& c : cases) {
    // Cleared for each case, so the log's size counts the events of this one row.
    wired.container->log.clear();
    view.display.bearing_type = c.bearing_type;
    view.firer = c.control ? &wired.owner->firer : nullptr;
    list.DeleteAllItems();
    columns.AddStepRow(&route, 0, 0);
    EXPECT_EQ(RowTexts(0)[0], c.text) << c.bearing_type << c.control;
    EXPECT_EQ(wired.container->log.size(), c.events) << c.bearing_type << c.control;
  }
}

TEST_F(ColumnsTest, RowHandlesHoldLargeEntryIndexesAndLegKeysWhole) {
  CRouteLine route = GoldenRoute();
  // 70000 does not fit in 16 bits, so a key cut to that size would come back as 4464.
  route.m_legs[1].m_nKey = 70000;
  // Copies of the first entry bring the last valid index to 40000, above the signed 16-bit limit
  // of 32767.
  route.m_legs[1].m_itins.resize(40001, route.m_legs[1].m_itins[0]);
  view.settings.m_itinColumns = {{0, 50}, {2, 50}};
  columns.SetupItineraryColumns(true);
  ASSERT_EQ(columns.AddStepRow(&route, 1, 40000), 0);
  const auto rows = plat::win::ListViewRows(list);
  // The item's lparam is a handle into the view's row table, not the indexes themselves, which is
  // how large values survive whole.
  const RowInfo* info = view.rows.Find(static_cast<uint32_t>(rows[0].lparam));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, RowKind::Entry);
  EXPECT_EQ(info->route_key, 7);
  EXPECT_EQ(info->leg_key, 70000);
  EXPECT_EQ(info->leg_index, 1);
  EXPECT_EQ(info->entry_index, 40000);
  // One entry past the end, a leg past the end and a null route are each refused with -1, and the
  // count below proves that no row was left behind.
  EXPECT_EQ(columns.AddStepRow(&route, 1, 40001), -1);
  EXPECT_EQ(columns.AddStepRow(&route, 2, 0), -1);
  EXPECT_EQ(columns.AddStepRow(nullptr, 0, 0), -1);
  EXPECT_EQ(list.GetItemCount(), 1);
}

TEST_F(ColumnsTest, MissingPointsLeaveFromToAndCommentsEmpty) {
  CRouteLine route = GoldenRoute();
  // Keeps point 0 only, so the lookups of points 1 and 2 run past the end of the list and must
  // give empty text.
  route.m_points.resize(1);
  for (auto& e : route.m_legs[1].m_itins) e.m_nRoadType = 0;  // From reads point (leg index)
  view.settings.m_itinColumns = {{0, 50}, {1, 50}, {13, 50}};
  columns.SetupItineraryColumns(true);
  AddAllSteps(columns, route);
  EXPECT_EQ(RowTexts(1), (Row{"B Road", "", ""}));  // last entry of leg 0: point 1 is missing
  EXPECT_EQ(RowTexts(2), (Row{"", "", ""}));        // leg 1: points 1 and 2 missing
}

TEST_F(ColumnsTest, RoadTypeImagesAndIconsOff) {
  // Pairs of road type and image. Types 10 and 13 share image 0, while 0, 15 and -1 fall back to
  // image 17. With icons off, each of them gives -1.
  const std::pair<int32_t, int32_t> cases[] = {{1, 10}, {2, 15}, {3, 11}, {4, 7},  {5, 14}, {6, 9},  {7, 8},  {8, 12},
                                               {9, 13}, {10, 0}, {13, 0}, {14, 16}, {0, 17}, {15, 17}, {-1, 17}};
  for (auto [road, image] : cases) {
    EXPECT_EQ(RoadTypeImage(road, true), image) << road;
    EXPECT_EQ(RoadTypeImage(road, false), -1) << road;
  }
  const CRouteLine route = GoldenRoute();
  view.settings.m_bDisplayRoadTypeIcons = false;
  columns.AddStepRow(&route, 0, 0);
  EXPECT_EQ(plat::win::ListViewRows(list)[0].image, -1);
}

TEST(PointImageTest, ByTypeAndAttribute) {
  // Attributes: 0x6, 0x3, 0x2, 0x4, 0x1, 0.
  const int32_t attributes[] = {0x6, 0x3, 0x2, 0x4, 0x1, 0x0};
  // Only types 0, 2 and 3 vary with the attributes. Type 5 always shows 6 here, and the remaining
  // types show 4, the same image as type 0 with no attribute.
  const std::pair<int32_t, std::array<int32_t, 6>> rows[] = {
      {0, {34, 35, 28, 27, 29, 4}}, {2, {32, 33, 25, 24, 26, 3}}, {3, {30, 31, 22, 21, 23, 5}},
      {5, {6, 6, 6, 6, 6, 6}},      {1, {4, 4, 4, 4, 4, 4}},      {4, {4, 4, 4, 4, 4, 4}},
      {9, {4, 4, 4, 4, 4, 4}}};
  for (const auto& [type, images] : rows)
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(PointImage(type, attributes[i]), images[i]) << type << " " << attributes[i];
  // With all three bits set, both pairs match; the answer 34 shows that 0x6 is preferred to 0x3,
  // which would give 35.
  EXPECT_EQ(PointImage(0, 0x7), 34);
}

TEST(CompassSectorTest, Edges) {
  // Sectors are 22.5 degrees wide and centred on their direction, so sector 1 runs from 11.25 to
  // 33.75 with both edges included. Past 348.75 the count returns to 0, and a negative bearing
  // gives 0 instead of being wrapped round.
  const std::pair<double, int32_t> cases[] = {{0.0, 0},    {11.24, 0},  {11.25, 1},  {22.5, 1},   {33.75, 1},
                                              {33.76, 2},  {180.0, 8},  {348.75, 15}, {348.76, 0}, {360.0, 0},
                                              {-30.0, 0}};
  for (auto [b, k] : cases) EXPECT_EQ(CompassSector(b), k) << b;
}

TEST_F(ColumnsTest, StepRowsGrowLinearly) {
  const CRouteLine route = GoldenRoute();
  view.settings.m_itinColumns = {{0, 50}};
  columns.SetupItineraryColumns(true);
  // Takes the difference of the list's move counter around the adds alone, so emptying the list
  // and earlier runs are not counted.
  auto moves_for = [&](int n) {
    list.DeleteAllItems();
    const uint64_t before = plat::win::ListViewModelMoves(list);
    for (int i = 0; i < n; ++i) columns.AddStepRow(&route, 0, 0);
    return plat::win::ListViewModelMoves(list) - before;
  };
  const double small = static_cast<double>(moves_for(1000));
  const double large = static_cast<double>(moves_for(10000));
  // Ten times the rows should cost about ten times the moves. Shifting all earlier rows on each
  // add would make it about a hundred, so a limit of 20 separates the two with room to spare.
  EXPECT_LT(large / small, 20.0);
}

}  // namespace
