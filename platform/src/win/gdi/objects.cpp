// Brushes, pens, bitmaps and bitmap resources.
#include "win/gdi/gdi_internal.h"

#include <plat/res/resources.h>

#include <cstring>
#include <map>

using namespace plat::win::detail;

namespace {

// Creates brushes, pens and bitmaps as objects behind GDI handles, and keeps bitmap resources by
// module and id. Bitmaps are built by make_bitmap, which enforces the size limits, and reached
// again through bitmap_data, which gives null for anything that is not a bitmap. Loading a
// resource copies it out under the table's mutex and builds a new bitmap from the copy, so
// changing a loaded bitmap leaves the resource as it was.
struct BitmapResource {
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
};

struct BitmapResources {
  std::mutex mutex;
  std::map<std::pair<uint32_t, UINT>, BitmapResource> table;
};
BitmapResources& bitmap_resources() {
  static auto* r = new BitmapResources;
  return *r;
}

// The asked module is tried before the platform module, so its own bitmap wins when both use the
// id. The copy is made under the lock, so a later registration cannot change it.
bool find_bitmap_resource(HMODULE module, UINT id, BitmapResource* out) {
  auto& r = bitmap_resources();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (HMODULE m : {module, plat::res::PlatformModule()}) {
    auto it = r.table.find({m.to_u32(), id});
    if (it != r.table.end()) {
      *out = it->second;
      return true;
    }
  }
  return false;
}

HBITMAP from_resource(HINSTANCE inst, UINT id) {
  BitmapResource res;
  if (!find_bitmap_resource(inst, id, &res)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return HBITMAP{};
  }
  HBITMAP b = make_bitmap(res.width, res.height, false, plat::win::kPlaceholderColor);
  auto data = bitmap_data(b);
  // If the registered pixel count does not match the sides, the bitmap keeps its placeholder fill.
  // If the size was refused, data is null and the null handle is returned.
  if (data && res.pixels.size() == data->pixels.size()) data->pixels = res.pixels;
  return b;
}

}  // namespace

namespace plat::win::detail {

// The type test must come before the cast, because pens and regions keep other records in the same
// payload. The result shares ownership, so the pixels outlive the handle while a caller holds it.
std::shared_ptr<BitmapData> bitmap_data(HBITMAP bitmap) {
  auto o = plat::win::FindGdiObject(bitmap);
  if (!o || o->type != OBJ_BITMAP || !o->payload) return nullptr;
  return std::static_pointer_cast<BitmapData>(o->payload);
}

HBITMAP make_bitmap(int width, int height, bool monochrome, COLORREF fill) {
  // The product is taken in 64 bits, after the signs are checked, so it cannot wrap past the
  // limit.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxBitmapPixels)
    return HBITMAP{};
  auto data = std::make_shared<BitmapData>();
  data->width = width;
  data->height = height;
  data->monochrome = monochrome;
  data->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), monochrome ? to_mono(fill) : fill);
  auto o = std::make_shared<plat::win::GdiObject>();
  o->type = OBJ_BITMAP;
  o->payload = data;
  return HBITMAP(plat::win::AddGdiObject(o));
}

HBITMAP default_memory_bitmap() {
  // Created on the first call; every later call returns the same handle.
  static const HBITMAP b = [] {
    HBITMAP h = make_bitmap(1, 1, true, RGB(0, 0, 0));
    plat::win::FindGdiObject(h)->stock = true;
    return h;
  }();
  return b;
}

bool brush_color(HBRUSH brush, COLORREF* out) {
  const uint32_t v = brush.to_u32();
  // Small values are system colours plus one and are decided before the handle lookup: 6 gives
  // colour 5, COLOR_WINDOW.
  if (v >= 1 && v <= 32) {
    *out = GetSysColor(static_cast<int>(v) - 1);
    return true;
  }
  if (brush == HBRUSH(GetStockObject(NULL_BRUSH))) return false;
  auto o = plat::win::FindGdiObject(brush);
  if (!o || o->type != OBJ_BRUSH) return false;
  *out = o->color;
  return true;
}

