// The push button with its own tooltip.
#include <pellastor/controls/tooltip_button.h>

namespace pellastor {

void CToolTipButton::SetToolTipText(LPCSTR text) {
  if (!text || !GetSafeHwnd()) return;
  if (!m_toolTip.GetSafeHwnd()) {
    if (!m_toolTip.Create(this, TTS_ALWAYSTIP)) return;
    m_toolTip.AddTool(this, text);
    m_toolTip.Activate(TRUE);
    return;
  }
  m_toolTip.UpdateTipText(text, this);
}

LRESULT CToolTipButton::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  // The tooltip is the button's: it goes with the button's window (a popup made for a child window would
  // otherwise outlive it).
  if (msg == WM_DESTROY && m_toolTip.GetSafeHwnd()) m_toolTip.DestroyWindow();
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && m_toolTip.GetSafeHwnd()) {
    MSG m = *GetCurrentMessage();
    m_toolTip.RelayEvent(&m);
  }
  return CButton::WindowProc(msg, w, l);
}

}  // namespace pellastor
