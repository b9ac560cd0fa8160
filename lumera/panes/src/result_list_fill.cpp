// The result list: columns, the fill, clearing, sorting and column widths.
#include <lumera/component/value_checks.h>
#include <lumera/control/lumera_control.h>
#include <lumera/packed_points.h>
#include <lumera/panes/result_list_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/com/bstr.h>
#include <plat/text/format.h>
#include <sarnex/sarnex.h>
#include <typelibs/host/framework.h>
#include <wendle/wendle.h>

#include <algorithm>

namespace lumera {

namespace {

// Last field number tried when a hint has no field list of its own; with 0 included that makes 73
// candidates.
constexpr int32_t kLastResultField = 72;
constexpr int kDefaultColumnWidth = 50;

VARIANT I4(int32_t value) {
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantI4(v, value);
  return v;
}
// The pointer travels untyped and no reference is taken here, so the caller must keep the object
// alive during the command.
VARIANT Pointer(const void* p) {
  VARIANT v;
  VariantInit(&v);
  plat::SetVariantPtr(v, p);
  return v;
}
// Consumes the VARIANT: it is cleared here, so callers neither free it nor use it again. Anything
// but a non-null BSTR gives an empty text.
CString TextOf(VARIANT& v) {
  CString text;
  if (v.vt == VT_BSTR && v.bstrVal) text = CString(plat::bstr_to_cp1252(v.bstrVal));
  VariantClear(&v);
  return text;
}
int32_t I4Of(VARIANT& v, int32_t otherwise) {
  // The value is copied out before the clear below, which resets the VARIANT.
  const int32_t value = v.vt == VT_I4 ? plat::VariantI4(v) : otherwise;
  VariantClear(&v);
  return value;
}
}  // namespace

CString GroupedNumber(int32_t n) {
  CString out;
  const std::string digits = plat::format("%ld", n);
  // If the grouping fails, the plain digits are returned.
  if (!WendleFormatNumber(digits.c_str(), out)) out = CString(digits);
  return out;
}

ResultListCore::ResultListCore(CLumeraControl* control, const ResultListIds& ids) : control_(control), ids_(ids) {
  RegisterFindControlResources();
  icons_.Create(plat::win::LoadResourceIcon(plat::this_module(), 115, 11, 12, false));
  go_to_caption_ = LumeraControlString(kStrGoToCaption);
  add_tags_caption_ = LumeraControlString(kStrAddTagsCaption);
}

ResultListCore::~ResultListCore() = default;

ControlState* ResultListCore::state() const { return control_ ? control_->state() : nullptr; }
// Looked up on each call and not cached, so a destroyed pane yields null instead of a stale
// handle.
HWND ResultListCore::List() const {
  const HWND pane = PaneWindow();
  return pane ? GetDlgItem(pane, ids_.list) : HWND{};
}
HWND ResultListCore::Header() const {
  const HWND list = List();
  return list ? plat::FromParam<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)) : HWND{};
}
bool ResultListCore::Alive() const {
  const HWND pane = PaneWindow();
  return pane && IsWindow(pane);
}
int ResultListCore::RowCount() const {
  const HWND list = List();
  return list ? static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}
bool ResultListCore::PlaceNameResults() const {
  const ControlState* s = state();
  return s && s->m_CurResultType == 1;
}

IUnknown* ResultListCore::RowItem(int row) const { return RowItemOf(List(), row); }

// Returns the pointer stored in the row's lParam without adding a reference. It stays valid only
// as long as the row keeps its own, which ClearResultList releases.
IUnknown* ResultListCore::RowItemOf(HWND list, int row) {
  if (!list || row < 0) return nullptr;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<IUnknown*>(item.lParam);
}

// ---- The relay ----

