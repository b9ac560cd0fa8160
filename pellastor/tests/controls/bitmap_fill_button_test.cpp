// The transparent bitmap and the bitmap fill button: keyed-out pixels, stretching, centring, the fill
// colour from the colour record, and a silent failure when no memory DC can be made.
#include <pellastor/controls/bitmap_fill_button.h>
#include <pellastor/controls/colour_set.h>
#include <pellastor/report_images.h>

#include "draw_item.h"
#include "fake_owner.h"

#include <plat/sys/module.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/gdi.h>
#include <plat/win/region.h>
#include <plat/win/responders.h>

#include <gtest/gtest.h>

using namespace pellastor;
using namespace pellastor::testing;
using namespace plat::testing;

namespace {

constexpr COLORREF kKey = 0x808000, kInk = 0x0000FF, kBack = 0x00FF00;

// A 3 x 2 bitmap: key, ink, key / ink, key, ink.
void RegisterSmall(UINT id) { plat::win::RegisterBitmap(plat::this_module(), id, 3, 2, {kKey, kInk, kKey, kInk, kKey, kInk}); }

// Draws into a fresh w x h target filled with kBack and answers its pixels.
std::vector<COLORREF> Draw(CTransparentBitmap& bitmap, int w, int h, int x, int y, int dw = 0, int dh = 0) {
  CDC screen;
  screen.Attach(GetDC(HWND{}));
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap target;
  target.CreateCompatibleBitmap(&screen, w, h);
  CBitmap* old = dc.SelectObject(&target);
  dc.FillSolidRect(0, 0, w, h, kBack);
  bitmap.DrawTransparent(&dc, x, y, kKey, dw, dh);
  dc.SelectObject(old);
  ReleaseDC(HWND{}, screen.Detach());
  return bitmap_pixels(target).pixels;
}

class BitmapFillButtonTest : public WindowTest {
 protected:
  // A button of the given client size showing the small bitmap registered under `id`.
  void Make(UINT id, int cx, int cy) {
    RegisterSmall(id);
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{10, 10, 10 + cx, 10 + cy}, &host, 18016));
    button.SetBitmap(id, kKey);
  }
  HostDialog host;
  CBitmapFillButton button;
};

TEST_F(BitmapFillButtonTest, KeyColourLeavesTheDestination) {
  RegisterSmall(30001);
  CTransparentBitmap bitmap;
  ASSERT_TRUE(bitmap.Attach(LoadBitmapA(plat::this_module(), MAKEINTRESOURCEA(30001))));
  EXPECT_EQ(Draw(bitmap, 4, 3, 1, 1), (std::vector<COLORREF>{kBack, kBack, kBack, kBack,  //
                                                             kBack, kBack, kInk, kBack,   //
                                                             kBack, kInk, kBack, kInk}));
  // Stretched to 6 x 2: each pixel twice as wide.
  EXPECT_EQ(Draw(bitmap, 6, 2, 0, 0, 6, 2), (std::vector<COLORREF>{kBack, kBack, kInk, kInk, kBack, kBack,  //
                                                                    kInk, kInk, kBack, kBack, kInk, kInk}));
}

TEST_F(BitmapFillButtonTest, BitmapCentredOnTheFillColourFromSlotFour) {
  Make(30002, 7, 6);
  DlgColorSet record;
  record.SetColour(kSelected, 0x123456);
  EXPECT_EQ(button.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record)), 1);
  EXPECT_EQ(button.FillColour(), GetSysColor(COLOR_BTNFACE));  // slot 3 not set: no change
  record.SetColour(kNormal, 0x654321);
  record.SetColour(kSelected, 0x123456);
  button.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record));
  EXPECT_EQ(button.FillColour(), 0x123456u);
  button.UpdateWindow();
  pump();
  // Client 7 x 6: x = 3 - 1 = 2, y = 3 - 1 = 2.
  EXPECT_EQ(color_at(button, POINT{0, 0}), std::optional<COLORREF>(0x123456));
  EXPECT_EQ(color_at(button, POINT{3, 2}), std::optional<COLORREF>(kInk));
  EXPECT_EQ(color_at(button, POINT{2, 2}), std::optional<COLORREF>(0x123456));
  EXPECT_EQ(color_at(button, POINT{2, 3}), std::optional<COLORREF>(kInk));
}

TEST_F(BitmapFillButtonTest, FillAndCopyKeepToTheWindowRegion) {
  Make(30004, 8, 8);
  DlgColorSet record;
  record.SetColour(kNormal, 0x654321);
  record.SetColour(kSelected, 0x123456);
  button.SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&record));
  // The left half only; the window owns the region.
  SetWindowRgn(button, CreateRectRgn(0, 0, 4, 8), TRUE);
  const auto drawn = DrawItemInto(button, ODT_BUTTON, 8, 8, kBack);
  ASSERT_EQ(drawn.size(), 64u);
  auto at = [&](int x, int y) { return drawn.at(static_cast<size_t>(y * 8 + x)); };
  // The bitmap sits at (3, 3): key, ink, key over ink, key, ink; only column 3 is inside.
  EXPECT_EQ(at(0, 0), 0x123456u);  // the region filled
  EXPECT_EQ(at(3, 3), 0x123456u);  // keyed out
  EXPECT_EQ(at(3, 4), kInk);
  EXPECT_EQ(at(4, 3), kBack);      // ink right of the region: clipped
  EXPECT_EQ(at(5, 4), kBack);
  EXPECT_EQ(at(7, 7), kBack);
}

TEST_F(BitmapFillButtonTest, NoMemoryDcDrawsNothingAndShowsNoBox) {
  Make(30003, 10, 10);
  pump();
  plat::win::ClearUiLog();
  ASSERT_EQ(draw_ops(button, "BitBlt").size(), 1u);  // a normal paint copies the back buffer
  plat::win::FailMemoryDcCreation(true);
  ::testing::internal::CaptureStderr();
  button.Invalidate();
  button.UpdateWindow();
  pump();
  const std::string debug = ::testing::internal::GetCapturedStderr();
  plat::win::FailMemoryDcCreation(false);
  EXPECT_TRUE(plat::win::UiLog().empty());
  EXPECT_TRUE(draw_ops(button, "BitBlt").empty());
  EXPECT_EQ(debug, "Error: Creating CompatibleDC\n");
}

TEST_F(BitmapFillButtonTest, MissingResourceLeavesNoBitmap) {
  button.SetBitmap(39999, kKey);
  EXPECT_EQ(button.Bitmap(), nullptr);
  RegisterReportImages();
  button.SetBitmap(kBitmapGoTo, kBitmapKeyColour);
  EXPECT_NE(button.Bitmap(), nullptr);
}

}  // namespace
