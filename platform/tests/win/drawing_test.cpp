// Drawing: recorded operations, pixels in memory DCs, raster operations, conversions and text layout.
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/gdi.h>
#include <plat/win/region.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace plat::testing;
using plat::win::DrawOp;

namespace {

// Checks GDI drawing calls by their results: draws on a window are read back from the list of
// operations recorded for it, and draws into memory DCs from the pixels of the selected bitmap.
// The fixture opens a 200 x 100 window for a test and supplies helpers that build a filled memory
// DC, read one pixel and fetch the window's list. Draws append to that list and checks look at its
// end or at a noted position, so the order of draws and checks matters. Object lifetime is tested
// too: a selected brush or font must leave its DC before it can be deleted.
constexpr int kH = 13, kW = 5;  // the default font: height 13, characters 5 wide

// Holds the window that the tests draw on. It is a popup without a frame, so its drawing area is
// the full 200 x 100 that the clip checks rely on.
class DrawingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = CreateWindowExA(0, "#32770", "w", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, HWND{}, HMENU{},
                              HINSTANCE{}, nullptr);
  }
  // A memory DC holding a new colour bitmap of w x h filled with `fill`.
  HDC memory(int w, int h, COLORREF fill, HBITMAP* bitmap) {
    // The bitmap is made from the window's DC, not from the new memory DC: that one still holds a
    // 1 x 1 monochrome bitmap, and a bitmap compatible with it would be monochrome too.
    HDC window_dc = GetDC(window_);
    HDC dc = CreateCompatibleDC(window_dc);
    *bitmap = CreateCompatibleBitmap(window_dc, w, h);
    ReleaseDC(window_, window_dc);
    // The bitmap stays selected on return. The caller owns both handles and deletes the DC first,
    // then the bitmap.
    SelectObject(dc, *bitmap);
    HBRUSH b = CreateSolidBrush(fill);
    RECT r{0, 0, w, h};
    FillRect(dc, &r, b);
    DeleteObject(b);
    return dc;
  }
  // Reads through the bitmap handle, so no DC is needed. Pixels are stored row by row from the
  // top: in a bitmap 4 wide, (1, 1) is index 1 * 4 + 1 = 5. The coordinates are not checked here
  // and must lie inside the bitmap.
  static COLORREF px(HBITMAP b, int x, int y) {
    plat::win::BitmapPixels p;
    EXPECT_TRUE(plat::win::GetBitmapPixels(b, &p));
    return p.pixels[static_cast<size_t>(y * p.width + x)];
  }
  // Returns the list as it stands now; call it again after further draws.
  std::vector<DrawOp> ops() { return plat::win::WindowDrawOps(window_); }
  HWND window_{};
};

// ---- Text ----

