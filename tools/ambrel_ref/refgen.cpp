/*
 * Builds the reference data in memory and returns it as byte strings, leaving file access to the
 * caller. down_version takes a tab-separated table through split, filter, reshape and join, one
 * row at a time. sample_filters fills filter objects and archives each into a memory file.
 * sample_images collects image names from a table and paints a disc for each new one. The two
 * image makers share writers that append to one string, so the order of their calls is the layout
 * of the file.
 */
#include "refgen.h"

#include <ambrel/qvl_filter.h>
#include <plat/mfc/archive.h>
#include <plat/sys/memfile.h>

#include <algorithm>
#include <set>
#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace ambrel_ref {

namespace {

// Empty fields are kept so that column numbers hold: "a", tab, tab, "b" gives three fields. An
// empty line gives one empty field, so the result always has a cols[0].
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

std::string join_tabs(const std::vector<std::string>& cols) {
  std::string s;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i) s += '\t';
    s += cols[i];
  }
  return s;
}

// std::stoul throws std::invalid_argument for an empty or non-numeric field, which ends the whole
// conversion.
uint32_t to_u32(const std::string& s) { return static_cast<uint32_t>(std::stoul(s)); }

}  // namespace

std::string down_version(const std::string& version11, int version) {
  if (version < 7 || version > 10) throw std::runtime_error("down_version: version must be 7 to 10");
  // The exact column count of each row written, title and KEY rows included: longer rows are cut
  // and shorter ones padded with empty fields.
  const size_t width = version == 7 ? 13 : version == 8 ? 14 : version == 9 ? 22 : 24;
  std::string out;
  std::istringstream in(version11);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted from 1 so that the title line is never taken for a type row, where its words would
    // make to_u32 throw.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cols = split_tabs(line);
    bool keep = true;
    // Comment and empty lines go out with their columns uncut; just the line ending is made CR LF.
    if (line.empty() || line[0] == ';') {
      out += line + "\r\n";
      continue;
    }
    if (cols[0] == "KEY") {
      // The KEY row is rebuilt from blanks: nothing of the old one survives but its first field,
      // and version 8 gets "VERSION 8.0" beside it.
      cols.assign(width, "");
      cols[0] = "KEY";
      cols[1] = "VERSION " + std::to_string(version) + ".0";
    } else if (number > 1 && cols.size() >= 26) {
      // Packs seven columns into one code, from the top: 2 bits, 3, 4, 7, 6, 6 and 4. Columns 15
      // to 18 of 0, 1, 1, 1 with columns 2 to 4 of 1, 0, 0 give 0x08810400. Nothing masks the
      // values, so each must fit its own width or it changes the field above.
      const uint32_t fc = (to_u32(cols[15]) << 30) | (to_u32(cols[16]) << 27) | (to_u32(cols[17]) << 23) |
                          (to_u32(cols[18]) << 16) | (to_u32(cols[2]) << 10) | (to_u32(cols[3]) << 4) | to_u32(cols[4]);
      // Before version 9 a type is its bare type code: only the legacy class's descendants fit.
      if (version < 9) keep = fc > 0x08810000u && (fc & 0xFFFF0000u) == 0x08810000u;
    }
    // Versions 9 and 10 drop no row. For 7 and 8 the row of the class 0x08810000 itself goes too,
    // as the test above is strict.
    if (!keep) continue;
    // The order matters. Padding first makes sure column 5 exists to be erased, and cutting last
    // lets old column 13 move into place 12 for version 7; cutting to 13 before the erase would
    // lose it.
    cols.resize(std::max(cols.size(), width));
    if (version == 7) cols.erase(cols.begin() + 5);
    cols.resize(width);
    out += join_tabs(cols) + "\r\n";
  }
  return out;
}

namespace {

// The filter is built from the codes it hides, not those it shows. The caller owns the returned
// object; sample_filters deletes it once stored.
CQVLTypeFilter* make_filter(const char* name, const char* description, std::initializer_list<uint32_t> hidden) {
  auto* f = new CQVLTypeFilter;
  CDWordArray codes;
  for (uint32_t c : hidden) codes.Add(c);
  f->CreateFromExclusionArray(codes);
  f->m_strName = name;
  f->m_strDescription = description;
  return f;
}

// A bare store holds just what Serialize writes; WriteObject also records the object's class ahead
// of that body, so a reader must know which form it has.
std::string store(CQVLTypeFilter& filter, bool bare) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    if (bare)
      filter.Serialize(ar);
    else
      ar.WriteObject(&filter);
    // The archive buffers its output, so it must be closed before the file's length is taken or
    // the tail could be missing.
    ar.Close();
  }
  std::string bytes(file.GetLength(), '\0');
  // Storing leaves the position at the end of the file, where Read would find nothing.
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

}  // namespace

