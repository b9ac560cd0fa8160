// Memory DCs and the drawing calls: each recorded into its target's display list; fills, blits and
// pixels change a memory DC's bitmap.
#include "win/gdi/gdi_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

using namespace plat::win::detail;
using plat::win::DrawOp;

namespace {

// The part of a DC's state that SaveDC keeps and RestoreDC brings back.
struct DcSaved {
  // Tells an unclipped DC from one whose clip is empty: true with no rectangles makes GetClipBox
  // report NULLREGION, while false leaves only the target's bounds.
  bool has_clip = false;
  std::vector<RECT> clip;  // device coordinates
  // Current position: MoveToEx sets it, LineTo starts from it and then moves it.
  POINT pos{0, 0};
  int stretch_mode = 1;
};

// Derives from DcSaved so that save and restore can copy just the base part; the memory flag, the
// menu and the stack of levels stay out of each saved copy. A default-constructed value describes
// a plain DC.
struct DcExtra : DcSaved {
  bool memory = false;
  uint32_t menu = 0;  // a popup menu's DC: the menu it draws on
  RECT menu_bounds{};
  std::vector<DcSaved> saved;  // SaveDC levels, oldest first
};

// Guards extras() and menu_ops(). It is not recursive, so code holding it must not call extra_of,
// target_of or record.
std::mutex g_extra_mutex;
// Allocated on first use and never deleted, so it stays usable while other statics are being
// destroyed.
std::map<uint32_t, DcExtra>& extras() {
  static auto* m = new std::map<uint32_t, DcExtra>;
  return *m;
}
// Hands out a copy, so callers read it without holding the lock. A DC with no entry gets the
// defaults, and no entry is created for it.
DcExtra extra_of(HDC dc) {
  std::lock_guard<std::mutex> lock(g_extra_mutex);
  auto it = extras().find(dc.to_u32());
  return it == extras().end() ? DcExtra{} : it->second;
}
// Runs f under the lock, on an entry that is created with defaults if the DC has none yet.
// Anything f needs that takes g_extra_mutex has to be fetched beforehand.
template <typename F>
void update_extra(HDC dc, F f) {
  std::lock_guard<std::mutex> lock(g_extra_mutex);
  f(extras()[dc.to_u32()]);
}

// What each popup menu drew when it was last shown (guarded by g_extra_mutex).
std::map<uint32_t, std::vector<DrawOp>>& menu_ops() {
  static auto* m = new std::map<uint32_t, std::vector<DrawOp>>;
  return *m;
}

// Atomic because CreateCompatibleDC reads it without taking g_extra_mutex.
std::atomic<bool> g_fail_memory_dcs{false};

// What a DC draws on.
struct Target {
  // Stays false when the handle is no live DC; callers test it before relying on the other fields.
  bool valid = false;
  HWND hwnd{};
  bool paint = false;
  // Shared ownership keeps the pixel data alive for as long as this Target exists.
  std::shared_ptr<BitmapData> bitmap;  // memory DCs
  uint32_t menu = 0;                   // popup menu DCs
  RECT bounds{};                       // the drawing area in device coordinates
  // Clip regions in device coordinates: the DC's and the window's; a pixel is drawn when inside both.
  bool dc_clipped = false, window_clipped = false;
  std::vector<RECT> dc_clip, window_clip;
  // Tests the clip regions only, not bounds, so a caller that goes on to touch a pixel must first
  // limit x and y to the bitmap.
  bool visible(LONG x, LONG y) const {
    return (!dc_clipped || point_in_rects(dc_clip, x, y)) && (!window_clipped || point_in_rects(window_clip, x, y));
  }
};

// Takes a snapshot of where the DC draws, choosing in order: memory bitmap, popup menu, window,
// screen. Each drawing call builds a fresh one, so a newly selected bitmap, a moved window or a
// changed clip takes effect with the next call.
Target target_of(HDC dc) {
  Target t;
  const DcInfo info = dc_info(dc);
  if (!info.valid) return t;
  t.valid = true;
  t.hwnd = info.hwnd;
  t.paint = info.paint;
  const DcExtra extra = extra_of(dc);
  if (extra.memory) {
    // Without bitmap data the bounds stay empty, so blit finds no area to draw and record has
    // nowhere to put the operation.
    t.bitmap = bitmap_data(HBITMAP(GetCurrentObject(dc, OBJ_BITMAP)));
    if (t.bitmap) t.bounds = RECT{0, 0, t.bitmap->width, t.bitmap->height};
  } else if (extra.menu) {
    t.menu = extra.menu;
    t.bounds = extra.menu_bounds;
  } else if (info.hwnd) {
    if (info.whole_window) {
      RECT w;
      GetWindowRect(info.hwnd, &w);
      // A whole-window DC has its origin at the window's top left corner, so the screen rectangle
      // is shifted to zero: (100,50)-(400,250) becomes (0,0)-(300,200).
      t.bounds = RECT{0, 0, w.right - w.left, w.bottom - w.top};
    } else {
      GetClientRect(info.hwnd, &t.bounds);
    }
  } else {
    // A DC with no window, menu or bitmap is bounded by the screen, yet record keeps nothing for
    // it.
    t.bounds = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  t.dc_clipped = extra.has_clip;
  t.dc_clip = extra.clip;
  if (info.hwnd && window_region_rects(info.hwnd, &t.window_clip)) {
    t.window_clipped = true;
    if (!info.whole_window) {
      // The window region is in window coordinates; a client DC is offset by the client area's origin.
      RECT w;
      GetWindowRect(info.hwnd, &w);
      POINT origin{0, 0};
      ClientToScreen(info.hwnd, &origin);
      // With the window's left edge at screen x 100 and the client area starting at 104, the shift
      // is -4: region x 10 becomes client x 6.
      for (RECT& r : t.window_clip) OffsetRect(&r, w.left - origin.x, w.top - origin.y);
    }
  }
  return t;
}

// Disjoint inputs give an empty rectangle, never an inverted one: 0..10 with 20..30 first yields
// left 20 and right 10, then right is raised to 20. The size calculation in blit relies on widths
// and heights not being negative.
RECT intersect(const RECT& a, const RECT& b) {
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}
// Right and bottom are exclusive, so equal edges already mean empty; inverted rectangles count as
// empty too.
bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Copies the DC's colours, modes, pen, brush and font into the operation, so later changes to the
// DC don't alter what was recorded. Callers then add the geometry and whatever is specific to
// their call.
DrawOp base_op(HDC dc, const Target& t, const char* name) {
  DrawOp op;
  op.op = name;
  op.text_color = GetTextColor(dc);
  op.bk_color = GetBkColor(dc);
  op.bk_mode = GetBkMode(dc);
  op.rop2 = GetROP2(dc);
  op.align = GetTextAlign(dc);
  const HPEN pen(GetCurrentObject(dc, OBJ_PEN));
  if (auto o = plat::win::FindGdiObject(pen)) {
    op.pen_color = o->color;
    // A pen without a payload still gives its colour; style and width then keep the DrawOp
    // defaults.
    if (auto p = std::static_pointer_cast<PenData>(o->payload)) {
      op.pen_style = p->style;
      op.pen_width = p->width;
    }
    // The stock null pen is recognised by its handle, and this comes after the payload so that it
    // overrides the style found there.
    if (pen == HPEN(GetStockObject(NULL_PEN))) op.pen_style = PS_NULL;
  }
  op.null_brush = !brush_color(HBRUSH(GetCurrentObject(dc, OBJ_BRUSH)), &op.brush_color);
  op.font = plat::win::LogFontOf(HFONT(GetCurrentObject(dc, OBJ_FONT)));
  // The clip starts as the whole drawing area; the text calls narrow it further.
  op.clip = t.bounds;
  return op;
}

// Stores the operation in one place, chosen as in target_of: the bitmap, the menu's list or the
// window's display list. A target with none of these drops it. The menu branch locks
// g_extra_mutex, so this must not be called from within an update_extra callback.
void record(const Target& t, DrawOp op) {
  if (t.bitmap) {
    // The 1 x 1 bitmap every memory DC starts with is shared and never read: nothing is kept there.
    if (t.bitmap == bitmap_data(default_memory_bitmap())) return;
    t.bitmap->ops.push_back(std::move(op));
  } else if (t.menu) {
    std::lock_guard<std::mutex> lock(g_extra_mutex);
    menu_ops()[t.menu].push_back(std::move(op));
  } else if (t.hwnd) {
    plat::win::DisplayEntry e;
    e.kind = "draw";
    // The kind "draw" promises that data points to a DrawOp; WindowDrawOps relies on that pairing
    // when it casts back.
    e.data = std::make_shared<const DrawOp>(std::move(op));
    plat::win::AddDisplayEntry(t.hwnd, std::move(e), t.paint);
  }
}

// ---- Pixels ----

COLORREF& pixel(BitmapData& b, int x, int y) {
  // Rows are stored one after another from the top, with no range check here: (x, y) must lie
  // inside the bitmap. Widening before the multiplication keeps the index from overflowing int.
  return b.pixels[static_cast<size_t>(y) * static_cast<size_t>(b.width) + static_cast<size_t>(x)];
}

// A raster operation on 24-bit values: source s, pattern p, destination d.
bool apply_rop(DWORD rop, COLORREF s, COLORREF p, COLORREF d, COLORREF* out) {
  // Keeps the top byte clear after a complement: ~0x0000FF alone would give 0xFFFFFF00, masked it
  // is 0xFFFF00.
  const COLORREF m = 0xFFFFFF;
  switch (rop) {
    case SRCCOPY: *out = s; return true;
    case SRCPAINT: *out = (s | d) & m; return true;
    case SRCAND: *out = s & d & m; return true;
    case SRCINVERT: *out = (s ^ d) & m; return true;
    case NOTSRCCOPY: *out = ~s & m; return true;
    case PATCOPY: *out = p; return true;
    case PATINVERT: *out = (p ^ d) & m; return true;
    case DSTINVERT: *out = ~d & m; return true;
    case BLACKNESS: *out = 0; return true;
    case WHITENESS: *out = m; return true;
    default: return false;
  }
}

// Needs a target with a bitmap. The area may reach outside it, since it is cut to the bitmap
// before any pixel is addressed, and the colour is converted once for the whole fill.
void fill_pixels(const Target& t, const RECT& area, COLORREF color) {
  BitmapData& b = *t.bitmap;
  const RECT r = intersect(area, RECT{0, 0, b.width, b.height});
  const COLORREF c = b.monochrome ? to_mono(color) : (color & 0xFFFFFF);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (t.visible(x, y)) pixel(b, x, y) = c;
}

// The result of brush_color is ignored: black stands unless it writes a colour.
COLORREF pattern_color(HDC dc) {
  COLORREF c = 0;
  brush_color(HBRUSH(GetCurrentObject(dc, OBJ_BRUSH)), &c);
  return c;
}

// A trial run of apply_rop, so its switch remains the single list of supported codes.
bool valid_rop(DWORD rop) {
  COLORREF unused;
  return apply_rop(rop, 0, 0, 0, &unused);
}

// Must name each code for which apply_rop reads s. One left out would be combined with a source of
// 0, and PatBlt would accept it.
bool rop_uses_source(DWORD rop) {
  return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT || rop == NOTSRCCOPY;
}

// The source pixel (sx, sy) as the destination sees it: colour <-> monochrome conversions by the DCs'
// colours.
COLORREF converted(const BitmapData& src, int sx, int sy, HDC src_dc, HDC dst_dc, bool dst_mono) {
  // The caller has to keep sx and sy within the source; source_at in blit does so.
  const COLORREF s = src.pixels[static_cast<size_t>(sy) * static_cast<size_t>(src.width) + static_cast<size_t>(sx)] & 0xFFFFFF;
  // Monochrome to colour: set pixels take the destination DC's background colour, clear ones its
  // text colour. With black text on white the picture keeps its look.
  if (src.monochrome && !dst_mono) return s ? (GetBkColor(dst_dc) & 0xFFFFFF) : (GetTextColor(dst_dc) & 0xFFFFFF);
  // Colour to monochrome: pixels equal to the source DC's background colour turn white, all others
  // black. Setting that background first is how a caller turns one colour into a mask.
  if (!src.monochrome && dst_mono) return s == (GetBkColor(src_dc) & 0xFFFFFF) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  return s;
}

// Shared body of PatBlt, BitBlt and StretchBlt. On a memory DC it combines source, pattern and
// destination into the bitmap; on other targets it stores the resulting pixels in the recorded
// operation.
BOOL blit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop, const char* name) {
  const Target t = target_of(dst);
  if (!t.valid || !valid_rop(rop)) return FALSE;
  // Comes after the DC and code checks, so those still fail for an empty size, but before the
  // source DC is looked at.
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return TRUE;  // nothing to draw
  const bool uses_source = rop_uses_source(rop);
  Target s;
  if (uses_source) {
    s = target_of(src);
    if (!s.valid) return FALSE;
  }
  DrawOp op = base_op(dst, t, name);
  op.rect = RECT{x, y, x + w, y + h};
  op.rop = rop;
  if (s.bitmap) op.source = GetCurrentObject(src, OBJ_BITMAP).to_u32();
  // Limits the loops to the drawing area, which for a memory DC is what makes the unchecked
  // pixel() calls valid.
  const RECT area = intersect(op.rect, t.bounds);
  const COLORREF pat = pattern_color(dst);
  const bool dst_mono = t.bitmap && t.bitmap->monochrome;
  // Fetches the source colour for a destination pixel. It succeeds without writing when the code
  // needs no source, and fails when the source DC has no bitmap or the position falls outside it.
  auto source_at = [&](int dx, int dy, COLORREF* out) {
    if (!uses_source) return true;
    if (!s.bitmap) return false;
    // Scales by integer division, picking one source pixel without blending: with sw 2 and w 4,
    // offsets 0, 1, 2, 3 read source columns 0, 0, 1, 1. The product is formed in 64 bits so that
    // large sizes don't overflow.
    const int px = sx + static_cast<int>(static_cast<int64_t>(dx - x) * sw / w);
    const int py = sy + static_cast<int>(static_cast<int64_t>(dy - y) * sh / h);
    if (px < 0 || py < 0 || px >= s.bitmap->width || py >= s.bitmap->height) return false;
    *out = converted(*s.bitmap, px, py, src, dst, dst_mono);
    return true;
  };
  if (t.bitmap) {
    BitmapData& b = *t.bitmap;
    for (int dy = area.top; dy < area.bottom; ++dy)
      for (int dx = area.left; dx < area.right; ++dx) {
        COLORREF sp = 0, out = 0;
        // A pixel that is clipped, or has no source pixel behind it, keeps its old destination
        // colour.
        if (!t.visible(dx, dy) || !source_at(dx, dy, &sp)) continue;
        // For a monochrome bitmap both the pattern and the result pass through to_mono, so no
        // other colour gets stored.
        if (apply_rop(rop, sp, dst_mono ? to_mono(pat) : pat, pixel(b, dx, dy), &out))
          pixel(b, dx, dy) = dst_mono ? to_mono(out) : out;
      }
  } else if (!empty(area)) {
    // A window keeps what reached it: the source as converted (no destination pixels to combine with).
    op.rect = area;
    // One entry per pixel of area, row by row, clipped ones included, so a reader can index it by
    // op.rect's width.
    op.pixels.reserve(static_cast<size_t>(area.right - area.left) * static_cast<size_t>(area.bottom - area.top));
    for (int dy = area.top; dy < area.bottom; ++dy)
      for (int dx = area.left; dx < area.right; ++dx) {
        // CLR_INVALID remains for pixels hidden by a clip region, which sets them apart from black
        // ones.
        COLORREF sp = 0, out = CLR_INVALID;
        if (!source_at(dx, dy, &sp)) sp = 0;
        // The destination counts as 0 here, so SRCPAINT yields the source itself, SRCAND black and
        // DSTINVERT white.
        if (t.visible(dx, dy)) apply_rop(rop, sp, pat, 0, &out);
        op.pixels.push_back(out);
      }
  }
  record(t, std::move(op));
  return TRUE;
}

// Zeroed first, so a failed query gives zero metrics instead of stray values.
TEXTMETRICA metrics_of(HDC dc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  return tm;
}

// A zero size means the handle gave no picture of that kind; DrawStateA turns this into failure.
SIZE object_size(UINT kind, LPARAM data) {
  if (kind == DST_ICON) {
    plat::win::IconPicture p;
    if (plat::win::IconPictureOf(plat::FromParam<HICON>(data), &p)) return SIZE{p.cx, p.cy};
  } else if (kind == DST_BITMAP) {
    if (auto b = bitmap_data(plat::FromParam<HBITMAP>(data))) return SIZE{b->width, b->height};
  }
  return SIZE{0, 0};
}

}  // namespace

