/*
 * Checks the route state container and the parts reached through it: the table from feature codes
 * to road classes, the driver list, the stored network, progress reports and the road edits. The
 * speed table is tested by itself. The road edit tests call each other's ground: a record goes
 * into the store, out to RoadEdits.tbl as hexadecimal text and back into a second container. Two
 * helpers feed them, one building an edit from a single number and one writing its bytes as text.
 * Inputs are built in memory or in scratch folders, and each test makes its own objects, so the
 * tests can run in any order.
 */
#include <kelvarn/route_state.h>

#include <gtest/gtest.h>
#include <netfiles/builder.h>
#include <plat/sys/fs_fault.h>
#include <plat/testing/environment.h>

#include "net_fixture.h"

namespace kelvarn {
namespace {

// ---- Feature table ---------------------------------------------------------------------------------

TEST(FeatureTable, BuiltInTableAndSets) {
  RouteStateContainer s;
  FeatureTable& t = s.features();
  EXPECT_EQ(t.GetRoadClassMode(), 1);
  EXPECT_EQ(t.GetRoadClassFeatureCount(9), 16u);
  EXPECT_EQ(t.GetRoadClassFeatureCount(14), 0u);
  EXPECT_EQ(t.GetRoadClassFeatureCount(0), 0u);

  // Setting the mode that is already in force leaves the removal alone, so the lookup still gives
  // -1. Going from 1 to 0 empties the table, and going back to 1 fills it again with the built-in
  // codes.
  t.RemoveFeatureRoadClass(0x11070410);
  t.SetRoadClassMode(1);
  EXPECT_EQ(t.LookupFeatureClass(0x11070410), -1);
  t.SetRoadClassMode(0);
  EXPECT_EQ(t.GetRoadClassFeatureCount(1), 0u);
  t.SetRoadClassMode(1);
  EXPECT_EQ(t.LookupFeatureClass(0x11070410), 1);

  // The code already belongs to class 1, and the call does not take it away from there. Class 3
  // ends up empty, and 0x11070840 then has no class.
  uint32_t code = 0x11070410;
  t.SetRoadClassFeatures(3, &code, 1);
  EXPECT_EQ(t.GetRoadClassFeatureCount(3), 0u);
  EXPECT_EQ(t.LookupFeatureClass(0x11070410), 1);
  EXPECT_EQ(t.LookupFeatureClass(0x11070840), -1);

  // The last argument is the room in the array. The refilled table gives 0x11070410 first again,
  // although it was removed earlier.
  uint32_t codes[2] = {};
  EXPECT_EQ(t.GetRoadClassFeatures(1, codes, 2), 2u);
  EXPECT_EQ(codes[0], 0x11070410u);
  EXPECT_EQ(codes[1], 0x11070430u);

  // Set 14 on the default table leaves 0x11071860 in class 9; after clearing class 9 it moves to 14.
  t.ApplyRoadClassSet(14);
  EXPECT_EQ(t.GetRoadClassFeatureCount(14), 7u);
  EXPECT_EQ(t.LookupFeatureClass(0x11071860), 9);
  t.ClearRoadClassFeatures(9);
  t.ApplyRoadClassSet(14);
  EXPECT_EQ(t.LookupFeatureClass(0x11071860), 14);
  uint8_t cls = 0;
  EXPECT_TRUE(t.GetFeatureRoadClass(0x11071C10, &cls));
  EXPECT_EQ(cls, 14);
  EXPECT_FALSE(t.ApplyRoadClassSet(16));  // class nibble 0
}

// ---- Container ------------------------------------------------------------------------------------

TEST(RouteState, DefaultsDriversAndOpen) {
  // Declared before the container, which reads through it when a network is opened, so it is
  // destroyed after the container.
  testing::MemoryFiles files;
  RouteStateContainer s(&files);
  EXPECT_TRUE(s.values().localSearch);
  EXPECT_EQ(s.values().retrievalParameter, 12);
  EXPECT_EQ(s.values().snapDistance, 3218u);
  EXPECT_EQ(s.values().searchOption, 250412u);
  EXPECT_FALSE(s.values().searchFlag3);
  // Both flags start out set in a new container, so a test that wants to see an edit set them has
  // to clear them first.
  EXPECT_TRUE(s.editsChanged()[0] && s.editsChanged()[1]);

  // Made-up addresses that must never be dereferenced: adding and removing may only store and
  // compare the pointers.
  auto* d1 = reinterpret_cast<QuorvelDataDriverProtocol*>(0x1000);
  auto* d2 = reinterpret_cast<QuorvelDataDriverProtocol*>(0x2000);
  EXPECT_FALSE(s.AddDriver(nullptr));
  EXPECT_TRUE(s.AddDriver(d1));
  EXPECT_FALSE(s.AddDriver(d1));
  EXPECT_TRUE(s.AddDriver(d2));
  EXPECT_TRUE(s.RemoveDriver(d1));
  EXPECT_FALSE(s.RemoveDriver(d1));
  // Null removes whatever is left: d2 is still in the list here, and afterwards the list is empty.
  EXPECT_TRUE(s.RemoveDriver(nullptr));
  EXPECT_TRUE(s.drivers().empty());

  netfiles::NetworkBuilder b;
  geoPoint p = testing::Deg(8.5, 47.5);
  // One node is enough, because the lookups at this exact point tell whether the store is
  // answering.
  b.AddNode(p.x, p.y, 1, 0);
  netfiles::NetworkImage image;
  std::string error;
  ASSERT_TRUE(netfiles::BuildImage(b, {}, &image, nullptr, &error));
  files.Set(image);
  ASSERT_TRUE(s.OpenNetwork("good"));
  EXPECT_TRUE(s.NetworkOpen());
  EXPECT_EQ(s.NetworkStatus(), 0);
  EXPECT_TRUE(s.network().FindNodeAt(p));
  // A failed reopen leaves the store closed: no lookups on the old files.
  files.files.erase("Nodes.dat");
  EXPECT_FALSE(s.OpenNetwork("bad"));
  EXPECT_FALSE(s.NetworkOpen());
  EXPECT_EQ(s.NetworkStatus(), 3);
  EXPECT_FALSE(s.network().FindNodeAt(p));
  // The error text names the file that could not be opened.
  EXPECT_NE(s.network().LastError().find("Nodes.dat"), std::string::npos);
}

// ---- Progress -------------------------------------------------------------------------------------

struct Sink {
  std::vector<int32_t> calls;
  // The default -1 equals no call index, so such a sink never asks to stop.
  int stopOnCall = -1;  // index of the call answered with stop
  static int32_t Fn(void* ctx, int32_t percent, bool* stop) {
    auto* s = static_cast<Sink*>(ctx);
    // Compared before the push, so the size is the zero-based index of the current call.
    if (static_cast<int>(s->calls.size()) == s->stopOnCall) *stop = true;
    s->calls.push_back(percent);
    // A value other than 0, so that EndProgress can be seen to hand back the sink's answer.
    return 7;
  }
};

TEST(Progress, Cases) {
  RouteStateContainer s;
  // Without a sink nothing is called and nothing stops.
  s.BeginProgress();
  // With an interval of 1 the first tick would already be due if there were a sink.
  s.SetReportInterval(1);
  EXPECT_FALSE(s.ReportTick());
  s.ReportProgress(50);
  EXPECT_EQ(s.EndProgress(), 0);
  EXPECT_FALSE(s.StopRequested());

  Sink sink;
  s.SetProgressCallback(&Sink::Fn, &sink);
  s.BeginProgress();
  s.ReportProgress(40);
  // A lower percentage never goes back down to the sink: 30 after 40 is sent as 40, which gives 0,
  // 40, 40 with the 0 from BeginProgress.
  s.ReportProgress(30);
  EXPECT_EQ(sink.calls, (std::vector<int32_t>{0, 40, 40}));
  // The third tick is due and starts the count again, so the fourth is not.
  s.SetReportInterval(3);
  EXPECT_FALSE(s.ReportTick());
  EXPECT_FALSE(s.ReportTick());
  EXPECT_TRUE(s.ReportTick());
  EXPECT_FALSE(s.ReportTick());
  EXPECT_EQ(s.EndProgress(), 7);
  // EndProgress also resets the highest percentage, here from 40 to 0, so the next run can start
  // low.
  EXPECT_EQ(s.HighestPercent(), 0);

  // A stop answer to the 0 of BeginProgress is ignored; one to a report sets the flag.
  Sink first;
  first.stopOnCall = 0;
  s.SetProgressCallback(&Sink::Fn, &first);
  s.BeginProgress();
  EXPECT_FALSE(s.StopRequested());
  s.ReportProgress(10);
  EXPECT_FALSE(s.StopRequested());
  Sink later;
  // Call 0 is the 0 sent by BeginProgress, so call 1 is the report of 10.
  later.stopOnCall = 1;
  s.SetProgressCallback(&Sink::Fn, &later);
  s.BeginProgress();
  s.ReportProgress(10);
  EXPECT_TRUE(s.StopRequested());
}

// ---- Speed table ----------------------------------------------------------------------------------

// Each case: the table's text, the load's result, one row read back, and the lines named as read
// otherwise than written (LoadNotes, joined by "|"): the rows stay as the format reads them.
TEST(SpeedTable, LoadCases) {
  struct Case {
    const char* text;
    bool ok;
    // The row to read back, which need not be the one in the text: the case with type 127 looks at
    // row 126 to see that nothing spilled into it.
    uint32_t type;
    // The text has these two the other way round: the default speed comes first, then the speed.
    // "126 60 55 avoid" gives speed 55 and default speed 60.
    uint16_t speed, defaultSpeed;
    // The words load as preferred 0, scenic 1, normal 2 and avoid 4. A row without a word, or with
    // an unknown one, gets 2.
    uint8_t pref;
    const char* notes = "";
  } cases[] = {
      {"! only a comment\n\n   \n", true, 5, 35, 35, 2},
      {"126 60 55 avoid\n", true, 126, 55, 60, 4},
      {"127 60 55 avoid\n", true, 126, 35, 35, 2, "line 1: road type 127 is outside 1-126: the row is ignored"},
      {"5 0 30 normal\n", true, 5, 35, 35, 2, "line 1: road type 5 has a speed of 0: the row is ignored"},
      {"9 40 40 normal\n5 60 0 normal\n", true, 5, 35, 35, 2, "line 2: road type 5 has a speed of 0: the row is ignored"},
      {"5 12345 30 normal\n", true, 5, 5, 1234, 2,
       "line 1: a number of more than four digits: its fifth digit was read as the next field"},
      {"5 60 x5 normal\n", false, 5, 35, 35, 2},
      {"5 60 50 sCeNiC\r\n", true, 5, 50, 60, 1},
      {"5 60 50 fast\n", true, 5, 50, 60, 2, "line 1: the preference \"fast\" means nothing: road type 5 takes normal"},
      {"5 60 50\n", true, 5, 50, 60, 2},
      {"5 60 50 avoid\n! again\n5 70 65 scenic\n", true, 5, 65, 70, 1,
       "line 3: a second row for road type 5 (the first on line 1): this one is taken"},
      {"\x80\x01 23 55 45 preferred\n", true, 23, 45, 55, 0},
      // A comment longer than 78 characters is one line: the row after it still loads.
      {"! a comment that goes on and on past the seventy-eight characters of the old buffer 123 456\n"
       "7 50 40 normal\n",
       true, 7, 40, 50, 2},
  };
  for (const Case& c : cases) {
    // A new table for each case, so no row is left over from the case before.
    SpeedTable t;
    EXPECT_EQ(t.LoadSpeedTableText(c.text), c.ok) << c.text;
    const SpeedTable::Row& r = t.RowForType(c.type);
    EXPECT_EQ(r.speed, c.speed) << c.text;
    EXPECT_EQ(r.defaultSpeed, c.defaultSpeed) << c.text;
    EXPECT_EQ(r.preference, c.pref) << c.text;
    std::string notes;
    for (const std::string& n : t.LoadNotes()) notes += (notes.empty() ? "" : "|") + n;
    EXPECT_EQ(notes, c.notes) << c.text;
    // No case loads a row with 35 for both speeds, so any other value means that the row came from
    // the text.
    EXPECT_EQ(t.HasRow(c.type), c.speed != 35 || c.defaultSpeed != 35) << c.text;
  }
}

TEST(SpeedTable, RowsPreferencesAndTimes) {
  SpeedTable t;
  EXPECT_FALSE(t.SetRoadTypeSpeeds(3, 40000));
  EXPECT_FALSE(t.SetRoadTypeSpeeds(0, 40));
  EXPECT_TRUE(t.SetRoadTypeSpeeds(3, 20));
  // Drops the 20 just set, and the type reads the default 35 again.
  t.ResetSpeedTable();
  uint16_t speed = 0;
  EXPECT_TRUE(t.GetRoadTypeSpeeds(3, &speed));
  EXPECT_EQ(speed, 35);
  EXPECT_FALSE(t.GetRoadTypeSpeeds(127, &speed));
  // The figures fit metres, miles per hour and seconds: 100 m at the default 35 takes about 6.39
  // s, given as 6.
  EXPECT_EQ(t.StepTimeFromSpeed(1, 100), 6u);
  EXPECT_TRUE(t.SetRoadTypeSpeeds(4, 60));
  // 1609 m is about one mile, which takes 60 s at 60.
  EXPECT_EQ(t.StepTimeFromSpeed(4, 1609), 60u);
  // Road types outside the table read row 0.
  for (uint32_t type : {0u, 127u, 255u}) EXPECT_EQ(t.RowForType(type).speed, 35) << type;

  // A loaded "preferred" row lowers the lowest preference.
  ASSERT_TRUE(t.LoadSpeedTableText("23 55 45 preferred\n"));
  EXPECT_EQ(t.LowestPreference(), 0);
  // The 0 loaded for type 23 no longer counts while this is in force, so the lowest preference
  // rises to 1.
  t.PreferKindTwo();
  EXPECT_EQ(t.LowestPreference(), 1);
  uint8_t pref = 9;
  // 0x23 is road type 35, not the type 23 loaded above. It has no loaded row and still reads 1
  // here.
  EXPECT_TRUE(t.GetRoadTypePreference(0x23, &pref));
  EXPECT_EQ(pref, 1);
  // Brings back the preferences from before PreferKindTwo, including the loaded 0 of type 23.
  t.RestorePreferences();
  EXPECT_EQ(t.LowestPreference(), 0);
  EXPECT_TRUE(t.GetRoadTypePreference(23, &pref));
  EXPECT_EQ(pref, 0);
  EXPECT_FALSE(t.SetRoadTypePreference(5, 5));
}

TEST(SpeedTable, LoadFile) {
  plat::testing::ScratchDir dir;
  dir.write_file("Speed.tbl", "! speeds\r\n9 25 25 normal\r\n");
  SpeedTable t;
  EXPECT_TRUE(t.LoadSpeedTableFile((dir.path() / "speed.TBL").string()));  // found without regard to case
  EXPECT_EQ(t.RowForType(9).speed, 25);
  EXPECT_EQ(t.LoadProblem(), "");
  EXPECT_FALSE(t.LoadSpeedTableFile((dir.path() / "missing.tbl").string()));
  // A failed load does not keep the earlier rows: type 9 falls from 25 back to the default.
  EXPECT_EQ(t.RowForType(9).speed, 35);
  EXPECT_EQ(t.LoadProblem(), "is missing");
  // What left default rows in force is kept for the caller to say.
  EXPECT_TRUE(t.LoadSpeedTableText(""));
  EXPECT_EQ(t.LoadProblem(), "holds no rows");
  EXPECT_FALSE(t.LoadSpeedTableText("9 25 25\n\n9 x\n"));
  EXPECT_EQ(t.LoadProblem().rfind("line 3:", 0), 0u) << t.LoadProblem();
}

// ---- Road edits -----------------------------------------------------------------------------------

RoadEdit Edit(uint32_t k, uint32_t code = 0x11070810) {
  RoadEdit e;
  // The store matches edits by these coordinates, so two records made from the same k are the same
  // edit even when their codes differ. Different edits need different k.
  e.ax = k, e.ay = k + 1, e.mx = k + 2, e.my = k + 3, e.bx = k + 4, e.by = k + 5;
  e.flags = 0x3D;
  e.featureCode = code;
  // Four different bytes, so a wrong byte order or a shifted field shows up after a round trip.
  e.values[0] = 0xAABBCCDD;
  return e;
}

TEST(RoadEdits, StoreCases) {
  RouteStateContainer s;
  RoadEditStore& st = s.edits();
  // Cleared because a new container has both set; otherwise the check after the adds would prove
  // nothing.
  s.editsChanged()[0] = s.editsChanged()[1] = false;
  RoadEdit a = Edit(10), b = Edit(20), c = Edit(30, 0x12345678);
  // The store writes the identifier into the caller's record, which is why it takes a pointer.
  st.AddRoadEdit(&a);
  st.AddRoadEdit(&b);
  st.AddRoadEdit(&c);
  EXPECT_EQ(a.id, 0u);
  EXPECT_EQ(b.id, 1u);
  EXPECT_EQ(c.id, 2u);
  EXPECT_TRUE(s.editsChanged()[0] && s.editsChanged()[1]);
  RoadEdit got;
  ASSERT_TRUE(st.GetRoadEdit(2, &got));
  EXPECT_EQ(got.roadClass, 9u);  // unknown code
  ASSERT_TRUE(st.GetRoadEdit(0, &got));
  EXPECT_EQ(got.roadClass, 2u);
  EXPECT_EQ(got.values[0], 0xAABBCCDDu);
  st.RemoveRoadEdit(1);
  RoadEdit d = Edit(40);
  st.AddRoadEdit(&d);
  // The freed identifier 1 is used again before a new one, 3, is handed out.
  EXPECT_EQ(d.id, 1u);
  // Replacing keeps the stored identifier and takes the class from the new code, whatever the caller's
  // record says.
  RoadEdit again = Edit(10, 0x11070410);
  again.id = 2;  // stale: in use by another edit
  again.roadClass = 7;
  st.AddRoadEdit(&again);
  EXPECT_EQ(again.id, 0u);
  // Still three edits: the record with the coordinates of a replaced that edit instead of adding a
  // fourth.
  EXPECT_EQ(st.GetRoadEditCount(), 3u);
  ASSERT_TRUE(st.GetRoadEdit(0, &got));
  EXPECT_EQ(got.id, 0u);
  EXPECT_EQ(got.roadClass, 1u);
  // Update keeps identifier and class.
  RoadEdit upd = Edit(10, 0x11070C40);
  upd.flags = 0x3;
  upd.id = 99;
  EXPECT_TRUE(st.UpdateRoadEdit(upd));
  // Only the coordinates matter for the search; flags, identifier and class are then overwritten
  // from the stored edit.
  RoadEdit find = Edit(10);
  uint32_t index = 77;
  ASSERT_TRUE(st.FindRoadEdit(&find, &index));
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(find.flags, 0x3u);
  EXPECT_EQ(find.id, 0u);
  // Still the class from the replacement with 0x11070410, not one derived from the code in upd.
  EXPECT_EQ(find.roadClass, 1u);
  RoadEdit none = Edit(1000);
  EXPECT_FALSE(st.FindRoadEdit(&none, &index));
  EXPECT_FALSE(st.GetRoadEdit(9, &got));
  st.ClearRoadEdits();
  EXPECT_EQ(st.GetRoadEditCount(), 0u);
}

// Writes an edit as one line of hexadecimal bytes in a record of the given size. Sizes below 56
// cut the record short, and larger ones are padded with EE, which a reader must skip to find the
// next record.
std::string Record(const RoadEdit& e, size_t size) {
  uint8_t b[56];
  EncodeRoadEdit(e, b);
  std::string s;
  char hex[8];
  for (size_t i = 0; i < size; ++i) {
    snprintf(hex, sizeof hex, "%x ", i < 56 ? b[i] : 0xEE);
    s += hex;
  }
  return s + "\n";
}

TEST(RoadEdits, FileCases) {
  RoadEdit e = Edit(100);
  e.id = 0;
  e.roadClass = 2;
  struct Case {
    // The second header number is the record size in hexadecimal: 38 is 56 bytes, 3C is 60 and 28
    // is 40.
    std::string text;
    bool ok;
    size_t count;
  } cases[] = {
      {"1 38\n" + Record(e, 56) + Record(Edit(200), 56), true, 2},
      {"1 3C\n" + Record(e, 60), true, 1},           // larger records: first 56 bytes
      {"1 28\n" + Record(e, 40), true, 1},           // smaller: zero-filled
      {"1 38\n" + Record(e, 56) + "01 02 03\n", true, 1},  // incomplete last record dropped
      {"1 0\n01 02\n", false, 0},
      {"1 186A0\n01 02\n", false, 0},  // 100000
      {"", true, 0},
  };
  for (const Case& c : cases) {
    std::vector<RoadEdit> records;
    std::string error;
    EXPECT_EQ(ParseRoadEditsText(c.text, &records, &error), c.ok) << c.text;
    EXPECT_EQ(records.size(), c.count) << c.text;
  }
  std::vector<RoadEdit> records;
  std::string error;
  ASSERT_TRUE(ParseRoadEditsText("1 28\n" + Record(e, 40), &records, &error));
  // This field lies within the first 40 bytes, so the short record still carries it.
  EXPECT_EQ(records[0].values[0], 0xAABBCCDDu);
  EXPECT_EQ(records[0].id, 0u);  // bytes 40-55 zero
  EXPECT_EQ(records[0].values[1], 0u);
  // Tokens that are not hexadecimal read as 0; one above FF keeps its low 8 bits.
  std::string t = "1 38\nzz 1FF";
  // Starts at 2 because the two odd tokens already stand for bytes 0 and 1; the record needs all
  // 56 to count.
  for (int i = 2; i < 56; ++i) t += " 0";
  ASSERT_TRUE(ParseRoadEditsText(t, &records, &error));
  // The bytes 00 FF 00 00 are read with the lowest first, which gives 0xFF00.
  EXPECT_EQ(records[0].ax, 0xFF00u);
}

TEST(RoadEdits, SaveLoadRoundTripAndFailures) {
  plat::testing::ScratchDir dir;
  std::string folder = dir.path().string();
  RouteStateContainer s;
  RoadEdit a = Edit(10), b = Edit(20);
  s.edits().AddRoadEdit(&a);
  s.edits().AddRoadEdit(&b);
  // Saved with a trailing slash and loaded below without one: both forms must lead to the same
  // file.
  ASSERT_TRUE(s.SaveRoadEdits(folder + "/"));
  std::string text = plat::testing::ScratchDir::read_file(dir / "RoadEdits.tbl");
  EXPECT_EQ(text.substr(0, 5), "1\n38\n");
  EXPECT_EQ(text, RoadEditsText(s.edits().edits()));
  size_t line2 = text.find('\n', 5);
  // The first record starts at offset 5, after the header. Its line has 56 two-digit bytes with 55
  // spaces between them, 167 characters.
  EXPECT_EQ(line2 - 5, 56u * 3 - 1);

  RouteStateContainer t;
  EXPECT_FALSE(t.RoadEditsLoaded());
  ASSERT_TRUE(t.LoadRoadEdits(folder));
  EXPECT_TRUE(t.RoadEditsLoaded());
  ASSERT_EQ(t.edits().GetRoadEditCount(), 2u);
  RoadEdit got;
  t.edits().GetRoadEdit(1, &got);
  EXPECT_EQ(got.ax, 20u);
  EXPECT_EQ(got.id, 1u);

  // An unreadable file (record size 0) changes nothing: store, file and the loaded flag stay.
  RouteStateContainer u;
  RoadEdit keep = Edit(5);
  u.edits().AddRoadEdit(&keep);
  dir.write_file("RoadEdits.tbl", "1 0\n05 06\n");
  std::string error;
  EXPECT_FALSE(u.LoadRoadEdits(folder, &error));
  EXPECT_NE(error.find("record size 0"), std::string::npos);
  EXPECT_FALSE(u.RoadEditsLoaded());
  EXPECT_EQ(u.edits().GetRoadEditCount(), 1u);
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "RoadEdits.tbl"), "1 0\n05 06\n");
  // A missing file: not loaded, no error.
  plat::testing::ScratchDir empty;
  // error still holds the record size message from the load before, so this call has to clear it.
  EXPECT_FALSE(u.LoadRoadEdits(empty.path().string(), &error));
  EXPECT_TRUE(error.empty());

  // A failing write leaves the old file.
  dir.write_file("RoadEdits.tbl", "1\n38\n");
  {
    // The fault hits write operations only; 0 lets the others through. The block ends it before
    // the file is read back.
    plat::ScopedFsFault fault([](plat::FsOp op, const std::string&) { return op == plat::FsOp::Write ? 28 : 0; });
    EXPECT_FALSE(s.SaveRoadEdits(folder, &error));
  }
  // The old content has no records while the store has two, so even a partly written file would
  // differ.
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir / "RoadEdits.tbl"), "1\n38\n");
}

}  // namespace
}  // namespace kelvarn
