#include <plat/base/winerror.h>
#include <plat/text/codepage.h>

#include <cstring>

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Code points of bytes 0x80-0x9F. The five bytes the Windows-1252 table leaves undefined keep the C1
// control of the same value, so that every byte converts to UTF-16 and back unchanged.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98-0x9F
};

// Decodes one code point from UTF-8 at text[i], advancing i past it; answers kInvalid for an invalid
// sequence, after consuming its maximal prefix that could start a valid sequence (at least one byte).
char32_t decode_utf8(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return kInvalid;  // continuation byte, C0, C1, F5-FF
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return kInvalid;
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < lo || b > hi) return kInvalid;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

// Decodes one code point from UTF-16 at text[i]; a lone surrogate answers kInvalid.
char32_t decode_utf16(std::u16string_view text, size_t& i) {
  const char16_t u = text[i++];
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    const char16_t v = text[i++];
    return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00);
  }
  return kInvalid;
}

char16_t byte_to_unicode(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHighTable[byte - 0x80] : static_cast<char16_t>(byte);
}

char32_t decode_cp1252(std::string_view text, size_t& i) {
  return byte_to_unicode(static_cast<unsigned char>(text[i++]));
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp == kInvalid) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void append_utf16(std::u16string& out, char32_t cp) {
  if (cp == kInvalid) cp = 0xFFFD;
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

void append_cp1252(std::string& out, char32_t cp) {
  const int b = cp == kInvalid ? -1 : plat::unicode_to_cp1252(cp);
  out += b < 0 ? '?' : static_cast<char>(b);
}

// Decodes `text` code point by code point and appends each to the result.
template <class Out, class In>
Out transcode(In text, char32_t (*decode)(In, size_t&), void (*append)(Out&, char32_t)) {
  Out out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) append(out, decode(text, i));
  return out;
}

bool is_ansi_code_page(UINT code_page) {
  return code_page == CP_ACP || code_page == CP_THREAD_ACP || code_page == 1252;
}

}  // namespace

namespace plat {

char16_t cp1252_to_unicode(unsigned char byte) { return byte_to_unicode(byte); }

int unicode_to_cp1252(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) return static_cast<int>(code_point);
  for (int k = 0; k < 32; ++k) {
    if (kHighTable[k] == code_point) return 0x80 + k;
  }
  return -1;
}

std::u16string cp1252_to_utf16(std::string_view text) { return transcode(text, decode_cp1252, append_utf16); }
std::string utf16_to_cp1252(std::u16string_view text) {
  // Units that are their own Windows-1252 byte (below 0x80, 0xA0-0xFF) are copied as they stand; the
  // rest, from the first other unit on, go code point by code point.
  std::string out(text.size(), '\0');
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0x100 || (u >= 0x80 && u < 0xA0)) break;
    out[i] = static_cast<char>(u);
  }
  if (i == text.size()) return out;
  out.resize(i);
  while (i < text.size()) append_cp1252(out, decode_utf16(text, i));
  return out;
}
std::string cp1252_to_utf8(std::string_view text) { return transcode(text, decode_cp1252, append_utf8); }
std::string utf8_to_cp1252(std::string_view text) { return transcode(text, decode_utf8, append_cp1252); }
std::u16string utf8_to_utf16(std::string_view text) { return transcode(text, decode_utf8, append_utf16); }
std::string utf16_to_utf8(std::u16string_view text) { return transcode(text, decode_utf16, append_utf8); }

size_t wide_length(const char16_t* text) {
  if (text == nullptr) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace plat

UINT GetACP() { return 1252; }

int MultiByteToWideChar(UINT code_page, DWORD /*flags*/, const char* src, int src_len, char16_t* dst,
                        int dst_len) {
  if (!is_ansi_code_page(code_page) || src == nullptr || src_len == 0 || src_len < -1 || dst_len < 0 ||
      (dst_len > 0 && dst == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = src_len == -1 ? std::strlen(src) + 1 : static_cast<size_t>(src_len);
  if (dst_len == 0) return static_cast<int>(n);  // one unit per byte
  if (n > static_cast<size_t>(dst_len)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t k = 0; k < n; ++k) dst[k] = plat::cp1252_to_unicode(static_cast<unsigned char>(src[k]));
  return static_cast<int>(n);
}

int WideCharToMultiByte(UINT code_page, DWORD /*flags*/, const char16_t* src, int src_len, char* dst,
                        int dst_len, const char* default_char, BOOL* used_default_char) {
  if (!is_ansi_code_page(code_page) || src == nullptr || src_len == 0 || src_len < -1 || dst_len < 0 ||
      (dst_len > 0 && dst == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = src_len == -1 ? plat::wide_length(src) + 1 : static_cast<size_t>(src_len);
  const char fallback = default_char != nullptr ? *default_char : '?';
  std::string out;
  out.reserve(n);
  bool used = false;
  const std::u16string_view text(src, n);
  for (size_t i = 0; i < n;) {
    const char32_t cp = decode_utf16(text, i);
    const int b = cp == kInvalid ? -1 : plat::unicode_to_cp1252(cp);
    if (b < 0) used = true;
    out += b < 0 ? fallback : static_cast<char>(b);
  }
  if (dst_len != 0) {
    if (out.size() > static_cast<size_t>(dst_len)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(dst, out.data(), out.size());
  }
  if (used_default_char != nullptr) *used_default_char = used ? TRUE : FALSE;
  return static_cast<int>(out.size());
}
