// Numbered corrupt locator files: each ends in its defined outcome (a failed source with its message, a
// shortened block, an ended tile scan or "not found"), never a crash, a hang or an allocation beyond the
// file's size.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"
#include "tile_search_fixture.h"

#include <plat/text/locale.h>

#include <gtest/gtest.h>

using ambrel_test::Place;
using ambrel_test::SourcePath;
using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

void Put(std::string& bytes, size_t at, uint32_t value, int size) {
  for (int k = 0; k < size; ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
}

void Patch(const ScratchDir& dir, const char* file, size_t at, uint32_t value, int size) {
  std::string bytes = ScratchDir::read_file(dir / file);
  Put(bytes, at, value, size);
  dir.write_file(file, bytes);
}

void Cut(const ScratchDir& dir, const char* file, size_t size) {
  dir.write_file(file, ScratchDir::read_file(dir / file).substr(0, size));
}

// IDName: header (512 bytes), entries (7 -> 0) and (4101 -> 6), names "Seven" and "Portland, ME".
void WriteIDNames(const ScratchDir& dir, const locfiles::HeaderHook& adjust = nullptr) {
  locfiles::IDNameOptions o;
  o.adjust = adjust;
  std::string error;
  ASSERT_TRUE(locfiles::WriteIDName(dir.path().string(), {{4101, "Portland, ME"}, {7, "Seven"}}, o, error));
}

// Place: the layout of the hex fixture (format 7, header 64 bytes; block 0 at 64, block 1 at 89, the
// end byte at 113; records at 0, 25 and 49 of "Place.dat", 81 bytes).
void WritePlaces(const ScratchDir& dir) {
  std::string error;
  ASSERT_TRUE(ambrel_test::WriteHexPlaceFiles(dir.path().string(), error)) << error;
}

// SpLoc1: header 512 bytes, one level-10 tile entry at 512 (ID, offset, count at 520), two records of 14
// and 13 bytes (layout 1).
void WriteTile(const ScratchDir& dir, const locfiles::HeaderHook& adjust = nullptr) {
  locfiles::SpatialOptions o;
  o.level = 10;
  o.adjust = adjust;
  std::string error;
  ASSERT_TRUE(locfiles::WriteSpatial(dir.path().string(),
                                     {ambrel_test::Point(11, 0x80123456u, 0x70ABCDEFu, "A"),
                                      ambrel_test::Point(12, 0x80123400u, 0x70ABCE00u, "")},
                                     o, error));
}

std::string IDNameOutcome(const ScratchDir& dir, CString& error) {
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  loc.AddSource(dir.path().string().c_str(), error);
  CString name, lookupError;
  const int32_t found = loc.LookupName(4101, name, lookupError);
  return std::to_string(found) + ":" + std::string(name);
}

int32_t PlaceNames(const ScratchDir& dir, std::vector<std::string>& names, CString& error) {
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  loc.AddSource(dir.path().string().c_str(), error);
  CQVLResult r;
  BOOL unambiguous = FALSE;
  names.clear();
  if (loc.FindPlacename("", "", "", "", nullptr, r, unambiguous, error) != 1 || !r.m_nID) return 0;
  names.push_back(std::string(r.m_strName));
  while (loc.ShiftCurrent(+1, error) && loc.GetCurrentResult(r)) names.push_back(std::string(r.m_strName));
  return loc.GetPlacenameBlockCount();
}

}  // namespace

