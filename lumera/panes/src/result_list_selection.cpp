// The result list: selection and its deferred highlights, paging, the list's layout and its keys.
#include <lumera/control/lumera_control.h>
#include <lumera/panes/result_list_pane.h>

#include <lumera/panes/result_clipboard.h>
#include <lumera/resources/find_resources.h>

#include <plat/win/input.h>

#include <algorithm>

namespace lumera {

namespace {

void Place(HWND child, int x, int y, int cx, int cy) {
  if (child) SetWindowPos(child, HWND{}, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

RECT ChildRectIn(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(HWND{}, parent, p, 2);
  return RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

int ResultListCore::SelectedCount() const {
  const HWND list = List();
  return list ? static_cast<int>(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0)) : 0;
}

// LVM_GETNEXTITEM looks past the row it is given, so -1 starts at row 0 and the rows come out in
// ascending order; a negative answer ends the loop.
std::vector<int> ResultListCore::SelectedRows() const {
  std::vector<int> rows;
  const HWND list = List();
  if (!list) return rows;
  for (int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       row >= 0; row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)))
    rows.push_back(row);
  return rows;
}

// The pointers are borrowed: no reference is added, so a caller that keeps one must add its own,
// as RebuildSelections does. A row without an item is left out, so the result can be shorter than
// the selection.
std::vector<IUnknown*> ResultListCore::SelectedItems() const {
  std::vector<IUnknown*> items;
  const HWND list = List();
  if (!list) return items;
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  const int selected = static_cast<int>(SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
  if (selected <= 0) return items;
  items.reserve(static_cast<size_t>(selected));
  const bool known = RowItemsKnown(list, rows);
  auto item_of = [&](int row) { return known ? row_items_[static_cast<size_t>(row)] : RowItemOf(list, row); };
  if (selected == rows) {
    // Every row selected: no need to look for them.
    for (int row = 0; row < rows; ++row)
      if (IUnknown* item = item_of(row)) items.push_back(item);
    return items;
  }
  for (int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
       row >= 0; row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED)))
    if (IUnknown* item = row < rows ? item_of(row) : RowItemOf(list, row)) items.push_back(item);
  return items;
}

void ResultListCore::SelectAllRows() {
  const HWND list = List();
  if (!list) return;
  if (RowCount() <= 0) return;
  // Row 0 focused, then every row selected at once (one pass over the list, not one per row). The list
  // tells each row's change; they are answered once, after the last, as the user sees only the end.
  const bool was_selecting_all = selecting_all_;
  // While the flag is set, OnItemChanged just records that something changed. The old value is put
  // back afterwards, so that a nested call leaves the answer to the outer one.
  selecting_all_ = true;
  selection_changed_ = false;
  LVITEMA focus{};
  focus.stateMask = focus.state = LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&focus));
  LVITEMA all{};
  all.stateMask = all.state = LVIS_SELECTED;
  // As an index, -1 makes the list apply the state to every item.
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&all));
  selecting_all_ = was_selecting_all;
  if (selection_changed_ && !selecting_all_ && Alive()) OnSelectionChanged();
}

// ---- Selection and the deferred update ----

void ResultListCore::OnItemChanged(const NMLISTVIEW& change) {
  // Passes on changes of a row that has the selected bit in its old or its new state; a focus
  // change on an unselected row is dropped and so does not restart the timer.
  if (!(change.uChanged & LVIF_STATE) || !((change.uNewState | change.uOldState) & LVIS_SELECTED)) return;
  if (selecting_all_) {
    selection_changed_ = true;
    return;
  }
  OnSelectionChanged();
}

// The timer is set anew at each change, so a burst of changes closer together than
// kDeferredUpdateMs ends in a single OnDeferredUpdate after the last. The go-to button does not
// wait for that.
void ResultListCore::OnSelectionChanged() {
  const HWND pane = PaneWindow();
  KillTimer(pane, kDeferredUpdateTimer);
  UpdateGoToButton();
  SetTimer(pane, kDeferredUpdateTimer, kDeferredUpdateMs, nullptr);
}

// A window timer repeats until it is killed, so it is stopped first. The pane may be gone after
// either of the first two steps, hence the Alive() check before the next.
void ResultListCore::OnDeferredUpdate() {
  KillTimer(PaneWindow(), kDeferredUpdateTimer);
  RefreshSelectionHilites();
  if (!Alive()) return;
  UpdateControls();
  if (!Alive()) return;
  RebuildSelections();
}

