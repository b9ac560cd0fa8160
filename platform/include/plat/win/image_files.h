// Image files and LoadImageA. File bytes are outside input (names come from data files and search
// results): every offset, count and size is checked against the bytes there, sides above 16,384 or
// more than 64 MiB of pixels are refused, and a refused or unreadable file gives a null handle with
// ERROR_INVALID_DATA or ERROR_FILE_NOT_FOUND, never a crash.
//
// BMP: the "BM" file header, a BITMAPINFOHEADER of 40, 108 or 124 bytes, 1, 4, 8, 24 or 32 bits per
// pixel, BI_RGB or BI_BITFIELDS (32 bits), bottom-up or top-down rows, a palette for 1 to 8 bits (indexes
// past the palette read as black).
// ICO: ICONDIR (reserved 0, type 1, count) and its entries; the entry nearest the asked size (the sum of
// the side differences; the larger on a tie) is read and scaled to the asked size by the nearest pixel.
// BMP-in-ICO (height doubled: colour rows, then the 1-bit AND mask, which may be missing) and PNG-in-ICO
// (its size from the PNG header; pixels not decoded: the placeholder colour).
#pragma once

#include <plat/win/gdi.h>
#include <plat/win/icon.h>

#include <cstddef>
#include <cstdint>

// LoadImageA's answer converts to the handle type asked for.
struct ImageHandle {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  operator HICON() const { return HICON::from_u32(value); }
  operator HBITMAP() const { return HBITMAP::from_u32(value); }
};
// IMAGE_BITMAP or IMAGE_ICON from a module's resources, or with LR_LOADFROMFILE from the file `name`.
// cx, cy: the icon size (0: the resource's size; 32 with LR_DEFAULTSIZE). LR_SHARED resource icons are
// owned by the layer.
PLAT_API ImageHandle LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags);

namespace plat::win {
struct DecodedBitmap {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;  // top row first
};
// The readers over bytes; false (nothing written) for a refused file.
PLAT_API bool DecodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out);
PLAT_API bool DecodeIco(const uint8_t* data, size_t size, int cx, int cy, IconPicture* out);
// Fault switch: reading image files fails.
PLAT_API void FailImageFileReading(bool fail);
}  // namespace plat::win