TEST_F(DrawingTest, DrawTextLayoutTable) {
  // `width` is the width of the rectangle offered and `widest` the width DT_CALCRECT must answer,
  // both in pixels; `lines` holds the text expected from each recorded draw.
  struct Case {
    const char* name;
    const char* text;
    UINT format;
    int width;
    std::vector<std::string> lines;
    int widest;
  };
  // Widths are in characters of 5 pixels. The end ellipsis case has 30 pixels for 50 pixels of
  // text: "..." takes 15, which leaves room for "abc". An expanded tab moves to the stop at 8
  // characters, so "a\tb" is 40 + 5 = 45 wide; unexpanded, the tab adds nothing and the width is
  // 10. The empty text still counts as one line, 13 high and 0 wide.
  const std::vector<Case> cases = {
      {"single", "hello", DT_SINGLELINE, 100, {"hello"}, 5 * kW},
      {"line ends", "a\r\nbb\nccc\rd", 0, 100, {"a", "bb", "ccc", "d"}, 3 * kW},
      {"single line keeps breaks", "a\nb", DT_SINGLELINE, 100, {"a\nb"}, 2 * kW},
      {"word break", "one two three four", DT_WORDBREAK, 9 * kW, {"one two", "three", "four"}, 7 * kW},
      {"blanks dropped at the break", "ab   cd", DT_WORDBREAK, 4 * kW, {"ab", "cd"}, 2 * kW},
      {"long word whole", "a verylongword b", DT_WORDBREAK, 5 * kW, {"a", "verylongword", "b"}, 12 * kW},
      {"long word ellipsis", "a verylongword b", DT_WORDBREAK | DT_WORD_ELLIPSIS, 5 * kW, {"a", "ve...", "b"}, 5 * kW},
      {"end ellipsis", "abcdefghij", DT_SINGLELINE | DT_END_ELLIPSIS, 6 * kW, {"abc..."}, 6 * kW},
      {"fits: no ellipsis", "abc", DT_SINGLELINE | DT_END_ELLIPSIS, 6 * kW, {"abc"}, 3 * kW},
      {"prefix", "&File && more", DT_SINGLELINE, 100, {"File & more"}, 11 * kW},
      {"no prefix", "&File", DT_SINGLELINE | DT_NOPREFIX, 100, {"&File"}, 5 * kW},
      {"tabs expanded", "a\tb", DT_SINGLELINE | DT_EXPANDTABS, 200, {"a\tb"}, 8 * kW + kW},
      {"tabs not expanded", "a\tb", DT_SINGLELINE, 200, {"a\tb"}, 2 * kW},
      {"empty", "", 0, 100, {""}, 0},
  };
  HDC dc = GetDC(window_);
  for (const Case& c : cases) {
    // The rectangle starts with no height, so the height found afterwards comes from the measuring
    // call. The offset (10, 20) shows that the size is measured from the rectangle's own corner.
    RECT calc{10, 20, 10 + c.width, 20};
    const int h = DrawTextA(dc, c.text, -1, &calc, c.format | DT_CALCRECT);
    EXPECT_EQ(h, static_cast<int>(c.lines.size()) * kH) << c.name;
    EXPECT_EQ(calc.right - calc.left, c.widest) << c.name;
    EXPECT_EQ(calc.bottom - calc.top, h) << c.name;
    // The list grows through the whole table, so its length is noted here and just the entries
    // after it are compared. Measuring with DT_CALCRECT comes before this point.
    const size_t before = ops().size();
    RECT r{10, 20, 10 + c.width, 400};
    DrawTextA(dc, c.text, -1, &r, c.format);
    const auto all = ops();
    std::vector<std::string> drawn;
    // A line of text makes one operation, so the four lines of the "line ends" case give four
    // entries.
    for (size_t i = before; i < all.size(); ++i) drawn.push_back(all[i].text);
    EXPECT_EQ(drawn, c.lines) << c.name;
  }
  // The last row of the table is the empty text, and it too leaves an operation behind. A row
  // added after it would break this check.
  EXPECT_EQ(drawn_texts(window_).back().text, "");
  // The prefix underlines its character.
  RECT r{0, 0, 100, 20};
  DrawTextA(dc, "Sa&ve", -1, &r, DT_SINGLELINE);
  // The index counts in the text without its prefix sign: in "Save" the "v" is at 2.
  EXPECT_EQ(ops().back().underline, 2);
  ReleaseDC(window_, dc);
}

TEST_F(DrawingTest, DrawTextAlignmentAndAnswers) {
  HDC dc = GetDC(window_);
  // `answer` is DrawTextA's return value: the distance from the rectangle's top to the bottom of
  // the text. With DT_VCENTER the text starts at (41 - 13) / 2 = 14, so the answer is 14 + 13 =
  // 27, not the text height 13.
  struct Case {
    UINT format;
    int left, top, answer;
  };
  // Rectangle (0, 0, 100, 41): "abc" is 15 wide.
  const std::vector<Case> cases = {
      {DT_SINGLELINE, 0, 0, kH},
      {DT_SINGLELINE | DT_CENTER, (100 - 15) / 2, 0, kH},
      {DT_SINGLELINE | DT_RIGHT, 85, 0, kH},
      {DT_SINGLELINE | DT_VCENTER, 0, (41 - kH) / 2, (41 - kH) / 2 + kH},
      {DT_SINGLELINE | DT_BOTTOM, 0, 41 - kH, 41},
      {DT_VCENTER, 0, 0, kH},  // multi-line: no vertical placement
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 100, 41};
    EXPECT_EQ(DrawTextA(dc, "abc", 3, &r, c.format), c.answer) << c.format;
    EXPECT_EQ(ops().back().rect.left, c.left) << c.format;
    EXPECT_EQ(ops().back().rect.top, c.top) << c.format;
  }
  // The count limits the text; a negative count other than -1 draws nothing.
  RECT r{0, 0, 100, 20};
  DrawTextA(dc, "abcdef", 2, &r, DT_SINGLELINE);
  EXPECT_EQ(ops().back().text, "ab");
  ReleaseDC(window_, dc);
}

