// Number grouping on arbitrary texts: a refused text comes back unchanged; an accepted one comes back
// with only commas added.
#include <wendle/wendle.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CString out;
  const BOOL ok = WendleFormatNumber(text.c_str(), out);
  std::string back = out.str();
  if (ok) {
    std::string stripped;
    for (char c : back)
      if (c != ',') stripped += c;
    back = stripped;
  }
  if (back != text.c_str()) std::abort();
  return 0;
}
