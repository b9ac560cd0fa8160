// The formatter reads the format once, conversion by conversion; each conversion asks its argument
// source for the argument it needs, checks what it got, and prints it through snprintf with an explicit
// 64-bit length (or by itself for texts, characters and pointers), in the C locale of this thread.
#include <locale.h>
#include <plat/base/assert.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

using plat::FormatArg;
using Kind = FormatArg::Kind;

// The length modifier of a conversion, reduced to what it means here.
enum class Width {
  Default,     // none, l, I32: a 32-bit integer (or a double, a narrow text or char)
  Short,       // h: an integer of at most 32 bits printed as 16 bits (a narrow text or char for s/c)
  Byte,        // hh: printed as 8 bits
  Wide64,      // ll, q, I64: a 64-bit integer
  Size,        // I, z, j, t: a pointer-sized integer
  Long,        // l: 32-bit integer, or UTF-16 text/char for s/c
  LongDouble,  // L
  WideText,    // w: UTF-16 text/char for s/c
};

// One parsed conversion. -1 in `width` or `precision` means "not given", which differs from 0:
// "%.0f" prints no decimals, while "%f" leaves the precision to snprintf.
struct Spec {
  std::string flags;  // any of "-+ #0"
  int width = -1;
  int precision = -1;
  Width length = Width::Default;
  char conv = 0;
};

// What a conversion needs.
enum class Need { Int32, Int64, Size, Double, Text, Wide, Pointer };

// The phrases finish the sentences that `take` builds in `run`, such as "the conversion needs a
// narrow text".
const char* need_name(Need n) {
  switch (n) {
    case Need::Int32:
      return "an integer of at most 32 bits";
    case Need::Int64:
      return "a 64-bit integer";
    case Need::Size:
      return "a pointer-sized integer";
    case Need::Double:
      return "a floating-point value";
    case Need::Text:
      return "a narrow text";
    case Need::Wide:
      return "a UTF-16 text";
    case Need::Pointer:
      return "a pointer";
  }
  return "?";
}

// Sizes are held in bytes, so an integer of size 4 is described as "32-bit integer".
std::string describe(const FormatArg& a) {
  switch (a.kind) {
    case Kind::None:
      return "missing";
    case Kind::Integer:
      return std::to_string(a.size * 8) + "-bit integer";
    case Kind::Floating:
      return "floating-point value";
    case Kind::Text:
      return "narrow text";
    case Kind::WideText:
      return "UTF-16 text";
    case Kind::Pointer:
      return "pointer";
  }
  return "?";
}

// Kind and size are checked, signedness is not: an unsigned 32-bit value passes for %d. Where
// size_t has 8 bytes, an 8-byte integer satisfies both Int64 and Size.
bool matches(Need need, const FormatArg& a) {
  switch (need) {
    case Need::Int32:
      return a.kind == Kind::Integer && a.size <= 4;
    case Need::Int64:
      return a.kind == Kind::Integer && a.size == 8;
    case Need::Size:
      return a.kind == Kind::Integer && a.size == sizeof(size_t);
    case Need::Double:
      return a.kind == Kind::Floating;
    case Need::Text:
      return a.kind == Kind::Text;
    case Need::Wide:
      return a.kind == Kind::WideText;
    case Need::Pointer:
      // Texts are accepted too, so %p can print the address of a string.
      return a.kind == Kind::Pointer || a.kind == Kind::Text || a.kind == Kind::WideText;
  }
  return false;
}

// Callers rely on this not returning: they have no recovery path after it, and the %n case in
// `run` has no break. A null `fmt` is allowed, because `run` reports a null format through here.
[[noreturn]] void format_error(const char* fmt, const std::string& what) {
  const std::string message = std::string("format \"") + (fmt ? fmt : "(null)") + "\": " + what;
  plat::assertion_failed("format conversion matches its argument", __FILE__, __LINE__, message.c_str());
}

// Hands out the arguments one by one.
class ArgSource {
 public:
  virtual ~ArgSource() = default;
  // `need` tells a source which C type to read; a source whose arguments carry their own kind can
  // ignore it. `run` checks the answer either way.
  virtual FormatArg next(Need need, bool long_double) = 0;
};