std::vector<FileBytes> sample_filters() {
  // The class 0x0881 with 1 to 5 in bits 10 to 15, the bits down_version fills from column 2. Each
  // sample filter hides four of these and leaves its own subject visible.
  constexpr uint32_t kFood = 0x08810400u, kLodging = 0x08810800u, kShopping = 0x08810C00u,
                     kEntertainment = 0x08811000u, kAuto = 0x08811400u;
  std::vector<FileBytes> files;
  struct Spec {
    const char* file;
    const char* name;
    const char* description;
    std::initializer_list<uint32_t> hidden;
    bool bare;
  };
  // \xE9 is the e-acute of Windows-1252. The escape ends there because the "s" after it is no
  // hexadecimal digit.
  const Spec specs[] = {
      {"Food.df2", "Food.df2", "Restaurants, caf\xE9s and bars", {kLodging, kShopping, kEntertainment, kAuto}, false},
      {"Lodging.df2", "Lodging.df2", "Hotels and campgrounds", {kFood, kShopping, kEntertainment, kAuto}, false},
      {"Fuel.dft", "Fuel", "Gas stations and repair shops", {kFood, kLodging, kShopping, kEntertainment}, true},
  };
  for (const Spec& s : specs) {
    CQVLTypeFilter* f = make_filter(s.name, s.description, s.hidden);
    files.push_back({s.file, store(*f, s.bare)});
    delete f;
  }
  return files;
}

