// CListCtrl, CHeaderCtrl and CTreeCtrl methods that fill the controls' structures.
#include <plat/win/list_wrappers.h>

#include <cstring>

// ---- CListCtrl ----

int CListCtrl::InsertColumn(int column, LPCSTR heading, int format, int width, int sub_item) {
  LVCOLUMNA c{};
  c.mask = LVCF_FMT | LVCF_TEXT;
  c.fmt = format;
  // The structure serves both reading and writing, so its text pointer is not const; inserting
  // only reads through it.
  c.pszText = const_cast<LPSTR>(heading);
  // A negative width or sub_item means "not given": its mask bit stays off, and the control
  // ignores that field.
  if (width >= 0) {
    c.mask |= LVCF_WIDTH;
    c.cx = width;
  }
  if (sub_item >= 0) {
    c.mask |= LVCF_SUBITEM;
    c.iSubItem = sub_item;
  }
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c)));
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  const HWND h = plat::FromParam<HWND>(SendMessage(LVM_GETHEADER));
  if (!h) return nullptr;
  header_.m_hWnd = h;  // messages only: the wrapper is not attached to the window
  // The pointer refers to a member of this object, so it is valid only as long as this CListCtrl,
  // and callers must not delete it. Each call refreshes the handle in that same wrapper.
  return &header_;
}

int CListCtrl::InsertItem(UINT mask, int i, LPCSTR text, UINT state, UINT state_mask, int image, LPARAM param) {
  LVITEMA it{};
  // The caller's mask decides which of the values below count; the rest are filled in but ignored
  // by the control.
  it.mask = mask;
  it.iItem = i;
  it.pszText = const_cast<LPSTR>(text);
  it.state = state;
  it.stateMask = state_mask;
  it.iImage = image;
  it.lParam = param;
  return InsertItem(&it);
}

BOOL CListCtrl::SetItemText(int i, int sub_item, LPCSTR text) {
  LVITEMA it{};
  // The row goes in the message's WPARAM and this message needs no mask, so only the column and
  // the text are set.
  it.iSubItem = sub_item;
  it.pszText = const_cast<LPSTR>(text);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)));
}

int CListCtrl::GetItemText(int i, int sub_item, LPSTR buf, int size) const {
  LVITEMA it{};
  it.iSubItem = sub_item;
  it.pszText = buf;
  // The size includes the terminator, so at most size - 1 characters of text come back.
  it.cchTextMax = size;
  return static_cast<int>(SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it)));
}

CString CListCtrl::GetItemText(int i, int sub_item) const {
  // Grows the buffer until the text fits.
  for (int size = 256;; size *= 4) {
    std::string buf(static_cast<size_t>(size), '\0');
    const int n = GetItemText(i, sub_item, buf.data(), size);
    // A result of size - 1 may be text that was cut, so it is read again with a larger buffer: 255
    // characters in a buffer of 256 lead to a second try at 1024. At 1 << 24 the loop gives up and
    // returns what it has, possibly cut short.
    if (n < size - 1 || size >= (1 << 24)) return CString(buf.data(), n);
  }
}

BOOL CListCtrl::SetItemData(int i, DWORD_PTR data) {
  LVITEMA it{};
  // With LVIF_PARAM alone, the item's text, image and state are left as they are.
  it.mask = LVIF_PARAM;
  it.iItem = i;
  it.lParam = static_cast<LPARAM>(data);
  return SetItem(&it);
}

DWORD_PTR CListCtrl::GetItemData(int i) const {
  LVITEMA it{};
  it.mask = LVIF_PARAM;
  it.iItem = i;
  // Zero means either that the query failed or that zero was stored.
  return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CListCtrl::SetItemState(int i, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  // A row of -1 must reach the control as a WPARAM with all bits set, which addresses every item;
  // the cast through intptr_t keeps the sign. Only the state bits named in `mask` change.
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(static_cast<intptr_t>(i)), reinterpret_cast<LPARAM>(&it)));
}

BOOL CListCtrl::GetItemRect(int i, RECT* r, UINT code) const {
  if (!r) return FALSE;
  // The caller's rectangle doubles as input: the control reads the wanted part from `left` before
  // writing the result.
  r->left = static_cast<LONG>(code);
  return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}

BOOL CListCtrl::GetSubItemRect(int i, int sub_item, int code, RECT* r) const {
  if (!r) return FALSE;
  // Both inputs travel in the output rectangle, the column in `top` and the part in `left`, so
  // they must be set before sending.
  r->top = sub_item;
  r->left = code;
  return static_cast<BOOL>(SendMessage(LVM_GETSUBITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r)));
}

