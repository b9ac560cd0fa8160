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
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && m_toolTip.GetSafeHwnd()) {
    MSG m = *GetCurrentMessage();
    m_toolTip.RelayEvent(&m);
  }
  return CButton::WindowProc(msg, w, l);
}

}  // namespace pellastor
