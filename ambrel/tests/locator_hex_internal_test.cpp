// Hand-written locator files, field by field: the readers read them as annotated and the writers
// reproduce them byte for byte.
#include "fake_locator_host.h"
#include "locator_fixture.h"
#include "locator_idname.h"
#include "locator_place.h"
#include "locator_spatial.h"

#include <gtest/gtest.h>

using ambrel_test::Hex;
using ambrel_testing::FakeLocatorHost;
using plat::testing::ScratchDir;

namespace {

// 255 bytes 0x01..0xFF ascending: a collating text unlike Wendle's.
std::string AscendingText() {
  std::string t;
  for (int c = 1; c < 256; ++c) t += static_cast<char>(c);
  return t;
}

const std::string kIDNameIndex =
    Hex("0800"        // header format 8
        "6101"        // header length 353
        "0000 0000"   // reserved
        "02 1A"       // processor version 2.26
        "0000"        // reserved
        "0100"        // index file format 1
        "0800"        // entry size 8
        "00000000"    // block count
        "0100"        // data file format 1
        "0C00"        // longest name 12
        "02000000"    // record count 2
        "00 00 00 1F" // tile level, layer, magnifications 0-31
        "09040000"    // sort locale 1033
        "00 0000"     // state code width, fixed country
        "00000026 00000053 FFFFFFD9 000000AD"  // bounding rectangle: the whole valid range
        "00000000"    // phrase timestamp 0
        "0000 0000 00"  // low and high character, record layout
        "01"          // collation check
        "FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF"  // mask: every position counts
        "00") +       // the byte before the collating text
    AscendingText() +  // collating text (offset 98-352)
    Hex("07000000 00000000"    // ID 7 -> name at 0
        "05100000 06000000");  // ID 4101 -> name at 6
const std::string kIDNameData = std::string("Seven\0Portland, ME\0", 19);

const std::string kPlaceIndex =
    Hex("0700 4000 0000 0000 02 1A 0000"  // format 7, header length 64, reserved, version 2.26
        "0300 0000 02000000 0300"         // index format 3, entry size 0, 2 blocks, data format 3
        "0000 03000000 00"                // longest name, 3 records, tile level
        "00 00 1F 09040000 02 0000"       // layer, magnifications 0-31, locale 1033, state width 2, no fixed country
        "00000080 00000070 20000080 20001070"  // rectangle of the records
        "00000000 4200 5A00 00"           // timestamp, low 'B', high 'Z', layout
        // block 0: "Bern", data at 0, records 0-1, CH BE
        "04 4265726E 00000000 00000000 4348 4245 01000000 00000000"
        // block 1: "Zug", data at 49, records 2-2, CH ZG
        "03 5A7567 31000000 02000000 4348 5A47 02000000 00000000"
        "00");  // end of the table
const std::string kPlaceData =
    // ID 1, k 0, m 4 "Bern", CH, BE, flags 0 (a point), type 0x0501, y 0x70000000, x 0x80000000
    Hex("01000000 00 04 4265726E 4348 4245 00 0105 00000070 00000080"
        // ID 2, k 4, m 1 "e", CH, BE, flags 0x08 (encoding 1), y 0x70000010, x 0x80000010, dy +1, dx -1
        "02000000 04 01 65 4348 4245 08 0105 10000070 10000080 01 FF"
        // ID 3, k 0, m 3 "Zug", CH, ZG, flags 0x18 (encoding 3), y, x, y2 0x70100020, x2 0x80000020
        "03000000 00 03 5A7567 4348 5A47 18 0105 20000070 20000080 20001070 20000080");
const std::string kPlaceIDs = Hex("01000000 01000000  02000000 01000000  03000000 02000000");

// One level-10 tile (ID 0x00007080) of two records, in the narrow and the wide layout.
const std::string kTileNarrow =
    Hex("AB EFCD 12 5634 0105 0B000000 01 41"   // y 0x70ABCDEF, x 0x80123456, ID 11, "A"
        "AB 00CE 12 0034 0105 0C000000 00");    // y 0x70ABCE00, x 0x80123400, ID 12, no name
const std::string kTileWide =
    Hex("AB70 EFCD 1200 5634 0105 0B000000 01 41"
        "AB70 00CE 1200 0034 0105 0C000000 00");

}  // namespace

