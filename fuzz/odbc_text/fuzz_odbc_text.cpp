// The layer's reading of driver text: UTF-8 in, Windows-1252 out, cut to the field's size. The first
// byte chooses the size; the result never exceeds it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <plat/odbc/database.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t max_bytes = data[0] == 0xFF ? 255 : data[0];
  std::string_view utf8(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text = plat::odbc::field_text_from_driver(utf8, max_bytes);
  if (text.size() > max_bytes) std::abort();
  return 0;
}
