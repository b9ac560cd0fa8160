// Fonts and their metric rule, icons and image lists.
#include <plat/testing/win.h>
#include <plat/win/font.h>
#include <plat/win/gdi.h>
#include <plat/win/icon.h>
#include <plat/win/imagelist.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace plat::testing;

namespace {

// Checks fonts, icons and image lists through the handles that programs hold: what a font
// measures, which picture an icon load chooses and what an image list stores. Pictures are
// registered or built in the test, loaded or added through the API, and read back as pixels to
// compare. Handle lifetime runs through the tests: stock objects and shared icons survive
// deletion, other handles turn stale, and copies outlive their source. Fault switches are turned
// off again in the test that sets them.
class FontsImagesTest : public WindowTest {};

// A negative height asks for a character height and the cell comes out taller: -11 gives 13, -16
// gives 18. A positive height is the cell height itself, and 0 gives the same metrics as -11. In
// each row ascent and descent add up to the height, such as 15 + 3 = 18.
TEST_F(FontsImagesTest, MetricsFollowTheRule) {
  struct Case {
    int height, weight;
    LONG tm_height, ascent, descent, width;
  };
  const std::vector<Case> cases = {
      {-11, FW_NORMAL, 13, 11, 2, 5}, {-11, FW_BOLD, 13, 11, 2, 6}, {0, FW_NORMAL, 13, 11, 2, 5},
      {-8, FW_NORMAL, 10, 8, 2, 4},   {-16, FW_SEMIBOLD, 18, 15, 3, 8}, {20, FW_NORMAL, 20, 16, 4, 8},
      {1, FW_NORMAL, 1, 1, 0, 1},
  };
  HDC dc = GetDC(HWND{});
  for (const Case& c : cases) {
    HFONT f = CreateFontA(c.height, 0, 0, 0, c.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Whatever Face");
    ASSERT_TRUE(f);
    // The previous font is kept because it must be selected again before the new one can be
    // deleted.
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, c.tm_height) << c.height;
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
    EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
    EXPECT_EQ(tm.tmAveCharWidth, c.width) << c.height << " " << c.weight;
    EXPECT_EQ(tm.tmMaxCharWidth, 2 * c.width);
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "ab\tc", 4, &s));
    // Four characters are measured but the tab adds nothing, so at width 5 the answer is 15.
    EXPECT_EQ(s.cx, 3 * c.width) << "control characters are 0 wide";
    EXPECT_EQ(s.cy, c.tm_height);
    SelectObject(dc, old);
    DeleteObject(f);
  }
  // Without a selected font: the default (-11).
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  EXPECT_EQ(tm.tmHeight, 13);
  ReleaseDC(HWND{}, dc);
  EXPECT_FALSE(GetTextMetricsA(dc, &tm)) << "a released DC";
}

TEST_F(FontsImagesTest, LogFontRoundTripAndTheFaultSwitch) {
  // Zeroing the structure also clears the bytes after the face name, which the memcmp below
  // compares.
  LOGFONTA in{};
  in.lfHeight = -13;
  in.lfWeight = FW_BOLD;
  in.lfItalic = 1;
  in.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(in.lfFaceName, "Some Face");
  HFONT f = CreateFontIndirectA(&in);
  ASSERT_TRUE(f);
  EXPECT_EQ(GetObjectType(f), OBJ_FONT);
  LOGFONTA out{};
  EXPECT_EQ(GetObjectA(f, sizeof out, &out), static_cast<int>(sizeof out));
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
  EXPECT_EQ(GetObjectA(f, 4, &out), 0) << "too small a buffer";
  EXPECT_TRUE(DeleteObject(f));
  EXPECT_EQ(GetObjectType(f), 0u);
  EXPECT_EQ(GetObjectA(f, sizeof out, &out), 0) << "a stale handle";
  // The switch stays on until it is reset, so it must be turned off before another font is
  // created.
  plat::win::FailFontCreation(true);
  EXPECT_FALSE(CreateFontIndirectA(&in));
  plat::win::FailFontCreation(false);
  EXPECT_TRUE(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof out, &out));
  EXPECT_EQ(out.lfHeight, -11);
  EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT))) << "stock objects survive";
  EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), OBJ_FONT);
}

