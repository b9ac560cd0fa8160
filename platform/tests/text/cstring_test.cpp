// CString: construction, clamped extraction and editing, searching, trimming, case and comparison on
// Windows-1252 text, buffers, and the assertion on an index outside the string.
#include <gtest/gtest.h>
#include <plat/mfc/cstring.h>
#include <plat/text/codepage.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Checks CString through tables of cases and direct calls. Results pass through s(), which copies
// the text into a std::string, so most checks compare content without relying on CString's own
// operators. The extraction rows are computed from one constant string, while editing and trimming
// rows hold a function that is run on a new string built for that row. A trace names the row, so a
// failure inside a loop can be located. The death tests come last and need child processes,
// because a failed assertion ends the process.
std::string s(const CString& c) { return c.str(); }

}  // namespace

TEST(CString, Construction) {
  EXPECT_EQ(s(CString()), "");
  EXPECT_EQ(s(CString(static_cast<const char*>(nullptr))), "");
  EXPECT_EQ(s(CString('x', 3)), "xxx");
  // A negative repeat count acts as zero and gives an empty string.
  EXPECT_EQ(s(CString('x', -1)), "");
  EXPECT_EQ(s(CString("abcdef", 3)), "abc");
  // The euro sign has the Windows-1252 byte 0x80, while U+0100 has no place in that code page and
  // becomes a question mark.
  EXPECT_EQ(s(CString(u"\u20ACuro \u0100")), "\x80uro ?");
  CString c = "abc";
  c = u"\u00E9";
  EXPECT_EQ(s(c), "\xE9");
  c = 'q';
  EXPECT_EQ(s(c), "q");
  // The source pointer points into the string being assigned, so the old text must not be released
  // or overwritten before it has been copied.
  c = static_cast<const char*>(c);  // from its own text
  EXPECT_EQ(s(c), "q");
  const char* p = c;
  EXPECT_STREQ(p, "q");
  // The chain runs from left to right with a CString on the left at each step, so the literals are
  // appended and never meet as bare pointers.
  EXPECT_EQ(s(CString("ab") + "cd" + 'e' + CString("f")), "abcdef");
  EXPECT_EQ(s('<' + CString("x") + '>'), "<x>");
  EXPECT_EQ(s("pre" + CString("fix")), "prefix");
  // Both operands are the same object: if the append has to grow the buffer, the source text must
  // still be readable, giving "qq" from "q".
  c += c;
  EXPECT_EQ(s(c), "qq");
  EXPECT_TRUE(CString().IsEmpty());
  c.Empty();
  EXPECT_EQ(c.GetLength(), 0);
}