namespace plat::win::detail {

void save_dc_extra(HDC dc) {
  // The cast copies only the DcSaved part of the entry onto its own stack.
  update_extra(dc, [](DcExtra& x) { x.saved.push_back(static_cast<const DcSaved&>(x)); });
}

// Levels count from 1, the oldest. Restoring one also discards those saved after it: with three
// saved, level 2 brings back saved[1] and leaves only saved[0].
void restore_dc_extra(HDC dc, size_t level) {
  update_extra(dc, [&](DcExtra& x) {
    // Level 0 is refused before level - 1 could wrap around; a bad level changes nothing.
    if (level < 1 || level > x.saved.size()) return;
    // Has to come before the resize, which destroys this element.
    static_cast<DcSaved&>(x) = std::move(x.saved[level - 1]);
    x.saved.resize(level - 1);
  });
}

// The DC belongs to no window. Its drawing is filed under the menu's handle, so it can still be
// read through MenuDrawOps once the DC is gone.
HDC make_menu_dc(HMENU menu, RECT bounds) {
  HDC dc = make_dc(HWND{}, false, false);
  update_extra(dc, [&](DcExtra& x) {
    x.menu = menu.to_u32();
    x.menu_bounds = bounds;
  });
  return dc;
}

// Drops the recorded list so that the next drawing starts afresh; record would otherwise append to
// it.
void forget_menu_drawing(HMENU menu) {
  std::lock_guard<std::mutex> lock(g_extra_mutex);
  menu_ops().erase(menu.to_u32());
}

// Without this, a later DC with the same handle value would inherit the old clip, position and
// saved levels.
void forget_dc_extra(HDC dc) {
  std::lock_guard<std::mutex> lock(g_extra_mutex);
  extras().erase(dc.to_u32());
}

// Null removes the clip, while a pointer to an empty list sets one that lets nothing through.
void set_dc_clip(HDC dc, const std::vector<RECT>* rects) {
  update_extra(dc, [&](DcExtra& x) {
    x.has_clip = rects != nullptr;
    x.clip = rects ? *rects : std::vector<RECT>{};
  });
}

// Takes the name, rectangle, text, underline and flags from the caller's op; colours, font and the
// rest come from the DC. A given clip can only narrow the target's bounds.
void record_text(HDC dc, DrawOp op, const RECT* clip) {
  const Target t = target_of(dc);
  if (!t.valid) return;
  DrawOp full = base_op(dc, t, op.op.c_str());
  full.rect = op.rect;
  full.text = std::move(op.text);
  full.underline = op.underline;
  full.flags = op.flags;
  full.color = full.text_color;
  if (clip) full.clip = intersect(full.clip, *clip);
  record(t, std::move(full));
}

}  // namespace plat::win::detail

