// The Settings pane's sub-dialogs opened by their buttons, and the Date/Time sub-dialog: its validation,
// Done and Cancel against the held fields, the computer clock while "use current" is checked, and the
// zone row of the computer's standard offset.
#include "settings_pane_fixture.h"

#include <gps/component/panes/date_time_dialog.h>

#include <cstdlib>
#include <ctime>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
namespace dt = date_time_ids;
using plat::testing::pump;
using plat::testing::ScriptedResponders;

// A test presses the button in a hosted Settings pane to open the sub-dialog, edits its fields and
// compares the Date, Time and Zone of state_ with their Hold counterparts. Done checks the input,
// stores it in the held fields and refreshes the pane's display, while Cancel goes back to the
// held values. The helpers look up the dialog again on each call and need the pane to be hosted;
// those that read or click a field also need the dialog open.
class DateTimeDialogTest : public SettingsPaneTest {
 protected:
  // The values go in after the base set-up and before any hosting, so the pane starts from a known
  // date and time.
  void SetUp() override {
    SettingsPaneTest::SetUp();
    CopyText(state_.Date, sizeof state_.Date, "12/31/99");
    CopyText(state_.Time, sizeof state_.Time, "12:00:00");
    state_.Zone = 0;
  }
  // Hosting happens here and not in SetUp, which lets a test change the record before the pane
  // first reads it.
  void open_dialog() {
    host();
    click_id(kDateTimeButton);
  }
  // The cast is unchecked and relies on the pane keeping a DateTimeDialog under this button's id.
  DateTimeDialog& dialog() { return static_cast<DateTimeDialog&>(*pane().SubDialog(kDateTimeButton)); }
  HWND field(int id) { return GetDlgItem(dialog().m_hWnd, id); }
  std::string field_text(int id) {
    char buffer[64] = "";
    GetWindowTextA(field(id), buffer, sizeof buffer);
    return buffer;
  }
  void click_field(int id) {
    plat::testing::click(field(id));
    pump();
  }
  void set_field(int id, const char* text) { SetWindowTextA(field(id), text); }
  // The result is -1 when the list has no selected row.
  int zone_row() { return static_cast<int>(SendMessageA(field(dt::kZone), CB_GETCURSEL, 0, 0)); }
};

TEST_F(DateTimeDialogTest, OpeningASubDialogCoversTheOptionsAndPressesItsButton) {
  open_dialog();
  ASSERT_TRUE(dialog().open());
  for (int id : {kOptionsGroup, kOptions, kStartStop, kPan, kClearTrail, kExchange}) EXPECT_FALSE(visible(id)) << id;
  // Bit 0 is set for the button whose sub-dialog is open. It is clear for the other button, and
  // for this one again after Cancel.
  EXPECT_EQ(pane().OwnerDrawRow(kDateTimeButton)->state & 1u, 1u);
  EXPECT_EQ(pane().OwnerDrawRow(kDeviceButton)->state & 1u, 0u);
  EXPECT_EQ(state_.SelectedSettingsSubTab, kDateTimeButton);
  EXPECT_FALSE(enabled(kDeviceButton));
  EXPECT_TRUE(enabled(kDateTimeButton));
  RECT sub{}, start{};
  GetWindowRect(dialog().m_hWnd, &sub);
  GetWindowRect(item(kStartStop), &start);
  EXPECT_EQ(sub.right, start.right) << "placed up to the right of Start GPS";

  // Cancel closes it and shows the pane's controls again.
  click_field(dt::kCancel);
  EXPECT_FALSE(dialog().open());
  EXPECT_TRUE(visible(kStartStop));
  EXPECT_EQ(pane().OwnerDrawRow(kDateTimeButton)->state & 1u, 0u);
  EXPECT_EQ(state_.SelectedSettingsSubTab, 0);
}

