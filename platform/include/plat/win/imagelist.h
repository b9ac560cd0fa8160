// Image lists: numbered images of one size, each a copy of the icon or bitmap it was made from (destroying
// the source afterwards changes nothing). Handles are 32-bit table values with a generation count.
#pragma once

#include <plat/win/icon.h>
#include <plat/win/winuser.h>


inline constexpr UINT ILC_MASK = 0x1, ILC_COLOR = 0, ILC_COLOR4 = 0x4, ILC_COLOR8 = 0x8, ILC_COLOR16 = 0x10,
                      ILC_COLOR24 = 0x18, ILC_COLOR32 = 0x20;
inline constexpr UINT ILD_NORMAL = 0, ILD_TRANSPARENT = 1, ILD_MASK = 0x10;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu, CLR_DEFAULT = 0xFF000000u;

PLAT_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
PLAT_API BOOL ImageList_Destroy(HIMAGELIST list);
PLAT_API int ImageList_GetImageCount(HIMAGELIST list);
PLAT_API BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Replaces image `index` by a copy of the icon; -1 appends and answers the new index; -1 on failure.
PLAT_API int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Cuts the bitmap into width / cx images and appends them (the mask bitmap, when given, marks
// transparent pixels with 1); answers the first new index, -1 on failure (also for a bitmap narrower
// than one image).
PLAT_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same with every pixel of the mask colour transparent.
PLAT_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_color);
// Removes one image, or every image with -1.
PLAT_API BOOL ImageList_Remove(HIMAGELIST list, int index);
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
PLAT_API COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
PLAT_API COLORREF ImageList_GetBkColor(HIMAGELIST list);
// A new icon holding a copy of the image (the caller destroys it).
PLAT_API HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);

namespace plat::win {
// One image of a list: its pixels (COLORREF, row-major, cx * cy) and mask (1 = transparent), and where
// it came from (the icon or bitmap handle value, for inspection).
// One image of a list (a copy of its source's picture at the list's size); false when out of range.
PLAT_API bool ImageListPicture(HIMAGELIST list, int index, IconPicture* out);
}  // namespace plat::win
