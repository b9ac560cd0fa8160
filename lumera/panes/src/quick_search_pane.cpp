/*
 * Runs the quick search pane: an input combo box with a history, a result list that trades places
 * with an example text, and the map-tag buttons. Text from the keyboard, the Search button or the
 * control ends in SubmitSearch, which stores it in the shared ControlState history and then has
 * the control run the search. The Search button's enabled state doubles as the test for usable
 * input, so UpdateControls must run after the text changes and before a submit. Calls into the
 * control may end the pane, hence the Alive() tests after them.
 */
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/panes/quick_search_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/text/format.h>
#include <wendle/richtext.h>
#include <wendle/wendle.h>

#include "pane_colours.h"

namespace lumera {

namespace {

constexpr int32_t kInput = 435, kSelTag = 436, kClrTag = 438, kMapTags = 431, kSearch = 433, kGoTo = 452,
                  kExample = 434, kLabel = 432, kSeparator = 443, kList = 445;
constexpr uint32_t kStrExampleUs = 237, kStrExample = 321, kStrSampleDegrees = 323, kStrSampleUtm = 324,
                   kStrSampleStatePlane = 325, kStrSampleMgrs = 326;
constexpr int kInputCapacity = 2056;

const ResultListIds kIds{kList, 446, kGoTo, {447, 448, 449, 450}, kLumeraTabQuickSearch, kLumeraTabQuickSearch};

// The prompt is put into the input box as ordinary window text, so code that reads the box
// compares with this string to tell the prompt from a query.
CString Placeholder() { return CString(LumeraControlString(kStrTypePlacePrompt)); }

}  // namespace

CQuickSearchPane::CQuickSearchPane(CLumeraControl* control)
    : CResultListPaneImpl(control, control, kIds), control_(control) {}

CQuickSearchPane::~CQuickSearchPane() {
  // Destroying the window here, and not in a base destructor, lets WM_DESTROY still reach this
  // class's OnDestroy, which saves the input through control_. The control must therefore still
  // exist.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

// ---- Operations of the control ----

void CQuickSearchPane::SaveState(bool bClosing) {
  if (!m_hWnd || !control_ || !control_->component() || !control_->GetFramework()) return;
  const HWND search = GetDlgItem(m_hWnd, kSearch);
  // A disabled Search button means the box is empty, holds the prompt or the pane is locked, so
  // there is nothing to store. On closing, the text is stored but the combo box is not refilled.
  if (search && IsWindowEnabled(search)) SaveInputToHistory(!bClosing, false, true);
}

void CQuickSearchPane::Refresh(bool bRefill) {
  ControlState* s = state();
  if (!m_hWnd || !control_ || !s) return;
  CheckDlgButton(m_hWnd, kMapTags, s->AutoMapTagsState ? BST_CHECKED : BST_UNCHECKED);
  FillInputHistory(true, bRefill);
  ShowExampleText();
  // Set before the publish command below, so that its handlers already find this tab as the source
  // of the last results.
  s->m_TabOfLastResults = kLumeraTabQuickSearch;
  Send(LCMD_PUBLISH_RESULT_STATE);
  if (!Alive()) return;
  if (bRefill) FillResultList();
  if (!Alive()) return;
  UpdateControls();
}

void CQuickSearchPane::SetSearchText(const CString& text) {
  if (!m_hWnd || text.IsEmpty()) return;
  SetDlgItemTextA(m_hWnd, kInput, text);
  // SubmitSearch refuses while Search is disabled, so the button has to be re-evaluated for the
  // new text first.
  UpdateControls();
  SubmitSearch();
}

void CQuickSearchPane::SelectAllResults() { SelectAllRows(); }

void CQuickSearchPane::GoToResult(int index, bool bGoTo, bool bAct, int* pbCanGoTo, int* pbCanTag) {
  GoToResultAt(index, bGoTo, bAct, pbCanGoTo, pbCanTag);
}

HWND CQuickSearchPane::GetInputBox() { return m_hWnd ? GetDlgItem(m_hWnd, kInput) : HWND{}; }

void CQuickSearchPane::SetMapTagEditButton(bool on) {
  panes_detail::SetLatched(*this, kSelTag, on);
  const ControlState* s = state();
  // A missing state counts as not locked here, whereas UpdateControls treats it as locked.
  if (m_hWnd && !(s && s->m_bDisableAll)) EnableWindow(GetDlgItem(m_hWnd, kMapTags), TRUE);
}

// ---- Pane base ----

void CQuickSearchPane::ApplyColours() {
  panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, kExample), appearance_);
  panes_detail::ApplyListColours(GetDlgItem(m_hWnd, kList), appearance_);
}

