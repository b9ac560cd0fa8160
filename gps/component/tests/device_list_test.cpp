// The device list: loading GPSDevices.qgd files (well-formed, odd and hostile), lookups, settings
// validation and merging.
#include <gps/component/device_list.h>
#include <gps/component/make_tables.h>

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace gps::component {
namespace {

// Checks CGpsDeviceList against XML built in the tests and against the device file named by
// GPS_DEVICES_FILE. Devices() wraps a body in a declaration and a root element, and a different
// root name makes a file that the loader refuses. The built text goes to a scratch folder, is
// loaded from there, and the entries are compared in document order. A refused file gives false
// and an empty list, while an odd value inside a well-formed file changes just the entry it
// belongs to. Lookups and edits work on pointers into the list, so those tests keep the list alive
// while they use them.
std::string Devices(const std::string& body, const std::string& root = "QuorvelGPSDevices") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + body + "</" + root + ">\n";
}

// Holds copies of the entries, so a result stays usable after the list that Load() filled is gone.
struct Loaded {
  bool ok;
  std::vector<GpsDeviceEntry> entries;
};

// Writes the bytes to a fresh scratch folder, loads them into a new list and copies the entries
// out. After a refused load GetCount() is 0, so the entries stay empty and a case can check both
// the flag and the absence of leftovers.
Loaded Load(const std::string& bytes) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("GPSDevices.qgd", bytes);
  CGpsDeviceList list;
  Loaded r{list.LoadDeviceList(path.string()), {}};
  for (int32_t i = 0; i < list.GetCount(); ++i) r.entries.push_back(*list.GetAt(i));
  return r;
}

TEST(DeviceList, FileCases) {
  // The longest value that is kept. One byte more drops the whole value instead of cutting it,
  // leaving the name empty. In the split case the first 1000 bytes are taken, the next 30 would
  // make 1030 and are skipped, and the last 2 still fit, giving 1002.
  const std::string v1023(1023, 'a');
  // An element name this long is passed over together with its text, and the Make of 5 that
  // follows it must still be read.
  const std::string name600(600, 'N');
  // A make is read as a leading number: "12abc" gives 12, "abc" gives 0, leading blanks and a sign
  // are taken, and 99999999999 stops at 2147483647. A device without a Make element has -1.
  struct Case {
    const char* what;
    std::string bytes;
    // True means that the file was well-formed with the right root. It does not mean that every
    // value in it was kept.
    bool ok;
    // Names are expected in Windows-1252, whatever encoding the file has: the euro sign's three
    // UTF-8 bytes become \x80, and a character with no place in that code page becomes a question
    // mark.
    std::vector<std::pair<int32_t, std::string>> makeAndName;  // expected entries in order
  } cases[] = {
      {"wrong root", Devices("<Device><Make>1</Make></Device>", "Devices"), false, {}},
      {"device without make", Devices("<Device><Name>X</Name></Device>"), true, {{-1, "X"}}},
      {"duplicate makes", Devices("<Device><Make>2</Make><Name>A</Name></Device><Device><Make>2</Make><Name>B</Name></Device>"),
       true, {{2, "A"}, {2, "B"}}},
      {"nested devices in document order",
       Devices("<Device><Make>1</Make><Name>Outer</Name><Device><Make>2</Make><Name>Inner</Name></Device></Device>"),
       true, {{1, "Outer"}, {2, "Inner"}}},
      {"a child twice", Devices("<Device><Name>A</Name><Name>B</Name><Make>3</Make></Device>"), true, {{3, "B"}}},
      {"unknown child and attributes", Devices("<Device kind=\"x\"><Colour>red</Colour><Make>4</Make><name>lower</name></Device>"),
       true, {{4, ""}}},
      {"make 12abc", Devices("<Device><Make>12abc</Make></Device>"), true, {{12, ""}}},
      {"make abc", Devices("<Device><Make>abc</Make></Device>"), true, {{0, ""}}},
      {"make with blanks and sign", Devices("<Device><Make> -3</Make></Device>"), true, {{-3, ""}}},
      {"make beyond 32 bits", Devices("<Device><Make>99999999999</Make></Device>"), true, {{2147483647, ""}}},
      {"value of 1023 bytes kept", Devices("<Device><Name>" + v1023 + "</Name></Device>"), true, {{-1, v1023}}},
      {"value of 1024 bytes dropped", Devices("<Device><Name>" + v1023 + "b</Name></Device>"), true, {{-1, ""}}},
      {"text nodes split by a comment: only those that fit",
       Devices("<Device><Name>" + std::string(1000, 'a') + "<!-- c -->" + std::string(30, 'b') + "<!-- d -->cc</Name></Device>"),
       true, {{-1, std::string(1000, 'a') + "cc"}}},
      {"element name over 512 characters", Devices("<Device><" + name600 + ">x</" + name600 + "><Make>5</Make></Device>"),
       true, {{5, ""}}},
      {"code page conversion", Devices("<Device><Name>\xE2\x82\xAC\xC5\x92\xE4\xB8\xAD</Name></Device>"), true,
       {{-1, "\x80\x8C?"}}},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + Devices("<Device><Name>\xC3\xA9</Name></Device>"), true, {{-1, "\xE9"}}},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QuorvelGPSDevices><Device><Name>\xE9</Name></Device></QuorvelGPSDevices>",
       true, {{-1, "\xE9"}}},
      {"malformed", Devices("<Device><Make>1</Make>"), false, {}},
      {"empty file", "", false, {}},
      {"entity bomb",
       "<?xml version=\"1.0\"?><!DOCTYPE QuorvelGPSDevices [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
       "<QuorvelGPSDevices><Device><Name>&f;&f;&f;&f;&f;&f;&f;&f;</Name></Device></QuorvelGPSDevices>",
       false, {}},
  };
  // The entity bomb has to be refused as a whole. Its entity a is 10 characters and each further
  // level is ten times longer, so f is 1,000,000 characters and the eight references in the name
  // would expand to 8,000,000.
  for (const Case& c : cases) {
    Loaded r = Load(c.bytes);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    // This has to be an ASSERT: the loop below runs to the size of the loaded entries and uses the
    // same index in the expected ones.
    ASSERT_EQ(r.entries.size(), c.makeAndName.size()) << c.what;
    for (size_t i = 0; i < r.entries.size(); ++i) {
      EXPECT_EQ(r.entries[i].make, c.makeAndName[i].first) << c.what;
      EXPECT_EQ(r.entries[i].name, c.makeAndName[i].second) << c.what;
    }
  }
}

