// IconImageList: a small-icon image list (8-bit colour with mask, SM_CXSMICON x SM_CYSMICON) whose image
// 0 is a fixed picture, and a cache from the host's 32-bit icon handles to their image indexes, so that
// one handle shown in many rows takes one image.
//
// The image list keeps a copy of every icon put into it, so the first icon is destroyed as soon as it is
// in the list. Empty() forgets the cache and removes every image but image 0: a list filled again after
// Empty() does not grow.
#pragma once

#include <plat/win/icon.h>
#include <plat/win/imagelist.h>

#include <cstdint>
#include <unordered_map>

namespace lumera {

class IconImageList {
 public:
  IconImageList() = default;
  ~IconImageList();
  IconImageList(const IconImageList&) = delete;
  IconImageList& operator=(const IconImageList&) = delete;

  // Makes the image list (once) with `first` as image 0 and destroys `first` (a null icon: an empty image
  // 0 is not added; index 0 then draws nothing).
  void Create(HICON first);
  // 0 for the handle 0; the cached index of a known handle; else the icon appended (its copy kept) and
  // its new index cached. -1 when the icon cannot be added.
  int IndexFor(uint32_t icon);
  // Forgets every cached handle and removes every image but image 0.
  void Empty();
  HIMAGELIST handle() const { return list_; }
  int image_count() const { return list_ ? ImageList_GetImageCount(list_) : 0; }

 private:
  HIMAGELIST list_{};
  std::unordered_map<uint32_t, int> cache_;
};

}  // namespace lumera
