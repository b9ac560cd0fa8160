// Damaged reference and locator files, one table per reader: the damage, what the reader answers and
// what it says. A reader that goes on with what it could read names the file, where the damage is and
// what it did once on the diagnostics stream; a spatial source whose records cannot be there is refused
// with the file and the reason.
#include "fake_locator_host.h"
#include "iso_mgr.h"
#include "locator_fixture.h"
#include "locator_place.h"
#include "locator_spatial.h"
#include "phrase_table.h"
#include "tab_fixture.h"
#include "tile_search_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

using ambrel_test::SourcePath;
using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

// Random bytes with the controls a terminal acts on (ESC, BEL, CSI, DEL) and bytes that are no text.
const std::string kNoiseBytes = "\x1B[2J\x07\x90\x8F\x01ZZ\x9B\x7F";

const std::string kNoiseQuoted = "<1B>[2J<07><90><8F><01>ZZ<9B><7F>";

// What a load said on the diagnostics stream.
struct Said {
  Said() { ::testing::internal::CaptureStderr(); }
  std::string text() { return ::testing::internal::GetCapturedStderr(); }
};

// The path as the diagnostics name it: the file layer's mapping of the scratch path is the path itself.
std::string Shown(const ScratchDir& dir, const std::string& file) { return (dir.path() / file).string(); }

