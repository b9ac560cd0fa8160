// BMP and ICO readers: hand-made files of every supported depth and orientation, malformed files, and
// LoadImageA from files and resources.
#include <plat/testing/environment.h>
#include <plat/testing/win.h>
#include <plat/win/image_files.h>

#include <gtest/gtest.h>

#include <filesystem>

using namespace plat::testing;

namespace {

// Builds BMP and ICO files byte by byte and checks what the decoders and LoadImageA make of them.
// The little-endian helpers feed dib(), which writes header, palette and rows; bmp_file() and
// ico_file() then put the file headers in front. Because the layout is fixed, tests for malformed
// input can take a good file and spoil single bytes at known offsets. The decoder tests work in
// memory, while the LoadImageA test writes its files to a scratch directory and also registers an
// icon resource.
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A DIB (info header, palette, rows) of a picture given top row first; height_factor 2 for icons.
std::vector<uint8_t> dib(const std::vector<COLORREF>& px, int w, int h, int bits, bool top_down, int height_factor,
                         std::vector<COLORREF> palette = {}) {
  std::vector<uint8_t> v;
  put32(v, 40);
  put32(v, static_cast<uint32_t>(w));
  // A negative height marks rows stored top first. Icons double the height because it counts the
  // mask rows too: a 16-pixel icon states 32.
  put32(v, static_cast<uint32_t>((top_down ? -h : h) * height_factor));
  put16(v, 1);
  put16(v, static_cast<uint32_t>(bits));
  put32(v, 0);
  put32(v, 0);
  put32(v, 2835);
  put32(v, 2835);
  put32(v, static_cast<uint32_t>(palette.size()));
  put32(v, 0);
  // Palette entries are stored as blue, green, red, zero, while COLORREF has red in the low byte.
  // RGB(255, 0, 0) thus becomes 0x00FF0000 and is written as 00 00 FF 00.
  for (COLORREF c : palette) put32(v, (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 gives 3
  // units, so 12 bytes of which 9 are used.
  const size_t stride = static_cast<size_t>(((w * bits + 31) / 32) * 4);
  for (int r = 0; r < h; ++r) {
    // Bottom-up files store the last picture row first: with h = 2, stored row 0 is picture row 1.
    const int y = top_down ? r : h - 1 - r;
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < w; ++x) {
      const COLORREF c = px[static_cast<size_t>(y * w + x)];
      if (bits <= 8) {
        // Every colour of the picture must be in the palette; a missing one would yield an index
        // past its end.
        const auto idx = static_cast<uint32_t>(std::find(palette.begin(), palette.end(), c) - palette.begin());
        const int bit = x * bits;
        // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is shifted by 4
        // and x = 1 by 0 in byte 0, then x = 2 goes to byte 1, shifted by 4.
        row[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(idx << (8 - bits - bit % 8));
      } else {
        const size_t o = static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
        // At 32 bits the fourth byte of the pixel keeps the zero that the row was filled with.
        row[o] = GetBValue(c);
        row[o + 1] = GetGValue(c);
        row[o + 2] = GetRValue(c);
      }
    }
    v.insert(v.end(), row.begin(), row.end());
  }
  return v;
}

std::vector<uint8_t> bmp_file(const std::vector<uint8_t>& d) {
  std::vector<uint8_t> v = {'B', 'M'};
  put32(v, static_cast<uint32_t>(14 + d.size()));
  put32(v, 0);
  // The colour count sits at offset 32 of the info header, and its low 16 bits are enough here.
  // Five colours put the pixels at 14 + 40 + 20 = 74.
  const uint32_t colors = d[32] | (d[33] << 8);
  put32(v, 14 + 40 + colors * 4);
  v.insert(v.end(), d.begin(), d.end());
  return v;
}

std::vector<uint8_t> ico_file(const std::vector<std::pair<int, std::vector<uint8_t>>>& images) {
  std::vector<uint8_t> v;
  put16(v, 0);
  put16(v, 1);
  put16(v, static_cast<uint32_t>(images.size()));
  // Image data follows the 6-byte header and one 16-byte entry per image, so with three images the
  // first starts at 54. The loop advances the offset by each size, and the data must be appended
  // in the same order.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const auto& [side, data] : images) {
    // The side is stored in one byte, so it has to be below 256 to be kept as given.
    v.push_back(static_cast<uint8_t>(side));
    v.push_back(static_cast<uint8_t>(side));
    v.push_back(0);
    v.push_back(0);
    put16(v, 1);
    put16(v, 32);
    put32(v, static_cast<uint32_t>(data.size()));
    put32(v, offset);
    offset += static_cast<uint32_t>(data.size());
  }
  for (const auto& img : images) v.insert(v.end(), img.second.begin(), img.second.end());
  return v;
}

const std::vector<COLORREF> kPicture = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                        RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 0, 0)};  // 3 x 2

