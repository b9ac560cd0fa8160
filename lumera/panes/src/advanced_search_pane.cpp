/*
 * Drives the Advanced tab: the Find and Within lists choose an option, up to five combo boxes take
 * its field values, and a rich-text box shows help, a preview or category matches. SelectOption
 * makes the option current in the shared ControlState, then RefreshFields lays out the boxes,
 * fills them and updates the hint. Typed texts are kept by field name in remembered_, which takes
 * precedence over the option's history until it is emptied, as Search and Clear do. Component
 * messages may leave the pane gone, so Alive is tested before the window is used again.
 */
#include <lumera/component/lumera_component.h>
#include <lumera/component/value_checks.h>
#include <lumera/control/lumera_control.h>
#include <lumera/panes/advanced_search_pane.h>
#include <lumera/panes/result_list_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/text/format.h>
#include <wendle/richtext.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "advanced_fields.h"
#include "advanced_hints.h"
#include "advanced_options.h"
#include "pane_colours.h"

namespace lumera {

using advanced::kFieldBoxes;
using advanced::kFieldLabels;

namespace {

constexpr int32_t kFindLabel = 410, kWithinLabel = 411, kFindList = 412, kWithinList = 413, kInfo = 414,
                  kSelTag = 436, kClrTag = 438, kMapTags = 431, kSearch = 422, kClear = 426, kResults = 451,
                  kSeparator = 443;
// Both timers end in UpdateHintText; StartIdleTimer chooses between them by the box that was
// edited.
constexpr UINT_PTR kFieldIdleTimer = 17201, kHintIdleTimer = 17202;
constexpr uint32_t kStrFindOption = 202, kStrFindWithin = 203, kStrInvalidSearch = 292, kStrDeleteSelected = 243,
                   kStrDeleteAll = 244, kStrSelectTags = 245, kStrFinishTags = 246;
constexpr uint32_t kStrNoExactMatch = 300, kStrQuickSearchUnclear = 230;
constexpr LONG kMessageBoxStyle = 48;

int FieldIndexOfBox(int32_t id) {
  for (size_t i = 0; i < kFieldBoxes.size(); ++i)
    if (kFieldBoxes[i] == id) return static_cast<int>(i);
  return -1;
}

// A label and its box share one index, so both get the same tooltip: label 418 and box 423 both
// give 2.
int FieldIndexOfControl(int32_t id) {
  const int box = FieldIndexOfBox(id);
  if (box >= 0) return box;
  for (size_t i = 0; i < kFieldLabels.size(); ++i)
    if (kFieldLabels[i] == id) return static_cast<int>(i);
  return -1;
}

void CopyText(const std::string& text, char* buffer, size_t capacity) {
  if (!buffer || !capacity) return;
  // At most 79 bytes are copied, fewer if the buffer is smaller: a capacity of 40 leaves room for
  // 39 bytes and the terminator.
  const size_t n = std::min({text.size(), capacity - 1, size_t{79}});
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

CAdvancedSearchPane::CAdvancedSearchPane(CLumeraControl* control) : CPaneDialogImpl(control), control_(control) {}

ControlState* CAdvancedSearchPane::state() const { return control_ ? control_->state() : nullptr; }

void CAdvancedSearchPane::Send(LONG code) {
  if (control_) control_->SendComponentMessage(code);
}

// The pointer in the state is looked up in the option table by address before anyone follows it,
// so an option that has left the table reads as null. Callers must handle null.
LumeraAdvOption* CAdvancedSearchPane::CurrentOption() const {
  const ControlState* s = state();
  return s && advanced::IsTableOption(*s, s->m_CurrentSearchAdvOption) ? s->m_CurrentSearchAdvOption : nullptr;
}

// ---- Operations of the control ----

void CAdvancedSearchPane::SaveState() {
  // A history is saved only while the window, the component and the framework are all there. This
  // runs on WM_DESTROY too, when some of them may already be missing.
  if (!m_hWnd || !control_ || !control_->component() || !control_->GetFramework()) return;
  SaveHistory(false, 0);
}

void CAdvancedSearchPane::Refresh() {
  ControlState* s = state();
  if (!m_hWnd || !s) return;
  CheckDlgButton(m_hWnd, kMapTags, s->AutoMapTagsState ? BST_CHECKED : BST_UNCHECKED);
  s->m_TabOfLastResults = kLumeraTabAdvanced;
  // The option shown stays the current one while it is still offered.
  LumeraAdvOption* keep = CurrentOption();
  if (keep && !advanced::IsOfferable(*s, *keep)) keep = nullptr;
  // Forced, because the lists must be rebuilt even when the same option stays: what may be offered
  // can have changed.
  SelectOption(keep, true);
  if (!Alive()) return;
  Send(LCMD_PUBLISH_RESULT_STATE);
  if (Alive()) UpdateButtons();
}

// Runs a search for a ready text: the option is selected first, so that the boxes on view are the
// right ones, then the comma-separated parts are spread over them and Search takes its values from
// the boxes as if they had been typed.
void CAdvancedSearchPane::SearchWithOption(LumeraAdvOption* option, const CString& text) {
  const ControlState* s = state();
  if (!m_hWnd || !s || text.IsEmpty()) return;
  CheckDlgButton(m_hWnd, kMapTags, s->AutoMapTagsState ? BST_CHECKED : BST_UNCHECKED);
  SelectOption(option, false);
  if (!Alive()) return;
  CStringArray parts;
  const int32_t count = WDLParseCommaSeparatedStrings(text, parts);
  // The parts go to the boxes the user sees, in order.
  int32_t next = 0;
  for (int32_t id : kFieldBoxes) {
    if (next >= count) break;
    // A hidden or disabled box does not use up a part; the part goes to the next box that
    // qualifies.
    if (!IsShownBox(id) || !IsWindowEnabled(GetDlgItem(m_hWnd, id))) continue;
    SetDlgItemTextA(m_hWnd, id, parts[next++]);
    // Called by hand so that the remembered text, the idle timer and the Search button follow the
    // new text as they do after typing.
    OnFieldEditChange(id);
  }
  Search();
}

// Moves an unclear QuickSearch into this tab. The chosen values travel through the option's
// history: they are pushed as its newest entry, and SelectOption then fills the boxes from there.
void CAdvancedSearchPane::TakeOverQuickSearch(bool flag) {
  const ControlState* s = state();
  if (!s || !IsValidHintIndex(s->m_CurrentSearchHintQS, true) || !s->pAdvOptionOrder || !s->pAdvOptions ||
      !s->m_CurrentSearchQSDiscriminants)
    return;
  const std::vector<int32_t> discriminants = advanced::ParseCodes(*s->m_CurrentSearchQSDiscriminants);
  const std::vector<std::string> parts = s->m_strInputDisplayForLastResults
                                             ? advanced::ParseWords(CString(s->m_strInputDisplayForLastResults))
                                             : std::vector<std::string>{};
  const advanced::TakeOver chosen = advanced::ChooseTakeOver(*s, s->m_CurrentSearchHintQS, discriminants, parts);
  if (!chosen.option) return;
  std::string joined;
  bool any = false;
  for (size_t i = 0; i < chosen.values.size(); ++i) {
    // Empty values keep their comma, so "" and "Paris" become ",Paris" and Paris is still part 1
    // when the boxes are filled.
    joined += (i ? "," : "") + chosen.values[i];
    any = any || !chosen.values[i].empty();
  }
  if (any) advanced::PushHistory(chosen.option->history, CString(joined.c_str()));
  // Remembered texts would win over the entry just pushed, so they go before SelectOption fills
  // the boxes.
  remembered_.clear();
  SelectOption(chosen.option, true);
  if (!Alive()) return;
  // The filled boxes are remembered at once, so their texts survive a later refresh or change of
  // option.
  for (int32_t id : kFieldBoxes) RememberFieldText(id);
  // This has to come after SelectOption, whose hint update writes to the same box.
  WDLSetRichTextFromMarkup(GetDlgItem(m_hWnd, kInfo),
                           LumeraControlString(flag ? kStrNoExactMatch : kStrQuickSearchUnclear).c_str());
}

HWND CAdvancedSearchPane::GetFirstField() { return m_hWnd ? GetDlgItem(m_hWnd, 415) : HWND{}; }

void CAdvancedSearchPane::SetMapTagEditButton(bool on) {
  panes_detail::SetLatched(*this, kSelTag, on);
  const ControlState* s = state();
  // The check box is enabled only while the state does not disable all controls; the latch of the
  // tag button above is set in either case.
  if (m_hWnd && !(s && s->m_bDisableAll)) EnableWindow(GetDlgItem(m_hWnd, kMapTags), TRUE);
}

// ---- Pane base ----

void CAdvancedSearchPane::ApplyColours() { panes_detail::ApplyRichEditColour(GetDlgItem(m_hWnd, kInfo), appearance_); }

bool CAdvancedSearchPane::IsSpecialChild(HWND child) { return child && FieldIndexOfBox(GetDlgCtrlID(child)) >= 0; }

bool CAdvancedSearchPane::OnEnter() { return Search(); }

bool CAdvancedSearchPane::OnEscape() {
  Clear();
  return true;
}

void CAdvancedSearchPane::GetToolTipText(int32_t id, char* buffer, size_t capacity) {
  const ControlState* s = state();
  std::string text;
  if (const int field = FieldIndexOfControl(id); field >= 0) {
    const LumeraAdvOption* o = CurrentOption();
    if (o && s && static_cast<size_t>(field) < advanced::ShownEntryLimit(*o))
      if (const LumeraAdvField* entry = advanced::EntryOf(*s, *o, static_cast<size_t>(field)).field)
        text = entry->tooltip.str();
  } else if (id == kSelTag) {
    text = LumeraControlString(s && s->MapTagEditMode ? kStrFinishTags : kStrSelectTags);
  } else if (id == kClrTag) {
    // The wording for selected tags needs both edit mode and at least one selected tag; otherwise
    // the text speaks of all tags.
    text = LumeraControlString(s && s->MapTagEditMode && s->MapTagSelectedCount > 0 ? kStrDeleteSelected
                                                                                     : kStrDeleteAll);
  }
  CopyText(text, buffer, capacity);
}

BOOL CAdvancedSearchPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                               DWORD map_id) {
  if (map_id == 0) {
    switch (msg) {
      case WM_INITDIALOG:
        // The base class sets the dialog up first, because OnInitDialog already works with its
        // children and colours.
        CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
        OnInitDialog();
        // FALSE tells the system not to set the default focus, since FillFieldHistory may have
        // placed it already.
        result = FALSE;
        return TRUE;
      case WM_DESTROY:
        // The child windows still exist during WM_DESTROY, so the box texts can be read for the
        // last time here. The message then goes on to the base class.
        SaveState();
        box_entries_.clear();
        break;
      case WM_SIZE:
        if (m_hWnd) Layout();
        result = 0;
        return TRUE;
      case WM_TIMER:
        if (w != kFieldIdleTimer && w != kHintIdleTimer) break;
        // SetTimer repeats until it is stopped, so the timer is killed before the update to make
        // it fire once for each pause in typing.
        KillTimer(m_hWnd, w);
        UpdateHintText();
        result = 0;
        return TRUE;
      case toolkit::WMX_HOOK_KEYDOWN:
        // A result of 0 means that the key was used up, 1 that it was not; a missing message
        // counts as not used.
        result = l ? OnKeyDownInField(*reinterpret_cast<const MSG*>(l)) : 1;
        return TRUE;
      case WM_COMMAND:
        // Only notifications from child windows carry a handle in l; menu and accelerator commands
        // go to the base class.
        if (l) {
          OnCommand(LOWORD(w), HIWORD(w));
          result = 0;
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

// Handles Enter, Escape and Tab for the field boxes and returns 0 when the key was used. Keys
// pressed in other children go through HandleChildKeyDown.
LRESULT CAdvancedSearchPane::OnKeyDownInField(const MSG& msg) {
  if (!m_hWnd) return 1;
  const auto vk = static_cast<UINT>(msg.wParam);
  int field = -1;
  for (size_t i = 0; i < kFieldBoxes.size(); ++i) {
    const HWND box = GetDlgItem(m_hWnd, kFieldBoxes[i]);
    // The keyboard focus of a combo box is in its inner edit window, so a child of the box has to
    // count as the box.
    if (box && (msg.hwnd == box || IsChild(box, msg.hwnd))) field = static_cast<int>(i);
  }
  // Keys of the other children take the common route.
  if (field < 0) return HandleChildKeyDown(msg.hwnd, vk) ? 0 : 1;
  // When Search refuses because its button is disabled, Enter is reported as not used.
  if (vk == VK_RETURN) return Search() ? 0 : 1;
  if (vk == VK_ESCAPE) {
    Clear();
    return 0;
  }
  if (vk != VK_TAB) return 1;
  auto usable = [this](int32_t id) {
    const HWND w = GetDlgItem(m_hWnd, id);
    return w && IsWindowEnabled(w) && IsWindowVisible(w) ? w : HWND{};
  };
  if (!(GetKeyState(VK_SHIFT) & 0x8000)) {
    for (size_t i = static_cast<size_t>(field) + 1; i < kFieldBoxes.size(); ++i)
      if (const HWND next = usable(kFieldBoxes[i])) {
        MoveToTabStop(next);
        return 0;
      }
    // Tab behind the last usable box leaves the pane instead of going on to the buttons.
    TabOutToHost();
    return 0;
  }
  std::vector<int32_t> before;
  // Shift+Tab from the third box tries 421 and 415, then 426, 422 and 431, and takes the first
  // that is visible and enabled. EnableControls hides 426, so it is normally passed over.
  for (int i = field - 1; i >= 0; --i) before.push_back(kFieldBoxes[static_cast<size_t>(i)]);
  for (int32_t id : {kClear, kSearch, kMapTags}) before.push_back(id);
  for (int32_t id : before)
    if (const HWND previous = usable(id)) {
      MoveToTabStop(previous);
      return 0;
    }
  TabOutBackward();
  return 0;
}

void CAdvancedSearchPane::OnInitDialog() {
  SendMessageA(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(kSearch), 0);
  // The field boxes keep the system's edit colours.
  for (int32_t id : kFieldBoxes) AddUncoloredChild(GetDlgItem(m_hWnd, id));
  // The separator and the info box are placed before Refresh, which chooses the option and lays
  // out the fields again for it.
  Layout();
  Refresh();
}

void CAdvancedSearchPane::OnCommand(int32_t id, UINT code) {
  if (!control_ || !state()) return;
  if (FieldIndexOfBox(id) >= 0) {
    // A choice or an edit updates the pane at once, while the end of a choice puts the picked text
    // back into the box and stores it.
    if (code == CBN_SELCHANGE) {
      OnFieldSelChange(id);
    } else if (code == CBN_EDITCHANGE) {
      OnFieldEditChange(id);
    } else if (code == CBN_SELENDOK || code == CBN_CLOSEUP) {
      // The choice moved to the top of the list: the box shows it, not the item now at its old place.
      if (picked_box_ == id) SetDlgItemTextA(m_hWnd, id, picked_text_);
      // Closing the list ends the pick, so the stored box is forgotten and nothing is saved; only
      // CBN_SELENDOK goes on to the two calls below.
      if (code == CBN_CLOSEUP) {
        picked_box_ = 0;
        return;
      }
      RememberFieldText(id);
      SaveHistory(false, 0);
    }
    return;
  }
  if (code == CBN_SELCHANGE) {
    if (id == kFindList) OnFindChanged();
    if (id == kWithinList) OnWithinChanged();
    return;
  }
  if (code != BN_CLICKED) return;
  ControlState* s = state();
  switch (id) {
    case kMapTags:
      SaveState();
      s->AutoMapTagsState = IsDlgButtonChecked(m_hWnd, kMapTags) == BST_CHECKED ? 1 : 0;
      Send(LCMD_AUTO_MAPTAGS_CHANGED);
      if (Alive()) UpdateButtons();
      break;
    case kSelTag: {
      SaveState();
      int32_t& busy = control_->maptag_busy();
      // The flag belongs to the control and is set around the message, so a click that arrives
      // while the mode is being switched is ignored.
      if (busy) break;
      busy = 1;
      VARIANT mode;
      VariantInit(&mode);
      // The message carries the opposite of the present mode, which makes the button a toggle.
      plat::SetVariantBool(mode, s->MapTagEditMode == 0);
      control_->SendComponentMessage(LCMD_SET_MAPTAG_EDIT_MODE, &mode);
      if (Alive()) UpdateButtons();
      busy = 0;
      break;
    }
    case kClrTag:
      SaveState();
      control_->DeleteMapTags();
      if (Alive()) UpdateButtons();
      break;
    case kSearch:
      Search();
      break;
    case kClear:
      Clear();
      break;
    case kResults:
      control_->ShowSearchOrResults(false);
      break;
    default:
      break;
  }
}

// ---- Option choice ----

void CAdvancedSearchPane::SelectOption(LumeraAdvOption* option, bool forced) {
  // A pending hint update belongs to the option that is about to go, so both timers are stopped
  // first. Then the option is chosen, made current and shown in the lists, and the fields are
  // rebuilt from it.
  if (m_hWnd) {
    KillTimer(m_hWnd, kFieldIdleTimer);
    KillTimer(m_hWnd, kHintIdleTimer);
  }
  const ControlState* s = state();
  const HWND find = m_hWnd ? GetDlgItem(m_hWnd, kFindList) : HWND{};
  const HWND within = m_hWnd ? GetDlgItem(m_hWnd, kWithinList) : HWND{};
  LumeraAdvOption* candidate = nullptr;
  if (s && find && within && s->pAdvOptionOrder && s->pAdvOptions) candidate = advanced::ChooseOption(*s, option);
  // Set before the lists and fields are touched, because RefreshFields and UpdateButtons ask for
  // the current option themselves.
  SetCurrentOption(candidate);
  if (!candidate) {
    // Nothing to offer: both lists empty, the boxes hidden.
    if (find) SendMessageA(find, CB_RESETCONTENT, 0, 0);
    if (within) SendMessageA(within, CB_RESETCONTENT, 0, 0);
    if (m_hWnd) {
      RefreshFields();
      UpdateButtons();
    }
    return;
  }
  // When the Within list already shows this option, the boxes keep their texts. An option without
  // a parent is not in that list, so it goes through the full rebuild.
  if (!forced && SelectedOption(kWithinList) == candidate) return;
  SendMessageA(within, CB_RESETCONTENT, 0, 0);
  SendMessageA(find, CB_RESETCONTENT, 0, 0);
  // A sub-option is listed under Within and its parent is selected under Find; without a parent in
  // the table the candidate itself is selected there.
  LumeraAdvOption* top = advanced::IsTableOption(*s, candidate->parent) ? candidate->parent : candidate;
  auto fill = [](HWND list, const std::vector<LumeraAdvOption*>& options, const LumeraAdvOption* selected) {
    for (LumeraAdvOption* o : options) {
      const auto at = static_cast<WPARAM>(SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o->name.str().c_str())));
      // The option pointer is kept as item data at the index the list returned, and SelectedOption
      // reads it back from there.
      SendMessageA(list, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(o));
      if (o == selected) SendMessageA(list, CB_SETCURSEL, at, 0);
    }
  };
  fill(find, advanced::TopLevelOptions(*s), top);
  if (candidate != top) fill(within, advanced::OfferableChildren(*s, *top), candidate);
  RefreshFields();
  if (Alive()) UpdateButtons();
}

// Keeps the option, its hint and the search name in step: they are written together, and null
// resets the hint to 0 and the name to empty. A sub-option's name is built from the parent's name
// and its own.
void CAdvancedSearchPane::SetCurrentOption(LumeraAdvOption* option) {
  ControlState* s = state();
  if (!s) return;
  s->m_CurrentSearchAdvOption = option;
  s->m_CurrentSearchHintAdv = option ? option->hint : 0;
  if (!s->pCurrentSearchName) return;
  if (!option)
    *s->pCurrentSearchName = CString();
  else if (option->parent)
    *s->pCurrentSearchName = CString(
        plat::format(LumeraControlString(kStrFindWithin).c_str(), option->parent->name.str(), option->name.str()).c_str());
  else
    *s->pCurrentSearchName = CString(plat::format(LumeraControlString(kStrFindOption).c_str(), option->name.str()).c_str());
}

LumeraAdvOption* CAdvancedSearchPane::SelectedOption(int32_t list) const {
  const ControlState* s = state();
  const HWND box = m_hWnd ? GetDlgItem(m_hWnd, list) : HWND{};
  if (!s || !box) return nullptr;
  const auto at = SendMessageA(box, CB_GETCURSEL, 0, 0);
  if (at == CB_ERR) return nullptr;
  const auto data = SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  if (data == CB_ERR) return nullptr;
  auto* option = reinterpret_cast<LumeraAdvOption*>(data);
  // The item data is only an address until it is found in the option table, so it is compared
  // before anything reads through it.
  return advanced::IsTableOption(*s, option) ? option : nullptr;
}

void CAdvancedSearchPane::OnFindChanged() {
  // The texts must be saved while the old option is still current; after the next line SaveHistory
  // would find no option and do nothing.
  SaveState();
  SetCurrentOption(nullptr);
  LumeraAdvOption* option = SelectedOption(kFindList);
  if (option && !option->children.empty()) {
    // If the new option has a sub-option with the name that Within still shows, that one is
    // requested, so switching Find keeps the user's kind of search. Otherwise the parent is passed
    // and ChooseOption picks a child.
    char shown[256] = {};
    GetDlgItemTextA(m_hWnd, kWithinList, shown, sizeof shown);
    for (LumeraAdvOption* child : option->children)
      if (child && std::strcmp(child->name, shown) == 0) {
        option = child;
        break;
      }
  }
  SelectOption(option, false);
  ControlState* s = state();
  if (!Alive() || !s) return;
  s->m_TabOfLastResults = kLumeraTabAdvanced;
  Send(LCMD_PUBLISH_RESULT_STATE);
}

void CAdvancedSearchPane::OnWithinChanged() {
  // As in OnFindChanged, the old option's texts are saved before it is replaced. The lists
  // themselves stay as they are, so SelectOption is not needed and only the fields are rebuilt.
  SaveState();
  SetCurrentOption(nullptr);
  SetCurrentOption(SelectedOption(kWithinList));
  RefreshFields();
  if (!Alive()) return;
  UpdateButtons();
  ControlState* s = state();
  if (!s) return;
  s->m_TabOfLastResults = kLumeraTabAdvanced;
  Send(LCMD_PUBLISH_RESULT_STATE);
}

// ---- Fields ----

void CAdvancedSearchPane::RefreshFields() {
  // The cached keyword box belongs to the old option. The order of the three calls matters: layout
  // enables the boxes, the fill maps only enabled boxes, and the hint reads the filled texts.
  keyword_field_ = -1;
  LayoutFields();
  FillFieldHistory();
  UpdateHintText();
}

// Gives the field column: it starts right of the separator and takes its share of the rest. With a
// client width of 400, a separator ending at 99 and a share of 0.6, left is 100, the area is 300
// and the width is 180.
void CAdvancedSearchPane::FieldsArea(int* left, int* width) const {
  const ControlState* s = state();
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const RECT separator = ChildRectIn(m_hWnd, GetDlgItem(m_hWnd, kSeparator));
  *left = separator.right + 1;
  const int area = std::max(0, static_cast<int>(client.right) - *left);
  const double share = s ? std::clamp(s->m_percent_fields_vs_info, 0.0, 1.0) : 0.0;
  *width = static_cast<int>(std::lround(share * area));
}

void CAdvancedSearchPane::LayoutFields() {
  const ControlState* s = state();
  const LumeraAdvOption* o = CurrentOption();
  if (!m_hWnd) return;
  if (!o || !s) {
    for (size_t i = 0; i < kFieldBoxes.size(); ++i) {
      ShowWindow(GetDlgItem(m_hWnd, kFieldLabels[i]), SW_HIDE);
      ShowWindow(GetDlgItem(m_hWnd, kFieldBoxes[i]), SW_HIDE);
    }
    const HWND focus = GetFocus();
    // The boxes have just been hidden, so a focus inside the pane moves to the info box rather
    // than staying on a hidden window.
    if (focus && (focus == m_hWnd || IsChild(m_hWnd, focus))) ::SetFocus(GetDlgItem(m_hWnd, kInfo));
    return;
  }
  int left = 0, width = 0;
  FieldsArea(&left, &width);
  // A label width larger than the column is cut to it, which keeps box_room from going negative.
  const int label_width = std::clamp(s->m_pixels_for_field_static, 0, width);
  const int box_room = width - label_width;
  const bool enabled = s->m_bDisableAll == 0;
  int top = 0;
  for (size_t i = 0; i < kFieldBoxes.size(); ++i) {
    const HWND label = GetDlgItem(m_hWnd, kFieldLabels[i]);
    const HWND box = GetDlgItem(m_hWnd, kFieldBoxes[i]);
    const bool entry = i < advanced::ShownEntryLimit(*o);
    const advanced::EntryView view = entry ? advanced::EntryOf(*s, *o, i) : advanced::EntryView{};
    if (view.field) SetWindowTextA(label, (view.field->name + ":").str().c_str());
    if (entry && !view.field) SetWindowTextA(box, "");
    ShowWindow(label, view.shown ? SW_SHOW : SW_HIDE);
    ShowWindow(box, view.shown ? SW_SHOW : SW_HIDE);
    // An international entry hidden by the US-only setting still has its box enabled. SaveHistory
    // relies on this to keep that entry's place in the history, so enabling must not be tied to
    // view.shown.
    EnableWindow(label, entry && enabled);
    EnableWindow(box, entry && enabled);
    // Hidden entries do not move top, so the rows on view close up without gaps.
    if (!view.shown) continue;
    const RECT r = ChildRectIn(m_hWnd, box);
    const int height = std::max(0, static_cast<int>(r.bottom - r.top));
    // With a width of 180 and a label width of 60, a field of size 1 gets a box of 120 and other
    // sizes get 60.
    const int box_width = std::max(0, view.field->size == 1 ? box_room : box_room / 2);
    MoveWindow(label, left, top, label_width, height, TRUE);
    MoveWindow(box, left + label_width, top, box_width, height, TRUE);
    top += height + 4;
  }
}

// Rebuilds the map from box to entry, then fills each mapped box with its history choices and a
// start text, and finally sets the focus.
void CAdvancedSearchPane::FillFieldHistory() {
  const ControlState* s = state();
  LumeraAdvOption* o = CurrentOption();
  box_entries_.clear();
  if (!m_hWnd || !s || !o) return;
  const size_t limit = advanced::ShownEntryLimit(*o);
  for (size_t i = 0; i < limit; ++i)
    if (advanced::EntryOf(*s, *o, i).field && IsWindowEnabled(GetDlgItem(m_hWnd, kFieldBoxes[i])))
      box_entries_[kFieldBoxes[i]] = i;
  // With this setting the first fill of the pane ends here: the map is ready, but no text, choice
  // or focus is set. Later fills go on as usual.
  if (s->m_bFIELDS_INIT_TO_BLANK && !fields_filled_once_) {
    fields_filled_once_ = true;
    return;
  }
  fields_filled_once_ = true;
  for (const auto& [id, index] : box_entries_) {
    const HWND box = GetDlgItem(m_hWnd, id);
    SendMessageA(box, CB_RESETCONTENT, 0, 0);
    for (const CString& choice : advanced::HistoryChoices(o->history, index))
      SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const char*>(choice)));
    CString text = advanced::NewestPart(o->history, index);
    const LumeraAdvField* entry = advanced::EntryOf(*s, *o, index).field;
    // A text remembered under the field's name wins over the history, so a value typed for one
    // option reappears in another option that has a field of the same name.
    if (auto it = remembered_.find(entry->name.str()); it != remembered_.end()) text = it->second;
    SetWindowTextA(box, text);
  }
  // The focus: the place-name box after a place-name parse, else the first box the user sees.
  HWND focus{};
  if (s->m_CurParseResultCode == 3)
    for (const auto& [id, index] : box_entries_) {
      // The entry is not null here, because only entries with a field record were put into the
      // map.
      const LumeraAdvField* entry = advanced::EntryOf(*s, *o, index).field;
      if (entry->preferredCategory == 16 && IsWindowVisible(GetDlgItem(m_hWnd, id))) {
        focus = GetDlgItem(m_hWnd, id);
        break;
      }
    }
  for (size_t i = 0; !focus && i < kFieldBoxes.size(); ++i) {
    const HWND box = GetDlgItem(m_hWnd, kFieldBoxes[i]);
    if (IsWindowVisible(box) && IsWindowEnabled(box)) focus = box;
  }
  if (focus) {
    ::SetFocus(focus);
    // An end position of 0xFFFF selects the whole text, so typing replaces it.
    SendMessageA(focus, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
}

CString CAdvancedSearchPane::BoxText(int32_t box) const {
  char buffer[1024] = {};
  if (m_hWnd) GetDlgItemTextA(m_hWnd, box, buffer, sizeof buffer);
  return CString(buffer);
}

// Being visible is not enough: the box must also be mapped to an entry of the current option.
bool CAdvancedSearchPane::IsShownBox(int32_t box) const {
  return m_hWnd && IsWindowVisible(GetDlgItem(m_hWnd, box)) && box_entries_.count(box) != 0;
}

// Joins the box texts of the current option with commas and pushes them as its newest history
// entry. With use_selection the given box contributes its selected list item instead of its edit
// text.
void CAdvancedSearchPane::SaveHistory(bool use_selection, int32_t box) {
  const ControlState* s = state();
  LumeraAdvOption* o = CurrentOption();
  if (!m_hWnd || !s || !o) return;
  CString joined;
  const size_t limit = advanced::ShownEntryLimit(*o);
  bool first = true;
  for (size_t i = 0; i < limit; ++i) {
    const int32_t id = kFieldBoxes[i];
    const HWND window = GetDlgItem(m_hWnd, id);
    if (!IsWindowEnabled(window)) continue;
    if (!first) joined += ",";
    first = false;
    // The comma has been added already, so the hidden entry keeps an empty place: "Oak", a hidden
    // entry and "Rome" give "Oak,,Rome", and Rome is still read back as part 2.
    if (advanced::IsInternationalEntryHidden(*s, *o, i)) continue;
    CString text = BoxText(id);
    // During CBN_SELCHANGE the edit part still holds the old text, so the new choice has to be
    // read from the list.
    const auto selected = use_selection && id == box ? SendMessageA(window, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (selected != CB_ERR) {
      const auto length = SendMessageA(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
      // One extra byte is for the terminator, and an error length of -1 is raised to 0, so the
      // buffer is not empty.
      std::string item(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
      SendMessageA(window, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(item.data()));
      text = CString(item.c_str());
    }
    text.Trim();
    joined += text;
  }
  advanced::PushHistory(o->history, joined);
}

void CAdvancedSearchPane::RememberFieldText(int32_t box) {
  const ControlState* s = state();
  const LumeraAdvOption* o = CurrentOption();
  const auto it = box_entries_.find(box);
  // Hidden or unmapped boxes are left out, so they cannot overwrite the text kept for a field of
  // that name.
  if (!s || !o || it == box_entries_.end() || !IsWindowVisible(GetDlgItem(m_hWnd, box))) return;
  if (const LumeraAdvField* entry = advanced::EntryOf(*s, *o, it->second).field)
    remembered_[entry->name.str()] = BoxText(box);
}

// Moves the chosen item to the top of its list, as the newest value. From Oak, Elm, Ash a choice
// of Ash makes Ash, Oak, Elm. The history is saved first, while the selection still points at the
// chosen item.
void CAdvancedSearchPane::OnFieldSelChange(int32_t box) {
  KillTimer(m_hWnd, kFieldIdleTimer);
  KillTimer(m_hWnd, kHintIdleTimer);
  SaveHistory(true, box);
  const HWND window = GetDlgItem(m_hWnd, box);
  const auto selected = SendMessageA(window, CB_GETCURSEL, 0, 0);
  if (selected != CB_ERR) {
    const auto length = SendMessageA(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
    std::string text(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendMessageA(window, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
    // The buffer includes the terminator, which is cut off so that the string has its true length.
    text.resize(std::strlen(text.c_str()));
    const auto twin = SendMessageA(window, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // The old copy is deleted before the insert, because the search would otherwise find the new
    // item at the top first.
    if (twin != CB_ERR) SendMessageA(window, CB_DELETESTRING, static_cast<WPARAM>(twin), 0);
    SendMessageA(window, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(window, CB_SETCURSEL, 0, 0);
    // Kept for OnCommand, which writes this text back into the box when the choice ends or the
    // list closes.
    picked_box_ = box;
    picked_text_ = CString(text.c_str());
  }
  // Selecting item 0 has put the new text into the box, so it can be read from there now.
  RememberFieldText(box);
  StartIdleTimer(box);
  UpdateButtons();
}

void CAdvancedSearchPane::StartIdleTimer(int32_t box) {
  const LumeraAdvOption* o = CurrentOption();
  if (!o || !m_hWnd) return;
  // KeywordField gives 0 when there is no keyword box, which matches no box id. Setting a running
  // timer again restarts its second, so the hint waits for a pause.
  if (box == KeywordField())
    SetTimer(m_hWnd, kFieldIdleTimer, 1000, nullptr);
  else if (IsSpecialHint(o->hint))
    SetTimer(m_hWnd, kHintIdleTimer, 1000, nullptr);
}

void CAdvancedSearchPane::OnFieldEditChange(int32_t box) {
  KillTimer(m_hWnd, kFieldIdleTimer);
  KillTimer(m_hWnd, kHintIdleTimer);
  const CString text = BoxText(box);
  // The comma separates the values in a history entry, so it would shift the parts after it.
  // "Main, Elm" is cut to "Main" and the caret is put behind it at position 4.
  if (text.Find(',') >= 0) {
    // Field values never hold commas.
    const CString cut = advanced::CutAtComma(text);
    SetDlgItemTextA(m_hWnd, box, cut);
    SendDlgItemMessageA(m_hWnd, box, CB_SETEDITSEL, 0, MAKELPARAM(cut.GetLength(), cut.GetLength()));
  }
  RememberFieldText(box);
  StartIdleTimer(box);
  UpdateButtons();
}

// Finds the box whose text is sent to the category lookup. In keyword_field_, -1 means not looked
// up yet, 0 means none, and anything else is a box id; RefreshFields sets it back to -1.
int32_t CAdvancedSearchPane::KeywordField() {
  if (keyword_field_ >= 0) return keyword_field_;
  keyword_field_ = 0;
  const ControlState* s = state();
  const LumeraAdvOption* o = CurrentOption();
  if (!s || !o || !m_hWnd) return 0;
  for (size_t i = 0; i < advanced::ShownEntryLimit(*o); ++i) {
    const LumeraAdvField* entry = advanced::EntryOf(*s, *o, i).field;
    if (!entry || !(entry->validation & kFieldRequired3)) continue;
    if (IsWindowEnabled(GetDlgItem(m_hWnd, kFieldBoxes[i]))) keyword_field_ = kFieldBoxes[i];
    // Only the first entry with the flag counts; if its box is disabled, the answer stays 0.
    break;
  }
  return keyword_field_;
}

// Asks the component for the first match of the text typed so far. The answer is empty when
// previews are suppressed, the hint is not a special one, the first box is empty or the component
// returns no string.
std::string CAdvancedSearchPane::PreviewFirstResult() {
  const ControlState* s = state();
  const LumeraAdvOption* o = CurrentOption();
  if (!s || !o || !control_ || s->m_bSuppressNamePreview || !IsSpecialHint(o->hint)) return std::string();
  CString text = BoxText(kFieldBoxes[0]);
  if (text.IsEmpty()) return std::string();
  // For these two hints the first boxes go out as one text, such as "Oak St,Elm Ave", with the
  // third added when it is in use. The second argument tells the component which form it gets.
  const bool joined = o->hint == 1 || o->hint == 24;
  if (joined) {
    text += ",";
    text += BoxText(kFieldBoxes[1]);
    const advanced::EntryView third = o->fields.size() >= 3 ? advanced::EntryOf(*s, *o, 2) : advanced::EntryView{};
    if (third.field && !advanced::IsInternationalEntryHidden(*s, *o, 2) &&
        IsWindowEnabled(GetDlgItem(m_hWnd, kFieldBoxes[2]))) {
      text += ",";
      text += BoxText(kFieldBoxes[2]);
    }
  }
  VARIANT p1, p2, p3, result;
  VariantInit(&p1);
  VariantInit(&p2);
  VariantInit(&p3);
  VariantInit(&result);
  plat::SetVariantBstr(p1, plat::bstr_from_cp1252(text.str()));
  plat::SetVariantI4(p2, joined ? 1 : 0);
  plat::SetVariantI4(p3, o->hint);
  control_->SendComponentMessage(LCMD_RUN_OPTION_SEARCH, &p1, &p2, &p3, nullptr, nullptr, nullptr, &result);
  VariantClear(&p1);
  std::string preview = result.vt == VT_BSTR && result.bstrVal ? plat::bstr_to_cp1252(result.bstrVal) : std::string();
  VariantClear(&result);
  return preview;
}

void CAdvancedSearchPane::UpdateHintText() {
  const ControlState* s = state();
  if (!s || !m_hWnd || !CurrentOption()) {
    if (m_hWnd) WDLSetRichTextFromMarkup(GetDlgItem(m_hWnd, kInfo), "");
    return;
  }
  // The help text is copied before the preview message is sent, because the option is looked up
  // afresh afterwards and may be gone by then.
  const std::string help = CurrentOption()->helpInfo.str();
  const std::string preview = PreviewFirstResult();
  if (!Alive() || !CurrentOption()) return;
  std::string text = advanced::HelpWithPreview(help, preview);
  const int32_t keyword = KeywordField();
  const CString keywords = keyword ? BoxText(keyword) : CString();
  // The lookup needs at least three characters, which spares the component a request for one or
  // two letters.
  if (keyword && keywords.GetLength() > 2 && control_) {
    const HCURSOR previous = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
    VARIANT p1;
    VariantInit(&p1);
    plat::SetVariantBstr(p1, plat::bstr_from_cp1252(keywords.str()));
    control_->SendComponentMessage(LCMD_FIND_CATEGORIES, &p1);
    VariantClear(&p1);
    SetCursor(previous);
    // The code and keyword lists are read from the state after the message, so the pane must still
    // be there.
    if (!Alive()) return;
    const std::vector<int32_t> codes =
        s->pCurrentFCListCSV ? advanced::ParseCodes(*s->pCurrentFCListCSV) : std::vector<int32_t>{};
    const std::vector<std::string> words =
        s->pCurrentKeyListCSV ? advanced::ParseWords(*s->pCurrentKeyListCSV) : std::vector<std::string>{};
    const std::string matched = advanced::CategoryMatchText(codes, words, [this](int32_t code) {
      VARIANT c, name;
      VariantInit(&c);
      VariantInit(&name);
      plat::SetVariantI4(c, code);
      control_->SendComponentMessage(LCMD_GET_CATEGORY_NAME, &c, nullptr, nullptr, nullptr, nullptr, nullptr, &name);
      std::string out = name.vt == VT_BSTR && name.bstrVal ? plat::bstr_to_cp1252(name.bstrVal) : std::string();
      VariantClear(&name);
      return out;
    });
    if (!Alive()) return;
    // A match text replaces both help and preview; an empty one leaves them in place.
    if (!matched.empty()) text = matched;
  }
  WDLSetRichTextFromMarkup(GetDlgItem(m_hWnd, kInfo), text.c_str());
}

// ---- Search ----

bool CAdvancedSearchPane::CanSearch() const {
  // One filled required box is enough to allow a search: with two of them, "" and "Paris" pass. If
  // no shown and enabled entry is required, an empty form passes too, as does a pane without an
  // option. The values themselves are checked later, in Search.
  const ControlState* s = state();
  const LumeraAdvOption* o = CurrentOption();
  if (!s || !o || !m_hWnd) return true;
  bool required = false;
  for (size_t i = 0; i < advanced::ShownEntryLimit(*o); ++i) {
    const advanced::EntryView view = advanced::EntryOf(*s, *o, i);
    if (!view.shown || view.optional || !IsWindowEnabled(GetDlgItem(m_hWnd, kFieldBoxes[i]))) continue;
    required = true;
    CString text = BoxText(kFieldBoxes[i]);
    if (!text.Trim().IsEmpty()) return true;
  }
  return !required;
}

void CAdvancedSearchPane::EnableControls() {
  const ControlState* s = state();
  if (!m_hWnd) return;
  const bool all = s && s->m_bDisableAll == 0;
  for (int32_t id : {kSelTag, kClrTag, kMapTags, kResults, kInfo, kSearch}) EnableWindow(GetDlgItem(m_hWnd, id), all);
  // A list without items is disabled together with its label, as Within is for an option without a
  // parent.
  const bool finds = all && SendDlgItemMessageA(m_hWnd, kFindList, CB_GETCOUNT, 0, 0) > 0;
  const bool withins = all && SendDlgItemMessageA(m_hWnd, kWithinList, CB_GETCOUNT, 0, 0) > 0;
  EnableWindow(GetDlgItem(m_hWnd, kFindLabel), finds);
  EnableWindow(GetDlgItem(m_hWnd, kFindList), finds);
  EnableWindow(GetDlgItem(m_hWnd, kWithinLabel), withins);
  EnableWindow(GetDlgItem(m_hWnd, kWithinList), withins);
  // The loop above has enabled Search along with the rest; this narrows it to forms that CanSearch
  // accepts.
  if (all) EnableWindow(GetDlgItem(m_hWnd, kSearch), CanSearch());
  ShowWindow(GetDlgItem(m_hWnd, kClear), SW_HIDE);
}

void CAdvancedSearchPane::UpdateButtons() {
  EnableControls();
  if (control_ && m_hWnd) control_->UpdateMapTagButtons(m_hWnd, kLumeraTabAdvanced);
}

// Collects the box values, saves them, checks them and then runs the search. It returns true only
// when the search was handed to the control.
bool CAdvancedSearchPane::Search() {
  const HWND button = m_hWnd ? GetDlgItem(m_hWnd, kSearch) : HWND{};
  // The button's state is the test for Enter and for SearchWithOption as well, so these follow the
  // same rule as a click.
  if (!button || !IsWindowEnabled(button)) return false;
  remembered_.clear();
  const ControlState* s = state();
  if (!s || !control_) return false;
  VARIANT off;
  VariantInit(&off);
  plat::SetVariantBool(off, false);
  // MapTag edit mode is switched off before the search, and the current option is read only after
  // this message.
  control_->SendComponentMessage(LCMD_SET_MAPTAG_EDIT_MODE, &off);
  if (!Alive()) return false;
  LumeraAdvOption* o = CurrentOption();
  const char* separator = o && (o->flags & kOptionJoinWithBlank) ? " " : ", ";
  // Each shown box's value, paired with the entry the box shows.
  std::vector<std::pair<int32_t, CString>> values;
  CString display;
  for (int32_t id : kFieldBoxes) {
    if (!IsWindowVisible(GetDlgItem(m_hWnd, id))) continue;
    const CString value = advanced::CutAtComma(BoxText(id));
    // Each value after the first gets a separator even when it is empty. "Oak" and "Rome" give
    // "Oak, Rome", or "Oak Rome" when the option joins with a blank.
    if (!values.empty()) display += separator;
    display += value;
    values.emplace_back(id, value);
  }
  // Saved before the checks, so a rejected text is in the history too.
  SaveHistory(false, 0);
  for (const auto& [id, value] : values) {
    const auto mapped = box_entries_.find(id);
    if (!o || mapped == box_entries_.end()) continue;
    const advanced::EntryView view = advanced::EntryOf(*s, *o, mapped->second);
    if (!view.field) continue;
    uint32_t message_id = 0;
    std::string message;
    // A value passes when it is an empty optional one or when the validation accepts it. The first
    // failure shows a message, selects the text in its box and ends the search.
    if (advanced::OptionalAndEmpty(view, value) ||
        ValidateAdvancedFieldText(*view.field, value.str(), &message_id, &message))
      continue;
    if (message.empty()) message = LumeraControlString(kStrInvalidSearch);
    VARIANT text, style;
    VariantInit(&text);
    VariantInit(&style);
    plat::SetVariantBstr(text, plat::bstr_from_cp1252(message));
    plat::SetVariantI4(style, kMessageBoxStyle);
    control_->SendComponentMessage(LCMD_MESSAGE_BOX, &text, &style);
    VariantClear(&text);
    if (Alive()) {
      const HWND box = GetDlgItem(m_hWnd, id);
      ::SetFocus(box);
      SendMessageA(box, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
    return false;
  }
  // Set only after all values have passed, so a rejected form does not change the option's display
  // text.
  if (o) o->inputDisplay = display;
  const int32_t shown = control_->RunSearch(kLumeraTabAdvanced);
  // The search may have switched to another tab, so the buttons are updated only if this one is
  // still shown.
  if (shown == kLumeraTabAdvanced && Alive()) UpdateButtons();
  return true;
}

void CAdvancedSearchPane::Clear() {
  // Without this the old texts would come back at the next fill. The option's history is left
  // alone.
  remembered_.clear();
  if (!m_hWnd) return;
  for (int32_t id : kFieldBoxes) SetDlgItemTextA(m_hWnd, id, "");
  UpdateButtons();
  const HWND first = GetDlgItem(m_hWnd, kFieldBoxes[0]);
  if (first && IsWindowEnabled(first)) ::SetFocus(first);
}

// ---- Layout ----

void CAdvancedSearchPane::Layout() {
  // Places the separator and the info box, then the fields, which start from the separator's right
  // edge.
  const ControlState* s = state();
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int height = client.bottom > 3 ? static_cast<int>(client.bottom) - 3 : static_cast<int>(client.bottom);
  const HWND separator = GetDlgItem(m_hWnd, kSeparator);
  const RECT sr = ChildRectIn(m_hWnd, separator);
  MoveWindow(separator, sr.left, 0, std::max(0, static_cast<int>(sr.right - sr.left)), height, TRUE);
  int left = 0, width = 0;
  FieldsArea(&left, &width);
  const int info_left = left + width + 4;
  // With left 100, width 180 and a client width of 400, the info box starts at 284 and is 114
  // wide, ending 2 pixels before the edge.
  MoveWindow(GetDlgItem(m_hWnd, kInfo), info_left, 0, std::max(0, static_cast<int>(client.right) - 2 - info_left), height,
             TRUE);
  if (s && s->m_ExpressMode && s->m_nStandardControlHeight >= 1) {
    const HWND search = GetDlgItem(m_hWnd, kSearch);
    const RECT r = ChildRectIn(m_hWnd, search);
    MoveWindow(search, r.left, r.top, std::max(0, static_cast<int>(r.right - r.left)), s->m_nStandardControlHeight, TRUE);
    const HWND check = GetDlgItem(m_hWnd, kMapTags);
    const RECT c = ChildRectIn(m_hWnd, check);
    const RECT tag = ChildRectIn(m_hWnd, GetDlgItem(m_hWnd, kSelTag));
    const int check_height = std::max(0, static_cast<int>(c.bottom - c.top));
    // The check box is lined up with the bottom of the tag button: a bottom of 90 and a height of
    // 13 put its top at 77.
    MoveWindow(check, c.left, std::max(0, static_cast<int>(tag.bottom) - check_height),
               std::max(0, static_cast<int>(c.right - c.left)), check_height, TRUE);
  }
  LayoutFields();
}

}  // namespace lumera
