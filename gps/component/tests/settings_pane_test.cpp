// The Settings pane driven as a user drives it: the options list, the enabling rules and layout, the
// current-settings display with its clock, the panning toggle and Clear Trail.
#include "settings_pane_fixture.h"

#include <plat/win/commctrl.h>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
using plat::testing::pump;

// Bits 0xF000 of a list row's state hold its state image number, and image 2 (0x2000) is the
// ticked box. A row without texts gives an empty string with no mark, so it cannot pass for an
// unchecked option.
std::vector<std::string> RowTexts(HWND list) {
  std::vector<std::string> out;
  for (const plat::win::ListRow& row : plat::testing::list_rows(list))
    out.push_back(row.texts.empty() ? "" : row.texts[0] + ((row.state & 0xF000) == 0x2000 ? " [x]" : " [ ]"));
  return out;
}

// Each support flag removes just its own row: with rotation alone supported, the overview and
// stationary rows are gone and the other five keep their order. Row numbers therefore depend on
// the flags, which matters to tests that click by number.
TEST_F(SettingsPaneTest, OptionRowsFollowTheSupportFlagsAndFillingCallsNothingOfTheirOwn) {
  const struct {
    int32_t split, rotate, averaging;
    std::vector<std::string> rows;
  } cases[] = {
      {1, 1, 1,
       {"Auto Display GPS Overview [ ]", "Auto Rotate Map [ ]", "Auto Recenter on GPS [x]", "Auto GPS Logging [x]",
        "Auto Start GPS [ ]", "Auto Detect GPS [ ]", "Enable Stationary Logging [ ]"}},
      {0, 0, 0, {"Auto Recenter on GPS [x]", "Auto GPS Logging [x]", "Auto Start GPS [ ]", "Auto Detect GPS [ ]"}},
      {0, 1, 0,
       {"Auto Rotate Map [ ]", "Auto Recenter on GPS [x]", "Auto GPS Logging [x]", "Auto Start GPS [ ]",
        "Auto Detect GPS [ ]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.split << c.rotate << c.averaging);
    state_.AutoSplitMapSupport = c.split;
    state_.AutoRotateSupport = c.rotate;
    state_.AveragingSupport = c.averaging;
    // The window is made in the first case only; later cases change the shared record and rely on
    // the tab round trip to read it again.
    if (!pane_window()) host();
    // A tab round trip makes the pane's window again (set-up fills the list).
    control_->SelectTab(kTabGpsLog);
    // Cleared between the two tab changes, so that what leaving the pane calls is not counted with
    // its set-up.
    fake_->calls.clear();
    control_->SelectTab(kTabSettings);
    pump();
    EXPECT_EQ(RowTexts(item(kOptions)), c.rows);
    // Set-up re-applies rotation, panning and smoothing from the record, once each; the rows' filling
    // itself notifies nothing.
    std::vector<std::string> expected;
    // The calls are gated by the same flags as the rows. With all three flags 0 only the panning
    // call is left, and any extra entry would mean that filling a row was taken for a user's
    // click.
    if (c.rotate) expected.push_back("SetRotate(1,0)");
    expected.push_back("SetAutoPanDisable(1,0)");
    if (c.averaging) expected.push_back("SetPosSmoothing(1,0,0,0)");
    EXPECT_EQ(actions(), expected);
  }
}

// All cases run on one pane, each flipping a different option from the fixture's value. The row
// numbers hold because every support flag is 1. Two fields read unlike a plain checkbox: the split
// map mode goes from 1 to 2 when checked, and the recenter row is checked while
// AutoDisableGPSPanning is 0, so clicking it off stores 1.
TEST_F(SettingsPaneTest, ACheckClickChangesExactlyItsOptionAndARowSelectionNothing) {
  const struct {
    int row;
    std::vector<std::string> calls;
    int32_t ControlState::*field;
    int32_t value;
  } cases[] = {
      {0, {}, &ControlState::AutoSplitMapMode, 2},  // not tracking: the split map is left alone
      {1, {"SetRotate(1,1)"}, &ControlState::AutoRotateMap, 1},
      {2, {"SetAutoPanDisable(1,1)"}, &ControlState::AutoDisableGPSPanning, 1},
      {3, {}, &ControlState::AutoLogging, 0},
      {4, {}, &ControlState::AutoStart, 1},
      {5, {}, &ControlState::AutoDetectGPS, 1},
      {6, {"SetPosSmoothing(1,1,1,0)"}, &ControlState::EnableStationaryLogging, 1},
  };
  host();
  HWND list = item(kOptions);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    fake_->calls.clear();
    plat::testing::check_item(list, c.row);
    pump();
    EXPECT_EQ(actions(), c.calls);
    EXPECT_EQ(state_.*c.field, c.value);
  }
  // Unchecking smoothing turns it off again.
  fake_->calls.clear();
  // The last case left row 6 checked, so the same click now goes the other way.
  plat::testing::check_item(list, 6);
  pump();
  EXPECT_EQ(actions(), std::vector<std::string>{"SetPosSmoothing(1,0,0,0)"});

  fake_->calls.clear();
  // A list view reports selection, focus and check changes through the same item-changed
  // notification, so the pane has to tell them apart. Row 1 was checked above; its field must
  // still be 1 after the selection and the arrow key.
  plat::testing::select_row(list, 1);
  pump();
  plat::testing::key(VK_DOWN);
  pump();
  EXPECT_EQ(actions(), std::vector<std::string>{}) << "a selection or focus change is no option change";
  EXPECT_EQ(state_.AutoRotateMap, 1);
}

TEST_F(SettingsPaneTest, TheOverviewOptionAppliesTheSplitMapWhileTracking) {
  host();
  // Set after host() and with no refresh message, so the click has to find out for itself that
  // tracking is on. The same click without tracking stores the 2 but makes no call.
  fake_->tracking = true;
  plat::testing::check_item(item(kOptions), 0);
  pump();
  EXPECT_EQ(actions(), std::vector<std::string>{"Component(5)"});
  EXPECT_EQ(state_.AutoSplitMapMode, 2);
}

// A running receiver or auto-detect disables all three sub-dialog buttons whatever the make.
// Otherwise Device stays enabled, and the make decides the other two together: 2, 5 and 13 disable
// them, while 0, 1, 6, 14, 15 and -1 leave them enabled.
TEST_F(SettingsPaneTest, EnablingRulesFollowRunningAutoDetectAndTheMake) {
  const struct {
    bool running;
    int32_t auto_detect, make;
    bool device, location, date_time;
    const char* caption;
  } cases[] = {
      {false, 0, 0, true, true, true, "Start GPS"},     {false, 0, 1, true, true, true, "Start GPS"},
      {false, 0, 2, true, false, false, "Start GPS"},   {false, 0, 5, true, false, false, "Start GPS"},
      {false, 0, 6, true, true, true, "Start GPS"},     {false, 0, 13, true, false, false, "Start GPS"},
      {false, 0, 14, true, true, true, "Start GPS"},    {false, 0, 15, true, true, true, "Start GPS"},
      {false, 0, -1, true, true, true, "Start GPS"},    {false, 1, 0, false, false, false, "Start GPS"},
      {true, 0, 0, false, false, false, "Stop GPS"},    {true, 1, 2, false, false, false, "Stop GPS"},
  };
  host();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.running << " " << c.auto_detect << " " << c.make);
    fake_->receiver = c.running;
    state_.AutoDetectGPS = c.auto_detect;
    state_.HoldSelectedDevice = c.make;
    // The flags above are written directly and notify nobody, so this message is what makes the
    // buttons read them.
    control_->GPS_Control_Message(8, {}, {}, nullptr);  // the control's refresh of the GPS buttons
    EXPECT_EQ(enabled(kDeviceButton), c.device);
    EXPECT_EQ(enabled(kLocationButton), c.location);
    EXPECT_EQ(enabled(kDateTimeButton), c.date_time);
    EXPECT_EQ(text(kStartStop), c.caption);
  }
}