TEST_F(DateTimeDialogTest, OnlyAnAcceptedCloseRefreshesTheDisplay) {
  open_dialog();
  CopyText(state_.HoldTime, sizeof state_.HoldTime, "13:14:15");  // changed behind the pane's back
  CopyText(state_.Time, sizeof state_.Time, "13:14:15");
  // The message is sent directly, without Done or Cancel, so that lParam is the only difference
  // between the two closes.
  SendMessageA(pane_window(), WMX_SUBDIALOG_DONE, kDateTimeButton, 0);
  EXPECT_FALSE(dialog().open());
  EXPECT_EQ(text(kTime), "12:00:00") << "lParam 0: closed only";
  click_id(kDateTimeButton);
  SendMessageA(pane_window(), WMX_SUBDIALOG_DONE, kDateTimeButton, 1);
  EXPECT_FALSE(dialog().open());
  EXPECT_EQ(text(kTime), "13:14:15") << "lParam 1: the display refreshed first";
}

TEST_F(DateTimeDialogTest, TheSubDialogOpenAtTheLastSetUpOpensAgain) {
  // The id must be in the record before hosting, because the sub-dialog opens while the pane is
  // being set up.
  state_.SelectedSettingsSubTab = kDateTimeButton;
  host();
  EXPECT_TRUE(dialog().open());
  EXPECT_EQ(field_text(dt::kDate), "12/31/99");
}

