// The locator base: the index header of formats 3-8 and its checks, warnings, sources and the ID index.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"

#include <ambrel/qvl_exception.h>
#include <plat/text/format.h>
#include <plat/text/locale.h>

#include <gtest/gtest.h>

#include <fstream>

using ambrel_test::Place;
using ambrel_test::SourcePath;
using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

// An IDName set of two names whose header the hook changes.
void WriteHookedIDNames(const ScratchDir& dir, const locfiles::HeaderHook& adjust) {
  // A null hook leaves the header as the writer makes it, which gives a test an intact set to
  // start from.
  locfiles::IDNameOptions o;
  o.adjust = adjust;
  std::string error;
  ASSERT_TRUE(locfiles::WriteIDName(dir.path().string(), {{4101, "Portland, ME"}, {7, "Seven"}}, o, error)) << error;
}

// The user locale set here outlasts the test that sets it, so the destructor puts it back to 0
// however the scope is left, including by continue or a failed ASSERT.
struct LcidGuard {
  explicit LcidGuard(LCID lcid) { plat::set_user_lcid_for_testing(lcid); }
  ~LcidGuard() { plat::set_user_lcid_for_testing(0); }
};

}  // namespace

TEST(LocatorBase, NoHostThrows4401) {
  try {
    CQVLIDName loc(nullptr);
    // FAIL returns from the test, so a constructor that does not throw is reported here and the
    // handler is skipped.
    FAIL() << "no exception";
  } catch (CException* e) {
    // An exception thrown as a pointer is not freed when the handler ends, so it is handed to an
    // owner before the check.
    plat::ExceptionOwner owner(e);
    // static_cast does no check at run time: this line relies on the constructor throwing a
    // CQVLException and nothing else derived from CException.
    EXPECT_EQ(static_cast<CQVLException*>(e)->GetText(), "CQVLMgr object required when initializing CQVLBase.");
  }
}

// Which fields are read depends on the format and also on the header length: the two rows of
// format 8 differ in length alone, and the collation fields appear at 512 bytes but not at 100.
// From format 3 to 6 the length grows by 4, 1 and 2 bytes as the count, the level and the longest
// name join.
TEST(LocatorBase, HeaderFieldsByFormat) {
  struct Case {
    uint16_t format, length;
    bool count, level, longest, tail, collation;
  };
  const Case cases[] = {
      {3, 22, false, false, false, false, false}, {4, 26, true, false, false, false, false},
      {5, 27, true, true, false, false, false},   {6, 29, true, true, true, false, false},
      {7, 64, true, true, true, true, false},     {8, 100, true, true, true, true, false},
      {8, 512, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::format("format %d length %d", c.format, c.length));
    ScratchDir dir;
    // The hook sets the fields for all rows alike, to values other than the defaults, so a field
    // read from a format that lacks it would show up as a wrong value below. The count of 2
    // matches the two names written.
    WriteHookedIDNames(dir, [&](locfiles::LocHeader& h) {
      h.headerFormat = c.format;
      h.headerLength = c.length;
      h.recordCount = 2;
      h.tileLevel = 9;
      h.longestName = 40;
      h.layer = 1;
      h.minMag = 3;
      h.maxMag = 9;
      h.fixedCountry = "CH";
      h.rect[0] = 0x30000000u;
      h.collationCheck = 1;
      h.sortLcid = 1033;
    });
    FakeLocatorHost host;
    CQVLIDName loc(&host);
    CString error;
    loc.AddSource(dir.path().string().c_str(), error);
    EXPECT_EQ(error, "");
    // A fatal check, since the header fields compared below mean nothing if the source did not
    // open.
    ASSERT_TRUE(loc.IsSourceOpen(0));
    const QVLIndexHeader& h = loc.Source(0).header;
    EXPECT_EQ(h.recordCount, c.count ? 2u : 0u);
    EXPECT_EQ(h.tileLevel, c.level ? 9 : 0);
    EXPECT_EQ(h.longestName, c.longest ? 40 : 0);
    EXPECT_EQ(h.layer, c.tail ? 1 : 0);
    EXPECT_EQ(h.minMag, c.tail ? 3 : 0);
    EXPECT_EQ(h.maxMag, c.tail ? 9 : 31);  // format 6 keeps the whole range 0-31
    EXPECT_EQ(h.fixedCountry, c.tail ? "CH" : "");
    EXPECT_EQ(h.rect.left, c.tail ? 0x30000000u : QVL_MIN_X);
    EXPECT_EQ(h.collationCheck, c.collation ? 1 : 0);
    EXPECT_EQ(h.collatingText.GetLength(), c.collation ? 255 : 0);
    CString name;
    // The lookup has to work for all these lengths, from 22 to 512 bytes, so it also checks that
    // the entries are found behind a header of any of these sizes.
    EXPECT_EQ(loc.LookupName(4101, name, error), 1);
    EXPECT_EQ(name, "Portland, ME");
  }
}

