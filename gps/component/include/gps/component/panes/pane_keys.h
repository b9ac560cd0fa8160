// Focus and key helpers the GPS panes and their child dialogs share.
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

}  // namespace gps::component