bool CQuickSearchPane::IsSpecialChild(HWND child) { return child && GetDlgCtrlID(child) == kInput; }

bool CQuickSearchPane::OnEnter() {
  // Enter typed in the input box submits through its character (the hook); its key-down is not a
  // second submit.
  const HWND input = m_hWnd ? GetDlgItem(m_hWnd, kInput) : HWND{};
  const HWND focus = GetFocus();
  // While the user types, focus is on the combo box's inner edit control and not on the combo box
  // itself, hence the IsChild test.
  if (input && focus && (focus == input || IsChild(input, focus))) return true;
  if (go_to_default_)
    GoToOrTagSelection(-1, true, true, false, nullptr, nullptr);
  else
    SubmitSearch();
  return true;
}

void CQuickSearchPane::GetToolTipText(int32_t id, char* buffer, size_t capacity) {
  // The buffer is emptied when the list has no text for the id, so the caller does not show
  // leftover characters.
  if (!ListToolTipText(id, buffer, capacity) && buffer && capacity) buffer[0] = '\0';
}

// ---- Result list ----

int32_t CQuickSearchPane::CurrentHint() const {
  const ControlState* s = state();
  // Hints run from 1 to 26; a value outside that range, such as 27, or a missing state gives 0.
  return s && s->m_CurrentSearchHintQS >= 1 && s->m_CurrentSearchHintQS <= 26 ? s->m_CurrentSearchHintQS : 0;
}
int32_t* CQuickSearchPane::SortField() const {
  ControlState* s = state();
  // Hands out the address of the shared field, not a copy, so a sort order written through it
  // stays in the ControlState.
  return s ? &s->m_nCurrentSortFieldQS : nullptr;
}
LumeraRect* CQuickSearchPane::MbrTarget() const {
  ControlState* s = state();
  return s ? s->pMBRofCurrentQuicksearchResults : nullptr;
}
bool CQuickSearchPane::ShowsResults() const {
  const ControlState* s = state();
  return s && s->m_CurQS_SomeSuccess;
}

void CQuickSearchPane::ShowListOrText() {
  const ControlState* s = state();
  if (!m_hWnd || !s) return;
  ShowWindow(GetDlgItem(m_hWnd, kList), s->m_CurQS_SomeSuccess ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kExample), s->m_CurQS_SomeSuccess ? SW_HIDE : SW_SHOW);
}