TEST(LocatorBase, FormatAndTimestampMessages) {
  struct Case {
    const char* what;
    locfiles::HeaderHook adjust;
    std::string expected;  // %s is the index path
  };
  // The two blanks in "expected  timestamp" are intended: the name of a phrase table stands
  // between them where the locator has one, as the spatial message with "SpWords.tab" shows, and
  // ID names have none.
  const Case cases[] = {
      {"larger header format", [](locfiles::LocHeader& h) { h.headerFormat = 9; },
       "For file %s expected index header format version 8 but found version 9"},
      {"index format", [](locfiles::LocHeader& h) { h.indexFormat = 2; },
       "For file %s expected index file format version 1 but found version 2"},
      {"data format", [](locfiles::LocHeader& h) { h.dataFormat = 0; },
       "For file IDName.dat expected data file format version 1 but found version 0"},
      {"timestamp", [](locfiles::LocHeader& h) { h.phraseTimestamp = -5; },
       "For file %s expected  timestamp 0 but found timestamp -5 in data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteHookedIDNames(dir, c.adjust);
    FakeLocatorHost host;
    CQVLIDName loc(&host);
    CString error;
    loc.AddSource(dir.path().string().c_str(), error);
    std::string expected = c.expected;
    const size_t at = expected.find("%s");
    // The data format message names "IDName.dat" without a path and so has no %s; replacing at
    // npos would throw std::out_of_range.
    if (at != std::string::npos) expected.replace(at, 2, SourcePath(dir, "IDName.idx"));
    EXPECT_EQ(std::string(error), expected);
    // A failed source stays closed to lookups, so the name is not found although its entry in the
    // file is intact.
    EXPECT_EQ(loc.Source(0).state, QVL_SOURCE_FAILED);
    CString name;
    EXPECT_EQ(loc.LookupName(4101, name, error), 0);
  }
}

TEST(LocatorBase, SpatialTimestampMessageNamesThePhraseTable) {
  ScratchDir dir;
  locfiles::SpatialOptions o;
  o.phrases.timestamp = 7;
  std::string werror;
  ASSERT_TRUE(locfiles::WriteSpatial(dir.path().string(), {ambrel_test::Point(1, 0x90000000u, 0x70000000u)}, o,
                                     werror));
  FakeLocatorHost host;
  // The expected timestamp comes from the host and the found one from the file. The host's value
  // is set before AddSource because the two are compared there.
  host.spatialTimestamp = 5;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  EXPECT_EQ(std::string(error), "For file " + SourcePath(dir, "SpLoc1.idx") +
                                    " expected SpWords.tab timestamp 5 but found timestamp 7 in data.");
}

TEST(LocatorBase, SortOrderWarning) {
  const std::string own = locfiles::LocHeader::DefaultCollatingText();
  std::string other = own;
  // Swapping two neighbours makes the text differ at positions 10 and 11 and keeps its length.
  std::swap(other[10], other[11]);
  struct Case {
    const char* what;
    LCID user, file;
    std::string text;
    int maskedOut;  // a position whose mask bit is cleared (-1: none)
    bool warns;
  };
  // Equal locales settle the matter before the text counts: the first row has a different text and
  // still does not warn. With unequal locales the text decides, at the positions the mask leaves
  // in.
  const Case cases[] = {
      {"equal locales never warn", 1033, 1033, other, -1, false},
      {"same text", 2057, 1033, own, -1, false},
      {"different text", 2057, 1033, other, -1, true},
      {"difference masked out", 2057, 1033, other, 10, false},
      {"unknown locale", 2057, 9999, other, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LcidGuard lcid(c.user);
    ScratchDir dir;
    WriteHookedIDNames(dir, [&](locfiles::LocHeader& h) {
      h.sortLcid = c.file;
      h.collatingText = c.text;
      if (c.maskedOut >= 0) {
        // The mask holds one bit per position, highest bit first. Position 10 is in byte 1 with
        // the bit 0x80 >> 2 = 0x20.
        h.collationMask[c.maskedOut / 8] &= static_cast<uint8_t>(~(0x80u >> (c.maskedOut % 8)));
        // The swap changed position 11 as well, bit 0x10 of the same byte. Clearing position 10
        // alone would leave one difference and the warning with it.
        h.collationMask[11 / 8] &= static_cast<uint8_t>(~(0x80u >> (11 % 8)));
      }
    });
    FakeLocatorHost host;
    CQVLIDName loc(&host);
    CString error, warning;
    loc.AddSource(dir.path().string().c_str(), error);
    // A doubtful sort order is a warning and not an error: the source opens, and the text is
    // fetched separately through GetWarning.
    EXPECT_EQ(error, "");
    EXPECT_EQ(loc.GetWarning(warning), c.warns ? TRUE : FALSE);
    if (!c.warns) continue;
    // For a locale without a known name the number stands in both places of the text.
    const std::string fileLocale =
        c.file == 1033 ? "'English (United States)'" : "'LCID 9999 (LCID 9999)'";
    const std::string expected =
        "Warning! Placename file (" + SourcePath(dir, "IDName.idx") + ") was sorted for " + fileLocale +
        " but the local environment is 'English (United Kingdom)'. Lookup errors may occur unless you change "
        "your regional setting to " + fileLocale + " in the Windows Control Panel.\n";
    EXPECT_EQ(std::string(warning), expected);
  }
}

TEST(LocatorBase, ShortHeaderIsReadAgainLater) {
  ScratchDir dir;
  WriteHookedIDNames(dir, nullptr);
  const std::string full = ScratchDir::read_file(dir / "IDName.idx");
  dir.write_file("IDName.idx", full.substr(0, 30));  // cut inside the fields
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  CString error, name;
  loc.AddSource(dir.path().string().c_str(), error);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(loc.IsSourceOpen(0));
  // A header too short to read leaves the source usable but not open, unlike a wrong format or
  // timestamp, which makes it failed. That difference lets the later lookup try again.
  EXPECT_EQ(loc.Source(0).state, QVL_SOURCE_USABLE);
  EXPECT_EQ(loc.LookupName(4101, name, error), 0);  // no header: nothing is read
  dir.write_file("IDName.idx", full);  // the same file, now whole
  // No new AddSource is needed: the lookup itself reads the header again and then finds the name.
  EXPECT_EQ(loc.LookupName(4101, name, error), 1);
  EXPECT_EQ(name, "Portland, ME");
}

TEST(LocatorBase, FixedCountryOverTwoSources) {
  struct Case {
    const char* first;
    const char* second;
    const char* expected;
  };
  // A code is given when both sources name the same one. Two different codes give none, and two
  // empty ones agree but still count as no code.
  const Case cases[] = {{"CH", "CH", "CH"}, {"CH", "LI", ""}, {"", "", ""}};
  for (const Case& c : cases) {
    ScratchDir a, b;
    // The pairs hold pointers, so copying them into the loop variables leaves the two folders
    // themselves in place.
    for (auto [dir, country] : {std::pair{&a, c.first}, std::pair{&b, c.second}}) {
      locfiles::PlaceOptions o;
      o.fixedCountry = country;
      std::string werror;
      // The record needs a country even where the file fixes none, so "LI" stands in for the empty
      // code.
      ASSERT_TRUE(locfiles::WritePlace(dir->path().string(), {Place("Vaduz", *country ? country : "LI", "", 1)}, o,
                                       werror))
          << werror;
    }
    FakeLocatorHost host;
    CQVLPlace loc(&host);
    CString error, code;
    loc.AddSource(a.path().string().c_str(), error);
    loc.AddSource(b.path().string().c_str(), error);
    EXPECT_EQ(loc.GetFixedCountryCode(code), *c.expected ? TRUE : FALSE);
    EXPECT_EQ(code, c.expected);
  }
}

TEST(LocatorBase, IDIndexLookups) {
  ScratchDir dir;
  std::string werror;
  ASSERT_TRUE(locfiles::WriteSpatial(dir.path().string(), {ambrel_test::Point(1, 0x90000000u, 0x70000000u)}, {},
                                     werror));
  FakeLocatorHost host;
  CQVLSpatial loc(&host);
  CString error;
  // Entries (ID, value): 5 -> 2^31, 9 -> 0xFFFFFFFF, 12 -> 0.
  dir.write_file("SpLoc1ID.idx", ambrel_test::Hex("05000000 00000080  09000000 FFFFFFFF  0C000000 00000000"));
  loc.AddSource(dir.path().string().c_str(), error);
  struct Case {
    uint32_t key;
    bool found;
    uint32_t value;
  };
  // The keys that miss cover three places: 4 before the first entry, 13 after the last and 7
  // between two of them. The values found include 0 and 0xFFFFFFFF, so neither can serve as a mark
  // for "not found"; the return value alone says that.
  const Case cases[] = {{5, true, 0x80000000u}, {9, true, 0xFFFFFFFFu}, {12, true, 0}, {4, false, 0},
                        {13, false, 0},         {7, false, 0}};
  for (const Case& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(loc.FindInSource(c.key, value, error), c.found ? TRUE : FALSE) << c.key;
    // After a miss the value is not checked, as nothing here relies on what it then holds.
    if (c.found) {
      EXPECT_EQ(value, c.value);
    }
  }
  // A new locator is used because the first one has already worked with the earlier contents of
  // the ID index.
  CQVLSpatial empty(&host);
  dir.write_file("SpLoc1ID.idx", "");
  empty.AddSource(dir.path().string().c_str(), error);
  uint32_t value = 0;
  EXPECT_FALSE(empty.FindInSource(5, value, error));
}

TEST(LocatorBase, OneBasedValuesAndSourceSwitching) {
  ScratchDir a, b;
  std::string werror;
  ASSERT_TRUE(locfiles::WritePlace(a.path().string(), {Place("Aarau", "CH", "AG", 10)}, {}, werror));
  ASSERT_TRUE(locfiles::WritePlace(b.path().string(), {Place("Bern", "CH", "BE", 20)}, {}, werror));
  // Source a: ID 10 in block 1 (one-based), ID 11 with the value 0.
  a.write_file("PlaceID.idx", ambrel_test::Hex("0A000000 01000000  0B000000 00000000"));
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  CString error;
  loc.AddSource(a.path().string().c_str(), error);
  loc.AddSource(b.path().string().c_str(), error);
  ASSERT_TRUE(loc.OpenAllSources(error));
  // Starting from 99 shows that the 0 expected below was written by the lookup: the stored block 1
  // is one-based and comes back as 1 - 1 = 0.
  uint32_t value = 99;
  EXPECT_TRUE(loc.FindInAnySource(10, value, error));
  EXPECT_EQ(value, 0u);
  EXPECT_FALSE(loc.FindInAnySource(11, value, error));  // a one-based 0 names nothing
  // The search for ID 11 failed, so the current source is still the one that ID 10 was found in.
  EXPECT_EQ(loc.GetCurrentSource(), 0);
  EXPECT_TRUE(loc.FindInAnySource(20, value, error));
  EXPECT_EQ(loc.GetCurrentSource(), 1);  // the finding source stays current
  EXPECT_FALSE(loc.FindInAnySource(30, value, error));
  // ID 30 is in neither source. The current source is again the one from before the search, here
  // the second, and not simply the first.
  EXPECT_EQ(loc.GetCurrentSource(), 1);  // restored
}