namespace plat::win {

void FailMemoryDcCreation(bool fail) { g_fail_memory_dcs = fail; }

// Returns a copy made under the lock; a menu with nothing recorded gives an empty list.
std::vector<DrawOp> MenuDrawOps(HMENU menu) {
  std::lock_guard<std::mutex> lock(g_extra_mutex);
  auto it = menu_ops().find(menu.to_u32());
  return it == menu_ops().end() ? std::vector<DrawOp>{} : it->second;
}

std::vector<DrawOp> WindowDrawOps(HWND h) {
  std::vector<DrawOp> out;
  for (const DisplayEntry& e : DisplayList(h))
    if (e.kind == "draw" && e.data) out.push_back(*static_cast<const DrawOp*>(e.data.get()));
  return out;
}

}  // namespace plat::win

// The DC passed in is ignored. Failure, when switched on, is reported as a null handle before
// anything is created.
HDC CreateCompatibleDC(HDC) {
  if (g_fail_memory_dcs) return HDC{};
  HDC dc = make_dc(HWND{}, false, false);
  // This flag is what makes target_of draw on the selected bitmap; without it the DC would count
  // as a screen DC.
  update_extra(dc, [](DcExtra& x) { x.memory = true; });
  SelectObject(dc, default_memory_bitmap());
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (!dc_info(dc).valid) return FALSE;
  free_dc(dc);
  return TRUE;
}

