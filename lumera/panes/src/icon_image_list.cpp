/*
 * Turns icon handles into indices of a small-icon image list, appending a handle on first use and
 * caching its index. Image 0 belongs to the icon given to Create, which answers handle 0 and
 * survives Empty.
 */
#include <lumera/panes/icon_image_list.h>

#include <plat/win/winuser.h>

namespace lumera {

IconImageList::~IconImageList() {
  if (list_) ImageList_Destroy(list_);
}

void IconImageList::Create(HICON first) {
  if (!list_)
    list_ = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), ILC_COLOR8 | ILC_MASK,
                             1, 1);
  if (!first) return;
  if (list_ && ImageList_GetImageCount(list_) == 0) ImageList_ReplaceIcon(list_, -1, first);
  // The image list holds its own copy, so the handle passed in is freed here even when it went
  // unused.
  DestroyIcon(first);
}

int IconImageList::IndexFor(uint32_t icon) {
  if (icon == 0) return 0;
  if (const auto it = cache_.find(icon); it != cache_.end()) return it->second;
  if (!list_) return -1;
  const int index = ImageList_GetImageCount(list_);
  if (ImageList_ReplaceIcon(list_, -1, HICON::from_u32(icon)) < 0) return -1;
  cache_[icon] = index;
  return index;
}

void IconImageList::Empty() {
  cache_.clear();
  if (!list_) return;
  for (int i = ImageList_GetImageCount(list_) - 1; i >= 1; --i) ImageList_Remove(list_, i);
}

}  // namespace lumera
