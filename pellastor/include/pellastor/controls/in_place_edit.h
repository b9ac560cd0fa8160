// The edit box a report list opens over one of its cells. It reports the end of editing to the list's
// parent (LVN_ENDLABELEDITA, a null text when cancelled with Esc) when it loses the focus, and grows
// with its text.
//
// The editor frees itself once its window is gone (PostNcDestroy, which the window layer calls when no
// message is being dispatched to it): whoever closes it only destroys the window. So the list's parent
// may close the editor from inside the end-of-editing notification, which the editor sends from its own
// WM_KILLFOCUS.
#pragma once

#include <plat/mfc/cstring.h>
#include <plat/win/wrappers.h>

namespace pellastor {

class CMultiEditListCtrl;

class CInPlaceEdit : public CEdit {
 public:
  CInPlaceEdit(CMultiEditListCtrl* list, int item, int subItem, CString initialText)
      : m_pList(list), m_nItem(item), m_nSubItem(subItem), m_strInitText(std::move(initialText)) {}

  void SetMinWidth(int width) { m_nMinWidth = width; }
  int Item() const { return m_nItem; }
  int SubItem() const { return m_nSubItem; }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;
  void PostNcDestroy() override;

 private:
  void AutoSize();
  void EndEditing();
  void FocusParent();

  CMultiEditListCtrl* m_pList;
  int m_nItem;
  int m_nSubItem;
  CString m_strInitText;
  bool m_bCancelled = false;
  int m_nMinWidth = 0;
};

}  // namespace pellastor
