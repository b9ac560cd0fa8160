// The routing component with the host: the data set-up at Connect (folder service, registry fallback),
// Notify 7, the data drivers and the road-edit file.
#include "router_fixture.h"

#include <host/datadrivers/data_driver_wrapper.h>
#include <kelvarn/road_edits.h>
#include <plat/com/bstr.h>
#include <plat/testing/registry_sandbox.h>
#include <roaddata/fake_road_driver.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kelvarn {
namespace {

using testing::HostedRouter;

// The getter hands over a BSTR that the caller has to free, so the text is copied into a
// std::string before SysFreeString, which accepts null. The HRESULT is not looked at: a test sees
// only the text.
std::string NetworkInfo(IQuorvelFramework_RoadRouter* r) {
  BSTR b = nullptr;
  r->GetNetworkInfo(&b);
  std::string s = plat::bstr_to_cp1252(b);
  SysFreeString(b);
  return s;
}

// Taking the getter as a member pointer lets one helper read different switches. The flag starts
// at 0, which is VARIANT_FALSE, so a getter that fails without writing reads as off, and so does a
// stray 1, because VARIANT_TRUE is -1.
bool Switch(HRESULT (IQuorvelFramework_RoadRouter::*get)(VARIANT_BOOL*), IQuorvelFramework_RoadRouter* r) {
  VARIANT_BOOL b = 0;
  (r->*get)(&b);
  return b == VARIANT_TRUE;
}

// Skips a test when the synthetic network is absent; GTEST_SKIP in SetUp keeps the test body from
// running. No host is made here, because the tests must set their tokens and registry values
// before they call Start themselves.
class HostBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HaveSynth10k()) GTEST_SKIP() << "no synth_10k fixture";
  }
};

TEST_F(HostBinding, ConnectivityTokenOpensTheNetworkAndTheSpeedTable) {
  HostedRouter h;
  // A trailing backslash is dropped.
  h.folders()->SetToken("?ProductData.RoutingConnectivity", (testing::Synth10k() / "connectivity").string() + "\\");
  // Both tokens are in place before Start, since the folders are looked up while the component
  // connects.
  h.folders()->SetToken("?ProductData.RoutingSpeedTable", (testing::Synth10k() / "routing").string() + "\\");
  ASSERT_TRUE(h.Start(false));
  EXPECT_TRUE(h.impl()->Engine()->state().NetworkOpen());
  EXPECT_TRUE(Switch(&IQuorvelFramework_RoadRouter::GetConnectivitySearch, h.router()));
  // Adopting a road driver is what turns local search on. It stays off here, which shows that
  // opening the network by itself sets the connectivity switch only.
  EXPECT_FALSE(Switch(&IQuorvelFramework_RoadRouter::GetLocalSearch, h.router()));
  EXPECT_NE(NetworkInfo(h.router()), "");
}

