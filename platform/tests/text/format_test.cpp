// printf-style formatting with the Windows length rules and checked arguments, and 32-bit scanning.
#include <gtest/gtest.h>
#include <plat/mfc/cstring.h>
#include <plat/testing/environment.h>
#include <plat/text/format.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace {

// Checks formatted text and scanned numbers against fixed results. Calls to plat::format and
// CString::Format hand over typed arguments, so a mismatch between conversion and argument can
// fail an assertion. This helper instead passes them through a va_list, where the types are lost
// and the format alone decides how much to read. The locale test changes process-wide state and
// puts the locale back before its checks. The scanner table runs each text through both
// scan_long32 and atol32, which must agree on the value.
std::string va_format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = plat::vformat_va(fmt, ap);
  va_end(ap);
  return s;
}

}  // namespace

TEST(Format, IntegersFollowTheWindowsLengthRules) {
  const LONG neg = -5;
  const DWORD big = 0xFFFFFFFFu;
  EXPECT_EQ(plat::format("%ld|%li|%lu|%lx|%lX|%lo", neg, neg, big, big, LONG{255}, DWORD{8}),
            "-5|-5|4294967295|ffffffff|FF|10");
  // The 32 bits are kept and read with the other sign: 0xFFFFFFFF becomes -1, and -5 becomes
  // 4294967296 - 5 = 4294967291.
  EXPECT_EQ(plat::format("%d %u", big, neg), "-1 4294967291");  // same size, other sign: reinterpreted
  // The h prefix keeps the low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(plat::format("%hd %hu %hx", 70000, -1, SHORT{-2}), "4464 65535 fffe");
  // With hh only the low byte counts: 200 becomes 200 - 256 = -56, and 0x1FF becomes 0xFF.
  EXPECT_EQ(plat::format("%hhd %hhu", 200, 0x1FF), "-56 255");
  EXPECT_EQ(plat::format("%lld %I64d %I64u %I64X", LONGLONG{-9000000000}, int64_t{1} << 40,
                         ULONGLONG{18446744073709551615u}, ULONGLONG{0xABCDEF0123}),
            "-9000000000 1099511627776 18446744073709551615 ABCDEF0123");
  EXPECT_EQ(plat::format("%I32d %zu %Iu", INT32_MIN, size_t{42}, size_t{7}), "-2147483648 42 7");
  // A star takes its width or precision from the argument before the value. A negative width means
  // left alignment, so -4 and 2 give "2" followed by three spaces.
  EXPECT_EQ(plat::format("[%5d|%-5d|%05d|%+d|% d|%#x|%.3d|%*d|%-*d|%.*d]", 42, 42, 42, 42, 42, 255, 7, 4, 1,
                         -4, 2, 2, 5),
            "[   42|42   |00042|+42| 42|0xff|007|   1|2   |05]");
  // Small types are widened by value, so a BYTE of 250 stays 250 and does not turn negative.
  EXPECT_EQ(plat::format("%d %d %c %d", 'A', true, 'z', static_cast<BYTE>(250)), "65 1 z 250");
  enum class Color : uint8_t { Red = 3 };
  // A scoped enum does not convert to an integer by itself, so the formatter has to take its
  // underlying value.
  EXPECT_EQ(plat::format("%u", Color::Red), "3");
}

TEST(Format, TextsCharactersAndPointers) {
  const CString name("Z\xFCrich");
  const std::string s = "std";
  const char* none = nullptr;
  // A CString can be passed directly to %s, and a null text pointer prints as "(null)" instead of
  // being read.
  EXPECT_EQ(plat::format("%s|%s|%s|%s", name, "lit", s, none), "Z\xFCrich|lit|std|(null)");
  // Precision counts bytes of the Windows-1252 text, so %.3s keeps Z, the single byte 0xFC and r.
  EXPECT_EQ(plat::format("[%8s|%-8s|%.3s|%hs]", "abc", "abc", name, "h"), "[     abc|abc     |Z\xFCr|h]");
  // These conversions take UTF-16 and turn it into Windows-1252, with a question mark for a
  // character the code page lacks.
  EXPECT_EQ(plat::format("%S|%ls|%ws", u"\u20AC", u"\u0100x", static_cast<const char16_t*>(nullptr)),
            "\x80|?x|(null)");
  EXPECT_EQ(plat::format("%c%lc%C|%3c|%-3c|", 'a', char16_t{0x20AC}, char16_t{0x4E00}, 'b', 'c'),
            "a\x80?|  b|c  |");
  // The view covers four characters, so the exclamation mark behind it must not be printed.
  EXPECT_EQ(plat::format("100%% %s", std::string_view("done!", 4)), "100% done");
  const void* p = reinterpret_cast<const void*>(uintptr_t{0xABC});
  // Pointers print as 16 upper-case hex digits without a 0x prefix, and null follows the same
  // pattern.
  EXPECT_EQ(plat::format("%p", p), "0000000000000ABC");
  EXPECT_EQ(plat::format("%p", nullptr), "0000000000000000");
}

