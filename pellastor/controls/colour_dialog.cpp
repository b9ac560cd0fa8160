// The colour dialog base: the private colour and tooltip messages and the children's colours.
#include <pellastor/controls/colour_dialog.h>

#include <plat/win/gdi.h>

namespace pellastor {

// Gives a dialog and its child controls their colours and tooltips, both steered by private
// messages. Colour messages change m_colors and repaint; the children then pick up the new values
// when they ask for their colours through WM_CTLCOLOR messages. The tooltip window is made in
// OnInitDialog, and tooltip messages that come before that, or after its creation failed, do
// nothing.
CDColorDlg::CDColorDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) { m_colors.SetDialogDefaults(); }

void CDColorDlg::SetState(int32_t state) {
  m_nState = state;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

BOOL CDColorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_toolTip.Create(this)) {
    // Setting a maximum width is what allows a tooltip to show more than one line.
    m_toolTip.SetMaxTipWidth(32767);
    m_toolTip.SetDelayTime(TTDT_AUTOPOP, 10000);
  }
  // FALSE tells the dialog manager not to set the focus itself.
  return FALSE;
}

LRESULT CDColorDlg::OnCtlColor(UINT msg, LRESULT dialogAnswer, WPARAM dc) {
  HDC hdc = HDC::from_u32(static_cast<uint32_t>(dc));
  int background;
  switch (msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: background = kListBox; break;
    case WM_CTLCOLORBTN:
    // State 1 switches static and button backgrounds to the selected colour; other states use the
    // normal one.
    case WM_CTLCOLORSTATIC: background = m_nState == 1 ? kDlgSelected : kDlgNormal; break;
    default: return dialogAnswer;
  }
  SetTextColor(hdc, m_colors.colours[kText]);
  SetBkColor(hdc, m_colors.colours[background]);
  // The brush stays owned by m_colors or its lender; the control that asked must not delete it.
  return static_cast<LRESULT>(m_colors.brushes[background].to_u32());
}

LRESULT CDColorDlg::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    // The dialog's own answer is worked out first, and OnCtlColor then replaces its colours and
    // brush.
    case WM_CTLCOLORSTATIC: return OnCtlColor(msg, CDialog::WindowProc(msg, w, l), w);
    case WM_MOUSEMOVE:
      if (m_toolTip.GetSafeHwnd()) {
        MSG m = *GetCurrentMessage();
        m_toolTip.RelayEvent(&m);
      }
      break;
    case WMX_SETDLGCOLOR:
      m_colors.SetColour(kDlgNormal, static_cast<COLORREF>(w));
      // Both slots take the same colour, so a change of state does not show until they are set
      // apart again.
      m_colors.SetColour(kDlgSelected, static_cast<COLORREF>(w));
      Invalidate(TRUE);
      return 1;
    case WMX_SETTEXTCOLOR:
      m_colors.SetColour(kText, static_cast<COLORREF>(w));
      Invalidate(TRUE);
      return 1;
    case WMX_SETCOLORS:
      if (auto* record = reinterpret_cast<const DlgColorSet*>(w)) {
        // A nonzero l borrows the sender's brushes instead of making new ones, so the sender must
        // keep them alive while this dialog uses them.
        m_colors.Apply(*record, l != 0);
        Invalidate(TRUE);
      }
      return 1;
    case WMX_RELAYTOOLTIP:
      if (l && m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(reinterpret_cast<MSG*>(l));
      return 1;
    case WMX_ADDTOOLTIP:
      if (auto* child = reinterpret_cast<CWnd*>(l); child && m_toolTip.GetSafeHwnd()) {
        // The text is this module's string (the tooltip would look in its own window's instance).
        CString text;
        text.LoadString(static_cast<UINT>(w));
        // An earlier tool for the same child is removed first, so adding twice replaces the text.
        m_toolTip.DelTool(child);
        m_toolTip.AddTool(child, static_cast<const char*>(text));
      }
      return 1;
    case WMX_REMOVETOOLTIP:
      if (auto* child = reinterpret_cast<CWnd*>(l); child && m_toolTip.GetSafeHwnd()) m_toolTip.DelTool(child);
      return 1;
    default: break;
  }
  return CDialog::WindowProc(msg, w, l);
}

}  // namespace pellastor
