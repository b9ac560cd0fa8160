// The list, header and tree controls with the framework's class and method names (CListCtrl,
// CHeaderCtrl, CTreeCtrl): thin CWnd classes over the controls' messages.
#pragma once

#include <plat/win/gdi_wrappers.h>
#include <plat/win/treeview.h>
#include <plat/win/wrappers.h>

// Turns method calls on header, list view and tree view controls into window messages: the inline
// methods pack an index or code into WPARAM and a struct pointer or value into LPARAM, send the
// message and cast the answer back. Items, text and selection live in the control, not in these
// objects, so a wrapper needs a window before its methods mean anything. Convenience methods
// funnel into a more general one: check boxes go through item state, and tree navigation through
// GetNextItem. SendMessage returns after the message is handled, so structs passed by pointer may
// be locals of the caller.
class PLAT_API CHeaderCtrl : public CWnd {
 public:
  int GetItemCount() const { return static_cast<int>(SendMessage(HDM_GETITEMCOUNT)); }
  BOOL GetItem(int i, HDITEMA* item) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(int i, HDITEMA* item) { return static_cast<BOOL>(SendMessage(HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item))); }
  int InsertItem(int i, HDITEMA* item) { return static_cast<int>(SendMessage(HDM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item))); }
  BOOL DeleteItem(int i) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(i))); }
  BOOL GetItemRect(int i, RECT* r) const { return static_cast<BOOL>(SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(r))); }
  // Computes a placement without moving anything: the control fills the WINDOWPOS and trims the
  // rectangle the struct points to, and the caller then positions the header.
  BOOL Layout(HDLAYOUT* layout) { return static_cast<BOOL>(SendMessage(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(layout))); }
};

class PLAT_API CListCtrl : public CWnd {
 public:
  // The qualified call is needed because this Create hides the base one. The style goes on
  // unchanged, so the caller supplies the view mode, such as LVS_REPORT.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_LISTVIEWA, "", style, rect, parent, id); }
  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int sub_item = -1);
  BOOL DeleteColumn(int column) { return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column))); }
  BOOL GetColumn(int column, LVCOLUMNA* c) const { return static_cast<BOOL>(SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(c))); }
  BOOL SetColumn(int column, const LVCOLUMNA* c) { return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(c))); }
  int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column))); }
  BOOL SetColumnWidth(int column, int width) {
    // The width travels in the low 16 bits. LVSCW_AUTOSIZE, -1, goes as 0xFFFF and is read back as
    // a signed 16-bit number, so real widths must stay within 32767.
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(static_cast<WORD>(width), 0)));
  }
  CHeaderCtrl* GetHeaderCtrl() const;
  // The row comes from the struct's iItem, hence WPARAM 0. In a sorting list the new row may land
  // elsewhere, so use the answer as its index.
  int InsertItem(const LVITEMA* item) { return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  // The mask names text alone, so the zeros after it are ignored by the control and do not set an
  // image or a param.
  int InsertItem(int i, LPCSTR text) { return InsertItem(LVIF_TEXT, i, text, 0, 0, 0, 0); }
  int InsertItem(int i, LPCSTR text, int image) { return InsertItem(LVIF_TEXT | LVIF_IMAGE, i, text, 0, 0, image, 0); }
  int InsertItem(UINT mask, int i, LPCSTR text, UINT state, UINT state_mask, int image, LPARAM param);
  // Later rows move up by one. To delete rows 2 and 4, delete 4 first; after deleting 2, the old
  // row 4 is row 3.
  BOOL DeleteItem(int i) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(i))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  BOOL SetItemCount(int n) { return static_cast<BOOL>(SendMessage(LVM_SETITEMCOUNT, static_cast<WPARAM>(n))); }
  // The caller sets mask, iItem and iSubItem first, and for text a buffer with its size. Read the
  // text through pszText afterwards, as the control may point it elsewhere.
  BOOL GetItem(LVITEMA* item) const { return static_cast<BOOL>(SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(const LVITEMA* item) { return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItemText(int i, int sub_item, LPCSTR text);
  CString GetItemText(int i, int sub_item) const;
  int GetItemText(int i, int sub_item, LPSTR buf, int size) const;
  BOOL SetItemData(int i, DWORD_PTR data);
  DWORD_PTR GetItemData(int i) const;
  // Just the bits in `mask` change; the others keep their value whatever `state` holds. In Win32
  // an index of -1 means all rows.
  BOOL SetItemState(int i, UINT state, UINT mask);
  UINT GetItemState(int i, UINT mask) const { return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(i), mask)); }
  // The check box is a state image, 1 for clear and 2 for checked, kept in bits 12 to 15: checked
  // is 2 << 12 = 0x2000. The mask leaves selection and focus alone.
  BOOL SetCheck(int i, BOOL check = TRUE) { return SetItemState(i, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK); }
  // Undoes the shift: 0x2000 >> 12 is 2, so TRUE. A row without a state image gives 0 and reads as
  // unchecked.
  BOOL GetCheck(int i) const { return (GetItemState(i, LVIS_STATEIMAGEMASK) >> 12) == 2; }
  // The search begins after `start`, so -1 includes row 0. To walk the selection, pass
  // LVNI_SELECTED and feed each answer back in until it is -1.
  int GetNextItem(int start, UINT flags) const { return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags)); }
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  int FindItem(LVFINDINFOA* find, int start = -1) const { return static_cast<int>(SendMessage(LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find))); }
  BOOL GetItemRect(int i, RECT* r, UINT code) const;
  BOOL GetSubItemRect(int i, int sub_item, int code, RECT* r) const;
  int HitTest(POINT pt, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const { return static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  int SubItemHitTest(LVHITTESTINFO* info) { return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  BOOL EnsureVisible(int i, BOOL partial_ok) { return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), partial_ok)); }
  // The signed cx is widened before it becomes a WPARAM, so a negative value, which scrolls left,
  // reads back as the same number.
  BOOL Scroll(SIZE size) { return static_cast<BOOL>(SendMessage(LVM_SCROLL, static_cast<WPARAM>(static_cast<intptr_t>(size.cx)), size.cy)); }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LVM_GETTOPINDEX)); }
  int GetCountPerPage() const { return static_cast<int>(SendMessage(LVM_GETCOUNTPERPAGE)); }
  // The callback gets the lParam values of two items, not their row numbers, with `data` as its
  // third argument. Set the item data before sorting, and treat saved row numbers as stale
  // afterwards.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data) {
    return static_cast<BOOL>(SendMessage(LVM_SORTITEMS, data, reinterpret_cast<LPARAM>(compare)));
  }
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;
  // WPARAM 0 means no mask, so the whole set of extended styles is replaced. To add one style,
  // combine it with GetExtendedStyle first.
  DWORD SetExtendedStyle(DWORD ex) { return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex))); }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  BOOL SetBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
  BOOL SetTextColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
  BOOL SetTextBkColor(COLORREF c) { return static_cast<BOOL>(SendMessage(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(c))); }

 private:
  // Mutable so that the const GetHeaderCtrl can update it. Being held by value, it needs
  // CHeaderCtrl defined above and ends with this object.
  mutable CHeaderCtrl header_;  // borrows the list's header window
};