TEST(Format, FloatingPointInTheCLocale) {
  // 2.675 has no exact binary form and is stored slightly lower, so two decimals give 2.67. With
  // %g, 100000 and 0.0001 still fall within the range printed without an exponent.
  EXPECT_EQ(
      plat::format("%f|%.2f|%e|%g|%g|%8.3f|%-8.1f|", 1.5, 2.675, 100000.0, 100000.0, 0.0001, 3.14159, -2.0f),
      "1.500000|2.67|1.000000e+05|100000|0.0001|   3.142|-2.0    |");
  EXPECT_EQ(plat::format("%lf %G", 0.5, 1e-10), "0.500000 1E-10");
}

// A process locale with a decimal comma does not reach the text. CI machines carry no such locale, so
// the test compiles a small one (the C locale with ',' as decimal point) into its scratch folder.
TEST(Format, DecimalCommaLocaleIsIgnored) {
  const plat::testing::ScratchDir dir;
  dir.write_file("comma.src",
                 "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                 "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                 "END LC_NUMERIC\n");
  const std::string command = "localedef -c -i '" + (dir / "comma.src").string() + "' -f ANSI_X3.4-1968 '" +
                              (dir / "xx_XX").string() + "' >/dev/null 2>&1";
  // A non-zero exit alone does not count as failure, since the -c option can write a usable locale
  // despite complaints. The test is skipped only if the numeric file is missing too.
  if (std::system(command.c_str()) != 0 && !std::filesystem::exists(dir / "xx_XX" / "LC_NUMERIC")) {
    GTEST_SKIP() << "localedef could not build a test locale";
  }
  // Copied into a string because a later setlocale call may overwrite the text it returned.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ::setenv("LOCPATH", dir.path().c_str(), 1);
  // The outcome is only stored here; asserting now could leave the test early with the changed
  // locale and LOCPATH still set.
  const bool switched = std::setlocale(LC_NUMERIC, "xx_XX") != nullptr;
  char native[16] = {};
  // The C library's own output serves as a control: without a comma here, the check on
  // plat::format would prove nothing.
  std::snprintf(native, sizeof native, "%.1f", 2.5);
  const std::string ours = plat::format("%.1f|%g", 2.5, 1234567.0);
  std::setlocale(LC_NUMERIC, before.c_str());
  ::unsetenv("LOCPATH");
  ASSERT_TRUE(switched);
  EXPECT_STREQ(native, "2,5") << "the test locale is not in effect";
  EXPECT_EQ(ours, "2.5|1.23457e+06");
}

TEST(Format, CStringFormatTakesCStringArgumentsAndEndsAtNul) {
  CString who("Bob");
  CString out;
  out.Format("%s has %ld items (%lu bytes, total %I64d)", who, LONG{-3}, DWORD{4000000000u},
             LONGLONG{1} << 33);
  EXPECT_STREQ(out, "Bob has -3 items (4000000000 bytes, total 8589934592)");
  out.Format("%s!", out.Left(3));  // the argument may be the string itself
  EXPECT_STREQ(out, "Bob!");
  // The zero character is written after "ab" and ends the text there, so the length is 2 although
  // "de" follows in the format.
  out.Format("ab%cde", 0);
  EXPECT_EQ(out.GetLength(), 2);
}

