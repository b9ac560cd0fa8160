/*
 * Shows the results of the last search in a dialog: the list or a text saying that there are none,
 * a count line, and the controls for going to, tagging and paging. The list work lies in the base
 * class, which asks here for the hint, the sort field and the tab. Initialising the dialog fills
 * the list, and FinishFill then brings the count and the controls up to date. What is shown is
 * read from the control's shared ControlState. A fill or a search can end the pane, so Alive() is
 * asked before work on the window goes on.
 */
#include <lumera/component/value_checks.h>
#include <lumera/control/lumera_control.h>
#include <lumera/panes/results_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/text/format.h>
#include <wendle/richtext.h>

#include "pane_colours.h"

namespace lumera {

namespace {

constexpr int32_t kList = 403, kCount = 400, kFrame = 401, kSearchText = 402, kGoTo = 405, kNewSearch = 453,
                  kSelTag = 436, kClrTag = 438, kMapTags = 431, kSeparator = 443, kNoResults = 444;
constexpr uint32_t kStrNoQuickResults = 303, kStrNoAdvancedResults = 304, kStrNoNamedResults = 307,
                   kStrCountSpecial = 241, kStrCountNone = 249, kStrCountOne = 250, kStrCountMany = 251;

// The four paging ids must stay in this order: UpdatePagingButtons treats the first two as
// backward and the last two as forward.
const ResultListIds kIds{kList, 404, kGoTo, {406, 407, 408, 409}, kLumeraTabResults, kLumeraTabAdvanced};

// Anything outside 1 to 26 counts as no hint, so the result also fits the five bits below the tab
// in the go-to tag.
int32_t ValidHint(int32_t hint) { return hint >= 1 && hint <= 26 ? hint : 0; }

}  // namespace

CResultsPane::CResultsPane(CLumeraControl* control) : CResultListPaneImpl(control, control, kIds), control_(control) {}

CResultsPane::~CResultsPane() {
  // DestroyWindow sends WM_DESTROY at once, so the pane's own branch for it still runs while the
  // members exist.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

// ---- Operations of the control ----

void CResultsPane::SaveState(bool) {}

void CResultsPane::Refresh(bool bRefill) {
  const ControlState* s = state();
  if (!m_hWnd || !control_ || !s) return;
  CheckDlgButton(m_hWnd, kMapTags, s->AutoMapTagsState ? BST_CHECKED : BST_UNCHECKED);
  if (bRefill) FillResultList();
  if (Alive()) UpdateControls();
}

void CResultsPane::SelectAllResults() { SelectAllRows(); }

void CResultsPane::GoToResult(int index, bool bGoTo, bool bAct, int* pbCanGoTo, int* pbCanTag) {
  GoToResultAt(index, bGoTo, bAct, pbCanGoTo, pbCanTag);
}

void CResultsPane::SetMapTagEditButton(bool on) {
  panes_detail::SetLatched(*this, kSelTag, on);
  const ControlState* s = state();
  if (m_hWnd && !(s && s->m_bDisableAll)) EnableWindow(GetDlgItem(m_hWnd, kMapTags), TRUE);
}

// ---- Pane base ----

void CResultsPane::ApplyColours() {
  panes_detail::ApplyListColours(GetDlgItem(m_hWnd, kList), appearance_);
  panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, kNoResults), appearance_);
}

bool CResultsPane::OnEnter() {
  const HWND go_to = m_hWnd ? GetDlgItem(m_hWnd, kGoTo) : HWND{};
  // Enter acts like the go-to button, on the whole selection (-1), and so respects its disabled
  // state.
  if (go_to && IsWindowEnabled(go_to)) GoToOrTagSelection(-1, true, true, false, nullptr, nullptr);
  return true;
}

void CResultsPane::GetToolTipText(int32_t id, char* buffer, size_t capacity) {
  if (!ListToolTipText(id, buffer, capacity) && buffer && capacity) buffer[0] = '\0';
}

// ---- Result list ----

