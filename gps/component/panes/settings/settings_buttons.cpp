// The Settings pane's enabling rules: the caption of 224, the sub-dialog buttons, the panning toggle.
#include <gps/component/panes/settings_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/make_tables.h>

namespace gps::component {

using namespace settings_ids;

void CGpsSettingsPane::ReadRunning() {
  // Without a system object running_ keeps its last value, while a failed call counts as not
  // running.
  if (IQuorvel_GPS_System* system = control_.system()) {
    LONG valid = 0;
    running_ = SUCCEEDED(system->IsValidId(1, &valid)) && valid != 0;
  }
}

void CGpsSettingsPane::UpdateButtons() {
  // Comes before the window test, so running_ is brought up to date even while the pane has no
  // window.
  ReadRunning();
  if (!m_hWnd || !IsWindow(m_hWnd)) return;
  HWND focus = GetFocus();
  SetDlgItemTextA(m_hWnd, kStartStop, running_ ? "Stop GPS" : "Start GPS");
  bool device = false, position = false;
  // With no record, with the GPS running or with auto-detect on, both flags stay false and the
  // three sub-dialog buttons are disabled.
  if (const ControlState* s = state(); s && !running_ && !s->AutoDetectGPS) {
    // While a sub-dialog is open, only its own button can stay enabled.
    device = open_ == 0 || open_ == kDeviceButton;
    // Uses the accepted make, not the one being edited in an open device dialog.
    position = MakeTakesStartPosition(s->HoldSelectedDevice);
  }
  EnableWindow(GetDlgItem(m_hWnd, kDeviceButton), device);
  EnableWindow(GetDlgItem(m_hWnd, kLocationButton), position && (open_ == 0 || open_ == kLocationButton));
  EnableWindow(GetDlgItem(m_hWnd, kDateTimeButton), position && (open_ == 0 || open_ == kDateTimeButton));
  LONG tracking = 0;
  if (IQuorvel_GPS_Status* status = control_.status()) status->IsTracking(1, &tracking);
  EnableWindow(GetDlgItem(m_hWnd, kPan), tracking != 0);
  ShowPanCaption();
  // Changing the enabled states can move the focus, so the window that had it gets it back.
  if (focus && IsWindow(focus) && GetFocus() != focus) ::SetFocus(focus);
}

void CGpsSettingsPane::ShowPanCaption() {
  LONG tracking = 0;
  if (IQuorvel_GPS_Status* status = control_.status()) status->IsTracking(1, &tracking);
  VARIANT_BOOL on = VARIANT_FALSE;
  if (tracking)
    if (IQuorvel_GPS_AutoPan* pan = control_.auto_pan()) pan->IsAutoPanOn(&on);
  // Without tracking the caption reads "Turn Pan Off", on a button that UpdateButtons has
  // disabled.
  SetDlgItemTextA(m_hWnd, kPan, !tracking || on == VARIANT_TRUE ? "Turn Pan Off" : "Turn Pan On");
}

void CGpsSettingsPane::TogglePan() {
  IQuorvel_GPS_AutoPan* pan = control_.auto_pan();
  IQuorvel_GPS_PanMap* map = control_.pan_map();
  if (!pan || !map) return;
  VARIANT_BOOL on = VARIANT_FALSE;
  pan->IsAutoPanOn(&on);
  map->AutoPanButtonDown(static_cast<SHORT>(on == VARIANT_TRUE ? 0 : 1));
  // The state is asked for again after the press, so the caption shows what took effect rather
  // than what was requested.
  on = VARIANT_FALSE;
  pan->IsAutoPanOn(&on);
  SetDlgItemTextA(m_hWnd, kPan, on == VARIANT_TRUE ? "Turn Pan Off" : "Turn Pan On");
}

}  // namespace gps::component