int CListCtrl::HitTest(POINT pt, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  const int i = HitTest(&info);
  // The flags are passed on even when no row was hit, since they also describe where the point
  // fell.
  if (flags) *flags = info.flags;
  return i;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int which) {
  // A null list sends 0, which takes the current image list off the control. The reply is the
  // handle of the list used before.
  const LRESULT old = SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(which), list ? plat::ToParam(list->m_hImageList) : 0);
  return CImageList::FromHandle(plat::FromParam<HIMAGELIST>(old));
}

CImageList* CListCtrl::GetImageList(int which) const {
  return CImageList::FromHandle(plat::FromParam<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(which))));
}

// ---- CTreeCtrl ----

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  // Only the text is marked as given, so the images keep the control's defaults; the overload
  // below sets them too.
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<LPSTR>(text);
  return InsertItem(&in);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR text, int image, int selected_image, HTREEITEM parent, HTREEITEM after) {
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = after;
  // Both image bits are needed: without TVIF_SELECTEDIMAGE the control would ignore the picture
  // given for the selected state.
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  in.item.pszText = const_cast<LPSTR>(text);
  in.item.iImage = image;
  in.item.iSelectedImage = selected_image;
  return InsertItem(&in);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* r, BOOL text_only) const {
  if (!r) return FALSE;
  // The message expects the item's handle in the first bytes of the rectangle it will fill.
  // Copying the bytes avoids writing to a RECT through a pointer of another type.
  std::memcpy(r, &item, sizeof item);
  return static_cast<BOOL>(SendMessage(TVM_GETITEMRECT, static_cast<WPARAM>(text_only), reinterpret_cast<LPARAM>(r)));
}

CImageList* CTreeCtrl::SetImageList(CImageList* list, int which) {
  // As with the list control, a null list sends 0 to remove the image list, and the previous one
  // is returned.
  const LRESULT old = SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(which), list ? plat::ToParam(list->m_hImageList) : 0);
  return CImageList::FromHandle(plat::FromParam<HIMAGELIST>(old));
}

CImageList* CTreeCtrl::GetImageList(int which) const {
  return CImageList::FromHandle(plat::FromParam<HIMAGELIST>(SendMessage(TVM_GETIMAGELIST, static_cast<WPARAM>(which))));
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  TVITEMA it{};
  it.mask = TVIF_CHILDREN | TVIF_HANDLE;
  it.hItem = item;
  // A failed query counts as having no children.
  return GetItem(&it) && it.cChildren != 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  for (int size = 256;; size *= 4) {
    std::string buf(static_cast<size_t>(size), '\0');
    // The structure is rebuilt on each round because the buffer is new and the old text pointer is
    // no longer valid.
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = item;
    it.pszText = buf.data();
    it.cchTextMax = size;
    // An unknown item gives an empty string, the same as an item whose text is empty.
    if (!GetItem(&it)) return CString();
    // GetItem reports only success, not a length, so the text is measured here. The retry rule is
    // the one used for list items: a full buffer may hold cut text.
    const int n = static_cast<int>(std::strlen(buf.data()));
    if (n < size - 1 || size >= (1 << 24)) return CString(buf.data(), n);
  }
}

BOOL CTreeCtrl::SetItemText(HTREEITEM item, LPCSTR text) {
  TVITEMA it{};
  it.mask = TVIF_TEXT | TVIF_HANDLE;
  it.hItem = item;
  it.pszText = const_cast<LPSTR>(text);
  return SetItem(&it);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  return GetItem(&it) ? static_cast<DWORD_PTR>(it.lParam) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM item, DWORD_PTR data) {
  TVITEMA it{};
  it.mask = TVIF_PARAM | TVIF_HANDLE;
  it.hItem = item;
  it.lParam = static_cast<LPARAM>(data);
  return SetItem(&it);
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.stateMask = mask;
  // The reply may carry state bits that were not asked for, so they are masked off: an item both
  // selected and expanded, queried with TVIS_EXPANDED, answers that bit alone. A failed query
  // looks like no bits set.
  return GetItem(&it) ? it.state & mask : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.state = state;
  // Bits outside the mask keep their value, so state 0 with mask TVIS_BOLD just turns bold off.
  it.stateMask = mask;
  return SetItem(&it);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selected_image) const {
  TVITEMA it{};
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  it.hItem = item;
  // On failure neither output is written, so the caller's variables keep their old values.
  if (!GetItem(&it)) return FALSE;
  image = it.iImage;
  selected_image = it.iSelectedImage;
  return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM item, int image, int selected_image) {
  TVITEMA it{};
  // Both pictures are always written; to change just one, pass the other's current value from
  // GetItemImage.
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  it.hItem = item;
  it.iImage = image;
  it.iSelectedImage = selected_image;
  return SetItem(&it);
}

HTREEITEM CTreeCtrl::HitTest(POINT pt, UINT* flags) const {
  TVHITTESTINFO info{};
  info.pt = pt;
  HTREEITEM item = HitTest(&info);
  // The flags are filled in even when the item is null, so a caller can tell where the miss was.
  if (flags) *flags = info.flags;
  return item;
}