// A speed table that leaves default speeds in force is said, with the file and the reason, and so is
// each line read otherwise than written; a good one says nothing.
TEST_F(HostBinding, SpeedTableThatLeavesDefaultsIsSaid) {
  // One speed table and what stderr has to say about it. said is a fragment to be found in the
  // output; defaults tells whether the words "default speed" must be there as well. For a null
  // said the loop stops before defaults is looked at.
  struct Case {
    const char* what;
    const char* text;  // null: no file
    const char* said;  // null: nothing said
    bool defaults = true;  // the default speed is named
  } cases[] = {
      {"good", "! comment\n1 60 60 normal\n", nullptr},
      {"missing", nullptr, "is missing"},
      {"empty", "", "holds no rows"},
      {"damaged", "1 60 60 normal\n2 x 50 normal\n", "line 2"},
      {"zero speed", "1 60 60 normal\n2 0 50 normal\n", "line 2: road type 2 has a speed of 0: the row is ignored", false},
      {"second row", "1 60 60 normal\n1 30 30 normal\n",
       "line 2: a second row for road type 1 (the first on line 1): this one is taken", false},
      {"meaningless word", "1 60 60 quick\n", "line 1: the preference \"quick\" means nothing: road type 1 takes normal",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new host for each case, so neither the scratch folder's table nor the loaded speeds carry
    // over to the next one.
    HostedRouter h;
    const std::filesystem::path folder = h.scratch() / "routing";
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Start reads it. With a null text the folder exists but holds no table, which is the missing
    // case.
    if (c.text) std::ofstream(folder / "Speed.tbl", std::ios::binary) << c.text;
    h.folders()->SetToken("?ProductData.RoutingConnectivity", (testing::Synth10k() / "connectivity").string());
    h.folders()->SetToken("?ProductData.RoutingSpeedTable", folder.string());
    ::testing::internal::CaptureStderr();
    // The result is kept and asserted only after the capture has ended: an ASSERT that returned in
    // between would leave stderr captured for the tests that follow.
    const bool started = h.Start(false);
    const std::string debug = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);
    if (!c.said) {
      EXPECT_EQ(debug.find("speed table"), std::string::npos) << debug;
      continue;
    }
    EXPECT_NE(debug.find((folder / "Speed.tbl").string()), std::string::npos) << debug;
    EXPECT_NE(debug.find(c.said), std::string::npos) << debug;
    // Compares two truths, so it checks both directions: "damaged" must mention the default speed,
    // while "second row", where the later 30 30 row is taken, must not mention it.
    EXPECT_EQ(debug.find("default speed") != std::string::npos, c.defaults) << debug;
  }
}

// After a route, each road type it took that the speed table has no row for is named once, as running
// at the default speed; not when the host has set that type's speed, which the route then runs at.
TEST_F(HostBinding, RoadTypesWithoutARowAreNamedUnlessTheHostSetTheirSpeed) {
  // Both x values are above 2147483647, the largest LONG, so they turn negative when they are cast
  // for AddStop.
  constexpr geoPoint kFrom{2213084231u, 1751720580u}, kTo{2212959576u, 1751629753u};  // a short leg in town 0
  for (const bool hostSpeeds : {false, true}) {
    SCOPED_TRACE(hostSpeeds ? "the host set every speed" : "the table's speeds");
    HostedRouter h;
    const std::filesystem::path folder = h.scratch() / "routing";
    std::filesystem::create_directories(folder);
    // The table is valid and has a row, so it loads as a good one, yet each road type the route
    // meets is without a row of its own.
    std::ofstream(folder / "Speed.tbl", std::ios::binary) << "126 60 60 normal\n";  // a type no road has
    h.folders()->SetToken("?ProductData.RoutingSpeedTable", folder.string());
    ASSERT_TRUE(h.Start());
    // Covers types 1 to 125, so whichever types the route takes, the host has given them a speed.
    // This has to come before CalculateRoute, which is where the missing rows are reported.
    if (hostSpeeds)
      for (uint32_t type = 1; type <= 125; ++type) ASSERT_TRUE(h.impl()->Engine()->SetRoadTypeSpeeds(type, 40));
    IQuorvelFramework_RoadRouter* r = h.router();
    // The cast keeps the 32 bits: x 2213084231 goes in as -2081883065 and is the same coordinate
    // when read back as unsigned.
    r->AddStop(static_cast<LONG>(kFrom.x), static_cast<LONG>(kFrom.y), VARIANT_FALSE);
    r->AddStop(static_cast<LONG>(kTo.x), static_cast<LONG>(kTo.y), VARIANT_FALSE);
    ::testing::internal::CaptureStderr();
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(r->CalculateRoute(3, &ok), S_OK);
    const std::string debug = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ok, VARIANT_TRUE);
    // The message has to be absent exactly when the host set the speeds: found in the first round,
    // not found in the second.
    EXPECT_EQ(debug.find("has no row for road type") == std::string::npos, hostSpeeds) << debug;
  }
}