// Describes the screen for any live DC, even a memory DC holding a monochrome bitmap. Unlisted
// indexes and dead DCs both give 0.
int GetDeviceCaps(HDC dc, int index) {
  if (!dc_info(dc).valid) return 0;
  switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    default: return 0;
  }
}

int SetStretchBltMode(HDC dc, int mode) {
  // Valid modes start at 1, so 0 can serve as the failure result.
  if (!dc_info(dc).valid || mode < 1 || mode > 4) return 0;
  int old = 1;
  update_extra(dc, [&](DcExtra& x) {
    old = x.stretch_mode;
    x.stretch_mode = mode;
  });
  return old;
}

// Gives the bounding box of the DC's clip, cut to the drawing area. Clip parts at x 0..10 and
// 20..30 report 0..30, gap included.
int GetClipBox(HDC dc, RECT* r) {
  const Target t = target_of(dc);
  if (!t.valid || !r) return 0;
  *r = t.bounds;
  if (t.dc_clipped) {
    // An empty clip list leaves this at zero, so the intersection is empty and 1 is returned.
    RECT box{};
    for (size_t i = 0; i < t.dc_clip.size(); ++i) {
      if (i == 0) box = t.dc_clip[i];
      else UnionRect(&box, &box, &t.dc_clip[i]);
    }
    *r = intersect(*r, box);
  }
  return empty(*r) ? 1 : 2;  // NULLREGION, SIMPLEREGION
}

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  const Target t = target_of(dc);
  COLORREF color = 0;
  // A brush for which brush_color reports no colour fails the call; an empty rectangle below
  // succeeds without being recorded.
  if (!t.valid || !r || !brush_color(brush, &color)) return 0;
  if (empty(*r)) return 1;
  DrawOp op = base_op(dc, t, "FillRect");
  op.rect = *r;
  op.color = color;
  if (t.bitmap) fill_pixels(t, *r, color);
  record(t, std::move(op));
  return 1;
}