// The point given to TextOutA is a reference point, and the alignment decides which part of the
// text's box lies on it. The recorded rectangle shows the result.
TEST_F(DrawingTest, TextOutPlacesByAlignment) {
  HDC dc = GetDC(window_);
  HFONT bold = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "x");
  SelectObject(dc, bold);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  struct Case {
    UINT align;
    int left, top;
  };
  // The expected places are computed from the metrics of the selected font, so they follow this
  // bold font and not kW and kH. All characters have the same width, which makes 4 of them the
  // full width of "Nord".
  const int w = 4 * tm.tmAveCharWidth;
  const std::vector<Case> cases = {{TA_LEFT | TA_TOP, 50, 60},
                                   {TA_CENTER | TA_TOP, 50 - w / 2, 60},
                                   {TA_RIGHT | TA_BOTTOM, 50 - w, 60 - tm.tmHeight},
                                   {TA_LEFT | TA_BASELINE, 50, 60 - tm.tmAscent}};
  for (const Case& c : cases) {
    SetTextAlign(dc, c.align);
    TextOutA(dc, 50, 60, "Nord", 4);
    EXPECT_EQ(ops().back().rect.left, c.left) << c.align;
    EXPECT_EQ(ops().back().rect.top, c.top) << c.align;
    EXPECT_EQ(ops().back().font.lfWeight, FW_BOLD);
  }
  SetTextAlign(dc, TA_LEFT);
  SetBkColor(dc, RGB(1, 2, 3));
  RECT box{0, 0, 30, 10};
  // ETO_OPAQUE records two operations, first the background fill and then the text. The fill is
  // therefore the last but one entry.
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &box, "x", 1, nullptr);
  const auto all = ops();
  EXPECT_EQ(all[all.size() - 2].op, "ExtTextOutOpaque");
  EXPECT_EQ(all[all.size() - 2].color, RGB(1, 2, 3));
  EXPECT_FALSE(DeleteObject(bold)) << "selected into a DC";
  ReleaseDC(window_, dc);
  // Releasing the DC ends the selection, so the deletion refused above now succeeds.
  EXPECT_TRUE(DeleteObject(bold));
}

// ---- Objects ----

TEST_F(DrawingTest, ObjectsStockSelectedAndStale) {
  // Deleting a stock object reports success but has no effect; the handle still has a type
  // afterwards.
  for (int stock : {WHITE_BRUSH, GRAY_BRUSH, BLACK_PEN, NULL_BRUSH, DEFAULT_GUI_FONT, SYSTEM_FONT}) {
    EXPECT_TRUE(DeleteObject(GetStockObject(stock))) << stock;
    EXPECT_NE(GetObjectType(GetStockObject(stock)), 0u) << stock;
  }
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  HPEN p = CreatePen(PS_DOT, 2, RGB(1, 1, 1));
  EXPECT_EQ(GetObjectType(b), OBJ_BRUSH);
  EXPECT_EQ(GetObjectType(p), OBJ_PEN);
  // An unknown pen style gives a null handle.
  EXPECT_FALSE(CreatePen(77, 1, 0));
  HDC dc = GetDC(window_);
  // Pen and brush have separate places in a DC, so selecting the brush leaves the pen selected.
  // The ellipse records both.
  SelectObject(dc, p);
  SelectObject(dc, b);
  Ellipse(dc, 1, 2, 30, 40);
  const DrawOp e = ops().back();
  EXPECT_EQ(e.op, "Ellipse");
  EXPECT_EQ(e.pen_style, PS_DOT);
  EXPECT_EQ(e.pen_width, 2);
  EXPECT_EQ(e.brush_color, RGB(10, 20, 30));
  EXPECT_FALSE(DeleteObject(b));
  // Selecting another brush frees `b` from the DC, and the deletion refused before goes through.
  // The pen stays selected, so it can't be deleted until the DC is released.
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b)) << "stale";
  ReleaseDC(window_, dc);
  EXPECT_TRUE(DeleteObject(p));
  // Rows of a bitmap are padded to 16 bits: 12 pixels of 1 bit need 12 bits, which become 16 bits
  // or 2 bytes in bmWidthBytes.
  HBITMAP bm = CreateBitmap(12, 7, 1, 1, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(bm, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 12);
  EXPECT_EQ(info.bmHeight, 7);
  EXPECT_EQ(info.bmBitsPixel, 1);
  EXPECT_EQ(info.bmWidthBytes, 2);
  // A width of zero and a width of 20000 are both refused with a null handle.
  EXPECT_FALSE(CreateBitmap(0, 5, 1, 32, nullptr));
  EXPECT_FALSE(CreateBitmap(20000, 5, 1, 32, nullptr));
  DeleteObject(bm);
}