void CQuickSearchPane::FinishFill() {
  const ControlState* s = state();
  if (!m_hWnd || !s) return;
  ShowListOrText();
  // Start 0 and end 0xFFFF, which is -1 as a 16-bit value, select the whole text, so the next
  // typed character replaces the old query.
  if (s->m_CurQS_SomeSuccess) SendDlgItemMessageA(m_hWnd, kInput, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  UpdateControls();
}

void CQuickSearchPane::UpdateControls() {
  const ControlState* s = state();
  if (!m_hWnd) return;
  const bool enabled = s && s->m_bDisableAll == 0;
  // This gives Search only a coarse state; the line below that reads the input narrows it. Input
  // of three spaces, for example, trims to empty and leaves Search disabled although the pane is
  // enabled.
  for (int32_t id : {kInput, kSelTag, kClrTag, kMapTags, kSearch, kLabel, kExample, kGoTo})
    EnableWindow(GetDlgItem(m_hWnd, id), enabled);
  UpdateGoToButton();
  CString text = InputText();
  text.Trim();
  EnableWindow(GetDlgItem(m_hWnd, kSearch), enabled && !text.IsEmpty() && text.Compare(Placeholder()) != 0);
  if (control_) control_->UpdateMapTagButtons(m_hWnd, kLumeraTabQuickSearch);
}

void CQuickSearchPane::UpdateGoToButton() {
  const ControlState* s = state();
  if (!m_hWnd) return;
  const bool enabled = s && s->m_bDisableAll == 0;
  UpdateGoToState(enabled);
  const HWND input = GetDlgItem(m_hWnd, kInput);
  const HWND focus = GetFocus();
  // Go To becomes the default only with exactly one row selected, the pane unlocked and focus
  // outside the input box. OnEnter reads this flag to choose between going to the selection and
  // searching.
  go_to_default_ = SelectedCount() == 1 && enabled && focus != input && !(input && focus && IsChild(input, focus));
  SetDefaultButton(go_to_default_ ? kGoTo : kSearch);
}

void CQuickSearchPane::SetDefaultButton(int32_t id) {
  // Skipping an unchanged id avoids needless repaints, since this runs on every UpdateControls.
  // Otherwise both the old and the new button are redrawn; on the first call the old id is 0, for
  // which no button is found.
  if (!m_hWnd || id == default_button_) return;
  const int32_t old = default_button_;
  default_button_ = id;
  SendMessageA(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(id), 0);
  for (int32_t button : {old, id})
    if (const HWND b = GetDlgItem(m_hWnd, button)) RedrawWindow(b, nullptr, HRGN{}, RDW_INVALIDATE | RDW_UPDATENOW);
}

// ---- Search ----

HRESULT CQuickSearchPane::SubmitSearch() {
  const HWND search = m_hWnd ? GetDlgItem(m_hWnd, kSearch) : HWND{};
  if (!control_ || !search || !IsWindowEnabled(search)) return E_FAIL;
  VARIANT off;
  VariantInit(&off);
  plat::SetVariantBool(off, false);
  // Map-tag edit mode is switched off before a search. The variant holds just a bool, so it needs
  // no VariantClear.
  control_->SendComponentMessage(LCMD_SET_MAPTAG_EDIT_MODE, &off);
  // The pane is gone but the submit was accepted, so callers get success and do not treat the key
  // as unhandled.
  if (!Alive()) return S_OK;
  // RunSearch is given no text, so the query must already be the newest history entry when it
  // starts.
  SaveInputToHistory(true, false, false);
  const int32_t shown = control_->RunSearch(kLumeraTabQuickSearch, false);
  // Controls are refreshed only if the search ended on this tab.
  if (shown == kLumeraTabQuickSearch && Alive()) UpdateControls();
  return S_OK;
}

CString CQuickSearchPane::InputText() const {
  char buffer[kInputCapacity] = {};
  // At most 2055 characters fit beside the terminator; longer input is cut. Without a window the
  // result is empty.
  if (m_hWnd) GetDlgItemTextA(m_hWnd, kInput, buffer, kInputCapacity);
  return CString(buffer);
}

void CQuickSearchPane::FillInputHistory(bool set_text, bool select_all) {
  const ControlState* s = state();
  const HWND box = m_hWnd ? GetDlgItem(m_hWnd, kInput) : HWND{};
  if (!box || !s) return;
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  const LumeraStringList* history = s->pSearchForText ? &s->pSearchForText->quickSearch : nullptr;
  const CString placeholder = Placeholder();
  // With no history the prompt is shown even when set_text is false.
  if (!history || history->empty()) {
    SetWindowTextA(box, placeholder);
    return;
  }
  if (set_text) {
    // The history runs from oldest to newest, so back() is the latest query.
    SetWindowTextA(box, history->back());
    if (select_all) SendMessageA(box, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
  for (const CString& entry : *history)
    if (entry.Compare(placeholder) != 0) SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(entry)));
}

// Moves the input to the end of the history and optionally rebuilds the combo box from it. With
// from_selection the text comes from the chosen list row, because during CBN_SELCHANGE the edit
// part still shows the previous text.
void CQuickSearchPane::SaveInputToHistory(bool refill, bool from_selection, bool set_text) {
  ControlState* s = state();
  const HWND box = m_hWnd ? GetDlgItem(m_hWnd, kInput) : HWND{};
  if (!box || !s || !s->pSearchForText) return;
  CString text;
  if (from_selection) {
    const auto selected = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
    if (selected < 0) return;
    const auto length = static_cast<int>(SendMessageA(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0));
    if (length < 0) return;
    // CB_GETLBTEXTLEN does not count the terminator that CB_GETLBTEXT writes, so one more byte is
    // needed.
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(buffer.data()));
    text = CString(buffer.c_str());
  } else {
    text = InputText();
  }
  text.Trim();
  if (!text.IsEmpty() && text.Compare(Placeholder()) != 0) {
    LumeraStringList& history = s->pSearchForText->quickSearch;
    for (auto it = history.begin(); it != history.end(); ++it) {
      // An entry differing only in case is replaced by the new spelling: "Oslo", "Rome" plus
      // "oslo" becomes "Rome", "oslo". The loop must stop after the erase, which invalidates the
      // iterator.
      if (it->CollateNoCase(text) == 0) {
        history.erase(it);
        break;
      }
    }
    history.push_back(text);
  }
  if (refill) FillInputHistory(set_text, false);
}

