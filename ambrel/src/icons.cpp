// The library's own icon resources, drawn here at 16 x 16 (the layer scales them to the asked size), and
// its default type bitmap.
#include <plat/sys/module.h>
#include <plat/win/gdi.h>
#include <plat/win/icon.h>

#include <vector>

#include <mutex>

#include "mgr_internal.h"

namespace {

constexpr int kSide = 16;

struct Canvas {
  plat::win::IconPicture p;
  Canvas() {
    p.cx = p.cy = kSide;
    p.pixels.assign(kSide * kSide, RGB(0, 0, 0));
    p.mask.assign(kSide * kSide, 1);  // transparent until painted
  }
  void dot(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    p.pixels[static_cast<size_t>(y * kSide + x)] = c;
    p.mask[static_cast<size_t>(y * kSide + x)] = 0;
  }
  void fill(int x0, int y0, int x1, int y1, COLORREF c) {  // inclusive corners
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) dot(x, y, c);
  }
  void frame(int x0, int y0, int x1, int y1, COLORREF c) {
    for (int x = x0; x <= x1; ++x) dot(x, y0, c), dot(x, y1, c);
    for (int y = y0; y <= y1; ++y) dot(x0, y, c), dot(x1, y, c);
  }
};

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128),
                   kSilver = RGB(192, 192, 192), kNavy = RGB(0, 0, 128), kYellow = RGB(255, 255, 0),
                   kOlive = RGB(128, 128, 0), kTeal = RGB(0, 128, 128);

// A check box of 13 x 13 in the middle of the icon.
Canvas check_box() {
  Canvas c;
  c.fill(1, 1, 13, 13, kWhite);
  c.frame(1, 1, 13, 13, kGrey);
  return c;
}

plat::win::IconPicture default_type() {  // a pin: a round head on a short needle
  Canvas c;
  c.fill(5, 2, 10, 7, kTeal);
  c.fill(4, 3, 11, 6, kTeal);
  c.fill(7, 4, 8, 5, kWhite);
  c.fill(7, 8, 8, 14, kGrey);
  return c.p;
}

plat::win::IconPicture group() {  // a closed folder
  Canvas c;
  c.fill(1, 3, 6, 4, kOlive);
  c.fill(1, 5, 14, 13, kYellow);
  c.frame(1, 5, 14, 13, kOlive);
  return c.p;
}

plat::win::IconPicture type() {  // a page
  Canvas c;
  c.fill(3, 1, 12, 14, kWhite);
  c.frame(3, 1, 12, 14, kBlack);
  for (int y = 4; y <= 11; y += 3) c.fill(5, y, 10, y, kNavy);
  return c.p;
}

plat::win::IconPicture mixed() {
  Canvas c = check_box();
  c.fill(4, 4, 10, 10, kSilver);
  return c.p;
}

plat::win::IconPicture unchecked() { return check_box().p; }

plat::win::IconPicture checked() {
  Canvas c = check_box();
  for (int i = 0; i < 3; ++i) c.fill(4 + i, 6 + i, 4 + i, 8 + i, kBlack);
  for (int i = 0; i < 4; ++i) c.fill(7 + i, 7 - i, 7 + i, 9 - i, kBlack);
  return c.p;
}

}  // namespace

namespace ambrel::detail {

void register_library_icons() {
  static std::once_flag once;
  std::call_once(once, [] {
    const HMODULE module = plat::this_module();
    const struct {
      UINT id;
      plat::win::IconPicture picture;
    } icons[] = {{4503, default_type()}, {4504, group()},      {4505, type()},
                 {4506, mixed()},        {4507, unchecked()}, {4508, checked()}};
    for (const auto& icon : icons) plat::win::RegisterIcon(module, icon.id, plat::win::IconResource{{icon.picture}});
    // The default bitmap of a type whose bitmap file cannot be loaded: the pin on white.
    const plat::win::IconPicture pin = default_type();
    std::vector<COLORREF> pixels(pin.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = pin.mask[i] ? kWhite : pin.pixels[i];
    plat::win::RegisterBitmap(module, 4507, kSide, kSide, std::move(pixels));
  });
}

}  // namespace ambrel::detail