TEST(LocatorCorrupt, HeaderFixtures) {
  struct Case {
    int number;
    locfiles::HeaderHook adjust;
    size_t cutIndexAt;  // 0: whole
    std::string message;  // %s: the index path
    std::string outcome;
  };
  const Case cases[] = {
      {101, nullptr, 30, "", "0:"},
      {102, [](locfiles::LocHeader& h) { h.headerFormat = 9; }, 0,
       "For file %s expected index header format version 8 but found version 9", "0:"},
      {103, [](locfiles::LocHeader& h) { h.indexFormat = 6; }, 0,
       "For file %s expected index file format version 1 but found version 6", "0:"},
      {104, [](locfiles::LocHeader& h) { h.dataFormat = 3; }, 0,
       "For file IDName.dat expected data file format version 1 but found version 3", "0:"},
      {105, [](locfiles::LocHeader& h) { h.phraseTimestamp = 1700000000; }, 0,
       "For file %s expected  timestamp 0 but found timestamp 1700000000 in data.", "0:"},
      {106, [](locfiles::LocHeader& h) { h.headerLength = 0xFFFF; }, 0,
       "For file %s the header field header length holds 65535 but must be from 353 to 65535.", "0:"},
      {107, [](locfiles::LocHeader& h) { h.headerLength = 40; }, 0,
       "For file %s the header field header length holds 40 but must be from 64 to 80.", "0:"},
      {108, [](locfiles::LocHeader& h) { h.entrySize = 0; }, 0,
       "For file %s the header field entry size holds 0 but must be from 8 to 65535.", "0:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ScratchDir dir;
    WriteIDNames(dir, c.adjust);
    if (c.cutIndexAt) Cut(dir, "IDName.idx", c.cutIndexAt);
    if (c.number == 106) Cut(dir, "IDName.idx", 600);  // far shorter than the header claims
    CString error;
    const std::string outcome = IDNameOutcome(dir, error);
    std::string message = c.message;
    if (const size_t at = message.find("%s"); at != std::string::npos)
      message.replace(at, 2, SourcePath(dir, "IDName.idx"));
    if (c.number == 106) message.replace(message.rfind("65535"), 5, "600");
    EXPECT_EQ(std::string(error), message);
    EXPECT_EQ(outcome, c.outcome);
  }
}

TEST(LocatorCorrupt, SpatialEntrySize109AndCollation110) {
  ScratchDir dir;
  WriteTile(dir, [](locfiles::LocHeader& h) { h.entrySize = 6; });
  FakeLocatorHost host;
  CQVLSpatial loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  EXPECT_EQ(std::string(error), "For file " + SourcePath(dir, "SpLoc1.idx") +
                                    " the header field entry size holds 6 but must be from 10 to 65535.");
  CQVLResult r;
  EXPECT_FALSE(loc.FindRecordByID(11, r, error));

  // 110: a header of 300 bytes holds no collation fields: no warning, whatever bytes stand there.
  plat::set_user_lcid_for_testing(2057);
  ScratchDir dir110;
  WriteIDNames(dir110, [](locfiles::LocHeader& h) { h.headerLength = 300; });
  std::string index = ScratchDir::read_file(dir110 / "IDName.idx");
  for (size_t k = 64; k < 300; ++k) index[k] = static_cast<char>(k);
  dir110.write_file("IDName.idx", index);
  CQVLIDName names(&host);
  CString warning, name;
  error.Empty();
  names.AddSource(dir110.path().string().c_str(), error);
  plat::set_user_lcid_for_testing(0);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(names.GetWarning(warning));
  EXPECT_EQ(names.LookupName(4101, name, error), 1);
}

TEST(LocatorCorrupt, PlaceFixtures) {
  struct Case {
    int number;
    void (*corrupt)(const ScratchDir&);
    int32_t blocks;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {200, [](const ScratchDir&) {}, 2, {"Bern", "Berne", "Zug"}},
      {201, [](const ScratchDir& d) { Patch(d, "Place.idx", 16, 0xFFFFFFFFu, 4); }, 2, {"Bern", "Berne", "Zug"}},
      // block 1's name length runs past the end of the index
      {202, [](const ScratchDir& d) { Patch(d, "Place.idx", 89, 200, 1); }, 1, {"Bern", "Berne"}},
      {203, [](const ScratchDir& d) { Patch(d, "Place.idx", 36, 5, 1); }, 0, {}},
      // record 1's shared count 9 exceeds "Bern": block 0 ends after record 0
      {204, [](const ScratchDir& d) { Patch(d, "Place.dat", 29, 9, 1); }, 2, {"Bern", "Zug"}},
      // block 1 claims records 2 .. 0xFFFFFFFF
      {205, [](const ScratchDir& d) { Patch(d, "Place.idx", 105, 0xFFFFFFFFu, 4); }, 2, {"Bern", "Berne", "Zug"}},
      // the last record's second corner is cut off
      {206, [](const ScratchDir& d) { Cut(d, "Place.dat", 77); }, 2, {"Bern", "Berne"}},
      // block 0 claims records 0 .. 2: its read ends where block 1's data begins, so Zug is read once
      {208, [](const ScratchDir& d) { Patch(d, "Place.idx", 81, 2, 4); }, 2, {"Bern", "Berne", "Zug"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ScratchDir dir;
    WritePlaces(dir);
    c.corrupt(dir);
    std::vector<std::string> names;
    CString error;
    EXPECT_EQ(PlaceNames(dir, names, error), c.blocks);
    EXPECT_EQ(error, "");
    EXPECT_EQ(names, c.names);
  }
}

TEST(LocatorCorrupt, PlaceIDValues207) {
  ScratchDir dir;
  WritePlaces(dir);
  // ID 1 -> 0 (one-based: nothing), ID 2 -> block 3 (past the list), ID 3 -> block 2.
  dir.write_file("PlaceID.idx", ambrel_test::Hex("01000000 00000000 02000000 03000000 03000000 02000000"));
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  CQVLResult r;
  EXPECT_FALSE(loc.FindRecordByID(1, r, error));
  EXPECT_FALSE(loc.FindRecordByID(2, r, error));
  EXPECT_TRUE(loc.FindRecordByID(3, r, error));
  EXPECT_EQ(r.m_strName, "Zug");
}

TEST(LocatorCorrupt, TileFixtures) {
  struct Case {
    int number;
    void (*corrupt)(const ScratchDir&);
    int32_t found;     // records found by the whole-tile search
    bool readByID;     // record 11 read back by ID
  };
  const Case cases[] = {
      {300, [](const ScratchDir&) {}, 2, true},
      // 65,535 records over 10 bytes of data
      {301, [](const ScratchDir& d) { Patch(d, "SpLoc1.idx", 520, 0xFFFF, 2); Cut(d, "SpLoc1.dat", 10); }, 0, false},
      {302, [](const ScratchDir& d) { Patch(d, "SpLoc1.idx", 516, 5000, 4); }, 0, false},
      // a second entry before the first in tile order
      {303, [](const ScratchDir& d) {
         std::string idx = ScratchDir::read_file(d / "SpLoc1.idx");
         idx += ambrel_test::Hex("00000080 00000000 0100");
         d.write_file("SpLoc1.idx", idx);
       }, 2, true},
      // ID 11 points inside its record, ID 12 past the end
      {304, [](const ScratchDir& d) {
         d.write_file("SpLoc1ID.idx", ambrel_test::Hex("0B000000 03000000 0C000000 00100000"));
       }, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ScratchDir dir;
    WriteTile(dir);
    c.corrupt(dir);
    FakeLocatorHost host;
    CQVLSpatial loc(&host);
    CString error;
    loc.AddSource(dir.path().string().c_str(), error);
    EXPECT_EQ(ambrel_test::SearchTile7080(loc, error), c.found);
    CQVLResult r;
    EXPECT_EQ(loc.FindRecordByID(11, r, error), c.readByID ? TRUE : FALSE);
    EXPECT_FALSE(loc.FindRecordByID(12, r, error) && c.number == 304);
  }
}

TEST(LocatorCorrupt, IDNameOffsetPastTheEnd401) {
  ScratchDir dir;
  WriteIDNames(dir);
  Patch(dir, "IDName.idx", 512 + 8 + 4, 5000, 4);  // the second entry (4101) names offset 5000
  CString error;
  // "Not found" rather than an empty name, with the file, the ID and the offset said.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(IDNameOutcome(dir, error), "0:");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "");
  EXPECT_NE(said.find("ambrel: " + (dir / "IDName.dat").string() +
                       ": no name for ID 4101: its offset 5000 lies at or past the end of the file (19 bytes)"),
            std::string::npos)
      << said;
}

// An index cut inside an entry is refused naming the file (its last entries would be missed by every
// search); a place index whose block table ends early keeps the blocks read and says so.
TEST(LocatorCorrupt, CutIndexesAreRefusedOrSaid) {
  {
    ScratchDir dir;
    WriteIDNames(dir);
    Cut(dir, "IDName.idx", ScratchDir::read_file(dir / "IDName.idx").size() - 3);
    CString error;
    EXPECT_EQ(IDNameOutcome(dir, error), "0:");
    EXPECT_EQ(std::string(error), "For file " + SourcePath(dir, "IDName.idx") +
                                      " the 13 bytes after the header are not a whole number of 8-byte entries: the "
                                      "file is cut or damaged.");
  }
  for (const char* file : {"SpLoc1.idx", "SpLoc1ID.idx"}) {
    SCOPED_TRACE(file);
    ScratchDir dir;
    WriteTile(dir);
    Cut(dir, file, ScratchDir::read_file(dir / file).size() - 1);
    FakeLocatorHost host;
    CQVLSpatial loc(&host);
    CString opening, error;
    loc.AddSource(dir.path().string().c_str(), opening);
    CQVLResult r;
    EXPECT_FALSE(loc.FindRecordByID(11, r, error));
    const std::string said = std::string(opening) + std::string(error);  // at the open or at the first use
    EXPECT_NE(said.find(SourcePath(dir, file)), std::string::npos) << said;
    EXPECT_NE(said.find("the file is cut or damaged"), std::string::npos) << said;
  }
  ScratchDir dir;
  WritePlaces(dir);
  Cut(dir, "Place.idx", 100);  // inside block 1
  std::vector<std::string> names;
  CString error;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(PlaceNames(dir, names, error), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "");
  // Named as the other damage notes name their file, with "/".
  EXPECT_NE(said.find("ambrel: " + (dir.path() / "Place.idx").string() +
                      ": the place index holds 1 of the 2 name blocks its header gives"),
            std::string::npos)
      << said;
}
