// A report-style list whose cells can be opened in an edit box placed over them and may hold multi-line
// texts: such a cell shows its first line followed by "..." and keeps the whole text, which GetItemText
// answers.
//
// The whole texts are kept by (item, sub-item) and follow the rows: an entry goes when its cell gets a
// one-line text or its row is deleted, later rows' entries move with their rows on deletion and
// insertion, and deleting all rows empties them (whoever sends the list those messages).
#pragma once

#include <pellastor/controls/in_place_edit.h>

#include <plat/mfc/cstring.h>
#include <plat/win/list_wrappers.h>

#include <cstdint>
#include <map>
#include <utility>

namespace pellastor {

class CMultiEditListCtrl : public CListCtrl {
 public:
  CMultiEditListCtrl() = default;
  ~CMultiEditListCtrl() override;

  // Item, sub-item and hit flags of a client point (sub-items in report view only).
  int SubItemHitTest(POINT pt, int* item, int* subItem, UINT* flags);
  // Opens the editor over a cell; null when the row cannot be shown, the column does not exist or is
  // narrower than 5 pixels.
  CInPlaceEdit* OpenCellEditor(int item, int subItem);
  // Opens the editor when the list edits labels or the editor is read-only.
  CInPlaceEdit* OpenEditor(int item, int subItem);
  // Destroys the editor's window (the editor frees itself); false when none is open.
  bool CloseEditor();
  CInPlaceEdit* ActiveEditor() const { return m_pEditor; }
  void SetEditorControlId(UINT id);
  void EnableEditing(bool enabled) { m_bEditingEnabled = enabled; }
  void SetReadOnlyEditor(bool readOnly) { m_bReadOnlyEditor = readOnly; }
  void SetBlockLabelEdit(bool block) { m_bBlockLabelEdit = block; }

  CString GetItemText(int item, int subItem) const;
  BOOL SetItemText(int item, int subItem, LPCSTR text);
  BOOL SetItem(const LVITEMA* item);
  size_t FullTextCount() const { return m_fullTexts.size(); }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  BOOL OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override;

  // Called by the editor as its window goes.
  void EditorGone(CInPlaceEdit* editor) {
    if (m_pEditor == editor) m_pEditor = nullptr;
  }

 private:
  void OnLButtonDown(POINT pt);
  void RowsDeleted(int item);
  void RowInserted(int item);

  CInPlaceEdit* m_pEditor = nullptr;
  bool m_bEditingEnabled = true;
  bool m_bReadOnlyEditor = false;
  bool m_bBlockLabelEdit = false;
  UINT m_nEditorId = 0;
  int m_nLastItem = -1;
  int m_nLastSubItem = -1;
  std::map<std::pair<int, int>, CString> m_fullTexts;
};

}  // namespace pellastor
