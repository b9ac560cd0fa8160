// Image lists: pictures copied in at the list's size.
#include <plat/win/recorded.h>
#include <plat/win/imagelist.h>

#include "win/gdi/gdi_internal.h"
#include "win/internal.h"

using plat::win::IconPicture;

namespace {

// Keeps image lists in a process-wide handle table and stores pictures in them, each at the list's
// own cx by cy. The functions turn a handle into a shared pointer through find_list and hold that
// list's mutex while they touch its images or background colour. Pictures come in scaled from an
// icon through ImageList_ReplaceIcon, or cut from a bitmap through add_strip, and go out as copies
// through ImageListPicture. The size is set before the handle is handed out and not changed
// afterwards, so it is read without the lock.
struct ImageList {
  std::mutex mutex;
  int cx = 0, cy = 0;
  UINT flags = 0;
  COLORREF bk = CLR_NONE;
  std::vector<IconPicture> images;
};

// The table is allocated once and not freed, so it is still usable while static objects are
// destroyed at exit.
plat::win::detail::HandleTable<ImageList>& lists() {
  static auto* t = new plat::win::detail::HandleTable<ImageList>;
  return *t;
}

// The returned pointer keeps the list alive for the rest of the caller's work, even if another
// thread destroys the handle meanwhile. A stale handle gives null, because its generation no
// longer matches the slot.
std::shared_ptr<ImageList> find_list(HIMAGELIST h) { return h ? lists().get(h.to_u32()) : nullptr; }

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int) {
  if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) return HIMAGELIST{};
  auto l = std::make_shared<ImageList>();
  l->cx = cx;
  l->cy = cy;
  l->flags = flags;
  // This reserves room only, so the image count still starts at 0. The cap bounds the memory taken
  // up front; the list can grow past 4096.
  if (initial > 0) l->images.reserve(static_cast<size_t>(std::min(initial, 4096)));
  // The list enters the table last, once its fields are filled in, so no other thread can find it
  // half built.
  return HIMAGELIST::from_u32(lists().add(std::move(l)));
}

BOOL ImageList_Destroy(HIMAGELIST list) { return list && lists().remove(list.to_u32()) ? TRUE : FALSE; }

int ImageList_GetImageCount(HIMAGELIST list) {
  auto l = find_list(list);
  if (!l) return 0;
  std::lock_guard<std::mutex> lock(l->mutex);
  return static_cast<int>(l->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
  auto l = find_list(list);
  if (!l || !cx || !cy) return FALSE;
  *cx = l->cx;
  *cy = l->cy;
  return TRUE;
}

int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
  auto l = find_list(list);
  IconPicture p;
  if (!l || !plat::win::IconPictureOf(icon, &p)) return -1;
  // Scaling runs before the lock is taken, so other users of the list wait only for the store
  // itself.
  IconPicture scaled = plat::win::ScalePicture(p, l->cx, l->cy);
  std::lock_guard<std::mutex> lock(l->mutex);
  // An index of -1 appends: on a list of three images the new one is number 3, and 3 is returned.
  // Other indexes must name an existing image, which is replaced.
  if (index == -1) {
    l->images.push_back(std::move(scaled));
    return static_cast<int>(l->images.size()) - 1;
  }
  if (index < 0 || index >= static_cast<int>(l->images.size())) return -1;
  l->images[static_cast<size_t>(index)] = std::move(scaled);
  return index;
}

