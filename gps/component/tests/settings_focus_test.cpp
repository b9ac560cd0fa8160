// The Settings pane's focus ring: Tab and Shift+Tab through the pane's enabled, visible controls, into
// the open sub-dialog and back; Enter and Escape consumed.
#include "settings_pane_fixture.h"

#include <gps/component/panes/date_time_dialog.h>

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

}  // namespace
}  // namespace gps::component::testing