// Only recorded: unlike FillRect it leaves a memory DC's pixels alone.
int FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
  const Target t = target_of(dc);
  COLORREF color = 0;
  if (!t.valid || !r || !brush_color(brush, &color)) return 0;
  if (empty(*r)) return 1;
  DrawOp op = base_op(dc, t, "FrameRect");
  op.rect = *r;
  op.color = color;
  record(t, std::move(op));
  return 1;
}

BOOL InvertRect(HDC dc, const RECT* r) {
  const Target t = target_of(dc);
  if (!t.valid || !r) return FALSE;
  if (empty(*r)) return TRUE;
  DrawOp op = base_op(dc, t, "InvertRect");
  op.rect = *r;
  if (t.bitmap) {
    const RECT a = intersect(*r, t.bounds);
    // The mask keeps the top byte clear, so inverting the same pixel twice restores its colour.
    for (int y = a.top; y < a.bottom; ++y)
      for (int x = a.left; x < a.right; ++x) pixel(*t.bitmap, x, y) = ~pixel(*t.bitmap, x, y) & 0xFFFFFF;
  }
  record(t, std::move(op));
  return TRUE;
}

BOOL DrawEdge(HDC dc, RECT* r, UINT edge, UINT flags) {
  const Target t = target_of(dc);
  if (!t.valid || !r) return FALSE;
  DrawOp op = base_op(dc, t, "DrawEdge");
  op.rect = *r;
  // Packs both arguments into one value, edge in the upper half: edge 5 with flags 0xF is stored
  // as 0x0005000F.
  op.flags = (edge << 16) | (flags & 0xFFFF);
  record(t, std::move(op));
  // Runs after the recording, so the operation keeps the full rectangle while the caller gets the
  // inside. EDGE_RAISED has an outer and an inner line, so wdt is 2 and (0,0)-(100,20) with
  // BF_RECT shrinks to (2,2)-(98,18).
  if (flags & BF_ADJUST) {
    const int outer = (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) ? 1 : 0;
    const int inner = (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) ? 1 : 0;
    const int wdt = outer + inner;
    if (flags & BF_LEFT) r->left += wdt;
    if (flags & BF_TOP) r->top += wdt;
    if (flags & BF_RIGHT) r->right -= wdt;
    if (flags & BF_BOTTOM) r->bottom -= wdt;
  }
  return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* r) {
  const Target t = target_of(dc);
  if (!t.valid || !r) return FALSE;
  DrawOp op = base_op(dc, t, "DrawFocusRect");
  op.rect = *r;
  record(t, std::move(op));
  return TRUE;
}

