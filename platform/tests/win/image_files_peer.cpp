// The BMP and ICO readers against ImageMagick: files written by "convert" in each depth it makes, read
// by us and compared, pixel by pixel, with ImageMagick's own text dump ("txt:") and "identify" sizes.
// Skips with a message where ImageMagick is absent.
#include <plat/testing/environment.h>
#include <plat/win/image_files.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// ImageMagick's own programs by their installed paths.
const char* const kConvert = "/usr/bin/convert";
const char* const kIdentify = "/usr/bin/identify";

// Returns what the command writes to standard output, with its error output discarded. A command
// that cannot be started gives an empty string, and the exit status is not looked at, so callers
// notice a failure by missing output or a missing file.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

std::vector<uint8_t> bytes_of(const std::filesystem::path& p) {
  const std::string s = plat::testing::ScratchDir::read_file(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// ImageMagick's pixels of an image, top row first, from "txt:" lines "x,y: (...)  #RRGGBB ...".
std::vector<COLORREF> reference_pixels(const std::string& image, int w, int h) {
  // RGB() leaves the top byte zero, so this filler equals no colour built with it. A pixel that
  // the dump does not mention therefore makes the comparison fail.
  std::vector<COLORREF> px(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFFFFFFFF);
  std::istringstream in(run(std::string(kConvert) + " '" + image + "' -alpha off -depth 8 txt:-"));
  std::string line;
  while (std::getline(in, line)) {
    int x, y;
    // Skips the dump's leading "#" line and whatever does not start with a coordinate pair.
    if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2) continue;
    const size_t hash = line.find('#');
    if (hash == std::string::npos || x < 0 || y < 0 || x >= w || y >= h) continue;
    const unsigned long v = std::stoul(line.substr(hash + 1, 6), nullptr, 16);
    // The dump has red in the high byte while RGB() puts it in the low one: "#FF0000" becomes
    // RGB(255, 0, 0), stored as 0x000000FF. In a picture 5 wide, pixel 1,1 goes to index 6.
    px[static_cast<size_t>(y * w + x)] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  return px;
}

bool have_imagemagick() { return std::filesystem::exists(kConvert) && std::filesystem::exists(kIdentify); }

TEST(ImageFilesPeer, BmpDepthsMatchImageMagick) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick (convert, identify) is not installed";
  plat::testing::ScratchDir dir;
  const std::string few = (dir / "few.png").string(), many = (dir / "many.png").string();
  // Three colours fit a 4-bit palette, and the odd width of 5 makes the rows need padding: 20 bits
  // of pixels are stored in 4 bytes.
  run(std::string(kConvert) + " -size 5x3 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 4,2' PNG24:" + few);
  // The 40 rows of gradient give more colours than 4 bits can index, which suits the 8-bit and
  // true-colour cases.
  run(std::string(kConvert) + " -size 3x40 gradient:red-blue PNG24:" + many);
  struct Case {
    const char* name;
    std::string source, options;
    int bits;
  };
  const std::vector<Case> cases = {
      {"24 bits", many, "-type TrueColor BMP3:", 24},
      {"32 bits with bit fields", many, "-type TrueColorAlpha BMP:", 32},
      {"8-bit palette", many, "-type Palette -compress None BMP3:", 8},
      {"4-bit palette", few, "-type Palette -compress None BMP3:", 4},
      {"1 bit", few, "-type Bilevel BMP3:", 1},
  };
  for (const Case& c : cases) {
    const std::string file = (dir / (std::string("pic") + std::to_string(c.bits) + ".bmp")).string();
    // The options end in a format prefix that must touch the file name, as in
    // "BMP3:/dir/pic24.bmp", so no space is added between them.
    run(std::string(kConvert) + " '" + c.source + "' " + c.options + file);
    const auto bytes = bytes_of(file);
    // 54 is the 14-byte file header plus the 40-byte info header. The check also guards the read
    // of byte 28 below.
    ASSERT_GT(bytes.size(), 54u) << c.name;
    // Byte 28 is the low byte of the bit count. Without this check a file written in another depth
    // could pass under the wrong case name.
    EXPECT_EQ(bytes[28], c.bits) << c.name << ": ImageMagick wrote another depth";
    plat::win::DecodedBitmap d;
    ASSERT_TRUE(plat::win::DecodeBmp(bytes.data(), bytes.size(), &d)) << c.name;
    int w = 0, h = 0;
    // If identify prints nothing, both sizes end up 0 and the comparisons below fail.
    std::istringstream(run(std::string(kIdentify) + " -format '%w %h' '" + file + "'")) >> w >> h;
    EXPECT_EQ(d.width, w) << c.name;
    EXPECT_EQ(d.height, h) << c.name;
    EXPECT_EQ(d.pixels, reference_pixels(file, w, h)) << c.name;
  }
}

TEST(ImageFilesPeer, MultiSizeIconsMatchImageMagick) {
  if (!have_imagemagick()) GTEST_SKIP() << "ImageMagick (convert, identify) is not installed";
  plat::testing::ScratchDir dir;
  const std::string src = (dir / "src.png").string(), ico = (dir / "multi.ico").string();
  run(std::string(kConvert) + " -size 48x48 gradient:yellow-navy -fill red -draw 'rectangle 4,4 20,20' PNG24:" + src);
  run(std::string(kConvert) + " '" + src + "' -define icon:auto-resize=48,32,16 " + ico);
  const auto bytes = bytes_of(ico);
  // The doubled backslash leaves "\n" for identify to interpret, which puts each frame's size on
  // its own line.
  std::istringstream sizes(run(std::string(kIdentify) + " -format '%w %h\\n' '" + ico + "'"));
  std::vector<int> sides;
  int w, h;
  while (sizes >> w >> h) sides.push_back(w);
  ASSERT_EQ(sides.size(), 3u);
  for (size_t frame = 0; frame < sides.size(); ++frame) {
    const int side = sides[frame];
    plat::win::IconPicture p;
    // Asking for the exact side of a stored frame means that its pixels can be compared without
    // any scaling.
    ASSERT_TRUE(plat::win::DecodeIco(bytes.data(), bytes.size(), side, side, &p)) << side;
    EXPECT_EQ(p.cx, side);
    EXPECT_EQ(p.cy, side);
    // The suffix, as in "multi.ico[0]", selects a single frame in the order identify listed them.
    EXPECT_EQ(p.pixels, reference_pixels(ico + "[" + std::to_string(frame) + "]", side, side)) << side;
  }
}

}  // namespace
