// The Settings pane's window: set-up, messages, the sub-dialogs' opening and closing, layout and focus.
#include <gps/component/panes/settings_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/date_time_dialog.h>
#include <gps/component/panes/device_dialog.h>
#include <gps/component/panes/start_location_dialog.h>

#include <plat/win/font.h>

namespace gps::component {

using namespace settings_ids;

namespace {
// The position of an id here is also its dialog's index in sub_, so this order and the one in the
// constructor must match.
constexpr int32_t kSubIds[3] = {kDeviceButton, kLocationButton, kDateTimeButton};
// The controls a sub-dialog covers.
constexpr int32_t kCovered[] = {kOptionsGroup, kOptions, kStartStop, kPan, kClearTrail, kExchange};

// Gives the child's place in the parent's client coordinates, which SetWindowPos expects for a
// child window.
RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(HWND{}, parent, p, 2);
  return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}
void MoveChild(HWND parent, int32_t id, const RECT& to) {
  if (HWND child = GetDlgItem(parent, id))
    SetWindowPos(child, HWND{}, to.left, to.top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}
}  // namespace

CGpsSettingsPane::CGpsSettingsPane(CGpsControl& owner) : CPaneDialogImpl(&owner), control_(owner) {
  sub_[0] = std::make_unique<DeviceDialog>(owner);
  sub_[1] = std::make_unique<CStartLocationDialog>(owner);
  sub_[2] = std::make_unique<DateTimeDialog>(owner);
  bold_ = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

CGpsSettingsPane::~CGpsSettingsPane() {
  // The window goes first, while the sub-dialogs and the font still exist: the device dialog
  // stores its controls in the record on WM_DESTROY, and the labels use bold_ until they are gone.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  for (auto& sub : sub_) sub.reset();
  if (bold_) DeleteObject(bold_);
}

ControlState* CGpsSettingsPane::state() const { return control_.state(); }

// An id of 0 or an unknown one gives null, so callers can pass open_ without first testing whether
// a sub-dialog is open.
CSettingsSubDialog* CGpsSettingsPane::SubDialog(int32_t id) const {
  for (size_t i = 0; i < 3; ++i)
    if (kSubIds[i] == id) return sub_[i].get();
  return nullptr;
}

// The dialog held before is destroyed. With an id that matches no slot, the one passed in is
// destroyed on return.
void CGpsSettingsPane::SetSubDialog(int32_t id, std::unique_ptr<CSettingsSubDialog> dialog) {
  for (size_t i = 0; i < 3; ++i)
    if (kSubIds[i] == id) sub_[i] = std::move(dialog);
}

// ---- Operations of the control ----

void CGpsSettingsPane::SetState(ControlState& state) {
  // Closed sub-dialogs are skipped, as OpenSubDialog hands them the record when they open.
  for (auto& sub : sub_)
    if (sub && sub->open()) sub->SetState(state);
  RefreshDisplay();
  UpdateButtons();
}

void CGpsSettingsPane::GetState(ControlState& state) {
  for (auto& sub : sub_)
    if (sub && sub->open()) sub->GetState(state);
}

void CGpsSettingsPane::ApplyOpenSubDialog() {
  // The result of Done is dropped: a device dialog whose values fail the checks shows its message
  // and stays open.
  if (CSettingsSubDialog* sub = SubDialog(open_); sub && sub->open()) sub->Done();
}

void CGpsSettingsPane::RefreshGpsButtons() { UpdateButtons(); }

void CGpsSettingsPane::ReloadDevice() {
  // This works with the dialog closed too: the record gets its Hold values back and only the
  // controls are skipped.
  if (CSettingsSubDialog* sub = SubDialog(kDeviceButton)) sub->RestoreHeld();
  RefreshDisplay();
}

void CGpsSettingsPane::RefreshSettings() {
  RefreshDisplay();
  if (CSettingsSubDialog* sub = SubDialog(kDeviceButton); sub && sub->open() && state()) sub->SetState(*state());
}

void CGpsSettingsPane::EnableClearTrail() {
  if (m_hWnd) EnableWindow(GetDlgItem(m_hWnd, kClearTrail), TRUE);
}

// The point is handed on with y before x, the reverse of the order taken here.
void CGpsSettingsPane::MapClick(uint32_t x, uint32_t y) {
  // Only an open start-location dialog takes the point.
  if (auto* location = static_cast<CStartLocationDialog*>(SubDialog(kLocationButton)); location && location->open())
    location->SetFromMap(y, x);
  UpdateButtons();
}

void CGpsSettingsPane::SetPanCaption(bool pan_on) {
  if (m_hWnd) SetDlgItemTextA(m_hWnd, kPan, pan_on ? "Turn Pan Off" : "Turn Pan On");
}

// ---- Focus ----

bool CGpsSettingsPane::FocusFirst() {
  if (!m_hWnd) return false;
  // An open sub-dialog comes first, because the options list it covers is hidden and cannot take
  // the focus.
  if (CSettingsSubDialog* sub = SubDialog(open_); sub && sub->FocusFirst()) return true;
  HWND list = GetDlgItem(m_hWnd, kOptions);
  if (!list || !IsWindowVisible(list)) return false;
  MoveToTabStop(list);
  return true;
}

bool CGpsSettingsPane::FocusLast() {
  if (!m_hWnd) return false;
  HWND last = GetLastTabStop();
  if (!last) return false;
  MoveToTabStop(last);
  return true;
}

bool CGpsSettingsPane::OnHookMessage(MSG& msg) {
  // Only messages for direct children of the pane are taken; the controls inside a sub-dialog have
  // another parent.
  if (!m_hWnd || GetParent(msg.hwnd) != m_hWnd) return false;
  return ForwardNavigationKeys(msg);
}

bool CGpsSettingsPane::TabOutToHost() {
  // Tabbing out of the pane goes into the open sub-dialog first, and to the host only if that
  // takes no focus.
  if (CSettingsSubDialog* sub = SubDialog(open_); sub && sub->FocusFirst()) return true;
  return CPaneDialogImpl::TabOutToHost();
}

// ---- Set-up ----

void CGpsSettingsPane::SetUp() {
  for (int32_t id : {kDeviceLabel, kCoord1Label, kCoord2Label, kDateLabel, kTimeLabel})
    if (HWND label = GetDlgItem(m_hWnd, id)) SendMessageA(label, WM_SETFONT, bold_.to_u32(), TRUE);
  for (int32_t id : kSubIds) SetPressed(id, false);
  // The rows must exist before RefreshDisplay, whose ApplyOptionChecks skips any option it cannot
  // find in the list.
  FillOptions();
  RefreshDisplay();
  // OpenSubDialog returns at once when the id equals open_, so open_ has to be 0 for a remembered
  // sub-dialog to open in a new window.
  open_ = 0;
  if (ControlState* s = state()) OpenSubDialog(s->SelectedSettingsSubTab);
  ReadRunning();
  if (ControlState* s = state()) {
    if (!s->AutoPanSupport) ShowWindow(GetDlgItem(m_hWnd, kPan), SW_HIDE);
    if (!s->AutoGPSPanButton) {
      // Both places are read before anything moves. Clear trail takes the place of the pan button
      // and the exchange button takes clear trail's old one; read after the first move, that
      // second place would be the pan button's.
      const RECT pan = ChildRect(m_hWnd, GetDlgItem(m_hWnd, kPan));
      const RECT clear = ChildRect(m_hWnd, GetDlgItem(m_hWnd, kClearTrail));
      ShowWindow(GetDlgItem(m_hWnd, kPan), SW_HIDE);
      MoveChild(m_hWnd, kClearTrail, pan);
      MoveChild(m_hWnd, kExchange, clear);
    }
  }
  // Runs after OpenSubDialog and ReadRunning, so the rules see the final open_ and running_.
  UpdateButtons();
  if (HWND start = GetDlgItem(m_hWnd, kStartStop); start && IsWindowVisible(start)) ::SetFocus(start);
}

// ---- Sub-dialogs ----

void CGpsSettingsPane::SetPressed(int32_t id, bool on) {
  // The state is kept in the owner-draw row, so the button must be redrawn for a change to show.
  if (toolkit::PaneOwnerDrawEntry* row = OwnerDrawRow(id)) row->state = on ? 1u : 0u;
  if (m_hWnd)
    if (HWND button = GetDlgItem(m_hWnd, id)) InvalidateRect(button, nullptr, FALSE);
}

// Spans from the options group's left edge to the start button's right edge, at the height of the
// group.
RECT CGpsSettingsPane::SubDialogRect() const {
  const RECT group = ChildRect(m_hWnd, GetDlgItem(m_hWnd, kOptionsGroup));
  const RECT start = ChildRect(m_hWnd, GetDlgItem(m_hWnd, kStartStop));
  return RECT{group.left, group.top, start.right, group.bottom};
}

void CGpsSettingsPane::OpenSubDialog(int32_t id) {
  if (id != 0 && !SubDialog(id)) id = 0;  // a record value that names no sub-dialog opens none
  // Clicking the button of the sub-dialog that is already open does nothing.
  if (id == open_ || !m_hWnd) return;
  // The covered controls are hidden only when coming from no sub-dialog. On a switch from one to
  // another they are hidden already, and the old one is closed instead.
  if (open_ == 0) {
    for (int32_t covered : kCovered) ShowWindow(GetDlgItem(m_hWnd, covered), SW_HIDE);
  } else if (CSettingsSubDialog* old = SubDialog(open_)) {
    old->Close();
  }
  SetPressed(open_, false);
  SetPressed(id, true);
  for (int32_t sub : kSubIds) EnableWindow(GetDlgItem(m_hWnd, sub), sub == id);
  const int32_t was = open_;
  // open_ must change before UpdateButtons runs, which enables buttons by it.
  open_ = id;
  if (id == 0) {
    for (int32_t sub : kSubIds) EnableWindow(GetDlgItem(m_hWnd, sub), TRUE);
    // The pan button is left out of this list because it comes back only if both of its record
    // flags allow it.
    for (int32_t shown : {kOptionsGroup, kOptions, kStartStop, kClearTrail, kExchange})
      ShowWindow(GetDlgItem(m_hWnd, shown), SW_SHOW);
    if (state() && state()->AutoGPSPanButton && state()->AutoPanSupport) ShowWindow(GetDlgItem(m_hWnd, kPan), SW_SHOW);
  } else if (CSettingsSubDialog* sub = SubDialog(id)) {
    // The rectangle is taken from the hidden controls, which keep their places.
    if (sub->Open(m_hWnd, SubDialogRect()) && state()) sub->SetState(*state());
  }
  (void)was;
  // The record remembers the choice, and WM_DESTROY resets open_ without coming through here, so
  // SetUp can open the same sub-dialog when the window is made again.
  if (ControlState* s = state()) s->SelectedSettingsSubTab = id;
  // The enabling above looks only at which sub-dialog is open. This call then disables what a
  // running GPS, auto-detect or the make rules out.
  UpdateButtons();
}

// ---- Layout ----

void CGpsSettingsPane::LayoutOptions(int client_height) {
  // The group's bottom edge is held between 84 and 95: a client height of 80 gives 84, 95 gives 90
  // and 120 gives 95.
  int bottom = client_height - 5;
  bottom = bottom < 84 ? 84 : bottom > 95 ? 95 : bottom;
  HWND group = GetDlgItem(m_hWnd, kOptionsGroup);
  HWND list = GetDlgItem(m_hWnd, kOptions);
  if (!group || !list) return;
  const RECT g = ChildRect(m_hWnd, group);
  SetWindowPos(group, HWND{}, 0, 0, g.right - g.left, bottom - g.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  const RECT l = ChildRect(m_hWnd, list);
  // The list ends 4 pixels above the bottom edge of the group.
  SetWindowPos(list, HWND{}, 0, 0, l.right - l.left, bottom - 4 - l.top, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// ---- Messages ----

BOOL CGpsSettingsPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                            DWORD map_id) {
  if (map_id != 0) return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  switch (msg) {
    case WM_INITDIALOG:
      CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
      SetUp();
      // SetUp has placed the focus itself; TRUE would let the dialog manager move it to the
      // default control.
      result = FALSE;
      return TRUE;
    case WM_TIMER:
      if (w == kSettingsClockTimer && clock_timer_) {
        ShowClock();
        result = 0;
        return TRUE;
      }
      break;
    case WM_SIZE:
      LayoutOptions(HIWORD(l));
      break;
    case WM_DESTROY:
      if (clock_timer_) KillTimer(m_hWnd, clock_timer_);
      clock_timer_ = 0;
      // From here on, notifications from the list no longer reach the record.
      list_ready_ = false;
      open_ = 0;  // the sub-dialog windows go with this one
      break;
    case WM_COMMAND: {
      const int32_t id = LOWORD(w);
      if (HIWORD(w) != BN_CLICKED) break;
      switch (id) {
        case kDeviceButton:
        case kLocationButton:
        case kDateTimeButton:
          OpenSubDialog(id);
          return TRUE;
        case kStartStop:
          // Return straight after this call, without using m_hWnd or the controls again.
          StartOrStop();  // a start may destroy this window
          return TRUE;
        case kPan:
          TogglePan();
          return TRUE;
        case kClearTrail:
          if (IQuorvel_GPS_Display2* display = control_.display2()) {
            SHORT cleared = 0;
            display->Clear(1, &cleared);
          }
          return TRUE;
        case kExchange:
          control_.RunDataExchange();
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (header && header->idFrom == static_cast<UINT_PTR>(kOptions) && header->code == LVN_ITEMCHANGED) {
        OnOptionChanged(*reinterpret_cast<const NMLISTVIEW*>(l));
        result = 0;
        return TRUE;
      }
      break;
    }
    // A nonzero l refreshes the display before the sub-dialog closes. OpenSubDialog(0) then brings
    // back the covered controls.
    case WMX_SUBDIALOG_DONE:
      if (l != 0) RefreshDisplay();
      OpenSubDialog(0);
      result = 0;
      return TRUE;
    case WMX_FOCUS_LAST:
      FocusLast();
      result = 0;
      return TRUE;
    default:
      break;
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