// Items are named by HTREEITEM handles, not positions, so adding or removing siblings does not
// change a handle; it stays good until its own item is deleted.
class PLAT_API CTreeCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) { return CWnd::Create(WC_TREEVIEWA, "", style, rect, parent, id); }
  HTREEITEM InsertItem(const TVINSERTSTRUCTA* in) { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(in))); }
  // With the defaults the item becomes the last one at the top level.
  HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCSTR text, int image, int selected_image, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  BOOL DeleteItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item))); }
  // TVI_ROOT is no real item; TVM_DELETEITEM takes it to mean the whole tree.
  BOOL DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  BOOL Expand(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item))); }
  BOOL GetItemRect(HTREEITEM item, RECT* r, BOOL text_only) const;
  UINT GetCount() const { return static_cast<UINT>(SendMessage(TVM_GETCOUNT)); }
  UINT GetVisibleCount() const { return static_cast<UINT>(SendMessage(TVM_GETVISIBLECOUNT)); }
  UINT GetIndent() const { return static_cast<UINT>(SendMessage(TVM_GETINDENT)); }
  void SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;
  // The named navigation methods below go through this with a fixed TVGN_* code. Null means there
  // is no such item, which ends a loop: GetChildItem once, then GetNextSiblingItem until null.
  // When deleting along the way, fetch the next sibling before deleting the current item.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item))); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  // The root, selection and first visible lookups concern the whole tree, so they pass no starting
  // item.
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUSVISIBLE); }
  BOOL ItemHasChildren(HTREEITEM item) const;
  // A null item clears the selection.
  BOOL SelectItem(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item))); }
  // The code decides what happens: TVGN_CARET selects, TVGN_DROPHILITE marks a drop target, and
  // TVGN_FIRSTVISIBLE scrolls the item to the top.
  BOOL Select(HTREEITEM item, UINT code) { return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, code, reinterpret_cast<LPARAM>(item))); }
  // Set hItem and mask before the call; the mask decides which fields the control fills.
  BOOL GetItem(TVITEMA* item) const { return static_cast<BOOL>(SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  BOOL SetItem(const TVITEMA* item) { return static_cast<BOOL>(SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item))); }
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCSTR text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selected_image) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selected_image);
  HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const;
  // The point in the struct is in client coordinates, so convert a screen point first. The flags
  // it receives tell which part was hit; null means no item there.
  HTREEITEM HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(info))); }
  BOOL SortChildren(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(item))); }
  // The struct names the parent, the callback and its extra value; the callback compares the
  // items' lParam values, so those must be set first.
  BOOL SortChildrenCB(const TVSORTCB* sort) { return static_cast<BOOL>(SendMessage(TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(sort))); }
  BOOL EnsureVisible(HTREEITEM item) { return static_cast<BOOL>(SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item))); }
  // FromParam turns the message result into a window handle, where HTREEITEM answers are pointers
  // and take a reinterpret_cast.
  HWND GetToolTips() const { return plat::FromParam<HWND>(SendMessage(TVM_GETTOOLTIPS)); }
  // Answers the previous height; -1 restores the default.
  int SetItemHeight(int h) { return static_cast<int>(SendMessage(TVM_SETITEMHEIGHT, static_cast<WPARAM>(h))); }
  int GetItemHeight() const { return static_cast<int>(SendMessage(TVM_GETITEMHEIGHT)); }
  // Answers the previous colour, whereas the CListCtrl method of this name answers success or
  // failure.
  COLORREF SetBkColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(c))); }
  COLORREF SetTextColor(COLORREF c) { return static_cast<COLORREF>(SendMessage(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(c))); }
};
