// Start GPS / Stop GPS from the Settings pane over the scripted component: the calls and the start time,
// failed starts reported as failures, and a start or stop made elsewhere seen by the button.
#include "settings_pane_fixture.h"

#include <gps/component/make_tables.h>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
using plat::testing::pump;
using plat::testing::ScriptedResponders;

// The order matters as much as the calls. The error code is read straight after StartEx, before
// smoothing and the position display are turned on, so a failed start can stop there. The split
// map comes last and only because the mode is 2. Make 6 and port 5 appear as held, the protocol is
// looked up from the make, and noon in zone 0 is sent as 17:00:00.
TEST_F(SettingsPaneTest, StartGivesTheHeldSettingsAndSwitchesToStatus) {
  state_.HoldSelectedDevice = 6;
  state_.EnableStationaryLogging = 1;
  state_.AutoSplitMapMode = 2;
  host();
  click_id(kStartStop);
  const std::vector<std::string> expected = {
      "Initialize(1,GPS 1,2,1)",
      "SetAutoDetect(0)",
      "StartEx(1,1," + std::to_string(ProtocolForMake(6)) + ",6,5,4800,8,N,1,42.358333,-71.060000,1999-12-31 17:00:00)",
      "GetLastError(1)",
      "SetPosSmoothing(1,1,1,0)",
      "SetDisplayPosition(1,1)",
      "SetPosSmoothing(1,1,1,0)",  // the Status pane's first refresh shows the fix state
      "Component(5)",              // the split map entered after the switch to Status
  };
  EXPECT_EQ(actions(), expected);
  EXPECT_EQ(control_->selected_tab(), kTabStatus);
  EXPECT_EQ(pane_window(), HWND{}) << "the Settings pane's window went with the switch";
}

TEST_F(SettingsPaneTest, StopEndsTrackingAndLeavesTheSplitMap) {
  state_.AutoSplitMapMode = 2;
  // Set before host(), so the pane is created with the receiver already running and its button
  // offers the stop.
  fake_->receiver = true;
  host();
  EXPECT_EQ(text(kStartStop), "Stop GPS");
  click_id(kStartStop);
  // StopEx comes first; then the split map is left, and rotation, panning, smoothing and the
  // position display are each sent with 0.
  const std::vector<std::string> expected = {"StopEx(1)", "Component(5)", "SetRotate(1,0)", "SetAutoPanDisable(1,0)",
                                             "SetPosSmoothing(1,0,0,0)", "SetDisplayPosition(1,0)"};
  EXPECT_EQ(actions(), expected);
  EXPECT_EQ(text(kStartStop), "Start GPS");
  EXPECT_FALSE(pane().running());
}