namespace {

// Appends the images cut from a bitmap; `transparent(x, y, colour)` marks masked pixels.
template <typename Masked>
int add_strip(HIMAGELIST list, HBITMAP image, Masked transparent) {
  auto l = find_list(list);
  auto b = plat::win::detail::bitmap_data(image);
  if (!l || !b || b->width < l->cx) return -1;
  // Leftover columns are dropped: a bitmap 50 wide cut at 16 gives 3 images, and its last 2
  // columns are ignored.
  const int count = b->width / l->cx;
  std::vector<IconPicture> pictures;
  for (int k = 0; k < count; ++k) {
    IconPicture p;
    p.cx = l->cx;
    p.cy = l->cy;
    // Starting from zeros matters when the bitmap is shorter than cy: the rows it does not reach
    // keep colour 0 and stay unmasked.
    p.pixels.assign(static_cast<size_t>(p.cx) * static_cast<size_t>(p.cy), 0);
    p.mask.assign(p.pixels.size(), 0);
    for (int y = 0; y < p.cy && y < b->height; ++y)
      for (int x = 0; x < p.cx; ++x) {
        // The column is counted across the whole strip: image 2 at cx 16 and x 5 reads column 37.
        // The predicate gets this same column, so a mask bitmap must be laid out like the image
        // bitmap.
        const int sx = k * l->cx + x;
        const COLORREF c = b->pixels[static_cast<size_t>(y) * static_cast<size_t>(b->width) + static_cast<size_t>(sx)];
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(p.cx) + static_cast<size_t>(x);
        p.pixels[i] = c;
        p.mask[i] = transparent(sx, y, c) ? 1 : 0;
      }
    pictures.push_back(std::move(p));
  }
  // One lock covers the whole append, so the strip's images get consecutive indexes starting at
  // the one returned.
  std::lock_guard<std::mutex> lock(l->mutex);
  const int first = static_cast<int>(l->images.size());
  for (IconPicture& p : pictures) l->images.push_back(std::move(p));
  return first;
}

}  // namespace

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
  auto m = plat::win::detail::bitmap_data(mask);
  return add_strip(list, image, [&](int x, int y, COLORREF) {
    // A non-zero mask pixel means transparent. Pixels beyond the mask's edges, or with no mask
    // data at all, count as opaque.
    return m && x < m->width && y < m->height &&
           m->pixels[static_cast<size_t>(y) * static_cast<size_t>(m->width) + static_cast<size_t>(x)] != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_color) {
  // Only the low 24 bits are compared, so a flag in the top byte of either colour does not prevent
  // a match.
  return add_strip(list, image, [&](int, int, COLORREF c) { return (c & 0xFFFFFF) == (mask_color & 0xFFFFFF); });
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
  auto l = find_list(list);
  if (!l) return FALSE;
  std::lock_guard<std::mutex> lock(l->mutex);
  if (index == -1) {
    l->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(l->images.size())) return FALSE;
  // Later images move down by one: after removing index 1, the old image 2 answers to 1, so
  // indexes kept by callers must be adjusted.
  l->images.erase(l->images.begin() + index);
  return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color) {
  auto l = find_list(list);
  // CLR_NONE is also the initial colour, so this result alone does not tell an unknown list from
  // one with no colour set.
  if (!l) return CLR_NONE;
  std::lock_guard<std::mutex> lock(l->mutex);
  const COLORREF old = l->bk;
  l->bk = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST list) {
  auto l = find_list(list);
  if (!l) return CLR_NONE;
  std::lock_guard<std::mutex> lock(l->mutex);
  return l->bk;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  IconPicture p;
  if (!plat::win::ImageListPicture(list, index, &p)) return HICON{};
  return plat::win::CreateIconFromPicture(p);
}

namespace plat::win {
bool ImageListPicture(HIMAGELIST list, int index, IconPicture* out) {
  auto l = find_list(list);
  if (!l) return false;
  std::lock_guard<std::mutex> lock(l->mutex);
  if (index < 0 || index >= static_cast<int>(l->images.size())) return false;
  // A null `out` turns the call into a plain test that the image exists.
  if (out) *out = l->images[static_cast<size_t>(index)];
  return true;
}
}  // namespace plat::win

namespace plat::win::detail {
void CountLiveImageLists(std::map<DWORD, size_t>& counts) {
  lists().for_each([&](uint32_t, const std::shared_ptr<ImageList>&) { ++counts[plat::win::kLiveImageListKind]; });
}
}  // namespace plat::win::detail
