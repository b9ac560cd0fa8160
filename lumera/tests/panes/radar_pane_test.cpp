// The Radar pane's settings: the categories and the radar filter, the radius and its limit, the repeat
// interval, and the pane's resources over many visits.
#include "radar_pane_fixture.h"

#include <plat/win/imagelist.h>

#include <cmath>

using namespace lumera;
using namespace lumera::testing;
using namespace plat::testing;

namespace {

// Drives the Radar pane through its real windows: each test puts values in the control's state,
// opens the pane, sends clicks and keys, then compares windows, state and the codes recorded by
// the fake component. The pane takes up its settings when it opens, so tests that loop over cases
// go to the QuickSearch tab, change the state there and then call open_radar(). Recorded codes are
// cleared just before the step under test, so the ones compared come from that step. BoxItems
// reads the combo box row by row, which lets its order be compared with the list's.
std::vector<std::string> BoxItems(HWND box) {
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char buffer[128] = {};
    SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.emplace_back(buffer);
  }
  return out;
}

// The order in which both the box and the list show the categories, which is not the order of the
// filter bits: index 0 is bit 0x10, index 2 is 0x80 and index 7 is 0x2. The tests that choose by
// index depend on it.
const std::vector<std::string> kAllLabels{"Accommodations", "Amusements/Recreation", "ATMs", "Exit Services",
                                          "Fast Food", "Gas Stations", "Restaurants", "Truck/RV Stop/Service"};

TEST_F(RadarPaneTest, CategoriesOfferedAndChosen) {
  struct Case {
    const char* name;
    // The offered categories are a bit mask, where -1 sets every bit. A bit with no category adds
    // no row: 0x4, 0x10 and 0x100 together give two labels.
    int32_t options, single, chosen;
    std::vector<std::string> offered;
    std::string box_text;
    int32_t bits;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"nothing offered", 0, 1, 0, {}, "", 0, {}},
      {"single mode starts at Gas Stations", -1, 1, 0, kAllLabels, "Gas Stations", 0x1,
       {0x8813C26, 0x8813DF4, 0x8813DF5}},
      {"single mode keeps the saved choice", -1, 1, 0x4, kAllLabels, "Restaurants", 0x4,
       {0x8813CA0, 0x8813CB0, 0x8813DF3}},
      {"no Gas Stations: the first item", 0x4 | 0x10 | 0x100, 1, 0, {"Accommodations", "Restaurants"},
       "Accommodations", 0x10, {0x8813CE0, 0x8813DF6, 0x8813DFA}},
      {"multi mode: the checks are the choice, a shared code once", -1, 0, 0x2 | 0x10, kAllLabels, "Gas Stations",
       0x12, {0x8813C2A, 0x8813CE0, 0x8813DF6, 0x8813DFA, 0x8813DFB, 0x8813DFC, 0x8813DFD}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaving the tab makes open_radar() a fresh opening that reads the new state. It is skipped
    // while the control has no window yet.
    if (control_->m_hWnd) click(item(kLumeraTabQuickSearch));
    pump();
    state().RadarOptions = c.options;
    state().RadarSingleOption = c.single;
    state().SelectedFilterBits = c.chosen;
    open_radar();
    // The box and the list are both filled in either mode; only their visibility differs, so both
    // are compared in every case.
    EXPECT_EQ(BoxItems(child(470)), c.offered);
    std::vector<std::string> listed;
    for (const auto& row : list_rows(child(308))) listed.push_back(row.texts.at(0));
    EXPECT_EQ(listed, c.offered);
    // In multi mode the hidden box still rests on Gas Stations while the bits are 0x12, so its
    // text must not feed into the choice.
    EXPECT_EQ(text_of(470), c.box_text);
    // Opening can change the saved bits: in single mode a saved 0 becomes the bit of the item the
    // box starts at, such as 0x1 for Gas Stations. With nothing offered it stays 0.
    EXPECT_EQ(state().SelectedFilterBits, c.bits);
    EXPECT_EQ(filter_codes(), c.codes);
    EXPECT_EQ(IsWindowEnabled(child(433)) != FALSE, c.bits != 0) << "Search needs a category";
    EXPECT_EQ(IsWindowVisible(child(470)) != FALSE, c.single != 0);
    EXPECT_EQ(IsWindowVisible(child(308)) != FALSE, c.single == 0);
    EXPECT_EQ(IsWindowVisible(child(457)) != FALSE, c.single == 0);
  }
}

