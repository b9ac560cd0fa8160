// The cell editor: its keys, the end-of-editing record and its growth with the text.
#include <pellastor/controls/in_place_edit.h>

#include <pellastor/controls/multi_edit_list.h>

#include <plat/win/gdi.h>

#include <algorithm>

namespace pellastor {

// Edits one list cell and treats the loss of focus as the end of editing. Enter and Esc only move
// the focus to the parent list; WM_KILLFOCUS then makes EndEditing send the result to the list's
// parent. m_bCancelled must therefore be set before the focus moves. The object deletes itself in
// PostNcDestroy, so code that runs after a focus change must not rely on its members.
void CInPlaceEdit::FocusParent() {
  if (HWND parent = ::GetParent(m_hWnd)) ::SetFocus(parent);
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    const auto vk = static_cast<int>(msg->wParam);
    // Enter, Delete, Esc and any key pressed while Ctrl is down are dispatched straight to the
    // edit control, so the base class cannot treat them as accelerators or dialog keys. The 0x8000
    // bit means that the key is down.
    if (vk == VK_RETURN || vk == VK_DELETE || vk == VK_ESCAPE || (GetKeyState(VK_CONTROL) & 0x8000)) {
      ::TranslateMessage(msg);
      // Esc cancels before the focus leaves: its character would only come after the end-of-editing
      // record was sent.
      if (vk == VK_ESCAPE) m_bCancelled = true;
      if (vk == VK_ESCAPE && (GetStyle() & ES_MULTILINE)) {
        FocusParent();  // may close the editor: nothing of it is used after this
        return TRUE;
      }
      // Dispatching may destroy the window and free this object, so the test afterwards uses a
      // local copy of the handle.
      const HWND self = m_hWnd;
      ::DispatchMessageA(msg);
      if (vk == VK_ESCAPE && ::IsWindow(self)) FocusParent();
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(msg);
}

void CInPlaceEdit::EndEditing() {
  CString text;
  GetWindowText(text);
  HWND list = ::GetParent(m_hWnd);
  if (!list) return;
  NMLVDISPINFOA info{};
  // The record names the list as its sender but carries the editor's control ID in idFrom; the
  // list's own ID goes in wParam.
  info.hdr.hwndFrom = list;
  info.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  info.hdr.code = LVN_ENDLABELEDITA;
  info.item.mask = LVIF_TEXT;
  info.item.iItem = m_nItem;
  info.item.iSubItem = m_nSubItem;
  // A null text is how a label edit record says that the edit was cancelled.
  info.item.pszText = m_bCancelled ? nullptr : text.GetBuffer();
  info.item.cchTextMax = m_bCancelled ? 0 : text.GetLength();
  // The parent may close (destroy) the editor while handling this.
  ::SendMessageA(::GetParent(list), WM_NOTIFY, static_cast<WPARAM>(::GetDlgCtrlID(list)), reinterpret_cast<LPARAM>(&info));
}

void CInPlaceEdit::AutoSize() {
  HWND parent = ::GetParent(m_hWnd);
  if (!parent) return;
  CString text;
  GetWindowText(text);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ oldFont = SelectObject(dc, HFONT::from_u32(static_cast<uint32_t>(::SendMessageA(parent, WM_GETFONT, 0, 0))));
  RECT parentClient{}, own{};
  ::GetClientRect(parent, &parentClient);
  ::GetClientRect(m_hWnd, &own);
  int width, height;
  if (GetStyle() & ES_MULTILINE) {
    const UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    // The text is measured twice, wrapped at the editor's present width and at the parent's full
    // width. The present width is kept only for empty text or when it gives the lower height; on a
    // tie the wide layout wins.
    RECT first{0, 0, own.right, 0}, second{0, 0, parentClient.right, 0};
    DrawTextA(dc, text, -1, &first, format);
    DrawTextA(dc, text, -1, &second, format);
    const RECT& chosen = (text.IsEmpty() || first.bottom < second.bottom) ? first : second;
    width = std::max(chosen.right - chosen.left + 5, m_nMinWidth);
    height = chosen.bottom - chosen.top + 5;
  } else {
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, text.GetLength(), &extent);
    width = extent.cx + 5;
    height = extent.cy;
  }
  SelectObject(dc, oldFont);
  ::ReleaseDC(m_hWnd, dc);

  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  // The window rectangle is in screen coordinates, but moving a child window takes the parent's.
  MapWindowPoints(HWND{}, parent, reinterpret_cast<POINT*>(&r), 2);
  bool grew = false;
  if (width > r.right - r.left) {
    r.right = std::min(r.left + width, parentClient.right - 2);
    grew = true;
  }
  if (height > r.bottom - r.top) {
    grew = true;
    r.bottom = r.top + height;
    const int limit = parentClient.bottom - 2;
    if (r.bottom >= limit) {
      r.bottom = limit;
      // With a client height of 200 the limit is 198 and the cap 150. A text 60 high starting at
      // 170 would end at 230, so the editor moves up to 138-198. A text 160 high gets at most the
      // range from 48 down to 198, and a scroll bar.
      const int cap = static_cast<int>(0.75 * parentClient.bottom);
      if (height < cap) {
        r.top = r.bottom - height;
      } else {
        if (r.bottom - cap < r.top) r.top = r.bottom - cap;
        ModifyStyle(0, WS_VSCROLL);  // the vertical scroll bar shows
      }
    }
  }
  if (grew) MoveWindow(r);
}

LRESULT CInPlaceEdit::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_CREATE: {
      const LRESULT r = CEdit::WindowProc(msg, w, l);
      if (HWND parent = ::GetParent(m_hWnd)) SetFont(HFONT::from_u32(static_cast<uint32_t>(::SendMessageA(parent, WM_GETFONT, 0, 0))));
      SetWindowText(m_strInitText);
      ::SetFocus(m_hWnd);
      AutoSize();
      // Editable text starts out fully selected, so typing replaces it; read-only text is left
      // unselected.
      if (!(GetStyle() & ES_READONLY)) {
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET);
      }
      return r;
    }
    case WM_CHAR:
      if (w == VK_ESCAPE) {
        m_bCancelled = true;
        FocusParent();
        return 0;
      }
      if (w == VK_RETURN) {
        FocusParent();
        return 0;
      }
      {
        // The edit control takes the character first, so AutoSize measures the text that includes
        // it.
        const LRESULT r = CEdit::WindowProc(msg, w, l);
        AutoSize();
        return r;
      }
    case WM_KILLFOCUS: {
      const LRESULT r = CEdit::WindowProc(msg, w, l);
      EndEditing();
      return r;
    }
    default: break;
  }
  return CEdit::WindowProc(msg, w, l);
}

void CInPlaceEdit::PostNcDestroy() {
  // The list is told while this pointer is still valid; the delete has to come last.
  if (m_pList) m_pList->EditorGone(this);
  delete this;
}

}  // namespace pellastor