COLORREF to_mono(COLORREF c) {
  // The weights add up to 100, so white stays 255. Pure green gives 150 and turns white; pure red
  // gives 76 and turns black.
  const int lum = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
  return lum >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

}  // namespace plat::win::detail

HBRUSH CreateSolidBrush(COLORREF color) {
  auto o = std::make_shared<plat::win::GdiObject>();
  o->type = OBJ_BRUSH;
  o->color = color & 0xFFFFFF;
  return HBRUSH(plat::win::AddGdiObject(o));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) return HPEN{};
  auto o = std::make_shared<plat::win::GdiObject>();
  o->type = OBJ_PEN;
  o->color = color & 0xFFFFFF;
  auto pen = std::make_shared<PenData>();
  pen->style = style;
  // A width of zero or below becomes one pixel.
  pen->width = std::max(1, width);
  o->payload = pen;
  return HPEN(plat::win::AddGdiObject(o));
}

HBITMAP CreateBitmap(int w, int h, UINT, UINT bits_per_pixel, const void* bits) {
  HBITMAP b = make_bitmap(w, h, bits_per_pixel == 1, RGB(0, 0, 0));
  auto data = bitmap_data(b);
  // The buffer must hold w * h * 4 bytes, top row first without padding. When it is null the
  // bitmap stays black.
  if (data && bits && bits_per_pixel == 32)
    for (size_t i = 0; i < data->pixels.size(); ++i) {
      uint32_t px;
      // Copied bytewise because the caller's buffer need not be aligned for uint32_t.
      std::memcpy(&px, static_cast<const uint8_t*>(bits) + i * 4, 4);
      data->pixels[i] = RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);  // BGRA in memory
    }
  return b;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h) {
  const DcInfo info = dc_info(dc);
  if (!info.valid) return HBITMAP{};
  auto selected = bitmap_data(HBITMAP(GetCurrentObject(dc, OBJ_BITMAP)));
  // The result is monochrome only for a DC without a window whose selected bitmap is monochrome,
  // as it is for a new memory DC. A window's DC gives a colour bitmap.
  const bool mono = !info.hwnd && selected && selected->monochrome;
  return make_bitmap(w, h, mono, RGB(0, 0, 0));
}

HBITMAP LoadBitmapA(HINSTANCE inst, LPCSTR name) {
  if (!IS_INTRESOURCE(name)) return HBITMAP{};
  return from_resource(inst, static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
}

HBITMAP CreateMappedBitmap(HINSTANCE inst, INT_PTR id, UINT, COLORMAP* map, int count) {
  HBITMAP b = from_resource(inst, static_cast<UINT>(id));
  auto data = bitmap_data(b);
  // Without a usable map the bitmap is returned with its colours unchanged.
  if (!data || !map || count <= 0) return b;
  for (COLORREF& px : data->pixels)
    for (int i = 0; i < count; ++i)
      if ((px & 0xFFFFFF) == (map[i].from & 0xFFFFFF)) {
        // Stopping at the first match keeps a replaced colour from being mapped again: with red to
        // blue and blue to green, red ends as blue.
        px = map[i].to & 0xFFFFFF;
        break;
      }
  return b;
}

namespace plat::win {

void RegisterBitmap(HMODULE module, UINT id, int width, int height, std::vector<COLORREF> pixels) {
  auto& r = bitmap_resources();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Replaces an earlier entry with the same key. Sides and pixel count are not checked here but
  // when the bitmap is loaded.
  r.table[{module.to_u32(), id}] = BitmapResource{width, height, std::move(pixels)};
}

bool GetBitmapPixels(HBITMAP bitmap, BitmapPixels* out) {
  auto data = bitmap_data(bitmap);
  if (!data) return false;
  // The pixels are copied, so the caller's list does not follow later drawing. A null `out` just
  // tests the handle.
  if (out) *out = BitmapPixels{data->width, data->height, data->monochrome, data->pixels};
  return true;
}

std::vector<DrawOp> BitmapDrawOps(HBITMAP bitmap) {
  auto data = bitmap_data(bitmap);
  return data ? data->ops : std::vector<DrawOp>{};
}

}  // namespace plat::win
