// LoadImageA from files takes Windows paths like every file operation of the layer: "\" separators and
// names found without regard to case.
#include <plat/testing/environment.h>
#include <plat/testing/win.h>
#include <plat/win/image_files.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// A 1 x 1 24-bit BMP of one blue pixel.
std::string one_pixel_bmp() {
  const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
                                 255, 0, 0, 0};                                   // B G R, row padding
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(ImageFilePaths, WindowsSeparatorsAndAnyCase) {
  plat::testing::ScratchDir dir;
  dir.write_file("bitmaps/blue.bmp", one_pixel_bmp());
  const std::string path = dir.path().string() + "\\BITMAPS\\Blue.BMP";
  const HBITMAP bm = LoadImageA(HINSTANCE{}, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  ASSERT_TRUE(bm);
  plat::win::BitmapPixels px;
  ASSERT_TRUE(plat::win::GetBitmapPixels(bm, &px));
  ASSERT_EQ(px.pixels.size(), 1u);
  EXPECT_EQ(px.pixels[0], RGB(0, 0, 255));
  DeleteObject(bm);
  SetLastError(0);
  EXPECT_FALSE(LoadImageA(HINSTANCE{}, (dir.path().string() + "\\none\\blue.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                          LR_LOADFROMFILE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