int32_t CResultsPane::CurrentHint() const {
  const ControlState* s = state();
  if (!s) return 0;
  if (s->m_TabOfLastResults == kLumeraTabQuickSearch) return ValidHint(s->m_CurrentSearchHintQS);
  if (s->m_TabOfLastResults == kLumeraTabAdvanced) return ValidHint(s->m_CurrentSearchHintAdv);
  return 0;
}
int32_t* CResultsPane::SortField() const {
  ControlState* s = state();
  return s ? &s->m_nCurrentSortFieldAdv : nullptr;
}
LumeraRect* CResultsPane::MbrTarget() const {
  ControlState* s = state();
  return s ? s->pMBRofCurrentResults : nullptr;
}
bool CResultsPane::ShowsResults() const {
  const ControlState* s = state();
  return s && s->m_CurResultCount > 0;
}
int32_t CResultsPane::RequeryTab() const {
  const ControlState* s = state();
  return s ? s->m_TabOfLastResults : kLumeraTabAdvanced;
}

void CResultsPane::OnFillHighlightsCleared() {
  if (!m_hWnd || !control_) return;
  SetDlgItemTextA(m_hWnd, kCount, "");
  SetDlgItemTextA(m_hWnd, kSearchText, control_->GetLastSearchText());
}

void CResultsPane::FinishFill() {
  UpdateResultCount();
  UpdateControls();
}

void CResultsPane::UpdateResultCount() {
  const ControlState* s = state();
  if (!m_hWnd || !control_ || !s) return;
  const CString tab = control_->GetLastResultsTabText();
  if (tab.IsEmpty()) return;
  const int32_t n = s->m_CurResultCount;
  std::string text;
  // The order of the cases counts: no results comes before the special hints, and those before the
  // plain counts, so a single result of a special hint gets the special text.
  if (n == 0)
    text = plat::format(LumeraControlString(kStrCountNone).c_str(), static_cast<const char*>(tab));
  else if (IsSpecialHint(CurrentHint()))
    text = plat::format(LumeraControlString(kStrCountSpecial).c_str(), static_cast<const char*>(tab));
  else if (n == 1)
    text = plat::format(LumeraControlString(kStrCountOne).c_str(), static_cast<const char*>(tab));
  else
    text = plat::format(LumeraControlString(kStrCountMany).c_str(), static_cast<const char*>(GroupedNumber(n)),
                        static_cast<const char*>(tab));
  SetDlgItemTextA(m_hWnd, kCount, text.c_str());
}

void CResultsPane::ShowNoResultsText() {
  const ControlState* s = state();
  if (!m_hWnd || !s) return;
  std::string text;
  if (s->m_TabOfLastResults == kLumeraTabQuickSearch) {
    text = LumeraControlString(kStrNoQuickResults);
  } else if (s->m_TabOfLastResults == kLumeraTabAdvanced) {
    std::string name;
    if (const LumeraAdvOption* option = s->m_CurrentSearchAdvOption) {
      name = static_cast<const char*>(option->name);
      // An option "B" under a parent "A" reads "A within B"; a parent with an empty name is left
      // out.
      if (option->parent && !option->parent->name.IsEmpty())
        name = std::string(static_cast<const char*>(option->parent->name)) + " within " + name;
    }
    text = name.empty() ? LumeraControlString(kStrNoAdvancedResults)
                        : plat::format(LumeraControlString(kStrNoNamedResults).c_str(), name.c_str());
  }
  const HWND rich = GetDlgItem(m_hWnd, kNoResults);
  WDLSetRichTextFromMarkup(rich, text.c_str());
  // The text and the list swap places on the count, so that one is shown and the other hidden. The
  // text is set even while it stays hidden.
  ShowWindow(rich, s->m_CurResultCount == 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kList), s->m_CurResultCount == 0 ? SW_HIDE : SW_SHOW);
}

