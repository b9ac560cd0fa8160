// The component in the host's lifecycle: Connect's service walk, sink sets and folders, Start and its
// timer, Disconnect, the control provider and the notifications.
#include "bound_fixture.h"

#include <gps/component/module_strings.h>
#include <gps/component/registry_store.h>

#include <plat/sys/module.h>

#include <sarnex/sarnex.h>

#include <algorithm>

namespace gps::component::testing {
namespace {

using HostBinding = BoundSystem;

TEST_F(HostBinding, ConnectWalksOthersAndAdvisesEachSinkSetOnce) {
  Connect();
  // The service walk asked the peer for the seven services and never the GPS itself.
  for (const IID* iid : {&IID_IQuorvelFramework_HostService17, &IID_IQuorvelFramework_HostService16,
                         &IID_IQuorvelFramework_HostService18, &IID_IQuorvelFramework_HostService1,
                         &IID_IQuorvelFramework_HostService7}) {
    // Exactly one query per service is expected, so a repeated lookup during Connect would fail
    // here.
    EXPECT_EQ(peer->asked[*iid], 1);
  }
  // FolderService is answered by the framework: the peer is not asked.
  EXPECT_EQ(peer->asked[IID_IQuorvelFramework_FolderService], 0);
  // Both ends are checked for each of the five sets: what the peer has been advised of, and what
  // the object itself has recorded.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(peer->Advised(i), 1u) << i;
    EXPECT_EQ(gps->SinkSetSize(i), 1u) << i;
  }
  // A second Connect keeps one advise per set.
  ASSERT_EQ(gps->Connect(Framework()), S_OK);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(peer->Advised(i), 1u) << i;
  // A leaver is unadvised, a newcomer advised.
  Sink().ComponentRemoved(peerCookie);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(peer->Advised(i), 0u) << i;
  Sink().ComponentAdded(peerCookie);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(peer->Advised(i), 1u) << i;
}

TEST_F(HostBinding, FolderServiceWithheldFallsBackToTheFolderIds) {
  // This stays in force for the whole test, so each Connect below has to find its folders through
  // ids from the settings and the Folders service.
  host->Withhold(IID_IQuorvelFramework_FolderService);
  struct Case {
    bool docsValue;
    bool csValue;
    bool foldersPresent;
    bool logsFromId;
    bool coordsLoaded;
  } cases[] = {
      {true, true, true, true, true},
      {false, false, true, false, false},
      {true, true, false, false, false},
  };
  for (const Case& c : cases) {
    Holder other;
    // Empties the host's record of calls, so that the status checks below see only this case.
    host->Take();
    // A new sandbox for each case keeps the values written by one from reaching the next.
    plat::testing::RegistrySandbox sandbox;
    // The settings hold folder ids, not paths. In the first case 5 is looked up as "/docs", and
    // the logs folder becomes "/docs/GPSLogs/".
    if (c.docsValue) RegWriteDword(kSettingsKey, "", "QuorvelDocs", 5);
    if (c.csValue) RegWriteDword(kSettingsKey, "", "CsMapPath", 6);
    host->folderIds = {{5, "/docs"}, {6, app}};
    // The third case has both ids but no service to translate them, so both status messages are
    // expected just as when the ids are missing.
    if (!c.foldersPresent) host->Withhold(IID_IQuorvelFramework_Folders);
    // The count is shared by the whole process, so the test compares differences from this
    // starting value rather than absolute numbers.
    const int32_t opened = GeoCoord::InitCount();
    other->SetCookie(gpsCookie);
    // The key names the place where the ids were written above, so it is handed over before
    // Connect needs them.
    Bstr key(kSettingsKey);
    other->SetRegistryKey(key);
    other->Connect(Framework());
    EXPECT_EQ(other->LogsFolder() == "/docs/GPSLogs/", c.logsFromId);
    EXPECT_EQ(GeoCoord::InitCount() - opened, c.coordsLoaded ? 1 : 0);
    EXPECT_EQ(other->DeviceList().GetCount(), 0) << "the device list comes only through ?App";
    EXPECT_EQ(host->Has("status(Could not get the GPS Logs folder)"), !c.logsFromId);
    EXPECT_EQ(host->Has("status(Could not get the Coord System class folder)"), !c.coordsLoaded);
    other->Disconnect();
    // Called directly so that the coordinate count can be checked here, while the holder is still
    // in scope.
    other->FinalRelease();
    EXPECT_EQ(GeoCoord::InitCount(), opened);
    // Only the Folders service is given back for the next case; FolderService remains withheld.
    host->withheld.erase(IID_IQuorvelFramework_Folders);
  }
}

TEST_F(HostBinding, FolderServiceTokens) {
  struct Case {
    bool logsToken;
    bool appToken;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  // The two tokens are independent: a missing one costs only what depends on it. "?App" feeds both
  // the device list and the coordinate systems, "?Docs.GPSLogs" only the logs folder.
  for (const Case& c : cases) {
    Holder other;
    host->Take();
    host->tokens.clear();
    // This token names the logs folder itself, so only a separator is added, whereas a documents
    // folder found by id also gains "GPSLogs".
    if (c.logsToken) host->tokens["?Docs.GPSLogs"] = logs;
    if (c.appToken) host->tokens["?App"] = app;
    const int32_t opened = GeoCoord::InitCount();
    other->Connect(Framework());
    EXPECT_EQ(other->LogsFolder() == logs + "/", c.logsToken);
    EXPECT_EQ(other->DeviceList().GetCount() > 0, c.appToken);
    EXPECT_EQ(GeoCoord::InitCount() - opened, c.appToken ? 1 : 0);
    EXPECT_EQ(host->Has("status(Could not get the GPS Logs folder)"), !c.logsToken);
    other->Disconnect();
    other->FinalRelease();
  }
}

TEST_F(HostBinding, StartArmsTheTimerAndDisconnectUndoesIt) {
  ConnectAndStart();
  auto calls = host->Take();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTimer(100)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "RegisterKey(71,2,Start/Stop GPS toggle.)"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "RegisterKey(87,2,GPS Autopan On/Off toggle.)"), calls.end());
  EXPECT_NE(gps->TimerId(), 0);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  LONG valid = 1;
  gps->IsValidId(1, &valid);
  EXPECT_EQ(valid, 0) << "AutoStart 0 starts no receiver";
  ASSERT_EQ(Sink().Disconnect(), S_OK);
  EXPECT_TRUE(host->Has("KillTimer(1)"));
  EXPECT_EQ(gps->TimerId(), 0);
  // The worker follows the object's lifetime, not the connection's; it is joined when the object
  // is destroyed.
  EXPECT_TRUE(CGpsManager::WorkerStarted()) << "Disconnect leaves the worker running";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(peer->Advised(i), 0u);
  EXPECT_NE(reg.dump().find("SavedSettings"), std::string::npos);
}

