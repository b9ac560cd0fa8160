// Text utilities shared by the protocol handlers (byte strings terminated by 0, Windows-1252).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gps {

// Writes at most (outSize − 1) / 2 bytes as "%02X" pairs and a terminator; answers the text length.
int FormatHexText(const uint8_t* bytes, size_t count, char* out, size_t outSize);
// Formats into out (at most outSize − 1 characters and a terminator, and at most 1,024); the length.
int FormatText(char* out, size_t outSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Copies n bytes and writes a terminator at out[n].
void CopyBounded(char* out, const char* in, size_t n);
// First position of c in the text, or nullptr; an empty text gives nullptr.
const char* FindChar(const char* text, char c);
// The leading decimal digits (no sign, no blanks); saturates at the maximum. 0 when none.
uint32_t ParseUnsigned(const char* text);
// The same within at most n bytes.
uint32_t ParseUnsignedN(const char* text, size_t n);
// Blanks, an optional sign, digits, an optional "." and digits; no exponent; accumulated in double.
double ParseDecimal(const char* text);
void TrimTrailingBlanks(char* text);
int TextEquals(const char* a, const char* b);
inline bool IsBlank(char c) { return c == ' '; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace gps
