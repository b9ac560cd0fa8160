// Windows-1252 <-> UTF-16 and UTF-8. The defined bytes are checked against glibc's iconv as the peer;
// the five bytes the 1252 table leaves undefined are where we differ from iconv (which refuses them) and
// follow the Windows conversion instead.
#include <gtest/gtest.h>
#include <iconv.h>
#include <plat/base/winerror.h>
#include <plat/text/codepage.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// Checks the conversions between 1252, UTF-16 and UTF-8, both through the plat functions and
// through the Windows-style calls with their length and error rules. This list splits the 256 byte
// values between two tests: the bytes outside it must agree with iconv, those in it must map to
// the code point of the same number. Later tables cover input that cannot be represented or is
// malformed, where the number of question marks matters as much as their presence.
constexpr unsigned char kUndefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

bool is_undefined(int b) {
  for (unsigned char u : kUndefined) {
    if (u == b) return true;
  }
  return false;
}

// Converts one 1252 byte with iconv; false when iconv refuses it.
bool iconv_byte(unsigned char byte, char16_t& out) {
  // The byte order is named because plain "UTF-16" makes glibc put a byte order mark first, and
  // the check for exactly two output bytes would then fail.
  iconv_t cd = iconv_open("UTF-16LE", "CP1252");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "glibc iconv lacks CP1252";
  // The EXPECT above only records the failure, so this return keeps the invalid descriptor away
  // from iconv.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char in[1] = {static_cast<char>(byte)};
  unsigned char buf[8] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(buf);
  size_t in_left = 1, out_left = sizeof buf;
  const size_t r = iconv(cd, &inp, &in_left, &outp, &out_left);
  iconv_close(cd);
  // iconv lowers out_left by what it wrote: one UTF-16 unit leaves 6 of 8, and 8 - 6 = 2.
  if (r == static_cast<size_t>(-1) || sizeof buf - out_left != 2) return false;
  // Low byte first: 0x80 arrives as AC 20 and becomes 0x20AC, the euro sign.
  out = static_cast<char16_t>(buf[0] | (buf[1] << 8));
  return true;
}

}  // namespace

TEST(CodePage, DefinedBytesMatchIconv) {
  for (int b = 0; b < 256; ++b) {
    if (is_undefined(b)) continue;
    SCOPED_TRACE(b);
    char16_t peer = 0;
    // An ASSERT, because after a refusal peer would still be 0 and the comparisons below would
    // mean nothing.
    ASSERT_TRUE(iconv_byte(static_cast<unsigned char>(b), peer));
    EXPECT_EQ(plat::cp1252_to_unicode(static_cast<unsigned char>(b)), peer);
    EXPECT_EQ(plat::unicode_to_cp1252(peer), b);
  }
}

TEST(CodePage, UndefinedBytesMapToTheirC1ControlsBothWays) {
  for (unsigned char b : kUndefined) {
    SCOPED_TRACE(b);
    char16_t peer = 0;
    EXPECT_FALSE(iconv_byte(b, peer)) << "iconv now maps this byte; recheck the table";
    const std::string narrow(1, static_cast<char>(b));
    const std::u16string wide = plat::cp1252_to_utf16(narrow);
    EXPECT_EQ(wide, std::u16string(1, static_cast<char16_t>(b)));
    EXPECT_EQ(plat::utf16_to_cp1252(wide), narrow);
    char out[2] = {};
    // Starts as TRUE so that the FALSE expected below must come from the call: these bytes count
    // as real mappings, not as the default character.
    BOOL used = TRUE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide.c_str(), 1, out, 2, nullptr, &used), 1);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), b);
    EXPECT_EQ(used, FALSE);
  }
}

TEST(CodePage, EveryByteSurvivesBothRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  // The zero byte goes in the middle of no text but at the very end, where a conversion that
  // stopped at a NUL would return 255 bytes instead of 256.
  all += '\0';
  EXPECT_EQ(plat::utf16_to_cp1252(plat::cp1252_to_utf16(all)), all);
  EXPECT_EQ(plat::utf8_to_cp1252(plat::cp1252_to_utf8(all)), all);
  // A round trip alone would hide two errors that cancel out, so one direction is also pinned to
  // fixed text.
  EXPECT_EQ(plat::cp1252_to_utf8("\x80\xE9\x9F"), "\u20AC\u00E9\u0178");
}

TEST(CodePage, WideWithoutA1252ByteBecomesOneQuestionMark) {
  struct Case {
    const char* legend;
    std::u16string wide;
    std::string narrow;
  };
  // A surrogate pair counts as one character: D800 D800 DC00 is a lone surrogate and then a pair,
  // so two marks from three units. The literal "ab\x81" "c" is split because the hex escape would
  // otherwise take in the c.
  const Case cases[] = {
      {"euro sign", u"\u20AC", "\x80"},
      {"y diaeresis both cases", u"\u00FF\u0178", "\xFF\x9F"},
      {"A macron has no byte and no best fit", u"\u0100", "?"},
      {"U+0080 has no byte: 0x80 is the euro sign", u"\u0080", "?"},
      {"surrogate pair is one ?", u"a\U0001F600b", "a?b"},
      {"lone high surrogate", std::u16string{u'a', char16_t(0xD800), u'b'}, "a?b"},
      {"lone low surrogate", std::u16string{char16_t(0xDC00), u'b'}, "?b"},
      {"high surrogate at the end", std::u16string{u'a', char16_t(0xDBFF)}, "a?"},
      {"two high surrogates", std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)}, "??"},
      // Texts whose first units are their own bytes, then others.
      {"own bytes only", u"12 Bench Street \u00E9\u00FF", "12 Bench Street \xE9\xFF"},
      {"euro after a long prefix", u"1234 Bench Street \u20AC 5", "1234 Bench Street \x80 5"},
      {"C1 unit after the prefix", u"ab\u0081c", "ab\x81" "c"},
      {"lone surrogate then own bytes", u"ab\xD800\u00E9z", "ab?\xE9z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(plat::utf16_to_cp1252(c.wide), c.narrow);
    // The detour through UTF-8 must give the same bytes. A lone surrogate becomes U+FFFD on the
    // way, which has no 1252 byte either and so still ends as one mark.
    EXPECT_EQ(plat::utf8_to_cp1252(plat::utf16_to_utf8(c.wide)), c.narrow);
  }
}

