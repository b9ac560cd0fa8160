// The three digit strips, drawn as seven-segment glyphs into pixel arrays and registered as bitmaps.
#include <gps/component/widgets/widget_resources.h>

#include <plat/sys/module.h>
#include <plat/win/gdi.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

namespace gps::component {

namespace {

// Segments a (top), b (top right), c (bottom right), d (bottom), e (bottom left), f (top left), g (middle)
// as bits 0..6, per cell 0-9, blank and minus.
constexpr std::array<uint8_t, 12> kSegments = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F, 0x00, 0x40};

void FillBox(std::vector<COLORREF>& pixels, int stride, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) pixels[static_cast<size_t>(y * stride + x)] = kDigitLit;
}

std::vector<COLORREF> DrawStrip(int width, int height) {
  std::vector<COLORREF> pixels(static_cast<size_t>(width * height), kDigitBackground);
  const int w = width / 12;
  const int t = std::max(1, std::min(w, height) / 8);  // segment thickness
  const int mx = std::max(1, w / 6), my = std::max(1, height / 10);
  const int left = mx, right = w - mx, top = my, bottom = height - my, mid = height / 2;
  for (int cell = 0; cell < 12; ++cell) {
    const int ox = cell * w;
    const uint8_t s = kSegments[static_cast<size_t>(cell)];
    if (s & 0x01) FillBox(pixels, width, ox + left, top, ox + right, top + t);
    if (s & 0x02) FillBox(pixels, width, ox + right - t, top, ox + right, mid);
    if (s & 0x04) FillBox(pixels, width, ox + right - t, mid, ox + right, bottom);
    if (s & 0x08) FillBox(pixels, width, ox + left, bottom - t, ox + right, bottom);
    if (s & 0x10) FillBox(pixels, width, ox + left, mid, ox + left + t, bottom);
    if (s & 0x20) FillBox(pixels, width, ox + left, top, ox + left + t, mid);
    if (s & 0x40) FillBox(pixels, width, ox + left, mid - t / 2, ox + right, mid - t / 2 + t);
  }
  return pixels;
}

}  // namespace

void RegisterWidgetResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    const HMODULE module = plat::this_module();
    plat::win::RegisterBitmap(module, kDigitStripLarge, 312, 30, DrawStrip(312, 30));
    plat::win::RegisterBitmap(module, kDigitStripSmall, 156, 17, DrawStrip(156, 17));
    plat::win::RegisterBitmap(module, kDigitStripLog, 96, 13, DrawStrip(96, 13));
  });
}

}  // namespace gps::component