TEST_F(HostBinding, ControlProviderAnswers) {
  SHORT count = 0;
  EXPECT_EQ(gps->GetControlCount(nullptr), E_POINTER);
  EXPECT_EQ(gps->GetControlCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  SHORT def = 0;
  EXPECT_EQ(gps->GetDefaultControl(&def), S_OK);
  EXPECT_EQ(def, -1);
  HINSTANCE module = nullptr;
  LONG caption = 0, a4 = 0, a5 = 0, v4 = 0, a7 = 0, v6 = 0;
  BSTR progId = nullptr;
  // A single null out pointer is enough for the refusal, even though all the others are valid.
  EXPECT_EQ(gps->GetControlInfo(0, &module, &caption, &a4, &a5, &v4, &a7, nullptr, &v6), E_POINTER);
  ASSERT_EQ(gps->GetControlInfo(0, &module, &caption, &a4, &a5, &v4, &a7, &progId, &v6), S_OK);
  EXPECT_EQ(caption, 212);
  EXPECT_EQ(v4, 4);
  EXPECT_EQ(v6, 6);
  EXPECT_EQ(plat::bstr_to_cp1252(progId), "Quorvel.TB2003.GPS_Control.1");
  // The returned string belongs to the caller, who must free it.
  SysFreeString(progId);
  EXPECT_EQ(module, plat::this_module());
  // 212 is the caption reported above: the host receives a string id together with the module that
  // holds the text, not the text itself.
  EXPECT_EQ(ModuleString(212), "GPS");
  EXPECT_EQ(ModuleString(232), "GPSLogs");
}

TEST_F(HostBinding, AttachControlSendsTheSettingsThenConnects) {
  Connect();
  auto* control = NewRecordingControl();
  // The object offers one control, so index 0 is the only valid one and 1 is refused.
  EXPECT_EQ(gps->AttachControl(1, 7, AsUnknown(control)), E_FAIL);
  ASSERT_EQ(gps->AttachControl(0, 7, AsUnknown(control)), S_OK);
  // The order matters: four integer settings go first, and message 6, the only one carrying a
  // string, comes last.
  EXPECT_EQ(control->Codes(), (std::vector<LONG>{3, 4, 5, 7, 6}));
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(control->messages[i].param1.vt, VT_I4);
  EXPECT_EQ(control->messages[3].param1.llVal, 10041);
  EXPECT_EQ(control->messages[4].param1.vt, VT_BSTR);
  EXPECT_EQ(gps->WindowCookie(), 7);
  // Focus for the control's window only.
  control->Clear();
  // Cookie 8 is not the window given to AttachControl, so this call sends nothing. The next two
  // match 7 and send codes 1 and 2.
  gps->FocusFirst(8);
  gps->FocusFirst(7);
  gps->FocusLast(7);
  EXPECT_EQ(control->Codes(), (std::vector<LONG>{1, 2}));
  // Close: disconnected and forgotten.
  gps->ControlEvent(0, kControlEventClose);
  control->Clear();
  // The test still holds its own reference to the control, so it can look for messages after the
  // object has let go of it.
  gps->FocusFirst(7);
  EXPECT_TRUE(control->Codes().empty());
  control->Release();
}

TEST_F(HostBinding, Notifications) {
  ConnectAndStart();
  // Notify receives this through an untyped pointer, so the order and types of the fields must
  // match what it reads for id 11.
  struct WindowRecord {
    LONG kind;
    SHORT cookie;
  } record{1, 9};
  EXPECT_EQ(gps->Notify(11, &record), S_OK);
  EXPECT_EQ(gps->WindowCookie(), -1) << "kind 1 is not the control's window";
  record.kind = 0;
  gps->Notify(11, &record);
  EXPECT_EQ(gps->WindowCookie(), 9);
  // None of these ids may rely on the data pointer, and an unknown id such as 999 still succeeds.
  // Id 11 with null must leave the cookie at 9, as checked below.
  for (LONG id : {4, 11, 19, 20, 21, 25, 33, 41, 999}) EXPECT_EQ(gps->Notify(id, nullptr), S_OK) << id;
  EXPECT_EQ(gps->WindowCookie(), 9);
}

TEST_F(HostBinding, ComponentMessages) {
  VARIANT result{};
  VARIANT empty{};
  ASSERT_EQ(gps->GPS_Component_Message(1, empty, empty, &result), S_OK);
  EXPECT_EQ(result.vt, VT_BYREF);
  // The result carries the address of the object's own device list, not a copy, so it is valid
  // only while the object lives.
  EXPECT_EQ(result.byref, &gps->DeviceList());
  // The same variable is passed again while it still holds VT_BYREF, so VT_EMPTY afterwards shows
  // that an unknown message resets the result.
  ASSERT_EQ(gps->GPS_Component_Message(77, empty, empty, &result), S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
}

}  // namespace
}  // namespace gps::component::testing
