/*
 * Turns text cells into checked numbers, giving nullopt where no usable value can be read. The
 * parsers share one blank-skipping step and ignore whatever follows the number, so "12abc" reads
 * as 12. The version cell goes through the floating-point parser, and its result can then be cut
 * to a whole major number.
 */
#include "tab_read.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ambrel::detail {

namespace {
size_t skip_blanks(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' || t[i] == '\v' || t[i] == '\f'))
    ++i;
  return i;
}
}  // namespace

std::optional<int16_t> parse_hd(std::string_view text) {
  size_t i = skip_blanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so a long run cannot overflow value. 32768 itself must pass here
    // because "-32768" is valid; "+32768" is turned down by the range test below.
    if (value > 32768) return std::nullopt;
  }
  if (!any) return std::nullopt;
  if (negative) value = -value;
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) return std::nullopt;
  return static_cast<int16_t>(value);
}

std::optional<uint32_t> parse_lu(std::string_view text) {
  size_t i = skip_blanks(text);
  uint64_t value = 0;
  bool any = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    any = true;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  if (!any) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<double> parse_f(std::string_view text) {
  size_t i = skip_blanks(text);
  // from_chars accepts a leading minus but no plus, so one plus is stepped over by hand.
  if (i < text.size() && text[i] == '+') ++i;
  if (i < text.size() && text[i] == '+') return std::nullopt;
  double value = 0.0;
  auto r = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
  if (r.ec != std::errc()) return std::nullopt;
  return value;
}

double parse_version_cell(const CString& cell) {
  CString upper = cell;
  upper.MakeUpper();
  constexpr std::string_view kVersion = "VERSION";
  if (upper.view().substr(0, kVersion.size()) != kVersion) return 0.0;
  if (static_cast<size_t>(upper.GetLength()) <= kVersion.size() + 1) return 0.0;
  std::optional<double> v = parse_f(upper.view().substr(kVersion.size() + 1));
  // from_chars also reads "inf" and "nan", hence the isfinite test.
  return v && std::isfinite(*v) && *v > 0.0 ? *v : 0.0;
}

int32_t version_major(double version) {
  if (!(version > -2147483649.0 && version < 2147483648.0)) return -1;  // NaN and infinities too
  return static_cast<int32_t>(version);
}

}  // namespace ambrel::detail