// Start still succeeds with a connectivity folder that does not exist. The closed network has to
// show in the same way through the engine, the switch, the empty network text and the status
// interface.
TEST_F(HostBinding, BadConnectivityFolderLeavesTheSwitchOffAndNoFolder) {
  HostedRouter h;
  h.folders()->SetToken("?ProductData.RoutingConnectivity", (h.scratch() / "nowhere").string());
  ASSERT_TRUE(h.Start(false));
  EXPECT_FALSE(h.impl()->Engine()->state().NetworkOpen());
  EXPECT_FALSE(Switch(&IQuorvelFramework_RoadRouter::GetConnectivitySearch, h.router()));
  EXPECT_EQ(NetworkInfo(h.router()), "");
  plat::ComPtr<IQuorvelKelvarn_RouteStatus> st;
  h.router()->QueryInterface(IID_IQuorvelKelvarn_RouteStatus, st.put_void());
  // Starts as true, so the false expected below can only come from a call that wrote it.
  VARIANT_BOOL open = VARIANT_TRUE;
  st->GetNetworkOpen(&open);
  EXPECT_EQ(open, VARIANT_FALSE);
}

TEST_F(HostBinding, TokenAnsweringSOkFallsBackToTheRegistry) {
  std::string conn = (testing::Synth10k() / "connectivity").string();
  // The sandbox has to stand before Start, because ConnectivityPath is read while the component
  // connects, and it stays in force until the end of the test.
  plat::testing::RegistrySandbox reg("[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Components\\Quorvel.TB2003.Kelvarn]\n"
                                     "\"ConnectivityPath\"=\"" + conn + "\"\n");
  HostedRouter h;
  // The token answers S_OK but names a folder that does not exist. A successful answer is
  // therefore not enough to settle the lookup: the registry folder is tried next, and it is the
  // one NetworkInfo gives.
  h.folders()->SetToken("?ProductData.RoutingConnectivity", (h.scratch() / "nowhere").string(), S_OK);
  ASSERT_TRUE(h.Start(false));
  EXPECT_TRUE(h.impl()->Engine()->state().NetworkOpen());
  EXPECT_EQ(NetworkInfo(h.router()), conn);
}

TEST_F(HostBinding, NoFolderServiceAndNoRegistryValues) {
  plat::testing::RegistrySandbox reg;
  HostedRouter h;
  // With null in place of both folder interfaces there is no token to ask for, and the empty
  // sandbox has no value to fall back on. Connecting must still succeed, with everything switched
  // off.
  h.host().framework().provide_service(IID_IQuorvelFramework_FolderService, nullptr);
  h.host().framework().provide_service(IID_IQuorvelFramework_Folders, nullptr);
  ASSERT_TRUE(h.Start(false));
  EXPECT_FALSE(h.impl()->Engine()->state().NetworkOpen());
  EXPECT_FALSE(Switch(&IQuorvelFramework_RoadRouter::GetConnectivitySearch, h.router()));
  EXPECT_FALSE(Switch(&IQuorvelFramework_RoadRouter::GetLocalSearch, h.router()));
  // Looking for the registry values must not create them: after Start the sandbox still has no key
  // of the component.
  EXPECT_EQ(reg.dump().find("Quorvel.TB2003.Kelvarn"), std::string::npos) << reg.dump();
}