void ResultListCore::Send(LONG code) {
  if (control_) control_->SendComponentMessage(code);
}
void ResultListCore::SendItem(LONG code, IUnknown* item) {
  const VARIANT v = Pointer(item);
  if (control_) control_->SendComponentMessage(code, &v);
}
// The first argument is a column position, as FillResultList passes it, whereas FieldName and
// FieldWidth take field numbers.
CString ResultListCore::FieldText(int32_t column, IUnknown* item) {
  if (!control_) return CString();
  const VARIANT vc = I4(column), vi = Pointer(item);
  VARIANT result;
  VariantInit(&result);
  control_->SendComponentMessage(LCMD_GET_RESULT_FIELD_TEXT, &vc, &vi, nullptr, nullptr, nullptr, nullptr, &result);
  return TextOf(result);
}
CString ResultListCore::FieldName(int32_t field) {
  if (!control_) return CString();
  const VARIANT vf = I4(field);
  VARIANT result;
  VariantInit(&result);
  control_->SendComponentMessage(LCMD_GET_FIELD_NAME, &vf, nullptr, nullptr, nullptr, nullptr, nullptr, &result);
  return TextOf(result);
}
int32_t ResultListCore::FieldWidth(int32_t field) {
  if (!control_) return -1;
  const VARIANT vf = I4(field);
  VARIANT result;
  VariantInit(&result);
  control_->SendComponentMessage(LCMD_GET_FIELD_WIDTH, &vf, nullptr, nullptr, nullptr, nullptr, nullptr, &result);
  // -1 stands for no usable answer; SetupColumns replaces a negative width with
  // kDefaultColumnWidth.
  return I4Of(result, -1);
}
uint32_t ResultListCore::ItemIcon(IUnknown* item) {
  if (!control_) return 0;
  const VARIANT vi = Pointer(item);
  VARIANT result;
  VariantInit(&result);
  control_->SendComponentMessage(LCMD_GET_ITEM_ICON, &vi, nullptr, nullptr, nullptr, nullptr, nullptr, &result);
  return static_cast<uint32_t>(I4Of(result, 0));
}

// ---- Set-up ----

void ResultListCore::InitList() {
  const HWND list = List();
  if (!list) return;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The list creates its header itself, so the header is given the pane's own id for it here.
  if (const HWND header = Header()) SetWindowLongPtrA(header, GWL_ID, ids_.header);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(icons_.handle()));
}

// ---- Columns ----

void ResultListCore::SetupColumns() {
  const HWND list = List();
  ControlState* s = state();
  if (!list || !s) return;
  // Column 0 is deleted until the message fails, which happens when no column is left.
  while (SendMessageA(list, LVM_DELETECOLUMN, 0, 0)) {
  }
  // pFieldType runs parallel to the columns, entry c naming the field of column c, so it is
  // emptied together with them.
  if (s->pFieldType) s->pFieldType->clear();
  const int32_t hint = CurrentHint();
  // Without a hint or a map the list is left with no columns at all.
  if (hint == 0 || !s->pHintToFieldMap) return;
  std::vector<int32_t> fields;
  // A hint that is absent from the map and one with an empty list are treated alike: every field
  // is tried, and HintHasField drops those that do not apply.
  if (const auto it = s->pHintToFieldMap->find(hint); it != s->pHintToFieldMap->end() && !it->second.empty()) {
    fields = it->second;
  } else {
    for (int32_t f = 0; f <= kLastResultField; ++f) fields.push_back(f);
  }
  for (int32_t f : fields) {
    if (!control_->HintHasField(hint, f)) continue;
    const CString name = FieldName(f);
    int32_t width = FieldWidth(f);
    if (width < 0) width = kDefaultColumnWidth;
    InsertResultColumn(f, name, width);
  }
}

