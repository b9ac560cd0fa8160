// The editable list: sub-item hit test, the cell editor's placement, multi-line cell texts.
#include <pellastor/controls/multi_edit_list.h>

#include <pellastor/controls/report_owner.h>

#include <wendle/wendle.h>

namespace pellastor {

// A list control that edits cells in place and keeps complete multi-line texts beside the one-line
// forms it displays. A second click on the same cell opens a CInPlaceEdit over it; m_pEditor holds
// the one that is open. m_fullTexts is keyed by row and column, so WindowProc watches row
// insertions and deletions and renumbers the keys to match.
CMultiEditListCtrl::~CMultiEditListCtrl() { CloseEditor(); }

int CMultiEditListCtrl::SubItemHitTest(POINT pt, int* item, int* subItem, UINT* flags) {
  LVHITTESTINFO info{};
  info.pt = pt;
  int hit = HitTest(&info);
  int sub = 0;
  // The low two style bits hold the view mode. Only report view has subitems; in the other modes
  // subitem 0 is reported.
  if ((GetStyle() & 3) == LVS_REPORT) {
    hit = CListCtrl::SubItemHitTest(&info);
    sub = info.iSubItem;
  }
  if (item) *item = hit;
  if (subItem) *subItem = sub;
  if (flags) *flags = info.flags;
  return hit;
}

bool CMultiEditListCtrl::CloseEditor() {
  CInPlaceEdit* editor = m_pEditor;
  if (!editor) return false;
  // The pointer is cleared first because destroying the window can take the focus away and lead
  // back here; the nested call then finds nothing to close.
  m_pEditor = nullptr;
  if (editor->GetSafeHwnd())
    editor->DestroyWindow();  // it frees itself once its window is gone
  else
    delete editor;
  return true;
}

void CMultiEditListCtrl::SetEditorControlId(UINT id) {
  m_nEditorId = id;
  if (m_pEditor && m_pEditor->GetSafeHwnd()) ::SetWindowLongPtrA(m_pEditor->GetSafeHwnd(), GWL_ID, static_cast<LONG_PTR>(id));
}

CInPlaceEdit* CMultiEditListCtrl::OpenEditor(int item, int subItem) {
  // A read-only editor may open even when the list's labels are not editable.
  if (!(GetStyle() & LVS_EDITLABELS) && !m_bReadOnlyEditor) return nullptr;
  CloseEditor();
  return OpenCellEditor(item, subItem);
}

CInPlaceEdit* CMultiEditListCtrl::OpenCellEditor(int item, int col) {
  if (!EnsureVisible(item, TRUE)) return nullptr;
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  // A column narrower than 5 pixels is treated as hidden and gets no editor.
  if (col < 0 || col >= columns || GetColumnWidth(col) < 5) return nullptr;

  int offset = 0;
  for (int i = 0; i < col; ++i) offset += GetColumnWidth(i);
  RECT bounds{}, client{};
  GetItemRect(item, &bounds, LVIR_BOUNDS);
  GetClientRect(&client);
  // A column that starts outside the client area is scrolled to its left edge. With bounds.left at
  // -50 and an offset of 40 the column starts at -10; the list scrolls by -10 and bounds.left
  // becomes -40, so the sum is 0.
  if (offset + bounds.left < 0 || offset + bounds.left > client.right) {
    Scroll(SIZE{offset + bounds.left, 0});
    bounds.left -= offset + bounds.left;
  }

  LVCOLUMNA column{};
  column.mask = LVCF_FMT;
  GetColumn(col, &column);
  DWORD align = ES_LEFT;
  if ((column.fmt & 3) == LVCFMT_RIGHT) align = ES_RIGHT;
  else if ((column.fmt & 3) == LVCFMT_CENTER) align = ES_CENTER;
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | align;
  // Cells right of column 0 may hold several lines; column 0 is edited as a single line.
  if (col > 0) style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (m_bReadOnlyEditor) style |= ES_READONLY;

  RECT r{};
  r.left = bounds.left + offset + 4;
  r.right = std::min(bounds.left + offset + GetColumnWidth(col) - 3, static_cast<int>(client.right));
  r.top = bounds.top;
  r.bottom = bounds.bottom;

  auto* editor = new CInPlaceEdit(this, item, col, GetItemText(item, col));
  editor->SetMinWidth(r.right - r.left);
  // Set before Create, because the editor takes the focus while it is being created and a close at
  // that moment must find it.
  m_pEditor = editor;
  if (!editor->Create(style, r, this, m_nEditorId)) {
    m_pEditor = nullptr;
    delete editor;
    return nullptr;
  }
  return m_pEditor;  // null when the editor was closed while it was being created
}

CString CMultiEditListCtrl::GetItemText(int item, int subItem) const {
  // The complete text wins over the shortened one, so the editor opens with every line.
  auto it = m_fullTexts.find({item, subItem});
  if (it != m_fullTexts.end()) return it->second;
  return CListCtrl::GetItemText(item, subItem);
}

BOOL CMultiEditListCtrl::SetItemText(int item, int subItem, LPCSTR text) {
  if (!text) return FALSE;
  CString shown(text);
  WDLReplaceLFWithCRLF(shown);
  const int lineEnd = shown.Find("\r\n");
  if (lineEnd < 0) {
    // A full text left over from an earlier value would otherwise still be returned by
    // GetItemText.
    m_fullTexts.erase({item, subItem});
    return CListCtrl::SetItemText(item, subItem, shown);
  }
  // Only the first line is shown: "a\r\nb" has its line end at 1, is cut to "a\r\n" and appears as
  // "a...". The map keeps the text as it was passed in.
  shown = shown.Left(lineEnd + 2);
  WDLSubstituteSubstrings(shown, "\r\n", "...");
  m_fullTexts[{item, subItem}] = CString(text);
  return CListCtrl::SetItemText(item, subItem, shown);
}

BOOL CMultiEditListCtrl::SetItem(const LVITEMA* item) {
  if (!item || !CListCtrl::SetItem(item)) return FALSE;
  // The text is set again through SetItemText so that several lines are shortened and remembered
  // here as well.
  if ((item->mask & LVIF_TEXT) && item->pszText) SetItemText(item->iItem, item->iSubItem, item->pszText);
  return TRUE;
}

// Map keys cannot be changed in place, so a new map is built. After row 2 is deleted its texts are
// gone, row 3's are under 2 and row 1's stay.
void CMultiEditListCtrl::RowsDeleted(int item) {
  std::map<std::pair<int, int>, CString> moved;
  for (auto& [key, text] : m_fullTexts) {
    if (key.first == item) continue;
    moved[{key.first > item ? key.first - 1 : key.first, key.second}] = std::move(text);
  }
  m_fullTexts.swap(moved);
}

void CMultiEditListCtrl::RowInserted(int item) {
  std::map<std::pair<int, int>, CString> moved;
  for (auto& [key, text] : m_fullTexts) moved[{key.first >= item ? key.first + 1 : key.first, key.second}] = std::move(text);
  m_fullTexts.swap(moved);
}

void CMultiEditListCtrl::OnLButtonDown(POINT pt) {
  int item = -1, sub = -1;
  SubItemHitTest(pt, &item, &sub, nullptr);
  // The first click on a cell only remembers it; a second click on the same cell goes on to select
  // or edit.
  if (item != m_nLastItem || sub != m_nLastSubItem) {
    m_nLastItem = item;
    m_nLastSubItem = sub;
    return;
  }
  if (item >= 0 && (GetItemState(item, LVIS_FOCUSED) & LVIS_FOCUSED) && sub >= 1) {
    if ((GetStyle() & LVS_EDITLABELS) && m_bEditingEnabled) {
      CloseEditor();
      OpenCellEditor(item, sub);
      // Forgetting the cell means that the next edit again takes two clicks.
      m_nLastItem = m_nLastSubItem = -1;
    }
  } else if (item >= 0) {
    SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

LRESULT CMultiEditListCtrl::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // Taking the focus ends an open cell edit before the cells move away beneath it.
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      break;
    case WM_LBUTTONDOWN: {
      // The control handles the click first, so OnLButtonDown tests the focus state that results
      // from it.
      const LRESULT r = CListCtrl::WindowProc(msg, w, l);
      OnLButtonDown(MousePoint(l));
      return r;
    }
    case LVM_DELETEITEM: {
      const LRESULT r = CListCtrl::WindowProc(msg, w, l);
      if (r) RowsDeleted(static_cast<int>(w));
      return r;
    }
    case LVM_DELETEALLITEMS: {
      const LRESULT r = CListCtrl::WindowProc(msg, w, l);
      if (r) m_fullTexts.clear();
      return r;
    }
    case LVM_INSERTITEMA: {
      const LRESULT r = CListCtrl::WindowProc(msg, w, l);
      // The returned row is used, not the requested one, since the control decides where the item
      // really goes.
      if (r >= 0) RowInserted(static_cast<int>(r));
      return r;
    }
    case WM_DESTROY: CloseEditor(); break;
    default: break;
  }
  return CListCtrl::WindowProc(msg, w, l);
}

BOOL CMultiEditListCtrl::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  if (msg == WM_NOTIFY && l && reinterpret_cast<const NMHDR*>(l)->code == LVN_BEGINLABELEDITA) {
    // A nonzero result refuses the control's own label editing.
    if (result) *result = m_bBlockLabelEdit ? 1 : 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(msg, w, l, result);
}

}  // namespace pellastor
