// printf-style formatting into Windows-1252 text, and 32-bit number scanning.
//
// plat::format(fmt, args...) formats in the C locale whatever the process locale, with the length rules
// of the Windows runtime, where `long` is 32-bit:
//   %d %i %u %x %X %o %c   an integer of at most 32 bits (char, short, int, LONG, DWORD, bool, enums)
//   %ld %li %lu %lx %lX %lo  the same 32-bit values (LONG, DWORD); never the 64-bit C `long`
//   %hd %hu %hx ...         an integer of at most 32 bits, printed as its low 16 bits
//   %hhd %hhu ...           printed as its low 8 bits
//   %lld %llu %I64d %I64u %I64x ...   a 64-bit integer (LONGLONG, ULONGLONG, int64_t)
//   %I32d ...               a 32-bit integer;  %Id %zu %jd %td  a 64-bit integer (size_t here)
//   %f %e %E %g %G %a %A    float or double (l and L accepted); exponents as glibc prints them (1e+05)
//   %s %hs                  const char*, a CString, std::string or std::string_view (null prints "(null)")
//   %S %ls %ws              a const char16_t* (UTF-16), converted to 1252 ('?' where there is no byte)
//   %c %hc                  an integer, printed as one byte;  %C %lc  a UTF-16 unit, converted to 1252
//   %p                      any pointer, as upper-case hex digits zero-padded to the pointer width
//   %%                      a percent sign
// Flags '-', '+', ' ', '#', '0', width and precision (also '*', which takes an int argument) work as in
// printf. Signedness may differ between conversion and argument (a DWORD under %d prints as signed, as
// the Windows runtime does); the size may not.
//
// Every conversion is checked against its argument before anything is read: a 64-bit value under %d, a
// 32-bit value under %I64d, a number under %s, a text under %d, too few arguments, %n, positional
// arguments, an unknown conversion or a width or precision above 2^20 is a programming error and fails a
// PLAT_ASSERT in every build, never undefined behaviour. Extra arguments are ignored, as printf ignores them.
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace plat {

// One argument of a formatting call with what is needed to check it against its conversion.
struct FormatArg {
  enum class Kind : uint8_t { None, Integer, Floating, Text, WideText, Pointer };
  Kind kind = Kind::None;
  uint8_t size = 0;           // Integer: bytes of the argument's type (1, 2, 4 or 8)
  bool is_signed = false;     // Integer: the argument's type is signed
  uint64_t bits = 0;          // Integer: the value, sign-extended to 64 bits when signed
  double real = 0.0;          // Floating
  const void* ptr = nullptr;  // Text, WideText, Pointer
  size_t length = SIZE_MAX;   // Text: byte count, or SIZE_MAX for "up to the first NUL"
};

namespace detail {

template <class T>
FormatArg make_format_arg(const T& value) {
  using U = std::remove_cv_t<T>;
  FormatArg a;
  if constexpr (std::is_same_v<U, bool>) {
    a.kind = FormatArg::Kind::Integer;
    a.size = 1;
    a.bits = value ? 1 : 0;
  } else if constexpr (std::is_enum_v<U>) {
    return make_format_arg(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_integral_v<U>) {
    static_assert(sizeof(U) <= 8, "integer argument wider than 64 bits");
    a.kind = FormatArg::Kind::Integer;
    a.size = static_cast<uint8_t>(sizeof(U));
    a.is_signed = std::is_signed_v<U>;
    if constexpr (std::is_signed_v<U>) {
      a.bits = static_cast<uint64_t>(static_cast<int64_t>(value));
    } else {
      a.bits = static_cast<uint64_t>(value);
    }
  } else if constexpr (std::is_floating_point_v<U>) {
    a.kind = FormatArg::Kind::Floating;
    a.real = static_cast<double>(value);
  } else if constexpr (std::is_same_v<U, std::string>) {
    a.kind = FormatArg::Kind::Text;
    a.ptr = value.data();
    a.length = value.size();
  } else if constexpr (std::is_same_v<U, std::string_view>) {
    a.kind = FormatArg::Kind::Text;
    a.ptr = value.data();
    a.length = value.size();
  } else if constexpr (std::is_convertible_v<const U&, const char*>) {
    a.kind = FormatArg::Kind::Text;  // const char*, char arrays, CString, nullptr
    a.ptr = static_cast<const char*>(value);
  } else if constexpr (std::is_convertible_v<const U&, const unsigned char*>) {
    a.kind = FormatArg::Kind::Text;
    a.ptr = static_cast<const unsigned char*>(value);
  } else if constexpr (std::is_convertible_v<const U&, const char16_t*>) {
    a.kind = FormatArg::Kind::WideText;
    a.ptr = static_cast<const char16_t*>(value);
  } else if constexpr (std::is_array_v<U>) {
    a.kind = FormatArg::Kind::Pointer;
    a.ptr = static_cast<const void*>(value);
  } else if constexpr (std::is_pointer_v<U>) {
    a.kind = FormatArg::Kind::Pointer;
    a.ptr = reinterpret_cast<const void*>(value);
  } else {
    static_assert(!sizeof(U), "type cannot be formatted");
  }
  return a;
}

}  // namespace detail

// Formats with already collected arguments (the checked path every template call takes).
PLAT_API std::string vformat(const char* fmt, const FormatArg* args, size_t count);

// Formats from a C argument list, reading each argument by the type its conversion names (with the
// 32-bit `l` rule). Nothing can be checked here; prefer plat::format.
PLAT_API std::string vformat_va(const char* fmt, va_list ap);

template <class... Args>
std::string format(const char* fmt, const Args&... args) {
  const FormatArg list[] = {detail::make_format_arg(args)..., FormatArg{}};
  return vformat(fmt, list, sizeof...(Args));
}

// Result of scan_long32: the value saturated to the int32_t range, whether it was saturated, whether
// any digit was read, and how many bytes the number took (0 when there was no digit).
struct ScanLong32 {
  int32_t value = 0;
  bool overflow = false;
  bool any_digits = false;
  size_t consumed = 0;
};

// Reads optional blanks (space, \t, \n, \v, \f, \r), an optional sign and decimal digits, stopping at
// the first other byte. Never locale dependent; never reads past the view.
PLAT_API ScanLong32 scan_long32(std::string_view text);

// atol with a 32-bit result: scan_long32's value (0 for a null pointer or no digits).
PLAT_API int32_t atol32(const char* text);

}  // namespace plat
