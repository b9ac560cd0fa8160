// Comma lists, sorted unique arrays, line ends, substitutions, country names, named elevations and the
// collating sequence.
#include <wendle/wendle.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the string and array helpers that rewrite their argument in place, and the collating
// tables behind sorting and comparing. Items turns a string array into a vector so that whole
// lists can be compared at once. ExpectRewrite runs one rewrite on a copy of the input, then
// checks the returned value and the text left behind, so a refused rewrite is also shown to change
// nothing. The Collation fixture fills both tables before each test, and the lookup and comparison
// functions read from them.
std::vector<std::string> Items(const CStringArray& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.GetSize(); ++i) v.emplace_back(a[i].str());
  return v;
}

// Runs an in-place rewrite on `in` and checks its result and the text it leaves.
template <class Rewrite, class Result>
void ExpectRewrite(const char* in, Rewrite rewrite, Result expected, const char* out) {
  SCOPED_TRACE(in);
  CString s(in);
  // The rewrite has to run before the text check, because it changes s in place.
  EXPECT_EQ(rewrite(s), expected);
  EXPECT_STREQ(s, out);
}

TEST(WDLParseCommaSeparatedStrings, KeepsEmptyPartsSoPositionsStayStable) {
  CStringArray out;
  // The stale entry shows that the array is emptied before it is filled.
  out.Add("stale");
  EXPECT_EQ(WDLParseCommaSeparatedStrings("a, b,,c ", out), 4);
  EXPECT_EQ(Items(out), (std::vector<std::string>{"a", "b", "", "c"}));
  // Tabs and spaces are trimmed only at the ends of a part, so the space inside "x y" stays.
  EXPECT_EQ(WDLParseCommaSeparatedStrings("\t x y \t", out), 1);
  EXPECT_EQ(Items(out), (std::vector<std::string>{"x y"}));
  // One comma separates two empty parts, whereas an empty text has no parts at all.
  EXPECT_EQ(WDLParseCommaSeparatedStrings(",", out), 2);
  EXPECT_EQ(Items(out), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(WDLParseCommaSeparatedStrings("", out), 0);
  EXPECT_EQ(WDLParseCommaSeparatedStrings(nullptr, out), 0);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(WDLEnsureFinalChar, AppendsOnlyWhenMissing) {
  const struct {
    const char* in;
    char c;
    const char* out;
  } cases[] = {{"C:\\data", '\\', "C:\\data\\"}, {"C:\\data\\", '\\', "C:\\data\\"}, {"", '\\', ""}, {"ab", 0, "ab"}};
  // Only the text is of interest here, so the lambda uses the comma operator to return a constant
  // 0 for the comparison. An empty string stays empty instead of becoming a lone backslash, and a
  // final character of 0 appends nothing.
  for (const auto& c : cases)
    ExpectRewrite(c.in, [&](CString& s) { return WDLEnsureFinalChar(s, c.c), 0; }, 0, c.out);
}

TEST(WDLSortAndMakeUniqueStringArray, SortsByCollationAndKeepsTheFirstDuplicate) {
  CStringArray a;
  for (const char* s : {"beta", "Alpha", "alpha", "BETA", "\xE9t\xE9", "ete", "10", "9", "Zulu", "alpha"}) a.Add(s);
  // Ten strings go in and seven remain: both spellings of "alpha" merge into the earlier "Alpha"
  // and "BETA" into "beta". The accented word is not a duplicate of "ete".
  EXPECT_EQ(WDLSortAndMakeUniqueStringArray(a, 0), 7);
  // Digits before letters, "10" before "9"; an accented letter after its base letter; the first
  // spelling of a duplicate kept.
  EXPECT_EQ(Items(a), (std::vector<std::string>{"10", "9", "Alpha", "beta", "ete", "\xE9t\xE9", "Zulu"}));
}

TEST(WDLSortAndMakeUniqueStringArray, CaseSensitiveKeepsCaseVariants) {
  CStringArray a;
  for (const char* s : {"b", "B", "a", "A", "b", "a"}) a.Add(s);
  // With the flag set, "a" and "A" count as different strings, so only the exact repeats of "b"
  // and "a" go.
  EXPECT_EQ(WDLSortAndMakeUniqueStringArray(a, 1), 4);
  EXPECT_EQ(Items(a), (std::vector<std::string>{"a", "A", "b", "B"}));
  CStringArray empty;
  EXPECT_EQ(WDLSortAndMakeUniqueStringArray(empty, 0), 0);
}

TEST(WDLSortAndMakeUniqueUINTArray, AscendingUnsignedWithoutDuplicates) {
  CUIntArray a;
  // Compared as signed numbers, 0x80000000 and 0xFFFFFFFF would come before 0.
  for (UINT v : {5u, 0xFFFFFFFFu, 1u, 5u, 0u, 0x80000000u, 1u}) a.Add(v);
  EXPECT_EQ(WDLSortAndMakeUniqueUINTArray(a), 5);
  const std::vector<UINT> got(a.GetData(), a.GetData() + a.GetSize());
  EXPECT_EQ(got, (std::vector<UINT>{0u, 1u, 5u, 0x80000000u, 0xFFFFFFFFu}));
  CUIntArray empty;
  EXPECT_EQ(WDLSortAndMakeUniqueUINTArray(empty), 0);
}

TEST(WDLReplaceLFWithCRLF, ConvertsOnlyBareLineFeeds) {
  // The count is the number of line feeds that gained a carriage return. In "\n\n" the second one
  // follows a line feed, not a carriage return, so it is converted too.
  const struct {
    const char* in;
    int32_t count;
    const char* out;
  } cases[] = {{"a\nb", 1, "a\r\nb"}, {"a\r\nb\n", 1, "a\r\nb\r\n"}, {"\n\n", 2, "\r\n\r\n"},
               {"\r", 0, "\r"},       {"", 0, ""},                     {"\r\r\n", 0, "\r\r\n"}};
  for (const auto& c : cases) ExpectRewrite(c.in, [](CString& s) { return WDLReplaceLFWithCRLF(s); }, c.count, c.out);
}

TEST(WDLSubstituteSubstrings, ReplacesNonOverlappingOccurrencesLeftToRight) {
  // Searching resumes after the inserted text. Replacing "x" by "xx" in "xx" therefore gives four
  // letters and ends, instead of matching its own output. A null replacement deletes the match,
  // while an empty or null search text changes nothing.
  const struct {
    const char *in, *find, *replace;
    int32_t count;
    const char* out;
  } cases[] = {
      {"a\r\nb\r\n", "\r\n", "...", 2, "a...b..."},
      {"aaaa", "aa", "b", 2, "bb"},
      {"aaa", "aa", "b", 1, "ba"},
      {"abc", "", "x", 0, "abc"},
      {"abc", nullptr, "x", 0, "abc"},
      {"abc", "b", nullptr, 1, "ac"},
      {"abc", "abcd", "x", 0, "abc"},
      {"xx", "x", "xx", 2, "xxxx"},
  };
  for (const auto& c : cases)
    ExpectRewrite(c.in, [&](CString& s) { return WDLSubstituteSubstrings(s, c.find, c.replace); }, c.count, c.out);
}

TEST(WendleMakeNonAlphaOrderCountryName, TurnsInvertedNamesAround) {
  // The text is turned round only when it holds exactly one comma with something on both sides;
  // the space after the comma is optional. Otherwise the result is FALSE and the name stays as it
  // was.
  const struct {
    const char* in;
    BOOL ok;
    const char* out;
  } cases[] = {
      {"Korea, Republic of", TRUE, "Republic of Korea"},
      {"Virgin Islands,U.S.", TRUE, "U.S. Virgin Islands"},
      {"France", FALSE, "France"},
      {"A, B, C", FALSE, "A, B, C"},
      {", B", FALSE, ", B"},
      {"A, ", FALSE, "A, "},
      {"", FALSE, ""},
  };
  for (const auto& c : cases)
    ExpectRewrite(c.in, [](CString& s) { return WendleMakeNonAlphaOrderCountryName(s); }, c.ok, c.out);
}

TEST(WendleConvertNamedElevation, RewritesTheLastPairIntoTheSystemsHeightUnit) {
  // Systems 1 and 3 want feet, 0 and 2 want metres, and others are refused. 3429 m divided by
  // 0.3048 gives 11250 ft; 14115 ft times 0.3048 gives 4302.25, rounded to 4302. The new unit is
  // spelled out or abbreviated as the old one was.
  const struct {
    const char* in;
    int32_t system;
    BOOL ok;
    const char* out;
  } cases[] = {
      {"Mount Hood 3429 m", 1, TRUE, "Mount Hood 11250 ft"},
      {"Mount Hood 3429 m", 3, TRUE, "Mount Hood 11250 ft"},
      {"Mount Hood 3429 m", 0, FALSE, "Mount Hood 3429 m"},
      {"Pikes Peak 14,115 ft", 0, TRUE, "Pikes Peak 4302 m"},
      {"Pikes Peak 14115 feet", 2, TRUE, "Pikes Peak 4302 meters"},
      {"Hill 1917 meters (summit)", 1, TRUE, "Hill 6289 feet (summit)"},
      {"Hill 1917.5M", 1, TRUE, "Hill 6291 ft"},
      {"2 Peaks 100 m and 200 m", 1, TRUE, "2 Peaks 100 m and 656 ft"},
      {"Route 66 market", 1, FALSE, "Route 66 market"},
      {"Peak 300 mi", 0, FALSE, "Peak 300 mi"},
      {"A3 m", 1, FALSE, "A3 m"},
      {"Peak 1917 m", 7, FALSE, "Peak 1917 m"},
      {"", 0, FALSE, ""},
  };
  // FALSE covers a height already in the wanted unit as well as a text with no usable pair. In "A3
  // m" the digit is joined to a letter, so it does not count as a number.
  for (const auto& c : cases)
    ExpectRewrite(c.in, [&](CString& s) { return WendleConvertNamedElevation(s, c.system); }, c.ok, c.out);
}

class Collation : public ::testing::Test {
 protected:
  void SetUp() override { WDLFillCollatingSequence(orders, chars); }
  // Indexed by character code, giving the position in the sequence.
  uint8_t orders[256];
  // The reverse table: indexed by position, giving the character.
  char chars[256];
};

TEST_F(Collation, OrdersAndCharsAreInversePermutations) {
  std::vector<bool> seen(256, false);
  for (int c = 0; c < 256; ++c) {
    // The cast matters where char is signed: code 0xE9 would otherwise come back as -23 and never
    // equal c.
    EXPECT_EQ(static_cast<unsigned char>(chars[orders[c]]), c);
    seen[orders[c]] = true;
  }
  for (int pos = 0; pos < 256; ++pos) EXPECT_TRUE(seen[pos]) << pos;
  EXPECT_EQ(WDLGetCharOrder(orders, '\0'), 0);
  // Digits before letters, lower case before upper, an accented letter after its base letter and
  // before the next letter.
  EXPECT_LT(WDLGetCharOrder(orders, '9'), WDLGetCharOrder(orders, 'a'));
  EXPECT_LT(WDLGetCharOrder(orders, 'a'), WDLGetCharOrder(orders, 'A'));
  EXPECT_LT(WDLGetCharOrder(orders, 'A'), WDLGetCharOrder(orders, '\xE1'));
  EXPECT_LT(WDLGetCharOrder(orders, '\xC1'), WDLGetCharOrder(orders, 'b'));
}

TEST_F(Collation, NextAndBeforeIgnoringCase) {
  // Zero means there is no such character. The answer skips every case variant, so after 'a' comes
  // 'b', not 'A'. Lower case sorts before upper, so the nearest character before 'm' is 'L'.
  const struct {
    char c, after, before;
  } cases[] = {
      // An accented letter's case variants are its own upper and lower forms, not the base letter.
      {'a', 'b', '9'}, {'A', 'b', '9'}, {'\xE1', 'b', 'A'}, {'m', 'n', 'L'},
      {'0', '1', '$'}, {'5', '6', '4'}, {'z', 0, 'Y'},      {'Z', 0, 'Y'}, {' ', '_', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.c));
    EXPECT_EQ(WDLNextASCIICharAfterNoCase(orders, chars, c.c), c.after);
    EXPECT_EQ(WDLNextASCIICharBeforeNoCase(orders, chars, c.c), c.before);
  }
  // Every answer really sorts after (before) every case variant, and is printable ASCII.
  for (int c = 0x20; c < 0x7F; ++c) {
    const char ch = static_cast<char>(c);
    const char after = WDLNextASCIICharAfterNoCase(orders, chars, ch);
    if (after) {
      EXPECT_GT(WDLGetCharOrder(orders, after), WDLGetCharOrder(orders, ch));
      EXPECT_GE(after, 0x20);
    }
  }
  // A missing table gives 0, the same answer as having no next character.
  EXPECT_EQ(WDLNextASCIICharAfterNoCase(nullptr, chars, 'a'), 0);
}

TEST_F(Collation, CompareNoCaseNoDiacriticalsUsesThePrimaryLevel) {
  // A count of -1 compares whole strings. A count of 2 stops after "ab", so "abc" and "ABD" are
  // equal. A null string compares equal to an empty one.
  const struct {
    const char *a, *b;
    int32_t count;
    int sign;
  } cases[] = {
      {"Muller", "M\xFCller", -1, 0}, {"ETE", "\xE9t\xE9", -1, 0}, {"abc", "ABD", -1, -1},
      {"abc", "ABD", 2, 0},           {"ab", "abc", -1, -1},       {"", "", -1, 0},
      {nullptr, "", -1, 0},           {"b", "A", -1, 1},           {"9", "a", -1, -1},
  };
  for (const auto& c : cases) {
    const int32_t r = WDLCompareNoCaseNoDiacriticals(orders, c.a, c.b, c.count);
    // Only the sign is compared, so any positive or negative size will do. Just one operand is
    // tested for null when printing, because b is never null in the table.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "(null)") << " vs " << c.b;
  }
}

}  // namespace
