// Conversions between Windows-1252 (the build's one ANSI code page), UTF-16 and UTF-8.
//
// 1252 -> UTF-16: bytes 0x00-0x7F and 0xA0-0xFF map to the same code points, 0x80-0x9F by the
// Windows-1252 table, and the five bytes that table leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) to
// U+0081, U+008D, U+008F, U+0090 and U+009D, so that every byte survives a round trip.
// UTF-16 -> 1252: a code point without a 1252 byte becomes '?', once per code point: one '?' for a
// surrogate pair and one for a lone surrogate. No "best fit" substitutes (U+0100 is '?', not 'A').
// UTF-8 -> 1252: as UTF-16 -> 1252; each invalid UTF-8 sequence (a stray continuation byte, an overlong
// form, an encoded surrogate, a value above U+10FFFF, a sequence cut short) becomes one '?', taking the
// longest prefix that could have begun a valid sequence (at least one byte).
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <string>
#include <string_view>

// Code page identifiers accepted by the conversion functions: CP_ACP, CP_THREAD_ACP and 1252 all mean
// Windows-1252; any other code page is refused with ERROR_INVALID_PARAMETER.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_MACCP = 2;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;

inline constexpr DWORD MB_PRECOMPOSED = 0x00000001;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
inline constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// The ANSI code page: 1252.
PLAT_API UINT GetACP();

// 1252 bytes to UTF-16. src_len -1 converts up to and including the NUL. With dst_len 0 it returns the
// number of UTF-16 units needed (dst may be null). Returns 0 with last error ERROR_INVALID_PARAMETER for
// a null source, a zero or negative length other than -1, a negative dst_len, or another code page, and
// ERROR_INSUFFICIENT_BUFFER when dst_len is too small (the buffer is then left untouched). Every byte
// maps, so MB_ERR_INVALID_CHARS never fails; the flags are otherwise ignored.
PLAT_API int MultiByteToWideChar(UINT code_page, DWORD flags, const char* src, int src_len, char16_t* dst,
                                 int dst_len);

// UTF-16 to 1252 bytes, the length rules as MultiByteToWideChar. A code point without a 1252 byte
// becomes *default_char (when given) or '?', and *used_default_char (when given) says whether that
// happened.
PLAT_API int WideCharToMultiByte(UINT code_page, DWORD flags, const char16_t* src, int src_len, char* dst,
                                 int dst_len, const char* default_char, BOOL* used_default_char);

namespace plat {

// The code point of one 1252 byte.
PLAT_API char16_t cp1252_to_unicode(unsigned char byte);

// The 1252 byte of a code point, or -1 when it has none.
PLAT_API int unicode_to_cp1252(char32_t code_point);

PLAT_API std::u16string cp1252_to_utf16(std::string_view text);
PLAT_API std::string utf16_to_cp1252(std::u16string_view text);
PLAT_API std::string cp1252_to_utf8(std::string_view text);
PLAT_API std::string utf8_to_cp1252(std::string_view text);

// Between UTF-8 and UTF-16 directly (the edges that carry wide text): invalid input becomes U+FFFD,
// one per invalid sequence or lone surrogate.
PLAT_API std::u16string utf8_to_utf16(std::string_view text);
PLAT_API std::string utf16_to_utf8(std::u16string_view text);

// The length of a NUL-terminated UTF-16 text (0 for null).
PLAT_API size_t wide_length(const char16_t* text);

}  // namespace plat