TEST(DeviceList, ExternalEntityReadsNothing) {
  plat::testing::ScratchDir dir;
  // The target exists, so the refusal below cannot be put down to a missing file.
  auto secret = dir.write_file("secret.txt", "SECRET");
  auto path = dir.write_file(
      "GPSDevices.qgd", "<?xml version=\"1.0\"?><!DOCTYPE QuorvelGPSDevices [<!ENTITY s SYSTEM \"file://" +
                            secret.string() + "\">]><QuorvelGPSDevices><Device><Name>&s;</Name></Device></QuorvelGPSDevices>");
  CGpsDeviceList list;
  EXPECT_FALSE(list.LoadDeviceList(path.string()));
  EXPECT_EQ(list.GetCount(), 0);
  // An external DTD is not fetched either.
  auto dtd = dir.write_file("GPSDevices2.qgd",
                            "<?xml version=\"1.0\"?><!DOCTYPE QuorvelGPSDevices SYSTEM \"http://127.0.0.1:9/x.dtd\">"
                            "<QuorvelGPSDevices><Device><Make>1</Make></Device></QuorvelGPSDevices>");
  // Unlike the entity reference above, merely naming an external DTD does not refuse the file.
  // Nothing in the body depends on the DTD, so the one device loads.
  EXPECT_TRUE(list.LoadDeviceList(dtd.string()));
  EXPECT_EQ(list.GetCount(), 1);
}

TEST(DeviceList, MissingFileAndSecondLoad) {
  plat::testing::ScratchDir dir;
  // One list object goes through all four loads, so what a load leaves behind from the one before
  // would show.
  CGpsDeviceList list;
  EXPECT_FALSE(list.LoadDeviceList((dir / "none.qgd").string()));
  EXPECT_EQ(list.GetCount(), 0);
  auto a = dir.write_file("a.qgd", Devices("<Device><Make>1</Make></Device><Device><Make>2</Make></Device>"));
  auto b = dir.write_file("b.qgd", Devices("<Device><Make>7</Make></Device>"));
  ASSERT_TRUE(list.LoadDeviceList(a.string()));
  EXPECT_EQ(list.GetCount(), 2);
  ASSERT_TRUE(list.LoadDeviceList(b.string()));
  // A load replaces the earlier entries: adding to them would give 3 here, not 1.
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->make, 7);
  EXPECT_EQ(list.LastPath(), b.string());
  // Valid indexes run from 0 to GetCount() - 1, and the positions on both sides of that range give
  // null.
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.GetAt(1), nullptr);
  EXPECT_FALSE(list.LoadDeviceList(a.string() + ".missing"));
  // A failed load also empties the list, so the make 7 loaded before is gone.
  EXPECT_EQ(list.GetCount(), 0);
}

