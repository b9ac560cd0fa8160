// Case mapping, byte and case-insensitive comparison, and the collation table of Windows-1252.
#include <gtest/gtest.h>
#include <plat/text/ansi.h>
#include <plat/text/codepage.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The upper-case partner of each byte as the Windows case functions give it for 1252.
int expected_upper(int c) {
  if (c >= 'a' && c <= 'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Test texts are written in UTF-8 and used as 1252 bytes.
std::string cp(const char* utf8) { return plat::utf8_to_cp1252(utf8); }

}  // namespace

TEST(AnsiCase, TablesMatchTheWindowsMapping) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const int up = expected_upper(c);
    EXPECT_EQ(plat::ansi_upper(static_cast<unsigned char>(c)), up);
    if (up != c) {
      EXPECT_EQ(plat::ansi_lower(static_cast<unsigned char>(up)), c);
    }
  }
  // No partner: sharp s, micro sign, f with hook, and the two arithmetic signs.
  for (int c : {0xDF, 0xB5, 0x83, 0xD7, 0xF7}) {
    EXPECT_EQ(plat::ansi_upper(static_cast<unsigned char>(c)), c);
    EXPECT_EQ(plat::ansi_lower(static_cast<unsigned char>(c)), c);
  }
  EXPECT_TRUE(IsCharLowerA('\xDF'));
  EXPECT_FALSE(IsCharUpperA('\xD7'));
  EXPECT_TRUE(IsCharAlphaA('\x8A'));
  EXPECT_FALSE(IsCharAlphaA('_'));
}

TEST(AnsiCase, CharUpperAndLowerInPlaceAndAsOneCharacter) {
  std::string text = cp("straße œuvre été ÿ");
  EXPECT_EQ(CharUpperA(text.data()), text.data());
  EXPECT_EQ(text, cp("STRAßE ŒUVRE ÉTÉ Ÿ"));
  CharLowerA(text.data());
  EXPECT_EQ(text, cp("straße œuvre été ÿ"));
  // A value below 0x10000 in place of the pointer is one character.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<char*>(uintptr_t{0xE9}))), 0xC9u);
  char buf[] = {'a', '\xE0', 'b'};
  EXPECT_EQ(CharUpperBuffA(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 3), cp("AÀb"));
  EXPECT_FALSE(IsDBCSLeadByte(0x81));
  EXPECT_EQ(_ismbblead(0xE0), 0);
}

TEST(AnsiCompare, ByteOrderAndCaseInsensitiveOrder) {
  struct Case {
    const char* a;
    const char* b;
    int cmp;   // _mbscmp
    int icmp;  // _mbsicmp
  };
  const Case cases[] = {
      {"abc", "abc", 0, 0},   {"abc", "ABC", 1, 0},   {"abc", "abd", -1, -1},
      {"ab", "abc", -1, -1},  {"a_b", "aab", -1, -1},  // '_' 0x5F before 'a' 0x61 once folded
      {"A_B", "AAB", 1, -1},   // byte order puts '_' after 'A', case-insensitive order before
      {"\xE9", "\xC9", 1, 0},  // e acute in both cases
      {"\x9A", "\x8A", 1, 0},  // s caron
      {"\xFF", "\x9F", 1, 0},  // y diaeresis
      {"\x80", "z", 1, 1},     // unsigned bytes: 0x80 after ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(sign(_mbscmp(c.a, c.b)), c.cmp);
    EXPECT_EQ(sign(_mbsicmp(c.a, c.b)), c.icmp);
    EXPECT_EQ(sign(_mbscmp(c.b, c.a)), -c.cmp);
  }
  EXPECT_EQ(_mbsnicmp("ABCx", "abcy", 3), 0);
  EXPECT_LT(_mbsncmp("ABCx", "ABCy", 4), 0);
  errno = 0;
  EXPECT_EQ(_mbsicmp(nullptr, "a"), _NLSCMPERROR);
  EXPECT_EQ(errno, EINVAL);
}

