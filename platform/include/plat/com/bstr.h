// BSTR: length-prefixed UTF-16 text.
//
// A BSTR points at its first char16_t; the 4 bytes before it hold the length in bytes, and a NUL
// char16_t follows the last character (the text may hold NULs of its own: the prefix gives the length).
// A null BSTR is the empty string everywhere. Whoever receives a BSTR through an out-parameter owns it
// and frees it with SysFreeString.
//
// Bstr owns one BSTR. Narrow text goes in and out as Windows-1252 (the build's ANSI code page):
// 0x80 <-> U+20AC, the bytes 1252 leaves undefined (0x81 ...) <-> U+0081 ..., a character without a
// 1252 byte -> '?'. A failed allocation throws _com_error(E_OUTOFMEMORY).
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>
#include <plat/com/error.h>
#include <plat/mfc/cstring.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

using BSTR = char16_t*;

// A copy of the NUL-terminated text (null -> null).
PLAT_API BSTR SysAllocString(const char16_t* text);
// `length` characters copied from text, or zeroed when text is null. Null on allocation failure.
PLAT_API BSTR SysAllocStringLen(const char16_t* text, UINT length);
// `length` bytes (an odd count is allowed, as on Windows).
PLAT_API BSTR SysAllocStringByteLen(const char* bytes, UINT length);
PLAT_API void SysFreeString(BSTR text);
PLAT_API UINT SysStringLen(BSTR text);
PLAT_API UINT SysStringByteLen(BSTR text);

namespace plat {

// A new BSTR of the 1252 text (null on allocation failure).
PLAT_API BSTR bstr_from_cp1252(std::string_view text);
// The 1252 text of a BSTR (null -> "").
PLAT_API std::string bstr_to_cp1252(BSTR text);
PLAT_API std::u16string_view bstr_view(BSTR text);

namespace com_testing {
// The next n BSTR allocations fail (as if memory ran out); 0 stops it.
PLAT_API void fail_next_bstr_allocations(uint32_t n);
}  // namespace com_testing

}  // namespace plat

class PLAT_API Bstr {
 public:
  Bstr() noexcept = default;
  // From 1252 text; null is the empty string (a null BSTR).
  Bstr(const char* text);  // NOLINT: implicit like the Windows wrapper
  Bstr(const CString& text);  // NOLINT
  Bstr(std::string_view text);  // NOLINT
  Bstr(const char16_t* text);   // NOLINT
  Bstr(std::u16string_view text);  // NOLINT
  Bstr(const Bstr& o);
  Bstr(Bstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Bstr& operator=(const Bstr& o);
  Bstr& operator=(Bstr&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~Bstr();

  BSTR get() const noexcept { return s_; }
  operator BSTR() const noexcept { return s_; }  // NOLINT: passed straight to interface methods
  UINT Length() const noexcept { return SysStringLen(s_); }
  bool empty() const noexcept { return Length() == 0; }
  std::u16string_view view() const noexcept { return plat::bstr_view(s_); }

  // The text in 1252.
  CString ToCString() const;
  std::string ToString() const { return plat::bstr_to_cp1252(s_); }

  Bstr& Append(const Bstr& more);
  Bstr& Append(std::u16string_view more);
  // Takes over a BSTR (frees what it held).
  void Attach(BSTR s) noexcept;
  BSTR Detach() noexcept { return std::exchange(s_, nullptr); }
  // A new BSTR with the same text, for an out-parameter (null stays null).
  BSTR Copy() const;
  // Frees what it holds and answers the address for an out-parameter.
  BSTR* put() noexcept;

  friend bool operator==(const Bstr& a, const Bstr& b) noexcept { return a.view() == b.view(); }
  friend bool operator<(const Bstr& a, const Bstr& b) noexcept { return a.view() < b.view(); }

 private:
  BSTR s_ = nullptr;
};