// Walks a caller-owned array, which must stay alive while the source is in use. Past the end it
// hands out an empty FormatArg instead of reading beyond the array.
class ListSource final : public ArgSource {
 public:
  ListSource(const FormatArg* args, size_t count) : m_args(args), m_count(count) {}
  FormatArg next(Need, bool) override { return m_index < m_count ? m_args[m_index++] : FormatArg{}; }

 private:
  const FormatArg* m_args;
  size_t m_count;
  size_t m_index = 0;
};

// Reads each argument as the type its conversion names; the caller answers for the match.
class VaSource final : public ArgSource {
 public:
  // Works on its own copy of the list, so the caller's `ap` is not advanced and remains the
  // caller's to end.
  explicit VaSource(va_list ap) { va_copy(m_ap, ap); }
  ~VaSource() override { va_end(m_ap); }
  // A memberwise copy of a va_list is not a valid copy, and both objects would call va_end on it.
  VaSource(const VaSource&) = delete;
  VaSource& operator=(const VaSource&) = delete;

  FormatArg next(Need need, bool long_double) override {
    switch (need) {
      case Need::Int32:
        // Variadic calls promote char and short to int, so one int read serves every integer of up
        // to 32 bits.
        return plat::detail::make_format_arg(va_arg(m_ap, int));
      case Need::Int64:
        return plat::detail::make_format_arg(va_arg(m_ap, long long));
      case Need::Size:
        return plat::detail::make_format_arg(va_arg(m_ap, size_t));
      case Need::Double:
        // A long double must be fetched as its own type or the later arguments would be read from
        // the wrong place. Only then is it narrowed to double.
        if (long_double) return plat::detail::make_format_arg(static_cast<double>(va_arg(m_ap, long double)));
        return plat::detail::make_format_arg(va_arg(m_ap, double));
      case Need::Text:
        return plat::detail::make_format_arg(va_arg(m_ap, const char*));
      case Need::Wide:
        return plat::detail::make_format_arg(va_arg(m_ap, const char16_t*));
      case Need::Pointer: {
        const void* p = va_arg(m_ap, const void*);
        return plat::detail::make_format_arg(p);
      }
    }
    return FormatArg{};
  }

 private:
  va_list m_ap;
};