void CResultsPane::UpdateControls() {
  const ControlState* s = state();
  if (!m_hWnd || !s) return;
  ShowNoResultsText();
  const bool enabled = s->m_bDisableAll == 0;
  // First the common state for the whole set, then the exceptions: the control updates the tag
  // buttons, a list without rows is disabled, and the go-to button follows the selection. Run
  // earlier, those would be overwritten here.
  for (int32_t id : {kList, kCount, kFrame, kSearchText, kSelTag, kClrTag, kGoTo, kMapTags, kNewSearch, 406, 407, 408,
                     409})
    EnableWindow(GetDlgItem(m_hWnd, id), enabled);
  if (control_) control_->UpdateMapTagButtons(m_hWnd, kLumeraTabResults);
  if (!Alive()) return;
  EnableWindow(GetDlgItem(m_hWnd, kList), RowCount() > 0 && enabled);
  UpdateGoToButton();
}

void CResultsPane::UpdateGoToButton() {
  const ControlState* s = state();
  UpdateGoToState(s && s->m_bDisableAll == 0);
}

// ---- Layout ----

void CResultsPane::LayoutPane() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int h = client.bottom;
  int x0 = 0;
  if (const HWND separator = GetDlgItem(m_hWnd, kSeparator)) {
    const RECT r = ChildRectIn(m_hWnd, separator);
    SetWindowPos(separator, HWND{}, r.left, r.top, r.right - r.left, h, SWP_NOZORDER | SWP_NOACTIVATE);
    x0 = r.right + 1;
  }
  if (const HWND rich = GetDlgItem(m_hWnd, kNoResults))
    SetWindowPos(rich, HWND{}, x0, 0, client.right - x0, h, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowNoResultsText();
  // Comes last, since it can run a search through UpdateListVisibility.
  LayoutListAndPaging(h, client.right, 2, kGoTo);
}

// ---- Messages ----

void CResultsPane::OnInitDialog() {
  SendMessageA(m_hWnd, DM_SETDEFID, kGoTo, 0);
  // The list is set up before Refresh fills it; the focus comes last and only if the pane outlived
  // the fill.
  InitList();
  Refresh(true);
  if (Alive()) ::SetFocus(GetDlgItem(m_hWnd, kList));
}

void CResultsPane::OnCommand(int32_t id) {
  ControlState* s = state();
  if (!control_ || !s) return;
  switch (id) {
    case kMapTags:
      OnMapTagsCheck();
      break;
    case kSelTag:
      ToggleMapTagEditMode();
      break;
    case kClrTag:
      control_->DeleteMapTags();
      if (Alive()) UpdateControls();
      break;
    case kNewSearch:
      control_->SelectSubtab(kLumeraTabAdvanced);
      break;
    default:
      break;
  }
}

BOOL CResultsPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (map_id == 0) {
    switch (msg) {
      case WM_INITDIALOG:
        // The base sees the message first, then the pane fills itself. FALSE tells the dialog
        // manager to leave the focus where OnInitDialog put it.
        CResultListPaneImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
        OnInitDialog();
        result = FALSE;
        return TRUE;
      case WM_DESTROY:
        // WM_DESTROY reaches the dialog before its child windows go, so the list can still be
        // emptied here. The message then goes on to the base.
        KillTimer(m_hWnd, kDeferredUpdateTimer);
        ClearResultList();
        icons_.Empty();
        break;
      case WM_COMMAND: {
        const auto id = static_cast<int32_t>(LOWORD(w));
        // BN_CLICKED is 0, as is the high word of a menu command, so a non-zero `l` is needed to
        // tell a click on a control. Other ids, the go-to button's among them, go to the base.
        if (l && HIWORD(w) == BN_CLICKED &&
            (id == kMapTags || id == kSelTag || id == kClrTag || id == kNewSearch)) {
          OnCommand(id);
          result = 0;
          return TRUE;
        }
        break;
      }
      case toolkit::WMX_HOOK_CHAR:
        result = 0;  // characters typed in the pane are not passed on
        return TRUE;
      default:
        break;
    }
  }
  return CResultListPaneImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace lumera
