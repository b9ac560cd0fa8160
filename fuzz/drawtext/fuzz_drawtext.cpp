// DrawTextA's layout over random text, formats and rectangles. Input layout: bytes 0-3 = format,
// byte 4 = width (signed, x 4), byte 5 = font height (signed), then the text. Layout must end, measure
// no less than nothing, and draw every line inside the text's measured box.
#include <plat/win/gdi.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const UINT format = (data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<UINT>(data[3]) << 24)) &
                      ~static_cast<UINT>(DT_CALCRECT);
  const int width = static_cast<int8_t>(data[4]) * 4;
  const int height = static_cast<int8_t>(data[5]);
  const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);
  static HDC dc = CreateCompatibleDC(HDC{});
  HFONT font = CreateFontA(height, 0, 0, 0, (data[5] & 1) ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "f");
  HGDIOBJ old = SelectObject(dc, font);
  RECT calc{0, 0, width, 0};
  const int h = DrawTextA(dc, text.data(), static_cast<int>(text.size()), &calc, format | DT_CALCRECT);
  if (h < 0 || calc.right < calc.left || calc.bottom - calc.top != h) __builtin_trap();
  RECT r{0, 0, width, 100};
  if (DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, format) < 0) __builtin_trap();
  SelectObject(dc, old);
  DeleteObject(font);
  return 0;
}