TEST(ImageFiles, BmpDepthsAndOrientations) {
  const std::vector<COLORREF> pal = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
  for (int bits : {4, 8, 24, 32})
    for (bool top_down : {false, true}) {
      const auto file = bmp_file(dib(kPicture, 3, 2, bits, top_down, 1, bits <= 8 ? pal : std::vector<COLORREF>{}));
      plat::win::DecodedBitmap d;
      ASSERT_TRUE(plat::win::DecodeBmp(file.data(), file.size(), &d)) << bits << top_down;
      EXPECT_EQ(d.width, 3);
      EXPECT_EQ(d.height, 2);
      EXPECT_EQ(d.pixels, kPicture) << bits << " " << top_down;
    }
  const std::vector<COLORREF> two = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)};
  // Two pixels per row use the top two bits: the upper row, black then white, is 0x40 and the
  // lower one 0x80, each padded to 4 bytes.
  const auto mono = bmp_file(dib(two, 2, 2, 1, false, 1, {RGB(0, 0, 0), RGB(255, 255, 255)}));
  plat::win::DecodedBitmap d;
  ASSERT_TRUE(plat::win::DecodeBmp(mono.data(), mono.size(), &d));
  EXPECT_EQ(d.pixels, two);
}

TEST(ImageFiles, MalformedFilesAreRefused) {
  const auto good = bmp_file(dib(kPicture, 3, 2, 24, false, 1));
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Info header fields lie 14 bytes further on in the file: width at 18, planes at 26, depth at
  // 28, compression at 30. The byte that "short pixels" removes is only row padding, and the file
  // must be refused even so.
  const std::vector<Case> cases = {
      {"short header", [](auto& v) { v.resize(20); }},
      {"short pixels", [](auto& v) { v.pop_back(); }},
      {"not BM", [](auto& v) { v[0] = 'X'; }},
      {"bad header size", [](auto& v) { v[14] = 41; }},
      {"offset past the end", [](auto& v) { v[10] = 0xFF; v[11] = 0xFF; }},
      {"huge width", [](auto& v) { v[18] = 0xFF; v[19] = 0xFF; v[20] = 0; }},
      {"zero width", [](auto& v) { v[18] = v[19] = v[20] = v[21] = 0; }},
      {"negative width", [](auto& v) { v[21] = 0x80; }},
      {"16 bits", [](auto& v) { v[28] = 16; }},
      {"compressed", [](auto& v) { v[30] = 1; }},
      {"two planes", [](auto& v) { v[26] = 2; }},
      {"empty", [](auto& v) { v.clear(); }},
  };
  for (const Case& c : cases) {
    auto v = good;
    c.spoil(v);
    plat::win::DecodedBitmap d;
    EXPECT_FALSE(plat::win::DecodeBmp(v.data(), v.size(), &d)) << c.name;
  }
  // A palette count larger than the depth allows.
  auto pal = bmp_file(dib(kPicture, 3, 2, 8, false, 1, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)}));
  // The two bytes form 0x0200, while 8 bits can index 256 colours at most.
  pal[14 + 32] = 0x00;
  pal[14 + 33] = 0x02;  // 512 colours
  plat::win::DecodedBitmap d;
  EXPECT_FALSE(plat::win::DecodeBmp(pal.data(), pal.size(), &d));
}