// A start fails if either the returned result or the error code says so: E_FAIL with the code -1
// fails, and so does S_OK with -4. Either way the pane must stop the receiver again, show one box
// and stay on its tab.
TEST_F(SettingsPaneTest, FailedStartsShowTheirMessageAndStayOnSettings) {
  const struct {
    HRESULT result;
    INT code;
    const char* message;
  } cases[] = {
      {E_FAIL, -4, "Can't open specified COM port."},
      {E_FAIL, -5, "Invalid port settings specified."},
      {E_FAIL, -6, "Can't set timeout information for specified port."},
      {E_FAIL, -7, "Can't raise DTR on specified COM port."},
      {E_FAIL, -1, "Can't open specified COM port."},  // a failing start whatever the code
      {S_OK, -4, "Can't open specified COM port."},    // a code kept after the receiver was freed
  };
  host();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fake_->start_result = c.result;
    fake_->last_error = c.code;
    ScriptedResponders responders;
    // The answer is queued before the click because the box is shown, and must be answered, while
    // the click is being handled.
    responders.answer_message_box(IDOK);
    click_id(kStartStop);
    ASSERT_EQ(responders.boxes_shown().size(), 1u);
    EXPECT_EQ(responders.boxes_shown()[0].text, c.message);
    EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Error");
    EXPECT_EQ(responders.boxes_shown()[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
    EXPECT_FALSE(fake_->receiver) << "the receiver is stopped again";
    EXPECT_FALSE(pane().running());
    EXPECT_EQ(control_->selected_tab(), kTabSettings);
    EXPECT_EQ(text(kStartStop), "Start GPS");
    const std::vector<std::string> calls = actions();
    // Ending with StopEx leaves nothing running, which also lets the next case's click start again
    // rather than stop.
    EXPECT_EQ(calls.back(), "StopEx(1)");
    for (const std::string& call : calls) EXPECT_NE(call, "SetDisplayPosition(1,1)");
    fake_->calls.clear();
  }
}

TEST_F(SettingsPaneTest, NoDataYetIsAStart) {
  // A negative code alone is no failure: -2 goes through to Status, while -4 in the test above is
  // refused even with S_OK.
  fake_->last_error = -2;
  host();
  click_id(kStartStop);
  EXPECT_EQ(control_->selected_tab(), kTabStatus);
  EXPECT_TRUE(pane().running());
}

TEST_F(SettingsPaneTest, AStartOrStopMadeElsewhereLeavesTheButtonRight) {
  host();
  // Writing the flag notifies nobody; message 8 after a start and message 9 after a stop are what
  // bring the caption up to date.
  fake_->receiver = true;  // the host's "Start GPS." command
  control_->GPS_Control_Message(8, {}, {}, nullptr);
  EXPECT_EQ(text(kStartStop), "Stop GPS");
  fake_->calls.clear();
  click_id(kStartStop);
  // The first call shows which way the click went: StopEx for a stop, Initialize for a start.
  EXPECT_EQ(actions().front(), "StopEx(1)") << "the click stops what was started elsewhere";
  EXPECT_FALSE(fake_->receiver);

  fake_->receiver = true;
  control_->GPS_Control_Message(8, {}, {}, nullptr);
  fake_->receiver = false;  // the host's stop
  control_->GPS_Control_Message(9, {}, {}, nullptr);
  EXPECT_EQ(text(kStartStop), "Start GPS");
  fake_->calls.clear();
  click_id(kStartStop);
  EXPECT_EQ(actions().front(), "Initialize(1,GPS 1,2,1)");
  EXPECT_EQ(control_->selected_tab(), kTabStatus);
}

// Zone 0 lies five hours behind UTC, so 12:00 is sent as 17:00, daylight saving takes one hour off
// to give 16:00, and 22:00 runs over into the next day and year. Zone 20 adds nothing. The last
// date is refused because 2100 is not a leap year, so it has no 29 February.
TEST_F(SettingsPaneTest, TheStartTimeIsTheHeldTimeInItsZoneOrTheClocksUtc) {
  const struct {
    const char* date;
    const char* time;
    int32_t zone, dst, use_current;
    const char* sent;  // the date-time of StartEx, or empty: refused
  } cases[] = {
      {"12/31/99", "12:00:00", 0, 0, 0, "1999-12-31 17:00:00"},
      {"12/31/99", "12:00:00", 0, 1, 0, "1999-12-31 16:00:00"},
      {"12/31/99", "22:00:00", 0, 0, 0, "2000-01-01 03:00:00"},
      {"01/01/05", "12:00:00", 20, 0, 0, "2005-01-01 12:00:00"},
      {"01/01/05", "12:00:00", 99, 1, 0, "2005-01-01 12:00:00"},  // outside the table: the computer's (UTC)
      {"12/31/99", "12:00:00", 0, 1, 1, "2001-02-03 04:05:06"},  // the clock's UTC, zone and DST unused
      {"02/29/2100", "12:00:00", 0, 0, 0, ""},
  };
  host();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.date << " " << c.time << " " << c.zone << " " << c.dst);
    // A successful start leaves the control on Status, so the pane has to be brought back before
    // its button can be clicked again.
    if (control_->selected_tab() != kTabSettings) control_->SelectTab(kTabSettings);
    // Without this the click would stop the receiver of the case before instead of starting a new
    // one.
    fake_->receiver = false;
    CopyText(state_.HoldDate, sizeof state_.HoldDate, c.date);
    CopyText(state_.HoldTime, sizeof state_.HoldTime, c.time);
    state_.HoldZone = c.zone;
    state_.HoldDST = c.dst;
    state_.HoldUseCurrentSystemDateTime = c.use_current;
    fake_->calls.clear();
    ScriptedResponders responders;
    responders.answer_message_box(IDOK);
    click_id(kStartStop);
    // StartEx ends with a 19-character date-time and a closing bracket, so the text is cut 20 from
    // the end. It stays empty when no StartEx was made, which is what the refused case expects.
    std::string sent;
    for (const std::string& call : actions())
      if (call.rfind("StartEx(", 0) == 0) sent = call.substr(call.size() - 20, 19);
    EXPECT_EQ(sent, c.sent);
    if (!*c.sent) {
      EXPECT_EQ(responders.boxes_shown().size(), 1u);
      EXPECT_EQ(actions(), std::vector<std::string>{}) << "nothing reaches the component";
    }
  }
}

}  // namespace
}  // namespace gps::component::testing
