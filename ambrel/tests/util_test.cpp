// Coordinates, tiles, the line splitter, sorted arrays, the tokenizer, separated lists, intersections,
// version, place names, rooted paths, comparators, sort-unique functions and the exception.
#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_result.h>
#include <ambrel/qvl_type.h>
#include <ambrel/qvl_util.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// These tests check the utility functions by their edge cases, mostly as tables of inputs and
// expected results run in a loop. Packed coordinates are unsigned 32-bit numbers with 0x80000000
// as both the equator and the zero meridian, and y grows southwards. Several tests therefore use
// values above 0x7FFFFFFF, which a signed comparison would put in the wrong order. Output arrays
// and variables often start with leftover values, so a function that fails to reset them is
// noticed. The array results are turned into vectors here so that they can be compared whole.
std::vector<std::string> as_vector(const CStringArray& a) {
  std::vector<std::string> v;
  for (int i = 0; i < a.GetSize(); ++i) v.push_back(a[i].str());
  return v;
}

TEST(Coordinates, EdgeCases) {
  double lat = 1, lon = 1;
  QVLPackedToDegrees(0x80000000u, 0x80000000u, &lat, &lon);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(lon, 0.0);
  // The equator itself counts as south, which decides the half for each tile function below.
  EXPECT_TRUE(QVLIsSouthernY(0x80000000u));
  EXPECT_FALSE(QVLIsValidLongitude(0xDA000000u));
  // One degree is 1 << 23 units, so 0xDA000000 is 180 degrees east and is already outside, while
  // 0xD9FFFFFF is the last valid value. Latitude differs: both poles, 0x53000000 and 0xAD000000,
  // are valid.
  EXPECT_TRUE(QVLIsValidLongitude(0xD9FFFFFFu));
  EXPECT_TRUE(QVLIsValidLatitude(0x53000000u));
  EXPECT_TRUE(QVLIsValidLatitude(0xAD000000u));
  EXPECT_FALSE(QVLIsValidLatitude(0xAD000001u));
  BOOL north = FALSE, south = FALSE;
  // The bottom edge only touches 0x80000000, yet the rectangle is reported in both halves because
  // the equator is south.
  EXPECT_TRUE(QVLIsValidRect({0x7B000000, 0x70000000, 0x7C000000, 0x80000000}, &north, &south));
  EXPECT_TRUE(north);
  EXPECT_TRUE(south);
  EXPECT_FALSE(QVLIsValidRect({0x7C000000, 0x70000000, 0x7B000000, 0x80000000}, &north, &south));
  QVLRect r{10, 10, 20, 20};
  EXPECT_TRUE(QVLPointInRects({20, 10}, &r, 1));
  EXPECT_FALSE(QVLPointInRects({21, 10}, &r, 1));
}

TEST(Tiles, EdgeCases) {
  // 10 W, 10 N.
  const uint32_t x = 246u << 23, y = 246u << 23;
  // Starts as TRUE so that the call has to clear it.
  BOOL bad = TRUE;
  EXPECT_EQ(QVLGetTileID(x, y, 1, &bad, TRUE), 0x80000000u);
  EXPECT_FALSE(bad);
  // At level 16 the low half of the ID is the top half of y, here 0x7B00.
  EXPECT_EQ(QVLGetTileID(x, y, 16, &bad, TRUE) & 0xFFFFu, y >> 16);
  // Level 0 and level 17 both answer 0, but only level 17 sets the flag. A caller has to look at
  // the flag, since the ID alone does not show a bad level.
  EXPECT_EQ(QVLGetTileID(x, y, 0, &bad, TRUE), 0u);
  EXPECT_FALSE(bad);
  EXPECT_EQ(QVLGetTileID(x, y, 17, &bad, TRUE), 0u);
  EXPECT_TRUE(bad);
  QVLRect world{1, 2, 3, 4};
  QVLGetTileRect(0, 0, FALSE, world);
  EXPECT_EQ(world.left, QVL_MIN_X);
  EXPECT_EQ(world.bottom, QVL_MAX_Y);
  const QVLRect box{0x26000000, 0x53000000, 0xD9FFFFFF, 0xAD000000};
  uint32_t cols = 0, rows = 0;
  EXPECT_EQ(QVLGetTileCount(box, 0, &cols, &rows), 0u);
  EXPECT_EQ(QVLGetTileCount(box, 32, &cols, &rows), 0u);
  // Counting goes on past level 16, the last level that has IDs. The product is widened before
  // multiplying, because at level 31 it no longer fits in 32 bits.
  uint64_t count17 = QVLGetTileCount(box, 17, &cols, &rows);
  EXPECT_EQ(count17, uint64_t{cols} * rows);
  EXPECT_GT(QVLGetTileCount(box, 31, &cols, &rows), 0xFFFFFFFFull);  // counted in 64 bits
}

