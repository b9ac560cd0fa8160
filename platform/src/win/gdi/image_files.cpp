// BMP and ICO readers with every length checked, and LoadImageA.
#include <plat/win/image_files.h>

#include "win/gdi/gdi_internal.h"

#include <plat/sys/path.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

using plat::win::DecodedBitmap;
using plat::win::IconPicture;

namespace {

// Turns BMP and ICO bytes into pixel lists and serves LoadImageA, which takes an image from a file
// or from a module's resources. A file is read whole into memory, then DecodeBmp or DecodeIco
// checks the container's headers and hands the pixel block to read_dib, which both share. The
// decoders write to the caller's output only after everything has succeeded. When g_fail_files is
// set, reading a file fails and LoadImageA reports it as not found.
std::atomic<bool> g_fail_files{false};
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixelBytes = 64ll * 1024 * 1024;
constexpr size_t kMaxFileBytes = 80u * 1024 * 1024;

// A bounds-checked little-endian view of a byte range.
struct Bytes {
  // Does not own the bytes. The reading methods do no checks themselves, so has() must cover a
  // range before it is read.
  const uint8_t* p;
  size_t n;
  // Subtracting instead of adding avoids wrap-around with huge offsets. With n = 100, off = 90 and
  // len = 20 the test is 20 <= 10, which fails.
  bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
  uint32_t u8(size_t off) const { return p[off]; }
  uint32_t u16(size_t off) const { return p[off] | (static_cast<uint32_t>(p[off + 1]) << 8); }
  uint32_t u32(size_t off) const { return u16(off) | (u16(off + 2) << 16); }
  int32_t i32(size_t off) const { return static_cast<int32_t>(u32(off)); }
  uint32_t be32(size_t off) const {
    return (static_cast<uint32_t>(p[off]) << 24) | (static_cast<uint32_t>(p[off + 1]) << 16) |
           (static_cast<uint32_t>(p[off + 2]) << 8) | p[off + 3];
  }
};

// Counts four bytes per pixel whatever the file's depth, because decoded pixels are COLORREFs.
// 4096 x 4096 is exactly at the limit. The side checks come first and keep the product small.
bool size_ok(int64_t w, int64_t h) { return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && w * h * 4 <= kMaxPixelBytes; }

// Position of the lowest set bit: 0xFF00 gives 8. A zero mask gives 0 instead of looping forever.
int mask_shift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}
// Stretches a field of the mask's width to 0..255. With mask 0x7C00 the largest value is 31, so 31
// becomes 255 and 16 becomes 16 * 255 / 31 = 131.
BYTE channel(uint32_t px, uint32_t mask) {
  if (!mask) return 0;
  const uint32_t v = (px & mask) >> mask_shift(mask);
  const uint32_t max = mask >> mask_shift(mask);
  return static_cast<BYTE>(max ? v * 255 / max : 0);
}

