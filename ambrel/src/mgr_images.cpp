// Type images, the manager's image lists and the small operations on list and tree controls.
#include <ambrel/qvl_mgr.h>
#include <plat/sys/app_profile.h>
#include <plat/sys/module.h>
#include <plat/win/controls.h>
#include <plat/win/image_files.h>

#include <algorithm>

#include "mgr_internal.h"

namespace {

// Turns type records into icons and bitmaps, and those into indexes of the manager's image lists,
// which list and tree controls then display. A type's handle comes from its record if cached
// there, else from the type manager's store, else from a default image. PrepareImageLists runs
// before the manager's own indexes are looked up, because it discards them once the store's images
// have changed. The control helpers at the end find and select items and translate filter values
// to state images and back.
constexpr UINT kDefaultTypeIcon = 4503;
constexpr UINT kDefaultBitmap = 4507;
// The first icon is repeated at the end because list and tree controls number state images
// differently; kTreeImage relies on the copy at index 3.
constexpr UINT kStateIcons[4] = {4506, 4507, 4508, 4506};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Images of types.

namespace {

// The path as the store caches it: relative ones below the image folder.
CString full_image_path(const CString& path) {
  // Without a type manager there is no image folder to put in front, so the path stays as given.
  if (IsRootedPath(path) || !CQVLMgr::m_pTypeMgr) return path;
  CString full = CQVLMgr::m_pTypeMgr->m_strImageDir;
  ambrel::detail::append_separator(full);
  return full + path;
}

}  // namespace

// Call FreeDefaultImages before loading again: a second call would overwrite the bitmap handle
// without deleting the bitmap. Without an application the icon is not loaded and m_hDefaultIcon
// keeps its value.
void CQVLMgr::LoadDefaultImages() {
  ambrel::detail::register_library_icons();
  const HMODULE module = plat::this_module();
  if (plat::has_application())
    m_hDefaultIcon = LoadImageA(module, MAKEINTRESOURCEA(kDefaultTypeIcon), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
  m_hDefaultBitmap = LoadBitmapA(module, MAKEINTRESOURCEA(kDefaultBitmap));
}

void CQVLMgr::FreeDefaultImages() {
  // The icon is the layer's shared resource icon; the bitmap is this manager's own.
  if (m_hDefaultBitmap) DeleteObject(m_hDefaultBitmap);
  // Cleared after the deletion, so a second call does not delete the same bitmap again.
  m_hDefaultBitmap = HBITMAP{};
  m_hDefaultIcon = HICON{};
}

// Distinguishes two cases: an empty path or a missing type manager gives a null handle, while a
// file that cannot be loaded gives the default icon.
HICON CQVLMgr::FindOrLoadIcon(const CString& path) {
  if (path.IsEmpty() || !m_pTypeMgr) return HICON{};
  // The store remembers a file that cannot be loaded as null; the default stays this manager's.
  const HICON icon = m_pTypeMgr->FindOrLoadIconFile(full_image_path(path));
  return icon ? icon : m_hDefaultIcon;
}

// Follows the rules of FindOrLoadIcon. The caller must not delete the bitmap, since the store or
// the manager goes on using it.
HBITMAP CQVLMgr::FindOrLoadBitmap(const CString& path) {
  if (path.IsEmpty() || !m_pTypeMgr) return HBITMAP{};
  const HBITMAP bitmap = m_pTypeMgr->FindOrLoadBitmapFile(full_image_path(path));
  return bitmap ? bitmap : m_hDefaultBitmap;
}

// The record keeps the store's handle only: a default is answered, never kept in the shared record.
HICON CQVLMgr::IconOf(CQVLType* t) {
  if (!t || !m_pTypeMgr) return HICON{};
  if (t->m_hIcon) return HICON::from_u32(t->m_hIcon);
  const HICON icon = FindOrLoadIcon(ImagePathOf(t, 0));
  // Leaving the default out of the record means that the next call asks the store again.
  if (icon && icon != m_hDefaultIcon) t->m_hIcon = icon.to_u32();
  return icon;
}

HBITMAP CQVLMgr::BitmapOf(CQVLType* t, BOOL second) {
  if (!t || !m_pTypeMgr) return HBITMAP{};
  // A reference to the chosen field lets one code path read and fill either bitmap's cache.
  uint32_t& cached = second ? t->m_hBitmap2 : t->m_hBitmap;
  if (cached) return HBITMAP::from_u32(cached);
  // ImagePathOf takes 0 for the icon, 1 for the first bitmap and 2 for the second.
  const HBITMAP bitmap = FindOrLoadBitmap(ImagePathOf(t, second ? 2 : 1));
  if (bitmap && bitmap != m_hDefaultBitmap) cached = bitmap.to_u32();
  return bitmap;
}

// If the lookup finds no type record, IconOf and BitmapOf answer a null handle and not the default
// image.
HICON CQVLMgr::GetIconForCode(uint16_t code) { return IconOf(GetTypeForCode(code)); }
HICON CQVLMgr::GetIconForFC(uint32_t fc) { return IconOf(GetTypeForFC(fc, FALSE)); }
HBITMAP CQVLMgr::GetBitmapForCode(uint16_t code, BOOL second) { return BitmapOf(GetTypeForCode(code), second); }
HBITMAP CQVLMgr::GetBitmapForFC(uint32_t fc, BOOL second) { return BitmapOf(GetTypeForFC(fc, FALSE), second); }

// ---------------------------------------------------------------------------------------------------
// Image lists.

BOOL CQVLMgr::EstablishImageListsDirect(CImageList& stateList, CImageList& typeList, HIMAGELIST& stateHandle,
                                        HIMAGELIST& typeHandle) {
  ambrel::detail::register_library_icons();
  const HMODULE module = plat::this_module();
  const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
  // Appends a resource icon at the list's size; the shared resource icon stays the layer's.
  auto add = [&](CImageList& list, UINT id) {
    // The list copies the picture when it is added, and an icon loaded with LR_SHARED must not be
    // destroyed, so nothing is released here.
    const HICON icon = LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, cx, cy, LR_SHARED);
    return icon && list.Add(icon) >= 0;
  };
  if (!stateList.GetSafeHandle()) {
    if (!stateList.Create(cx, cy, ILC_COLOR4 | ILC_MASK, 4, 4)) return FALSE;
    for (UINT id : kStateIcons)
      if (!add(stateList, id)) {
        // A partly filled list is deleted; otherwise the next call would see its handle and take
        // it as complete.
        stateList.DeleteImageList();
        return FALSE;
      }
  }
  if (!typeList.GetSafeHandle()) {
    if (!typeList.Create(cx, cy, ILC_COLOR4 | ILC_MASK, 16, 16)) return FALSE;
    // The default icon must be the first image, because the index functions answer 0 whenever they
    // have no image of their own.
    if (!add(typeList, kDefaultTypeIcon)) {
      typeList.DeleteImageList();
      return FALSE;
    }
  }
  stateHandle = stateList.GetSafeHandle();
  typeHandle = typeList.GetSafeHandle();
  return TRUE;
}

// Must come before any use of m_iconIndexes or m_bitmapIndexes. When the generation changes, all
// indexes above 0 handed out earlier lose their meaning, and controls that show them have to ask
// again.
BOOL CQVLMgr::PrepareImageLists() {
  if (!EstablishImageListsDirect(m_stateImages, m_typeImages, m_hStateImages, m_hTypeImages)) return FALSE;
  const uint64_t generation = m_pTypeMgr ? m_pTypeMgr->GetImageGeneration() : 0;
  if (generation != m_nImageGeneration) {
    // The handles the maps name were destroyed: drop them and the images made from them (the default
    // image at index 0 stays).
    m_iconIndexes.RemoveAll();
    m_bitmapIndexes.RemoveAll();
    // The hash table can only be set up while the map is empty, so this follows RemoveAll.
    m_iconIndexes.InitHashTable(QVL_TYPE_MAP_BUCKETS);
    m_bitmapIndexes.InitHashTable(QVL_TYPE_MAP_BUCKETS);
    // Runs from the end, because removing an image moves the later ones down. With four images it
    // removes 3, 2 and 1 and keeps 0.
    for (int i = m_typeImages.GetImageCount() - 1; i >= 1; --i) m_typeImages.Remove(i);
    m_nImageGeneration = generation;
  }
  return TRUE;
}

BOOL CQVLMgr::EstablishImageLists(CListCtrl* list, BOOL withTypes) { return EstablishImageListsList(list, withTypes); }

BOOL CQVLMgr::EstablishImageListsList(CListCtrl* list, BOOL withTypes) {
  if (!list || !list->GetSafeHwnd() || !PrepareImageLists()) return FALSE;
  // The lists belong to the manager: the control must not destroy them with itself.
  list->ModifyStyle(0, LVS_SHAREIMAGELISTS);
  list->SetImageList(&m_stateImages, LVSIL_STATE);
  if (withTypes) list->SetImageList(&m_typeImages, LVSIL_SMALL);
  return TRUE;
}

// A tree control does not destroy its image lists, so no counterpart to LVS_SHAREIMAGELISTS is
// needed.
BOOL CQVLMgr::EstablishImageListsTree(CTreeCtrl* tree, BOOL withTypes) {
  if (!tree || !tree->GetSafeHwnd() || !PrepareImageLists()) return FALSE;
  tree->SetImageList(&m_stateImages, TVSIL_STATE);
  if (withTypes) tree->SetImageList(&m_typeImages, TVSIL_NORMAL);
  return TRUE;
}

// The list and the map must belong together, since an index is valid only in the list that gave
// it. A null icon, a missing list or a failed addition gives 0, and a failure is not kept in the
// map.
int32_t CQVLMgr::ObtainIndexForIconDirect(HICON icon, CImageList& list, CQVLImageIndexMap& map) {
  if (!icon || !list.GetSafeHandle()) return 0;
  int32_t index = 0;
  if (map.Lookup(icon.to_u32(), index)) return index;
  index = list.Add(icon);
  if (index < 0) return 0;
  map.SetAt(icon.to_u32(), index);
  return index;
}

int32_t CQVLMgr::ObtainIndexForIcon(HICON icon) {
  // The default icon already sits at index 0, so it is answered without adding a second copy.
  if (!PrepareImageLists() || icon == m_hDefaultIcon) return 0;
  return ObtainIndexForIconDirect(icon, m_typeImages, m_iconIndexes);
}

// Works on the caller's list and map, without PrepareImageLists. The caller therefore has to empty
// the map when the store's images change, and keep a default image at index 0.
int32_t CQVLMgr::ObtainIconIndexForFCDirect(uint32_t fc, CImageList& list, CQVLImageIndexMap& map) {
  const HICON icon = GetIconForFC(fc);
  return icon == m_hDefaultIcon ? 0 : ObtainIndexForIconDirect(icon, list, map);
}

int32_t CQVLMgr::ObtainIconIndexForTypecode(uint16_t code) { return ObtainIndexForIcon(GetIconForCode(code)); }
int32_t CQVLMgr::ObtainIconIndexForFC(uint32_t fc) { return ObtainIndexForIcon(GetIconForFC(fc)); }

// Bitmaps share the type list with the icons but have their own map. The default bitmap is not
// index 0: it is added like any other, and only a null bitmap or a failure gives 0.
int32_t CQVLMgr::ObtainIndexForBitmap(HBITMAP bitmap) {
  if (!bitmap || !PrepareImageLists()) return 0;
  int32_t index = 0;
  if (m_bitmapIndexes.Lookup(bitmap.to_u32(), index)) return index;
  // A bitmap wider than one image adds several; its index is the first.
  index = ImageList_Add(m_typeImages.GetSafeHandle(), bitmap, HBITMAP{});
  if (index < 0) return 0;
  m_bitmapIndexes.SetAt(bitmap.to_u32(), index);
  return index;
}

int32_t CQVLMgr::ObtainBitmapIndexForTypecode(uint16_t code) { return ObtainIndexForBitmap(GetBitmapForCode(code, FALSE)); }
int32_t CQVLMgr::ObtainBitmapIndexForFC(uint32_t fc) { return ObtainIndexForBitmap(GetBitmapForFC(fc, FALSE)); }

// The same metric sets the width of the lists in EstablishImageListsDirect, so the two must change
// together.
int32_t CQVLMgr::GetStandardStateIconWidth() { return GetSystemMetrics(SM_CXSMICON); }
int32_t CQVLMgr::GetStandardTypeIconWidth() { return GetSystemMetrics(SM_CXSMICON); }

// ---------------------------------------------------------------------------------------------------
// List and tree controls.

int32_t CQVLMgr::ListCtrlPointToItem(CListCtrl* list, POINT point) {
  if (!list || !list->GetSafeHwnd()) return -1;
  const int32_t top = list->GetTopIndex();
  const int32_t count = list->GetItemCount();
  // The page count covers only fully visible rows, so the range includes one more for a row cut at
  // the bottom: top 10 with 5 per page tests 10 to 15. An empty list gives -1 and the loop does
  // not run.
  const int32_t last = std::min(count - 1, top + list->GetCountPerPage());
  for (int32_t i = std::max(top, 0); i <= last; ++i) {
    RECT r{};
    if (list->GetItemRect(i, &r, LVIR_BOUNDS) && PtInRect(&r, point)) return i;
  }
  return -1;
}

// Scrolls first and gives up if that fails, so an item is not selected out of sight. In a list
// with multiple selection, the other selected items stay selected.
BOOL CQVLMgr::SelectNthItem(CListCtrl* list, int32_t index, BOOL partialOK) {
  if (!list || !list->GetSafeHwnd() || index < 0 || index >= list->GetItemCount()) return FALSE;
  if (!list->EnsureVisible(index, partialOK)) return FALSE;
  return list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void CQVLMgr::SelectImmedIfNeeded(CListCtrl* list, int32_t index) {
  if (!list || !list->GetSafeHwnd() || index < 0) return;
  // Looks at the first selected item only. If it is already the wanted one, nothing is scrolled or
  // set, and the list sends no needless change notifications.
  if (list->GetNextItem(-1, LVNI_SELECTED) == index) return;
  SelectNthItem(list, index, FALSE);
}

BOOL CQVLMgr::SelectItemByParam(CListCtrl* list, DWORD_PTR param, BOOL partialOK) {
  if (!list || !list->GetSafeHwnd()) return FALSE;
  LVFINDINFOA find{};
  find.flags = LVFI_PARAM;
  find.lParam = static_cast<LPARAM>(param);
  // Starting at -1 includes item 0; if several items carry the same value, the first is taken.
  const int32_t index = list->FindItem(&find, -1);
  return index >= 0 && SelectNthItem(list, index, partialOK);
}

namespace {

// State image of a filter value in a list (1 hidden, 2 visible, 3 maybe) and in a tree (3, 1, 2).
constexpr UINT kListImage[3] = {1, 2, 3};
// A list control counts state images from 1, so value 1 shows image 0. A tree control leaves image
// 0 unused, so value 1 shows image 1. Hidden is thus 1 in a list and 3 in a tree, and both lead to
// icon 4506 in kStateIcons.
constexpr UINT kTreeImage[3] = {3, 1, 2};

// A value outside 0 to 2 is shown as visible, so it cannot index past the table.
UINT image_for(const UINT (&images)[3], QVLTypeFilterValue value) {
  const int32_t v = static_cast<int32_t>(value);
  return images[v >= 0 && v <= 2 ? v : QVL_FILTER_VISIBLE];
}

// The inverse of image_for. It returns 1 for a known image and 0 otherwise, with value set to
// visible; an item without a state image has 0, which neither table contains.
int32_t value_for(const UINT (&images)[3], UINT image, QVLTypeFilterValue& value) {
  for (int32_t v = 0; v < 3; ++v)
    if (images[v] == image) {
      value = static_cast<QVLTypeFilterValue>(v);
      return 1;
    }
  value = QVL_FILTER_VISIBLE;
  return 0;
}

}  // namespace

BOOL CQVLMgr::SetListItemState(CListCtrl* list, int32_t index, QVLTypeFilterValue value, BOOL redraw) {
  if (!list || !list->GetSafeHwnd() || index < 0 || index >= list->GetItemCount()) return FALSE;
  // The mask limits the change to the state image bits, so selection and focus stay. Visible is
  // image 2 in a list and is stored as 0x2000.
  if (!list->SetItemState(index, INDEXTOSTATEIMAGEMASK(image_for(kListImage, value)), LVIS_STATEIMAGEMASK))
    return FALSE;
  if (redraw) {
    RECT r{};
    if (list->GetItemRect(index, &r, LVIR_BOUNDS)) list->InvalidateRect(&r, FALSE);
  }
  return TRUE;
}

int32_t CQVLMgr::GetListItemState(CListCtrl* list, int32_t index, QVLTypeFilterValue& value) {
  value = QVL_FILTER_VISIBLE;
  if (!list || !list->GetSafeHwnd() || index < 0 || index >= list->GetItemCount()) return 0;
  // The shift undoes INDEXTOSTATEIMAGEMASK: 0x2000 becomes 2, which kListImage holds at position
  // 1.
  return value_for(kListImage, list->GetItemState(index, LVIS_STATEIMAGEMASK) >> 12, value);
}

BOOL CQVLMgr::SetTreeItemState(CTreeCtrl* tree, HTREEITEM item, QVLTypeFilterValue value) {
  if (!tree || !tree->GetSafeHwnd() || !item) return FALSE;
  // Goes through kTreeImage, so an image number must not be carried over from a list to a tree.
  return tree->SetItemState(item, INDEXTOSTATEIMAGEMASK(image_for(kTreeImage, value)), TVIS_STATEIMAGEMASK);
}

int32_t CQVLMgr::GetTreeItemState(CTreeCtrl* tree, HTREEITEM item, QVLTypeFilterValue& value) {
  value = QVL_FILTER_VISIBLE;
  if (!tree || !tree->GetSafeHwnd() || !item) return 0;
  TVITEMA it{};
  it.mask = TVIF_STATE | TVIF_HANDLE;
  it.hItem = item;
  it.stateMask = TVIS_STATEIMAGEMASK;
  if (!tree->GetItem(&it)) return 0;
  // Masks before shifting, so that only the four state image bits count: 0x3000 becomes 3, which
  // kTreeImage holds at position 0.
  return value_for(kTreeImage, (it.state & TVIS_STATEIMAGEMASK) >> 12, value);
}