// A compatible bitmap takes its format from what the DC holds at that moment. The same memory DC
// gives a monochrome bitmap first and a colour one once a colour bitmap has been selected.
TEST_F(DrawingTest, CompatibleBitmapsAndTheMemoryDcFault) {
  HDC window_dc = GetDC(window_);
  HDC fresh = CreateCompatibleDC(window_dc);
  HBITMAP mono = CreateCompatibleBitmap(fresh, 4, 4);
  HBITMAP colour = CreateCompatibleBitmap(window_dc, 4, 4);
  plat::win::BitmapPixels p;
  plat::win::GetBitmapPixels(mono, &p);
  EXPECT_TRUE(p.monochrome) << "a fresh memory DC holds a 1 x 1 monochrome bitmap";
  plat::win::GetBitmapPixels(colour, &p);
  EXPECT_FALSE(p.monochrome);
  SelectObject(fresh, colour);
  HBITMAP c2 = CreateCompatibleBitmap(fresh, 2, 2);
  plat::win::GetBitmapPixels(c2, &p);
  EXPECT_FALSE(p.monochrome);
  EXPECT_EQ(GetDeviceCaps(window_dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(window_dc, BITSPIXEL), 32);
  RECT clip;
  EXPECT_EQ(GetClipBox(window_dc, &clip), 2);
  EXPECT_EQ(clip.right, 200);
  // The DC goes first because `colour` is still selected in it.
  EXPECT_TRUE(DeleteDC(fresh));
  for (HBITMAP b : {mono, colour, c2}) EXPECT_TRUE(DeleteObject(b));
  // The switch stays on until it is turned off, so it must be reset here or later calls would fail
  // as well.
  plat::win::FailMemoryDcCreation(true);
  EXPECT_FALSE(CreateCompatibleDC(window_dc));
  plat::win::FailMemoryDcCreation(false);
  ReleaseDC(window_, window_dc);
}

// SaveDC keeps the clip region, the pen position and the stretch mode with the colours and objects;
// RestoreDC brings back the level asked for and drops the levels above it.
TEST_F(DrawingTest, SaveDcKeepsClipRegionAndPenPosition) {
  HDC dc = GetDC(window_);
  auto clip_box = [&] {
    RECT box{};
    GetClipBox(dc, &box);
    return box;
  };
  MoveToEx(dc, 3, 4, nullptr);
  HRGN clip = CreateRectRgn(10, 10, 50, 40);
  SelectClipRgn(dc, clip);
  const int first = SaveDC(dc);  // clip (10, 10, 50, 40), pen at (3, 4), stretch mode 1
  // A null region removes the clip, which makes the second saved level differ from the first.
  SelectClipRgn(dc, HRGN{});
  MoveToEx(dc, 20, 21, nullptr);
  SetStretchBltMode(dc, 3);
  EXPECT_EQ(SaveDC(dc), first + 1);  // no clip, pen at (20, 21), stretch mode 3
  // Changes the region object that the first level was saved with. The check for (10, 10, 50, 40)
  // further down proves that the saved clip does not follow the handle.
  SetRectRgn(clip, 0, 0, 5, 5);
  SelectClipRgn(dc, clip);
  MoveToEx(dc, 7, 7, nullptr);

  // -1 means the level saved last; a positive number names a level by the value SaveDC returned.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(clip_box().right, 200) << "the second level had no clip region";
  // LineTo starts at the current pen position, so the first recorded point reveals what was
  // restored. It also moves the pen to (30, 30).
  LineTo(dc, 30, 30);
  EXPECT_EQ(ops().back().points[0].x, 20);
  EXPECT_EQ(ops().back().points[0].y, 21);
  // The call returns the mode that was set before, here the restored 3.
  EXPECT_EQ(SetStretchBltMode(dc, 1), 3);

  // Moves the pen away from both saved positions, so the next restore has something to undo.
  MoveToEx(dc, 9, 9, nullptr);
  EXPECT_TRUE(RestoreDC(dc, first));
  const RECT box = clip_box();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 40);
  LineTo(dc, 30, 30);
  EXPECT_EQ(ops().back().points[0].x, 3);
  EXPECT_EQ(ops().back().points[0].y, 4);
  EXPECT_FALSE(RestoreDC(dc, first)) << "the level is gone once restored";
  ReleaseDC(window_, dc);

  // A new DC starts clean, whatever the freed one held.
  HDC next = GetDC(window_);
  RECT fresh{};
  GetClipBox(next, &fresh);
  EXPECT_EQ(fresh.right, 200);
  // Starts at -1 so that the zeros below must have been written by MoveToEx.
  POINT old{-1, -1};
  MoveToEx(next, 1, 1, &old);
  EXPECT_EQ(old.x, 0);
  EXPECT_EQ(old.y, 0);
  ReleaseDC(window_, next);
  DeleteObject(clip);
}

