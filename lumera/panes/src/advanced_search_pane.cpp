#include <lumera/control/lumera_control.h>
#include <lumera/panes/advanced_search_pane.h>

#include "pane_colours.h"

namespace lumera {

CAdvancedSearchPane::CAdvancedSearchPane(CLumeraControl* control) : CPaneDialogImpl(control), control_(control) {}

void CAdvancedSearchPane::SaveState() {}
void CAdvancedSearchPane::Refresh() {}
void CAdvancedSearchPane::SearchWithOption(LumeraAdvOption*, const CString&) {}
void CAdvancedSearchPane::TakeOverQuickSearch(bool) {}

HWND CAdvancedSearchPane::GetFirstField() { return m_hWnd ? GetDlgItem(m_hWnd, 415) : HWND{}; }

void CAdvancedSearchPane::SetMapTagEditButton(bool on) { panes_detail::SetLatched(*this, 436, on); }

void CAdvancedSearchPane::ApplyColours() { panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, 414), appearance_); }

bool CAdvancedSearchPane::IsSpecialChild(HWND child) {
  if (!child) return false;
  switch (GetDlgCtrlID(child)) {
    case 415:
    case 421:
    case 423:
    case 424:
    case 425:
      return true;
    default:
      return false;
  }
}

}  // namespace lumera