TEST_F(RadarPaneTest, ChoosingInTheBoxAndCheckingInTheList) {
  open_radar();
  choose_combo_item(child(470), 2);  // ATMs
  pump();
  EXPECT_EQ(state().SelectedFilterBits, 0x80);
  EXPECT_EQ(filter_codes(), (std::vector<uint32_t>{0x8813D24, 0x8813DF2}));

  // Multi mode: each check adds its category.
  click(item(kLumeraTabQuickSearch));
  pump();
  state().RadarSingleOption = 0;
  state().SelectedFilterBits = 0;
  open_radar();
  // Multi mode picks no default on opening, unlike single mode, so the choice stays empty and
  // Search stays disabled until a row is checked.
  EXPECT_EQ(state().SelectedFilterBits, 0);
  EXPECT_FALSE(IsWindowEnabled(child(433)));
  check_item(child(308), 0);  // Accommodations
  pump();
  check_item(child(308), 7);  // Truck/RV Stop/Service
  pump();
  EXPECT_EQ(state().SelectedFilterBits, 0x12);
  // Accommodations brings three codes and Truck/RV Stop/Service five; with one shared between
  // them, 3 + 5 - 1 = 7.
  EXPECT_EQ(filter_codes().size(), 7u) << "0x8813DFA of both rows is kept once";
  EXPECT_TRUE(IsWindowEnabled(child(433)));
  // Row 0 is already checked, so this second call unchecks it and takes 0x10 out of 0x12.
  check_item(child(308), 0);
  pump();
  EXPECT_EQ(state().SelectedFilterBits, 0x2);

  // The list shown in single mode (a mode change): a check unchecks every other item.
  state().RadarSingleOption = 1;
  ShowWindow(child(308), SW_SHOW);
  // Row 7 is still checked from the multi mode steps, so the count below is 1 only if checking row
  // 3 clears it.
  check_item(child(308), 3);
  pump();
  int checked = 0;
  // A list view keeps the state image index in bits 12 to 15. With check boxes, index 1 (0x1000)
  // is unchecked and index 2 (0x2000) is checked.
  for (const auto& row : list_rows(child(308))) checked += (row.state & LVIS_STATEIMAGEMASK) == 0x2000 ? 1 : 0;
  EXPECT_EQ(checked, 1);
  EXPECT_FALSE(IsWindowVisible(child(308))) << "the visibility follows the mode again";
}

