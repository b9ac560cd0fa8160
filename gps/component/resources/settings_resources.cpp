// The Settings pane's dialog template (213, 376 x 55 dialog units like the other panes) and its strings.
// Positions: the current settings on the left, the sub-dialog buttons, then the options list and the
// command buttons on the right; a sub-dialog covers 206..374 x 0..52 (from group box 218's left to button
// 224's right), room for 215 (140 x 49) and 217 (156 x 50).
#include <gps/component/panes/date_time_dialog.h>
#include <gps/component/panes/device_dialog.h>
#include <gps/component/panes/start_location_dialog.h>
#include <gps/component/panes/settings_pane.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>

#include <mutex>

namespace gps::component {

namespace {
// Builds the Settings pane and the three sub-dialogs opened over its right side, then registers
// the four templates and their texts in one go. Each builder fills a template from scratch and
// returns it; they share only the style constants below. The layouts depend on each other: a
// sub-dialog has to fit the area the pane gives up, so a change of size in one builder must be
// checked against SettingsTemplate. CGpsSettingsPane::RegisterResources must run before the pane
// or a sub-dialog is created.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Names in this unnamed namespace are found before those a using-directive brings into a builder.
// A control id that was also called kLabel would be hidden, and this style value would be used in
// its place.
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// The three Edit Settings buttons are painted by their parent, unlike the push buttons on the
// right, which draw themselves.
constexpr DWORD kSubButton = kChild | WS_TABSTOP | BS_OWNERDRAW;

// The five setting rows are 9 units apart and 8 high, from 9 to 53, which fills the 54-unit frame;
// a sixth row would not fit. The command buttons at 320 are 13 apart and 12 high, so the last ends
// at 53 of 55.
plat::DialogTemplate SettingsTemplate() {
  using namespace settings_ids;
  plat::DialogTemplate t;
  // Without WS_VISIBLE the pane is created hidden and has to be shown by its owner.
  t.style = WS_CHILD;
  // Lets the Tab key move into the controls of this nested window instead of passing over it as a
  // single item.
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 376;
  t.cy = 55;
  // The texts of the value fields are placeholders with the shape of real values, seen until the
  // fields are first set. Rows with WS_TABSTOP are visited by the Tab key in the order listed.
  t.items = {
      {"Button", "Current Settings", kCurrentGroup, kChild | BS_GROUPBOX, 0, 2, 0, 150, 54},
      {"Static", "Device:", kDeviceLabel, kLabel, 0, 6, 9, 46, 8},
      {"Static", "Coordinate1:", kCoord1Label, kLabel, 0, 6, 18, 46, 8},
      {"Static", "Coordinate2:", kCoord2Label, kLabel, 0, 6, 27, 46, 8},
      {"Static", "Date:", kDateLabel, kLabel, 0, 6, 36, 46, 8},
      {"Static", "GPS Device", kDevice, kLabel, 0, 54, 9, 94, 8},
      {"Static", "00 00.00000", kCoord1, kLabel, 0, 54, 18, 94, 8},
      {"Static", "00 00.00000", kCoord2, kLabel, 0, 54, 27, 94, 8},
      {"Static", "00/00/00", kDate, kLabel, 0, 54, 36, 94, 8},
      {"Static", "Time:", kTimeLabel, kLabel, 0, 6, 45, 46, 8},
      {"Static", "00:00:00", kTime, kLabel, 0, 54, 45, 94, 8},
      {"Button", "Edit Settings", kEditGroup, kChild | BS_GROUPBOX, 0, 154, 0, 50, 54},
      {"Button", "Device", kDeviceButton, kSubButton, 0, 158, 9, 42, 12},
      {"Button", "Location", kLocationButton, kSubButton, 0, 158, 24, 42, 12},
      {"Button", "Date/Time", kDateTimeButton, kSubButton, 0, 158, 39, 42, 12},
      {"Button", "GPS Options", kOptionsGroup, kChild | BS_GROUPBOX, 0, 206, 0, 110, 52},
      {"SysListView32", "", kOptions,
       kChild | WS_TABSTOP | WS_BORDER | LVS_SMALLICON | LVS_SINGLESEL | LVS_NOCOLUMNHEADER, 0, 210, 9, 102, 39},
      {"Button", "Start GPS", kStartStop, kButton, 0, 320, 2, 54, 12},
      {"Button", "Turn Pan Off", kPan, kButton, 0, 320, 15, 54, 12},
      {"Button", "Clear Trail", kClearTrail, kButton, 0, 320, 28, 54, 12},
      {"Button", "Exchange...", kExchange, kButton, 0, 320, 41, 54, 12},
  };
  return t;
}
// At 156 x 50 this leaves 12 units of the 168-wide sub-dialog area free. The Done and Cancel
// buttons are 11 high rather than 12, so they end at 49, one unit inside the bottom edge.
plat::DialogTemplate DateTimeTemplate() {
  using namespace date_time_ids;
  plat::DialogTemplate t;
  t.style = WS_CHILD;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 156;
  t.cy = 50;
  // The zone box's height of 100 covers its dropped list, not the closed box, so it does not push
  // the date and time row at 26 down.
  t.items = {
      {"Button", "Use Current System Date/Time", kUseCurrent, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 2, 148, 10},
      {"Static", "Zone:", kZoneLabel, kLabel, 0, 4, 15, 22, 8},
      {"ComboBox", "", kZone, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 26, 13, 80, 100},
      {"Button", "DST", kDst, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 112, 14, 40, 10},
      {"Static", "D:", kDateLabel, kLabel, 0, 4, 28, 10, 8},
      {"Edit", "", kDate, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 16, 26, 54, 12},
      {"Static", "T:", kTimeLabel, kLabel, 0, 76, 28, 10, 8},
      {"Edit", "", kTime, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 88, 26, 54, 12},
      {"Button", "Done", kDone, kButton, 0, 44, 38, 50, 11},
      {"Button", "Cancel", kCancel, kButton, 0, 100, 38, 50, 11},
  };
  return t;
}
// The smallest of the three sub-dialogs, and tightly stacked: the settings field ends at 25 + 11 =
// 36 and the buttons run from 37 to 48 of 49. Another row needs a taller dialog, and the area
// allows only 52.
plat::DialogTemplate DeviceTemplate() {
  using namespace device_ids;
  plat::DialogTemplate t;
  t.style = WS_CHILD;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 140;
  t.cy = 49;
  // Make and port are CBS_DROPDOWNLIST, so the user can only pick an entry, while the settings
  // field is a plain edit box.
  t.items = {
      {"Static", "Device:", kDeviceLabel, kLabel, 0, 4, 3, 32, 8},
      {"ComboBox", "", kMake, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 38, 1, 98, 100},
      {"Static", "Port:", kPortLabel, kLabel, 0, 4, 15, 32, 8},
      {"ComboBox", "", kPort, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 38, 13, 50, 100},
      {"Static", "Settings:", kSettingsLabel, kLabel, 0, 4, 27, 32, 8},
      {"Edit", "", kSettings, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 38, 25, 98, 11},
      {"Button", "Done", kDone, kButton, 0, 30, 37, 50, 11},
      {"Button", "Cancel", kCancel, kButton, 0, 86, 37, 50, 11},
  };
  return t;
}
// This one fills the sub-dialog area exactly: 374 - 206 = 168 wide and 52 high. It cannot grow in
// either direction unless the pane's layout changes with it.
plat::DialogTemplate StartLocationTemplate() {
  using namespace location_ids;
  plat::DialogTemplate t;
  t.style = WS_CHILD;
  t.ex_style = WS_EX_CONTROLPARENT;
  t.cx = 168;
  t.cy = 52;
  t.items = {
      {"Static", "Click the map or enter coordinates below.", kPrompt, kLabel, 0, 4, 2, 160, 8},
      {"Static", "Coordinate 1:", kLabel1, kLabel, 0, 4, 14, 60, 8},
      {"Edit", "", kCoord1, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 66, 12, 98, 12},
      {"Static", "Coordinate 2:", kLabel2, kLabel, 0, 4, 27, 60, 8},
      {"Edit", "", kCoord2, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 66, 25, 98, 12},
      {"Button", "Done", kDone, kButton, 0, 58, 39, 50, 12},
      {"Button", "Cancel", kCancel, kButton, 0, 114, 39, 50, 12},
  };
  return t;
}
}  // namespace

void CGpsSettingsPane::RegisterResources() {
  // The flag is shared by all callers, and a caller arriving while another thread is registering
  // waits until that is finished.
  static std::once_flag once;
  std::call_once(once, [] {
    const HMODULE module = plat::this_module();
    plat::res::RegisterDialog(module, kSettingsPaneDialog, SettingsTemplate());
    // The sub-dialogs are registered under literal numbers, so these must stay equal to the ids
    // the dialogs are created with. The compiler will not notice a mismatch.
    plat::res::RegisterDialog(module, 215, DeviceTemplate());
    plat::res::RegisterDialog(module, 216, StartLocationTemplate());
    plat::res::RegisterDialog(module, 217, DateTimeTemplate());
    // One table holds the option names, the pane's tips and the tips of the three sub-dialogs. The
    // start location tips use the pane's base, with offsets 32 and 33, so those two offsets are
    // taken for the pane's own tips.
    plat::res::RegisterStrings(
        module, {
                    {kStrOptionAutoDetect, "Auto Detect GPS"},
                    {kStrOptionAutoRotate, "Auto Rotate Map"},
                    {kStrOptionRecenter, "Auto Recenter on GPS"},
                    {kStrOptionStationary, "Enable Stationary Logging"},
                    {kStrOptionAutoStart, "Auto Start GPS"},
                    {kStrOptionOverview, "Auto Display GPS Overview"},
                    {kStrOptionAutoLog, "Auto GPS Logging"},
                    {kStrSettingsTipBase + 15, "Edits the GPS device"},
                    {kStrSettingsTipBase + 16, "Sets your initial location"},
                    {kStrSettingsTipBase + 17, "Sets the date and time"},
                    {kStrSettingsTipBase + 108, "GPS options."},
                    {kStrSettingsTipBase + 24, "Starts/stops GPS tracking"},
                    {kStrSettingsTipBase + 109, "Turn on/off panning of the map."},
                    {kStrSettingsTipBase + 23, "Clear all GPS points from the map display"},
                    {kStrSettingsTipBase + 25, "Display the GPS Exchange dialog."},
                    {kStrDeviceTipMake, "Select your GPS device"},
                    {kStrDeviceTipPort, "Select the communications port being used by the GPS receiver"},
                    {kStrDeviceTipSettings, "Display communications settings (baud, bits, parity, stop)"},
                    {kStrDateTimeTipUseCurrent, "Initializes using the current computer date and time"},
                    {kStrDateTimeTipZone, "Select the initialization time zone"},
                    {kStrDateTimeTipDst, "Select if daylight saving time is in effect"},
                    {kStrDateTimeTipDate, "Displays initialization date"},
                    {kStrDateTimeTipTime, "Displays initialization time"},
                    {kStrSettingsTipBase + 32, "Displays starting latitude"},
                    {kStrSettingsTipBase + 33, "Displays starting longitude"},
                });
  });
}

}  // namespace gps::component
