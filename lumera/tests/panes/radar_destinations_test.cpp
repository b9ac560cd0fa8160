// The Radar pane's destinations: the description and directions of the selected one, the highlights
// handed to the component, Recenter, Insert Stop, and rows whose record left the list.
#include "radar_pane_fixture.h"

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Turns each carriage return of the rich text into a newline, so the expected texts can be written
// with \n.
std::string Lines(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

TEST_F(RadarPaneTest, DescriptionOfTheSelectedDestination) {
  struct Case {
    const char* name;
    std::function<void(RadarDestination&)> set;
    const char* shown;
  };
  // Each case alters the fixture's default record: routed, 300 seconds, 1609.344 metres, no
  // details, hence "5 min (1 mi)". Times drop the leftover seconds, so 3725 is 1 hr 2 min, and a
  // time of 0 leaves only the distance. Empty details leave no stray punctuation.
  const Case cases[] = {
      {"routed, every part",
       [](RadarDestination& d) {
         // Slot 0 is a second name, 1 and 2 are the parts of the address, and 3 is the phone
         // number, which is shown ahead of the address.
         d.candidate.info[0] = "Station 12";
         d.candidate.info[1] = "1 Main St";
         d.candidate.info[2] = "Springfield";
         d.candidate.info[3] = "555-0100";
         // The line break and tabs collapse into one space, the trailing space goes, and a full
         // stop is added.
         d.candidate.description = "Open\r\n\t\t24 hours ";
       },
       "<b>5 min (1 mi)</b> to <b>Shell</b>. Station 12. Phone: 555-0100. 1 Main St, Springfield. Open 24 hours."},
      {"not routed", [](RadarDestination& d) {
         d.routed = false;
         d.time = 0;
         // Half of 1609.344 metres, so 0.5 mi; without a route the distance is marked as direct.
         d.distance = 804.672;
       },
       "<b>0.5 mi (Direct)</b> to <b>Shell</b>."},
      {"routed without a time", [](RadarDestination& d) { d.time = 0; }, "<b>1 mi</b> to <b>Shell</b>."},
      {"59 seconds", [](RadarDestination& d) { d.time = 59; }, "<b>less than 1 min (1 mi)</b> to <b>Shell</b>."},
      {"3725 seconds", [](RadarDestination& d) { d.time = 3725; }, "<b>1 hr 2 min (1 mi)</b> to <b>Shell</b>."},
      {"an exit code below exit services",
       [](RadarDestination& d) {
         d.candidate.featureCode = 0x8813DF4;
         d.candidate.info[3] = "555";
       },
       "<b>5 min (1 mi)</b> to <b>Shell</b>. Phone: 555. <b>Routed to exit. Distance from exit unknown. </b>"},
      {"exit services itself", [](RadarDestination& d) { d.candidate.featureCode = 0x8813DF0; },
       "<b>5 min (1 mi)</b> to <b>Shell</b>. <b>Routed to exit. Distance from exit unknown. </b>"},
      {"the other gas-station exit code", [](RadarDestination& d) { d.candidate.featureCode = 0x8813DF5; },
       "<b>5 min (1 mi)</b> to <b>Shell</b>. <b>Routed to exit. Distance from exit unknown. </b>"},
      {"no name: the second name once",
       [](RadarDestination& d) {
         // The second name moves into the place of the missing name and must not appear again as a
         // detail.
         d.candidate.name = "";
         d.candidate.info[0] = "Truck Stop 9";
       },
       "<b>5 min (1 mi)</b> to <b>Truck Stop 9</b>."},
      {"address without its second part", [](RadarDestination& d) { d.candidate.info[1] = "1 Main St"; },
       "<b>5 min (1 mi)</b> to <b>Shell</b>. 1 Main St."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves the Radar tab first, so that open_radar() shows the pane anew with the changed list.
    if (control_->m_hWnd) click(item(kLumeraTabQuickSearch));
    pump();
    // Drops only the pointers; the records stay alive in owned_ until the fixture ends.
    itins_.clear();
    c.set(add_destination("Shell"));
    open_radar();
    EXPECT_EQ(rich_markup(465), c.shown);
  }
}

TEST_F(RadarPaneTest, DirectionsAndTheHintWithoutADestination) {
  RadarDestination& d = add_destination("Shell");
  // The empty second direction must not leave a blank line: four entries give three lines.
  d.directions = {CString("Depart on Main St"), CString(""), CString("Turn left onto Elm St"), CString("Arrive")};
  add_destination("Exxon");
  open_radar();
  click(child(467));
  pump();
  EXPECT_EQ(state().RadarInfoMode, 1);
  EXPECT_EQ(Lines(rich_text(465)), "Depart on Main St\nTurn left onto Elm St\nArrive");
  // Choosing another row keeps the directions mode, so Exxon's directions appear rather than its
  // description.
  select_row(child(462), 1);
  pump();
  EXPECT_EQ(state().ItinSelectionParam, 1);
  EXPECT_EQ(Lines(rich_text(465)), "Depart\nArrive");
  click(child(466));
  pump();
  EXPECT_EQ(state().RadarInfoMode, 0);
  EXPECT_EQ(rich_markup(465), "<b>5 min (1 mi)</b> to <b>Exxon</b>.");

  // A search that found nothing.
  click(item(kLumeraTabQuickSearch));
  pump();
  itins_.clear();
  // With an empty list, this marks that a search was made, and the hint opens with the bold "No
  // results" sentence.
  state().LastRadarSearchType = 1;
  open_radar();
  EXPECT_EQ(rich_markup(465),
            "<b>No results from search.</b> Destinations will appear in the list to the left.  Select a destination "
            "to view details or directions here.");
}

TEST_F(RadarPaneTest, HighlightsOfTheSelectionAndEveryEndPoint) {
  for (const char* name : {"A", "B", "C"}) add_destination(name);
  struct Case {
    int32_t max;
    size_t routes;
  };
  // The limit affects only the selected route: 100 gives one route plus three end points, 0 gives
  // the three end points alone.
  for (const Case c : {Case{100, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.max);
    if (control_->m_hWnd) click(item(kLumeraTabQuickSearch));
    pump();
    state().m_nMaxSelHilites = c.max;
    // Set before the pane opens, to check that the stored selection is restored to row 1.
    state().ItinSelectionParam = 1;
    open_radar();
    EXPECT_EQ(list_rows(child(462))[1].state & LVIS_SELECTED, LVIS_SELECTED);
    const std::vector<IUnknown*>& held = fake_->selections;
    ASSERT_EQ(held.size(), c.routes + 3);
    if (c.routes) EXPECT_EQ(TestPointCollection::Of(held[0])->points.size(), 2u) << "the selected route";
    for (size_t i = c.routes; i < held.size(); ++i) {
      const auto& points = TestPointCollection::Of(held[i])->points;
      ASSERT_EQ(points.size(), 1u);
      // The last point of the default two-point shape.
      EXPECT_EQ(points[0], (PackedPoint{0x80100000u, 0x70100000u})) << "the destination itself";
    }
    const auto got = fake_->described();
    EXPECT_EQ(got.back(), "27");
  }
}

TEST_F(RadarPaneTest, RecenterOnARoute) {
  add_destination("A");
  RadarDestination& outside = add_destination("B");
  // Replaces the default shape with a single far-off point, so no usable rectangle can be built
  // from this row.
  outside.shape.RemoveAll();
  outside.shape.Add({0x10000000u, 0x70000000u});
  RadarDestination& empty = add_destination("C");
  empty.shape.RemoveAll();
  open_radar();
  click(child(405));
  pump();
  // The rectangle is printed as smallest x and y, then largest x and y, in hex, and spans the two
  // default points.
  EXPECT_EQ(zooms_, (std::vector<std::string>{"zoom 80000000,70000000,80100000,70100000 0,0,31"}));
  zooms_.clear();
  for (int row : {1, 2}) {
    select_row(child(462), row);
    pump();
    click(child(405));
    pump();
    double_click_row(child(462), row);
    pump();
  }
  EXPECT_TRUE(zooms_.empty()) << "a shape outside the world or without points";
  // Row 0 still zooms on a double click, which shows that the empty result above comes from the
  // shapes and not from clicks that missed.
  double_click_row(child(462), 0);
  pump();
  EXPECT_EQ(zooms_.size(), 1u);
}

TEST_F(RadarPaneTest, DoubleClickBelowTheLastRowDoesNothing) {
  add_destination("A");
  open_radar();
  const HWND list = child(462);
  RECT r{};
  GetWindowRect(list, &r);
  POINT below = cell_point(list, 0, 0);
  below.y = r.bottom - 4;
  // The point must lie clearly below the only row; in a list too short for that, the clicks would
  // land on the row and prove nothing.
  ASSERT_GT(below.y, cell_point(list, 0, 0).y + 16);
  fake_->clear();
  mouse_down(below);
  mouse_up(below);
  // The second press at the same spot makes it a double click.
  mouse_down(below);
  mouse_up(below);
  pump();
  EXPECT_TRUE(zooms_.empty());
}

TEST_F(RadarPaneTest, InsertStopNeedsAnActiveRoute) {
  RadarDestination& d = add_destination("A");
  open_radar();
  EXPECT_FALSE(IsWindowEnabled(child(406)));
  route_name_ = "Trip";
  // The pane learns of the new route name through this message, and the button is enabled after
  // it.
  message(LCTL_ROUTE_CHANGED);
  pump();
  EXPECT_TRUE(IsWindowEnabled(child(406)));
  fake_->clear();
  click(child(406));
  pump();
  ASSERT_EQ(fake_->commands().size(), 1u);
  EXPECT_EQ(fake_->commands()[0].code, LCMD_RADAR_INSERT_STOP);
  // The parameter carries the address of the destination record itself, not a row number.
  EXPECT_EQ(plat::VariantPtr(fake_->commands()[0].params[0]), reinterpret_cast<intptr_t>(&d));
}

TEST_F(RadarPaneTest, ARowWhoseRecordLeftTheListActsOnNothing) {
  add_destination("A");
  route_name_ = "Trip";
  open_radar();
  // The component empties its list (a reset from elsewhere) without the pane being refilled.
  itins_.clear();
  fake_->clear();
  click(child(406));
  pump();
  click(child(405));
  pump();
  double_click_row(child(462), 0);
  pump();
  click(child(467));
  pump();
  // Other commands are allowed here; only inserting a stop and zooming would act on the stale row.
  for (const RecordedCommand& c : fake_->commands()) {
    EXPECT_NE(c.code, LCMD_RADAR_INSERT_STOP);
    EXPECT_NE(c.code, LCMD_ZOOM_TO_MBR);
  }
  EXPECT_EQ(rich_text(465).rfind("Destinations will appear", 0), 0u) << rich_text(465);
}

}  // namespace