namespace {
// The coordinates are recorded as given, with empty or inverted rectangles neither refused nor put
// in order.
BOOL shape(HDC dc, const char* name, int l, int tp, int r, int b) {
  const Target t = target_of(dc);
  if (!t.valid) return FALSE;
  DrawOp op = base_op(dc, t, name);
  op.rect = RECT{l, tp, r, b};
  record(t, std::move(op));
  return TRUE;
}
}  // namespace

BOOL Rectangle(HDC dc, int l, int t, int r, int b) { return shape(dc, "Rectangle", l, t, r, b); }
BOOL Ellipse(HDC dc, int l, int t, int r, int b) { return shape(dc, "Ellipse", l, t, r, b); }

BOOL Polygon(HDC dc, const POINT* points, int count) {
  const Target t = target_of(dc);
  if (!t.valid || !points || count < 2) return FALSE;
  DrawOp op = base_op(dc, t, "Polygon");
  op.points.assign(points, points + count);
  // Starts from the first point and grows to the box of all points. Right and bottom are the
  // largest coordinates themselves, not one past them.
  op.rect = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 0; i < count; ++i) {
    op.rect.left = std::min(op.rect.left, points[i].x);
    op.rect.top = std::min(op.rect.top, points[i].y);
    op.rect.right = std::max(op.rect.right, points[i].x);
    op.rect.bottom = std::max(op.rect.bottom, points[i].y);
  }
  record(t, std::move(op));
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  if (!dc_info(dc).valid) return FALSE;
  // The old position is read and replaced under one lock; with a dead DC *old is left untouched.
  update_extra(dc, [&](DcExtra& e) {
    if (old) *old = e.pos;
    e.pos = POINT{x, y};
  });
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  const Target t = target_of(dc);
  if (!t.valid) return FALSE;
  DrawOp op = base_op(dc, t, "LineTo");
  POINT from{};
  // Start point and new position are exchanged in one locked step, so calls chain: after a move to
  // (0,0), lines to (10,0) and (10,5) record (0,0)-(10,0) and (10,0)-(10,5).
  update_extra(dc, [&](DcExtra& e) {
    from = e.pos;
    e.pos = POINT{x, y};
  });
  op.points = {from, POINT{x, y}};
  // Sorted because a line may run left or up. A horizontal or vertical line gives a rectangle with
  // no height or width, so empty here doesn't mean nothing was drawn.
  op.rect = RECT{std::min(from.x, x), std::min(from.y, y), std::max(from.x, x), std::max(from.y, y)};
  record(t, std::move(op));
  return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
  // There is no source DC to read, so codes that need one are refused. The 1 x 1 source size below
  // only gets past blit's check for positive sizes.
  if (rop_uses_source(rop)) return FALSE;
  return blit(dc, x, y, w, h, HDC{}, 0, 0, 1, 1, rop, "PatBlt");
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return blit(dst, x, y, w, h, src, sx, sy, w, h, rop, "BitBlt");
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  return blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop, "StretchBlt");
}

