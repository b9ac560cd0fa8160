#include <lumera/control/lumera_control.h>
#include <lumera/panes/quick_search_pane.h>

#include "pane_colours.h"

namespace lumera {

CQuickSearchPane::CQuickSearchPane(CLumeraControl* control) : CPaneDialogImpl(control), control_(control) {}

void CQuickSearchPane::SaveState(bool) {}
void CQuickSearchPane::Refresh(bool) {}
void CQuickSearchPane::SetSearchText(const CString&) {}
void CQuickSearchPane::SelectAllResults() {}

void CQuickSearchPane::GoToResult(int, bool, bool, int* pbCanGoTo, int* pbCanTag) {
  if (pbCanGoTo) *pbCanGoTo = 0;
  if (pbCanTag) *pbCanTag = 0;
}

HWND CQuickSearchPane::GetInputBox() { return m_hWnd ? GetDlgItem(m_hWnd, 435) : HWND{}; }

void CQuickSearchPane::SetMapTagEditButton(bool on) { panes_detail::SetLatched(*this, 436, on); }

void CQuickSearchPane::ApplyColours() {
  panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, 434), appearance_);
  panes_detail::ApplyListColours(GetDlgItem(m_hWnd, 445), appearance_);
}

bool CQuickSearchPane::IsSpecialChild(HWND child) { return child && GetDlgCtrlID(child) == 435; }

}  // namespace lumera
