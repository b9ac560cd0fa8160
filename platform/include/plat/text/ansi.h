// Case, comparison and collation of Windows-1252 text.
//
// Case (CharUpperA/CharLowerA, CString::MakeUpper/MakeLower): a-z <-> A-Z; 0xE0-0xFE <-> 0xC0-0xDE except
// 0xF7 (division sign) and 0xD7 (multiplication sign); 0x9A <-> 0x8A (s/S caron), 0x9C <-> 0x8C (oe/OE),
// 0x9E <-> 0x8E (z/Z caron), 0xFF <-> 0x9F (y/Y diaeresis). Sharp s, micro sign and f with hook have no
// partner and stay as they are.
//
// Comparison: _mbscmp is unsigned byte order; _mbsicmp folds both sides to lower case and then compares
// bytes, so '_' (0x5F) sorts before the letters. 1252 is single-byte: lead-byte tests are always false.
//
// Collation (_mbscoll, _mbsicoll, CString::Collate/CollateNoCase): one fixed 256-entry table of weights
// (see ansi.cpp), compared level by level: primary (base letter whatever its accent or case; controls,
// then blanks, punctuation and symbols, then digits, then letters), secondary (accents and variants),
// tertiary (case, lower before upper). The case-insensitive forms use the first two levels. No byte is
// ignorable and nothing expands: a ligature or sharp s sorts as a letter of its own just after its first
// letter. Never the process locale, so a file sorted by one process is searched the same way by another.
//
// The comparison functions answer a negative value, 0 or a positive value; given a null pointer they
// answer _NLSCMPERROR and set errno to EINVAL, as the Windows runtime does after its parameter check.
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int _NLSCMPERROR = 0x7FFFFFFF;

// In place; a "pointer" whose value is below 0x10000 is one character in its low byte and the converted
// character comes back the same way, as the Windows functions do.
PLAT_API char* CharUpperA(char* text);
PLAT_API char* CharLowerA(char* text);
PLAT_API DWORD CharUpperBuffA(char* text, DWORD length);
PLAT_API DWORD CharLowerBuffA(char* text, DWORD length);
PLAT_API BOOL IsCharUpperA(char ch);
PLAT_API BOOL IsCharLowerA(char ch);
PLAT_API BOOL IsCharAlphaA(char ch);
PLAT_API BOOL IsCharAlphaNumericA(char ch);
PLAT_API BOOL IsDBCSLeadByte(BYTE byte);
PLAT_API BOOL IsDBCSLeadByteEx(UINT code_page, BYTE byte);

PLAT_API int _ismbblead(unsigned int byte);
PLAT_API int _ismbslead(const unsigned char* start, const unsigned char* position);
PLAT_API unsigned char* _mbsupr(unsigned char* text);
PLAT_API unsigned char* _mbslwr(unsigned char* text);

PLAT_API int _mbscmp(const unsigned char* a, const unsigned char* b);
PLAT_API int _mbsicmp(const unsigned char* a, const unsigned char* b);
PLAT_API int _mbsncmp(const unsigned char* a, const unsigned char* b, size_t count);
PLAT_API int _mbsnicmp(const unsigned char* a, const unsigned char* b, size_t count);
PLAT_API int _mbscoll(const unsigned char* a, const unsigned char* b);
PLAT_API int _mbsicoll(const unsigned char* a, const unsigned char* b);
PLAT_API int _mbsncoll(const unsigned char* a, const unsigned char* b, size_t count);
PLAT_API int _mbsnicoll(const unsigned char* a, const unsigned char* b, size_t count);

// The same with plain char pointers, which the modules' own code mostly holds.
inline const unsigned char* plat_as_uchar(const char* p) { return reinterpret_cast<const unsigned char*>(p); }
inline int _mbscmp(const char* a, const char* b) { return _mbscmp(plat_as_uchar(a), plat_as_uchar(b)); }
inline int _mbsicmp(const char* a, const char* b) { return _mbsicmp(plat_as_uchar(a), plat_as_uchar(b)); }
inline int _mbsncmp(const char* a, const char* b, size_t n) {
  return _mbsncmp(plat_as_uchar(a), plat_as_uchar(b), n);
}
inline int _mbsnicmp(const char* a, const char* b, size_t n) {
  return _mbsnicmp(plat_as_uchar(a), plat_as_uchar(b), n);
}
inline int _mbscoll(const char* a, const char* b) { return _mbscoll(plat_as_uchar(a), plat_as_uchar(b)); }
inline int _mbsicoll(const char* a, const char* b) { return _mbsicoll(plat_as_uchar(a), plat_as_uchar(b)); }
inline int _mbsncoll(const char* a, const char* b, size_t n) {
  return _mbsncoll(plat_as_uchar(a), plat_as_uchar(b), n);
}
inline int _mbsnicoll(const char* a, const char* b, size_t n) {
  return _mbsnicoll(plat_as_uchar(a), plat_as_uchar(b), n);
}

namespace plat {

PLAT_API unsigned char ansi_upper(unsigned char ch);
PLAT_API unsigned char ansi_lower(unsigned char ch);
PLAT_API bool ansi_is_upper(unsigned char ch);  // has a lower-case partner
PLAT_API bool ansi_is_lower(unsigned char ch);  // a letter that is not upper case (ß, µ and ƒ included)

// One byte's weights. Primary weights grow in sort order and leave room for later additions.
struct CollationWeight {
  uint16_t primary;
  uint8_t secondary;
  uint8_t tertiary;
};
PLAT_API CollationWeight collation_weight(unsigned char ch);

// Byte order; lower-case byte order; collation with three levels; collation without case. Lengths are
// the views' sizes (embedded NUL bytes included).
PLAT_API int compare_bytes(std::string_view a, std::string_view b);
PLAT_API int compare_no_case(std::string_view a, std::string_view b);
PLAT_API int collate(std::string_view a, std::string_view b);
PLAT_API int collate_no_case(std::string_view a, std::string_view b);

}  // namespace plat
