#include <lumera/control/lumera_control.h>
#include <lumera/panes/radar_pane.h>

#include "pane_colours.h"

namespace lumera {

CRadarPane::CRadarPane(CLumeraControl* control) : CPaneDialogImpl(control), control_(control) {}

void CRadarPane::SaveState() {}
void CRadarPane::UpdateControls() {}
void CRadarPane::RunSearch() {}
void CRadarPane::BeginSearch(int32_t) {}
void CRadarPane::ClearSearch() {}

void CRadarPane::AddFoundItem(const CString&, int32_t, int* interrupted) {
  if (interrupted) *interrupted = 0;
}

void CRadarPane::FinishSearch() {}

void CRadarPane::ApplyColours() {
  panes_detail::ApplyListColours(GetDlgItem(m_hWnd, 308), appearance_);
  panes_detail::ApplyListColours(GetDlgItem(m_hWnd, 462), appearance_);
  panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, 465), appearance_);
  panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, 475), appearance_);
}

bool CRadarPane::UseControlColorForStatic(HWND child) { return child && GetDlgCtrlID(child) == 470; }

}  // namespace lumera
