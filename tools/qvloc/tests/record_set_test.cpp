// qvloc's record sets: TSV input, the ID plan, and the locator folder read back by the locators.
#include "fake_locator_host.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"
#include "record_set.h"

#include <plat/sys/file_identity.h>
#include <plat/testing/environment.h>

#include <locfiles/locfiles.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <unistd.h>

using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

const char* kHeader = "kind\tid\tname\tcountry\tstate\tfc\tlat\tlon\tnote\n";

}  // namespace

TEST(QvlocSet, BuildFromTwoFiles) {
  ScratchDir dir;
  // The id column is empty, which asks for a generated ID; the point in the other file brings its
  // own, 250000.
  const auto a = dir.write_file("a.tsv", std::string(kHeader) + "place\t\tZürich\tCH\t\t0x08815010\t47.3769\t8.5417\tx\n");
  const auto b = dir.write_file("b.tsv", std::string(kHeader) + "point\t250000\tCafé\tCH\t\t0x08813CA0\t47.37\t8.54\t\n");
  std::vector<qvloc::InputRecord> records;
  std::string error;
  ASSERT_TRUE(qvloc::ReadTsv(a.string(), records, error)) << error;
  // The second read adds to the same vector, so one set is built from both files.
  ASSERT_TRUE(qvloc::ReadTsv(b.string(), records, error)) << error;
  const std::string out = (dir / "set").string();
  ASSERT_TRUE(qvloc::WriteSet(out, records, error)) << error;

  FakeLocatorHost host;
  host.placesTimestamp = host.spatialTimestamp = 1;
  CQVLPlace places(&host);
  CString lerror;
  places.AddSource(out.c_str(), lerror);
  ASSERT_EQ(lerror, "");
  CQVLResult r;
  BOOL unambiguous = FALSE;
  // The input holds ü as two UTF-8 bytes and the lookup passes the single Latin-1 byte FC, so a
  // match shows that the names were converted on the way into the set.
  ASSERT_EQ(places.FindPlacename("Z\xFCrich", "", "CH", "", nullptr, r, unambiguous, lerror), 1);
  EXPECT_EQ(r.m_strName, "Z\xFCrich");
  EXPECT_EQ(r.m_nID, 200000u);  // the first generated ID
  CQVLSpatial points(&host);
  points.AddSource(out.c_str(), lerror);
  ASSERT_EQ(lerror, "");
  ASSERT_TRUE(points.FindRecordByID(250000, r, lerror));
  EXPECT_EQ(r.m_strName, "Caf\xE9");
  // The lookup by ID has overwritten r, so the box is laid around the café: 10 units to each side
  // of the coordinates as they were read back, not as they were typed.
  QVLRect box{r.m_nLon1 - 10, r.m_nLat1 - 10, r.m_nLon1 + 10, r.m_nLat1 + 10};
  CDWordArray tiles;
  QVLEnumerateTiles(box, 12, tiles, TRUE, FALSE, FALSE);
  QVLSpatialScan scan;
  scan.rects = &box;
  scan.rectCount = 1;
  CQVLResultArray results;
  BOOL stopped = FALSE;
  EXPECT_EQ(points.SearchTiles(tiles, 5, 12, 0, scan, FALSE, results, stopped, lerror), 1);
  // The search fills the array with results that the caller has to release; the count was all that
  // was needed.
  QVLDeleteResults(results);
  CQVLIDName names(&host);
  names.AddSource(out.c_str(), lerror);
  CString name;
  // The same Zürich record goes by 200000 in the place locator and by 400000 in the name table,
  // 200000 higher.
  EXPECT_EQ(names.LookupName(400000, name, lerror), 1);
  EXPECT_EQ(name, "Z\xFCrich");
  // The reference tables beside them.
  const std::string iso = ScratchDir::read_file(std::filesystem::path(out) / "ISOsub.tab");
  // Searching backwards from position 0 can match at the very start alone, which makes this a test
  // of how the file begins.
  EXPECT_EQ(iso.rfind("key\tVERSION\t1.", 0), 0u);
  // The searched text runs to the newline, so a longer name in the last column would not match.
  EXPECT_NE(iso.find("country\tCH\t\t\tSwitzerland\n"), std::string::npos);
  EXPECT_NE(iso.find("adm1\tGB\tABD\tSCT\tAberdeenshire\n"), std::string::npos);
  EXPECT_NE(iso.find("adm1\tUS\tME\t\tMaine\n"), std::string::npos);
  const std::string areas = ScratchDir::read_file(std::filesystem::path(out) / "area_code.tab");
  // The newline on both sides pins the whole row: "12\t202" or "2\t2021" would not satisfy it.
  EXPECT_NE(areas.find("\n2\t202\n"), std::string::npos);
}

