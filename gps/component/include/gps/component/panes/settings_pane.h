// CGpsSettingsPane: the GPS control's Settings tab (dialog 213). It shows the held receiver settings
// (device, start position, date and time), opens one of three sub-dialogs in its right half (device and
// port 215, start location 216, date and time 217), lists the GPS options as a check-box list, and
// carries Start GPS / Stop GPS, the panning toggle, Clear Trail and Exchange.
//
// Decisions where the behaviour was left open or unsound:
//  - An option changes only when a row's check changes (the state-image bits of the old and new state
//    differ); a selection or focus change of a row calls nothing.
//  - Every refresh of the GPS buttons reads IsValidId(1) into the running flag first, so a start or stop
//    made elsewhere (the host's command, a key command) leaves the caption of 224 and its click right.
//  - A start failed when StartEx answers a failure or GetLastError(1) answers -4, -5, -6 or -7: the
//    code's message (any other failing code: "Can't open specified COM port."), StopEx(1), the running
//    flag clear, no display position and no tab switch. -2 (no data yet) is a success.
//  - The start time: with "use current" the clock's UTC time; else the held date and time converted on
//    calendar fields (held_time.h). A held date or time that forms no valid date refuses the start with
//    the Date/Time dialog's message; nothing is sent.
//  - Held coordinates are read with the C-locale parser; a text that does not parse gives 0.
//  - GetState runs the GetState of the sub-dialog that is open only.
//  - After a successful start the control shows the Status tab and the Status pane takes the focus (its
//    FocusFirst), as when the control moves the focus into a pane.
#pragma once

#include <gps/component/control/gps_panes.h>
#include <gps/component/panes/settings_sub_dialog.h>

#include <plat/win/commctrl.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>
#include <memory>