TEST(DateTimeValidation, MessagesOfTheDateAndTime) {
  const char* const kYear = "The entered year is no longer valid for this GPS receiver.";
  const struct {
    const char* date;
    const char* time;
    bool use_current;
    std::string problem;
  } cases[] = {
      {"02/29/04", "12:00:00", false, ""},
      {"02/29/00", "12:00:00", false, ""},
      {"02/30/04", "12:00:00", false, "Invalid date"},
      {"13/01/04", "12:00:00", false, "Invalid date"},
      {"12/25", "12:00:00", false, "Invalid date"},
      {"01/01/85", "12:00:00", false, kYear},
      {"01/01/85", "12:00:00", true, std::string(kYear) + "\r\nPlease check your system time."},
      {"01/01/98", "12:00:00", false, ""},
      {"01/01/79", "12:00:00", false, ""},
      {"01/01/2004", "12:00:00", false, ""},
      {"01/01/04", "24:00:00", false, "Invalid time"},
      {"01/01/04", "12:60", false, "Invalid time"},
      {"01/01/04", "12:30", false, ""},
      {"01/01/04", "12", false, "Invalid time"},
      {"99999999999/1/01", "12:00:00", false, "Invalid date"},
      {"1/1/2100", "12:00:00", false, ""},
      {"02/29/2100", "12:00:00", false, "Invalid date"},  // no leap day in 2100
      {"01/01/-5", "12:00:00", false, "Invalid date"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateTimeProblem(c.date, c.time, c.use_current), c.problem) << c.date << " " << c.time;
}

TEST_F(DateTimeDialogTest, DoneRefusesWithTheMessageAndKeepsTheDialogOpen) {
  open_dialog();
  set_field(dt::kDate, "02/29/2100");
  ScriptedResponders responders;
  // The answer is queued before the click, because the message box opens and must close while the
  // click is handled.
  responders.answer_message_box(IDOK);
  click_field(dt::kDone);
  ASSERT_EQ(responders.boxes_shown().size(), 1u);
  EXPECT_EQ(responders.boxes_shown()[0].text, "Invalid date");
  EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Error");
  EXPECT_EQ(responders.boxes_shown()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_TRUE(dialog().open());
  // The check comes before the storing, so a refused date leaves the held value as it was.
  EXPECT_STREQ(state_.HoldDate, "12/31/99");
}

TEST_F(DateTimeDialogTest, DoneConfirmsIntoTheHeldFieldsAndCancelRestoresThem) {
  open_dialog();
  set_field(dt::kDate, "07/04/24");
  set_field(dt::kTime, "08:30:00");
  // Setting the selection by message sends no change notification, so Done has to read the row
  // from the list itself.
  SendMessageA(field(dt::kZone), CB_SETCURSEL, 20, 0);
  click_field(dt::kDone);
  EXPECT_FALSE(dialog().open());
  EXPECT_STREQ(state_.HoldDate, "07/04/24");
  EXPECT_STREQ(state_.HoldTime, "08:30:00");
  EXPECT_EQ(state_.HoldZone, 20);
  EXPECT_EQ(text(kDate), "07/04/24") << "Done refreshes the display";

  click_id(kDateTimeButton);
  // This edit is never confirmed. The held date is still the 07/04/24 of the earlier Done, and
  // that is what Cancel puts back.
  set_field(dt::kDate, "01/02/03");
  click_field(dt::kCancel);
  EXPECT_STREQ(state_.Date, "07/04/24") << "Cancel restores the held values";
  EXPECT_STREQ(state_.HoldDate, "07/04/24");
}

TEST_F(DateTimeDialogTest, UseCurrentDisablesTheFieldsAndFillsThemEverySecond) {
  open_dialog();
  click_field(dt::kUseCurrent);
  EXPECT_FALSE(IsWindowEnabled(field(dt::kDate)));
  EXPECT_FALSE(IsWindowEnabled(field(dt::kZone)));
  // The date and time come from the fixture's scripted clock, so the expected texts are fixed.
  EXPECT_EQ(field_text(dt::kDate), "02/03/01");
  EXPECT_EQ(field_text(dt::kTime), "04:05:06");
  EXPECT_EQ(zone_row(), 20) << "TZ=UTC: GMT";
  // One second on the scripted clock makes the timer due, and pump() delivers it.
  clock_.advance(1000);
  pump();
  EXPECT_EQ(field_text(dt::kTime), "04:05:07");
  click_field(dt::kUseCurrent);
  EXPECT_TRUE(IsWindowEnabled(field(dt::kDate)));
  EXPECT_EQ(dialog().clock_timer(), 0u);
}

TEST_F(DateTimeDialogTest, TheClockSelectsTheZoneRowOfTheStandardOffset) {
  const struct {
    const char* tz;
    int row;
  } cases[] = {{"EST5EDT,M3.2.0,M11.1.0", 0}, {"UTC0", 20}, {"CET-1CEST,M3.5.0,M10.5.0/3", 19}, {"IST-5:30", -1}};
  open_dialog();
  for (const auto& c : cases) {
    setenv("TZ", c.tz, 1);
    // The C library takes over the changed variable here; the next fill of the fields then uses
    // the new zone.
    tzset();
    // This clears the box without a click notification. The click that follows therefore turns it
    // on in each round and fills the fields again.
    CheckDlgButton(dialog().m_hWnd, dt::kUseCurrent, BST_UNCHECKED);
    click_field(dt::kUseCurrent);
    EXPECT_EQ(zone_row(), c.row) << c.tz;
  }
  // The variable belongs to the whole process, so UTC is put back for the tests that expect it.
  setenv("TZ", "UTC", 1);
  tzset();
}

TEST_F(DateTimeDialogTest, OnlyAnOpenDialogWritesItsState) {
  host();
  // Both values are written after hosting and would be lost if the closed dialog still wrote its
  // own.
  state_.Zone = 99;
  CopyText(state_.Date, sizeof state_.Date, "kept");
  control_->GPS_Control_GetState(&state_);
  EXPECT_EQ(state_.Zone, 99);
  EXPECT_STREQ(state_.Date, "kept");

  // Open with a zone outside the table: no row selected, and a close keeps the zone.
  click_id(kDateTimeButton);
  EXPECT_EQ(zone_row(), -1);
  // The list has no selected row, so writing its -1 back would destroy the unknown zone. Both this
  // call and the destruction of the pane below must keep the 99.
  control_->GPS_Control_GetState(&state_);
  EXPECT_EQ(state_.Zone, 99);
  control_->SelectTab(kTabGpsLog);  // destroys the pane and its sub-dialog
  EXPECT_EQ(state_.Zone, 99);
}

}  // namespace
}  // namespace gps::component::testing
