// CLumeraControl: the search text of the component, RunSearch and the pane requests around a search.
#include <lumera/component/value_checks.h>
#include <lumera/control/lumera_control.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <plat/win/wrappers.h>

#include <algorithm>
#include <cstring>

#include "control_guard.h"

namespace lumera {

namespace {

// Carries a search from text to shown results. SearchText hands a text to the quick or advanced
// pane; RunSearch picks RunQuickSearch or RunAdvancedSearch, which send commands to the component,
// read the outcome back from state_ and return a tab id. Commands and tab switches can run code
// that changes the control, so guard.lost() is asked after them and a true answer ends the method
// before it touches members again.
bool ValidHint(int32_t hint) { return IsValidHintIndex(hint, true); }

}  // namespace

// An index of 0 in p2 means quick search, so entry 0 of the advanced options cannot be reached
// here. Refusals clear result and return E_FAIL before any tab is switched.
HRESULT CLumeraControl::SearchText(const VARIANT& p1, const VARIANT& p2, VARIANT* result) {
  Guard guard(*this);
  const CString text = TextParam(p1);
  if (text.IsEmpty()) {
    if (result) VariantClear(result);
    return E_FAIL;
  }
  const int32_t index = IntParam(p2);
  bool quick = index == 0;
  if (quick) {
    SelectSubtab(kLumeraTabQuickSearch);
    if (guard.lost() || !panes_.quick) return S_OK;
    panes_.quick->SetSearchText(text);
  } else {
    LumeraAdvOption* option = nullptr;
    // The option is looked up before the switch, so a refused index leaves the tab alone. With
    // four options, 3 is the last accepted index; -1, 4 and a null entry all fail.
    if (state_ && state_->pAdvOptions && index > 0 && static_cast<size_t>(index) < state_->pAdvOptions->size())
      option = (*state_->pAdvOptions)[static_cast<size_t>(index)].get();
    if (!option) {
      if (result) VariantClear(result);
      return E_FAIL;
    }
    SelectSubtab(kLumeraTabAdvanced);
    if (guard.lost() || !panes_.advanced) return S_OK;
    panes_.advanced->SearchWithOption(option, text);
  }
  // result is also an input: it must arrive as VT_I4 and lead to room for four uint32_t. With
  // another type the search still counts as S_OK and nothing is written.
  if (guard.lost() || !result || result->vt != VT_I4) return S_OK;
  auto* out = reinterpret_cast<uint32_t*>(plat::VariantPtr(*result));
  if (!out) return S_OK;
  // Zeroing first means the caller reads 0, 0, 0, 0 when there is no state or no rectangle.
  std::fill(out, out + 4, 0u);
  const LumeraRect* source = nullptr;
  if (state_) source = quick ? state_->pMBRofCurrentQuicksearchResults : state_->pMBRofCurrentResults;
  if (source) {
    out[0] = source->x1;
    out[1] = source->y1;
    out[2] = source->x2;
    out[3] = source->y2;
  }
  return S_OK;
}

// flag reaches the quick and results panes only. On another tab, such as radar, just the buttons
// are brought up to date.
void CLumeraControl::RefreshCurrentPane(bool flag) {
  Guard guard(*this);
  EnableTabButtons();
  if (!state_) return;
  switch (current_tab_) {
    case kLumeraTabQuickSearch:
      if (panes_.quick) panes_.quick->Refresh(flag);
      break;
    case kLumeraTabAdvanced:
      if (panes_.advanced) panes_.advanced->Refresh();
      break;
    case kLumeraTabResults:
      if (panes_.results) panes_.results->Refresh(flag);
      break;
    default:
      break;
  }
}

// A quick search shows its results on its own tab, so only quick == false leads to the results
// tab.
void CLumeraControl::ShowSearchOrResults(bool quick) {
  SelectSubtab(quick ? kLumeraTabQuickSearch : kLumeraTabResults);
}

void CLumeraControl::GoToResultInPane(bool quick, int index) {
  Guard guard(*this);
  ShowSearchOrResults(quick);
  if (guard.lost()) return;
  if (quick) {
    if (panes_.quick) panes_.quick->GoToResult(index, true, true, nullptr, nullptr);
  } else if (panes_.results) {
    panes_.results->GoToResult(index, true, true, nullptr, nullptr);
  }
}

void CLumeraControl::TakeOverInAdvanced(bool flag) {
  Guard guard(*this);
  SelectSubtab(kLumeraTabAdvanced);
  if (!guard.lost() && panes_.advanced) panes_.advanced->TakeOverQuickSearch(flag);
}

// The pane is chosen by the argument, not by current_tab_, so a pane that is not showing can be
// set too.
void CLumeraControl::SetPaneMapTagEditButton(int32_t tab, bool on) {
  switch (tab) {
    case kLumeraTabQuickSearch:
      if (panes_.quick) panes_.quick->SetMapTagEditButton(on);
      break;
    case kLumeraTabAdvanced:
      if (panes_.advanced) panes_.advanced->SetMapTagEditButton(on);
      break;
    case kLumeraTabResults:
      if (panes_.results) panes_.results->SetMapTagEditButton(on);
      break;
    default:
      break;
  }
}

int32_t CLumeraControl::RunSearch(int32_t tab, bool) {
  if (!state_) return tab;
  Guard guard(*this);
  CWaitCursor wait;
  // Selecting the results tab once gives its pane a chance to create its window before the search.
  // SelectSubtab overwrites current_tab_, hence the saved value for the way back.
  if (state_->NumResultsPerPage == 0) {
    const int32_t former = current_tab_;
    SelectSubtab(kLumeraTabResults);
    if (guard.lost()) return tab;
    SelectSubtab(former);
    if (guard.lost()) return tab;
  }
  if (tab == kLumeraTabQuickSearch) return RunQuickSearch(guard);
  if (tab == kLumeraTabAdvanced) return RunAdvancedSearch(guard);
  return tab;
}

// Needs a non-null state_, which RunSearch has checked. The order is clear, parse, run, refresh,
// then judge; the quick tab is returned unless the search is handed to the advanced pane.
int32_t CLumeraControl::RunQuickSearch(Guard& guard) {
  int32_t result_tab = kLumeraTabQuickSearch;
  // Zeroed before the commands, so a nonzero value at the hand-over decision below was set during
  // this run.
  state_->m_CurrentQSSearchAttempted = 0;
  state_->m_TabOfLastResults = kLumeraTabQuickSearch;
  SendComponentMessage(LCMD_CLEAR_RESULTS);
  if (guard.lost()) return result_tab;
  VARIANT parsed;
  VariantInit(&parsed);
  SendComponentMessage(LCMD_PARSE_QUICKSEARCH, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &parsed);
  const CString parse_text = TextParam(parsed);
  // The text is copied out first because clearing frees the variant's string. Clearing ahead of
  // the guard test keeps the early return from leaking it.
  VariantClear(&parsed);
  if (guard.lost()) return result_tab;
  bool ok = ValidHint(state_->m_CurrentSearchHintQS) && state_->m_CurrentSearchHintQSReliable != 0;
  if (ok) {
    VARIANT ran;
    VariantInit(&ran);
    SendComponentMessage(LCMD_RUN_QUICKSEARCH, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ran);
    // An unanswered command leaves ran at VT_EMPTY, which counts as a failed search.
    ok = ran.vt == VT_I4 || ran.vt == VT_BOOL ? IntParam(ran) != 0 : false;
    VariantClear(&ran);
  } else if (!parse_text.IsEmpty()) {
    VARIANT text, style;
    VariantInit(&text);
    VariantInit(&style);
    plat::SetVariantBstr(text, plat::bstr_from_cp1252(static_cast<const char*>(parse_text)));
    plat::SetVariantI4(style, kBoxWarning);
    SendComponentMessage(LCMD_MESSAGE_BOX, &text, &style);
    VariantClear(&text);
  }
  if (guard.lost()) return result_tab;
  RefreshCurrentPane(false);
  if (guard.lost()) return result_tab;
  ClearSortFlags();
  if (char* buffer = state_->m_strInputDisplayForLastResults) {
    buffer[0] = '\0';
    const LumeraSearchTexts* texts = state_->pSearchForText;
    if (texts && !texts->quickSearch.empty()) {
      const CString& last = texts->quickSearch.back();
      // The copy is cut to the buffer size less one so that the terminator fits. The buffer was
      // emptied above, so without a quick search text no older text stays.
      const size_t length = std::min(static_cast<size_t>(last.GetLength()), kInputDisplayBufferSize - 1);
      std::memcpy(buffer, static_cast<const char*>(last), length);
      buffer[length] = '\0';
    }
  }
  // The hint is read again because the commands since the first test may have changed it.
  const bool found = ok && ValidHint(state_->m_CurrentSearchHintQS);
  // Asked even when found is false, since the hand-over flag below depends on it as well.
  const bool success = TestQuickSearchSuccess();
  if (guard.lost()) return result_tab;
  if (found && success) {
    ShowSearchOrResults(true);
    if (guard.lost()) return result_tab;
    RefreshCurrentPane(true);
    if (guard.lost()) return result_tab;
    const int32_t index = GetQuickSearchValue();
    if (guard.lost()) return result_tab;
    if (index >= 0) GoToResultInPane(true, index);
  } else if (ValidHint(state_->m_CurrentSearchHintQS)) {
    result_tab = kLumeraTabAdvanced;
    // True only for a search that was attempted, failed the success test and still has results:
    // attempted 1, no success and a count of 3 give true, a count of 0 gives false.
    const bool flag = state_->m_CurrentQSSearchAttempted != 0 && !success && state_->m_CurResultCount >= 1;
    TakeOverInAdvanced(flag);
  } else {
    const std::string message = LumeraControlString(kStrQuickSearchNotUnderstood);
    VARIANT text, style;
    VariantInit(&text);
    VariantInit(&style);
    // An empty message leaves text at VT_EMPTY; the box is requested all the same.
    if (!message.empty()) plat::SetVariantBstr(text, plat::bstr_from_cp1252(message));
    plat::SetVariantI4(style, kBoxWarning);
    SendComponentMessage(LCMD_MESSAGE_BOX, &text, &style);
    VariantClear(&text);
  }
  return result_tab;
}

// Unlike the quick search, this needs only a valid hint, with no reliability flag. The results tab
// is returned only when the component reports a hit.
int32_t CLumeraControl::RunAdvancedSearch(Guard& guard) {
  int32_t result_tab = kLumeraTabAdvanced;
  state_->m_TabOfLastResults = kLumeraTabAdvanced;
  SendComponentMessage(LCMD_CLEAR_RESULTS);
  if (guard.lost()) return result_tab;
  bool found = false;
  if (ValidHint(state_->m_CurrentSearchHintAdv)) {
    VARIANT ran;
    VariantInit(&ran);
    SendComponentMessage(LCMD_RUN_ADVANCED_SEARCH, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ran);
    found = ran.vt == VT_I4 || ran.vt == VT_BOOL ? IntParam(ran) != 0 : false;
    VariantClear(&ran);
    if (guard.lost()) return result_tab;
  }
  state_->m_bSuppressNamePreview = 1;
  RefreshCurrentPane(false);
  if (guard.lost()) return result_tab;
  ClearSortFlags();
  // RefreshCurrentPane reached only the pane of the current tab; this call addresses the advanced
  // pane whichever tab is current. The suppress flag stays up across both refreshes.
  if (panes_.advanced) panes_.advanced->Refresh();
  if (guard.lost()) return result_tab;
  state_->m_bSuppressNamePreview = 0;
  if (found) {
    result_tab = kLumeraTabResults;
    ShowSearchOrResults(false);
    if (guard.lost()) return result_tab;
    const int32_t index = GetQuickSearchValue();
    if (guard.lost()) return result_tab;
    // A negative index means there is no result to go to, so the results tab is shown without a
    // jump.
    if (index >= 0) GoToResultInPane(false, index);
  }
  return result_tab;
}

}  // namespace lumera