// ---- Pixels ----

TEST_F(DrawingTest, RasterOperationsOnPixels) {
  // The bit patterns overlap in part, so the operations give different results. For the red byte,
  // 0x55 and 0x0F: OR gives 0x5F, AND 0x05, XOR 0x5A. The inverted source is cut to 24 bits
  // because ~ also sets the unused top byte.
  const COLORREF d = RGB(0x0F, 0xF0, 0x33), s = RGB(0x55, 0x55, 0xFF), pat = RGB(0xA0, 0x0A, 0x01);
  struct Case {
    DWORD rop;
    COLORREF expect;
  };
  const std::vector<Case> cases = {
      {SRCCOPY, s},     {SRCPAINT, s | d},   {SRCAND, s & d},   {SRCINVERT, s ^ d},
      {PATCOPY, pat},   {PATINVERT, pat ^ d}, {BLACKNESS, 0},    {WHITENESS, 0xFFFFFF},
      {NOTSRCCOPY, ~s & 0xFFFFFF},
  };
  // Both bitmaps are made anew for each case, since a blit changes the destination that the next
  // case starts from.
  for (const Case& c : cases) {
    HBITMAP db, sb;
    HDC dst = memory(4, 4, d, &db), src = memory(4, 4, s, &sb);
    HBRUSH brush = CreateSolidBrush(pat);
    SelectObject(dst, brush);
    // The blit covers x and y from 1 to 2 of the 4 x 4 bitmap, so (0, 0) and (3, 3) must keep
    // their colour.
    ASSERT_TRUE(BitBlt(dst, 1, 1, 2, 2, src, 0, 0, c.rop)) << std::hex << c.rop;
    EXPECT_EQ(px(db, 1, 1), c.expect) << std::hex << c.rop;
    EXPECT_EQ(px(db, 0, 0), d) << "outside the blit";
    EXPECT_EQ(px(db, 3, 3), d) << "outside the blit";
    // Takes the brush out of the DC; while selected it could not be deleted.
    SelectObject(dst, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteDC(dst);
    DeleteDC(src);
    DeleteObject(db);
    DeleteObject(sb);
  }
}

// An empty area counts as success, so these calls return true without touching a pixel. Failure is
// kept for bad pixel coordinates and unknown raster operations.
TEST_F(DrawingTest, ZeroSizesAndOutOfRangeCoordinatesDoNothing) {
  HBITMAP db, sb;
  HDC dst = memory(4, 4, RGB(1, 1, 1), &db), src = memory(2, 2, RGB(9, 9, 9), &sb);
  EXPECT_TRUE(BitBlt(dst, 0, 0, 0, 4, src, 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst, 0, 0, 4, 4, src, 0, 0, 0, 2, SRCCOPY)) << "a strip of width / 12 = 0";
  EXPECT_TRUE(PatBlt(dst, 0, 0, -3, 2, BLACKNESS));
  // One check covers the three calls above, because each of them would have started at or next to
  // this corner.
  EXPECT_EQ(px(db, 0, 0), RGB(1, 1, 1));
  // Far outside and overlapping the edges: clipped, never out of range.
  EXPECT_TRUE(BitBlt(dst, -1000000, 3, 1000002, 5, src, 0, 0, SRCCOPY));
  // Destination x = 0 matches source x = 0 + 1000000, far beyond the 2 pixels the source has, so
  // the pixel is left alone.
  EXPECT_EQ(px(db, 0, 3), RGB(1, 1, 1)) << "the source has no pixel there";
  // Of this huge area just the pixel (3, 3) lies in the bitmap.
  EXPECT_TRUE(PatBlt(dst, 3, 3, 1 << 30, 1 << 30, WHITENESS));
  EXPECT_EQ(px(db, 3, 3), RGB(255, 255, 255));
  // Valid x values are 0 to 3, so 4 is the first one outside.
  EXPECT_EQ(SetPixel(dst, 4, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(dst, -1, 0), CLR_INVALID);
  EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, 0x12345678)) << "an unknown raster operation";
  DeleteDC(dst);
  DeleteDC(src);
  DeleteObject(db);
  DeleteObject(sb);
}