TEST(CString, ExtractionClampsAsTheFrameworkDoes) {
  const CString t("abcdef");
  struct Case {
    const char* legend;
    CString got;
    const char* want;
  };
  // Each bound is clamped on its own. Mid(-2, 3) moves the start to 0 but keeps the count of 3,
  // giving "abc" and not "a". In Mid(1, INT_MAX) the sum of start and count would overflow an int,
  // so the count has to be limited to the 5 characters left.
  const Case cases[] = {
      {"Mid inside", t.Mid(2, 3), "cde"},
      {"Mid count past end", t.Mid(4, 10), "ef"},
      {"Mid negative first", t.Mid(-2, 3), "abc"},
      {"Mid negative count", t.Mid(2, -1), ""},
      {"Mid first past end", t.Mid(9, 2), ""},
      {"Mid to end", t.Mid(3), "def"},
      {"Mid huge count", t.Mid(1, INT_MAX), "bcdef"},
      {"Mid huge first", t.Mid(INT_MAX, INT_MAX), ""},
      {"Left", t.Left(2), "ab"},
      {"Left past end", t.Left(99), "abcdef"},
      {"Left negative", t.Left(-1), ""},
      {"Right", t.Right(2), "ef"},
      {"Right past end", t.Right(99), "abcdef"},
      {"Right negative", t.Right(-3), ""},
      {"SpanIncluding", CString("aabxa").SpanIncluding("ab"), "aab"},
      {"SpanExcluding", CString("key=value").SpanExcluding("=;"), "key"},
      {"SpanExcluding none found", CString("key").SpanExcluding("="), "key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    EXPECT_EQ(s(c.got), c.want);
  }
}

TEST(CString, EditingClampsAndReturnsTheNewLength) {
  struct Case {
    const char* legend;
    // Lambdas without captures convert to this plain function pointer, so a row may call any
    // overload.
    int (*edit)(CString&);
    // For Insert and Delete this is the new length. For Replace and Remove it is the number of
    // matches replaced or characters removed.
    int result;
    const char* want;
  };
  // Replace resumes after each match, so "aaaa" holds two matches of "aa", not three. Replacing
  // "b" by the string itself turns "abcd" into "a" + "abcd" + "cd", which requires the replacement
  // to be read before the text changes. Delete(-3, 2) moves the index to 0 and still removes two
  // characters.
  const Case cases[] = {
      {"Insert char inside", [](CString& c) { return c.Insert(1, 'X'); }, 5, "aXbcd"},
      {"Insert char negative index", [](CString& c) { return c.Insert(-5, 'X'); }, 5, "Xabcd"},
      {"Insert char past end", [](CString& c) { return c.Insert(99, 'X'); }, 5, "abcdX"},
      {"Insert text", [](CString& c) { return c.Insert(2, "--"); }, 6, "ab--cd"},
      {"Insert text past end", [](CString& c) { return c.Insert(INT_MAX, "!"); }, 5, "abcd!"},
      {"Insert empty text", [](CString& c) { return c.Insert(1, ""); }, 4, "abcd"},
      {"Delete one", [](CString& c) { return c.Delete(1); }, 3, "acd"},
      {"Delete count past end", [](CString& c) { return c.Delete(2, 99); }, 2, "ab"},
      {"Delete negative index", [](CString& c) { return c.Delete(-3, 2); }, 2, "cd"},
      {"Delete index past end", [](CString& c) { return c.Delete(9, 2); }, 4, "abcd"},
      {"Delete negative count", [](CString& c) { return c.Delete(1, -2); }, 4, "abcd"},
      {"Delete huge count", [](CString& c) { return c.Delete(1, INT_MAX); }, 1, "a"},
      {"Replace text", [](CString& c) { return (c = "a.b.c").Replace(".", "::"); }, 2, "a::b::c"},
      {"Replace overlapping", [](CString& c) { return (c = "aaaa").Replace("aa", "b"); }, 2, "bb"},
      {"Replace empty old text", [](CString& c) { return c.Replace("", "x"); }, 0, "abcd"},
      {"Replace with own text", [](CString& c) { return c.Replace("b", c); }, 1, "aabcdcd"},
      {"Replace char", [](CString& c) { return (c = "a-b-c").Replace('-', '+'); }, 2, "a+b+c"},
      {"Replace same char", [](CString& c) { return c.Replace('a', 'a'); }, 0, "abcd"},
      {"Remove", [](CString& c) { return (c = "a-b-c-").Remove('-'); }, 3, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    // Rows that need another starting text assign it inside their function; the others edit this
    // one.
    CString t("abcd");
    EXPECT_EQ(c.edit(t), c.result);
    EXPECT_EQ(s(t), c.want);
  }
}

TEST(CString, Find) {
  const CString t("abcabc");
  EXPECT_EQ(t.Find('b'), 1);
  // The result counts from the beginning of the string, not from the start position, hence 4 and
  // not 2.
  EXPECT_EQ(t.Find('b', 2), 4);
  EXPECT_EQ(t.Find('b', 5), -1);
  EXPECT_EQ(t.Find('b', 6), -1);    // start at the end
  EXPECT_EQ(t.Find('b', 100), -1);  // start past the end
  EXPECT_EQ(t.Find('b', -4), 1);    // a negative start counts from 0
  EXPECT_EQ(t.Find("ca"), 2);
  EXPECT_EQ(t.Find("bc", 3), 4);
  EXPECT_EQ(t.Find("bc", 7), -1);
  EXPECT_EQ(t.Find("x"), -1);
  // An empty text is found at once at 0, whereas an empty set of characters in FindOneOf matches
  // nothing and gives -1.
  EXPECT_EQ(t.Find(""), 0);
  EXPECT_EQ(t.ReverseFind('a'), 3);
  EXPECT_EQ(t.ReverseFind('z'), -1);
  EXPECT_EQ(t.FindOneOf("xc"), 2);
  EXPECT_EQ(t.FindOneOf("xyz"), -1);
  EXPECT_EQ(t.FindOneOf(""), -1);
}

TEST(CString, Trims) {
  struct Case {
    const char* legend;
    // The rows spell out the reference return type, because a lambda would otherwise deduce a
    // CString by value and not convert to this pointer.
    CString& (*trim)(CString&);
    const char* in;
    const char* want;
  };
  // Blanks are the space and the control characters \t, \r, \n, \v and \f. Byte 0xA0 stays, and
  // blanks between other characters are kept.
  const Case cases[] = {
      {"Trim blanks", [](CString& c) -> CString& { return c.Trim(); }, " \t\r\n\v\fab c \n", "ab c"},
      {"TrimLeft blanks", [](CString& c) -> CString& { return c.TrimLeft(); }, "  ab  ", "ab  "},
      {"TrimRight blanks", [](CString& c) -> CString& { return c.TrimRight(); }, "  ab  ", "  ab"},
      {"no-break space is no blank", [](CString& c) -> CString& { return c.Trim(); }, "\xA0x\xA0",
       "\xA0x\xA0"},
      {"all blanks", [](CString& c) -> CString& { return c.Trim(); }, " \t ", ""},
      {"TrimLeft char", [](CString& c) -> CString& { return c.TrimLeft('0'); }, "0070", "70"},
      {"TrimRight char", [](CString& c) -> CString& { return c.TrimRight('0'); }, "0070", "007"},
      {"Trim set", [](CString& c) -> CString& { return c.Trim("\"'"); }, "'\"q\"'", "q"},
      {"TrimRight set, everything", [](CString& c) -> CString& { return c.TrimRight("ab"); }, "abba", ""},
      {"empty", [](CString& c) -> CString& { return c.Trim(); }, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    CString t(c.in);
    // The trim must return the very object it changed, not a copy, so that calls can be chained.
    EXPECT_EQ(&c.trim(t), &t);
    EXPECT_EQ(s(t), c.want);
  }
}

TEST(CString, CaseAndComparisonFollowThe1252Tables) {
  CString t(u"straße été œuvre šžÿ ÷µƒ");
  t.MakeUpper();
  // Some characters have no capital in Windows-1252 and must stay: ß, µ and ƒ. The division sign
  // is no letter, although it lies 0x20 above the multiplication sign just as é lies above É.
  EXPECT_EQ(t.view(), plat::utf8_to_cp1252("STRAßE ÉTÉ ŒUVRE ŠŽŸ ÷µƒ"));
  t.MakeLower();
  EXPECT_EQ(t.view(), plat::utf8_to_cp1252("straße été œuvre šžÿ ÷µƒ"));
  EXPECT_EQ(s(CString("abc").MakeReverse()), "cba");

  struct Case {
    const char* a;
    const char* b;
    int compare, no_case, collate, collate_no_case;
  };
  // Compare orders unsigned bytes, so 0xE9 comes after "f", while Collate places é before it.
  // CompareNoCase folds to lower case: '_' (0x5F) is above 'B' (0x42) but below 'b' (0x62), which
  // turns 1 into -1 for "a_" and "aB". With otherwise equal letters, Collate puts lower case
  // first.
  const Case cases[] = {
      {"abc", "abc", 0, 0, 0, 0},    {"abc", "ABC", 1, 0, -1, 0},     {"\xC9t\xE9", "\xE9T\xC9", -1, 0, 1, 0},
      {"a_", "aB", 1, -1, -1, -1},   {"Zebra", "apple", -1, 1, 1, 1}, {"\xE9", "f", 1, 1, -1, -1},
      {"ab", "abc", -1, -1, -1, -1},
  };
  // Only the sign of a comparison is checked, so the functions may return any magnitude.
  auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const CString a(c.a);
    EXPECT_EQ(sign(a.Compare(c.b)), c.compare);
    EXPECT_EQ(sign(a.CompareNoCase(c.b)), c.no_case);
    EXPECT_EQ(sign(a.Collate(c.b)), c.collate);
    EXPECT_EQ(sign(a.CollateNoCase(c.b)), c.collate_no_case);
    EXPECT_EQ(a == c.b, c.compare == 0);
    EXPECT_EQ(a < CString(c.b), c.compare < 0);
    // The plain text stands on the left here, so b > a must give the same answer as a < b.
    EXPECT_EQ(c.b > a, c.compare < 0);
  }
}

TEST(CString, Buffers) {
  CString t("abc");
  char* p = t.GetBuffer(10);
  std::strcpy(p, "hello");
  // Without a length, the new length is measured up to the NUL that strcpy wrote, here 5.
  t.ReleaseBuffer();
  EXPECT_EQ(s(t), "hello");
  p = t.GetBuffer(2);  // a shorter minimum keeps the text
  EXPECT_STREQ(p, "hello");
  t.ReleaseBuffer(2);
  EXPECT_EQ(s(t), "he");
  p = t.GetBufferSetLength(4);
  // Fills all four characters and writes no NUL.
  std::memcpy(p, "wxyz", 4);
  t.ReleaseBuffer(-1);  // no NUL inside the buffer: the whole buffer
  EXPECT_EQ(s(t), "wxyz");
  // A minimum of 0 still gives access to the existing "wxyz"; the NUL at index 1 then cuts it to
  // one character on release.
  t.GetBuffer(0)[1] = '\0';
  t.ReleaseBuffer();
  EXPECT_EQ(s(t), "w");
}

TEST(CString, ElementAccess) {
  CString t("abc");
  EXPECT_EQ(t.GetAt(0), 'a');
  EXPECT_EQ(t[2], 'c');
  EXPECT_EQ(t[size_t{1}], 'b');
  t.SetAt(1, 'X');
  EXPECT_EQ(s(t), "aXc");
}

using CStringDeathTest = ::testing::Test;

// The threadsafe style starts the test program afresh for each death check, so the statements run
// in a child and the parent's string is unchanged.
TEST_F(CStringDeathTest, IndexOutsideTheStringFailsAnAssertion) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  CString t("abc");
  // Index 3 equals the length, so even the position just after the last character is refused.
  EXPECT_DEATH(t.GetAt(3), "CString index out of range");
  EXPECT_DEATH(t.GetAt(-1), "CString index out of range");
  EXPECT_DEATH(t.SetAt(3, 'x'), "CString index out of range");
  // Cut to 32 bits this index would be 0 and look valid, so the range check has to see the full
  // 64-bit value.
  EXPECT_DEATH(t[int64_t{1} << 32], "CString index out of range");
  EXPECT_DEATH(CString().GetAt(0), "CString index out of range");
  EXPECT_DEATH(t.ReleaseBuffer(4), "beyond the buffer");
}