TEST(LocatorHex, IDNameFilesReadAndWritten) {
  ScratchDir dir;
  dir.write_file("IDName.idx", kIDNameIndex);
  dir.write_file("IDName.dat", kIDNameData);
  FakeLocatorHost host;
  CQVLIDName loc(&host);
  CString error, name;
  loc.AddSource(dir.path().string().c_str(), error);
  ASSERT_EQ(error, "");
  const QVLIndexHeader& h = loc.Source(0).header;
  EXPECT_EQ(h.headerLength, 353);
  EXPECT_EQ(h.versionMajor, 2);
  EXPECT_EQ(h.versionMinor, 26);
  EXPECT_EQ(h.collationCheck, 1);
  EXPECT_EQ(std::string(h.collatingText), AscendingText());
  EXPECT_EQ(loc.LookupName(4101, name, error), 1);
  EXPECT_EQ(name, "Portland, ME");
  EXPECT_EQ(loc.LookupName(7, name, error), 1);
  EXPECT_EQ(name, "Seven");

  ScratchDir out;
  locfiles::IDNameOptions o;
  o.adjust = [](locfiles::LocHeader& hh) {
    hh.headerLength = 353;
    hh.collatingText = AscendingText();
  };
  std::string werror;
  ASSERT_TRUE(locfiles::WriteIDName(out.path().string(), {{4101, "Portland, ME"}, {7, "Seven"}}, o, werror));
  EXPECT_EQ(ScratchDir::read_file(out / "IDName.idx"), kIDNameIndex);
  EXPECT_EQ(ScratchDir::read_file(out / "IDName.dat"), kIDNameData);
}

TEST(LocatorHex, PlaceFilesReadAndWritten) {
  ScratchDir dir;
  dir.write_file("Place.idx", kPlaceIndex);
  dir.write_file("Place.dat", kPlaceData);
  dir.write_file("PlaceID.idx", kPlaceIDs);
  FakeLocatorHost host;
  CQVLPlace loc(&host);
  CString error;
  loc.AddSource(dir.path().string().c_str(), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(loc.GetPlacenameBlockCount(), 2);
  CString first, state, country;
  ASSERT_TRUE(loc.GetPlacenameBlockInfo(1, first, state, country));
  EXPECT_EQ(first + "/" + state + "/" + country, "Zug/ZG/CH");
  const std::vector<QVLPlaceRecord> want = ambrel_test::HexPlaceRecords();
  for (const QVLPlaceRecord& w : want) {
    CQVLResult r;
    ASSERT_TRUE(loc.FindRecordByID(w.m_nID, r, error)) << w.m_nID;
    EXPECT_EQ(r.m_strName, w.m_strName);
    EXPECT_EQ(r.m_strState, w.m_strState);
    EXPECT_EQ(r.m_strCountry, w.m_strCountry);
    EXPECT_EQ(r.m_nLat1, w.m_nLat1);
    EXPECT_EQ(r.m_nLon1, w.m_nLon1);
    EXPECT_EQ(r.m_nLat2, w.m_nLat2);
    EXPECT_EQ(r.m_nLon2, w.m_nLon2);
  }
  ScratchDir out;
  locfiles::PlaceOptions o;
  o.blockSize = 2;
  o.adjust = [](locfiles::LocHeader& h) {
    h.headerFormat = 7;
    h.headerLength = 64;
  };
  std::string werror;
  ASSERT_TRUE(locfiles::WritePlace(out.path().string(), want, o, werror)) << werror;
  EXPECT_EQ(ScratchDir::read_file(out / "Place.idx"), kPlaceIndex);
  EXPECT_EQ(ScratchDir::read_file(out / "Place.dat"), kPlaceData);
  EXPECT_EQ(ScratchDir::read_file(out / "PlaceID.idx"), kPlaceIDs);
}

TEST(LocatorHex, SpatialTileInBothLayouts) {
  const std::vector<locfiles::SpatialPoint> points = {ambrel_test::Point(11, 0x80123456u, 0x70ABCDEFu, "A"),
                                                      ambrel_test::Point(12, 0x80123400u, 0x70ABCE00u, "")};
  for (uint8_t layout : {1, 2}) {
    SCOPED_TRACE(int(layout));
    const std::string& tile = layout == 1 ? kTileNarrow : kTileWide;
    EXPECT_EQ(ambrel_test::Bytes(locfiles::EncodeSpatialRecords(points, 0x7080u, 0, layout, {})), tile);
    // The writer's files hold the same tile; the reader decodes both layouts to the same points.
    ScratchDir dir;
    locfiles::SpatialOptions o;
    o.level = 10;
    o.layout = layout;
    std::string werror;
    ASSERT_TRUE(locfiles::WriteSpatial(dir.path().string(), points, o, werror)) << werror;
    EXPECT_EQ(ScratchDir::read_file(dir / "SpLoc1.dat"), tile);
    const std::string index = ScratchDir::read_file(dir / "SpLoc1.idx");
    EXPECT_EQ(index.substr(512), Hex("80700000 00000000 0200"));  // tile 0x7080 at 0, 2 records
    FakeLocatorHost host;
    CQVLSpatial loc(&host);
    CString error;
    loc.AddSource(dir.path().string().c_str(), error);
    for (const locfiles::SpatialPoint& p : points) {
      CQVLResult r;
      ASSERT_TRUE(loc.FindRecordByID(p.id, r, error));
      EXPECT_EQ(r.m_nLon1, p.x);
      EXPECT_EQ(r.m_nLat1, p.y);
      EXPECT_EQ(r.m_strName, p.name.c_str());
    }
  }
}