TEST_F(SettingsPaneTest, PanButtonFollowsTrackingAndTheAutoPanState) {
  host();
  EXPECT_FALSE(enabled(kPan));
  EXPECT_EQ(text(kPan), "Turn Pan Off");
  fake_->tracking = true;
  // The caption names what the next click will do: with panning off it offers "Turn Pan On", and
  // after the click it reads "Turn Pan Off" without another refresh message.
  fake_->auto_pan_on = VARIANT_FALSE;
  control_->GPS_Control_Message(8, {}, {}, nullptr);
  EXPECT_TRUE(enabled(kPan));
  EXPECT_EQ(text(kPan), "Turn Pan On");
  fake_->calls.clear();
  click_id(kPan);
  EXPECT_EQ(actions(), std::vector<std::string>{"AutoPanButtonDown(1)"});
  EXPECT_EQ(text(kPan), "Turn Pan Off");
  fake_->calls.clear();
  click_id(kClearTrail);
  EXPECT_EQ(actions(), std::vector<std::string>{"Clear(1)"});
}

TEST_F(SettingsPaneTest, LayoutMovesTheButtonsUpWithoutThePanButtonAndClampsTheOptionsBox) {
  state_.AutoGPSPanButton = 0;
  host();
  // Tops are in screen coordinates, which is enough here because only their order and differences
  // are compared.
  const auto top = [&](int id) {
    RECT r{};
    GetWindowRect(item(id), &r);
    return r.top;
  };
  EXPECT_FALSE(visible(kPan));
  EXPECT_LT(top(kStartStop), top(kClearTrail));
  EXPECT_LT(top(kClearTrail), top(kExchange));
  const int step = top(kExchange) - top(kClearTrail);
  // Equal steps show that the hidden button leaves no gap in the column.
  EXPECT_EQ(top(kClearTrail) - top(kStartStop), step) << "Clear Trail takes the pan button's place";

  const struct {
    int height, bottom;
  } cases[] = {{80, 84}, {90, 85}, {200, 95}};
  // The size message is sent directly, with the height in the high word, so the layout runs for a
  // height the window does not really have. The expected bottoms fit the height less 5, held
  // between 84 and 95: 90 gives 85, while 80 and 200 land on the limits.
  for (const auto& c : cases) {
    SendMessageA(pane_window(), WM_SIZE, 0, MAKELPARAM(300, c.height));
    RECT r{};
    GetWindowRect(item(kOptionsGroup), &r);
    POINT p{r.right, r.bottom};
    ScreenToClient(pane_window(), &p);
    EXPECT_EQ(p.y, c.bottom) << c.height;
  }
}