namespace gps::component {

// Controls of dialog 213.
namespace settings_ids {
inline constexpr int32_t kCurrentGroup = 203, kDeviceLabel = 204, kCoord1Label = 205, kCoord2Label = 206,
                         kDateLabel = 207, kDevice = 208, kCoord1 = 209, kCoord2 = 210, kDate = 211,
                         kTimeLabel = 212, kTime = 213, kEditGroup = 214, kDeviceButton = 215,
                         kLocationButton = 216, kDateTimeButton = 217, kOptionsGroup = 218, kOptions = 308,
                         kStartStop = 224, kPan = 309, kClearTrail = 223, kExchange = 225;
}  // namespace settings_ids

// String ids of the options list and the sub-dialogs' tooltips, as the component's string table numbers
// them (the module's own command strings live elsewhere, module_strings.h); the tooltips of the pane and
// of the start-location dialog are ours.
inline constexpr UINT kStrOptionAutoDetect = 281, kStrOptionAutoRotate = 282, kStrOptionRecenter = 283,
                      kStrOptionStationary = 284, kStrOptionAutoStart = 285, kStrOptionOverview = 291,
                      kStrOptionAutoLog = 292;
inline constexpr UINT kStrDeviceTipMake = 271, kStrDeviceTipPort = 272, kStrDeviceTipSettings = 273;
inline constexpr UINT kStrDateTimeTipUseCurrent = 276, kStrDateTimeTipZone = 277, kStrDateTimeTipDst = 278,
                      kStrDateTimeTipDate = 279, kStrDateTimeTipTime = 280;
inline constexpr UINT kStrSettingsTipBase = 3400;  // + control id - 200: 215 -> 3415, 308 -> 3508, 232 -> 3432

inline constexpr UINT_PTR kSettingsClockTimer = 2;
inline constexpr UINT kSettingsClockMs = 1000;

class CGpsSettingsPane final : public toolkit::CPaneDialogImpl<CGpsSettingsPane>, public SettingsPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 8> kToolTipRows{{
      {215, kStrSettingsTipBase + 15, nullptr, toolkit::kToolTipStringResource, 0},
      {216, kStrSettingsTipBase + 16, nullptr, toolkit::kToolTipStringResource, 0},
      {217, kStrSettingsTipBase + 17, nullptr, toolkit::kToolTipStringResource, 0},
      {308, kStrSettingsTipBase + 108, nullptr, toolkit::kToolTipStringResource, 0},
      {224, kStrSettingsTipBase + 24, nullptr, toolkit::kToolTipStringResource, 0},
      {309, kStrSettingsTipBase + 109, nullptr, toolkit::kToolTipStringResource, 0},
      {223, kStrSettingsTipBase + 23, nullptr, toolkit::kToolTipStringResource, 0},
      {225, kStrSettingsTipBase + 25, nullptr, toolkit::kToolTipStringResource, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 8> kTabStopRows{{
      {215, 1, 0}, {216, 1, 0}, {217, 1, 0}, {308, 1, 0}, {224, 1, 0}, {309, 1, 0}, {223, 1, 0}, {225, 1, 0},
  }};
  static constexpr uint32_t kSubButtonFlags = toolkit::ODB_TEXT | toolkit::ODB_LATCH;
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 4> kOwnerDrawRows{{
      {toolkit::ODK_STYLEDBUTTON, 215, 0, 0, 0, 0, 0, 0, kSubButtonFlags, 0},
      {toolkit::ODK_STYLEDBUTTON, 216, 0, 0, 0, 0, 0, 0, kSubButtonFlags, 0},
      {toolkit::ODK_STYLEDBUTTON, 217, 0, 0, 0, 0, 0, 0, kSubButtonFlags, 0},
      {},
  }};

  explicit CGpsSettingsPane(CGpsControl& owner);
  ~CGpsSettingsPane() override;

  // ---- GpsPane ----
  toolkit::CPaneDialog& Dialog() override { return *this; }
  bool FocusFirst() override;
  bool FocusLast() override;
  // ---- SettingsPaneOps ----
  void SetState(ControlState& state) override;
  void GetState(ControlState& state) override;
  void ApplyOpenSubDialog() override;
  void RefreshGpsButtons() override;
  void ReloadDevice() override;
  void RefreshSettings() override;
  void EnableClearTrail() override;
  void MapClick(uint32_t x, uint32_t y) override;
  void SetPanCaption(bool pan_on) override;

  // ---- Window ----
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  // The pane's own controls' navigation keys; an open sub-dialog handles its controls' keys itself.
  bool OnHookMessage(MSG& msg) override;
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  bool TabOutToHost() override;

  int32_t open_sub_dialog() const { return open_; }
  bool running() const { return running_; }
  UINT_PTR clock_timer() const { return clock_timer_; }
  // The sub-dialog object of button 215, 216 or 217 (null for another id).
  CSettingsSubDialog* SubDialog(int32_t id) const;
  // Registers dialog 213 and the pane's strings once per process.
  static void RegisterResources();
  // Installs a sub-dialog object (the pane owns it); used while a sub-dialog class is being built.
  void SetSubDialog(int32_t id, std::unique_ptr<CSettingsSubDialog> dialog);

 private:
  ControlState* state() const;
  void SetUp();
  // Options list (settings_options.cpp).
  void FillOptions();
  void ApplyOptionChecks();
  void OnOptionChanged(const NMLISTVIEW& change);
  void SetOptionCheck(int32_t option, bool on);
  // Current-settings display (settings_display.cpp).
  void RefreshDisplay();
  void ShowClock();
  // Enabling rules (settings_buttons.cpp).
  void ReadRunning();
  void UpdateButtons();
  void TogglePan();
  void ShowPanCaption();
  // Sub-dialogs and layout (settings_pane.cpp).
  void OpenSubDialog(int32_t id);
  RECT SubDialogRect() const;
  void LayoutOptions(int client_height);
  void SetPressed(int32_t id, bool on);
  // Start and stop (settings_start.cpp).
  void StartOrStop();
  void Start();
  void Stop();

  CGpsControl& control_;
  int32_t open_ = 0;
  HFONT bold_{};
  UINT_PTR clock_timer_ = 0;
  bool running_ = false;
  bool list_ready_ = false;
  std::array<std::unique_ptr<CSettingsSubDialog>, 3> sub_;
};

}  // namespace gps::component