TEST(Format, VaListReadsLongAsThirtyTwoBits) {
  // Where the C long has 64 bits, reading one for %ld would not match the int32_t passed. The
  // value 0.25 is an exact tie and rounds to the even digit, 0.2.
  EXPECT_EQ(
      va_format("%ld %lu %I64d %s %.1f %c", int32_t{-7}, uint32_t{7}, int64_t{-1} << 40, "x", 0.25, 'q'),
      "-7 7 -1099511627776 x 0.2 q");
}

using FormatDeathTest = ::testing::Test;

TEST_F(FormatDeathTest, MismatchedArgumentsFailAnAssertion) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  // These two differ only in width, which lets the checks below show that a 64-bit value is not
  // silently cut, nor a 32-bit one widened.
  const int64_t wide = 1;
  const int32_t narrow = 1;
  EXPECT_DEATH(plat::format("%d", wide), "argument 1 is a 64-bit integer");
  EXPECT_DEATH(plat::format("%ld", static_cast<long>(1)), "64-bit integer");  // the C long is 64-bit here
  EXPECT_DEATH(plat::format("%I64d", narrow), "needs a 64-bit integer");
  EXPECT_DEATH(plat::format("%s", narrow), "needs a narrow text");
  EXPECT_DEATH(plat::format("%d", "text"), "is a narrow text");
  EXPECT_DEATH(plat::format("%f", narrow), "floating-point");
  EXPECT_DEATH(plat::format("%S", "narrow"), "UTF-16 text");
  // Arguments are numbered from 1 in the messages, so the second conversion reports argument 2.
  EXPECT_DEATH(plat::format("%d %d", narrow), "argument 2 is missing");
  EXPECT_DEATH(plat::format("%n", narrow), "%n is not supported");
  EXPECT_DEATH(plat::format("%1$d", narrow), "positional");
  EXPECT_DEATH(plat::format("%y", narrow), "unknown conversion");
  EXPECT_DEATH(plat::format("%", narrow), "ends inside a conversion");
  // This width would still fit in a 32-bit integer, so the refusal comes from a limit on size, not
  // from overflow while reading the digits.
  EXPECT_DEATH(plat::format("%2000000000d", narrow), "too large");
  // A negative star width is normally negated for left alignment, but INT32_MIN has no positive
  // counterpart in 32 bits.
  EXPECT_DEATH(plat::format("%*d", INT32_MIN, narrow), "too large");
}

// Only missing arguments fail; surplus ones are neither printed nor reported.
TEST(Format, ExtraArgumentsAreIgnored) { EXPECT_EQ(plat::format("only", 1, "two"), "only"); }

TEST(ScanLong32, Table) {
  struct Case {
    const char* text;
    int32_t value;
    bool overflow;
    // Tells a real zero from a text without a number, as both give the value 0.
    bool any_digits;
    // Counts leading blanks and the sign as well as the digits, but is 0 when no digit follows
    // them.
    size_t consumed;
  };
  // "  \t-42abc" consumes 3 blanks, the sign and 2 digits, so 6. On overflow the value sticks at
  // the nearest limit while the remaining digits are still consumed. Only decimal is read, so
  // "0x1A" stops after its 0.
  const Case cases[] = {
      {"123", 123, false, true, 3},
      {"  \t-42abc", -42, false, true, 6},
      {"+7", 7, false, true, 2},
      {"2147483647", INT32_MAX, false, true, 10},
      {"2147483648", INT32_MAX, true, true, 10},
      {"-2147483648", INT32_MIN, false, true, 11},
      {"-2147483649", INT32_MIN, true, true, 11},
      {"99999999999999999999999", INT32_MAX, true, true, 23},
      {"", 0, false, false, 0},
      {"  -", 0, false, false, 0},
      {"x12", 0, false, false, 0},
      {"0x1A", 0, false, true, 1},
      {"12 34", 12, false, true, 2},
      {"- 5", 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const plat::ScanLong32 r = plat::scan_long32(c.text);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.overflow, c.overflow);
    EXPECT_EQ(r.any_digits, c.any_digits);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_EQ(plat::atol32(c.text), c.value);
  }
  EXPECT_EQ(plat::scan_long32(std::string_view("123", 2)).value, 12);  // never reads past the view
  EXPECT_EQ(plat::atol32(nullptr), 0);
}