// A file that gives no list keeps the result (false, no entries) and is named once on the diagnostics
// stream: the path as the file system has it, why, and for XML that breaks off the line and column.
TEST(DeviceList, DamagedFilesAreNamed) {
  plat::testing::ScratchDir dir;
  const std::string whole = plat::testing::ScratchDir::read_file(GPS_DEVICES_FILE);
  std::string random(2048, '\0');
  uint32_t seed = 12345;
  for (char& c : random) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  const struct {
    const char* legend;
    // Selects one of three set-ups: null leaves no file, "" writes an empty one, and other text,
    // here "x", writes content instead.
    const char* bytes;  // nullptr: no file
    std::string content;
    // Matched as a part of the message, so a reason may stop before the line or column number,
    // which depends on the bytes.
    const char* why;
  } cases[] = {
      {"missing", nullptr, {}, "the file is missing"},
      {"empty", "", {}, "the file is empty"},
      {"random bytes", "x", random, "not a device list (cut or damaged XML): line 1, column "},
      {"cut in half", "x", whole.substr(0, whole.size() / 2), "not a device list (cut or damaged XML): line "},
      {"another root", "x", Devices("<Device><Make>2</Make></Device>", "Devices"),
       "the root element is \"Devices\", not \"QuorvelGPSDevices\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    const std::string path = (dir / "GPSDevices.qgd").string();
    // Takes away the previous case's file, so a case without a file really has none. Removing a
    // name that does not exist is not an error.
    std::filesystem::remove(path);
    if (c.bytes) dir.write_file("GPSDevices.qgd", *c.bytes ? c.content : std::string());
    CGpsDeviceList list;
    ::testing::internal::CaptureStderr();
    const bool loaded = list.LoadDeviceList(path);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_NE(said.find("GPS device list " + path + ": " + c.why), std::string::npos) << said;
    EXPECT_NE(said.find("; no receiver make is listed"), std::string::npos) << said;
    // Equal first and last positions mean a single occurrence. The check on the reason above has
    // already ruled out that both are npos.
    EXPECT_EQ(said.find("GPS device list"), said.rfind("GPS device list")) << "named once: " << said;
  }
  // A name the system cannot follow to a file (a link to itself) is said with the system's reason, not as
  // a missing file.
  {
    const std::string path = (dir / "GPSDevices.qgd").string();
    std::filesystem::remove(path);
    // A relative link target is resolved from the link's own folder, so this name leads back to
    // itself and the system gives up with the reason expected below.
    std::filesystem::create_symlink("GPSDevices.qgd", path);
    CGpsDeviceList looped;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(looped.LoadDeviceList(path));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("GPS device list " + path + ": the file cannot be reached: Too many levels of symbolic links"),
              std::string::npos)
        << said;
  }
  // The folder named in Windows form with another case: the path said is the one the file system has.
  CGpsDeviceList list;
  ::testing::internal::CaptureStderr();
  // Here the folder itself is absent, which is reported differently from a file missing in a
  // folder that exists.
  EXPECT_FALSE(list.LoadDeviceList((dir / "NoFolder").string() + "\\GPSDevices.qgd"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("GPS device list " + (dir / "NoFolder" / "GPSDevices.qgd").string() +
                      ": its folder cannot be found"),
            std::string::npos)
      << said;
  // A whole file says nothing.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(list.LoadDeviceList(GPS_DEVICES_FILE));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(DeviceList, LookupsFirstInFileOrder) {
  plat::testing::ScratchDir dir;
  // Two devices share make 2 with different settings, so the lookups below show which one is
  // taken. The third has no Make and is found under -1.
  auto path = dir.write_file("d.qgd", Devices("<Device><Make>2</Make><Settings>4800,8,N,1</Settings></Device>"
                                              "<Device><Make>2</Make><Settings>9600,8,N,1</Settings></Device>"
                                              "<Device><Name>nomake</Name></Device>"));
  CGpsDeviceList list;
  ASSERT_TRUE(list.LoadDeviceList(path.string()));
  // Pointers are compared, not values: a lookup gives the list's own entry.
  EXPECT_EQ(list.FindByMake(2), list.GetAt(0));
  EXPECT_EQ(list.FindByMake(-1), list.GetAt(2));
  EXPECT_EQ(list.FindByMake(3), nullptr);
  // Eleven bytes hold exactly the 10 characters of "4800,8,N,1" and the terminator. The starting
  // text shows that a refused call writes nothing.
  char buffer[11] = "untouched";
  EXPECT_FALSE(list.GetSettingsByMake(3, buffer, sizeof buffer));
  EXPECT_FALSE(list.GetSettingsByMake(2, buffer, 10));  // ten bytes and a terminator do not fit in 10
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_TRUE(list.GetSettingsByMake(2, buffer, 11));
  EXPECT_STREQ(buffer, "4800,8,N,1");
}

TEST(DeviceList, ValidateSettings) {
  // Blanks around a field, parity in either case and anything after the fourth field are accepted.
  // An unlisted value in one of the first four fields, a missing or empty field, an empty text and
  // null are refused.
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {" 4800 , 7 , e , 1.5 ", true}, {"9600,8,N,1", true},     {"19200,8,o,2,anything,else", true},
      {"9600,8,N", false},            {"57600,8,N,1", false},   {"9600,9,N,1", false},
      {"9600,8,X,1", false},          {"9600,8,N,3", false},    {"", false},
      {"300,7,E,2", true},            {"9600,8,N,", false},     {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CGpsDeviceList::ValidateSettings(c.text), c.valid) << (c.text ? c.text : "null");
}

TEST(DeviceList, UpdateDeviceKeepsMarkedFields) {
  plat::testing::ScratchDir dir;
  auto path = dir.write_file("d.qgd", Devices("<Device><Make>5</Make><Name>Garmin</Name><Settings>9600,8,N,1</Settings>"
                                              "<Flags>63</Flags><Instructions>I</Instructions><WaypointMax>500</WaypointMax></Device>"));
  CGpsDeviceList list;
  ASSERT_TRUE(list.LoadDeviceList(path.string()));
  GpsDeviceEntry edit;
  edit.make = 5;
  // The "no copy" marker for texts works in either case, as the instructions below show. Numbers
  // use kNoChange instead. Unmarked fields, here settings and waypointMax, overwrite the entry.
  edit.name = "NO COPY";
  edit.settings = "4800,8,N,1";
  edit.flags = kNoChange;
  edit.instructions = "no copy";
  edit.waypointMax = 250;
  edit.comPort = kNoChange;
  EXPECT_EQ(list.UpdateDevice(edit), 0);
  // Points into the list, so the changes made further down through GetAt(0) are seen through e
  // without another lookup.
  const GpsDeviceEntry* e = list.FindByMake(5);
  EXPECT_EQ(e->name, "Garmin");
  EXPECT_EQ(e->settings, "4800,8,N,1");
  EXPECT_EQ(e->flags, 63);
  EXPECT_EQ(e->instructions, "I");
  EXPECT_EQ(e->waypointMax, 250);
  // Neither the file nor the edit gives a port, so this is the value a loaded entry starts with.
  EXPECT_EQ(e->comPort, 1);
  edit.make = 9;
  // An unknown make returns 1 and is not added, where a merged one returned 0.
  EXPECT_EQ(list.UpdateDevice(edit), 1);
  CGpsDeviceList::SetComPort(list.GetAt(0), 4);
  CGpsDeviceList::SetWaypointMax(list.GetAt(0), 20);
  CGpsDeviceList::SetSettings(list.GetAt(0), "19200,8,N,1");
  // A null entry must be tolerated, and the checks after it show that the real entry kept its own
  // settings.
  CGpsDeviceList::SetSettings(nullptr, "x");
  EXPECT_EQ(e->comPort, 4);
  EXPECT_EQ(e->waypointMax, 20);
  EXPECT_EQ(e->settings, "19200,8,N,1");
}

TEST(DeviceList, CommittedFileHoldsEveryMakeOnce) {
  CGpsDeviceList list;
  ASSERT_TRUE(list.LoadDeviceList(GPS_DEVICES_FILE));
  std::set<int32_t> makes;
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const GpsDeviceEntry* e = list.GetAt(i);
    // insert() reports false in second when the make is already in the set, which is how a
    // duplicate is caught.
    EXPECT_TRUE(makes.insert(e->make).second) << "make " << e->make << " twice";
    EXPECT_TRUE(CGpsDeviceList::ValidateSettings(e->settings.c_str())) << e->settings;
    EXPECT_FALSE(e->name.empty());
    EXPECT_FALSE(e->instructions.empty());
    EXPECT_GT(e->waypointMax, 0);
    // The settings are the serial defaults of the make's protocol.
    const int32_t protocol = ProtocolForMake(e->make);
    // Read from the top: protocols 1, 2 and 5 expect 9600 without parity, 3 expects 9600 with odd
    // parity, 7 expects 19200, and any other falls through to 4800.
    const char* expected = protocol == 1 || protocol == 2 || protocol == 5 ? "9600,8,N,1"
                           : protocol == 3                                 ? "9600,8,O,1"
                           : protocol == 7                                 ? "19200,8,N,1"
                                                                           : "4800,8,N,1";
    EXPECT_EQ(e->settings, expected) << "make " << e->make;
  }
  // Together with the duplicate check this fixes the file at exactly 15 devices, makes 0 to 14
  // without a gap. A make added to the file has to be added here too.
  EXPECT_EQ(makes, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

}  // namespace
}  // namespace gps::component