TEST(Tiles, RandomPointsLieInTheirTileAndEnumerationCoversBoxes) {
  // The fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    // Levels 1 to 16, the ones for which QVLGetTileID gives a real ID.
    int level = 1 + static_cast<int>(rng() % 16);
    bool south = rng() % 2;
    uint32_t x = QVL_MIN_X + rng() % (QVL_END_X - QVL_MIN_X);
    uint32_t y = south ? 0x80000000u + rng() % (QVL_MAX_Y - 0x80000000u) : QVL_MIN_Y + rng() % (0x80000000u - QVL_MIN_Y);
    BOOL bad = FALSE;
    uint32_t id = QVLGetTileID(x, y, level, &bad, TRUE);
    ASSERT_FALSE(bad);
    QVLRect r;
    // The half has to be passed along with the ID and the level to get the rectangle back.
    QVLGetTileRect(id, level, south, r);
    ASSERT_TRUE(x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) << level;
    // A small box around the point: the enumeration holds the tile of each of its corners.
    uint32_t span = 1u << (33 - std::min(level + 4, 20));
    // The span shrinks with the level, from 1 << 28 at level 1 to 1 << 13 at level 16. The right
    // edge is capped so that the box stays within the valid longitudes.
    QVLRect box{x, y, std::min<uint32_t>(x + span, QVL_MAX_RECT_X), y + span};
    // One enumeration covers one half only, so the box is cut at the equator. A northern box has
    // to end at 0x7FFFFFFF, since 0x80000000 is already south.
    if (!south && box.bottom >= 0x80000000u) box.bottom = 0x7FFFFFFFu;
    if (south && box.bottom > QVL_MAX_Y) box.bottom = QVL_MAX_Y;
    CDWordArray ids;
    QVLEnumerateTiles(box, level, ids, TRUE, FALSE, south);
    std::set<uint32_t> got(ids.GetData(), ids.GetData() + ids.GetSize());
    for (uint32_t px : {box.left, box.right})
      for (uint32_t py : {box.top, box.bottom}) ASSERT_TRUE(got.count(QVLGetTileID(px, py, level, &bad, TRUE)));
  }
}

TEST(Tiles, OtherHalfStopsOrIsPassedOver) {
  // A box of no width that crosses the equator, from 2 degrees north to 2 degrees south.
  const QVLRect box{0x80000000u, 0x7F000000u, 0x80000000u, 0x81000000u};
  CDWordArray ids;
  // With the fifth argument TRUE, a box reaching into the other half yields nothing. With FALSE
  // that part is passed over and the northern tiles are still listed.
  EXPECT_EQ(QVLEnumerateTiles(box, 8, ids, TRUE, TRUE, FALSE), 0);
  EXPECT_GT(QVLEnumerateTiles(box, 8, ids, TRUE, FALSE, FALSE), 0);
}