// Reads the pixel rows of a DIB whose info header starts at `info` (header size already checked):
// `rows` rows of `width`, from `bits`, bottom-up unless top_down.
bool read_dib(const Bytes& b, size_t info, size_t header_size, int64_t width, int64_t rows, bool top_down,
              size_t bits_off_or_zero, DecodedBitmap* out, size_t* end_of_bits) {
  // These fields lie within the first 40 bytes of the info header, which both callers have already
  // checked.
  const uint32_t planes = b.u16(info + 12), bits = b.u16(info + 14), compression = b.u32(info + 16);
  const uint32_t colors_used = b.u32(info + 32);
  if (planes != 1) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // Accepts uncompressed pixels, or explicit channel masks (3) at 32 bits; run-length and other
  // encodings are refused.
  if (compression != 0 && !(compression == 3 && bits == 32)) return false;
  if (!size_ok(width, rows)) return false;
  uint32_t rmask = 0xFF0000, gmask = 0xFF00, bmask = 0xFF;
  size_t after_header = info + header_size;
  if (compression == 3) {
    // Headers of 52 bytes or more contain the masks at offset 40. A shorter one is followed by
    // them, which moves the start of the pixel data by 12 bytes.
    const size_t masks = header_size >= 52 ? info + 40 : after_header;
    if (!b.has(masks, 12)) return false;
    rmask = b.u32(masks);
    gmask = b.u32(masks + 4);
    bmask = b.u32(masks + 8);
    if (header_size < 52) after_header += 12;
  }
  std::vector<COLORREF> palette;
  if (bits <= 8) {
    const uint32_t max_colors = 1u << bits;
    // Zero means a full table: 256 entries, or 1024 bytes, at 8 bits per pixel. A larger count
    // than the depth allows is refused.
    const uint32_t count = colors_used == 0 ? max_colors : colors_used;
    if (count > max_colors || !b.has(after_header, static_cast<size_t>(count) * 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t o = after_header + i * 4;
      // Entries are stored blue, green, red and a spare byte, while RGB takes red first.
      palette.push_back(RGB(static_cast<BYTE>(b.u8(o + 2)), static_cast<BYTE>(b.u8(o + 1)), static_cast<BYTE>(b.u8(o))));
    }
    after_header += static_cast<size_t>(count) * 4;
  }
  // DecodeBmp passes the offset from the file header. DecodeIco passes 0, meaning that the pixels
  // follow the header and palette directly.
  const size_t bits_off = bits_off_or_zero ? bits_off_or_zero : after_header;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
  // bytes.
  const size_t stride = static_cast<size_t>(((width * bits + 31) / 32) * 4);
  // This one check covers all rows, so the loops below read without further tests.
  if (!b.has(bits_off, stride * static_cast<size_t>(rows))) return false;
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(rows);
  out->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
  for (int64_t r = 0; r < rows; ++r) {
    const size_t row = bits_off + static_cast<size_t>(r) * stride;
    // In a bottom-up image of 3 rows, stored row 0 lands at y = 2.
    const int64_t y = top_down ? r : rows - 1 - r;
    COLORREF* dst = &out->pixels[static_cast<size_t>(y * width)];
    for (int64_t x = 0; x < width; ++x) {
      COLORREF c = 0;
      if (bits <= 8) {
        const size_t bit = static_cast<size_t>(x) * bits;
        const uint32_t byte = b.u8(row + bit / 8);
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so it is
        // in byte 1 with shift 8 - 4 - 4 = 0, the low half.
        const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A palette may be shorter than the depth allows; an index beyond it becomes black.
        c = index < palette.size() ? palette[index] : 0;
      } else if (bits == 24) {
        const size_t o = row + static_cast<size_t>(x) * 3;
        c = RGB(static_cast<BYTE>(b.u8(o + 2)), static_cast<BYTE>(b.u8(o + 1)), static_cast<BYTE>(b.u8(o)));
      } else {
        const uint32_t px = b.u32(row + static_cast<size_t>(x) * 4);
        c = RGB(channel(px, rmask), channel(px, gmask), channel(px, bmask));
      }
      dst[x] = c;
    }
  }
  // DecodeIco needs this position because an icon's mask follows its colour rows.
  if (end_of_bits) *end_of_bits = bits_off + stride * static_cast<size_t>(rows);
  return true;
}

bool read_file(const char* path, std::vector<uint8_t>* out) {
  if (!path || g_fail_files) return false;
  // File names are Windows paths, as for every file operation of the layer.
  const plat::MappedPath mapped = plat::map_path(path);
  if (mapped.error != 0) return false;
  FILE* f = std::fopen(mapped.path.c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before appending, so the buffer never grows past the limit. The loop leaves by break
    // so that the file is still closed.
    if (out->size() + n > kMaxFileBytes) {
      ok = false;
      break;
    }
    out->insert(out->end(), buf, buf + n);
  }
  std::fclose(f);
  return ok;
}

}  // namespace

namespace plat::win {

void FailImageFileReading(bool fail) { g_fail_files = fail; }

bool DecodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out) {
  const Bytes b{data, size};
  // Covers the 14-byte file header and the 4-byte size of the info header, which is read next.
  if (!data || !out || !b.has(0, 14 + 4) || b.u8(0) != 'B' || b.u8(1) != 'M') return false;
  const size_t bits_off = b.u32(10);
  const uint32_t header = b.u32(14);
  if ((header != 40 && header != 108 && header != 124) || !b.has(14, header)) return false;
  const int64_t width = b.i32(18), height = b.i32(22);
  if (height == INT32_MIN) return false;
  DecodedBitmap result;
  // Pixels may not start inside the headers. This also rules out an offset of zero, which read_dib
  // would take as "right after the palette".
  if (bits_off < 14 + header) return false;
  // A negative height marks a top-down image, so its sign becomes the flag and its absolute value
  // the row count.
  if (!read_dib(b, 14, header, width, std::llabs(height), height < 0, bits_off, &result, nullptr)) return false;
  *out = std::move(result);
  return true;
}

