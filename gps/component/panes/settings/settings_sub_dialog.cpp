/*
 * Gives the settings pane's child dialogs their common behaviour: opening over a given rectangle,
 * taking focus, showing tooltips and errors, and reporting how they ended. Creation leads through
 * WM_INITDIALOG to InitChildren and then to the derived class's OnInit. A click on one of the two
 * closing buttons goes to Done or OnCancel, and the outcome is sent to the pane as a message,
 * which leads to the window being closed. The settings themselves are not kept here but reached
 * through the control's state.
 */
#include <gps/component/panes/settings_sub_dialog.h>

#include <gps/component/control/gps_control.h>

#include <plat/win/menu.h>
#include <toolkit/appearance.h>
#include <toolkit/tooltip_table.h>

namespace gps::component {

bool CSettingsSubDialog::Open(HWND pane, const RECT& rect) {
  // A dialog that is already open is left where it is, and the new pane and rectangle are ignored.
  if (open()) return true;
  // Set before Create, because WM_INITDIALOG is handled inside that call and OnInit may already
  // need the pane.
  pane_ = pane;
  if (!Create(pane, toolkit::ResourceModule(), static_cast<UINT>(id_))) return false;
  ::SetWindowPos(m_hWnd, HWND{}, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return true;
}

void CSettingsSubDialog::Close() {
  if (open()) DestroyWindow();
}

bool CSettingsSubDialog::FocusFirst() {
  if (!open()) return false;
  HWND first = GetFirstTabStop();
  if (!first) return false;
  MoveToTabStop(first);
  return true;
}

ControlState* CSettingsSubDialog::state() const { return control_.state(); }

// SendMessageA returns only after the pane has handled the message, and the window may be gone by
// then, so callers finish their work with it first.
void CSettingsSubDialog::NotifyPane(bool accepted) {
  if (pane_ && IsWindow(pane_)) ::SendMessageA(pane_, WMX_SUBDIALOG_DONE, static_cast<WPARAM>(id_), accepted ? 1 : 0);
}

void CSettingsSubDialog::ShowError(const char* text, LONG icon) {
  LONG answer = 0;
  control_.ShowMessage(text, "Quorvel GPS Error", static_cast<LONG>(MB_OK) | icon, &answer);
}

void CSettingsSubDialog::InitChildren() {
  for (const toolkit::TabStopEntry& row : tab_rows_) SubclassChild(toolkit::WindowOfRow(m_hWnd, row.id, row.part));
  if (IUnknown* framework = GetFramework()) toolkit::ReadAppearance(framework, &appearance_);
  SetupToolTips();
}

void CSettingsSubDialog::SetupToolTips() {
  if (tip_rows_.empty()) return;
  // Removes the tooltip window of an earlier call, so a repeated set-up does not leave two.
  if (tooltip_ && IsWindow(tooltip_)) ::DestroyWindow(tooltip_);
  set_tooltip(toolkit::CreateToolTipWindow(m_hWnd));
  for (const toolkit::PaneToolTipEntry& row : tip_rows_)
    toolkit::AddTableTool(tooltip_, m_hWnd, GetDlgItem(m_hWnd, row.id), row.kind, row.text_id, row.text,
                          toolkit::ResourceModule());
}

bool CSettingsSubDialog::OnCommand(int32_t, int32_t) { return false; }

// The dialog's id goes with the message so that the pane can tell which dialog lost the focus. The
// key counts as handled even when the pane no longer exists.
bool CSettingsSubDialog::TabOutBackward() {
  if (pane_ && IsWindow(pane_)) ::SendMessageA(pane_, WMX_FOCUS_LAST, static_cast<WPARAM>(id_), 0);
  return true;
}

SHORT CSettingsSubDialog::GetWindowCookie() { return control_.GetWindowCookie(); }
SHORT CSettingsSubDialog::GetComponentCookie() { return control_.GetComponentCookie(); }
IUnknown* CSettingsSubDialog::GetFramework() { return control_.GetFramework(); }

BOOL CSettingsSubDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                              DWORD map_id) {
  if (map_id == 0) {
    if (msg == WM_INITDIALOG) {
      CToolkitDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
      InitChildren();
      OnInit();
      // FALSE tells the dialog manager not to set the default focus, which would override a focus
      // chosen in OnInit.
      result = FALSE;
      return TRUE;
    }
    if (msg == WM_COMMAND) {
      const int32_t id = LOWORD(w);
      const int32_t code = HIWORD(w);
      if (id == kSubDialogDone && code == BN_CLICKED) {
        Done();  // may close this window
        return TRUE;
      }
      if (id == kSubDialogCancel && code == BN_CLICKED) {
        // OnCancel runs while the window and its controls still exist, so an override can restore
        // both state and text before the pane is told.
        OnCancel();
        NotifyPane(false);  // closes this window
        return TRUE;
      }
      if (OnCommand(id, code)) return TRUE;
    }
  }
  return CToolkitDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