void ResultListCore::InsertResultColumn(int32_t field, const char* name, int width) {
  const HWND list = List();
  ControlState* s = state();
  if (!list || !s) return;
  const HWND header = Header();
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  // One direction flag is kept per column position. The vector only grows here and SetupColumns
  // does not clear it, so a direction survives the refill that follows a sort.
  if (s->parSort && s->parSort->size() <= static_cast<size_t>(columns)) s->parSort->push_back(0);
  int index = columns;
  if (s->pFieldType) {
    s->pFieldType->push_back(field);
    // The index comes from pFieldType to keep column and field entry in step; without that vector
    // the column simply goes last.
    index = static_cast<int>(s->pFieldType->size()) - 1;
  }
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  // The structure is also used for reading and so wants a writable pointer; inserting only reads
  // the text.
  column.pszText = const_cast<char*>(name ? name : "");
  column.iSubItem = index;
  SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void ResultListCore::MarkSortColumn() {
  const HWND list = List();
  const ControlState* s = state();
  const HWND header = Header();
  if (!list || !s || !header) return;
  const int columns = static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
  const int32_t* sort_field = SortField();
  // When nothing is to be marked the loop still runs, because it also removes marks left from an
  // earlier sort.
  const bool marks = !PlaceNameResults() && sort_field && IsValidResultField(*sort_field) && s->pFieldType;
  for (int c = 0; c < columns; ++c) {
    char buffer[1024] = {};
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT;
    column.pszText = buffer;
    column.cchTextMax = static_cast<int>(sizeof buffer);
    if (!SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column))) continue;
    const char* bare = buffer;
    while (*bare == '*') ++bare;
    // Leading asterisks were stripped first, so repeated calls do not pile them up: "*Name" stays
    // "*Name" if still sorted and otherwise becomes "Name".
    const bool sorted = marks && static_cast<size_t>(c) < s->pFieldType->size() &&
                        (*s->pFieldType)[static_cast<size_t>(c)] == *sort_field;
    std::string text = std::string(sorted ? "*" : "") + bare;
    column.pszText = text.data();
    SendMessageA(list, LVM_SETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
}

// ---- Fill and clear ----

void ResultListCore::ClearResultList() {
  const HWND list = List();
  ControlState* s = state();
  // The bounding rectangle is reset even when the list window is gone, since it describes results
  // that no longer count.
  if (s && MbrTarget()) *MbrTarget() = LumeraRect{};
  if (!list) return;
  const HCURSOR old = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
  const int rows = RowCount();
  // Each row owns one reference, taken in FillResultList. The cached pointers save a message per
  // row; if they do not match the list, each row is asked for its item. Either way this must
  // precede LVM_DELETEALLITEMS, after which the pointers can no longer be read from the list.
  if (RowItemsKnown(list, rows)) {
    for (IUnknown* item : row_items_)
      if (item) item->Release();
  } else {
    for (int row = 0; row < rows; ++row)
      if (IUnknown* item = RowItemOf(list, row)) item->Release();
  }
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  row_items_.clear();
  // An empty cache matches an emptied list, so the cache is tied to this window again.
  row_items_list_ = list;
  SetCursor(old);
}

// Rebuilds the list from pCurResults: columns first, then the old rows out, the new rows in, and
// at the end the sort mark, the selection and the focus. SortByColumn calls it again to show the
// new order.
void ResultListCore::FillResultList() {
  ControlState* s = state();
  if (!List() || !control_ || !s) return;
  const CLumeraControl::ComponentHold hold(control_);  // thousands of commands: one reference for all
  const HCURSOR old = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
  s->m_TabOfLastResults = ids_.fill_tab;
  s->m_nCumulativeResultCount = 0;
  Send(LCMD_CLEAR_HIGHLIGHTS);
  OnFillHighlightsCleared();
  RefreshSelectionHilites();
  // Fetched only now, because the commands above may have destroyed the pane.
  const HWND list = List();
  if (!list) {
    SetCursor(old);
    return;
  }
  // Painting stays off while rows are added, to avoid a redraw for each; it is switched on again
  // before the layout.
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SetupColumns();
  Send(LCMD_PUBLISH_RESULT_STATE);
  const HWND header = Header();
  // Counted after SetupColumns, so that the cell loop matches the new columns.
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  ClearResultList();

  bool truncated = false;
  int32_t total = 0;
  plat::ComPtr<IQuorvelFramework_ResultSet> set;
  if (s->pCurResults) s->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void());
  if (set) {
    LONG count = 0;
    if (FAILED(set->GetCount(&count))) count = 0;
    total = count;
    int32_t n = count;
    // With 1200 results and a maximum of 500, n becomes 500 and truncated leads to the message
    // below, which quotes both numbers.
    if (n > s->m_nMaxResultsDisplayed) {
      n = s->m_nMaxResultsDisplayed;
      truncated = true;
    }
    // The page limit shortens the fill without setting truncated, so it causes no message by
    // itself.
    if (IsSpecialHint(CurrentHint())) n = std::min(n, s->NumResultsPerPage);
    // A negative count or setting is treated as nothing to show.
    n = std::max(n, 0);
    if (n > 0) s->m_bHaveFoundResultsAtLeastOnce = 1;
    LumeraRect* target = MbrTarget();
    std::vector<geoRect> rects;
    int next_row = RowCount();  // rows are appended; the list changes only here during the fill
    for (int32_t i = 0; i < n; ++i) {
      plat::ComPtr<IUnknown> unknown;
      // A failed item is skipped without using up a row, which is why next_row is counted apart
      // from i.
      if (FAILED(set->GetItem(i, unknown.put())) || !unknown) continue;
      IUnknown* item = unknown.get();
      if (target) {
        plat::ComPtr<IQuorvelFramework_ResultItem> result;
        item->QueryInterface(IID_IQuorvelFramework_ResultItem, result.put_void());
        if (result) {
          LONG kind = 0;
          QvMapRect r{};
          QvMapPoint p{};
          // From kind 2 upwards a valid rectangle is used. Otherwise, or if it cannot be read or
          // is invalid, the point serves as a rectangle of no extent, so that the merge below
          // handles one type only. Items with neither are listed but do not affect the bounds.
          if (SUCCEEDED(result->GetKind(&kind)) && kind >= 2 && SUCCEEDED(result->GetRect(&r)) &&
              IsValidRect(PackedRect{r.x1, r.y1, r.x2, r.y2})) {
            rects.push_back(geoRect{{r.x1, r.y1}, {r.x2, r.y2}});
          } else if (SUCCEEDED(result->GetPoint(&p)) && IsPackedPointInWorld(PackedPoint{p.x, p.y})) {
            rects.push_back(geoRect{{p.x, p.y}, {p.x, p.y}});
          }
        }
      }
      int row = -1;
      for (int c = 0; c < columns; ++c) {
        const CString text = FieldText(c, item);
        // The first column creates the row and the others only set its cells. If the insertion
        // fails, row stays -1 and they are passed over.
        if (c == 0) {
          LVITEMA row_item{};
          row_item.mask = LVIF_TEXT | LVIF_PARAM;
          row_item.iItem = next_row;
          row_item.pszText = const_cast<char*>(static_cast<const char*>(text));
          row_item.lParam = reinterpret_cast<LPARAM>(item);
          if (s->m_bShowIconInList) {
            row_item.mask |= LVIF_IMAGE;
            // A negative icon index falls back to image 0.
            row_item.iImage = std::max(icons_.IndexFor(ItemIcon(item)), 0);
          }
          row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row_item)));
          if (row >= 0) {
            ++next_row;
            // The local ComPtr drops its reference at the end of this pass, so without this one
            // the row's pointer could dangle.
            item->AddRef();  // the row's reference
            // row_items_ is usable only while entry r belongs to row r; a row placed anywhere but
            // at the end breaks that.
            if (row == static_cast<int>(row_items_.size()))
              row_items_.push_back(item);
            else
              row_items_list_ = HWND{};  // not appended: rows are asked from now on
          }
        } else if (row >= 0) {
          LVITEMA cell{};
          cell.iSubItem = c;
          cell.pszText = const_cast<char*>(static_cast<const char*>(text));
          SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
        }
      }
    }
    geoRect merged{};
    // The target keeps the zero rectangle set by ClearResultList unless the merge succeeds and its
    // result is valid.
    if (target && !rects.empty() && geoMergeMBRs(rects.data(), static_cast<int32_t>(rects.size()), &merged) == 0 &&
        IsValidRect(PackedRect{merged.p1.x, merged.p1.y, merged.p2.x, merged.p2.y}))
      *target = LumeraRect{merged.p1.x, merged.p1.y, merged.p2.x, merged.p2.y};
  }
  MarkSortColumn();
  if (truncated) {
    const std::string pattern = LumeraControlString(kStrTooManyResults);
    const CString shown = GroupedNumber(s->m_nMaxResultsDisplayed), all = GroupedNumber(total);
    const std::string message = plat::format(pattern.c_str(), static_cast<const char*>(shown),
                                             static_cast<const char*>(all));
    VARIANT text, style;
    VariantInit(&text);
    VariantInit(&style);
    plat::SetVariantBstr(text, plat::bstr_from_cp1252(message));
    plat::SetVariantI4(style, kBoxWarning);
    control_->SendComponentMessage(LCMD_MESSAGE_BOX, &text, &style);
    VariantClear(&text);
    // The pane may be closed while the message box is up; the list must not be touched after that.
    if (!Alive()) {
      SetCursor(old);
      return;
    }
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  LayoutPane();
  const int rows = RowCount();
  if (rows > 0) {
    LVITEMA first{};
    first.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    first.state = LVIS_SELECTED | LVIS_FOCUSED;
    // The row number goes in wParam, here 0, so the first row becomes both selected and focused.
    SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    // Stops a deferred update that is still pending once the first row has been selected.
    KillTimer(PaneWindow(), kDeferredUpdateTimer);
  }
  // An empty list is disabled, and for the same reason does not get the focus below.
  EnableWindow(list, s->m_bDisableAll == 0 && rows > 0);
  if (rows > 0) {
    SetActiveWindow(list);
    SetFocus(list);
  }
  FinishFill();
  SetCursor(old);
}