// Can record two operations, the opaque background first and then the text. Only the background
// changes a memory DC's pixels. The spacing array is ignored.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const int*) {
  const Target t = target_of(dc);
  if (!t.valid || (count > 0 && !text)) return FALSE;
  if ((options & ETO_OPAQUE) && r) {
    DrawOp fill = base_op(dc, t, "ExtTextOutOpaque");
    fill.rect = *r;
    fill.color = GetBkColor(dc) & 0xFFFFFF;
    if (t.bitmap && !empty(*r)) fill_pixels(t, *r, fill.color);
    record(t, std::move(fill));
  }
  // Takes exactly count characters, so the text needs no terminator; null is accepted only with a
  // count of 0.
  const std::string s(text ? text : "", count);
  // Comes after the opaque fill, so a call with ETO_OPAQUE and no text still paints its rectangle.
  if (s.empty()) return TRUE;
  const TEXTMETRICA tm = metrics_of(dc);
  const int width = plat::win::TextWidth(tm, s);
  const UINT align = GetTextAlign(dc);
  int left = x, top = y;
  // TA_CENTER includes the TA_RIGHT bit, so the full mask is compared first. For x 100 and width
  // 30, centring starts at 85 and right alignment at 70.
  if ((align & TA_CENTER) == TA_CENTER) left = x - width / 2;
  else if (align & TA_RIGHT) left = x - width;
  // TA_BASELINE likewise includes the TA_BOTTOM bit. With height 13, ascent 11 and y 50, the top
  // is 39 for baseline and 37 for bottom.
  if ((align & TA_BASELINE) == TA_BASELINE) top = y - tm.tmAscent;
  else if (align & TA_BOTTOM) top = y - tm.tmHeight;
  DrawOp op = base_op(dc, t, "TextOut");
  op.rect = RECT{left, top, left + width, top + tm.tmHeight};
  op.text = s;
  op.color = op.text_color;
  op.flags = options;
  if ((options & ETO_CLIPPED) && r) op.clip = intersect(op.clip, *r);
  record(t, std::move(op));
  return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  // Refused here because the cast to UINT would turn a negative count into a huge one.
  if (count < 0) return FALSE;
  return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int w, int h, UINT, HBRUSH, UINT flags) {
  const Target t = target_of(dc);
  plat::win::IconPicture p;
  if (!t.valid || !plat::win::IconPictureOf(icon, &p)) return FALSE;
  DrawOp op = base_op(dc, t, "DrawIcon");
  // A width or height of 0 or less means the icon's own size; DrawIcon passes 0 for both.
  op.rect = RECT{x, y, x + (w > 0 ? w : p.cx), y + (h > 0 ? h : p.cy)};
  op.source = icon.to_u32();
  op.flags = flags;
  record(t, std::move(op));
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, HBRUSH{}, DI_NORMAL); }

