// Reading helpers shared by the ".tab" readers: checked number parsing with the reading rules of the
// C conversions the file formats name, and the "VERSION" cell.
#pragma once

#include <plat/mfc/cstring.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace ambrel::detail {

// "%hd": leading blanks, an optional sign, decimal digits, stop at the first other byte. No digit, or a
// value outside int16_t, is unreadable (never wrapped).
std::optional<int16_t> parse_hd(std::string_view text);
// "%lu" of a 32-bit value: leading blanks, decimal digits (no sign). No digit, a sign, or a value above
// 2^32 - 1 is unreadable.
std::optional<uint32_t> parse_lu(std::string_view text);
// "%f" in the C locale: leading blanks, then the longest number; no number is unreadable.
std::optional<double> parse_f(std::string_view text);
// The version of a key row's second cell: upper-cased, it must begin with "VERSION"; the text after it and
// one more character is read with parse_f. Nothing after that character means no version. Only a positive
// value counts (0 otherwise).
double parse_version_cell(const CString& cell);
// The whole-number part of a version read from a file (its major version), or -1 when the value is not a
// finite number within the 32-bit range.
int32_t version_major(double version);

}  // namespace ambrel::detail