TEST(LineSplitter, Table) {
  struct Case {
    const char* legend;
    const char* line;
    BOOL trim, keepCommented, keepEmpty;
    std::vector<std::string> fields;
  };
  // A trailing tab starts one more field, which is empty and is kept only when empty fields are.
  // An empty line gives no fields even then. The comment sign is recognised after leading blanks.
  const Case cases[] = {
      {"trim keeps the untrimmed last field", "a\t b \t", TRUE, FALSE, TRUE, {"a", "b", ""}},
      {"empty line", "", TRUE, FALSE, TRUE, {}},
      {"comment skipped", "  ;x\ty", TRUE, FALSE, TRUE, {}},
      {"comment kept without its ';'", "  ;x\ty", TRUE, TRUE, TRUE, {"x", "y"}},
      {"empty fields dropped", "a\t\tb", TRUE, FALSE, FALSE, {"a", "b"}},
      {"empty fields kept", "a\t\tb", TRUE, FALSE, TRUE, {"a", "", "b"}},
      {"no trim", " a \tb ", FALSE, FALSE, TRUE, {" a ", "b "}},
      {"one field", "KEY", TRUE, FALSE, TRUE, {"KEY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    CStringArray fields;
    // The splitter must empty the array first. Otherwise this entry would show up in front of the
    // fields.
    fields.Add("stale");
    int n = QVLSplitLine(fields, c.line, '\t', 0, c.trim, c.keepCommented, c.keepEmpty);
    EXPECT_EQ(n, static_cast<int>(c.fields.size()));
    EXPECT_EQ(as_vector(fields), c.fields);
  }
}

TEST(SortedArrays, InsertAndFind) {
  CDWordArray a;
  for (uint32_t v : {1u, 5u, 9u}) QVLSortedInsert(a, v);
  // A value already present is not inserted again, so the size stays 3.
  QVLSortedInsert(a, 5);
  EXPECT_EQ(a.GetSize(), 3);
  QVLSortedInsert(a, 7);
  // Sorted as unsigned, this goes last and is found at index 4. As a signed number it would be -1
  // and come first.
  QVLSortedInsert(a, 0xFFFFFFFFu);
  ASSERT_EQ(a.GetSize(), 5);
  EXPECT_EQ(a[2], 7u);
  EXPECT_EQ(QVLSortedFind(a, 7), 2);
  EXPECT_EQ(QVLSortedFind(a, 6), -1);
  EXPECT_EQ(QVLSortedFind(a, 0xFFFFFFFFu), 4);
}

TEST(Tokenizer, StateTable) {
  // The states seen here are 0 for a token, 1 for the end of the line, 2 for an empty token and 3
  // for a token that does not fit.
  struct Step {
    int length;
    std::string token;
    int state;
  };
  struct Case {
    const char* legend;
    const char* line;
    const char* delimiters;
    std::vector<Step> steps;
  };
  // Leading blanks are removed but trailing ones stay, as in "US ". The length includes the
  // terminator, so 4 leaves room for "abc", and a length of 0 falls back to the 5 given to the
  // constructor. An empty token is not stepped over: after "a;;b" has given "a", each further call
  // reports state 2 again and "b" is not reached.
  const Case cases[] = {
      {"tokens then end of line", " US ;CA\r\n", ";", {{8, "US ", 0}, {8, "CA", 0}, {8, "", 1}}},
      {"empty token", "a;;b", ";", {{8, "a", 0}, {8, "", 2}, {8, "", 2}}},
      {"token too long", "abcdef;g", ";", {{4, "abc", 3}}},
      {"tab is a delimiter, not a blank", "\tx", "\t", {{8, "", 2}}},
      {"default length", "abcdefghij", ";", {{0, "abcd", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    CQVLTokenizer tok(c.line, c.delimiters, 5);
    for (const Step& s : c.steps) {
      char buf[16];
      int n = tok.NextToken(buf, s.length);
      EXPECT_EQ(std::string(buf), s.token);
      EXPECT_EQ(tok.GetState(), s.state);
      // The length is returned only in state 0. A cut token such as "abc" returns 0 although the
      // buffer holds its text.
      EXPECT_EQ(n, s.state == 0 ? static_cast<int>(s.token.size()) : 0);
    }
  }
  CQVLTokenizer tok("a;b,c", ";,", 8);
  char buf[8];
  tok.NextToken(buf, 8);
  tok.NextToken(buf, 8);
  // After the second token the last delimiter is the comma that ended "b", and the previous one is
  // the semicolon that ended "a".
  EXPECT_EQ(tok.GetLastDelimiter(), ',');
  EXPECT_EQ(tok.GetPreviousDelimiter(), ';');
}

TEST(SeparatedStrings, EdgeCases) {
  CStringArray out;
  // A field of blanks counts as empty, because the fields are trimmed before the test. The last
  // argument decides whether it is kept.
  EXPECT_TRUE(QVL_ParseCommaSeparatedStrings(" a , ,b ", out, FALSE));
  EXPECT_EQ(as_vector(out), (std::vector<std::string>{"a", "b"}));
  QVL_ParseCommaSeparatedStrings(" a , ,b ", out, TRUE);
  EXPECT_EQ(as_vector(out), (std::vector<std::string>{"a", "", "b"}));
  // FALSE tells that the text holds none of the separators.
  EXPECT_FALSE(QVL_ParseSeparatedStrings("word", out, ",;", FALSE));
  QVL_ParseSeparatedStrings("Coffee Shop/Cafe;espresso", out, " ,;/-&()[]", FALSE);
  EXPECT_EQ(as_vector(out), (std::vector<std::string>{"Coffee", "Shop", "Cafe", "espresso"}));
}

TEST(SortedIntersections, KeepTheSecondArraysText) {
  CStringArray a, b, r;
  // Both arrays are in order without regard to case, which is not byte order: "Cafe" would come
  // before "apple" there. The exact intersection has to work on this order too.
  for (const char* s : {"apple", "Cafe", "tea"}) a.Add(s);
  for (const char* s : {"CAFE", "Coffee", "tea", "zebra"}) b.Add(s);
  QVLSortedStringArrayNoCaseIntersection(a, b, r);
  // "Cafe" matches "CAFE", and the spelling of the second array is returned.
  EXPECT_EQ(as_vector(r), (std::vector<std::string>{"CAFE", "tea"}));
  QVLSortedStringArrayExactIntersection(a, b, r);
  EXPECT_EQ(as_vector(r), (std::vector<std::string>{"tea"}));
}

TEST(Placename, Splitting) {
  CString name, state, country;
  // State and country are trimmed and put in upper case, while the name keeps its blanks.
  QVLParsePlacename(" Springfield ,  il , us ", name, state, country);
  EXPECT_EQ(name, " Springfield ");
  EXPECT_EQ(state, "IL");
  EXPECT_EQ(country, "US");
  QVLParsePlacename("Paris, tx", name, state, country);
  EXPECT_EQ(state, "TX");
  // The country left from the call before must be cleared when the text has none.
  EXPECT_EQ(country, "");
  QVLParsePlacename("Nowhere", name, state, country);
  EXPECT_EQ(name, "Nowhere");
  EXPECT_EQ(state, "");
}

TEST(RootedPath, Table) {
  // A leading slash or backslash is enough, as is a drive letter with a colon and either kind of
  // slash. A bare "\\\\server" without a share counts as rooted.
  const std::pair<const char*, bool> cases[] = {
      {"c:\\data\\maps", true}, {"C:\\", true},          {"\\\\server\\share\\dir\\x", true},
      {"\\\\server", true},     {"\\", true},            {"\\data\\maps", true},
      {"data\\maps", false},    {"maps", false},         {"", false},
      {"/usr/share/x", true},   {"relative/path", false}, {"d:/x", true},
  };
  for (const auto& [path, rooted] : cases) EXPECT_EQ(IsRootedPath(path), rooted) << path;
  EXPECT_FALSE(IsRootedPath(nullptr));
}

TEST(Rectangles, OverlapIncludesEdges) {
  // The two share only the corner (10, 10), and that counts as an overlap. One unit of distance,
  // as in the next set, does not.
  QVLRect touching[] = {{0, 0, 10, 10}, {10, 10, 20, 20}};
  EXPECT_EQ(AnyRectsOverlap(touching, 2), 1);
  QVLRect apart[] = {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 11, 10, 20}};
  EXPECT_EQ(AnyRectsOverlap(apart, 3), 0);
  // The left edge 0x10 is below the right edge 0xFFFFFFFF, so that comparison alone would suggest
  // an overlap. The right edge 0x20 lying below 0xF0000000 is what keeps them apart.
  QVLRect high[] = {{0xF0000000u, 0, 0xFFFFFFFFu, 5}, {0x10, 0, 0x20, 5}};
  EXPECT_EQ(AnyRectsOverlap(high, 2), 0);
}

TEST(Version, NumbersAndText) {
  int16_t major = 0, minor = 0;
  // Starts at 1 so that the expected 0 proves the call wrote it.
  int32_t build = 1;
  QVLGetVersion(&major, &minor, &build);
  EXPECT_EQ(major, 25);
  EXPECT_EQ(minor, 34);
  EXPECT_EQ(build, 0);
  // Each output may be null and is then left out.
  QVLGetVersion(nullptr, nullptr, nullptr);
  CString text;
  QVLGetVersionString(text);
  EXPECT_EQ(text, "Ambrel version 25.34");
}

TEST(Comparators, TypesByCodeAboveTwoToThe31) {
  CQVLType low, high;
  low.m_nScope = 0;
  high.m_nScope = 3;  // FC 0xC0000000
  // The comparators take pointers to the array elements, in the manner of qsort. The elements here
  // are pointers themselves, hence the double indirection.
  const CQVLType* lo = &low;
  const CQVLType* hi = &high;
  EXPECT_LT(QVLCompareTypesByCode(&lo, &hi), 0);
  EXPECT_GT(QVLCompareTypesByCode(&hi, &lo), 0);
  const CQVLType* none = nullptr;
  // A null entry sorts before a real type.
  EXPECT_LT(QVLCompareTypesByCode(&none, &lo), 0);
  uint32_t a = 0xFFFFFFFFu, b = 1;
  EXPECT_GT(QVLCompareDWords(&a, &b), 0);
  int32_t c = -5, d = 3;
  EXPECT_LT(QVLCompareLongs(&c, &d), 0);
  // In byte order "Banana" would come first, as capitals precede small letters. Case must not
  // decide here.
  const char* t1 = "apple";
  const char* t2 = "Banana";
  EXPECT_LT(QVLCompareTexts(&t1, &t2), 0);
  EXPECT_LT(QVLCompareTextsChecked(&t1, &t2), 0);
}

TEST(SortUnique, DWordsAndStrings) {
  CDWordArray d;
  for (uint32_t v : {5u, 0xFFFFFFFFu, 1u, 5u}) d.Add(v);
  SortUniqueDWords(d);
  ASSERT_EQ(d.GetSize(), 3);
  EXPECT_EQ(d[2], 0xFFFFFFFFu);
  CStringArray s;
  for (const char* t : {"b", "a", "B", "a"}) s.Add(t);
  SortUniqueStrings(s);
  // Only the exact duplicate "a" goes. "b" and "B" are different strings and both stay.
  EXPECT_EQ(s.GetSize(), 3);
  BOOL changed = TRUE;
  // The array is already sorted and unique, so the flag is reset to FALSE. The "a" added next is a
  // duplicate at the wrong end, which sets it.
  SortUniqueStringsChecked(s, &changed);
  EXPECT_FALSE(changed);
  s.Add("a");
  SortUniqueStringsChecked(s, &changed);
  EXPECT_TRUE(changed);
}

TEST(Exception, GetErrorMessageSizes) {
  CQVLException e("Ambrel bad cache");
  char buf[8] = "xxxxxxx";
  // With size 0 there is no room even for a terminator, so the call fails and the buffer stays as
  // it was.
  EXPECT_FALSE(e.GetErrorMessage(buf, 0));
  EXPECT_EQ(buf[0], 'x');
  EXPECT_TRUE(e.GetErrorMessage(buf, 1));
  EXPECT_EQ(buf[0], '\0');
  // The size includes the terminator: 6 leaves five characters, "Ambre". A shortened message still
  // counts as success.
  EXPECT_TRUE(e.GetErrorMessage(buf, 6));
  EXPECT_STREQ(buf, "Ambre");
  CQVLException empty("");
  // An empty text gives FALSE even though the buffer is large enough.
  EXPECT_FALSE(empty.GetErrorMessage(buf, 8));
  CQVLException copy(e);
  EXPECT_EQ(copy.GetText(), "Ambrel bad cache");
  try {
    throw new CQVLException(IDS_QVL_STD_CITY);
  } catch (CException* caught) {
    // The exception was thrown as a pointer made with new, and the language does not free such an
    // object after the handler. The owner is given it before anything else here can leave the
    // block.
    plat::ExceptionOwner owner(caught);
    char text[64];
    caught->GetErrorMessage(text, sizeof text);
    EXPECT_STREQ(text, "Standard City/Town");
  }
}

TEST(Exception, StringTable) {
  // The texts are compared as stored, with the format signs not yet filled in. Entry 4403 is the
  // pattern of the version text, where 25 and 34 give "25.34".
  const std::pair<unsigned, const char*> table[] = {
      {4401, "CQVLMgr object required when initializing CQVLBase."},
      {4403, "Ambrel version %d.%02d"},
      {4404, "Ambrel bad cache"},
      {4405, "Ambrel option not implemented."},
      {4407, "For file %s expected %s version %d but found version %g"},
      {4410, "Error: SpLoc files contain overlapping useful mag ranges."},
      {4411, "For file %s expected %s timestamp %ld but found timestamp %ld in data."},
      {4413, "Placename file (%s) was sorted for %s but the local environment is %s."},
      {4414, "Warning! "},
      {4415, "Lookup errors may occur unless you change your regional setting to %s in the Windows Control Panel."},
      {4416, "Validity test failure for type %lu (%s)."},
      {4417, "ZIP Code"},
      {4418, "Standard Area Code and Exchange"},
      {4419, "Standard Point"},
      {4420, "Search was aborted because route was too long for the range specified (out of memory)."},
      {4421, "Standard City/Town"},
  };
  for (const auto& [id, text] : table) {
    CQVLException e(id);
    EXPECT_EQ(e.GetText(), text) << id;
  }
  // An ID with no text gives an empty string, not an error.
  EXPECT_EQ(QVLLoadString(4402), "");
}

}  // namespace

TEST(PlaceAbbreviation, Table) {
  struct Case {
    const char* name;
    const char* normalised;
  };
  // St, Ft and Mt followed by a period, a hyphen or both become the abbreviation and one blank,
  // also several times in one name. Words written out, such as "Mount", and words that merely
  // begin with the letters, such as "Stanford", stay as they are.
  const Case cases[] = {
      {"St.-Louis", "St Louis"},       {"st.-louis", "St louis"},      {"Ft.-Worth", "Ft Worth"},
      {"Mt.-Vernon", "Mt Vernon"},     {"St. Louis", "St Louis"},      {"St.Louis", "St Louis"},
      {"St-Louis", "St Louis"},        {"Mt. St. Helens", "Mt St Helens"}, {"Mount St. Helens", "Mount St Helens"},
      {"Mt.St.Helens", "Mt St Helens"}, {"Mt.St Helens", "Mt St Helens"}, {"Mt St. Helens", "Mt St Helens"},
      {"Mt. Hood", "Mt Hood"},         {"Mt-Hood", "Mt Hood"},         {"Ft. St. John", "Ft St John"},
      {"Fort St. John", "Fort St John"}, {"Ft.St.John", "Ft St John"}, {"Ft St. John", "Ft St John"},
      {"Ft. Worth", "Ft Worth"},       {"Ft-Worth", "Ft Worth"},       {"St.", "St "},
      {"St Louis", "St Louis"},        {"Stanford", "Stanford"},       {"Mount Hood", "Mount Hood"},
      {"", ""},
  };
  for (const Case& c : cases) {
    CString name = c.name;
    QVLNormalizeAbbreviation(name);
    EXPECT_EQ(name, c.normalised) << c.name;
    // A second pass must change nothing, so a name that is already normalised can be passed in
    // again. "St." shows the edge: it becomes "St " and keeps that single blank.
    QVLNormalizeAbbreviation(name);
    EXPECT_EQ(name, c.normalised) << c.name << " twice";
  }
  EXPECT_FALSE(QVLVersionNormalizesAbbreviations(2.25f));
  // The version is added up in floats instead of written as 2.26f, so the limit has to accept the
  // rounding of that sum and still refuse 2.25.
  EXPECT_TRUE(QVLVersionNormalizesAbbreviations(2.0f + 26 * 0.01f));
  EXPECT_TRUE(QVLVersionNormalizesAbbreviations(3.0f));
  EXPECT_FALSE(QVLVersionNormalizesAbbreviations(0.0f));
}