TEST_F(FontsImagesTest, IconsLoadAtSizesAndSharedOnesAreNeverFreed) {
  const HMODULE module = HMODULE::from_u32(0x7001);
  plat::win::IconPicture red;
  red.cx = red.cy = 2;
  // Two rows of two pixels: red and green above, blue and near black below. The four different
  // colours show which source pixel a scaled one came from.
  red.pixels = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(1, 1, 1)};
  plat::win::IconResource res;
  res.sizes = {red, plat::win::IconPicture{32, 32, {}, {}}};
  plat::win::RegisterIcon(module, 115, res);
  // 11 x 12 is nearest the 2 x 2 picture by the rule (the distances are 19 and 41); scaled by nearest pixel.
  HICON small = plat::win::LoadResourceIcon(module, 115, 11, 12, false);
  plat::win::IconPicture p;
  ASSERT_TRUE(plat::win::IconPictureOf(small, &p));
  EXPECT_EQ(p.cx, 11);
  EXPECT_EQ(p.cy, 12);
  EXPECT_EQ(p.pixels[0], RGB(255, 0, 0));
  // Column 10 of 11 maps to source column 10 * 2 / 11 = 1, green. Index 11 * 11 is the start of
  // row 11, which maps to source row 11 * 2 / 12 = 1, blue.
  EXPECT_EQ(p.pixels[10], RGB(0, 255, 0));
  EXPECT_EQ(p.pixels[11 * 11], RGB(0, 0, 255));
  EXPECT_EQ(p.pixels[11 * 12 - 1], RGB(1, 1, 1));
  // LoadIconA takes no size and here picks the 32 x 32 entry.
  HICON big = LoadIconA(module, MAKEINTRESOURCEA(115));
  ASSERT_TRUE(plat::win::IconPictureOf(big, &p));
  EXPECT_EQ(p.cx, 32);
  EXPECT_EQ(p.pixels[5], plat::win::kPlaceholderColor) << "an entry without pixels";
  EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(115)), big) << "shared icons are handed out once";
  EXPECT_TRUE(DestroyIcon(big));
  EXPECT_TRUE(plat::win::IconPictureOf(big, nullptr)) << "a shared icon stays";
  EXPECT_FALSE(LoadIconA(module, MAKEINTRESOURCEA(999)));
  // The copy has its own lifetime: it can still be destroyed after the original is gone.
  HICON copy = CopyIcon(small);
  EXPECT_TRUE(DestroyIcon(small));
  EXPECT_FALSE(DestroyIcon(small)) << "a stale handle";
  EXPECT_TRUE(DestroyIcon(copy));
}

TEST_F(FontsImagesTest, ImageListsHoldCopies) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 4, 4);
  ASSERT_TRUE(list);
  EXPECT_FALSE(ImageList_Create(0, 16, ILC_COLOR8, 1, 1));
  plat::win::IconPicture pic{4, 4, std::vector<COLORREF>(16, RGB(9, 9, 9)), {}};
  HICON icon = plat::win::CreateIconFromPicture(pic);
  // Index -1 appends and returns the new position. An index past the end, such as 7 in a list of
  // 3, or a null icon gives -1 and adds nothing.
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 0);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 2);
  EXPECT_EQ(ImageList_ReplaceIcon(list, 7, icon), -1);
  EXPECT_EQ(ImageList_ReplaceIcon(list, -1, HICON{}), -1);
  // Destroyed before the list is read, so the list can't depend on the icon.
  DestroyIcon(icon);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  plat::win::IconPicture got;
  ASSERT_TRUE(plat::win::ImageListPicture(list, 1, &got)) << "images are copies";
  EXPECT_EQ(got.cx, 16);
  // Index 255 is the last pixel of a 16 x 16 image, so the 4 x 4 picture was scaled to fill the
  // whole of it.
  EXPECT_EQ(got.pixels[255], RGB(9, 9, 9));
  HICON back = ImageList_GetIcon(list, 2, ILD_NORMAL);
  EXPECT_TRUE(plat::win::IconPictureOf(back, &got));
  DestroyIcon(back);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_TRUE(ImageList_Remove(list, 0));
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  // Index -1 removes all the images left.
  EXPECT_TRUE(ImageList_Remove(list, -1));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  // A strip of three 16 x 16 images (and a little more) from a bitmap, masked by a colour.
  HBITMAP strip = CreateBitmap(50, 16, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(HDC{});
  SelectObject(dc, strip);
  // Column 17 of the strip is column 17 - 16 = 1 of image 1, so the mask is checked there. A mask
  // value of 1 means transparent.
  SetPixel(dc, 17, 0, RGB(255, 0, 255));
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  ASSERT_TRUE(plat::win::ImageListPicture(list, 1, &got));
  EXPECT_EQ(got.mask[1], 1);
  EXPECT_EQ(got.mask[0], 0);
  // The return value is the index of the first image added. The list already holds 3, so it is 3.
  EXPECT_EQ(ImageList_Add(list, strip, HBITMAP{}), 3);
  HBITMAP narrow = CreateBitmap(8, 16, 1, 32, nullptr);
  // 8 / 16 gives no whole image, and nothing is added.
  EXPECT_EQ(ImageList_Add(list, narrow, HBITMAP{}), -1);
  // Drawing an image into a memory DC changes its pixels; transparent pixels keep the destination.
  HBITMAP target = CreateBitmap(16, 16, 1, 32, nullptr);
  // Selecting the target also takes the strip out of the DC.
  SelectObject(dc, target);
  SetPixel(dc, 1, 0, RGB(7, 7, 7));
  EXPECT_TRUE(ImageList_Draw(list, 1, dc, 0, 0, ILD_TRANSPARENT));
  // Pixel (1, 0) is the masked one of image 1, so the colour set just before must remain.
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(7, 7, 7));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_FALSE(ImageList_Draw(list, 9, dc, 0, 0, ILD_NORMAL));
  DeleteDC(dc);
  for (HBITMAP b : {strip, narrow, target}) DeleteObject(b);
  EXPECT_TRUE(ImageList_Destroy(list));
  // The handle is stale after the first call: a second destroy fails and the count reads 0.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

}  // namespace
