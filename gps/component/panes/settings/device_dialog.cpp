/*
 * Moves a GPS make, a COM port and a settings text between dialog controls and the shared
 * ControlState record. The record holds each value twice: a working copy, which SetState shows and
 * GetState stores, and a Hold copy, which Done writes after its checks and RestoreHeld copies
 * back. GetState also passes the settings and port on to the matching device list entry. The lists
 * must be filled before SetState runs, because rows are selected by the number stored with each
 * one.
 */
#include <gps/component/panes/device_dialog.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/device_list.h>

#include <plat/sys/serial.h>
#include <gps/component/panes/settings_pane.h>

#include <plat/win/menu.h>

#include <cstring>
#include <string>

namespace gps::component {

using namespace device_ids;

namespace {
constexpr toolkit::TabStopEntry kTabOrder[] = {{kMake, 1, 0}, {kPort, 1, 0}, {kSettings, 1, 0}, {kDone, 1, 0},
                                               {kCancel, 1, 0}};
constexpr int kSettingsChars = 49;

// The scan stops at size as well as at a zero, so a field filled to its last byte with no
// terminator is read within its bounds.
std::string FieldText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return std::string(field, n);
}
void CopyField(char* field, size_t size, const std::string& text) {
  // Zeroing the whole field first supplies the terminator and wipes the tail of a longer earlier
  // text. The copy is cut to size - 1 characters: with size 50, a text of 49 is copied whole and a
  // text of 60 loses its last 11.
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}
// Matches on the number stored with the row, so the result does not depend on row order or
// caption.
void SelectByData(HWND combo, int32_t value) {
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (static_cast<int32_t>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == value) {
      SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  // With no match the selection is cleared, and SelectedData then reports false.
  SendMessageA(combo, CB_SETCURSEL, WPARAM(-1), 0);
}
constexpr toolkit::PaneToolTipEntry kTips[] = {
    {kMake, kStrDeviceTipMake, nullptr, toolkit::kToolTipStringResource, 0},
    {kPort, kStrDeviceTipPort, nullptr, toolkit::kToolTipStringResource, 0},
    {kSettings, kStrDeviceTipSettings, nullptr, toolkit::kToolTipStringResource, 0},
};
}  // namespace

DeviceDialog::DeviceDialog(CGpsControl& control) : CSettingsSubDialog(control, 215, kTabOrder, kTips) {}

namespace {
CGpsDeviceList* Devices(CGpsControl& control) { return static_cast<CGpsDeviceList*>(control.device_list()); }
}  // namespace

void DeviceDialog::OnInit() {
  // The limit binds typing only. With the terminator, 49 characters just fill the 50-byte buffers
  // that GetState and Done read into.
  SendDlgItemMessageA(m_hWnd, kSettings, EM_LIMITTEXT, kSettingsChars, 0);
  FillLists();
  if (ControlState* s = state()) SetState(*s);
  if (HWND first = GetDlgItem(m_hWnd, kMake)) ::SetFocus(first);
}

void DeviceDialog::FillLists() {
  HWND makes = GetDlgItem(m_hWnd, kMake);
  HWND ports = GetDlgItem(m_hWnd, kPort);
  // Clearing first lets the lists be filled again without doubled rows.
  SendMessageA(makes, CB_RESETCONTENT, 0, 0);
  SendMessageA(ports, CB_RESETCONTENT, 0, 0);
  if (CGpsDeviceList* devices = Devices(control_)) {
    for (int32_t i = 0; i < devices->GetCount(); ++i) {
      const GpsDeviceEntry* entry = devices->GetAt(i);
      // CB_ADDSTRING returns the index where the row landed, which in a sorted list need not be i,
      // so the make is attached at that index. A negative result means the row was not added.
      const auto at = SendMessageA(makes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry->name.c_str()));
      if (at >= 0) SendMessageA(makes, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(entry->make));
    }
  }
  for (uint32_t port : plat::EnumerateComPorts()) {
    const std::string name = "COM" + std::to_string(port);
    const auto at = SendMessageA(ports, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    if (at >= 0) SendMessageA(ports, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(port));
  }
}

// With nothing selected, *value is left untouched, so GetState then keeps the number already in
// the record.
bool DeviceDialog::SelectedData(int32_t list, int32_t* value) {
  const auto at = SendDlgItemMessageA(m_hWnd, list, CB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  *value = static_cast<int32_t>(SendDlgItemMessageA(m_hWnd, list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
  return true;
}

void DeviceDialog::SetState(ControlState& s) {
  if (!open()) return;
  SelectByData(GetDlgItem(m_hWnd, kMake), s.SelectedDevice);
  SelectByData(GetDlgItem(m_hWnd, kPort), s.SelectedPort);
  // If the record has no settings text, the device entry's own settings are shown instead. The
  // record itself changes only at the next GetState or Done.
  std::string settings = FieldText(s.DeviceSettings, sizeof s.DeviceSettings);
  if (settings.empty())
    if (CGpsDeviceList* devices = Devices(control_))
      if (const GpsDeviceEntry* entry = devices->FindByMake(s.SelectedDevice)) settings = entry->settings;
  SetDlgItemTextA(m_hWnd, kSettings, settings.c_str());
}

// Stores what the controls hold without the checks that Done makes, and leaves the Hold copies
// alone.
void DeviceDialog::GetState(ControlState& s) {
  if (!open()) return;
  SelectedData(kMake, &s.SelectedDevice);
  SelectedData(kPort, &s.SelectedPort);
  char text[kSettingsChars + 1] = "";
  GetDlgItemTextA(m_hWnd, kSettings, text, sizeof text);
  CopyField(s.DeviceSettings, sizeof s.DeviceSettings, text);
  if (CGpsDeviceList* devices = Devices(control_))
    if (GpsDeviceEntry* entry = devices->FindByMake(s.SelectedDevice)) {
      CGpsDeviceList::SetSettings(entry, s.DeviceSettings);
      CGpsDeviceList::SetComPort(entry, s.SelectedPort);
    }
}

bool DeviceDialog::Done() {
  ControlState* s = state();
  if (!open() || !s) return false;
  int32_t make = -1, port = -1;
  char text[kSettingsChars + 1] = "";
  GetDlgItemTextA(m_hWnd, kSettings, text, sizeof text);
  // The chain stops at the first failure, in the order make, port, settings. The record has not
  // been written at this point, so a refused Done leaves it as it was.
  const char* problem = nullptr;
  if (!SelectedData(kMake, &make))
    problem = "You must specify a GPS device";
  else if (!SelectedData(kPort, &port))
    problem = "You must specify a communications port";
  else if (!CGpsDeviceList::ValidateSettings(text))
    problem = kInvalidSettingsMessage;
  if (problem) {
    ShowError(problem, static_cast<LONG>(MB_ICONERROR));
    return false;
  }
  s->SelectedDevice = s->HoldSelectedDevice = make;
  s->SelectedPort = s->HoldSelectedPort = port;
  CopyField(s->DeviceSettings, sizeof s->DeviceSettings, text);
  // The byte count comes from the destination here and in RestoreHeld, so the two fields must stay
  // the same size.
  std::memcpy(s->HoldDeviceSettings, s->DeviceSettings, sizeof s->HoldDeviceSettings);
  // The record must be complete before this call, since the WM_DESTROY that follows makes GetState
  // read the controls again.
  NotifyPane(true);  // closes this window
  return true;
}

void DeviceDialog::RestoreHeld() {
  ControlState* s = state();
  if (!s) return;
  s->SelectedDevice = s->HoldSelectedDevice;
  s->SelectedPort = s->HoldSelectedPort;
  std::memcpy(s->DeviceSettings, s->HoldDeviceSettings, sizeof s->DeviceSettings);
  // The controls must go back too: on WM_DESTROY GetState copies them into the record, and edits
  // left there would undo the restore.
  SetState(*s);
}

void DeviceDialog::OnCancel() { RestoreHeld(); }

void DeviceDialog::ShowDefaultSettings() {
  int32_t make = -1;
  if (!SelectedData(kMake, &make)) return;
  if (CGpsDeviceList* devices = Devices(control_))
    if (const GpsDeviceEntry* entry = devices->FindByMake(make))
      SetDlgItemTextA(m_hWnd, kSettings, entry->settings.c_str());
}

bool DeviceDialog::OnCommand(int32_t id, int32_t code) {
  if ((id == kMake || id == kPort) && code == CBN_SELCHANGE) {
    // A new port reloads the make's settings as well, replacing text typed before the change.
    ShowDefaultSettings();
    return true;
  }
  return false;
}

BOOL DeviceDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  // A parent gets WM_DESTROY before its children are destroyed, so the controls can still be read
  // here.
  if (map_id == 0 && msg == WM_DESTROY)
    if (ControlState* s = state()) GetState(*s);
  return CSettingsSubDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

bool DeviceDialog::KeepDefaultEditColors(HWND child) {
  const int id = GetDlgCtrlID(child);
  return id == kMake || id == kPort || id == kSettings;
}

}  // namespace gps::component
