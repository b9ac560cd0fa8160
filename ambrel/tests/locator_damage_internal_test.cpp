// Damaged place and ID-name files, one row each: the damage, what the reader answers and what it says
// (the error text of a refusal, or the line on the diagnostics stream where the answer is kept). The
// files are written by locfiles::WritePlace and locfiles::WriteIDName into scratch folders and damaged
// by the row.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_idname.h"
#include "locator_place.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

// The place fixture of the corrupt-file tests: Bern and Berne in block 0 (records at 0 and 25 of
// "Place.dat"), Zug in block 1 (at 49); the data is 81 bytes.
void WriteDamagePlaces(const ScratchDir& dir) {
  std::string error;
  // ASSERT_TRUE returns from this helper alone: a failed write fails the test, but the calling row
  // still goes on to its damage and its question.
  ASSERT_TRUE(ambrel_test::WriteHexPlaceFiles(dir.path().string(), error)) << error;
}

// IDName: (7 -> "Seven" at 0), (4101 -> "Portland, ME" at 6); the names are 19 bytes.
void WriteDamageIDNames(const ScratchDir& dir) {
  std::string error;
  // The pairs go in as 4101, 7 but are stored by rising ID. "Seven" and its end byte fill 0 to 5,
  // so "Portland, ME" starts at 6 and its 13 bytes bring the file to 19.
  ASSERT_TRUE(locfiles::WriteIDName(dir.path().string(), {{4101, "Portland, ME"}, {7, "Seven"}}, {}, error));
}

void CutTo(const ScratchDir& dir, const char* file, size_t size) {
  // The whole file is read before it is written back. substr stops at the end of the string, so a
  // size past the length leaves the file as it was; this helper can shorten a file but not pad it.
  dir.write_file(file, ScratchDir::read_file(dir / file).substr(0, size));
}

// "result:name" of the name search, "0:" after a refusal.
std::string SearchPlace(const ScratchDir& dir, const char* name, CString& error) {
  // The host is declared before the locator because the locator is given its address: locals are
  // destroyed in reverse order, so the host outlives it.
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  loc.AddSource(dir.path().string().c_str(), error);
  CQVLResult r;
  BOOL unambiguous = FALSE;
  // The same error string goes to the open and to the search, so a refusal shows up in it
  // whichever of the two reports it.
  const int32_t found = loc.FindPlacename(name, "", "", "", nullptr, r, unambiguous, error);
  // The number tells a refusal from a miss: "0:" means the search was refused, while "1:" with no
  // name after it means the search ran and gave no record.
  return std::to_string(found) + ":" + std::string(r.m_strName);
}

std::string PlaceByID(const ScratchDir& dir, uint32_t id, CString& error) {
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  loc.AddSource(dir.path().string().c_str(), error);
  CQVLResult r;
  // A miss gives "0:" without a name, so nothing is read from r unless the lookup filled it.
  return loc.FindRecordByID(id, r, error) ? "1:" + std::string(r.m_strName) : "0:";
}

// As PlaceByID, asked twice of one locator: what is said, is said once.
std::string PlaceByIDTwice(const ScratchDir& dir, uint32_t id, CString& error) {
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  loc.AddSource(dir.path().string().c_str(), error);
  CQVLResult r;
  // The first answer is dropped. It is asked for its line on the diagnostics stream, which the
  // test compares as a whole, so a second copy of that line from the next call would fail the row.
  loc.FindRecordByID(id, r, error);
  return loc.FindRecordByID(id, r, error) ? "1:" + std::string(r.m_strName) : "0:";
}

std::string NameOfID(const ScratchDir& dir, uint32_t id, CString& error) {
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  loc.AddSource(dir.path().string().c_str(), error);
  CString name;
  const int32_t found = loc.LookupName(id, name, error);
  // An ID that is not found and an index that cannot be read both give "0:" here; the rows tell
  // them apart by the diagnostics line.
  return std::to_string(found) + ":" + std::string(name);
}

}  // namespace