// ---- Sorting and widths ----

void ResultListCore::SortByColumn(int column) {
  ControlState* s = state();
  if (!s || PlaceNameResults() || !s->pFieldType || !s->parSort) return;
  // Sent before pCurResults is read, so the checks below see the state after the command.
  Send(LCMD_PUBLISH_RESULT_STATE);
  // The column must have an entry in both parallel vectors, as each is indexed with it.
  if (!s->pCurResults || column < 0 || static_cast<size_t>(column) >= s->pFieldType->size() ||
      static_cast<size_t>(column) >= s->parSort->size())
    return;
  const int32_t field = (*s->pFieldType)[static_cast<size_t>(column)];
  // A column without a sortable field number only beeps.
  if (field < 0) {
    MessageBeep(1);
    return;
  }
  const HCURSOR old = SetCursor(LoadCursorA(HINSTANCE{}, IDC_WAIT));
  plat::ComPtr<IQuorvelFramework_ResultSet> set;
  s->pCurResults->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void());
  // This reference points into parSort, which InsertResultColumn may enlarge and so reallocate; it
  // must not be used after FillResultList.
  uint8_t& direction = (*s->parSort)[static_cast<size_t>(column)];
  // Settings outside 0..5 are replaced by 0 before they reach Sort.
  const LONG blanks = s->m_blankSortOrder >= 0 && s->m_blankSortOrder <= 5 ? s->m_blankSortOrder : 0;
  if (set) set->Sort(field, direction, blanks);
  // Stored before the refill, in which MarkSortColumn compares the column fields with it.
  if (int32_t* sort_field = SortField()) *sort_field = field;
  // The flag is flipped after use: a column starting at 0 sorts with 0 on the first call and with
  // 1 on the next.
  direction = direction ? 0 : 1;
  FillResultList();
  SetCursor(old);
}

void ResultListCore::OnColumnWidthChanged(int column) {
  const HWND list = List();
  if (!list || !control_ || column < 0) return;
  // The width is read back from the list, so what is stored is the size the control really
  // applied.
  const int width = static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
  const VARIANT vc = I4(column), vw = I4(width);
  control_->SendComponentMessage(LCMD_SET_FIELD_WIDTH, &vc, &vw);
}

}  // namespace lumera
