// Regions: set operations, offsets, hit tests on band edges, clipping, and window ownership.
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/region.h>

#include <gtest/gtest.h>

using namespace plat::testing;

namespace {

// Checks regions first as plain sets of pixels, then as objects that windows and device contexts
// use for clipping. Rectangles leave out their right and bottom edges, which decides most of the
// expected numbers. The tests delete the regions they create, except those handed to SetWindowRgn,
// which the window owns from then on and frees itself.
class RegionTest : public WindowTest {};

// Adds up the region's rectangles, which gives the true area only if they do not overlap; a pixel
// listed twice would show up as a wrong sum.
int area(HRGN r) {
  int a = 0;
  for (const RECT& x : plat::win::RegionRects(r)) a += (x.right - x.left) * (x.bottom - x.top);
  return a;
}

TEST_F(RegionTest, CombineTable) {
  struct Case {
    const char* name;
    RECT a, b;
    int op, kind, area;
    RECT box;
  };
  // Two 10 by 10 squares sharing 5 by 5 pixels give 25 for AND, 100 + 100 - 25 = 175 for OR and
  // 150 for XOR. Squares that touch along a whole side must merge into one rectangle, hence
  // SIMPLEREGION.
  const std::vector<Case> cases = {
      {"and overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_AND, SIMPLEREGION, 25, {5, 5, 10, 10}},
      {"and apart", {0, 0, 10, 10}, {20, 20, 30, 30}, RGN_AND, NULLREGION, 0, {0, 0, 0, 0}},
      {"or overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_OR, COMPLEXREGION, 175, {0, 0, 15, 15}},
      {"or side by side", {0, 0, 10, 10}, {10, 0, 20, 10}, RGN_OR, SIMPLEREGION, 200, {0, 0, 20, 10}},
      {"xor", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_XOR, COMPLEXREGION, 150, {0, 0, 15, 15}},
      {"diff", {0, 0, 10, 10}, {5, 0, 10, 10}, RGN_DIFF, SIMPLEREGION, 50, {0, 0, 5, 10}},
      {"diff hole", {0, 0, 10, 10}, {3, 3, 6, 6}, RGN_DIFF, COMPLEXREGION, 91, {0, 0, 10, 10}},
      {"copy", {1, 2, 3, 4}, {0, 0, 0, 0}, RGN_COPY, SIMPLEREGION, 4, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // The destination has to be an existing region, so an empty one is made for the result to
    // replace.
    HRGN a = CreateRectRgnIndirect(&c.a), b = CreateRectRgnIndirect(&c.b), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, c.op), c.kind) << c.name;
    EXPECT_EQ(area(d), c.area) << c.name;
    RECT box;
    EXPECT_EQ(GetRgnBox(d, &box), c.kind) << c.name;
    EXPECT_TRUE(EqualRect(&box, &c.box)) << c.name;
    for (HRGN r : {a, b, d}) DeleteObject(r);
  }
  HRGN a = CreateRectRgn(0, 0, 1, 1);
  // Only RGN_COPY can do without a second source; RGN_AND must report an error.
  EXPECT_EQ(CombineRgn(a, a, HRGN{}, RGN_AND), RGN_ERROR);
  EXPECT_EQ(CombineRgn(a, a, a, 9), RGN_ERROR);
  DeleteObject(a);
}

// The route report's edge bands: the region minus itself offset by (1, 1); hit tests on the band edges.
TEST_F(RegionTest, BandsAndPointsOnTheirEdges) {
  HRGN shape = CreateRectRgn(0, 0, 20, 10), moved = CreateRectRgn(0, 0, 0, 0), band = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(moved, shape, HRGN{}, RGN_COPY);
  EXPECT_EQ(OffsetRgn(moved, 1, 1), SIMPLEREGION);
  // The moved copy covers x 1 to 20 and y 1 to 10, so what remains is row 0 and column 0 of the
  // shape.
  CombineRgn(band, shape, moved, RGN_DIFF);
  struct Case {
    int x, y;
    BOOL in;
  };
  const std::vector<Case> cases = {{0, 0, TRUE},  {19, 0, TRUE},  {0, 9, TRUE},   {1, 1, FALSE},
                                   {19, 9, FALSE}, {20, 0, FALSE}, {10, 5, FALSE}, {-1, 0, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(PtInRegion(band, c.x, c.y), c.in) << c.x << "," << c.y;
  // The first rectangle lies wholly in the part cut away; the second is one pixel in column 0.
  const RECT inside{5, 3, 8, 6}, edge{0, 5, 1, 6};
  EXPECT_FALSE(RectInRegion(band, &inside));
  EXPECT_TRUE(RectInRegion(band, &edge));
  HRGN same = CreateRectRgn(0, 0, 20, 10);
  EXPECT_TRUE(EqualRgn(shape, same));
  EXPECT_FALSE(EqualRgn(shape, band));
  for (HRGN r : {shape, moved, band, same}) DeleteObject(r);
}

TEST_F(RegionTest, WindowOwnsItsRegion) {
  HWND w = CreateWindowExA(0, "#32770", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  HRGN kept = CreateRectRgn(0, 0, 10, 10), given = CreateRectRgn(0, 0, 0, 0);
  // The window gets a copy, so kept stays with the test and can be compared later.
  CombineRgn(given, kept, HRGN{}, RGN_COPY);
  ASSERT_TRUE(SetWindowRgn(w, given, FALSE));
  EXPECT_FALSE(DeleteObject(given)) << "the window owns it";
  EXPECT_EQ(GetObjectType(given), OBJ_REGION);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(w, copy), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(copy, kept));
  // A blit into the window shows only what falls inside the region.
  HDC mem = CreateCompatibleDC(HDC{});
  HBITMAP bm = CreateBitmap(20, 1, 1, 32, nullptr);
  SelectObject(mem, bm);
  HDC dc = GetDC(w);
  // Source pixels 0 to 9 land on window x 5 to 14, but the region ends before x 10. Pixel 4 (x 9)
  // is therefore the last one shown and pixel 5 the first one cut off.
  BitBlt(dc, 5, 0, 10, 1, mem, 0, 0, SRCCOPY);
  ReleaseDC(w, dc);
  const auto blit = draw_ops(w, "BitBlt").back();
  EXPECT_EQ(blit.pixels[0], RGB(0, 0, 0));
  EXPECT_EQ(blit.pixels[4], RGB(0, 0, 0));
  EXPECT_EQ(blit.pixels[5], CLR_INVALID) << "outside the window region";
  // Another region replaces it and frees the first; destroying the window frees the second.
  HRGN second = CreateRectRgn(0, 0, 5, 5);
  SetWindowRgn(w, second, TRUE);
  EXPECT_EQ(GetObjectType(given), 0u);
  DestroyWindow(w);
  EXPECT_EQ(GetObjectType(second), 0u);
  EXPECT_TRUE(DeleteObject(kept));
  EXPECT_TRUE(DeleteObject(copy));
  // Clip regions of a memory DC.
  HRGN clip = CreateRectRgn(2, 0, 4, 1);
  EXPECT_EQ(SelectClipRgn(mem, clip), SIMPLEREGION);
  DeleteObject(clip);  // the DC keeps a copy
  RECT all{0, 0, 20, 1};
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 2, 0), RGB(255, 255, 255));
  RECT box;
  GetClipBox(mem, &box);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 4);
  // A null region removes the clipping, and the same fill now reaches x 1.
  SelectClipRgn(mem, HRGN{});
  FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 255, 255));
  // FrameRgn draws the band of the given thickness.
  HDC wdc = GetDC(HWND{});
  HRGN square = CreateRectRgn(0, 0, 10, 10);
  // The bitmap is all white by now and one row high, so a black pixel at x 5 can only be the top
  // edge of the frame.
  EXPECT_TRUE(FrameRgn(mem, square, HBRUSH(GetStockObject(BLACK_BRUSH)), 1, 1));
  EXPECT_EQ(GetPixel(mem, 5, 0), RGB(0, 0, 0));
  ReleaseDC(HWND{}, wdc);
  DeleteObject(square);
  // The DC goes first, because a bitmap still selected into a DC cannot be deleted.
  DeleteDC(mem);
  DeleteObject(bm);
}

}  // namespace
