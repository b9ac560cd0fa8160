// Small byte scanners shared by the parsers of this library: blanks, ASCII case, decimal numbers read
// in the C locale whatever the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wendle::detail {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII case-insensitive equality.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Blanks and tabs removed from both ends.
std::string_view TrimBlanks(std::string_view s);

// Reads an unsigned decimal number at the start of `s`: digits with an optional "." and fraction digits,
// or "." and at least one digit; with `allowExponent` also "e" or "E", an optional sign and digits.
// Returns the number of bytes read (0 when no number starts there) and the value (which may be
// infinite when the text overflows). No sign, no blanks, no hex, no "inf" or "nan".
size_t ScanUnsignedDecimal(std::string_view s, bool allowExponent, double* value);

}  // namespace wendle::detail
