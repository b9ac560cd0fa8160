// A push button with its own tooltip ("GPS Track"): the first tip text creates the tooltip, later ones
// change the text; while the tooltip exists every mouse message of the button is relayed to it.
#pragma once

#include <plat/win/wrappers.h>

namespace pellastor {

class CToolTipButton : public CButton {
 public:
  void SetToolTipText(LPCSTR text);
  HWND ToolTipWindow() const { return m_toolTip.GetSafeHwnd(); }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  CToolTipCtrl m_toolTip;
};

}  // namespace pellastor