// Three outcomes are told apart: a name that Latin-1 holds as it is, one that fits after letters
// are replaced by plain ones, and one that cannot be written at all.
TEST(QvlocSet, Latin1Names) {
  struct Case {
    const char* utf8;
    bool ok, transliterated;
    const char* latin1;
  };
  // In Łódź the ó exists in Latin-1 and stays, while Ł and ź become L and z. The expected text is
  // split after \xF3 because a hex escape swallows the hex digits that follow it, and d is one.
  const Case cases[] = {{"Z\u00FCrich", true, false, "Z\xFCrich"},
                        {"\u0141\u00F3d\u017A", true, true, "L\xF3" "dz"},
                        {"\u6771\u4EAC", false, true, ""}};
  for (const Case& c : cases) {
    std::string out;
    bool transliterated = false;
    EXPECT_EQ(locfiles::ToLatin1(c.utf8, out, transliterated), c.ok) << c.utf8;
    // The flag is compared for refused names as well: 東京 makes the call return false and still
    // sets it to true.
    EXPECT_EQ(transliterated, c.transliterated);
    if (c.ok) {
      EXPECT_EQ(out, c.latin1);
    }
  }
}

TEST(QvlocSet, RefusedIDsNameTheLines) {
  ScratchDir dir;
  const auto a = dir.write_file("a.tsv", std::string(kHeader) + "point\t250000\tA\tUS\tME\t0\t43\t-70\n");
  const auto b = dir.write_file("b.tsv", std::string(kHeader) + "point\t1\tB\tUS\tME\t0\t43\t-70\n" +
                                             "point\t250000\tC\tUS\tME\t0\t43\t-70\n");
  std::vector<qvloc::InputRecord> records;
  std::string error;
  ASSERT_TRUE(qvloc::ReadTsv(a.string(), records, error));
  ASSERT_TRUE(qvloc::ReadTsv(b.string(), records, error));
  // Both faults are present at once, and the error names the first in record order: the vector
  // holds a's 250000, then 1, then the second 250000.
  EXPECT_FALSE(qvloc::CheckIDs(records, error));
  EXPECT_EQ(error, b.string() + ":2: the ID 1 does not fit the ID plan for its kind");
  records.erase(records.begin() + 1);
  EXPECT_FALSE(qvloc::CheckIDs(records, error));
  EXPECT_EQ(error, b.string() + ":3: the ID 250000 is also given at " + a.string() + ":2");
  const auto bad = dir.write_file("bad.tsv", std::string(kHeader) + "road\t\tA\tUS\t\t0\t43\t-70\n");
  // An unknown kind is refused while reading, before any ID is looked at.
  EXPECT_FALSE(qvloc::ReadTsv(bad.string(), records, error));
  EXPECT_EQ(error, bad.string() + ":2: the kind \"road\" is none of place, zip, point");
}

// Generated IDs start at 200000, as the first test shows, so the given 200001 lies where a
// generated record could land. It must still lead to the record that asked for it.
TEST(QvlocSet, SynthKeepsGivenIDs) {
  ScratchDir dir;
  const auto a = dir.write_file("a.tsv", std::string(kHeader) + "point\t200001\tGiven\tUS\tME\t0\t43\t-70\n");
  std::vector<qvloc::InputRecord> records;
  std::string error;
  ASSERT_TRUE(qvloc::ReadTsv(a.string(), records, error));
  // The 400 records join the given one in the vector, so it has to be read first for the two to
  // meet in one set.
  qvloc::Synthesize(1, 400, records);
  const std::string out = (dir / "set").string();
  ASSERT_TRUE(qvloc::WriteSet(out, records, error)) << error;
  FakeLocatorHost host;
  host.placesTimestamp = host.spatialTimestamp = 1;
  CQVLSpatial points(&host);
  CString lerror;
  points.AddSource(out.c_str(), lerror);
  ASSERT_EQ(lerror, "");
  CQVLResult r;
  ASSERT_TRUE(points.FindRecordByID(200001, r, lerror));
  EXPECT_EQ(r.m_strName, "Given");
  CQVLPlace places(&host);
  places.AddSource(out.c_str(), lerror);
  EXPECT_TRUE(places.TestPlaceTable(lerror));
  EXPECT_GE(points.GetRecordCount(), 400u);
}

