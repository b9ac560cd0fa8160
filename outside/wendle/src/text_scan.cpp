/*
 * Compares ASCII text without regard to case, trims blanks and reads unsigned decimals from the
 * front of a view, byte by byte and untouched by the locale. Nothing is copied: a trimmed view
 * still points into the caller's text. The number reader returns how many bytes it took, and the
 * caller decides what may follow them.
 */
#include "text_scan.h"

#include <charconv>
#include <limits>

namespace wendle::detail {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The shape is checked by hand first and only those i bytes go to std::from_chars, so the "inf"
// and "nan" it would accept never reach it. With allowExponent, "12.5e3m" gives 12500 and returns
// 6.
size_t ScanUnsignedDecimal(std::string_view s, bool allowExponent, double* value) {
  size_t i = 0;
  size_t intDigits = 0;
  size_t fracDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && IsDigit(s[j])) ++j, ++fracDigits;
    if (intDigits == 0 && fracDigits == 0) return 0;
    i = j;
  }
  if (intDigits == 0 && fracDigits == 0) return 0;
  if (allowExponent && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && IsDigit(s[j])) ++j, ++expDigits;
    if (expDigits > 0) i = j;  // "3e" leaves the "e" for the caller to refuse or read as a unit
  }
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + i, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the sign of the exponent tells which.
    bool tiny = false;
    for (size_t k = 0; k < i; ++k)
      if ((s[k] == 'e' || s[k] == 'E') && k + 1 < i && s[k + 1] == '-') tiny = true;
    // "1e-400" reads as 0 and "1e400" as infinity; both still count as numbers read.
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (r.ec != std::errc() || r.ptr != s.data() + i) {
    return 0;
  }
  if (value) *value = v;
  return i;
}

}  // namespace wendle::detail