// Switches this thread to the C locale for the duration of one formatting call, so that a process
// locale with a decimal comma never reaches the text.
class CLocaleScope {
 public:
  CLocaleScope() {
    // Created once per process on first use and kept. If newlocale fails, `m_previous` stays null,
    // the thread's locale is left alone and the destructor has nothing to restore.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    m_previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(nullptr);
  }
  ~CLocaleScope() {
    if (m_previous) uselocale(m_previous);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t m_previous = nullptr;
};

// Runs snprintf with one value, growing the buffer when needed.
template <class T>
void append_printf(std::string& out, const char* fmt, const std::string& spec, T value) {
  // `spec` must fit T exactly, as snprintf trusts it: the callers pair "ll" with 64-bit integers
  // and no modifier with floating-point values.
  char small[128];
  const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) format_error(fmt, "the conversion \"" + spec + "\" cannot be printed");
  // snprintf returns the length without the terminator, so at most 127 characters fit here.
  // "%200lld" returns 200 and takes the second pass with 201 bytes.
  if (static_cast<size_t>(n) < sizeof small) {
    out.append(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec.c_str(), value);
  out.append(big.data(), static_cast<size_t>(n));
}

// Rebuilds the conversion with `length` in place of the modifier that was parsed: flags "-", width
// 8, precision 3, length "ll" and conversion x give "%-8.3llx".
std::string printf_spec(const Spec& s, const char* length) {
  std::string r = "%" + s.flags;
  if (s.width >= 0) r += std::to_string(s.width);
  if (s.precision >= 0) r += "." + std::to_string(s.precision);
  r += length;
  r += s.conv;
  return r;
}

// Pads `text` to the width, on the left unless the '-' flag is given.
void append_padded(std::string& out, const Spec& s, std::string_view text) {
  // Width counts bytes of the result, and padding is done with spaces whatever other flags are
  // set. Text longer than the width is kept whole.
  const size_t width = s.width > 0 ? static_cast<size_t>(s.width) : 0;
  const size_t pad = width > text.size() ? width - text.size() : 0;
  const bool left = s.flags.find('-') != std::string::npos;
  if (!left) out.append(pad, ' ');
  out += text;
  if (left) out.append(pad, ' ');
}

// The largest width or precision accepted: far above any real use, far below a size that would
// exhaust memory.
constexpr long long kMaxWidth = 1 << 20;

// Expects a non-negative `v`, since only the upper bound is tested; callers turn negative '*'
// values into something else first.
int checked_width(const char* fmt, long long v) {
  if (v > kMaxWidth) format_error(fmt, "width or precision " + std::to_string(v) + " too large");
  return static_cast<int>(v);
}

// Reads a decimal number in a format (width or precision).
int read_number(const char* fmt, const char*& p) {
  // Checking after each digit keeps `v` at 1048576 or less before the next multiplication, so a
  // long run of digits cannot overflow. With no digits the result is 0, which makes "%.f" mean
  // precision 0.
  long long v = 0;
  while (*p >= '0' && *p <= '9') v = checked_width(fmt, v * 10 + (*p++ - '0'));
  return static_cast<int>(v);
}

// Longer modifiers are tried before their prefixes: "I64" before "I", "hh" before "h". The &&
// chain stops at the first mismatch, so a format ending after 'I' is not read past its terminator.
Width parse_length(const char*& p) {
  switch (*p) {
    case 'h':
      if (p[1] == 'h') {
        p += 2;
        return Width::Byte;
      }
      ++p;
      return Width::Short;
    case 'l':
      if (p[1] == 'l') {
        p += 2;
        return Width::Wide64;
      }
      ++p;
      return Width::Long;
    case 'q':
      ++p;
      return Width::Wide64;
    case 'L':
      ++p;
      return Width::LongDouble;
    case 'w':
      ++p;
      return Width::WideText;
    case 'z':
    case 'j':
    case 't':
      ++p;
      return Width::Size;
    case 'I':
      if (p[1] == '6' && p[2] == '4') {
        p += 3;
        return Width::Wide64;
      }
      if (p[1] == '3' && p[2] == '2') {
        p += 3;
        return Width::Default;
      }
      ++p;
      return Width::Size;
    default:
      return Width::Default;
  }
}

// Two uppercase digits per byte, zero-padded and without "0x": with 8-byte pointers, 0x1234
// becomes "0000000000001234" and null becomes sixteen zeros.
std::string hex_pointer(const void* p) {
  char buf[2 * sizeof(void*) + 1];
  std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(2 * sizeof(void*)),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buf;
}

// Copies literal text in stretches and parses each conversion in the fixed order flags, width,
// precision, length, letter. Arguments are taken in that same order, so "%*.*f" consumes width,
// precision and then the value.
std::string run(const char* fmt, ArgSource& source) {
  if (fmt == nullptr) format_error(fmt, "null format");
  CLocaleScope locale_scope;
  std::string out;
  int arg_number = 0;
  // Every argument goes through here, '*' widths included, so the numbers in error messages count
  // from 1 over all arguments taken.
  auto take = [&](Need need, bool long_double) {
    ++arg_number;
    FormatArg a = source.next(need, long_double);
    // Must precede the type check, which would otherwise report a missing argument as a mismatch.
    if (a.kind == Kind::None) {
      format_error(fmt,
                   "argument " + std::to_string(arg_number) + " is missing (" + need_name(need) + " needed)");
    }
    if (!matches(need, a)) {
      format_error(fmt, "argument " + std::to_string(arg_number) + " is a " + describe(a) +
                            ", the conversion needs " + need_name(need));
    }
    return a;
  };

  // There is no increment in the header: each path through the body has to move `p` forward
  // itself.
  for (const char* p = fmt; *p != 0;) {
    if (*p != '%') {
      const char* q = std::strchr(p, '%');
      const size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    ++p;
    // Only an immediate second '%' is an escape; "%5%" gets as far as the switch and is reported
    // as an unknown conversion.
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    Spec s;
    // strchr also finds the terminator of its set, so the test for 0 is what stops the loop at the
    // end of the format.
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) {
      if (s.flags.find(*p) == std::string::npos) s.flags += *p;
      ++p;
    }
    if (*p == '*') {
      ++p;
      const int w = static_cast<int>(static_cast<int32_t>(take(Need::Int32, false).bits));
      // As in C, a negative '*' width means left alignment: -5 acts like "%-5".
      if (w < 0 && s.flags.find('-') == std::string::npos) s.flags += '-';
      // Negated as long long because the smallest int has no positive int counterpart; 2147483648
      // is then rejected as too large.
      s.width = checked_width(fmt, w < 0 ? -static_cast<long long>(w) : w);
    } else if (*p >= '0' && *p <= '9') {
      s.width = read_number(fmt, p);
      // In "%1$s" the 1 has just been read as a width, and only the '$' after it reveals a
      // positional argument.
      if (*p == '$') format_error(fmt, "positional arguments are not supported");
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        ++p;
        const int v = static_cast<int>(static_cast<int32_t>(take(Need::Int32, false).bits));
        // A negative '*' precision counts as not given.
        s.precision = v < 0 ? -1 : checked_width(fmt, v);
      } else {
        s.precision = read_number(fmt, p);
      }
    }
    s.length = parse_length(p);
    s.conv = *p;
    // Tested before `p` advances, so formats such as "abc%" or "%5l" cannot carry the scan past
    // the terminator.
    if (s.conv == 0) format_error(fmt, "the format ends inside a conversion");
    ++p;

    switch (s.conv) {
      case 'd':
      case 'i':
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        const bool is_signed = s.conv == 'd' || s.conv == 'i';
        // Covers no modifier, h, hh and l. A %ld therefore takes an integer of at most 32 bits,
        // even where the platform's long has 64.
        Need need = Need::Int32;
        if (s.length == Width::Wide64) need = Need::Int64;
        if (s.length == Width::Size) need = Need::Size;
        if (s.length == Width::LongDouble || s.length == Width::WideText) {
          format_error(fmt, std::string("length modifier not allowed with %") + s.conv);
        }
        const FormatArg a = take(need, false);
        // The value is widened to long long below, so snprintf always gets "ll", whatever modifier
        // the format had.
        const std::string spec = printf_spec(s, "ll");
        if (is_signed) {
          long long v = static_cast<int64_t>(a.bits);
          // The narrowing steps run from wide to narrow and the last one that applies wins. Each
          // starts again from the raw bits: %hd with 65535 keeps 0xFFFF and prints -1.
          if (need == Need::Int32) v = static_cast<int32_t>(static_cast<uint32_t>(a.bits));
          if (s.length == Width::Short) v = static_cast<int16_t>(static_cast<uint16_t>(a.bits));
          if (s.length == Width::Byte) v = static_cast<int8_t>(static_cast<uint8_t>(a.bits));
          append_printf(out, fmt, spec, v);
        } else {
          unsigned long long v = a.bits;
          // Cuts off anything above 32 bits, so -1 printed with %x gives ffffffff rather than
          // sixteen digits. %hhu with 300 keeps the low byte and prints 44.
          if (need == Need::Int32) v = static_cast<uint32_t>(a.bits);
          if (s.length == Width::Short) v = static_cast<uint16_t>(a.bits);
          if (s.length == Width::Byte) v = static_cast<uint8_t>(a.bits);
          append_printf(out, fmt, spec, v);
        }
        break;
      }
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': {
        if (s.length != Width::Default && s.length != Width::Long && s.length != Width::LongDouble) {
          format_error(fmt, std::string("length modifier not allowed with %") + s.conv);
        }
        const FormatArg a = take(Need::Double, s.length == Width::LongDouble);
        // No 'L' is passed on, even for %Lf, because the value has already been reduced to double.
        append_printf(out, fmt, printf_spec(s, ""), a.real);
        break;
      }
      case 'c':
      case 'C': {
        const bool wide = s.conv == 'C' || s.length == Width::Long || s.length == Width::WideText;
        const FormatArg a = take(Need::Int32, false);
        char c = static_cast<char>(a.bits & 0xFF);
        if (wide) {
          // The result is a Windows-1252 byte, so U+20AC becomes 0x80. Units without a byte, and
          // either half of a surrogate pair, print as '?'.
          const int b = plat::unicode_to_cp1252(static_cast<char16_t>(a.bits & 0xFFFF));
          const bool surrogate = (a.bits & 0xF800) == 0xD800;
          c = (b < 0 || surrogate) ? '?' : static_cast<char>(b);
        }
        // The explicit length of 1 lets a zero character through as a real byte of the output.
        append_padded(out, s, std::string_view(&c, 1));
        break;
      }
      case 's':
      case 'S': {
        const bool wide = s.conv == 'S' || s.length == Width::Long || s.length == Width::WideText;
        const FormatArg a = take(wide ? Need::Wide : Need::Text, false);
        // Owns the converted bytes that `text` views, so it has to live until append_padded has
        // run.
        std::string wide_text;
        std::string_view text;
        if (a.ptr == nullptr) {
          text = "(null)";
        } else if (wide) {
          const auto* w = static_cast<const char16_t*>(a.ptr);
          // Conversion comes before the precision cut, so precision counts Windows-1252 bytes and
          // not UTF-16 units.
          wide_text = plat::utf16_to_cp1252(std::u16string_view(w, plat::wide_length(w)));
          text = wide_text;
        } else {
          const auto* t = static_cast<const char*>(a.ptr);
          // SIZE_MAX marks a zero-terminated text. It is measured in full before the precision
          // applies, so the terminator is needed even with "%.3s". With a known length the text
          // may contain zeros.
          text = a.length == SIZE_MAX ? std::string_view(t) : std::string_view(t, a.length);
        }
        // Applies to the null placeholder as well: "%.3s" with a null text prints "(nu".
        if (s.precision >= 0 && text.size() > static_cast<size_t>(s.precision)) {
          text = text.substr(0, static_cast<size_t>(s.precision));
        }
        append_padded(out, s, text);
        break;
      }
      case 'p': {
        const FormatArg a = take(Need::Pointer, false);
        append_padded(out, s, hex_pointer(a.ptr));
        break;
      }
      case 'n':
        format_error(fmt, "%n is not supported");
      default:
        format_error(fmt, std::string("unknown conversion %") + s.conv);
    }
  }
  return out;
}

