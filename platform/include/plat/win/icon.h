// Icons: square-or-not pixel pictures (COLORREF pixels and a transparency mask) in a 32-bit handle table.
//
// Resource icons are registered per module with their sizes and optional pixels; an entry without
// pixels is filled with the placeholder colour kPlaceholderColor. LoadIconA gives the 32 x 32 picture;
// LoadImageA(IMAGE_ICON, cx, cy) picks the registered size nearest the asked one (the larger on a tie)
// and scales it to the asked size by the nearest pixel (cx or cy 0: the picked size, or 32 x 32 with
// LR_DEFAULTSIZE). The resource search: the module asked first, then the platform's. Icons loaded with
// LR_SHARED are owned by the layer: DestroyIcon answers TRUE and frees nothing; a stale handle FALSE.
#pragma once

#include <plat/win/winuser.h>

#include <cstdint>
#include <vector>

inline constexpr UINT LR_DEFAULTCOLOR = 0, LR_LOADFROMFILE = 0x10, LR_DEFAULTSIZE = 0x40,
                      LR_CREATEDIBSECTION = 0x2000, LR_SHARED = 0x8000;

PLAT_API HICON LoadIconA(HINSTANCE inst, LPCSTR name);
PLAT_API BOOL DestroyIcon(HICON icon);
PLAT_API HICON CopyIcon(HICON icon);

namespace plat::win {

inline constexpr COLORREF kPlaceholderColor = RGB(0xC0, 0x00, 0xC0);

struct IconPicture {
  int cx = 0, cy = 0;
  std::vector<COLORREF> pixels;  // row-major, cx * cy
  std::vector<uint8_t> mask;     // 1 = transparent; empty: opaque
};

// A resource icon: its sizes, each with optional pixels (empty: the placeholder colour).
struct IconResource {
  std::vector<IconPicture> sizes;
};
PLAT_API void RegisterIcon(HMODULE module, UINT id, IconResource icon);
// A new icon (owned by the caller) from a picture; null for a size outside 1..16384.
PLAT_API HICON CreateIconFromPicture(const IconPicture& picture);
// The icon's picture; false for a stale handle.
PLAT_API bool IconPictureOf(HICON icon, IconPicture* out);
// Loads a resource icon at a size (0: the registered size nearest 32); `shared` icons are never freed.
PLAT_API HICON LoadResourceIcon(HMODULE module, UINT id, int cx, int cy, bool shared);
// The picture scaled to cx x cy by the nearest pixel.
PLAT_API IconPicture ScalePicture(const IconPicture& p, int cx, int cy);

}  // namespace plat::win