// Each row writes intact files into its own folder, damages them, asks one question through a new
// locator and compares three things: the answer, the error text and the diagnostics output. The
// last two must be empty where the row gives no text, so a message sent to the wrong channel fails
// too.
TEST(LocatorDamage, PlaceAndIDNameFiles) {
  struct Case {
    const char* damage;
    void (*write)(const ScratchDir&);
    std::function<void(const ScratchDir&)> damageIt;
    std::function<std::string(const ScratchDir&, CString&)> ask;
    std::string result;
    std::string error;  // %D: the folder as the locators join it ("\" before the file name)
    std::string said;   // %P: the folder as the file layer finds it ("/" before the file name)
  };
  // The cut sizes sit on the edges of the layout. Block 1 begins at 49: a file of 49 bytes has
  // nothing at that offset and the block is refused, while 77 bytes hold the start of its record
  // but not the end, so the block is kept with 0 of 1 records. For the ID names, 6 bytes end
  // exactly at the offset of ID 4101, and 14 bytes leave 14 - 6 = 8 characters, "Portland".
  const Case cases[] = {
      {"Place.dat emptied: every name would answer \"no match\"", WriteDamagePlaces,
       [](const ScratchDir& d) { d.write_file("Place.dat", ""); },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Bern", e); }, "0:",
       "For file %D\\Place.dat name block 0 (\"Bern\" on) begins at offset 0, at or past the end of the file (0 "
       "bytes): the file is cut or damaged.",
       ""},
      {"Place.dat cut where block 1 begins: its names are refused", WriteDamagePlaces,
       [](const ScratchDir& d) { CutTo(d, "Place.dat", 49); },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Zug", e); }, "0:",
       "For file %D\\Place.dat name block 1 (\"Zug\" on) begins at offset 49, at or past the end of the file (49 "
       "bytes): the file is cut or damaged.",
       ""},
      {"Place.dat cut where block 1 begins: block 0 still answers", WriteDamagePlaces,
       [](const ScratchDir& d) { CutTo(d, "Place.dat", 49); },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Bern", e); }, "1:Bern", "", ""},
      {"Place.dat cut inside the last record: the block is shortened", WriteDamagePlaces,
       [](const ScratchDir& d) { CutTo(d, "Place.dat", 77); },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Zug", e); }, "1:", "",
       "ambrel: %P/Place.dat: name block 1 holds only 0 of the 1 records its index entry gives (record 0 at "
       "offset 49 cannot be read): the file is cut or damaged, and the block's later names are not found"},
      {"a shared-prefix count longer than the name before it", WriteDamagePlaces,
       [](const ScratchDir& d) {
         std::string bytes = ScratchDir::read_file(d / "Place.dat");
         // Record 1 begins at 25 and its shared count is the byte 4 further on, at 29. The name
         // before it, "Bern", has 4 characters to share, so 9 cannot be met and the block ends
         // after record 0; a search for "Berne" then lands on "Bern".
         bytes[29] = 9;
         d.write_file("Place.dat", bytes);
       },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Berne", e); }, "1:Bern", "",
       "ambrel: %P/Place.dat: name block 0 holds only 1 of the 2 records its index entry gives (record 1 at "
       "offset 25 cannot be read): the file is cut or damaged, and the block's later names are not found"},
      {"Place.idx cut inside its header: no name is read, and that is said once", WriteDamagePlaces,
       [](const ScratchDir& d) { CutTo(d, "Place.idx", 20); },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Bern", e); }, "1:", "",
       "ambrel: %P/Place.idx: the index holds 20 bytes, too few for its header: none of its records are read; the "
       "file is cut or damaged"},
      {"Place.idx emptied", WriteDamagePlaces, [](const ScratchDir& d) { d.write_file("Place.idx", ""); },
       [](const ScratchDir& d, CString& e) { return SearchPlace(d, "Bern", e); }, "1:", "",
       "ambrel: %P/Place.idx: the index holds 0 bytes, too few for its header: none of its records are read; the "
       "file is cut or damaged"},
      {"IDName.idx emptied", WriteDamageIDNames, [](const ScratchDir& d) { d.write_file("IDName.idx", ""); },
       [](const ScratchDir& d, CString& e) { return NameOfID(d, 4101, e); }, "0:", "",
       "ambrel: %P/IDName.idx: the index holds 0 bytes, too few for its header: none of its records are read; the "
       "file is cut or damaged"},
      {"PlaceID.idx emptied: no record is found by its ID", WriteDamagePlaces,
       [](const ScratchDir& d) { d.write_file("PlaceID.idx", ""); },
       [](const ScratchDir& d, CString& e) { return PlaceByID(d, 3, e); }, "0:", "",
       "ambrel: %P/PlaceID.idx: the ID index is empty while Place.dat holds 3 records: no record is found by its ID; "
       "the file is cut or damaged"},
      {"PlaceID.idx naming a block past the list", WriteDamagePlaces,
       [](const ScratchDir& d) {
         std::string bytes = ScratchDir::read_file(d / "PlaceID.idx");
         // Entries are 8 bytes, the ID and then the block, so the third entry starts at 16 and its
         // block at 20. The length 4 is needed because the literal holds zero bytes: without it
         // the string would end after the first byte and the replacement would shrink the file.
         // The stored 100 is one-based, hence block 99 in the message.
         bytes.replace(20, 4, std::string("\x64\0\0\0", 4));  // ID 3's block: 100, one-based
         d.write_file("PlaceID.idx", bytes);
       },
       [](const ScratchDir& d, CString& e) { return PlaceByIDTwice(d, 3, e); }, "0:", "",
       "ambrel: %P/PlaceID.idx: the entry of ID 3 gives name block 99, past the 2 blocks of Place.idx: such IDs "
       "are not found; the file is damaged or of other data"},
      {"PlaceID.idx intact", WriteDamagePlaces, [](const ScratchDir&) {},
       [](const ScratchDir& d, CString& e) { return PlaceByID(d, 3, e); }, "1:Zug", "", ""},
      {"IDName.dat cut before a name's offset", WriteDamageIDNames,
       [](const ScratchDir& d) { CutTo(d, "IDName.dat", 6); },
       [](const ScratchDir& d, CString& e) { return NameOfID(d, 4101, e); }, "0:", "",
       "ambrel: %P/IDName.dat: no name for ID 4101: its offset 6 lies at or past the end of the file (6 bytes): the "
       "file is cut or damaged"},
      {"IDName.dat cut inside a name: it ends at the file's end", WriteDamageIDNames,
       [](const ScratchDir& d) { CutTo(d, "IDName.dat", 14); },
       [](const ScratchDir& d, CString& e) { return NameOfID(d, 4101, e); }, "1:Portland", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ScratchDir dir;
    c.write(dir);
    // The damage edits bytes already on disk, so it has to follow the write.
    c.damageIt(dir);
    auto expand = [&](std::string text) {
      // Both keys stand for the same folder; the rows differ in the separator written after it.
      // The search resumes behind the inserted path, so a key that happened to occur in the path
      // would not be expanded again in the same pass.
      for (const auto& [key, value] : {std::pair<std::string, std::string>{"%D", dir.path().string()},
                                       std::pair<std::string, std::string>{"%P", dir.path().string()}})
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
          text.replace(at, key.size(), value);
      return text;
    };
    CString error;
    ::testing::internal::CaptureStderr();
    // The locator is created and destroyed inside ask, so what it says at the open is captured
    // along with what it says at the lookup.
    EXPECT_EQ(c.ask(dir, error), c.result);
    // This ends the capture and must be reached before the next row starts one, since Google Test
    // allows a single stderr capture at a time. The check above is an EXPECT, which does not leave
    // the loop on failure.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(error), expand(c.error));
    // The comparison is for equality, not for a contained text: a silent row must print nothing,
    // and a speaking row exactly one line with its newline.
    if (c.said.empty())
      EXPECT_EQ(said, "");
    else
      EXPECT_EQ(said, expand(c.said) + "\n");
  }
}