TEST(DamagedTypesFile, EachDamageKeepsTheLoadAndIsNamedOnce) {
  const std::string good = ambrel_test::fixture_text();
  const int32_t goodTypes = static_cast<int32_t>(ambrel_test::fixture_rows().size());
  // A row whose group column (2) is no number.
  std::string badCode = ambrel_test::row_text({0x08810430, "Tea House", "TEA"});
  const size_t group = badCode.find('\t', badCode.find('\t') + 1) + 1;
  badCode.replace(group, badCode.find('\t', group) - group, "x");
  struct Case {
    const char* damage;
    std::string text;
    int32_t types;       // types loaded
    std::string said;    // after "ambrel: <path>: "; empty: nothing is said
  } const cases[] = {
      {"intact, with comments and empty lines",
       good.substr(0, good.find('\n') + 1) + "; a comment\n\n  \n" + good.substr(good.find('\n') + 1), goodTypes, ""},
      {"emptied", "", 0, "no type row (lines read: 0): no category is loaded, so no result has a type name"},
      {"random bytes", kNoiseBytes + "\n" + kNoiseBytes + "\n", 0,
       "no type row (lines read: 2, the first skipped: line 1 has 1 of the 13 fields a row needs): no category is "
       "loaded, so no result has a type name"},
      {"cut inside the last row", good.substr(0, good.find("Run-time") + 3), goodTypes - 1,
       "1 of its lines gives no type (the first: line 25 has 2 of the 26 fields a row needs): those types are "
       "unknown"},
      {"a group that is no number", good + badCode + "\n", goodTypes,
       "1 of its lines gives no type (the first: line 26 has a code that is no number): those types are unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ambrel_test::Loaded loaded;
    Said said;
    loaded.load(c.text);
    const std::string text = said.text();
    EXPECT_EQ(loaded.loadError, "");
    EXPECT_EQ(loaded.mgr->GetFCMap()->GetCount(), c.types);
    const std::string expected =
        c.said.empty() ? "" : "ambrel: " + Shown(loaded.dir, "LocatorCodes.tab") + ": " + c.said + "\n";
    EXPECT_EQ(text, expected);
  }
}

// A file that gives no country loads, and says so: emptied, or cut before its first country line.
TEST(DamagedISOFile, AFileWithoutCountriesIsSaid) {
  const struct {
    const char* damage;
    std::string text;
    bool said;
  } cases[] = {
      {"emptied", "", true},
      {"only its version line", "key\tVERSION\t1.0\n", true},
      {"one country", "key\tVERSION\t1.0\ncountry\tUS\t\t\tUnited States\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    ScratchDir dir;
    const std::string path = dir.write_file("ISOsub.tab", c.text).string();
    QVISOMgr iso;
    CString error;
    Said said;
    EXPECT_TRUE(iso.LoadISOFile(path.c_str(), error));
    EXPECT_EQ(said.text(), c.said ? "ambrel: " + path +
                                        ": no country line: no country or region name is loaded, and no country code "
                                        "can be checked\n"
                                  : std::string());
    EXPECT_EQ(error, "");
  }
}

TEST(DamagedISOFile, ALineIsQuotedEscapedAndShortWithTheFileAndLine) {
  const std::string head = "key\tVERSION\t1.0\ncountry\tUS\t\t\tUnited States\n";
  struct Case {
    const char* damage;
    std::string line3;
    std::string message;  // after "<path>: "
  } const cases[] = {
      {"random bytes", kNoiseBytes + std::string(60, 'R'),
       "Unexpected ISO 3166 type '" + kNoiseQuoted + std::string(28, 'R') + "...' line 3, line=" + kNoiseQuoted +
           std::string(28, 'R') + "..."},
      {"a control byte in a country code", "country\tU\x1BS\t\t\tX",
       "Unexpected ISO 3166 country code (U<1B>S) length (3), line 3 line=country\tU<1B>S\t\t\tX"},
      {"a name character 127-159", "adm1\tUS\tME\t\tMa\x9Bine",
       "Unhandled character (Latin-1 char 155) in name, line 3 line=adm1\tUS\tME\t\tMa<9B>ine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ScratchDir dir;
    const std::string path = dir.write_file("ISOsub.tab", head + c.line3 + "\n").string();
    QVISOMgr iso;
    CString error;
    EXPECT_FALSE(iso.LoadISOFile(path.c_str(), error));
    EXPECT_EQ(std::string(error.str().c_str()), path + ": " + c.message);
    CStringArray codes, names;
    iso.EnumerateCountryCodes(codes, names);
    EXPECT_EQ(codes.GetSize(), 0);
  }
}

// A place index made with phrase timestamp 7, opened with the host's place phrase table as the case has
// it: an emptied "PlWords.tab" is said to be empty; a table of another timestamp keeps the mismatch text.
TEST(DamagedPhraseFile, AnEmptyTableIsSaidToBeEmptyAndAMismatchKeepsItsText) {
  struct Case {
    const char* damage;
    std::string fileText;  // the phrase file as read by the manager's reader
    std::string error;     // %s is the index path
  } const cases[] = {
      {"emptied", "", "For file %s expected the phrases of timestamp 7, but the phrase file PlWords.tab of the "
                      "reference folder is empty."},
      {"blank lines only", "\n  \n", "For file %s expected the phrases of timestamp 7, but the phrase file "
                                     "PlWords.tab of the reference folder is empty."},
      {"another timestamp", ";VERSION\t2.0\n;TIMESTAMP\t5\n1\tPort\n",
       "For file %s expected PlWords.tab timestamp 5 but found timestamp 7 in data."},
      {"no timestamp line", ";VERSION\t2.0\n1\tPort\n",
       "For file %s expected PlWords.tab timestamp 0 but found timestamp 7 in data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ScratchDir dir;
    ambrel::detail::PhraseTable table;
    CString readError;
    ambrel::detail::read_phrase_table(dir.write_file("PlWords.tab", c.fileText).string().c_str(),
                                      QVL_PHRASES_PLACES, table, readError);
    EXPECT_EQ(readError, "");
    locfiles::PlaceOptions o;
    o.phrases.timestamp = 7;
    std::string werror;
    ASSERT_TRUE(locfiles::WritePlace(dir.path().string(), ambrel_test::HexPlaceRecords(), o, werror)) << werror;
    FakeLocatorHost host;
    host.placesTimestamp = table.timestamp;
    if (table.empty) host.emptyPhraseFile = "PlWords.tab";
    CQVLPlace loc(&host);
    CString error;
    loc.AddSource(dir.path().string().c_str(), error);
    std::string expected = c.error;
    expected.replace(expected.find("%s"), 2, SourcePath(dir, "Place.idx"));
    EXPECT_EQ(std::string(error), expected);
  }
}

// SpLoc1: header 512 bytes, one level-10 tile entry at 512 (ID, offset at 516, count), two records;
// SpLoc1ID.idx: (11 -> 0), (12 -> 14).
void WriteSpatialSource(const ScratchDir& dir) {
  locfiles::SpatialOptions o;
  o.level = 10;
  std::string error;
  ASSERT_TRUE(locfiles::WriteSpatial(dir.path().string(),
                                     {ambrel_test::Point(11, 0x80123456u, 0x70ABCDEFu, "A"),
                                      ambrel_test::Point(12, 0x80123400u, 0x70ABCE00u, "")},
                                     o, error));
}

void PatchU32(const ScratchDir& dir, const char* file, size_t at, uint32_t value) {
  std::string bytes = ScratchDir::read_file(dir / file);
  for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
  dir.write_file(file, bytes);
}

TEST(DamagedSpatialFiles, IndexesWithoutTheirRecordsAreRefused) {
  namespace fs = std::filesystem;
  struct Case {
    const char* damage;
    std::function<void(const ScratchDir&)> apply;
    std::string atOpen;    // the error of AddSource (%d is the folder with "\")
    std::string atSearch;  // the error of the whole-tile search
    std::string byID;      // the error of reading record 12 by ID
    int32_t found;         // records of the whole-tile search
    std::string said;      // on the diagnostics stream, after "ambrel: <folder>/"
  } const cases[] = {
      {"intact", [](const ScratchDir&) {}, "", "", "", 2, ""},
      // The tile's records are read up to the end of the file (record 12 begins at 14, ends at 27).
      {"SpLoc1.dat cut inside the second record",
       [](const ScratchDir& d) { std::filesystem::resize_file(d / "SpLoc1.dat", 20); }, "", "", "", 1,
       "SpLoc1.dat: the file ends inside the records of tile 28800 (offset 0, record 2 of 2): the tile is read up "
       "to there, and its other records are missing\n"},
      // Too short for the header: the source answers nothing, and says so once (the search opens it again).
      {"SpLoc1.idx cut inside its header",
       [](const ScratchDir& d) { std::filesystem::resize_file(d / "SpLoc1.idx", 20); }, "", "", "", 0,
       "SpLoc1.idx: the index holds 20 bytes, too few for its header: none of its records are read; the file is "
       "cut or damaged\n"},
      {"SpLoc1.dat removed", [](const ScratchDir& d) { fs::remove(d / "SpLoc1.dat"); },
       "The spatial index %dSpLoc1.idx has no data file SpLoc1.dat beside it: its records cannot be read.", "", "",
       0, ""},
      {"only SpLoc1ID.idx left",
       [](const ScratchDir& d) {
         fs::remove(d / "SpLoc1.dat");
         fs::remove(d / "SpLoc1.idx");
       },
       "The spatial index %dSpLoc1ID.idx has no data file SpLoc1.dat beside it: its records cannot be read.", "", "",
       0, ""},
      {"SpLoc1.dat a folder",
       [](const ScratchDir& d) {
         fs::remove(d / "SpLoc1.dat");
         fs::create_directory(d / "SpLoc1.dat");
       },
       "The spatial data file %dSpLoc1.dat is a folder: its records cannot be read.", "", "", 0, ""},
      {"SpLoc1.dat emptied", [](const ScratchDir& d) { d.write_file("SpLoc1.dat", ""); },
       "The spatial data file %dSpLoc1.dat is empty, but its index %dSpLoc1.idx lists 1 tile: its records are "
       "missing.",
       "", "", 0, ""},
      {"tile offset past the end", [](const ScratchDir& d) { PatchU32(d, "SpLoc1.idx", 516, 5000); }, "",
       "The spatial index %dSpLoc1.idx is damaged or belongs to other data: the entry of tile 28800 gives the data "
       "offset 5000, past the end of %dSpLoc1.dat (27 bytes).",
       "", 0, ""},
      {"tile offset past the end of a 1-byte data file",
       [](const ScratchDir& d) {
         PatchU32(d, "SpLoc1.idx", 516, 5000);
         std::filesystem::resize_file(d / "SpLoc1.dat", 1);
       },
       "",
       "The spatial index %dSpLoc1.idx is damaged or belongs to other data: the entry of tile 28800 gives the data "
       "offset 5000, past the end of %dSpLoc1.dat (1 byte).",
       "", 0, ""},
      {"ID offset past the end", [](const ScratchDir& d) { PatchU32(d, "SpLoc1ID.idx", 12, 4096); }, "", "",
       "The spatial index %dSpLoc1ID.idx is damaged or belongs to other data: the entry of record 12 gives the data "
       "offset 4096, past the end of %dSpLoc1.dat (27 bytes).",
       2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ScratchDir dir;
    WriteSpatialSource(dir);
    c.apply(dir);
    auto with_folder = [&](std::string text) {
      for (size_t at; (at = text.find("%d")) != std::string::npos;) text.replace(at, 2, SourcePath(dir, ""));
      return text;
    };
    FakeLocatorHost host;
    CQVLSpatial loc(&host);
    CString opening;
    Said said;
    loc.AddSource(dir.path().string().c_str(), opening);
    CString error;
    const int32_t found = ambrel_test::SearchTile7080(loc, error);
    const std::string text = said.text();
    EXPECT_EQ(std::string(opening), with_folder(c.atOpen));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(std::string(error), with_folder(c.atSearch));
    EXPECT_EQ(text, c.said.empty() ? std::string() : "ambrel: " + Shown(dir, c.said));
    if (!c.atOpen.empty() || !c.atSearch.empty() || !c.said.empty()) continue;
    CQVLResult r;
    CString idError;
    EXPECT_EQ(loc.FindRecordByID(12, r, idError), c.byID.empty() ? TRUE : FALSE);
    EXPECT_EQ(std::string(idError), with_folder(c.byID));
  }
}

}  // namespace
