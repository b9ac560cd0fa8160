// What the Settings pane shows: the host's window dump of the pane (the current-settings display, the
// buttons and the checked options), and the pressed look of the sub-dialog buttons, which moves with the
// open sub-dialog.
#include "settings_pane_fixture.h"

#include <gps/component/module_strings.h>
#include <gps/component/panes/device_dialog.h>

#include <host/ui_dump.h>

#include <plat/testing/win_drawing.h>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
using plat::testing::pump;

using SettingsLook = SettingsPaneTest;

TEST_F(SettingsLook, TheWindowDumpShowsTheDisplayTheButtonsAndTheCheckedOptions) {
  host();
  const std::string expected =
      "[203] Current Settings\n[204] Device:\n[205] Latitude:\n[206] Longitude:\n[207] Date:\n[208] GPS Device\n"
      "[209] 42.358333\n[210] -71.060000\n[211] 12/31/99\n[212] Time:\n[213] 12:00:00\n[214] Edit Settings\n"
      "[215] Device\n[216] Location\n[217] Date/Time\n[218] GPS Options\n[308]\n"
      "  [ ] Auto Display GPS Overview\n  [ ] Auto Rotate Map\n  [x] Auto Recenter on GPS\n  [x] Auto GPS Logging\n"
      "  [ ] Auto Start GPS\n  [ ] Auto Detect GPS\n  [ ] Enable Stationary Logging\n"
      "[224] Start GPS\n[309] Turn Pan Off (disabled)\n[223] Clear Trail\n[225] Exchange...\n";
  EXPECT_EQ(host::DumpWindowTree(pane_window()), expected);
  // An open sub-dialog: its controls one level deeper, the buttons it disables marked.
  click_id(kDeviceButton);
  const std::string dump = host::DumpWindowTree(pane_window());
  EXPECT_NE(dump.find("[216] Location (disabled)\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  [227] Settings:\n  [228]\n  [229] Done\n  [230] Cancel\n"), std::string::npos) << dump;
}

// The pane's texts keep their numbers in the component's string table beside the command menu's texts.
TEST(SettingsStrings, ThePanesNumberedTextsAndTheCommandTextsShareTheTable) {
  CGpsSettingsPane::RegisterResources();
  RegisterModuleStrings();
  const struct {
    UINT id;
    const char* text;
  } rows[] = {
      {271, "Select your GPS device"},
      {273, "Display communications settings (baud, bits, parity, stop)"},
      {276, "Initializes using the current computer date and time"},
      {278, "Select if daylight saving time is in effect"},
      {280, "Displays initialization time"},
      {281, "Auto Detect GPS"},
      {285, "Auto Start GPS"},
      {291, "Auto Display GPS Overview"},
      {292, "Auto GPS Logging"},
      {kStrSettingsTipBase + 32, "Displays starting latitude"},
      {kStrMenuText, "GPS"},
      {kStrCommandText + 0, "Start GPS."},
      {kStrCommandHelp + 7, "Stops the map from recentering on your current GPS location."},
      {kStrCommandShortcut + 1, "Ctrl+G"},
      {232, "GPSLogs"},
  };
  for (const auto& r : rows) EXPECT_EQ(ModuleString(r.id), r.text) << r.id;
}

TEST_F(SettingsLook, ThePressedLookMovesWithTheOpenSubDialog) {
  host();
  constexpr UINT kRaised = 0x5, kSunken = 0xA;  // EDGE_RAISED, EDGE_SUNKEN
  struct Row {
    const char* name;
    int click;  // a pane button, or -1: the open Device sub-dialog's Cancel; 0: nothing
    int pressed;
  };
  const Row rows[] = {
      {"nothing open: all raised", 0, 0},
      {"Device open: Device sunken", kDeviceButton, kDeviceButton},
      {"Cancel closes it: all raised again", -1, 0},
      {"Location open: Location sunken", kLocationButton, kLocationButton},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.click > 0) click_id(row.click);
    if (row.click < 0) {
      plat::testing::click(GetDlgItem(pane().SubDialog(kDeviceButton)->m_hWnd, device_ids::kCancel));
      pump();
    }
    for (int id : {kDeviceButton, kLocationButton, kDateTimeButton}) InvalidateRect(item(id), nullptr, FALSE);
    pump();
    for (int id : {kDeviceButton, kLocationButton, kDateTimeButton}) {
      SCOPED_TRACE(id);
      const bool pressed = id == row.pressed;
      const auto edges = plat::testing::draw_ops(item(id), "DrawEdge");
      const auto texts = plat::testing::draw_ops(item(id), "DrawText");
      ASSERT_EQ(edges.size(), 1u);
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(edges[0].flags >> 16, pressed ? kSunken : kRaised);
      // The caption sits one pixel down and right while pressed (inset 1 + 2 from the frame).
      char caption[32] = "";
      GetWindowTextA(item(id), caption, sizeof caption);
      EXPECT_EQ(texts[0].text, caption);
      EXPECT_EQ(texts[0].rect.top, 3 + (pressed ? 1 : 0));
    }
  }
}

}  // namespace
}  // namespace gps::component::testing
