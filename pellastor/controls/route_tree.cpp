// The route tree: its item index, mouse forwarding to the report's splitter, tooltip popping and colours.
#include <pellastor/controls/route_tree.h>

#include <pellastor/controls/colour_set.h>

namespace pellastor {

// A tree control that finds its items by their 32-bit data through m_index. InsertItemIndexed adds
// the entries, and the delete notification handled in OnChildNotify removes them, so children
// deleted along with a parent leave the index too. WindowProc offers mouse messages to the
// report's splitter before the tree sees them.
CRouteTreeCtrl::~CRouteTreeCtrl() { m_imageList.DeleteImageList(); }

HTREEITEM CRouteTreeCtrl::FindItemByData(uint32_t data) const {
  auto it = m_index.find(data);
  return it == m_index.end() ? nullptr : it->second;
}

HTREEITEM CRouteTreeCtrl::InsertItemIndexed(const TVINSERTSTRUCTA* insert) {
  if (!insert) return nullptr;
  const auto data = static_cast<uint32_t>(insert->item.lParam);
  // An item with the same data is deleted first, so one data value never leads to two items.
  if (HTREEITEM old = FindItemByData(data)) DeleteItem(old);
  HTREEITEM item = InsertItem(insert);
  if (item) m_index[data] = item;
  return item;
}

BOOL CRouteTreeCtrl::DeleteItemIndexed(HTREEITEM item) {
  // The index entries of the item and its children go with their TVN_DELETEITEMA.
  return DeleteItem(item);
}

void CRouteTreeCtrl::DeleteAllItemsIndexed() {
  DeleteAllItems();
  m_index.clear();
}

BOOL CRouteTreeCtrl::OnChildNotify(UINT msg, WPARAM w, LPARAM l, LRESULT* result) {
  if (msg == WM_NOTIFY && l) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(l);
    if (hdr->code == TVN_DELETEITEMA) {
      const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(l);
      auto it = m_index.find(static_cast<uint32_t>(nm->itemOld.lParam));
      // The handle is compared as well, so the deletion of an old item cannot remove the entry of
      // a newer one with the same data.
      if (it != m_index.end() && it->second == nm->itemOld.hItem) m_index.erase(it);
      return FALSE;  // the parent sees it too
    }
  }
  return CTreeCtrl::OnChildNotify(msg, w, l, result);
}

LRESULT CRouteTreeCtrl::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A zero result ends the handling: the tree does not see the message and m_bButtonHeld keeps
      // its value.
      if (!ForwardSplitterMouse(m_pOwner, m_hWnd, msg, l)) return 0;
      m_bButtonHeld = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
      break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      m_bButtonHeld = true;  // a double click is a press (its button-up ends it)
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // The tip describes an item that is about to move, so it is hidden before the scroll.
      if (HWND tips = GetToolTips()) ::SendMessageA(tips, TTM_POP, 0, 0);
      break;
    case WM_MOUSEWHEEL:
      if (HWND tips = GetToolTips()) ::SendMessageA(tips, TTM_POP, 0, 0);
      Invalidate();
      break;
    case WMX_SETCOLORS:
      // The record's address comes in WPARAM. Colours not marked as set stay as they are.
      if (const auto* record = reinterpret_cast<const DlgColorSet*>(w)) {
        if (record->set[kListBox]) SetBkColor(record->colours[kListBox]);
        if (record->set[kText]) SetTextColor(record->colours[kText]);
        Invalidate();
      }
      return 1;
    default: break;
  }
  return CTreeCtrl::WindowProc(msg, w, l);
}

}  // namespace pellastor