BOOL DrawStateA(HDC dc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM, int x, int y, int w, int h, UINT flags) {
  const Target t = target_of(dc);
  // The low four bits of flags hold the image type, which also decides whether data is read as an
  // icon or a bitmap handle.
  const UINT kind = flags & 0xF;
  if (!t.valid || (kind != DST_ICON && kind != DST_BITMAP)) return FALSE;
  const SIZE size = object_size(kind, data);
  if (size.cx == 0) return FALSE;
  DrawOp op = base_op(dc, t, "DrawState");
  op.rect = RECT{x, y, x + (w > 0 ? w : size.cx), y + (h > 0 ? h : size.cy)};
  op.source = static_cast<uint32_t>(data);
  op.flags = flags;
  record(t, std::move(op));
  return TRUE;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
  const Target t = target_of(dc);
  // Must precede the pixel write, as neither visible() nor pixel() checks the range.
  if (!t.valid || x < t.bounds.left || y < t.bounds.top || x >= t.bounds.right || y >= t.bounds.bottom)
    return CLR_INVALID;
  COLORREF set = color & 0xFFFFFF;
  if (!t.visible(x, y)) return CLR_INVALID;
  if (t.bitmap) {
    // Converted before recording, so the stored pixel, the recorded colour and the returned colour
    // agree.
    if (t.bitmap->monochrome) set = to_mono(set);
    pixel(*t.bitmap, x, y) = set;
  }
  DrawOp op = base_op(dc, t, "SetPixel");
  op.rect = RECT{x, y, x + 1, y + 1};
  op.color = set;
  record(t, std::move(op));
  return set;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  const Target t = target_of(dc);
  // Only memory DCs keep pixels that can be read back; other targets give CLR_INVALID.
  if (!t.valid || !t.bitmap || x < 0 || y < 0 || x >= t.bitmap->width || y >= t.bitmap->height) return CLR_INVALID;
  return pixel(*t.bitmap, x, y);
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
  const Target t = target_of(dc);
  plat::win::IconPicture p;
  if (!t.valid || !plat::win::ImageListPicture(list, index, &p)) return FALSE;
  DrawOp op = base_op(dc, t, "ImageList_Draw");
  op.rect = RECT{x, y, x + p.cx, y + p.cy};
  op.source = list.to_u32();
  op.index = index;
  op.flags = style;
  if (t.bitmap) {
    // A list without a background colour has nothing to put behind masked pixels, so it is drawn
    // transparently even without ILD_TRANSPARENT.
    const bool transparent = (style & ILD_TRANSPARENT) || ImageList_GetBkColor(list) == CLR_NONE;
    const COLORREF bk = ImageList_GetBkColor(list);
    for (int py = 0; py < p.cy; ++py)
      for (int px = 0; px < p.cx; ++px) {
        const int dx = x + px, dy = y + py;
        // Checked for each pixel, so an image hanging over an edge is drawn in part.
        if (dx < 0 || dy < 0 || dx >= t.bitmap->width || dy >= t.bitmap->height) continue;
        const size_t i = static_cast<size_t>(py) * static_cast<size_t>(p.cx) + static_cast<size_t>(px);
        // Positions beyond the end of the mask count as opaque, so an image with an empty mask is
        // drawn whole.
        const bool masked = i < p.mask.size() && p.mask[i];
        COLORREF c = p.pixels[i];
        // ILD_MASK draws the mask itself, white where masked, and is tested first so that
        // transparency doesn't skip those pixels.
        if (style & ILD_MASK) c = masked ? RGB(255, 255, 255) : RGB(0, 0, 0);
        else if (masked && transparent) continue;
        else if (masked) c = bk;
        pixel(*t.bitmap, dx, dy) = t.bitmap->monochrome ? to_mono(c) : c;
      }
  }
  record(t, std::move(op));
  return TRUE;
}
