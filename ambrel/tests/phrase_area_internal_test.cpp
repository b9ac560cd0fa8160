// Phrase tables with name expansion, and the area-code table with phone IDs, over texts written here.
#include "area_codes.h"
#include "phrase_table.h"

#include <ambrel/qvl_exception.h>
#include <locfiles/locfiles.h>
#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <string>

using ambrel::detail::AreaCodeTable;
using ambrel::detail::PhraseTable;

namespace {

// Runs expand_name on a target of exactly size bytes prefilled with '#', so bytes it never wrote
// stay visible. The answer is read up to the first zero byte; if expand_name wrote nothing, the
// string's own terminator ends it and all size marks come back.
std::string Expand(const PhraseTable& t, const std::string& codes, int32_t size, int32_t* result = nullptr) {
  std::string buffer(static_cast<size_t>(size), '#');
  QVLExpandNameParam p;
  p.m_pszSource = codes.data();
  p.m_nSourceLength = static_cast<int32_t>(codes.size());
  p.m_pszTarget = buffer.data();
  p.m_nTargetSize = size;
  const int32_t r = ambrel::detail::expand_name(t, p);
  if (result) *result = r;
  return std::string(buffer.c_str());
}

}  // namespace

TEST(PhraseTable, ReadsVersionTimestampAndPhrases) {
  plat::testing::ScratchDir dir;
  // Each header appears several times. The versions 0, 2.5 and 3.0 together raise no error, and
  // the timestamps 0, 1234 and 99 give 1234, which is neither the first nor the last line's value.
  // The body mixes usable lines with malformed ones, which must be passed over without an error.
  const std::string path =
      dir.write_file("PlWords.tab",
                     "; VERSION\t0\r\n;VERSION\t2.5\r\n;version\t3.0\r\n;TIMESTAMP\t0\r\n;TIMESTAMP\t1234\r\n"
                     ";TIMESTAMP\t99\r\n1\t  Saint \r\n2\tPort\tunused\r\n3\ttoo\tmany\tfields\r\n4\t\r\nx\tbad\r\n"
                     "300\tlate\r\n")
          .string();
  PhraseTable t;
  CString error;
  ambrel::detail::read_phrase_table(path.c_str(), QVL_PHRASES_PLACES, t, error);
  ASSERT_TRUE(error.IsEmpty()) << error.str().c_str();
  EXPECT_TRUE(t.loaded);
  EXPECT_EQ(t.timestamp, 1234);
  // The phrase code is the array index, so the highest code, 300, makes 301 entries. Codes no line
  // defines are empty strings.
  EXPECT_EQ(t.phrases.GetSize(), 301);
  EXPECT_EQ(t.phrases[1], "  Saint ");  // not trimmed
  EXPECT_EQ(t.phrases[2], "Port");
  // The line for code 3 has four fields and is dropped, while the three-field line for code 2 was
  // taken without its last field.
  EXPECT_TRUE(t.phrases[3].IsEmpty());
  EXPECT_TRUE(t.phrases[4].IsEmpty());
  EXPECT_EQ(t.phrases[300], "late");

  // The spatial table takes two fields only.
  ambrel::detail::read_phrase_table(path.c_str(), QVL_PHRASES_SPATIAL, t, error);
  // The line for code 2 has three fields, so it is skipped here. Its entry being empty also shows
  // that the second read into the same table keeps nothing of the first, which had "Port" there.
  EXPECT_TRUE(t.phrases[2].IsEmpty());
}

TEST(PhraseTable, WrongVersionAndMissingFile) {
  plat::testing::ScratchDir dir;
  const std::string path = dir.write_file("PlWords.tab", ";VERSION\t3.0\n1\tPort\n").string();
  PhraseTable t;
  CString error;
  ambrel::detail::read_phrase_table(path.c_str(), QVL_PHRASES_PLACES, t, error);
  EXPECT_EQ(std::string(error.str().c_str()),
            "For file " + path + " expected phrases/places version 2 but found version 3");
  EXPECT_FALSE(t.loaded);
  EXPECT_EQ(t.phrases.GetSize(), 0);
  ambrel::detail::read_phrase_table((dir / "SpWords.tab").string().c_str(), QVL_PHRASES_SPATIAL, t, error);
  EXPECT_FALSE(error.IsEmpty());
  // The earlier message names PlWords.tab, so finding SpWords.tab proves that this call replaced
  // the text and did not just leave the old error standing.
  EXPECT_NE(std::string(error.str().c_str()).find("SpWords.tab"), std::string::npos);
  EXPECT_FALSE(t.loaded);
}

TEST(PhraseTable, ExpandName) {
  PhraseTable t;
  // With 256 entries every byte value is a valid index, and a byte whose entry is empty, such as a
  // letter, is copied as it is.
  t.phrases.SetSize(256);
  t.phrases[1] = "Saint ";
  t.phrases[2] = "Port";
  t.loaded = TRUE;
  int32_t r = -1;
  EXPECT_EQ(Expand(t, "\x01Paul", 64, &r), "Saint Paul");
  EXPECT_EQ(r, 1);
  // A hex escape swallows all hex digits after it. This literal works because 'l' is not one; a
  // name going on with a to f would need a split literal.
  EXPECT_EQ(Expand(t, "\x02land", 64, &r), "Portland");
  EXPECT_EQ(Expand(t, "Bangor", 64, &r), "Bangor");
  EXPECT_EQ(r, 0);
  // A piece that does not fit ends the text; the phrase still counts as used.
  EXPECT_EQ(Expand(t, "ab\x01", 6, &r), "ab");
  // "ab" and "Saint " take 8 characters plus the terminator, 9 bytes against 6. The phrase is left
  // out whole and not cut to the 3 characters that would fit.
  EXPECT_EQ(r, 1);
  // A buffer of one byte receives only the terminator.
  EXPECT_EQ(Expand(t, "\x02", 1, &r), "");
  EXPECT_EQ(r, 1);
  // A code at or above the table size is a plain character.
  PhraseTable small;
  small.phrases.SetSize(3);
  small.phrases[2] = "Port";
  small.loaded = TRUE;
  EXPECT_EQ(Expand(small, "\x03\x02", 8, &r), "\x03Port");
  // Not loaded: nothing.
  small.loaded = FALSE;
  // All 8 fill marks return: an unloaded table leaves the target without even a terminator, so
  // callers must look at the result first.
  EXPECT_EQ(Expand(small, "\x02", 8, &r), "########");
  EXPECT_EQ(r, 0);
}