// The transparent drawing of the route report's buttons: a monochrome mask from a key colour, then
// SRCINVERT, SRCAND with the mask, SRCINVERT: the fill shows where the key was, the picture elsewhere.
TEST_F(DrawingTest, TransparentDrawingThroughAMonochromeMask) {
  const COLORREF key = RGB(255, 0, 255), fill = RGB(0, 128, 0), ink = RGB(200, 10, 10);
  HBITMAP image, target;
  HDC image_dc = memory(3, 1, key, &image);
  SetPixel(image_dc, 1, 0, ink);
  HDC target_dc = memory(3, 1, fill, &target);
  HDC mask_dc = CreateCompatibleDC(target_dc);
  HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);
  SelectObject(mask_dc, mask);
  // In a colour to monochrome blit the source DC's background colour decides which pixels become
  // 1. It must be set before the mask is made.
  SetBkColor(image_dc, key);
  BitBlt(mask_dc, 0, 0, 3, 1, image_dc, 0, 0, SRCCOPY);
  EXPECT_EQ(px(mask, 0, 0), RGB(255, 255, 255)) << "the key colour becomes 1";
  EXPECT_EQ(px(mask, 1, 0), RGB(0, 0, 0));
  // White and black expand the mask to all ones and all zeros for the SRCAND below. Other colours
  // would let through some bits of the wrong pixels.
  SetBkColor(target_dc, RGB(255, 255, 255));
  SetTextColor(target_dc, RGB(0, 0, 0));
  BitBlt(target_dc, 0, 0, 3, 1, image_dc, 0, 0, SRCINVERT);
  BitBlt(target_dc, 0, 0, 3, 1, mask_dc, 0, 0, SRCAND);
  // Where the mask is white, (fill ^ key) & white ^ key gives back the fill. Where it is black,
  // (fill ^ ink) & 0 ^ ink gives the ink.
  BitBlt(target_dc, 0, 0, 3, 1, image_dc, 0, 0, SRCINVERT);
  EXPECT_EQ(px(target, 0, 0), fill);
  EXPECT_EQ(px(target, 1, 0), ink);
  EXPECT_EQ(px(target, 2, 0), fill);
  // Monochrome to colour: 1 becomes the destination's background colour, 0 its text colour.
  SetBkColor(target_dc, RGB(1, 2, 3));
  SetTextColor(target_dc, RGB(4, 5, 6));
  BitBlt(target_dc, 0, 0, 3, 1, mask_dc, 0, 0, SRCCOPY);
  EXPECT_EQ(px(target, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(px(target, 1, 0), RGB(4, 5, 6));
  // A blit into the window keeps the pixels that reached it.
  HDC wdc = GetDC(window_);
  BitBlt(wdc, 190, 10, 20, 1, image_dc, 0, 0, SRCCOPY);
  ReleaseDC(window_, wdc);
  // The source is destroyed before the record is read, so the recorded pixels have to be a copy.
  DeleteDC(image_dc);
  DeleteObject(image);
  const DrawOp blit = ops().back();
  EXPECT_EQ(blit.op, "BitBlt");
  // The blit starts at x = 190, so x = 191 shows source pixel 1, the ink. At x = 150 nothing was
  // drawn, and the answer is empty.
  EXPECT_EQ(color_at(window_, POINT{191, 10}), ink);
  EXPECT_EQ(color_at(window_, POINT{150, 10}), std::nullopt);
  EXPECT_EQ(blit.rect.right, 200) << "clipped to the window";
  // Of 20 columns from x = 190, 10 fit in the window. The source supplies the first three, and the
  // other seven are 0.
  EXPECT_EQ(blit.pixels, (std::vector<COLORREF>{key, ink, key, 0, 0, 0, 0, 0, 0, 0}));
  DeleteDC(target_dc);
  DeleteDC(mask_dc);
  DeleteObject(mask);
  DeleteObject(target);
}

TEST_F(DrawingTest, MappedBitmapsAndSystemColourBrushes) {
  const HMODULE module = HMODULE::from_u32(0x7002);
  // The first bitmap is registered with its pixels, the second with a size alone; that one loads
  // filled with the placeholder colour.
  plat::win::RegisterBitmap(module, 229, 2, 2, {RGB(192, 192, 192), RGB(1, 1, 1), RGB(192, 192, 192), RGB(2, 2, 2)});
  plat::win::RegisterBitmap(module, 218, 312, 30);
  // Flipping one bit makes the target differ from the real button face colour, so the check passes
  // just when the given map is used.
  COLORMAP map{RGB(192, 192, 192), GetSysColor(COLOR_BTNFACE) ^ 0x10};
  HBITMAP mapped = CreateMappedBitmap(module, 229, 0, &map, 1);
  EXPECT_EQ(px(mapped, 0, 0), map.to);
  EXPECT_EQ(px(mapped, 1, 0), RGB(1, 1, 1));
  HBITMAP strip = LoadBitmapA(module, MAKEINTRESOURCEA(218));
  BITMAP info{};
  GetObjectA(strip, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 312);
  EXPECT_EQ(px(strip, 5, 5), plat::win::kPlaceholderColor);
  EXPECT_FALSE(LoadBitmapA(module, MAKEINTRESOURCEA(4242)));
  HDC dc = GetDC(window_);
  RECT r{0, 0, 10, 10};
  // A system colour index plus 1 can stand in for a brush handle. The value 0x55555 below is
  // neither such an index nor a live brush, and the fill fails.
  EXPECT_TRUE(FillRect(dc, &r, HBRUSH::from_u32(COLOR_HIGHLIGHT + 1)));
  EXPECT_EQ(ops().back().color, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_FALSE(FillRect(dc, &r, HBRUSH::from_u32(0x55555)));
  RECT edge{0, 0, 20, 20};
  // BF_ADJUST shrinks the rectangle to the area inside the edge, which is 2 pixels thick here. The
  // record packs the edge type into the high 16 bits and the border flags into the low ones.
  DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  EXPECT_EQ(edge.left, 2);
  EXPECT_EQ(ops().back().flags, (EDGE_ETCHED << 16) | BF_RECT | BF_ADJUST);
  SetROP2(dc, R2_NOTXORPEN);
  MoveToEx(dc, 5, 0, nullptr);
  LineTo(dc, 5, 50);
  EXPECT_EQ(ops().back().rop2, R2_NOTXORPEN);
  EXPECT_EQ(ops().back().points[1].y, 50);
  ReleaseDC(window_, dc);
  DeleteObject(mapped);
  DeleteObject(strip);
}

// What a window shows comes from its last paint plus the direct draws since.
TEST_F(DrawingTest, DrawsInAPaintReplaceTheWindowsList) {
  HDC dc = GetDC(window_);
  RECT r{0, 0, 5, 5};
  FillRect(dc, &r, HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(window_, dc);
  EXPECT_EQ(ops().size(), 1u);
  // Marks the window as needing a paint. The old fill is still listed until BeginPaint empties the
  // list.
  InvalidateRect(window_, nullptr, FALSE);
  PAINTSTRUCT ps;
  HDC pdc = BeginPaint(window_, &ps);
  EXPECT_TRUE(ops().empty());
  Rectangle(pdc, 1, 1, 9, 9);
  EndPaint(window_, &ps);
  ASSERT_EQ(ops().size(), 1u);
  EXPECT_EQ(ops()[0].op, "Rectangle");
  EXPECT_EQ(draw_ops(window_, "FillRect").size(), 0u);
  // The point lay inside the black 5 x 5 fill.
  EXPECT_EQ(color_at(window_, POINT{2, 2}), std::nullopt) << "the fill before the paint is gone";
}

}  // namespace