TEST_F(HostBinding, NotifySevenSetsBothTransitionMinimums) {
  struct Case {
    const char* values;
    // True when MinPossible is 5 after the notification. The row with 0x32 and 0x0a holds 50 and
    // 10, so it reads false. In the last two rows MinActual is absent or MinPossible is binary
    // instead of a dword, and the 5 is then not taken: the two values count only as a pair.
    bool changes;
  } cases[] = {
      {"\"MinPossibleTransitionNodes\"=dword:00000005\n\"MinActualTransitionNodes\"=dword:00000002\n", true},
      {"\"MinPossibleTransitionNodes\"=dword:00000032\n\"MinActualTransitionNodes\"=dword:0000000a\n", false},
      {"\"MinPossibleTransitionNodes\"=dword:00000000\n\"MinActualTransitionNodes\"=dword:00000002\n", false},
      {"\"MinPossibleTransitionNodes\"=dword:00000005\n", false},
      {"\"MinPossibleTransitionNodes\"=hex(3):05,00,00,00\n\"MinActualTransitionNodes\"=dword:00000002\n", false},
  };
  for (const Case& c : cases) {
    plat::testing::RegistrySandbox reg(std::string("[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Routing]\n") + c.values);
    auto r = testing::MakeRouter();
    CRoadRouter* impl = testing::Impl(r.get());
    std::u16string key(u"Software\\Quorvel\\Routing");
    // Code 7 with the routing key makes the component read the values again. The router was made
    // without a Connect, so the notification needs no host.
    impl->Notify(7, key.data());
    bool changed = impl->Engine()->StartSideSearcher().MinPossible() == 5;
    EXPECT_EQ(changed, c.changes) << c.values;
    // Another code and a null key: nothing is checked afterwards, the calls only have to return.
    impl->Notify(11, key.data());
    impl->Notify(7, nullptr);
  }
}

// Data drivers announced straight to the component (a wrapper serving a fake road driver).
struct Driver {
  roaddata::FakeRoadDriver roads;
  // The object holds one reference to the wrapper, given back in the destructor. The wrapper is
  // handed the address of roads, and since members are destroyed after the destructor body has
  // run, roads is still there at that Release.
  plat::ComObject<host::QuorvelFrameworkDataDriver>* wrapper = nullptr;
  explicit Driver(uint32_t usage) {
    plat::CreateObject(&wrapper);
    wrapper->SetUsage(usage);
    wrapper->SetDriver(&roads);
  }
  ~Driver() { wrapper->Release(); }
  // The cast names one interface base, so the conversion to IUnknown has a single path even when
  // the class has several interfaces.
  IUnknown* unknown() const { return static_cast<IQuorvelFramework_DataDriver*>(wrapper); }
};

TEST(DataDrivers, UsageDecidesAdoption) {
  struct Case {
    uint32_t usage;
    // Bit 0x4 is needed for adoption. 0x04000000 beside it prevents it, unless 0x10000000 is set
    // too: 0x14000004 is 0x10000000 + 0x04000000 + 0x4 and is adopted, 0x04000004 is not.
    bool adopted;
  } cases[] = {{0x4, true}, {0x04000004, false}, {0x14000004, true}, {0, false}};
  for (const Case& c : cases) {
    auto r = testing::MakeRouter();
    CRoadRouter* impl = testing::Impl(r.get());
    // Put at 0 first so that the effect of adoption shows: an adopted driver moves the mode to 1,
    // a refused one leaves it at 0.
    r->SetRoadClassMode(0);
    Driver d(c.usage);
    // The answer is S_OK for a refused driver too, so only the counts below tell whether it was
    // adopted.
    EXPECT_EQ(impl->DataDriverAdded(1, d.unknown()), S_OK);
    EXPECT_EQ(impl->AdoptedDriverCount(), c.adopted ? 1u : 0u) << std::hex << c.usage;
    EXPECT_EQ(impl->Engine()->state().drivers().size(), c.adopted ? 1u : 0u);
    EXPECT_EQ(impl->Engine()->GetLocalSearch(), c.adopted);
    EXPECT_EQ(impl->Engine()->GetRoadClassMode(), c.adopted ? 1 : 0);
    // An adopted driver carries two of the component's sinks. The same 2 is expected in the other
    // tests and shows that no driver was advised twice.
    EXPECT_EQ(d.wrapper->SinkCount(), c.adopted ? 2u : 0u);
    // d was declared after the router and is destroyed before it, so the component has to let go
    // here, while the driver the engine lists still exists.
    impl->Disconnect();
    EXPECT_EQ(d.wrapper->SinkCount(), 0u);
    EXPECT_TRUE(impl->Engine()->state().drivers().empty());
  }
}