void ResultListCore::RefreshSelectionHilites() {
  const CLumeraControl::ComponentHold hold(control_);  // one command per selected row: one reference for all
  Send(LCMD_CLEAR_SELECTION_HILITES);
  const ControlState* s = state();
  if (!s || !s->pCurResults) return;
  for (IUnknown* item : SelectedItems()) SendItem(LCMD_ADD_SELECTION_HILITE, item);
}

// pSelections owns a reference to each item in it: the old ones are released before the array is
// emptied, and each new item gets its own. At most m_nMaxSelHilites items are taken, in row order,
// so with a limit of 3 and rows 2, 4, 7 and 9 selected, row 9 is left out.
void ResultListCore::RebuildSelections() {
  KillTimer(PaneWindow(), kDeferredUpdateTimer);
  ControlState* s = state();
  if (!s) return;
  if (s->pSelections) {
    for (IUnknown* held : *s->pSelections)
      if (held) held->Release();
    s->pSelections->clear();
    if (s->pCurResults) {
      for (IUnknown* item : SelectedItems()) {
        if (static_cast<int32_t>(s->pSelections->size()) >= s->m_nMaxSelHilites) break;
        item->AddRef();
        s->pSelections->push_back(item);
      }
    }
  }
  Send(LCMD_APPLY_SELECTION_HILITES);
}

// Makes `row` the one selected and focused row by clearing the others first. A row out of range
// leaves nothing selected and returns before the timer is set below.
void ResultListCore::MarkResult(int row) {
  const HWND list = List();
  if (!list) return;
  LVITEMA none{};
  none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  const int rows = RowCount();
  for (int other = 0; other < rows; ++other)
    if (other != row) SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(other), reinterpret_cast<LPARAM>(&none));
  if (row < 0 || row >= rows) return;
  LVITEMA marked{};
  marked.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  marked.state = marked.stateMask;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&marked));
  // Started even if the row was already marked and the list had no change to report; setting the
  // same timer id replaces a pending one.
  SetTimer(PaneWindow(), kDeferredUpdateTimer, kDeferredUpdateMs, nullptr);
}

// ---- Paging ----

void ResultListCore::UpdatePagingButtons() {
  const HWND pane = PaneWindow();
  const ControlState* s = state();
  if (!pane || !s) return;
  const bool shown = PlaceNameResults() && ShowsResults();
  const bool back = s->m_bCanBrowsePlacenameBackward != 0 && s->m_bDisableAll == 0;
  const bool forward = s->m_bCanBrowsePlacenameForward != 0 && s->m_bDisableAll == 0;
  for (size_t i = 0; i < 4; ++i) {
    const HWND button = GetDlgItem(pane, ids_.paging[i]);
    if (!button) continue;
    ShowWindow(button, shown ? SW_SHOW : SW_HIDE);
    EnableWindow(button, i < 2 ? back : forward);
  }
}

void ResultListCore::BrowseResults(int32_t step) {
  ControlState* s = state();
  if (!control_ || !s || step == 0) return;
  int32_t flag = 0;
  if (s->m_TabOfLastResults == kLumeraTabQuickSearch)
    flag = 1;
  else if (s->m_TabOfLastResults != kLumeraTabAdvanced)
    return;
  VARIANT vstep, vflag;
  VariantInit(&vstep);
  VariantInit(&vflag);
  plat::SetVariantI4(vstep, step);
  plat::SetVariantI4(vflag, flag);
  control_->SendComponentMessage(LCMD_BROWSE_RESULTS, &vstep, &vflag);
  if (!Alive()) return;
  control_->ClearSortFlags();
  const bool was = requerying_;
  // Keeps UpdateListVisibility from starting a search of its own while the pane refills.
  requerying_ = true;
  RefreshPane(true);
  requerying_ = was;
}

void ResultListCore::UpdateListVisibility() {
  ControlState* s = state();
  const HWND list = List();
  if (!s || !list) return;
  const int32_t old_page = s->NumResultsPerPage;
  s->NumResultsPerPage = static_cast<int32_t>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
  // For place-name results a changed page size, say 10 rows grown to 14, runs the search again.
  // requerying_ stops a nested call from starting yet another search, and laying_out_ makes the
  // go-to methods return early meanwhile.
  if (PlaceNameResults() && !requerying_ && s->NumResultsPerPage != old_page && s->NumResultsPerPage > 0 &&
      ShowsResults() && s->m_bHaveFoundResultsAtLeastOnce) {
    const bool was_requerying = requerying_, was_laying_out = laying_out_;
    requerying_ = true;
    laying_out_ = true;
    UpdateWindow(PaneWindow());
    const int32_t shown = control_->RunSearch(RequeryTab(), true);
    if (Alive() && shown == RequeryShownTab()) RefreshPane(true);
    requerying_ = was_requerying;
    laying_out_ = was_laying_out;
    if (!Alive()) return;
  }
  ShowListOrText();
}

