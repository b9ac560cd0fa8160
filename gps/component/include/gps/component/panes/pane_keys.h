// Focus, key and message helpers the GPS panes and their child dialogs share.
#pragma once

#include <toolkit/pane_dialog.h>

namespace gps::component {

// Moves the focus to the pane's last enabled, visible Tab-order control; false when there is none.
inline bool FocusLastTabStop(toolkit::CPaneDialog& pane) {
  if (!pane.m_hWnd) return false;
  HWND last = pane.GetLastTabStop();
  if (!last) return false;
  pane.MoveToTabStop(last);
  return true;
}

// The hook policy of a GPS pane: the navigation keys of its own children (not those of a child dialog's
// controls, which that dialog's hook takes).
inline bool ForwardOwnChildKeys(toolkit::CPaneDialog& pane, MSG& msg) {
  if (!pane.m_hWnd || GetParent(msg.hwnd) != pane.m_hWnd) return false;
  return pane.ForwardNavigationKeys(msg);
}

// The first cases of a GPS pane's message map 0: WM_INITDIALOG runs the pane base, then `set_up`, and
// answers FALSE; WM_TIMER of `timer` while `running` calls `tick`. True when the message was handled.
template <typename SetUp, typename Tick>
bool HandleSetUpAndTimer(toolkit::CPaneDialog& pane, HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                         UINT_PTR timer, bool running, SetUp set_up, Tick tick) {
  if (msg == WM_INITDIALOG) {
    pane.toolkit::CPaneDialog::ProcessWindowMessage(hwnd, msg, w, l, result, 0);
    set_up();
    result = FALSE;
    return true;
  }
  if (msg == WM_TIMER && w == timer && running) {
    tick();
    result = 0;
    return true;
  }
  return false;
}

}  // namespace gps::component