TEST(DataDrivers, DeferredSwitchAnnouncementsAndDrops) {
  auto r = testing::MakeRouter();
  CRoadRouter* impl = testing::Impl(r.get());
  // One router and one driver go through all the steps below, so each expected count rests on the
  // steps before it and the order cannot be changed.
  Driver d(0x4);
  // Slot 4 with the driver adopts it but only sets the deferred switch; slot 4 with null switches.
  impl->DataDriverRemoved(1, d.unknown());
  EXPECT_EQ(impl->AdoptedDriverCount(), 1u);
  EXPECT_FALSE(impl->Engine()->GetLocalSearch());
  impl->DataDriverRemoved(1, nullptr);
  EXPECT_TRUE(impl->Engine()->GetLocalSearch());
  // Announced again: advised once only.
  impl->DataDriverAdded(1, d.unknown());
  // The repeated announcement adds neither a sink nor an entry in the engine's list, but this call
  // sets the deferred switch again, and the next call with null uses it up.
  impl->DataDriverRemoved(1, d.unknown());
  EXPECT_EQ(d.wrapper->SinkCount(), 2u);
  EXPECT_EQ(impl->Engine()->state().drivers().size(), 1u);
  // An adopted driver announced with slot 4 still sets the deferred flag; slot 4 null alone then
  // finds none.
  impl->DataDriverRemoved(1, nullptr);
  // Local search is turned off by hand so that a leftover deferred switch would show: both calls
  // with null that follow must leave it off, because the switch works once only.
  impl->SetLocalSearch(0);
  impl->DataDriverRemoved(1, nullptr);
  impl->DataDriverRemoved(1, nullptr);
  EXPECT_FALSE(impl->Engine()->GetLocalSearch());
  // The usage loses bit 4: dropped.
  d.wrapper->SetUsage(0x10);
  // 0x10 does not contain bit 0x4, so the change takes the driver out and removes both of its
  // sinks.
  impl->DataDriverChanged(1, d.unknown());
  EXPECT_EQ(impl->AdoptedDriverCount(), 0u);
  EXPECT_EQ(d.wrapper->SinkCount(), 0u);
  // Not adopted yet: handled as an announcement.
  d.wrapper->SetUsage(0x4);
  impl->DataDriverChanged(1, d.unknown());
  EXPECT_EQ(impl->AdoptedDriverCount(), 1u);
  // Closing drops it; an unknown driver answers E_FAIL.
  d.wrapper->Close();
  // Nothing was called on the component here: the wrapper's Close reached it through the advised
  // sinks. The driver is already gone from the list, so naming it to DriverClosing finds nothing.
  EXPECT_EQ(impl->AdoptedDriverCount(), 0u);
  EXPECT_EQ(impl->DriverClosing(d.unknown()), E_FAIL);
  // An object that is no data driver is not adopted.
  EXPECT_EQ(impl->DataDriverAdded(1, r.get()), S_OK);
  EXPECT_EQ(impl->AdoptedDriverCount(), 0u);
}

TEST(DataDrivers, ALeavingComponentTakesTheDriversItAnnounced) {
  auto r = testing::MakeRouter();
  CRoadRouter* impl = testing::Impl(r.get());
  Driver mine(0x4), other(0x4);
  // The first argument tells who announced the driver. ComponentRemoved(3) therefore takes mine,
  // announced by 3, and leaves other, announced by 4, with both its sinks.
  impl->DataDriverAdded(3, mine.unknown());
  impl->DataDriverAdded(4, other.unknown());
  ASSERT_EQ(impl->AdoptedDriverCount(), 2u);
  impl->ComponentRemoved(3);
  EXPECT_EQ(impl->AdoptedDriverCount(), 1u);
  EXPECT_EQ(mine.wrapper->SinkCount(), 0u);
  EXPECT_EQ(other.wrapper->SinkCount(), 2u);
  // Lets go of the remaining driver before the two wrappers, which are destroyed ahead of the
  // router, are gone.
  impl->Disconnect();
}