bool DecodeIco(const uint8_t* data, size_t size, int cx, int cy, IconPicture* out) {
  const Bytes b{data, size};
  if (!data || !out || !b.has(0, 6) || b.u16(0) != 0 || b.u16(2) != 1) return false;
  const uint32_t count = b.u16(4);
  // The whole directory of 16-byte entries is checked before the search. With at least one entry,
  // `best` is always set afterwards.
  if (count == 0 || !b.has(6, static_cast<size_t>(count) * 16)) return false;
  const int want_x = cx > 0 ? cx : 32, want_y = cy > 0 ? cy : 32;
  int best = -1;
  int64_t best_diff = 0, best_area = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = 6 + i * 16;
    // A side is stored in one byte, where 0 stands for 256.
    const int w = b.u8(e) ? static_cast<int>(b.u8(e)) : 256, h = b.u8(e + 1) ? static_cast<int>(b.u8(e + 1)) : 256;
    const int64_t diff = std::llabs(static_cast<int64_t>(w) - want_x) + std::llabs(static_cast<int64_t>(h) - want_y);
    if (best < 0 || diff < best_diff || (diff == best_diff && static_cast<int64_t>(w) * h > best_area)) {
      best = static_cast<int>(i);
      best_diff = diff;
      best_area = static_cast<int64_t>(w) * h;
    }
  }
  const size_t e = 6 + static_cast<size_t>(best) * 16;
  const size_t length = b.u32(e + 8), offset = b.u32(e + 12);
  if (!b.has(offset, length)) return false;
  // Offsets now count from the entry's start, and its length bounds every read, so decoding cannot
  // run into a neighbouring image.
  const Bytes img{data + offset, length};
  IconPicture p;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (img.has(0, 8) && std::equal(kPng, kPng + 8, img.p)) {
    if (!img.has(0, 24)) return false;
    // PNG stores its sides big-endian. Only the size is taken: the pixels are filled with the
    // placeholder colour and there is no mask.
    const int64_t w = img.be32(16), h = img.be32(20);
    if (!size_ok(w, h)) return false;
    p.cx = static_cast<int>(w);
    p.cy = static_cast<int>(h);
    p.pixels.assign(static_cast<size_t>(w * h), kPlaceholderColor);
  } else {
    if (!img.has(0, 40) || img.u32(0) != 40) return false;
    // The stored height counts the colour rows and the mask rows together, so 64 means a 32-row
    // icon. Odd, zero and negative heights cannot be split and are refused.
    const int64_t w = img.i32(4), doubled = img.i32(8);
    if (doubled <= 0 || doubled % 2 != 0) return false;
    const int64_t h = doubled / 2;
    DecodedBitmap colour;
    size_t end = 0;
    if (!read_dib(img, 0, 40, w, h, false, 0, &colour, &end)) return false;
    p.cx = colour.width;
    p.cy = colour.height;
    p.pixels = std::move(colour.pixels);
    // The mask has one bit per pixel and rows padded to four bytes: a width of 48 takes 8 bytes.
    const size_t mask_stride = static_cast<size_t>(((w + 31) / 32) * 4);
    // An entry whose data ends before a full mask still loads, with an empty mask.
    if (img.has(end, mask_stride * static_cast<size_t>(h))) {
      p.mask.assign(p.pixels.size(), 0);
      for (int64_t r = 0; r < h; ++r)
        for (int64_t x = 0; x < w; ++x) {
          const uint32_t byte = img.u8(end + static_cast<size_t>(r) * mask_stride + static_cast<size_t>(x / 8));
          // Mask rows are stored bottom-up like the colours, so they are flipped to line up with
          // p.pixels.
          p.mask[static_cast<size_t>((h - 1 - r) * w + x)] = static_cast<uint8_t>((byte >> (7 - x % 8)) & 1);
        }
    }
  }
  *out = ScalePicture(p, cx > 0 ? cx : p.cx, cy > 0 ? cy : p.cy);
  return true;
}

}  // namespace plat::win

ImageHandle LoadImageA(HINSTANCE inst, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
  ImageHandle none;
  if (cx < 0 || cy < 0 || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return none;
  }
  // Without this flag a zero side keeps its meaning of "the picture's own size" in the loaders
  // below.
  if (type == IMAGE_ICON && (flags & LR_DEFAULTSIZE)) {
    if (cx == 0) cx = 32;
    if (cy == 0) cy = 32;
  }
  if (flags & LR_LOADFROMFILE) {
    std::vector<uint8_t> bytes;
    if (!read_file(name, &bytes)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return none;
    }
    if (type == IMAGE_ICON) {
      IconPicture p;
      if (!plat::win::DecodeIco(bytes.data(), bytes.size(), cx, cy, &p)) {
        SetLastError(ERROR_INVALID_DATA);
        return none;
      }
      return ImageHandle{plat::win::CreateIconFromPicture(p).to_u32()};
    }
    DecodedBitmap d;
    if (!plat::win::DecodeBmp(bytes.data(), bytes.size(), &d)) {
      SetLastError(ERROR_INVALID_DATA);
      return none;
    }
    HBITMAP bm = plat::win::detail::make_bitmap(d.width, d.height, false, 0);
    // read_dib and make_bitmap have the same size limits, and the decoded list already has width *
    // height entries, so it can replace the fill as it is.
    if (auto data = plat::win::detail::bitmap_data(bm)) data->pixels = std::move(d.pixels);
    return ImageHandle{bm.to_u32()};
  }
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return none;
  }
  const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  // LR_SHARED matters only here: an icon read from a file is a new, unshared object on each call.
  if (type == IMAGE_ICON) return ImageHandle{plat::win::LoadResourceIcon(inst, id, cx, cy, (flags & LR_SHARED) != 0).to_u32()};
  return ImageHandle{LoadBitmapA(inst, name).to_u32()};
}
