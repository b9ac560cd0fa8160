// The BMP and ICO readers over arbitrary bytes. Input layout: byte 0 = the reader (even: BMP, odd: ICO),
// byte 1 = the asked icon side (mod 64), then the file. A decoded picture must have the size it reports.
#include <plat/win/image_files.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t* file = data + 2;
  const size_t n = size - 2;
  if (data[0] % 2 == 0) {
    plat::win::DecodedBitmap d;
    if (plat::win::DecodeBmp(file, n, &d) &&
        d.pixels.size() != static_cast<size_t>(d.width) * static_cast<size_t>(d.height))
      __builtin_trap();
  } else {
    const int side = data[1] % 64;
    plat::win::IconPicture p;
    if (plat::win::DecodeIco(file, n, side, side, &p)) {
      if (p.pixels.size() != static_cast<size_t>(p.cx) * static_cast<size_t>(p.cy)) __builtin_trap();
      if (!p.mask.empty() && p.mask.size() != p.pixels.size()) __builtin_trap();
      if (side > 0 && (p.cx != side || p.cy != side)) __builtin_trap();
    }
  }
  return 0;
}