TEST(ImageFiles, IcoPicksTheNearestEntry) {
  std::vector<COLORREF> px16(16 * 16, RGB(1, 1, 1)), px32(32 * 32, RGB(2, 2, 2));
  auto with_mask = [](std::vector<uint8_t> d, int side) {
    // Mask rows hold one bit per pixel, also padded to 4 bytes: 16 and 32 pixels both need 4.
    const size_t stride = static_cast<size_t>(((side + 31) / 32) * 4);
    std::vector<uint8_t> mask(stride * static_cast<size_t>(side), 0);
    mask[0] = 0x80;  // the bottom row's first pixel is transparent
    d.insert(d.end(), mask.begin(), mask.end());
    return d;
  };
  // This entry ends after the PNG header chunk, which states 48 x 48, and holds no pixel data.
  // Selecting it must succeed and give the placeholder colour.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                              0, 0, 0, 48, 0, 0, 0, 48, 8, 6, 0, 0, 0};
  const auto file = ico_file({{16, with_mask(dib(px16, 16, 16, 32, false, 2), 16)},
                              {32, with_mask(dib(px32, 32, 32, 32, false, 2), 32)},
                              {48, png}});
  struct Case {
    int cx, cy;
    int side;
    COLORREF color;
  };
  // The result has the requested size even if no entry does: 11 x 12 takes its colour from the
  // 16-pixel entry. A request of 0 x 0 means 32 here.
  const std::vector<Case> cases = {{16, 16, 16, RGB(1, 1, 1)}, {11, 12, 11, RGB(1, 1, 1)}, {0, 0, 32, RGB(2, 2, 2)},
                                   {24, 24, 24, RGB(2, 2, 2)} /* a tie between 16 and 32: the larger */,
                                   {48, 48, 48, plat::win::kPlaceholderColor}};
  for (const Case& c : cases) {
    plat::win::IconPicture p;
    ASSERT_TRUE(plat::win::DecodeIco(file.data(), file.size(), c.cx, c.cy, &p)) << c.cx;
    EXPECT_EQ(p.cx, c.side) << c.cx;
    EXPECT_EQ(p.pixels[0], c.color) << c.cx;
  }
  plat::win::IconPicture p;
  ASSERT_TRUE(plat::win::DecodeIco(file.data(), file.size(), 16, 16, &p));
  ASSERT_EQ(p.mask.size(), 256u);
  // The mask is stored bottom row first but returned top row first, one element per pixel, so the
  // bit set in the file's first mask byte appears at 15 * 16 = 240.
  EXPECT_EQ(p.mask[15 * 16], 1);
  EXPECT_EQ(p.mask[0], 0);
  // Malformed icons.
  struct Bad {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Offset 6 + 16 + 12 + 3 is the high byte of the second entry's data offset. That entry is the
  // 32-pixel one, which is why the loop asks for 32 x 32: another size could pick an intact entry.
  const std::vector<Bad> bad = {
      {"no entries", [](auto& v) { v[4] = v[5] = 0; }},
      {"entries past the end", [](auto& v) { v[4] = v[5] = 0xFF; }},
      {"type 2", [](auto& v) { v[2] = 2; }},
      {"offset past the end", [](auto& v) { v[6 + 16 + 12 + 3] = 0x7F; }},
      {"short", [](auto& v) { v.resize(30); }},
  };
  for (const Bad& b : bad) {
    auto v = file;
    b.spoil(v);
    EXPECT_FALSE(plat::win::DecodeIco(v.data(), v.size(), 32, 32, &p)) << b.name;
  }
}

class LoadImageTest : public WindowTest {};

TEST_F(LoadImageTest, FilesAndResources) {
  ScratchDir dir;
  const auto bmp = (dir / "pic.bmp").string(), bad = (dir / "bad.bmp").string(), ico = (dir / "pic.ico").string();
  auto write = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
    // Only the file name is passed on, because the scratch directory supplies the rest of the
    // path.
    dir.write_file(std::filesystem::path(path).filename().string(), std::string(bytes.begin(), bytes.end()));
  };
  write(bmp, bmp_file(dib(kPicture, 3, 2, 24, false, 1)));
  write(bad, {'B', 'M', 1, 2, 3});
  std::vector<COLORREF> px16(16 * 16, RGB(1, 1, 1));
  // No mask rows follow the colours here although the doubled height counts them; the icon must
  // load all the same.
  write(ico, ico_file({{16, dib(px16, 16, 16, 32, false, 2)}}));
  HBITMAP b = LoadImageA(HINSTANCE{}, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  plat::win::BitmapPixels pixels;
  ASSERT_TRUE(plat::win::GetBitmapPixels(b, &pixels));
  EXPECT_EQ(pixels.pixels, kPicture);
  DeleteObject(b);
  EXPECT_FALSE(LoadImageA(HINSTANCE{}, bad.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  // A file that exists but cannot be decoded reports a different error from one that is missing.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_FALSE(LoadImageA(HINSTANCE{}, (dir / "none.bmp").string().c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  HICON i = LoadImageA(HINSTANCE{}, ico.c_str(), IMAGE_ICON, 11, 12, LR_LOADFROMFILE);
  plat::win::IconPicture p;
  ASSERT_TRUE(plat::win::IconPictureOf(i, &p));
  EXPECT_EQ(p.cx, 11);
  EXPECT_EQ(p.cy, 12);
  DestroyIcon(i);
  // The same icon loaded just before, so the failure comes from this switch. It has to be turned
  // off again, or later file loads would fail too.
  plat::win::FailImageFileReading(true);
  EXPECT_FALSE(LoadImageA(HINSTANCE{}, ico.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
  plat::win::FailImageFileReading(false);
  // Resources: an icon at the small size, shared or not; bitmaps.
  const HMODULE module = HMODULE::from_u32(0x7003);
  plat::win::RegisterIcon(module, 4506, plat::win::IconResource{{plat::win::IconPicture{16, 16, {}, {}}}});
  HICON shared = LoadImageA(module, MAKEINTRESOURCEA(4506), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                            GetSystemMetrics(SM_CYSMICON), LR_SHARED);
  EXPECT_TRUE(shared);
  // Destroying a shared icon reports success but must leave it in place, as the next lookup shows.
  EXPECT_TRUE(DestroyIcon(shared));
  EXPECT_TRUE(plat::win::IconPictureOf(shared, nullptr));
  HICON sized = LoadImageA(module, MAKEINTRESOURCEA(4506), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
  ASSERT_TRUE(plat::win::IconPictureOf(sized, &p));
  // With LR_DEFAULTSIZE a size of 0 means the system's default of 32, although only a 16 x 16
  // picture is registered.
  EXPECT_EQ(p.cx, 32);
  DestroyIcon(sized);
  EXPECT_FALSE(LoadImageA(module, MAKEINTRESOURCEA(4507), IMAGE_ICON, 16, 16, 0));
}

}  // namespace