// A set written over an earlier one leaves none of the earlier set's locator files: a set without places
// writes no Place files, and the earlier set's would answer its names under IDs the new set gives to other
// records.
TEST(QvlocSet, ASetWithoutPlacesLeavesNoEarlierPlaceFiles) {
  ScratchDir dir;
  // The first set has a place and a point abroad that the second lacks, which gives it Place files
  // and a second spatial source to leave behind.
  const auto first = dir.write_file(
      "first.tsv", std::string(kHeader) + "place\t\tTestville\tUS\tME\t0x08815010\t43.5\t-70.1\t\n" +
                       "point\t\tA Shop\tUS\tME\t0x08813CA0\t43.51\t-70.11\t\n" +
                       "point\t\tS Shop\tAR\t\t0x08813CA0\t-34.6\t-58.4\t\n");
  const auto second =
      dir.write_file("second.tsv", std::string(kHeader) + "point\t\tB Shop\tUS\tME\t0x08813CA0\t43.52\t-70.12\t\n");
  const std::string out = (dir / "set").string();
  std::string error;
  std::vector<qvloc::InputRecord> records;
  ASSERT_TRUE(qvloc::ReadTsv(first.string(), records, error)) << error;
  ASSERT_TRUE(qvloc::WriteSet(out, records, error)) << error;
  // The files must exist at this stage, or their absence after the second write would prove
  // nothing.
  for (const char* name : {"Place.idx", "Place.dat", "PlaceID.idx", "SpLoc2.dat"})
    ASSERT_TRUE(std::filesystem::exists(dir / "set" / name)) << name;
  // ReadTsv appends, so without this the place from the first file would enter the second set too.
  records.clear();
  ASSERT_TRUE(qvloc::ReadTsv(second.string(), records, error)) << error;
  ASSERT_TRUE(qvloc::WriteSet(out, records, error)) << error;
  for (const char* name : {"Place.idx", "Place.dat", "PlaceID.idx", "SpLoc2.idx", "SpLoc2.dat", "SpLoc2ID.idx"})
    EXPECT_FALSE(std::filesystem::exists(dir / "set" / name)) << name;
  // These belong to the new set. PlWords.tab is among them even though the set has no places.
  for (const char* name : {"SpLoc1.idx", "SpLoc1.dat", "SpLoc1ID.idx", "IDName.idx", "PlWords.tab"})
    EXPECT_TRUE(std::filesystem::exists(dir / "set" / name)) << name;
}

// A link in the folder to a file on another file system: no rename reaches it, and the files moved before
// it would leave the folder half the new set. It is refused before anything moves.
TEST(QvlocSet, ALinkToAnotherFileSystemIsRefusedBeforeAnythingMoves) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  std::error_code ec;
  // /dev/shm is a memory file system on Linux and so usually a different device from the scratch
  // folder. The process ID keeps runs side by side out of each other's folder.
  const fs::path elsewhere = fs::path("/dev/shm") / ("qvloc-set-test-" + std::to_string(::getpid()));
  fs::create_directory(elsewhere, ec);
  // An existing directory is no error for create_directory, so the type is checked as well. The
  // device numbers are compared last, once the folder is known to be there.
  if (ec || fs::status(elsewhere).type() != fs::file_type::directory ||
      plat::file_identity(elsewhere.string())->device == plat::file_identity(dir.path().string())->device)
    GTEST_SKIP() << "no second file system to link to";
  // This folder lies outside the scratch directory, which would not remove it. A destructor also
  // runs when an ASSERT returns early, and the error_code form keeps remove_all from throwing
  // inside it.
  struct RemoveElsewhere {
    fs::path path;
    ~RemoveElsewhere() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } removeElsewhere{elsewhere};
  const auto tsv = dir.write_file("a.tsv", std::string(kHeader) + "place\t\tTestville\tUS\tME\t0x08815010\t43.5\t-70.1\t\n");
  const std::string out = (dir / "set").string();
  std::string error;
  std::vector<qvloc::InputRecord> records;
  ASSERT_TRUE(qvloc::ReadTsv(tsv.string(), records, error)) << error;
  ASSERT_TRUE(qvloc::WriteSet(out, records, error)) << error;
  // Place.dat moved to the other file system, a link in its place.
  fs::copy_file(dir / "set" / "Place.dat", elsewhere / "Place.dat");
  // The name has to be free before the link is made, since create_symlink fails on an existing
  // entry.
  fs::remove(dir / "set" / "Place.dat");
  fs::create_symlink(elsewhere / "Place.dat", dir / "set" / "Place.dat");
  // Contents are kept by file name. Reading Place.dat follows the link, so a change to the file at
  // its far end would show up as well.
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator(dir / "set")) before[e.path().filename().string()] = ScratchDir::read_file(e.path());
  // With another name the second set differs from the first; an identical one could overwrite
  // files without the comparison below noticing.
  records.front().name = "Otherville";
  records.front().id = 0;
  EXPECT_FALSE(qvloc::WriteSet(out, records, error));
  // The message names the file the link leads to, not the link's own path in the folder.
  EXPECT_EQ(error, (elsewhere / "Place.dat").string() + ": on another file system than " + out +
                       " (a link leads there); the set is not written over it");
  std::vector<std::string> changed;
  for (const auto& e : fs::directory_iterator(dir / "set")) {
    const std::string name = e.path().filename().string();
    // An entry counts as changed when the snapshot lacks its name or its content differs.
    if (!before.count(name) || before[name] != ScratchDir::read_file(e.path())) changed.push_back(name);
  }
  // Comparing with an empty list, instead of testing for emptiness, prints the offending names on
  // failure.
  EXPECT_EQ(changed, std::vector<std::string>{});
  // Equal content is not enough: a plain file put in place of the link would pass the comparison
  // above.
  EXPECT_TRUE(fs::is_symlink(dir / "set" / "Place.dat"));
}