// ---- Layout ----

void ResultListCore::LayoutListAndPaging(int h, int right, int margin, int32_t button) {
  const HWND pane = PaneWindow();
  const ControlState* s = state();
  if (!pane) return;
  RECT client{};
  GetClientRect(pane, &client);
  HWND paging[4];
  bool all = true;
  // The assignment stands before `&& all` so that the remaining buttons are still fetched after
  // one is missing.
  for (size_t i = 0; i < 4; ++i) all = (paging[i] = GetDlgItem(pane, ids_.paging[i])) && all;
  int paging_width = 0;
  if (all) {
    // A quarter of the height, rounded: 90 gives 23 and 101 gives 25. The buttons are stacked
    // downwards from the top of the first, flush with `right`.
    const int step = static_cast<int>(h * 0.25 + 0.5);
    int top = ChildRectIn(pane, paging[0]).top;
    for (HWND b : paging) {
      const RECT r = ChildRectIn(pane, b);
      const int width = r.right - r.left;
      Place(b, right - width, top, width, step);
      top += step;
    }
    RECT first{};
    GetClientRect(paging[0], &first);
    paging_width = first.right;
  }
  if (const HWND list = List()) {
    const RECT r = ChildRectIn(pane, list);
    int list_margin = margin;
    // The list gives way to the buttons just for place-name results. With margin 2 and buttons 16
    // wide the list margin is 18, so in a client width of 300 a list starting at 40 becomes 242
    // wide.
    if (PlaceNameResults() && list_margin < paging_width + margin) list_margin = paging_width + margin;
    Place(list, r.left, r.top, client.right - list_margin - r.left, h);
  }
  if (s && s->m_nStandardControlHeight >= 1 && s->m_ExpressMode) {
    if (const HWND b = GetDlgItem(pane, button)) {
      const RECT r = ChildRectIn(pane, b);
      Place(b, r.left, r.top, r.right - r.left, s->m_nStandardControlHeight);
    }
    const HWND check = GetDlgItem(pane, 431), sel = GetDlgItem(pane, 436);
    if (check && sel) {
      const RECT r = ChildRectIn(pane, check);
      Place(check, r.left, ChildRectIn(pane, sel).top, r.right - r.left, r.bottom - r.top);
    }
  }
  // Must follow the placing of the list: the rows per page are read from its new height. It may
  // run a search, hence the Alive() check.
  UpdateListVisibility();
  if (!Alive()) return;
  UpdatePagingButtons();
}

// ---- Keys ----

