// Text utilities shared by the protocol handlers.
#include <gps/engine/text.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace gps {

// Formats, copies, compares and parses C strings for the protocol handlers without locale or
// exceptions. Formatters cut their output to the buffer and end it with a terminator, and parsers
// stop at the first character that does not fit. A null text is accepted except by CopyBounded,
// whose caller must supply n readable bytes and room for n + 1.
int FormatHexText(const uint8_t* bytes, size_t count, char* out, size_t outSize) {
  if (!out || outSize == 0) return 0;
  // One byte is kept for the terminator and pairs are never split: outSize 6 gives two pairs.
  size_t pairs = (outSize - 1) / 2;
  if (count < pairs) pairs = count;
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < pairs; ++i) {
    out[2 * i] = kHex[bytes[i] >> 4];
    out[2 * i + 1] = kHex[bytes[i] & 15];
  }
  out[2 * pairs] = '\0';
  return static_cast<int>(2 * pairs);
}

int FormatText(char* out, size_t outSize, const char* format, ...) {
  if (!out || outSize == 0) return 0;
  size_t limit = outSize < 1025 ? outSize : 1025;
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(out, limit, format, ap);
  va_end(ap);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // vsnprintf returns the length the whole text would have had, so a cut text reports what was
  // really stored, at most 1024.
  return static_cast<size_t>(n) < limit ? n : static_cast<int>(limit - 1);
}

void CopyBounded(char* out, const char* in, size_t n) {
  std::memcpy(out, in, n);
  out[n] = '\0';
}

const char* FindChar(const char* text, char c) {
  if (!text || !*text) return nullptr;
  return std::strchr(text, c);
}

uint32_t ParseUnsignedN(const char* text, size_t n) {
  if (!text) return 0;
  uint64_t v = 0;
  const uint64_t max = std::numeric_limits<uint32_t>::max();
  for (size_t i = 0; i < n && IsDigit(text[i]); ++i) {
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    // Clamping at each digit keeps v * 10 within 64 bits, so long numbers settle at 4294967295
    // instead of wrapping.
    if (v > max) v = max;
  }
  return static_cast<uint32_t>(v);
}

uint32_t ParseUnsigned(const char* text) { return ParseUnsignedN(text, std::numeric_limits<size_t>::max()); }

double ParseDecimal(const char* text) {
  if (!text) return 0.0;
  while (IsBlank(*text)) ++text;
  double sign = 1.0;
  if (*text == '+' || *text == '-') {
    if (*text == '-') sign = -1.0;
    ++text;
  }
  double v = 0.0;
  while (IsDigit(*text)) v = v * 10.0 + (*text++ - '0');
  if (*text == '.') {
    ++text;
    // Each further digit weighs a tenth of the one before: "12.25" is 12 + 0.2 + 0.05. Exponents
    // are not read, so "1e5" gives 1.
    double scale = 0.1;
    while (IsDigit(*text)) {
      v += (*text++ - '0') * scale;
      scale *= 0.1;
    }
  }
  return sign * v;
}

void TrimTrailingBlanks(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && IsBlank(text[n - 1])) text[--n] = '\0';
}

int TextEquals(const char* a, const char* b) {
  if (!a || !b) return 0;
  return std::strcmp(a, b) == 0 ? 1 : 0;
}

}  // namespace gps
