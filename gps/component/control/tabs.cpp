// CGpsControl: the tab switch, the pane layout, the Status tab's enable, the focus and the window
// messages.
#include <gps/component/control/gps_control.h>

#include <toolkit/dialog_base.h>

namespace gps::component {

namespace {
// Gives 0 for an id that is not a tab; SelectTab tests IsTab first and so never creates a dialog
// from 0.
UINT DialogOfTab(int32_t tab) {
  switch (tab) {
    case kTabSettings:
      return kSettingsPaneDialog;
    case kTabStatus:
      return kStatusPaneDialog;
    case kTabGpsLog:
      return kGpsLogPaneDialog;
    case kTabAverage:
      return kAveragePaneDialog;
    default:
      return 0;
  }
}

// A range test, which relies on the four tab ids being consecutive, 201 to 204.
bool IsTab(int32_t id) { return id >= kTabSettings && id <= kTabAverage; }

bool VisibleAndEnabled(HWND window) { return window && IsWindowVisible(window) && IsWindowEnabled(window); }
}  // namespace

// Sets the pressed look in the owner-draw row and repaints the button if there is a window. An id
// without a row, such as -1 before the first selection, is ignored.
void CGpsControl::LatchButton(int32_t id, bool on) {
  if (toolkit::ControlOwnerDrawEntry* row = OwnerDrawRow(id)) {
    row->state = on ? 1u : 0u;
    if (InPlaceActive())
      if (HWND button = GetDlgItem(m_hWnd, id)) InvalidateRect(button, nullptr, FALSE);
  }
}

// Switches panes by destroying the old window and creating the new one. Selecting the current tab
// again rebuilds nothing; on Settings it only applies the open sub-dialog.
void CGpsControl::SelectTab(int32_t tab) {
  if (tab == selected_) {
    if (tab == kTabSettings && panes_.settings) panes_.settings->ApplyOpenSubDialog();
    return;
  }
  // Must run before selected_ changes, because both the test and PaneOfTab go by the old value.
  if (const HWND window = SelectedPaneWindow()) PaneOfTab(selected_)->Dialog().DestroyWindow();
  LatchButton(selected_, false);
  selected_ = tab;
  LatchButton(tab, true);
  GpsPane* pane = PaneOfTab(tab);
  // Without a window of its own the control only records the tab; no pane window is created then.
  if (pane && InPlaceActive() && IsTab(tab)) pane->Dialog().Create(m_hWnd, toolkit::ResourceModule(), DialogOfTab(tab));
  LayoutActivePane();
}

void CGpsControl::LayoutActivePane() {
  const HWND window = SelectedPaneWindow();
  if (!window || !InPlaceActive()) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  // The left 78 pixels belong to the button column, with a 3 pixel margin on the other sides. A
  // 400 by 300 client area gives a pane at (78, 3), 319 wide and 294 high.
  const int left = 78, top = client.top + 3, right = client.right - 3, bottom = client.bottom - 3;
  // SWP_SHOWWINDOW also makes a newly created pane visible, and SWP_NOZORDER makes the null second
  // argument irrelevant.
  SetWindowPos(window, HWND{}, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CGpsControl::Layout(int) { LayoutActivePane(); }

void CGpsControl::ShowAverageButton() {
  if (!state_ || !InPlaceActive()) return;
  if (HWND button = GetDlgItem(m_hWnd, kTabAverage)) ShowWindow(button, state_->AveragingSupport ? SW_SHOW : SW_HIDE);
}

// The tab is enabled while the receiver is tracking or, failing that, while a log is playing. A
// missing interface or a failed call counts as no. The selected tab is not changed, even when its
// button becomes disabled.
void CGpsControl::UpdateStatusTab() {
  bool on = false;
  if (status_) {
    LONG flag = 0;
    on = SUCCEEDED(status_->IsTracking(1, &flag)) && flag != 0;
  }
  if (!on && logging_) {
    LONG flag = 0;
    on = SUCCEEDED(logging_->IsPlaying(0, &flag)) && flag != 0;
  }
  if (InPlaceActive())
    if (HWND button = GetDlgItem(m_hWnd, kTabStatus)) EnableWindow(button, on ? TRUE : FALSE);
}

bool CGpsControl::FocusWindow(HWND window) {
  if (!window || !IsWindow(window)) return false;
  SetFocus(window);
  // Asks for the focus afterwards, as SetFocus can be refused or a focus handler can move it on.
  return GetFocus() == window;
}

bool CGpsControl::FocusCurrentPane(bool last) {
  if (last) return false;
  GpsPane* pane = PaneOfTab(selected_);
  // Going forward reports success even without a pane window, though no focus has moved.
  if (!pane || !SelectedPaneWindow()) return true;
  pane->FocusFirst();
  return true;
}

void CGpsControl::FocusAverageTab() {
  if (!InPlaceActive()) return;
  const HWND average = GetDlgItem(m_hWnd, kTabAverage);
  FocusWindow(VisibleAndEnabled(average) ? average : GetLastTabStop());
}

// ---- Services ----

void CGpsControl::ShowMessage(const char* text, const char* caption, LONG style, LONG* answer) {
  if (answer) *answer = 0;
  if (!message_box_) return;
  // The reply goes through a local, so a failed Show leaves the 0 already stored in the answer.
  LONG reply = 0;
  const Bstr t(text), c(caption);
  if (SUCCEEDED(message_box_->Show(t, c, style, &reply)) && answer) *answer = reply;
}

void CGpsControl::SendComponent(LONG code, const VARIANT& param1, VARIANT* result) {
  // Set to empty before the early returns, so the caller can read the result even when no
  // component is connected.
  if (result) VariantInit(result);
  if (!component_) return;
  // The local pointer holds a reference during the call, so the component stays alive even if the
  // control is disconnected meanwhile.
  plat::ComPtr<IQuorvel_GPS_Component> component;
  if (FAILED(component_->QueryInterface(IID_IQuorvel_GPS_Component, component.put_void())) || !component) return;
  VARIANT empty{};
  VARIANT scratch{};
  component->GPS_Component_Message(code, param1, empty, result ? result : &scratch);
  // A reply nobody asked for is freed here; otherwise freeing it is left to the caller.
  if (!result) VariantClear(&scratch);
}

void CGpsControl::RunDataExchange() {
  VARIANT empty{};
  SendComponent(2, empty, nullptr);
}

void CGpsControl::ToggleSplitMap() {
  VARIANT empty{};
  SendComponent(3, empty, nullptr);
}

void CGpsControl::ShowSplitMap(bool open) {
  VARIANT flag{};
  plat::SetVariantBool(flag, open);
  SendComponent(5, flag, nullptr);
}

// ---- Window ----

BOOL CGpsControl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (CCompositeControlImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id)) return TRUE;
  // Only the control's main message map goes further; messages for alternate maps are left alone.
  if (map_id != 0) return FALSE;
  switch (msg) {
    case WM_INITDIALOG:
      for (int32_t id : {kTabSettings, kTabStatus, kTabGpsLog, kTabAverage}) LatchButton(id, false);
      // A new window has no pane yet. With -1 the next SelectTab cannot take its same-tab
      // shortcut, so it creates the pane even for the tab chosen before.
      selected_ = -1;
      result = FALSE;
      return FALSE;
    case WM_SIZE:
      LayoutActivePane();
      result = 0;
      return TRUE;
    case WM_COMMAND: {
      const int32_t id = LOWORD(w);
      // HIWORD carries the notification code, so other button notifications and other ids are
      // passed on as unhandled.
      if (HIWORD(w) == BN_CLICKED && IsTab(id)) {
        SelectTab(id);
        result = 0;
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace gps::component
