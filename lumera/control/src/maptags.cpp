// CLumeraControl: the MapTag buttons of the panes, deleting and adding MapTags.
#include <lumera/control/lumera_control.h>

#include "control_guard.h"

namespace lumera {

// Deletes and adds MapTags by sending commands to the component, and keeps the MapTag buttons of a
// pane in step with the state. The component may pump messages before it answers, so a Guard is
// held across each command and the follow-up steps are dropped once it is lost. Deleting and
// adding end in RefreshCurrentPane, so the pane shows the new set. UpdateMapTagButtons has the
// counts brought up to date first and reads them from the state afterwards.
void CLumeraControl::DeleteMapTags() {
  if (!state_) return;
  Guard guard(*this);
  // A Guard taken without a component cannot report one as lost, so this is remembered separately:
  // with no component nothing was sent and there is nothing to refresh.
  const bool had_component = static_cast<bool>(component_);
  if (state_->MapTagEditMode != 0 && state_->MapTagSelectedCount > 0) {
    SendComponentMessage(LCMD_DELETE_SELECTED_MAPTAGS);
  } else {
    // Only the answer 1 goes on. The guard is tested even then, since the control may have changed
    // while the question was open.
    if (ConfirmDeleteAllMapTags() != 1 || guard.lost()) return;
    SendComponentMessage(LCMD_DELETE_ALL_MAPTAGS);
  }
  if (had_component && !guard.lost()) RefreshCurrentPane(false);
}

void CLumeraControl::UpdateMapTagButtons(HWND pane_window, int32_t tab) {
  if (!pane_window || !IsWindow(pane_window)) return;
  Guard guard(*this);
  SendComponentMessage(LCMD_UPDATE_MAPTAG_COUNTS);
  // The pane's window is tested apart from the guard: a tab switch destroys it while the control
  // itself stays intact.
  if (guard.lost() || !IsWindow(pane_window)) return;
  const int32_t count = state_ ? state_->MapTagCount : 0;
  const int32_t selected = state_ ? state_->MapTagSelectedCount : 0;
  const bool edit = state_ && state_->MapTagEditMode != 0;
  // The old value is put back instead of 0, so a nested call does not end the busy period of the
  // outer one.
  const int32_t old_busy = maptag_busy_;
  maptag_busy_ = 1;
  SetPaneMapTagEditButton(tab, edit);
  maptag_busy_ = old_busy;
  if (!IsWindow(pane_window)) return;
  const bool automatic = SendMessageA(GetDlgItem(pane_window, 431), BM_GETCHECK, 0, 0) == BST_CHECKED;
  const bool usable = state_ && state_->m_bDisableAll == 0;
  // In edit mode with that option set, five tags and none selected leave button 438 disabled;
  // selecting one lifts this condition.
  const bool del_needs_selection = edit && state_ && state_->m_DelTagInEditModeOnlyIfSelected != 0 && selected < 1;
  if (HWND select = GetDlgItem(pane_window, 436)) EnableWindow(select, usable && count > 0 && automatic);
  if (HWND clear = GetDlgItem(pane_window, 438))
    EnableWindow(clear, usable && count >= 1 && automatic && !del_needs_selection);
  if (state_ && state_->m_ExpressMode != 0) {
    if (HWND select = GetDlgItem(pane_window, 436)) ShowWindow(select, SW_HIDE);
    if (HWND clear = GetDlgItem(pane_window, 438)) ShowWindow(clear, SW_HIDE);
  }
}

void CLumeraControl::AddMapTag(int32_t a, const PackedPoint* point, int32_t b, int32_t c, int32_t d, int32_t* out) {
  // Zeroed before the early returns, so the caller reads 0 when nothing was sent.
  if (out) *out = 0;
  if (a == 0) return;
  SendAddMapTag([a](VARIANT& v) { plat::SetVariantI4(v, a); }, point, b, c, d, out);
}

void CLumeraControl::AddMapTag(IUnknown* item, const PackedPoint* point, int32_t type, int32_t forced, int32_t query,
                               int32_t* out) {
  if (out) *out = 0;
  if (!item) return;
  SendAddMapTag([item](VARIANT& v) { plat::SetVariantPtr(v, item); }, point, type, forced, query, out);
}

void CLumeraControl::SendAddMapTag(const std::function<void(VARIANT&)>& first, const PackedPoint* point, int32_t b,
                                   int32_t c, int32_t d, int32_t* out) {
  if (!point || !IsPackedPointInWorld(*point)) return;
  Guard guard(*this);
  VARIANT va, vpoint, vb, vc, vd, vout;
  for (VARIANT* v : {&va, &vpoint, &vb, &vc, &vd, &vout}) VariantInit(v);
  // The callback fills the only parameter in which the two AddMapTag forms differ.
  first(va);
  plat::SetVariantPtr(vpoint, point);
  plat::SetVariantI4(vb, b);
  plat::SetVariantI4(vc, c);
  plat::SetVariantI4(vd, d);
  // point and out travel as bare pointers, so both must stay valid until the command returns.
  plat::SetVariantPtr(vout, out);
  SendComponentMessage(LCMD_ADD_MAPTAG, &va, &vpoint, &vb, &vc, &vd, &vout);
  if (!guard.lost()) RefreshCurrentPane(false);
}

}  // namespace lumera