LRESULT ResultListCore::OnListKey(const MSG& msg) {
  // Answers 0 when it has copied or taken a paging key, and 1 otherwise. Plain arrow keys on
  // results that are not place names also answer 1, though the focus has by then moved to the
  // list.
  const int vk = static_cast<int>(msg.wParam & 0xFF);
  if ((vk == 0x43 || vk == 0x63) && KeyDown(VK_CONTROL)) return CopyRows(-1) ? 0 : 1;
  if (vk != VK_DOWN && vk != VK_UP && vk != VK_NEXT && vk != VK_PRIOR) return 1;
  if (KeyDown(VK_MENU) || KeyDown(VK_SHIFT) || KeyDown(VK_CONTROL)) return 1;
  MSG pending;
  // Drops key messages already queued for this thread, so that a held key does not build up a run
  // of paging searches.
  while (PeekMessageA(&pending, HWND{}, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  if (const HWND list = List()) SetFocus(list);
  if (!PlaceNameResults()) return 1;
  const ControlState* s = state();
  // With 12 rows per page, Page Down steps by 12 and Page Up by -12. A page size of 0 gives step
  // 0, which BrowseResults ignores.
  const int32_t page = s ? s->NumResultsPerPage : 0;
  const int32_t step = vk == VK_DOWN ? 1 : vk == VK_UP ? -1 : vk == VK_NEXT ? page : -page;
  BrowseResults(step);
  return 0;
}

}  // namespace lumera

namespace lumera {

bool ResultListCore::ListToolTipText(int32_t id, char* buffer, size_t capacity) {
  const ControlState* s = state();
  if (!buffer || capacity == 0) return false;
  uint32_t text = 0;
  if (id == 436)
    text = s && s->MapTagEditMode ? kStrSelTagTipEdit : kStrSelTagTip;
  else if (id == 438)
    text = s && s->MapTagEditMode && s->MapTagSelectedCount > 0 ? kStrClrTagTipSelected : kStrClrTagTip;
  else if (id == ids_.list)
    text = PlaceNameResults() ? kStrListTipPlaces : kStrListTip;
  else if (id == ids_.go_to)
    text = SelectedCount() > 1 ? kStrGoToTipSeveral : kStrGoToTip;
  else
    return false;
  const std::string value = LumeraControlString(text);
  // One place is kept for the terminator: with capacity 8, a text of 20 characters is cut to 7.
  const size_t n = std::min(value.size(), capacity - 1);
  value.copy(buffer, n);
  buffer[n] = '\0';
  return true;
}

void ResultListCore::UpdateGoToState(bool enabled) {
  const HWND pane = PaneWindow();
  const ControlState* s = state();
  if (!pane) return;
  const int selected = SelectedCount();
  const HWND go_to = GetDlgItem(pane, ids_.go_to);
  if (!go_to) return;
  // Several rows can be tagged but not gone to, so they enable the button only with
  // AutoMapTagsState set; the caption follows the count.
  EnableWindow(go_to, enabled && selected > 0 && (selected == 1 || (s && s->AutoMapTagsState)));
  const std::string& caption = selected < 2 ? go_to_caption_ : add_tags_caption_;
  char current[64] = {};
  GetWindowTextA(go_to, current, static_cast<int>(sizeof current));
  if (caption != current) SetWindowTextA(go_to, caption.c_str());
}

}  // namespace lumera

namespace lumera {

void ResultListCore::OnMapTagsCheck() {
  ControlState* s = state();
  const HWND pane = PaneWindow();
  if (!s || !pane) return;
  // Stored before the message goes out, so that a handler reading the state finds the new value.
  s->AutoMapTagsState = IsDlgButtonChecked(pane, 431) == BST_CHECKED ? 1 : 0;
  Send(LCMD_AUTO_MAPTAGS_CHANGED);
  if (Alive()) UpdateControls();
}

void ResultListCore::ToggleMapTagEditMode() {
  const ControlState* s = state();
  if (!s || !control_) return;
  // The flag is a reference into the control and bars a second toggle while the message is being
  // handled. It is cleared before UpdateControls runs.
  int32_t& busy = control_->maptag_busy();
  if (busy) return;
  busy = 1;
  VARIANT mode;
  VariantInit(&mode);
  plat::SetVariantBool(mode, !(s->MapTagEditMode > 0));
  control_->SendComponentMessage(LCMD_SET_MAPTAG_EDIT_MODE, &mode);
  busy = 0;
  if (Alive()) UpdateControls();
}

}  // namespace lumera

// ---- Clipboard ----

namespace lumera {

std::string ResultListCore::BuildClipboardText(int row) {
  const ControlState* s = state();
  const HWND header = Header();
  if (!control_ || !s || !header) return std::string();
  const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  // The title of a column is the name of the field that column shows.
  std::vector<std::string> titles;
  for (int c = 0; c < columns; ++c) {
    // A column without a field type gets an empty title, so `titles` has one entry per column and
    // can be indexed by `c` below.
    const bool known = s->pFieldType && static_cast<size_t>(c) < s->pFieldType->size();
    titles.emplace_back(known ? static_cast<const char*>(FieldName((*s->pFieldType)[static_cast<size_t>(c)])) : "");
  }
  std::vector<ClipboardRow> rows;
  for (int r : row >= 0 ? std::vector<int>{row} : SelectedRows()) {
    ClipboardRow cells;
    if (IUnknown* item = RowItem(r))
      for (int c = 0; c < columns; ++c)
        cells.emplace_back(titles[static_cast<size_t>(c)], static_cast<const char*>(FieldText(c, item)));
    rows.push_back(std::move(cells));
  }
  return ClipboardResultText(rows);
}

bool ResultListCore::CopyRows(int row) {
  if (!state() || !List()) return false;
  // A given row must exist; a negative one needs a non-empty selection. Otherwise the answer is
  // false, which OnListKey turns into 1.
  if (row >= 0 ? row >= RowCount() : SelectedCount() == 0) return false;
  return CopyTextToClipboard(PaneWindow(), BuildClipboardText(row));
}

}  // namespace lumera
