// The Settings pane's current-settings display (208-213) and its clock (timer 2).
#include <gps/component/panes/settings_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/device_list.h>
#include <gps/component/panes/coordinate_pair.h>

#include <plat/sys/systime.h>

#include <string>

namespace gps::component {

using namespace settings_ids;

namespace {
// A fixed-size record text up to its terminator or its end.
std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return std::string(field, n);
}
}  // namespace

void CGpsSettingsPane::ShowClock() {
  char date[16] = {}, time[16] = {};
  // _strdate writes mm/dd/yy and _strtime writes hh:mm:ss, each 9 bytes with its terminator.
  _strdate(date);
  _strtime(time);
  SetDlgItemTextA(m_hWnd, kDate, date);
  SetDlgItemTextA(m_hWnd, kTime, time);
}

void CGpsSettingsPane::RefreshDisplay() {
  ControlState* s = state();
  if (!m_hWnd || !IsWindow(m_hWnd) || !s) return;
  // If no entry has the held make, the device text stays as it was.
  if (auto* devices = static_cast<CGpsDeviceList*>(control_.device_list()))
    if (const GpsDeviceEntry* entry = devices->FindByMake(s->HoldSelectedDevice))
      SetDlgItemTextA(m_hWnd, kDevice, entry->name.c_str());
  const int32_t format = control_.coordinate_format();
  const auto labels = CoordinateLabels(format);
  SetDlgItemTextA(m_hWnd, kCoord1Label, labels.first.c_str());
  SetDlgItemTextA(m_hWnd, kCoord2Label, labels.second.c_str());
  // The Hold copies are shown, so edits in an open sub-dialog do not appear here until they are
  // accepted.
  const std::string lat = FieldText(s->HoldLocationCoord1, sizeof s->HoldLocationCoord1);
  const std::string lon = FieldText(s->HoldLocationCoord2, sizeof s->HoldLocationCoord2);
  const auto shown = FormatCoordinatePair(lat.c_str(), lon.c_str(), format, control_.datum(), control_.unit_system());
  SetDlgItemTextA(m_hWnd, kCoord1, shown.first.c_str());
  SetDlgItemTextA(m_hWnd, kCoord2, shown.second.c_str());
  if (!s->HoldUseCurrentSystemDateTime) {
    SetDlgItemTextA(m_hWnd, kDate, FieldText(s->HoldDate, sizeof s->HoldDate).c_str());
    SetDlgItemTextA(m_hWnd, kTime, FieldText(s->HoldTime, sizeof s->HoldTime).c_str());
    // A running clock would write over the held date and time at its next tick. KillTimer does not
    // remove a WM_TIMER already queued; setting clock_timer_ to 0 makes ProcessWindowMessage pass
    // over that one.
    if (clock_timer_) KillTimer(m_hWnd, clock_timer_);
    clock_timer_ = 0;
  } else {
    ShowClock();
    // The timer is started only when none is running, because setting the same id again on every
    // refresh would restart its interval.
    if (!clock_timer_) clock_timer_ = SetTimer(m_hWnd, kSettingsClockTimer, kSettingsClockMs, nullptr);
  }
  // This also reaches UpdateButtons, through the auto-detect row, so a refresh of the display
  // refreshes the buttons as well.
  ApplyOptionChecks();
}

}  // namespace gps::component