namespace {

constexpr int kSide = 16;

// Low byte first, as BMP and ICO files need: 0x1234 is appended as 34 12. put32 builds on this,
// low half first.
void put16(std::string& b, uint32_t v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The standard 16-colour palette, as the blue, green, red bytes of a BMP palette.
void put_palette(std::string& b) {
  // Rows are red, green, blue here and are turned round below. The drawing code relies on two
  // places: index 0 is the black rim and 15 the bitmap's white ground.
  static const uint8_t rgb[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                     {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (const auto& c : rgb) {
    b += static_cast<char>(c[2]);
    b += static_cast<char>(c[1]);
    b += static_cast<char>(c[0]);
    b += '\0';
  }
}

// Palette index of pixel (x, y), top row 0: inside the disc the colour, on its rim black, outside -1.
int disc(int x, int y, int colour) {
  const int dx = 2 * x - 15, dy = 2 * y - 15;  // doubled offsets from the centre (7.5, 7.5)
  const int d2 = dx * dx + dy * dy;
  // The limits are 225 and 144. In row 7, pixel 0 has offsets -15 and -1, so 226 and outside;
  // pixel 1 has 170, the rim; pixel 2 has 122, the colour.
  if (d2 > 15 * 15) return -1;
  return d2 > 12 * 12 ? 0 : colour;
}

// The 40-byte BITMAPINFOHEADER: one plane, 4 bits a pixel, no compression, 16 palette entries. A
// positive `height` means bottom row first, the order put_pixels uses.
void put_info_header(std::string& b, int height, uint32_t image_bytes) {
  put32(b, 40);
  put32(b, kSide);
  put32(b, static_cast<uint32_t>(height));
  put16(b, 1);
  put16(b, 4);
  put32(b, 0);
  put32(b, image_bytes);
  put32(b, 0);
  put32(b, 0);
  put32(b, 16);
  put32(b, 0);
}

// 4-bit rows, bottom row first (8 bytes a row); `ground` for pixels outside the disc.
void put_pixels(std::string& b, int colour, int ground) {
  for (int y = kSide - 1; y >= 0; --y)
    for (int x = 0; x < kSide; x += 2) {
      // The left pixel takes the high four bits. The -1 for outside must become `ground` before
      // the shift, or its set bits would spoil both pixels. Eight bytes a row is a multiple of 4,
      // so no padding is due.
      const int a = disc(x, y, colour), c = disc(x + 1, y, colour);
      b += static_cast<char>(((a < 0 ? ground : a) << 4) | (c < 0 ? ground : c));
    }
}

int checked_colour(int colour) {
  // 0 would make the disc as black as its rim, and more than 15 doesn't fit the 4-bit pixel.
  if (colour < 1 || colour > 15) throw std::runtime_error("image colour must be 1 to 15");
  return colour;
}

}  // namespace

std::string small_icon(int colour) {
  checked_colour(colour);
  // 128 bytes of pixels and 64 of mask, so the image is 40 + 64 + 128 + 64 = 296 bytes.
  const uint32_t xor_bytes = kSide * kSide / 2, and_bytes = kSide * 4;
  const uint32_t bytes = 40 + 64 + xor_bytes + and_bytes;
  std::string b;
  put16(b, 0);  // ICONDIR
  put16(b, 1);
  put16(b, 1);
  b += static_cast<char>(kSide);  // the entry
  b += static_cast<char>(kSide);
  b += static_cast<char>(16);
  b += '\0';
  put16(b, 1);
  put16(b, 4);
  put32(b, bytes);
  // The image starts after the 6-byte directory and its one 16-byte entry.
  put32(b, 22);
  // An icon's header counts the rows of the colour image and of the mask together, hence 32 for 16
  // visible rows.
  put_info_header(b, 2 * kSide, xor_bytes + and_bytes);
  put_palette(b);
  // The ground must be black: where the mask bit is 1 the colour is XORed with the screen, and
  // black leaves the screen as it is.
  put_pixels(b, colour, 0);
  for (int y = kSide - 1; y >= 0; --y) {  // AND mask: 1 outside the disc; rows of 4 bytes
    // Bit 15 is the leftmost pixel and the high byte goes out first. Row 7 is outside at both
    // ends, so it gives 0x8001, written 80 01 00 00.
    uint32_t bits = 0;
    for (int x = 0; x < kSide; ++x)
      if (disc(x, y, colour) < 0) bits |= 0x8000u >> x;
    b += static_cast<char>(bits >> 8);
    b += static_cast<char>(bits & 0xFF);
    b += std::string(2, '\0');
  }
  return b;
}

std::string small_bitmap(int colour) {
  checked_colour(colour);
  const uint32_t pixel_bytes = kSide * kSide / 2;
  std::string b = "BM";
  // File size 14 + 40 + 64 + 128 = 246; the pixels begin at byte 118.
  put32(b, 14 + 40 + 64 + pixel_bytes);
  put32(b, 0);
  put32(b, 14 + 40 + 64);
  put_info_header(b, kSide, pixel_bytes);
  put_palette(b);
  put_pixels(b, colour, 15);
  return b;
}

std::vector<FileBytes> sample_images(const std::string& table) {
  std::vector<FileBytes> out;
  std::set<std::string> seen;
  std::istringstream in(table);
  std::string line;
  int next = 0;
  // `title` is cleared in the loop's step, which `continue` also runs, so exactly the first line
  // is skipped.
  for (bool title = true; std::getline(in, line); title = false) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (title || line.empty() || line[0] == ';') continue;  // the title row names columns, not files
    const std::vector<std::string> cols = split_tabs(line);
    std::string key = cols[0];
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char ch) { return std::toupper(ch); });
    if (key == "KEY") continue;
    for (size_t c : {size_t{11}, size_t{19}, size_t{25}}) {
      if (c >= cols.size()) continue;
      const std::string& name = cols[c];
      // Rooted names and names with a colon, such as "C:\a.ico", are passed over, because the
      // caller joins each name to its own folder.
      if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos) continue;
      if (!seen.insert(name).second) continue;
      // The counter moves for new names only, so a repeated name doesn't shift later colours; the
      // fifteenth image gets colour 1 again.
      const int colour = 1 + (next++ % 14);  // 1 to 14: never the white ground
      // The last four characters decide, in any case: "A.ICO" is an icon, and a name shorter than
      // four becomes a bitmap.
      std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
      out.push_back({name, ext == ".ico" ? small_icon(colour) : small_bitmap(colour)});
    }
  }
  return out;
}

}  // namespace ambrel_ref
