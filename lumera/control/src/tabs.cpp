// CLumeraControl: the tab switch, the tab buttons' placement and state, the pane layout and the focus.
#include <lumera/control/lumera_control.h>

#include "control_guard.h"

namespace lumera {

namespace {
// Switches between the tabs, places buttons and pane, and moves the focus. SelectSubtab tells the
// component first, then latches the button, destroys the old pane window, creates the new one,
// focuses it and lays it out. Its commands can lead back into another switch, so guard.lost() and
// current_tab_ are tested again on the way. Layout and focus work on the window of current_tab_.
constexpr UINT kPlaceFlags = SWP_NOZORDER | SWP_NOACTIVATE;

// GetWindowRect answers in screen coordinates, while SetWindowPos wants a child's position
// relative to its parent, so both corners are mapped.
RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(HWND{}, parent, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
}  // namespace

void CLumeraControl::EnableTabButtons() {
  if (!state_ || !InPlaceActive()) return;
  const BOOL enable = state_->m_bDisableAll == 0 ? TRUE : FALSE;
  // The radar button is not in this list, so m_bDisableAll does not change it.
  for (int32_t id : {kLumeraTabQuickSearch, kLumeraTabAdvanced, kLumeraTabResults})
    if (HWND button = GetDlgItem(m_hWnd, id)) EnableWindow(button, enable);
}

// Choosing the current tab again still updates the buttons, the stored tab and the component, then
// stops before the pane is rebuilt. An id that is not a tab does nothing.
void CLumeraControl::SelectSubtab(int32_t tab) {
  if (!IsTab(tab)) return;
  Guard guard(*this);
  EnableTabButtons();
  LayoutExpress();
  // Stored before the command so that the component finds the new tab in the state while handling
  // it; current_tab_ still names the old one.
  if (state_) state_->SelectedSubtab = tab;
  SendComponentMessage(LCMD_SUBTAB_CHANGED);
  if (guard.lost() || tab == current_tab_) return;
  ReleaseSelections();
  // Highlights are kept when going to the radar tab and cleared for the others.
  if (tab != kLumeraTabRadar) {
    SendComponentMessage(LCMD_CLEAR_HIGHLIGHTS);
    if (guard.lost()) return;
  }
  VARIANT off;
  VariantInit(&off);
  plat::SetVariantBool(off, false);
  SendComponentMessage(LCMD_SET_MAPTAG_EDIT_MODE, &off);
  // A switch made meanwhile to this same tab has done the rest already.
  if (guard.lost() || tab == current_tab_) return;
  LatchTabButtons(tab);
  ShowRadarButton();
  // Must run before current_tab_ changes, because the old pane is found through it.
  if (CurrentPaneWindow()) PaneOfTab(current_tab_)->Dialog().DestroyWindow();
  current_tab_ = tab;
  FindPane* pane = PaneOfTab(tab);
  if (pane && InPlaceActive()) {
    // The pane dialogs must be numbered in tab order: the quick tab gives offset 0, the next tab
    // id offset 1.
    const UINT dialog = kQuickSearchPaneDialog + static_cast<UINT>(tab - kLumeraTabQuickSearch);
    if (HWND window = pane->Dialog().Create(m_hWnd, toolkit::ResourceModule(), dialog)) {
      ShowWindow(window, SW_SHOW);
      // Creating and showing the window can run handlers that switch tabs again; that inner switch
      // has then set focus and layout for its own pane.
      if (guard.lost() || current_tab_ != tab) return;
    }
  }
  FocusCurrentPane(false);
  LayoutPane();
}

void CLumeraControl::ReleaseSelections() {
  if (!state_ || !state_->pSelections) return;
  std::vector<IUnknown*> held;
  // Emptying the shared list before releasing means that code run by a Release finds no pointers
  // that are already given up.
  held.swap(*state_->pSelections);
  for (IUnknown* item : held)
    if (item) item->Release();
}

void CLumeraControl::LatchTabButtons(int32_t tab) {
  if (!InPlaceActive()) return;
  for (toolkit::ControlOwnerDrawEntry& row : owner_draw_rows()) {
    if (row.kind == toolkit::ODK_END) break;
    row.state = 0;
    if (HWND button = GetDlgItem(m_hWnd, row.id)) InvalidateRect(button, nullptr, FALSE);
  }
  // The results tab has no latched look of its own: the advanced button stays pressed for it.
  const int32_t latched = tab == kLumeraTabResults ? kLumeraTabAdvanced : tab;
  if (toolkit::ControlOwnerDrawEntry* row = OwnerDrawRow(latched)) {
    row->state = 1;
    if (HWND button = GetDlgItem(m_hWnd, latched)) InvalidateRect(button, nullptr, FALSE);
  }
}

void CLumeraControl::ShowRadarButton() {
  if (!state_ || !InPlaceActive()) return;
  if (HWND radar = GetDlgItem(m_hWnd, kLumeraTabRadar)) ShowWindow(radar, state_->EnableRadar ? SW_SHOW : SW_HIDE);
}

void CLumeraControl::Layout(int) {
  if (!InPlaceActive()) return;
  for (const toolkit::ControlOwnerDrawEntry& row : owner_draw_rows()) {
    if (row.kind == toolkit::ODK_END) break;
    LayoutTabs(row.id);
  }
  LayoutPane();
}

void CLumeraControl::LayoutTabs(int32_t id) {
  const toolkit::ControlOwnerDrawEntry* row = OwnerDrawRow(id);
  if (!row || row->kind != toolkit::ODK_TABBUTTON || row->tab_position < 1 || row->tab_position > 8) return;
  HWND button = GetDlgItem(m_hWnd, id);
  if (!button) return;
  // Positions 1 to 4 and 5 to 8 each fill four rows, 22 pixels apart. Position 3 gives k = 2, top
  // 46 and width 70; position 6 gives k = 1, top 24 and width 80.
  const int k = (row->tab_position - 1) % 4;
  const int right = row->tab_position <= 4 ? 72 : 82;
  SetWindowPos(button, HWND{}, 2, 2 + 22 * k, right - 2, 21, kPlaceFlags);
}

void CLumeraControl::LayoutExpress() {
  if (!state_ || state_->m_nStandardControlHeight < 1 || state_->m_ExpressMode == 0 || !InPlaceActive()) return;
  HWND first = GetDlgItem(m_hWnd, kLumeraTabQuickSearch);
  if (!first) return;
  const int h = state_->m_nStandardControlHeight;
  // The quick button's top anchors the column. With top 2 and h = 20 the buttons land at 2, 23, 44
  // and 65.
  const int y = ChildRect(m_hWnd, first).top;
  int slot = 0;
  for (int32_t id : {kLumeraTabQuickSearch, kLumeraTabAdvanced, kLumeraTabResults, kLumeraTabRadar}) {
    if (HWND button = GetDlgItem(m_hWnd, id)) {
      const RECT r = ChildRect(m_hWnd, button);
      SetWindowPos(button, HWND{}, r.left, y + slot * (h + 1), r.right - r.left, h, kPlaceFlags);
    }
    // Counted even for an absent button, so its slot stays empty and those below keep their
    // places.
    ++slot;
  }
  ShowRadarButton();
}

void CLumeraControl::LayoutPane(RECT client) {
  const HWND window = CurrentPaneWindow();
  if (!window) return;
  // The left edge of 87 clears the widest buttons, which end at 82. A client area of 300 by 200
  // gives a pane at 87, 3 that is 210 wide and 197 high.
  SetWindowPos(window, HWND{}, 87, client.top + 3, client.right - 3 - 87, client.bottom - (client.top + 3),
               kPlaceFlags);
}

void CLumeraControl::LayoutPane() {
  if (!InPlaceActive()) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  LayoutPane(client);
}

// ---- Focus ----

bool CLumeraControl::FocusWindow(HWND window) {
  if (!window || !IsWindow(window)) return false;
  SetFocus(window);
  // The focus is read back because a window may pass it to a child, which counts as success, or
  // not take it at all.
  const HWND now = GetFocus();
  return now && (now == window || IsChild(window, now));
}

bool CLumeraControl::FocusCurrentPane(bool last) {
  FindPane* pane = PaneOfTab(current_tab_);
  if (!pane || !CurrentPaneWindow()) return false;
  toolkit::CPaneDialog& dialog = pane->Dialog();
  const HWND stop = last ? dialog.GetLastTabStop() : dialog.GetFirstTabStop();
  if (!stop) return false;
  dialog.MoveToTabStop(stop);
  return true;
}

void CLumeraControl::FocusFirst() {
  // Only while first_message_ is set does the pane's own field get the focus; otherwise the
  // control's first tab stop does.
  if (first_message_ && CurrentPaneWindow()) {
    HWND field{};
    switch (current_tab_) {
      case kLumeraTabQuickSearch:
        field = panes_.quick->GetInputBox();
        break;
      case kLumeraTabAdvanced:
        field = panes_.advanced->GetFirstField();
        break;
      default:
        field = PaneOfTab(current_tab_)->Dialog().GetFirstTabStop();
        break;
    }
    // A null or unwilling field falls through to the control's own first tab stop.
    if (FocusWindow(field)) return;
  }
  if (InPlaceActive()) FocusWindow(GetFirstTabStop());
}

// The pane's last tab stop is tried each time, without regard to first_message_.
void CLumeraControl::FocusLast() {
  if (CurrentPaneWindow() && FocusWindow(PaneOfTab(current_tab_)->Dialog().GetLastTabStop())) return;
  if (InPlaceActive()) FocusWindow(GetLastTabStop());
}

}  // namespace lumera