// Covers the space and codes 9 to 13, independent of the locale.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

namespace plat {

// Arguments carry their kind and size here, so a mismatch with the format is reported instead of
// being misread.
std::string vformat(const char* fmt, const FormatArg* args, size_t count) {
  ListSource source(args, count);
  return run(fmt, source);
}

// The kinds come from the format itself, so the type check in `run` cannot notice a wrong
// argument.
std::string vformat_va(const char* fmt, va_list ap) {
  VaSource source(ap);
  return run(fmt, source);
}

// Skips blanks, takes an optional sign, then decimal digits up to the first other character.
// `consumed` counts blanks and sign too: " -12x" gives -12 with 4 consumed.
ScanLong32 scan_long32(std::string_view text) {
  ScanLong32 r;
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The negative range reaches one further, so "-2147483648" is exact while "2147483648"
  // overflows.
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    r.any_digits = true;
    v = v * 10 + (text[i] - '0');
    // Clamping at every digit keeps the next multiplication well within 64 bits, and the remaining
    // digits still count as consumed.
    if (v > limit) {
      v = limit;
      r.overflow = true;
    }
  }
  // A lone sign or blanks leave `consumed` unset, so the caller does not skip them.
  if (!r.any_digits) return r;
  r.consumed = i;
  r.value = static_cast<int32_t>(negative ? -v : v);
  return r;
}

// Trailing text is ignored, so "12abc" gives 12, and values out of range clamp to the nearest
// 32-bit limit.
int32_t atol32(const char* text) { return text == nullptr ? 0 : scan_long32(text).value; }

}  // namespace plat
