#include <lumera/control/lumera_control.h>
#include <lumera/panes/results_pane.h>

#include "pane_colours.h"

namespace lumera {

CResultsPane::CResultsPane(CLumeraControl* control) : CPaneDialogImpl(control), control_(control) {}

void CResultsPane::SaveState(bool) {}
void CResultsPane::Refresh(bool) {}
void CResultsPane::SelectAllResults() {}

void CResultsPane::GoToResult(int, bool, bool, int* pbCanGoTo, int* pbCanTag) {
  if (pbCanGoTo) *pbCanGoTo = 0;
  if (pbCanTag) *pbCanTag = 0;
}

void CResultsPane::SetMapTagEditButton(bool on) { panes_detail::SetLatched(*this, 436, on); }

void CResultsPane::ApplyColours() {
  panes_detail::ApplyListColours(GetDlgItem(m_hWnd, 403), appearance_);
  panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, 444), appearance_);
}

}  // namespace lumera
