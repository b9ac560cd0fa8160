// Internal records of the drawing layer: bitmaps with pixels and display lists, pens, memory DCs.
#pragma once

#include <plat/win/gdi.h>
#include <plat/win/gdi_table.h>

#include "win/internal.h"

namespace plat::win::detail {

struct BitmapData {
  int width = 0, height = 0;
  bool monochrome = false;
  std::vector<COLORREF> pixels;  // monochrome: RGB(0,0,0) or RGB(255,255,255)
  std::vector<plat::win::DrawOp> ops;
};

struct PenData {
  int style = PS_SOLID, width = 1;
};

constexpr int kMaxBitmapSide = 16384;
constexpr uint64_t kMaxBitmapPixels = 64ull * 1024 * 1024 / 4;

std::shared_ptr<BitmapData> bitmap_data(HBITMAP bitmap);
// A new bitmap object; null when the size is refused (zero, negative, above the limits).
HBITMAP make_bitmap(int width, int height, bool monochrome, COLORREF fill);
// The one 1 x 1 monochrome bitmap every new memory DC starts with (a stock object).
HBITMAP default_memory_bitmap();
// The colour of a brush handle ((HBRUSH)(COLOR_x + 1) is system colour x); false for the null brush.
bool brush_color(HBRUSH brush, COLORREF* out);
// A colour as a monochrome pixel (white for light colours).
COLORREF to_mono(COLORREF c);
// Records a text operation on a DC's target with the DC's values filled in (clip: also cut to `clip`).
void record_text(HDC dc, plat::win::DrawOp op, const RECT* clip);

// Regions: membership of a point in a rectangle list; a region's rectangles; a window's region (in
// window coordinates); a DC's clip region (null removes it).
bool point_in_rects(const std::vector<RECT>& rects, LONG x, LONG y);
bool region_rects(HRGN rgn, std::vector<RECT>* out);
bool window_region_rects(HWND h, std::vector<RECT>* out);
void set_dc_clip(HDC dc, const std::vector<RECT>* rects);
// SaveDC and RestoreDC of the drawing layer's part of a DC (clip region, pen position, stretch mode):
// save pushes a level; restore brings back level `level` (1 = oldest) and drops it and those above.
void save_dc_extra(HDC dc);
void restore_dc_extra(HDC dc, size_t level);
// A DC that draws on a popup menu's display list; `bounds` is the menu's area (its items stacked from
// (0, 0)). Freed with free_dc.
HDC make_menu_dc(HMENU menu, RECT bounds);
// Empties a menu's display list: before the menu is shown again, and when it is destroyed.
void forget_menu_drawing(HMENU menu);
// Drops that part when the DC is freed.
void forget_dc_extra(HDC dc);

}  // namespace plat::win::detail