TEST(CodePage, InvalidUtf8BecomesOneQuestionMarkPerSequence) {
  struct Case {
    const char* legend;
    std::string utf8;
    std::string narrow;
  };
  // A cut-off sequence that was valid so far gives one mark, as E2 82 does. Where the second byte
  // can never follow the first, each byte gives its own: E0 80 AF becomes three.
  const Case cases[] = {
      {"valid two bytes", "\xC3\xA9", "\xE9"},
      {"valid three bytes", "\xE2\x82\xAC", "\x80"},
      {"valid four bytes, no 1252 byte", "\xF0\x9F\x98\x80", "?"},
      {"stray continuation", "a\x80z", "a?z"},
      {"byte FF", "a\xFFz", "a?z"},
      {"overlong slash", "\xC0\xAF", "??"},
      {"overlong three bytes", "\xE0\x80\xAF", "???"},
      {"three bytes cut short", "\xE2\x82", "?"},
      {"three bytes cut by ASCII", "\xE2\x82x", "?x"},
      {"encoded surrogate", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"four bytes cut short", "\xF0\x9F\x98", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(plat::utf8_to_cp1252(c.utf8), c.narrow);
  }
  EXPECT_EQ(plat::utf8_to_utf16("a\xE2\x82z"), u"a\uFFFDz");
  EXPECT_EQ(plat::utf16_to_utf8(std::u16string{u'a', char16_t(0xDC00)}), "a\xEF\xBF\xBD");
  // One character outside the basic plane, stored as two UTF-16 units.
  EXPECT_EQ(plat::utf8_to_utf16("\xF0\x9F\x98\x80"), u"\U0001F600");
}

TEST(CodePage, MultiByteToWideCharLengthRules) {
  // -1: up to and including the NUL; a null buffer with size 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x80", -1, nullptr, 0), 3);
  // Filled with x so that the fourth unit can show that nothing is written past the three
  // converted ones.
  char16_t buf[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a\x80", -1, buf, 4), 3);
  // The count of 3 keeps the terminating NUL in the comparison; without it the literal would end
  // at the euro sign.
  EXPECT_EQ(std::u16string(buf, 3), std::u16string(u"a\u20AC\0", 3));
  EXPECT_EQ(buf[3], u'x');
  // An explicit length converts exactly those bytes, no NUL added.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 2, buf, 4), 2);

  struct Case {
    const char* legend;
    UINT code_page;
    const char* src;
    int src_len;
    // The size the call is told, which may differ from the four units really there. "abc" with its
    // NUL needs 4, so 3 is one short.
    int dst_len;
    DWORD error;
  };
  const Case failures[] = {
      {"buffer one short", CP_ACP, "abc", -1, 3, ERROR_INSUFFICIENT_BUFFER},
      {"zero source length", CP_ACP, "abc", 0, 4, ERROR_INVALID_PARAMETER},
      {"negative source length", CP_ACP, "abc", -2, 4, ERROR_INVALID_PARAMETER},
      {"null source", CP_ACP, nullptr, -1, 4, ERROR_INVALID_PARAMETER},
      {"OEM code page", CP_OEMCP, "abc", -1, 4, ERROR_INVALID_PARAMETER},
      {"negative buffer size", CP_ACP, "abc", -1, -1, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.legend);
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    // Cleared for each row, so an error left by the previous one cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(c.code_page, 0, c.src, c.src_len, out, c.dst_len), 0);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(out[0], u'x') << "a failed conversion writes nothing";
  }
}

TEST(CodePage, WideCharToMultiByteDefaultCharAndLengths) {
  // One character without a 1252 byte and two with one; the NUL brings the converted length to 4.
  const char16_t* text = u"\u0100b\u00E9";
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr), 4);
  char out[8] = {};
  BOOL used = FALSE;
  // The caller's "#" stands in for U+0100, and used reports that a substitute was needed. With a
  // null default character, as below, the substitute is '?'.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 8, "#", &used), 4);
  EXPECT_EQ(std::string(out, 4), std::string("#b\xE9\0", 4));
  EXPECT_EQ(used, TRUE);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, 3, out, 8, nullptr, &used), 3);
  EXPECT_EQ(std::string(out, 3), "?b\xE9");

  SetLastError(0);
  char small[3] = {'x', 'x', 'x'};
  // Four bytes are needed and three offered: the call fails as a whole instead of writing the part
  // that fits.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, small, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(small[0], 'x');
  SetLastError(0);
  // UTF-8 is not accepted as a code page by this call; plat::utf16_to_utf8 does that conversion.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetACP(), 1252u);
}