TEST(AnsiCollate, EveryByteHasItsOwnWeights) {
  std::set<std::tuple<int, int, int>> seen;
  for (int c = 0; c < 256; ++c) {
    const plat::CollationWeight w = plat::collation_weight(static_cast<unsigned char>(c));
    EXPECT_TRUE(seen.emplace(w.primary, w.secondary, w.tertiary).second) << "byte " << c;
    // Case partners differ only in the tertiary weight, lower case first.
    const int up = plat::ansi_upper(static_cast<unsigned char>(c));
    if (up != c) {
      const plat::CollationWeight u = plat::collation_weight(static_cast<unsigned char>(up));
      EXPECT_EQ(u.primary, w.primary) << "byte " << c;
      EXPECT_EQ(u.secondary, w.secondary) << "byte " << c;
      EXPECT_LT(w.tertiary, u.tertiary) << "byte " << c;
    }
  }
}

TEST(AnsiCollate, SortsAListInTheDocumentedOrder) {
  // Each text sorts strictly before the next with all three levels.
  // clang-format off
  const std::vector<std::string> order = {
      "",
      "\x01",       // controls first
      " ",
      "\xA0",       // no-break space after space (secondary)
      "_", "-", ",", "!", "(", "@", "+", "$",
      "0",          // digits after punctuation and symbols
      "1",
      cp("¹"),      // superscript one after one (secondary)
      cp("½"),      // one half after the ones
      "2", "9",
      "a",          // letters after digits; lower before upper
      "A",
      cp("á"),      // a acute: same letter, accent is secondary
      cp("Á"), cp("à"), cp("ä"),
      "ab",         // primary difference in the second letter beats accents in the first
      cp("áb"),
      cp("æ"),      // ae ligature after every a-text
      "b",
      "co",
      "cote",       // same primaries: the accents decide, from the first letter on
      cp("coté"), cp("côte"), cp("côté"),
      "d",
      cp("ð"),      // eth after d
      "o",
      cp("ø"),      // o with stroke sorts as o
      cp("öa"),
      cp("œ"),      // oe after o
      "s",
      cp("š"),      // s caron
      cp("ß"),      // sharp s after s
      "t", "z",
      cp("þ"),      // thorn after z
      cp("µ"),      // micro sign last
  };
  // clang-format on
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    SCOPED_TRACE("\"" + order[i] + "\" < \"" + order[i + 1] + "\"");
    EXPECT_LT(plat::collate(order[i], order[i + 1]), 0);
    EXPECT_GT(plat::collate(order[i + 1], order[i]), 0);
    EXPECT_LT(_mbscoll(order[i].c_str(), order[i + 1].c_str()), 0);
  }
  std::vector<std::string> shuffled(order.rbegin(), order.rend());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return plat::collate(a, b) < 0; });
  EXPECT_EQ(shuffled, order);
}

TEST(AnsiCollate, LevelsTableOfPairs) {
  struct Case {
    std::string a;
    std::string b;
    int coll;   // _mbscoll
    int icoll;  // _mbsicoll (no case level)
  };
  const Case cases[] = {
      {"Paris", "paris", 1, 0},  // case only: lower first, equal without case
      {"PARIS", "paris", 1, 0},
      {cp("École"), cp("école"), 1, 0},  // E acute vs e acute
      {cp("école"), "ecole", 1, 1},      // accent is secondary, kept without case
      {cp("école"), "ecolf", -1, -1},    // primary difference wins over the accent
      {"Ecole", cp("école"), -1, -1},    // secondary beats tertiary
      {"a-b", "a1", -1, -1},             // punctuation before digits
      {"a1", "aa", -1, -1},              // digits before letters
      {"Z", "a", 1, 1},                  // unlike byte order
      {"st", cp("ß"), -1, -1},           // sharp s after every s-text
      {cp("ß"), "su", 1, 1},
      {"", "a", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(sign(_mbscoll(c.a.c_str(), c.b.c_str())), c.coll);
    EXPECT_EQ(sign(_mbsicoll(c.a.c_str(), c.b.c_str())), c.icoll);
    EXPECT_EQ(sign(_mbsicoll(c.b.c_str(), c.a.c_str())), -c.icoll);
  }
  EXPECT_EQ(_mbsnicoll("PARISIEN", "parc", 3), 0);
  EXPECT_GT(_mbsnicoll("PARISIEN", "parc", 4), 0);
  EXPECT_EQ(_mbsncoll("abc", "abd", 0), 0);
  EXPECT_EQ(_mbsicoll("a", nullptr), _NLSCMPERROR);
}