TEST_F(HostBinding, HostDataComponentsRoadDriverIsAdoptedAndDroppedAtDisconnect) {
  HostedRouter h;
  ASSERT_TRUE(h.Start());
  ASSERT_NE(h.data(), nullptr);
  EXPECT_EQ(h.data()->LoadError(), "");
  EXPECT_EQ(h.impl()->AdoptedDriverCount(), 1u);
  EXPECT_TRUE(Switch(&IQuorvelFramework_RoadRouter::GetLocalSearch, h.router()));
  host::QuorvelFrameworkDataDriver* w = h.data()->Wrapper();
  EXPECT_EQ(w->SinkCount(), 2u);
  // A newcomer makes the data component announce its driver again: still one advise.
  h.data()->ComponentAdded(99);
  EXPECT_EQ(w->SinkCount(), 2u);
  // Usage changes made by the host's data component arrive without a new Start: 0 drops the driver
  // and 4 adopts it again.
  h.data()->ChangeUsage(0);
  EXPECT_EQ(h.impl()->AdoptedDriverCount(), 0u);
  h.data()->ChangeUsage(4);
  EXPECT_EQ(h.impl()->AdoptedDriverCount(), 1u);
  CRoadRouter* impl = h.impl();
  // An extra reference keeps the component alive through Shutdown; without it the two checks after
  // that call could read a destroyed object.
  plat::ComPtr<IUnknown> keep(static_cast<IQuorvelFramework_RoadRouter*>(impl));
  h.Shutdown();
  EXPECT_EQ(impl->AdoptedDriverCount(), 0u);
  EXPECT_TRUE(impl->Engine()->state().drivers().empty());
}

// ---- Road edits ----

RoadEdit Edit(uint32_t base, uint32_t code = 4100) {
  RoadEdit e;
  // Six successive values, so each coordinate can be told from the others: Edit(1000) runs from ax
  // 1000 to by 1005. The id is not set here.
  e.ax = base;
  e.ay = base + 1;
  e.mx = base + 2;
  e.my = base + 3;
  e.bx = base + 4;
  e.by = base + 5;
  e.flags = 3;
  e.featureCode = code;
  return e;
}

std::string ReadAll(const std::filesystem::path& p) {
  // Stream buffer iterators do not skip white space, so the comparison is byte for byte. A file
  // that is not there gives an empty string.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file of two 60-byte records (bytes 56-59 of each would be lost by a rewrite).
std::string SixtyByteFile() {
  // The second line is the record size in hexadecimal: 3C is 60.
  std::string text = "1\n3C\n";
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 60; ++i) {
      // Room for two hex digits, the space and the terminating zero. The bytes run from 0 to 119
      // over both records, each value once, so a shifted or lost byte would change the text.
      char b[4];
      std::snprintf(b, sizeof b, "%02X ", (r * 60 + i) & 0xFF);
      text += b;
    }
    text += "\n";
  }
  return text;
}

class RoadEditsFile : public HostBinding {};

TEST_F(RoadEditsFile, NoFileNothingWritten) {
  HostedRouter h;
  ASSERT_TRUE(h.Start(false));
  // Starts at 5 so that the expected 0 has to be written by the call. Asking for the count of a
  // file that is not there must not make Shutdown create one.
  LONG count = 5;
  h.router()->GetRoadEditCount(&count);
  EXPECT_EQ(count, 0);
  h.Shutdown();
  EXPECT_FALSE(std::filesystem::exists(h.EditsFile()));
}

TEST_F(RoadEditsFile, UnchangedFilesStayByteIdentical) {
  // The first round never asks for the edits, the second loads them through the count. Neither
  // changes anything, so Shutdown has to leave the file alone in both.
  for (bool load : {false, true}) {
    HostedRouter h;
    std::string text = SixtyByteFile();
    std::ofstream(h.EditsFile(), std::ios::binary) << text;
    ASSERT_TRUE(h.Start(false));
    if (load) {
      LONG count = 0;
      h.router()->GetRoadEditCount(&count);
      EXPECT_EQ(count, 2);
    }
    h.Shutdown();
    EXPECT_EQ(ReadAll(h.EditsFile()), text) << load;
  }
}

