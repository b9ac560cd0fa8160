/*
 * Lets the user type or pick from the map the position from which the GPS starts. The state holds
 * it twice as degrees text: LocationCoord1 and 2 are the working copy, HoldLocationCoord1 and 2
 * the accepted one. Done parses the fields and writes both copies, while OnCancel puts the
 * accepted copy back over the working one. Closing the window in any other way still saves
 * readable text to the working copy. The fields show the control's current coordinate format,
 * datum and units, so text is converted on the way in and out.
 */
#include <gps/component/panes/start_location_dialog.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/coordinate_pair.h>
#include <gps/component/panes/settings_pane.h>

#include <plat/win/menu.h>

#include <cstring>
#include <string>

namespace gps::component {

using namespace location_ids;

namespace {
constexpr toolkit::TabStopEntry kTabOrder[] = {{kCoord1, 1, 0}, {kCoord2, 1, 0}, {kDone, 1, 0}, {kCancel, 1, 0}};
constexpr double kPackedUnit = 8388608.0;  // 2^23

std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return std::string(field, n);
}
// Clears the whole field and copies at most size - 1 bytes, so the result ends in a zero byte and
// no remnant of a longer old value stays behind.
void CopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}
constexpr toolkit::PaneToolTipEntry kTips[] = {
    {kCoord1, kStrSettingsTipBase + 32, nullptr, toolkit::kToolTipStringResource, 0},
    {kCoord2, kStrSettingsTipBase + 33, nullptr, toolkit::kToolTipStringResource, 0}};
}  // namespace

CStartLocationDialog::CStartLocationDialog(CGpsControl& control)
    : CSettingsSubDialog(control, 216, kTabOrder, kTips) {}

void CStartLocationDialog::OnInit() {
  Refresh();
  if (HWND first = GetDlgItem(m_hWnd, kCoord1)) ::SetFocus(first);
}

void CStartLocationDialog::ShowPair(const char* lat, const char* lon) {
  const auto shown =
      FormatCoordinatePair(lat, lon, control_.coordinate_format(), control_.datum(), control_.unit_system());
  SetDlgItemTextA(m_hWnd, kCoord1, shown.first.c_str());
  SetDlgItemTextA(m_hWnd, kCoord2, shown.second.c_str());
}

// Rewrites labels and fields from the working copy, so typed text that has not been saved is
// replaced.
void CStartLocationDialog::Refresh() {
  if (!open()) return;
  const auto labels = CoordinateLabels(control_.coordinate_format());
  SetDlgItemTextA(m_hWnd, kLabel1, labels.first.c_str());
  SetDlgItemTextA(m_hWnd, kLabel2, labels.second.c_str());
  if (const ControlState* s = state())
    ShowPair(FieldText(s->LocationCoord1, sizeof s->LocationCoord1).c_str(),
             FieldText(s->LocationCoord2, sizeof s->LocationCoord2).c_str());
}

// Only fills the fields; the state changes when Done or WM_DESTROY reads them back.
void CStartLocationDialog::SetFromMap(uint32_t packed_y, uint32_t packed_x) {
  if (!open()) return;
  // The division is done in double, so nothing wraps. For example packed_y 1761607680 is 210 units
  // and gives latitude 46, and packed_x 1140850688 is 136 units and gives longitude -120. Latitude
  // falls as packed_y grows.
  const double lat = 256.0 - packed_y / kPackedUnit;
  const double lon = packed_x / kPackedUnit - 256.0;
  ShowPair(DegreesText(lat).c_str(), DegreesText(lon).c_str());
}

// Leaves lat and lon unwritten when the pair cannot be parsed. Each field is read up to 50
// characters, and longer text is cut.
bool CStartLocationDialog::ReadTyped(double* lat, double* lon) {
  char text1[51] = "", text2[51] = "";
  GetDlgItemTextA(m_hWnd, kCoord1, text1, sizeof text1);
  GetDlgItemTextA(m_hWnd, kCoord2, text2, sizeof text2);
  const auto pair = ParseCoordinatePair(text1, text2, control_.coordinate_format(), control_.datum(),
                                        control_.unit_system());
  if (!pair) return false;
  *lat = pair->first;
  *lon = pair->second;
  return true;
}

bool CStartLocationDialog::Done() {
  ControlState* s = state();
  if (!open() || !s) return false;
  double lat = 0, lon = 0;
  if (!ReadTyped(&lat, &lon)) {
    ShowError("Invalid coordinates", static_cast<LONG>(MB_ICONERROR));
    return false;
  }
  CopyField(s->LocationCoord1, sizeof s->LocationCoord1, DegreesText(lat));
  CopyField(s->LocationCoord2, sizeof s->LocationCoord2, DegreesText(lon));
  // The sizes come from the held fields, so each working field must be at least as large as its
  // held one; OnCancel needs the reverse, so the two must match.
  std::memcpy(s->HoldLocationCoord1, s->LocationCoord1, sizeof s->HoldLocationCoord1);
  std::memcpy(s->HoldLocationCoord2, s->LocationCoord2, sizeof s->HoldLocationCoord2);
  // Shows the accepted values before the window closes, because the WM_DESTROY handling reads
  // these fields once more.
  ShowPair(s->LocationCoord1, s->LocationCoord2);
  NotifyPane(true);  // closes this window
  return true;
}

void CStartLocationDialog::OnCancel() {
  ControlState* s = state();
  if (!s) return;
  std::memcpy(s->LocationCoord1, s->HoldLocationCoord1, sizeof s->LocationCoord1);
  std::memcpy(s->LocationCoord2, s->HoldLocationCoord2, sizeof s->LocationCoord2);
  // Needed even though the window is about to close: WM_DESTROY parses the fields again, and
  // without this the cancelled text would be written back to the working copy.
  Refresh();
}

BOOL CStartLocationDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                                DWORD map_id) {
  // WM_DESTROY reaches the dialog before its child controls are destroyed, so the fields can still
  // be read. Text that does not parse leaves the working copy as it was.
  if (map_id == 0 && msg == WM_DESTROY && control_.connected())
    if (ControlState* s = state()) {
      double lat = 0, lon = 0;
      if (ReadTyped(&lat, &lon)) {
        CopyField(s->LocationCoord1, sizeof s->LocationCoord1, DegreesText(lat));
        CopyField(s->LocationCoord2, sizeof s->LocationCoord2, DegreesText(lon));
      }
    }
  return CSettingsSubDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