// This flag is separate from AutoGPSPanButton in the layout test; either one at 0 hides the
// button.
TEST_F(SettingsPaneTest, WithoutPanSupportThePanButtonIsHidden) {
  state_.AutoPanSupport = 0;
  host();
  EXPECT_FALSE(visible(kPan));
  EXPECT_TRUE(visible(kClearTrail));
}

TEST_F(SettingsPaneTest, DisplayShowsTheHeldSettingsAndTicksWithTheClock) {
  // Loaded before host(), since the pane looks the make's name up in this list when it first fills
  // the display.
  ASSERT_TRUE(fake_->device_list.LoadDeviceList(GPS_DEVICES_FILE));
  state_.HoldSelectedDevice = 2;
  host();
  const GpsDeviceEntry* entry = fake_->device_list.FindByMake(2);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(text(kDevice), entry->name);
  EXPECT_EQ(text(kCoord1Label), "Latitude:");
  EXPECT_EQ(text(kCoord2Label), "Longitude:");
  EXPECT_EQ(text(kDate), "12/31/99");
  EXPECT_EQ(text(kTime), "12:00:00");
  EXPECT_EQ(pane().clock_timer(), 0u);

  // A make missing from the list leaves the name as it is.
  state_.HoldSelectedDevice = 99;
  control_->GPS_Control_Message(19, {}, {}, nullptr);
  EXPECT_EQ(text(kDevice), entry->name);

  state_.HoldUseCurrentSystemDateTime = 1;
  control_->GPS_Control_Message(19, {}, {}, nullptr);
  EXPECT_EQ(text(kDate), "02/03/01");  // the virtual clock's 2001-02-03 04:05:06 UTC, TZ=UTC
  EXPECT_EQ(text(kTime), "04:05:06");
  // Moving the virtual clock on by 1000 ms makes the timer due, and the pump delivers it, so the
  // test needs no real waiting.
  clock_.advance(1000);
  pump();
  EXPECT_EQ(text(kTime), "04:05:07");
  state_.HoldUseCurrentSystemDateTime = 0;
  control_->GPS_Control_Message(19, {}, {}, nullptr);
  // An id of 0 means no timer is running; the second advance confirms that no late tick overwrites
  // the held time.
  EXPECT_EQ(pane().clock_timer(), 0u);
  clock_.advance(1000);
  pump();
  EXPECT_EQ(text(kTime), "12:00:00") << "the clock no longer ticks";
}

TEST_F(SettingsPaneTest, CoordinatesAreShownInTheHostsFormat) {
  host();
  const struct {
    int32_t format;
    const char* label1;
    const char* coord1;
  } cases[] = {
      {0, "Latitude:", "42.358333"},
      {1, "Latitude:", "42\xB0 21.500' N"},
      {5, "Zone/Easting:", ""},
  };
  for (const auto& c : cases) {
    // The format message comes first and the display message second, so the coordinates are
    // redrawn in the new format. In format 1 the fraction .358333 times 60 gives 21.500 minutes.
    control_->GPS_Control_Message(5, I4(c.format), {}, nullptr);
    control_->GPS_Control_Message(19, {}, {}, nullptr);
    EXPECT_EQ(text(kCoord1Label), c.label1) << c.format;
    // Only the beginning is compared; an empty expectation, as for format 5, leaves the coordinate
    // unchecked and tests the label alone.
    if (*c.coord1) EXPECT_EQ(text(kCoord1).rfind(c.coord1, 0), 0u) << c.format << " " << text(kCoord1);
  }
  // Text that does not parse is shown as it stands.
  CopyText(state_.HoldLocationCoord1, sizeof state_.HoldLocationCoord1, "abc");
  // Format 5 is still in force from the last case, so the raw text gets through even where a
  // conversion would apply.
  control_->GPS_Control_Message(19, {}, {}, nullptr);
  EXPECT_EQ(text(kCoord1), "abc");
}

}  // namespace
}  // namespace gps::component::testing