TEST_F(RoadEditsFile, ChangesAreSavedAndReadBack) {
  HostedRouter h;
  std::ofstream(h.EditsFile(), std::ios::binary) << SixtyByteFile();
  ASSERT_TRUE(h.Start(false));
  RoadEdit a = Edit(1000), b = Edit(2000);
  h.router()->AddRoadEdit(&a);
  h.router()->AddRoadEdit(&b);
  // Edit leaves the id unset, so AddRoadEdit has to have written it into the caller's struct for
  // this removal to find the record.
  h.router()->RemoveRoadEdit(static_cast<LONG>(a.id));
  b.flags = 1;
  h.router()->UpdateRoadEdit(&b);
  h.Shutdown();
  std::vector<RoadEdit> records;
  std::string error;
  ASSERT_TRUE(ParseRoadEditsText(ReadAll(h.EditsFile()), &records, &error)) << error;
  // Two records from the file plus a and b, less a, make three. b was added last and so stands at
  // index 2, with its flags changed from 3 to 1.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].ax, 2000u);
  EXPECT_EQ(records[2].flags, 1u);
}

TEST_F(RoadEditsFile, ClearBeforeAnyLoadCountsAsTheLoad) {
  HostedRouter h;
  std::ofstream(h.EditsFile(), std::ios::binary) << SixtyByteFile();
  ASSERT_TRUE(h.Start(false));
  // Nothing has read the file yet. Clearing has to mark it as loaded, or the count below would
  // bring the two old records back; Shutdown then writes a file that parses to no records.
  h.router()->ClearRoadEdits();
  LONG count = 5;
  h.router()->GetRoadEditCount(&count);
  EXPECT_EQ(count, 0);
  h.Shutdown();
  std::vector<RoadEdit> records;
  std::string error;
  ASSERT_TRUE(ParseRoadEditsText(ReadAll(h.EditsFile()), &records, &error));
  EXPECT_TRUE(records.empty());
}

TEST_F(RoadEditsFile, EditsMadeBeforeTheFolderResolvedAreKept) {
  HostedRouter h;
  h.folders()->RemoveToken("?ProductData.RoutingRoadEdits");
  std::ofstream(h.EditsFile(), std::ios::binary) << SixtyByteFile();
  ASSERT_TRUE(h.Start(false));
  RoadEdit a = Edit(1000);
  // Without the token there is no folder to load from, so the edit is held in memory only.
  h.router()->AddRoadEdit(&a);
  h.folders()->SetToken("?ProductData.RoutingRoadEdits", (h.scratch() / "edits").string());
  LONG count = 0;
  // The folder can be found now, so this call loads the file's two records and joins the waiting
  // edit to them: 2 + 1 = 3.
  h.router()->GetRoadEditCount(&count);
  EXPECT_EQ(count, 3);
  h.Shutdown();
  std::vector<RoadEdit> records;
  std::string error;
  ASSERT_TRUE(ParseRoadEditsText(ReadAll(h.EditsFile()), &records, &error));
  EXPECT_EQ(records.size(), 3u);
}

TEST_F(RoadEditsFile, UnwritableFolderKeepsTheOldFile) {
  HostedRouter h;
  // The folder path is a regular file: the save fails whoever runs it.
  std::ofstream(h.scratch() / "plain", std::ios::binary) << "x";
  h.folders()->SetToken("?ProductData.RoutingRoadEdits", (h.scratch() / "plain").string());
  ASSERT_TRUE(h.Start(false));
  RoadEdit a = Edit(1000);
  // Adding succeeds because nothing is written until Shutdown. That is why the failure appears
  // only in the captured output, after the host has had its S_OK.
  EXPECT_EQ(h.router()->AddRoadEdit(&a), S_OK);
  ::testing::internal::CaptureStderr();
  h.Shutdown();
  std::string debug = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(debug.find("road edits not saved"), std::string::npos) << debug;
  EXPECT_EQ(ReadAll(h.scratch() / "plain"), "x");
}

