// The report's icons and bitmaps: each a framed block in a colour of its id, with transparent corners.
#include <pellastor/report_images.h>

#include <pellastor/report_text.h>

#include <plat/sys/module.h>
#include <plat/win/gdi.h>
#include <plat/win/icon.h>

#include <mutex>

namespace pellastor {

namespace {

COLORREF ColourOf(UINT id) {
  const uint32_t h = id * 2654435761u;
  return RGB((h >> 8) & 0xFF, (h >> 16) & 0xFF, (h >> 24) & 0xFF) & 0x7F7F7F;  // never the key colour's bytes
}

plat::win::IconPicture Picture(UINT id, int cx, int cy) {
  plat::win::IconPicture p;
  p.cx = cx;
  p.cy = cy;
  p.pixels.assign(static_cast<size_t>(cx * cy), ColourOf(id));
  p.mask.assign(static_cast<size_t>(cx * cy), 0);
  for (int y = 0; y < cy; ++y)
    for (int x = 0; x < cx; ++x) {
      const size_t i = static_cast<size_t>(y * cx + x);
      if (x == 0 || y == 0 || x == cx - 1 || y == cy - 1) p.pixels[i] = RGB(0, 0, 0);
      const bool corner = (x == 0 || x == cx - 1) && (y == 0 || y == cy - 1);
      if (corner) p.mask[i] = 1;
    }
  return p;
}

}  // namespace

void RegisterReportImages() {
  static std::once_flag once;
  std::call_once(once, [] {
    const HMODULE module = plat::this_module();
    for (UINT id : kTreeStateIcons) plat::win::RegisterIcon(module, id, {{Picture(id, 32, 16)}});
    for (UINT id : RoadTypeIcons(48))
      plat::win::RegisterIcon(module, id, {{Picture(id, 16, 16), Picture(id, 32, 16), Picture(id, 48, 16)}});
    // The buttons' bitmaps: a block on the key colour.
    for (UINT id : {kBitmapGoTo, kBitmapTurns}) {
      const int w = 16, h = 16;
      std::vector<COLORREF> pixels(static_cast<size_t>(w * h), kBitmapKeyColour);
      for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x) pixels[static_cast<size_t>(y * w + x)] = ColourOf(id);
      plat::win::RegisterBitmap(module, id, w, h, std::move(pixels));
    }
    // The turn view's direction pictures and the toolbox bitmap: a block of the id's colour.
    for (UINT id : kTurnPictures) {
      const int w = 48, h = 48;
      std::vector<COLORREF> pixels(static_cast<size_t>(w * h), RGB(255, 255, 255));
      for (int y = 8; y < h - 8; ++y)
        for (int x = 8; x < w - 8; ++x) pixels[static_cast<size_t>(y * w + x)] = ColourOf(id);
      plat::win::RegisterBitmap(module, id, w, h, std::move(pixels));
    }
    plat::win::RegisterBitmap(module, kBitmapToolbox, 16, 15,
                              std::vector<COLORREF>(16 * 15, ColourOf(kBitmapToolbox)));
  });
}

}  // namespace pellastor