void CQuickSearchPane::ShowExampleText() {
  const ControlState* s = state();
  if (!m_hWnd || !s) return;
  uint32_t sample_id = 0;
  // Picks a sample coordinate matching the current format; a format not covered here leaves the
  // sample empty. With format 6, string 325 is inserted into the pattern.
  if (WDLBasicLatLonFormat(s->m_current_llf))
    sample_id = kStrSampleDegrees;
  else if (s->m_current_llf == 5)
    sample_id = kStrSampleUtm;
  else if (s->m_current_llf == 6)
    sample_id = kStrSampleStatePlane;
  else if (s->m_current_llf == 7)
    sample_id = kStrSampleMgrs;
  const std::string sample = sample_id ? LumeraControlString(sample_id) : std::string();
  const std::string pattern = LumeraControlString(s->m_bUSOnly ? kStrExampleUs : kStrExample);
  // The resource text itself is the format string, so a translation may use no more than one
  // placeholder, and that for a string.
  const std::string text = plat::format(pattern.c_str(), sample.c_str());
  WDLSetRichTextFromMarkup(GetDlgItem(m_hWnd, kExample), text.c_str());
}

// ---- Layout ----

void CQuickSearchPane::LayoutPane() {
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  // The margins are dropped when the client area is too small, so sizes do not turn negative here.
  // A 300 by 200 client gives h 197 and right 298.
  const int h = client.bottom > 3 ? client.bottom - 3 : client.bottom;
  const int right = client.right - (client.right > 1 ? 2 : 0);
  for (int32_t id : {kExample, kSeparator}) {
    const HWND child = GetDlgItem(m_hWnd, id);
    if (!child) continue;
    const RECT r = ChildRectIn(m_hWnd, child);
    // The example text stretches to the right edge, while the separator keeps its width: with
    // right 298 and a left edge at 100, the text becomes 198 wide.
    SetWindowPos(child, HWND{}, r.left, r.top, id == kExample ? right - r.left : r.right - r.left, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  LayoutListAndPaging(h, right, 4, kSearch);
}

// ---- Messages ----

void CQuickSearchPane::OnInitDialog() {
  InitList();
  // Forgets the default button of an earlier window; otherwise SetDefaultButton could see kSearch
  // as already set and never tell the new dialog.
  default_button_ = 0;
  SetDefaultButton(kSearch);
  Refresh(true);
  if (m_hWnd) ::SetFocus(GetDlgItem(m_hWnd, kInput));
}

void CQuickSearchPane::OnDestroy() {
  KillTimer(m_hWnd, kDeferredUpdateTimer);
  // Rows are cleared before the icons, so that no row refers to a removed image. The child windows
  // still exist during WM_DESTROY, which is why SaveState can read the input last.
  ClearResultList();
  icons_.Empty();
  SaveState(true);
}

void CQuickSearchPane::OnCommand(int32_t id, UINT code) {
  ControlState* s = state();
  if (!control_ || !s) return;
  if (id == kInput) {
    const HWND box = GetDlgItem(m_hWnd, kInput);
    if (code == CBN_SETFOCUS) {
      go_to_default_ = false;
      SetDefaultButton(kSearch);
    } else if (code == CBN_EDITCHANGE) {
      UpdateControls();
    } else if (code == CBN_SELCHANGE) {
      // Must come first, as it reads the selected row that the steps below delete and add again.
      SaveInputToHistory(false, true, false);
      const auto selected = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
      if (selected >= 0) {
        const auto length = static_cast<int>(SendMessageA(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0));
        std::string text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
        // Moves the picked row to the end, matching the history without a full refill. In an
        // unsorted box holding "Oslo", "Rome", "Bern", picking row 0 leaves "Rome", "Bern",
        // "Oslo". Deleting the row loses the selection, so the row's new index is selected again.
        const auto first = static_cast<int>(
            SendMessageA(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())));
        if (first >= 0) SendMessageA(box, CB_DELETESTRING, static_cast<WPARAM>(first), 0);
        const auto added = static_cast<int>(SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
        SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(added), 0);
      }
      UpdateControls();
    } else if (code == CBN_SELENDOK) {
      // Stores what the edit part holds and leaves the list alone, since a refill would reset the
      // combo box in the middle of the pick.
      SaveInputToHistory(false, false, false);
    }
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case kSearch:
      SubmitSearch();
      break;
    case kMapTags:
      // Each of the three tag commands first stores the typed text and refills the box, so the
      // query is in the history before the control acts.
      SaveState(false);
      OnMapTagsCheck();
      break;
    case kSelTag:
      SaveState(false);
      ToggleMapTagEditMode();
      break;
    case kClrTag:
      SaveState(false);
      control_->DeleteMapTags();
      if (Alive()) UpdateControls();
      break;
    default:
      break;
  }
}

// Handles Enter (13) and Tab (9) typed in the input box. It returns 0 for a character it has dealt
// with and 1 for others, including an Enter whose submit was refused.
LRESULT CQuickSearchPane::OnHookChar(const MSG& msg) {
  const HWND input = GetDlgItem(m_hWnd, kInput);
  if (!input || (msg.hwnd != input && !IsChild(input, msg.hwnd))) return 1;
  if (msg.wParam == 13) return FAILED(SubmitSearch()) ? 1 : 0;
  if (msg.wParam != 9) return 1;
  if (GetKeyState(VK_SHIFT) & 0x8000) {
    TabOutBackward();
    return 0;
  }
  // Tab goes to the first of these buttons that is enabled and visible. If none is, focus stays
  // put and the Tab still counts as handled.
  for (int32_t id : {kSelTag, kClrTag, kMapTags}) {
    const HWND next = GetDlgItem(m_hWnd, id);
    if (next && IsWindowEnabled(next) && IsWindowVisible(next)) {
      ::SetFocus(next);
      break;
    }
  }
  return 0;
}

BOOL CQuickSearchPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                           DWORD map_id) {
  if (map_id == 0) {
    switch (msg) {
      case WM_INITDIALOG:
        // The base sets up first, because OnInitDialog works on the finished dialog. WM_DESTROY
        // goes the other way: this class cleans up, then the base sees the message.
        CResultListPaneImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
        OnInitDialog();
        // FALSE tells the dialog manager to leave the focus that OnInitDialog has set.
        result = FALSE;
        return TRUE;
      case WM_DESTROY:
        OnDestroy();
        break;
      case WM_COMMAND:
        // A nonzero l means the command comes from a control and not from a menu or accelerator.
        // Other ids, such as the list or Go To, fall through to the base class.
        if (l && (LOWORD(w) == kInput || LOWORD(w) == kSearch || LOWORD(w) == kMapTags || LOWORD(w) == kSelTag ||
                  LOWORD(w) == kClrTag)) {
          OnCommand(LOWORD(w), HIWORD(w));
          result = 0;
          return TRUE;
        }
        break;
      case toolkit::WMX_HOOK_CHAR:
        result = l ? OnHookChar(*reinterpret_cast<const MSG*>(l)) : 1;
        return TRUE;
      default:
        break;
    }
  }
  return CResultListPaneImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace lumera