// The component's own lines name the road edits file and the speed table as they are typed here, with
// "/", also when their folder is missing (the file layer's paths are joined with "\\").
TEST_F(RoadEditsFile, TheComponentsLinesPrintPathsWithSlashes) {
  HostedRouter h;
  const std::string missing = (h.scratch() / "gone").string();
  h.folders()->SetToken("?ProductData.RoutingRoadEdits", missing);
  h.folders()->SetToken("?ProductData.RoutingConnectivity", (testing::Synth10k() / "connectivity").string());
  h.folders()->SetToken("?ProductData.RoutingSpeedTable", missing);
  ::testing::internal::CaptureStderr();
  // The capture covers the whole run, because the speed table line comes at the start and the road
  // edits line at the save.
  ASSERT_TRUE(h.Start(false));
  RoadEdit a = Edit(1000);
  EXPECT_EQ(h.router()->AddRoadEdit(&a), S_OK);
  h.Shutdown();
  const std::string debug = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(debug.find("the speed table " + missing + "/Speed.tbl"), std::string::npos) << debug;
  // The path is expected twice: once where the component names its target and once at the head of
  // the reason the save gives.
  EXPECT_NE(debug.find("road edits not saved to " + missing + "/RoadEdits.tbl: " + missing +
                       "/RoadEdits.tbl: a folder on the way is missing"),
            std::string::npos)
      << debug;
  // Only the output from this message on is searched for a backslash, since earlier lines may come
  // from the file layer and its joined paths.
  const size_t edits = debug.find("road edits not saved");
  ASSERT_NE(edits, std::string::npos) << debug;
  EXPECT_EQ(debug.find('\\', edits), std::string::npos) << debug;
}

TEST_F(RoadEditsFile, AnUnreadableFileIsKeptBesideBeforeTheSave) {
  HostedRouter h;
  std::ofstream(h.EditsFile(), std::ios::binary) << "1\n0\n01 02\n";  // record size 0
  ASSERT_TRUE(h.Start(false));
  RoadEdit a = Edit(1000);
  ::testing::internal::CaptureStderr();
  h.router()->AddRoadEdit(&a);
  h.Shutdown();
  std::string debug = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(debug.find("RoadEdits.tbl.unreadable"), std::string::npos) << debug;
  // The old file keeps its exact bytes under the new name, and the file saved in its place holds
  // just the one new edit.
  EXPECT_EQ(ReadAll(h.scratch() / "edits/RoadEdits.tbl.unreadable"), "1\n0\n01 02\n");
  std::vector<RoadEdit> records;
  std::string error;
  ASSERT_TRUE(ParseRoadEditsText(ReadAll(h.EditsFile()), &records, &error)) << error;
  EXPECT_EQ(records.size(), 1u);
}

TEST_F(RoadEditsFile, FolderFromTheRegistryValue) {
  // The process id in the name keeps test runs side by side out of each other's folder. The path
  // is needed for the registry text before the host exists, so it does not come from the host's
  // scratch folder.
  std::string folder = (std::filesystem::temp_directory_path() / ("qv-edits-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(folder);
  plat::testing::RegistrySandbox reg("[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Components\\Quorvel.TB2003.Kelvarn]\n"
                                     "\"RoadEditsPath\"=\"" + folder + "\"\n");
  {
    HostedRouter h;
    // Removing the token leaves the registry value as the only source of the folder.
    h.folders()->RemoveToken("?ProductData.RoutingRoadEdits");
    ASSERT_TRUE(h.Start(false));
    RoadEdit a = Edit(1000);
    h.router()->AddRoadEdit(&a);
    h.Shutdown();
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "RoadEdits.tbl"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelvarn
