// The Settings pane's focus ring: Tab and Shift+Tab through the pane's enabled, visible controls, into
// the open sub-dialog and back; Enter and Escape consumed.
#include "settings_pane_fixture.h"

#include <gps/component/panes/date_time_dialog.h>
#include <gps/component/panes/device_dialog.h>
#include <gps/component/panes/start_location_dialog.h>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
using plat::testing::pump;

// The focus ring through the pane, into the open sub-dialog and back, by Tab and Shift+Tab.
TEST_F(SettingsPaneTest, TheFocusRingRunsThroughThePaneAndTheOpenSubDialog) {
  host();
  HWND pane_hwnd = pane_window();
  auto id_of = [&](HWND h) { return h ? GetDlgCtrlID(h) : 0; };
  const struct {
    int from;
    uint32_t modifiers;
    int to;
  } idle[] = {
      {kStartStop, 0, kClearTrail},  // 309 is disabled while not tracking
      {kClearTrail, 0, kExchange},
      {kExchange, plat::testing::kShift, kClearTrail},
      {kDeviceButton, 0, kLocationButton},
      {kOptions, plat::testing::kShift, kDateTimeButton},
  };
  for (const auto& c : idle) {
    SetFocus(item(c.from));
    plat::testing::key(VK_TAB, c.modifiers);
    pump();
    EXPECT_EQ(id_of(GetFocus()), c.to) << c.from;
  }
  // Shift+Tab on the first goes to the control's last tab button.
  SetFocus(item(kDeviceButton));
  plat::testing::key(VK_TAB, plat::testing::kShift);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(control_->m_hWnd, kTabAverage));
  // Enter and Escape are consumed.
  SetFocus(item(kStartStop));
  fake_->calls.clear();
  plat::testing::key(VK_RETURN);
  plat::testing::key(VK_ESCAPE);
  pump();
  EXPECT_EQ(actions(), std::vector<std::string>{});

  // With the Date/Time sub-dialog open: its button, then its first control, and back.
  click_id(kDateTimeButton);
  SetFocus(item(kDateTimeButton));
  plat::testing::key(VK_TAB);
  pump();
  EXPECT_EQ(id_of(GetFocus()), date_time_ids::kUseCurrent);
  EXPECT_NE(GetParent(GetFocus()), pane_hwnd);
  plat::testing::key(VK_TAB, plat::testing::kShift);
  pump();
  EXPECT_EQ(GetFocus(), item(kDateTimeButton)) << "Shift+Tab on the sub-dialog's first control: the pane's last";
  SetFocus(GetDlgItem(pane().SubDialog(kDateTimeButton)->m_hWnd, date_time_ids::kDate));
  plat::testing::key(VK_RETURN);
  pump();
  EXPECT_TRUE(pane().SubDialog(kDateTimeButton)->open()) << "Enter does not press Done";
}

// Where the ring leaves the pane: each (open sub-dialog, focused control, key) gives a new focus or one
// call of the host's focus service.
TEST_F(SettingsPaneTest, TheFocusRingLeavesThroughTheHostsFocusService) {
  using plat::testing::kCtrl;
  using plat::testing::kShift;
  host();
  const struct {
    int open;  // the sub-dialog's button, 0: none
    int from;  // in the open sub-dialog when it is one of its controls
    bool in_sub;
    uint32_t modifiers;
    int to;           // the control focused after the key, 0: the host's call
    const char* call;  // the host's focus service call, "" for none
  } rows[] = {
      {0, kExchange, false, 0, kExchange, "MoveFocus(0, 0)"},  // Tab past the last: out of the GPS control
      {0, kStartStop, false, kCtrl, kStartStop, "MoveFocus(0, -1)"},
      {0, kStartStop, false, kCtrl | kShift, kStartStop, "MoveFocus(-1, -1)"},
      {kDeviceButton, kExchange, false, 0, device_ids::kMake, ""},
      {kLocationButton, kExchange, false, 0, location_ids::kCoord1, ""},
      {kDateTimeButton, kExchange, false, 0, date_time_ids::kUseCurrent, ""},
      {kDeviceButton, device_ids::kCancel, true, 0, device_ids::kCancel, "MoveFocus(0, 0)"},
      {kDateTimeButton, date_time_ids::kZone, true, kCtrl, date_time_ids::kZone, "MoveFocus(0, -1)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "open " << r.open << ", from " << r.from << ", modifiers " << r.modifiers);
    if (r.open && !pane().SubDialog(r.open)->open()) click_id(r.open);
    HWND sub = r.open ? pane().SubDialog(r.open)->m_hWnd : HWND{};
    HWND from = r.in_sub ? GetDlgItem(sub, r.from) : item(r.from);
    if (!r.in_sub && r.open) from = item(r.open);  // with a sub-dialog open, only its button is in the ring
    SetFocus(from);
    box_->focus_moves.clear();
    plat::testing::key(VK_TAB, r.modifiers);
    pump();
    const std::vector<std::string> expected = *r.call ? std::vector<std::string>{r.call} : std::vector<std::string>{};
    EXPECT_EQ(box_->focus_moves, expected);
    EXPECT_EQ(GetFocus() ? GetDlgCtrlID(GetFocus()) : 0, r.to);
    if (r.open) {
      plat::testing::click(GetDlgItem(sub, device_ids::kCancel));  // 230 in each sub-dialog
      pump();
    }
  }
}

// Shift+Tab on the pane's first control goes to the last visible tab button when 204 is hidden.
TEST_F(SettingsPaneTest, ShiftTabOnTheFirstSkipsAHiddenAverageTab) {
  state_.AveragingSupport = 0;
  host();
  ASSERT_FALSE(IsWindowVisible(GetDlgItem(control_->m_hWnd, kTabAverage)));
  SetFocus(item(kDeviceButton));
  plat::testing::key(VK_TAB, plat::testing::kShift);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(control_->m_hWnd, kTabGpsLog));
}

}  // namespace
}  // namespace gps::component::testing