TEST_F(RadarPaneTest, RadiusLimitAndUnit) {
  struct Case {
    const char* name;
    int32_t system, unit;
    // The two maximums differ, so a limit taken from the wrong system of units shows up in the
    // range.
    double max_km, max_mi;
    const char* stored;
    int upper;
    const char* shown;
    const char* unit_text;
  };
  // The limit is kept between 1 and 32767: 0.2, -5 and not-a-number become 1, and 1e300 becomes
  // 32767. A stored radius above the limit is shown as the limit, so 20 with a maximum of 16 shows
  // 16, while 12 under 32767 is left alone.
  const Case cases[] = {
      {"metric 16", 0, GEO_KILOMETERS, 16, 10, "20", 16, "16", "km"},
      {"miles 0.2", 1, GEO_MILES, 16, 0.2, "3", 1, "1", "mi"},
      {"a huge maximum", 1, GEO_MILES, 16, 1e300, "12", 32767, "12", "mi"},
      {"a negative maximum", 1, GEO_MILES, 16, -5, "3", 1, "1", "mi"},
      {"not a number", 1, GEO_MILES, 16, std::nan(""), "3", 1, "1", "mi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (control_->m_hWnd) click(item(kLumeraTabQuickSearch));
    pump();
    state().m_current_system = c.system;
    state().MaxDistKM = c.max_km;
    state().MaxDistMI = c.max_mi;
    unit_ = c.unit;
    radius_ = c.stored;
    open_radar();
    int lower = 0, upper = 0;
    SendMessageA(child(472), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, c.upper);
    EXPECT_EQ(text_of(460), c.shown);
    EXPECT_EQ(text_of(473), c.unit_text);
  }
}

TEST_F(RadarPaneTest, MissingUnitAndTextLeaveTheControlsAsTheyAre) {
  state().pRadarRadiusDistanceUnit = nullptr;
  state().pstrRadarRadiusDistance = nullptr;
  state().MaxDistMI = 25;
  open_radar();
  EXPECT_EQ(text_of(473), "");
  int lower = 0, upper = 0;
  SendMessageA(child(472), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
  EXPECT_EQ(upper, 25) << "the range is still set";
  // Search with them missing: reset and finished, no message, no run.
  fake_->clear();
  click(child(433));
  pump();
  // The sequence still ends with 48, so a search that cannot start leaves the repeat timer armed
  // again.
  expect_commands({"49", "44", "27", "44", "27", "48"}, "stop the timer, reset, reset again and finish");
  EXPECT_TRUE(run_radius_km_.empty());
}

TEST_F(RadarPaneTest, RepeatInterval) {
  open_radar();
  EXPECT_EQ(text_of(463), "5");
  EXPECT_FALSE(IsWindowEnabled(child(463))) << "the interval follows the repeat check";
  // The check box: the interval controls follow it and the timer is restarted.
  fake_->clear();
  click(child(471));
  pump();
  EXPECT_EQ(state().RadarTimerEnabled, 1);
  EXPECT_TRUE(IsWindowEnabled(child(463)));
  EXPECT_TRUE(IsWindowEnabled(child(468)));
  expect_commands({"48"}, "the repeat check restarts the timer");
  struct Step {
    const char* typed;
    // Typing 61 over the old text would pass through 6, a valid interval that may restart the
    // timer. Appending 1 to the 6 of the step before keeps the recorded codes to the refused
    // value.
    bool append;  // typed after the text there, else over all of it
    const char* shown;
    int32_t ms;
    bool restarted;
  };
  // The box holds minutes and the state milliseconds: 3 gives 3 * 60000 = 180000. Out-of-range
  // text, here 0 and 61, stays visible but neither changes the stored interval nor restarts the
  // timer; 60 is still accepted.
  const Step steps[] = {
      {"3", false, "3", 180000, true},  {"0", false, "0", 180000, false}, {"6", false, "6", 360000, true},
      {"1", true, "61", 360000, false}, {"60", false, "60", 3600000, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shown);
    fake_->clear();
    if (step.append) {
      focus(child(463));
      // A start of -1 removes any selection, so the typed digit is added to the text instead of
      // replacing it.
      SendMessageA(child(463), EM_SETSEL, static_cast<WPARAM>(-1), -1);
      type_text(step.typed);
      pump();
    } else {
      type_into(463, step.typed);
    }
    EXPECT_EQ(text_of(463), step.shown);
    EXPECT_EQ(state().RadarTimerMS, step.ms);
    const auto got = fake_->described();
    // More than one restart is allowed, because 60 is typed as 6 and then 0 and the text in
    // between is a valid interval too.
    EXPECT_EQ(std::count(got.begin(), got.end(), "48") > 0, step.restarted) << Joined(got);
  }
  // The up-down's lower arrow.
  fake_->clear();
  // Two pixels below the centre falls in the lower half of the up-down, which holds the arrow that
  // steps down.
  click_at(POINT{center_of(child(468)).x, center_of(child(468)).y + 2});
  pump();
  EXPECT_EQ(state().RadarTimerMS, 59 * 60000) << "60 stepped down";
  EXPECT_EQ(fake_->described().back(), "48");
}

TEST_F(RadarPaneTest, VisitsGiveEverythingBack) {
  state().RadarTimerEnabled = 1;
  icons_[0x8813C26] = plat::win::LoadResourceIcon(plat::this_module(), 110, 16, 16, false);
  icons_[0x8813CA0] = plat::win::LoadResourceIcon(plat::this_module(), 111, 16, 16, false);
  add_destination("Shell");
  add_destination("Diner", 0x8813CA0);
  add_destination("Exxon");
  add_destination("Other", 0x8813D24);
  open_radar();
  auto images = [&] {
    std::vector<int> out;
    for (const auto& row : list_rows(child(462))) out.push_back(row.image);
    return out;
  };
  auto image_count = [&] {
    return ImageList_GetImageCount(
        plat::FromParam<HIMAGELIST>(SendMessageA(child(462), LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
  };
  // Shell and Exxon share one icon and so image 1, Diner has image 2, and Other, whose code has no
  // icon here, gets image 0. That makes three images for four rows.
  EXPECT_EQ(images(), (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(image_count(), 3);
  // The baselines are taken with the pane already open and filled, so what one opening needs is in
  // both counts and only growth over the visits shows.
  const auto windows = live_windows();
  const auto gdi = live_gdi_objects();
  fake_->clear();
  for (int i = 0; i < 20; ++i) {
    click(item(kLumeraTabQuickSearch));
    pump();
    click(item(kLumeraTabRadar));
    pump();
  }
  EXPECT_EQ(images(), (std::vector<int>{1, 2, 1, 0}));
  EXPECT_EQ(image_count(), 3);
  EXPECT_EQ(live_windows(), windows);
  EXPECT_EQ(live_gdi_objects(), gdi);
  const auto got = fake_->described();
  EXPECT_EQ(std::count(got.begin(), got.end(), "48"), 0) << "no visit restarts the repeat timer" << Joined(got);
  EXPECT_EQ(state().RadarTimerMS, 5 * 60000);
}

TEST_F(RadarPaneTest, LayoutOfTheColumns) {
  open_radar();
  const HWND p = pane();
  RECT client{};
  GetClientRect(p, &client);
  const RECT list = child_rect(p, child(462)), text = child_rect(p, child(465)), search = child_rect(p, child(433)),
             box = child_rect(p, child(470)), recenter = child_rect(p, child(405)),
             insert = child_rect(p, child(406)), interrupt = child_rect(p, child(434));
  const int w = client.right - 185;
  EXPECT_EQ(list.left, 192);
  // The list takes 40 percent of the width right of the settings column, rounded to the nearest
  // pixel. In a client 585 wide, w is 400, the list runs from 192 to 352 and the text starts at
  // 355.
  EXPECT_EQ(list.right, 192 + static_cast<int>(w * 0.4 + 0.5));
  EXPECT_EQ(text.left, list.right + 3);
  EXPECT_EQ(text.right, client.right);
  EXPECT_EQ(search.right, 184);
  // Search ends 2 pixels above the bottom of a low pane, but not below 90: a client height of 80
  // gives 78, a height of 200 gives 90.
  EXPECT_EQ(search.bottom, std::min<int>(client.bottom - 2, 90));
  EXPECT_EQ(box.right, 185);
  EXPECT_EQ(recenter.left, 192);
  EXPECT_EQ(insert.right, list.right);
  EXPECT_EQ(recenter.bottom, client.bottom - 2);
  EXPECT_LE(list.bottom, recenter.top - 2);
  EXPECT_EQ(interrupt.right, client.right - 2);
  EXPECT_EQ(SendMessageA(child(462), LVM_GETCOLUMNWIDTH, 0, 0), (list.right - list.left) - 22);
  // The repeat row below the box, the radius row ending at Search.
  auto r = [&](int id) { return child_rect(p, child(id)); };
  EXPECT_EQ(r(471).left, 0);
  EXPECT_EQ(r(471).top, box.bottom + 13);
  EXPECT_EQ(r(463).left, r(471).right + 1);
  EXPECT_EQ(r(468).left, r(463).right);
  EXPECT_EQ(r(469).left, r(468).right + 1);
  // This row is packed from the right, each control placed against its right-hand neighbour, so a
  // wider unit text moves the others to the left.
  EXPECT_EQ(r(473).right, search.left - 3);
  EXPECT_EQ(r(472).right, r(473).left - 3);
  EXPECT_EQ(r(460).right, r(472).left - 1);
  EXPECT_EQ(r(459).right, r(460).left - 1);
  for (int id : {473, 472, 460, 459}) EXPECT_EQ(r(id).bottom, search.bottom) << id;
  // The progress set: the bar up to the percent text, Interrupt below them at the right.
  EXPECT_EQ(r(477).right, client.right);
  EXPECT_EQ(r(480).right, r(477).left);
  EXPECT_EQ(interrupt.top, r(477).bottom + 4);
  EXPECT_EQ(r(461).right, interrupt.left - 3);
}

TEST_F(RadarPaneTest, DisableAllAndTheTooltips) {
  add_destination("A");
  // With a destination, a route name and a category present, m_bDisableAll is what accounts for
  // the disabled controls; Search, for one, would be disabled without a category anyway.
  route_name_ = "Trip";
  state().SelectedFilterBits = 0x1;
  state().m_bDisableAll = 1;
  open_radar();
  for (int id : {308, 470, 460, 472, 473, 468, 471, 463, 433, 462, 405, 406, 466, 467, 465, 459, 474, 469})
    EXPECT_FALSE(IsWindowEnabled(child(id))) << id;
  state().m_bDisableAll = 0;
  // Changing the flag in the state does not touch the windows by itself; this message makes the
  // pane set their enabled states again.
  message(LCTL_ROUTE_CHANGED);
  pump();
  for (int id : {470, 460, 472, 433, 462, 405, 406, 466, 467}) EXPECT_TRUE(IsWindowEnabled(child(id))) << id;
  EXPECT_FALSE(IsWindowEnabled(child(463))) << "the interval needs the repeat check";
  auto* pane = static_cast<CRadarPane*>(control_->radar_pane());
  const std::pair<int, const char*> tips[] = {
      {433, "Find routes to all of your requested destinations of interest."},
      {460, "Select a search distance."},
      {471, "Automatically repeats search."},
      {405, "Recenter map on route to selected destination."},
      {406, "Inserts selected destination into your Active Route."},
      {467, "Show directions to selected destination."},
  };
  for (const auto& [id, text] : tips) EXPECT_EQ(tooltip_text(pane->tooltip(), child(id)).value_or("<none>"), text);
}

TEST_F(RadarPaneTest, EnterInTheRadiusStartsASearch) {
  open_radar();
  // The newline is the Enter key. The radius is typed in miles but the run receives kilometres, so
  // 4 becomes 6.437376.
  type_into(460, "4\n");
  ASSERT_EQ(run_radius_km_.size(), 1u);
  EXPECT_DOUBLE_EQ(run_radius_km_[0], 4 * 1.609344);
}

}  // namespace