TEST(PhraseTable, WriterCodedNamesExpandBack) {
  plat::testing::ScratchDir dir;
  locfiles::PhraseTable written;
  written.phrases = {"", "Saint ", "Port", " City", "North "};
  // The list above sets codes 0 to 4; the rest become empty phrases.
  written.phrases.resize(256);
  written.timestamp = 77;
  std::string werr;
  const std::string path = (dir / "SpWords.tab").string();
  ASSERT_TRUE(locfiles::WritePhraseFile(path, written, werr)) << werr;
  PhraseTable t;
  CString error;
  ambrel::detail::read_phrase_table(path.c_str(), QVL_PHRASES_SPATIAL, t, error);
  ASSERT_TRUE(error.IsEmpty());
  EXPECT_EQ(t.timestamp, 77);
  // "North Port City" can be built from phrases alone, "Bangor" from none. The last word of "Saint
  // North Saint" has no space after it, so the phrase "Saint " cannot stand for it and its letters
  // must survive as plain text.
  for (const char* name : {"Saint Paul", "Portland", "North Port City", "Bangor", "Saint North Saint"}) {
    const std::string coded = locfiles::EncodePhrases(name, written);
    EXPECT_EQ(Expand(t, coded, 256), name);
  }
}

TEST(AreaCodes, FileAndPhoneIDs) {
  plat::testing::ScratchDir dir;
  const std::string path = dir.write_file("area_code.tab",
                                          ";index\tcode\r\n3\t207\r\n4\t503\t9\r\n5\t0\r\n-1\t212\r\n 6 \t 808 \r\n"
                                          "7\t415\r\n7\t416\r\n8\t503\r\n429\t999\r\n430\t998\r\n")
                             .string();
  AreaCodeTable t;
  CString error;
  ASSERT_TRUE(t.Load(path.c_str(), error));
  EXPECT_EQ(t.LookupAreaCode(3), 207);
  EXPECT_EQ(t.LookupAreaCode(4), 0);  // three fields: skipped
  EXPECT_EQ(t.LookupAreaCode(5), 0);
  // The line with index -1 is refused, so the reverse lookup does not know 212 and answers 0.
  EXPECT_EQ(t.IndexForAreaCode(212), 0u);
  EXPECT_EQ(t.LookupAreaCode(6), 808);
  // Later lines replace the mapping in both directions.
  EXPECT_EQ(t.LookupAreaCode(7), 416);
  // Index 7 moved from 415 to 416, and the reverse entry of 415 had to go with it, or two codes
  // would lead to one index.
  EXPECT_EQ(t.IndexForAreaCode(415), 0u);
  EXPECT_EQ(t.IndexForAreaCode(503), 8u);

  struct Case {
    const char* text;
    int32_t ok;
    uint32_t id;
  };
  // An ID is the index times 10000000 plus the seven local digits: 207 has index 3, so 555-0123
  // becomes 30000000 + 5550123 = 35550123. For 999, index 429, only 4967295 is left before the
  // 32-bit limit.
  const Case cases[] = {
      {"(207) 555-0123", 1, 35550123u},
      {"207-555-0123 ext 9", 1, 35550123u},
      {"555-0123", 0, 0u},                          // no area code
      {"0000000005550123", 0, 0u},                  // more than five area digits
      {"123456789012345678901234567890", 0, 0u},    // thirty digits
      {"9990000000", 1, 4290000000u},
      {"9994967295", 1, 4294967295u},
      {"9994967296", 0, 0u},                        // index 429 passes 32 bits from here on
      {"999-999-9999", 0, 0u},
      {"9985550123", 0, 0u},                        // index 430 passes 32 bits
      {"3276755501234", 0, 0u},
      {"(415) 555 0123", 0, 0u},
  };
  for (const Case& c : cases) {
    // Starting from 1 shows that a refused number sets the ID to 0 and does not leave it alone.
    uint32_t id = 1;
    EXPECT_EQ(t.IDFromPhoneNumber(c.text, id), c.ok) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
  }
  CString number;
  EXPECT_EQ(t.PhoneNumberFromID(35550123u, number), 1);
  EXPECT_EQ(number, "207-555-0123");
  // 11999999 splits into index 1 and 1999999, and no line defines index 1. The text of the
  // previous call must be cleared.
  EXPECT_EQ(t.PhoneNumberFromID(11999999u, number), 0);
  EXPECT_TRUE(number.IsEmpty());
  EXPECT_EQ(t.PhoneNumberFromID(999u * 10000000u, number), 0);  // no index 999

  AreaCodeTable missing;
  EXPECT_FALSE(missing.Load((dir / "none.tab").string().c_str(), error));
  EXPECT_FALSE(error.IsEmpty());
}
