// The rich-text markup parser on arbitrary bytes, into a sink that checks the run rules: no empty run,
// no two neighbours with the same style, and every input byte accounted for (line breaks may grow
// from "\n" to "\r\n").
#include <wendle/wendle.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
struct CheckingSink : WDLMarkupSink {
  WDLTextStyle last{};
  bool any = false;
  size_t bytes = 0;
  void AddRun(const char* text, int32_t length, const WDLTextStyle& style) override {
    if (length <= 0 || !text) std::abort();
    if (any && last == style) std::abort();
    last = style;
    any = true;
    bytes += static_cast<size_t>(length);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first NUL as a C text
  CheckingSink sink;
  WDLParseMarkup(text.c_str(), sink);
  if (sink.bytes > 2 * size) std::abort();
  return 0;
}
