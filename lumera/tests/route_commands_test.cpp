// Code 41 (a result added to the active route) and code 38 (go to a named place), with recording host
// services; pointer parameters are real heap pointers above 4 GiB.
#include "component_fixture.h"
#include "search_fakes.h"

#include <memory>

namespace lumera::testing {
namespace {

// Stands in for the route editor; the base class covers the slots these tests do not use. Route
// calls are logged as text with the arguments that matter, so a whole command can be compared as
// one list.
class FakeRouteEditor : public plat::ComObjectRoot, public UnusedRouteEditorSlots {
 public:
  QV_COM_MAP_BEGIN(FakeRouteEditor)
  QV_COM_ENTRY(IID_IQuorvelFramework_RouteEditor, IQuorvelFramework_RouteEditor)
  QV_COM_MAP_END()
  FakeRouteEditor() { ++g_live_fakes; }
  ~FakeRouteEditor() { --g_live_fakes; }
  HRESULT GetCurrentRouteId(LONG* id) override {
    log->push_back("GetCurrentRouteId");
    *id = routeId;
    return S_OK;
  }
  HRESULT SetStart(LONG r, LONG, LONG) override { return Log("SetStart(" + std::to_string(r) + ")"); }
  HRESULT SetFinish(LONG r, LONG, LONG) override { return Log("SetFinish(" + std::to_string(r) + ")"); }
  HRESULT NameStart(LONG, BSTR n) override { return Log("NameStart(" + plat::bstr_to_cp1252(n) + ")"); }
  HRESULT NameFinish(LONG, BSTR n) override { return Log("NameFinish(" + plat::bstr_to_cp1252(n) + ")"); }
  HRESULT InsertStop(LONG r, LONG a, LONG pos, LONG, LONG, LONG kind, BSTR, LONG) override {
    return Log("InsertStop(" + std::to_string(r) + ", " + std::to_string(a) + ", " + std::to_string(pos) + ", kind " +
               std::to_string(kind) + ")");
  }
  HRESULT Log(std::string s) {
    log->push_back(std::move(s));
    return S_OK;
  }
  // Borrowed, not owned. It has to be set before the first call, because the logging methods write
  // through it unchecked.
  std::vector<std::string>* log = nullptr;
  LONG routeId = 12;
};

// The role decides the route call: 1 sets the start, 2 the finish, and 3 and 4 insert a stop of
// kind 1 or 2. Role 5 matches none of them, so the selection is still switched and put back but no
// Apply follows.
TEST_F(ComponentTest, Code41CallOrderForEachRoleWithTheSelectionRestored) {
  FakeServices* active = offer_services({IID_IQuorvelFramework_ActiveRoute});
  plat::ComObject<FakeRouteEditor>* editor = nullptr;
  plat::CreateObject(&editor);
  // Both fakes write into one log, which makes the order of calls across the two services visible.
  editor->log = &active->log;
  fw_->provide_service(IID_IQuorvelFramework_RouteEditor, editor->GetControllingUnknown());
  editor->Release();
  c().Connect(fw());
  auto item = std::make_unique<FakeResultItem>();
  // With an address above 32 bits, a pointer cut short on its way through the VARIANT would no
  // longer lead to the item.
  ASSERT_GT(reinterpret_cast<uintptr_t>(item.get()), 0xFFFFFFFFu);
  const struct {
    int32_t role;
    std::vector<std::string> calls;
  } rows[] = {
      {1, {"SetSelection(0)", "GetCurrentRouteId", "SetStart(12)", "SetSelection(7)", "Apply"}},
      {2, {"SetSelection(0)", "SetFinish(12)", "SetSelection(7)", "Apply"}},
      {3, {"SetSelection(0)", "InsertStop(12, 1, -1, kind 1)", "SetSelection(7)", "Apply"}},
      {4, {"SetSelection(0)", "InsertStop(12, 1, -1, kind 2)", "SetSelection(7)", "Apply"}},
      {5, {"SetSelection(0)", "SetSelection(7)"}},
  };
  for (const auto& r : rows) {
    active->log.clear();
    // A selection other than 0 is needed to see the restoring: the command switches to 0 for the
    // edit, returns to 7, and only then applies.
    active->selection = 7;
    send(LCMD_ADD_RESULT_TO_ROUTE, {Ptr(item.get()), I4(r.role)});
    EXPECT_EQ(active->log, r.calls) << "role " << r.role;
    EXPECT_EQ(active->selection, 7);
  }
  // A point outside the world: nothing at all.
  active->log.clear();
  item->point = {0, 0};
  send(LCMD_ADD_RESULT_TO_ROUTE, {Ptr(item.get()), I4(1)});
  EXPECT_TRUE(active->log.empty());
  // A null item must end the command before the selection is touched.
  send(LCMD_ADD_RESULT_TO_ROUTE, {I4(0), I4(1)});
  EXPECT_TRUE(active->log.empty());
  // An object that is no result item: asked for its result-item face, nothing added.
  plat::ComObject<PlainObject>* plain = nullptr;
  plat::CreateObject(&plain);
  send(LCMD_ADD_RESULT_TO_ROUTE, {Ptr(plain->GetControllingUnknown()), I4(1)});
  EXPECT_TRUE(active->log.empty());
  // The command has to leave the object's reference count balanced, as the test gives up its own
  // reference here.
  plain->GetControllingUnknown()->Release();
  c().Disconnect();
}

// With SEL_SERVICE at 0 neither selection command may reach the host, even though the service is
// offered. The registry value and the settings are set up before Connect.
TEST_F(ComponentTest, SelectionHilitesFollowSelService) {
  plat::testing::RegistrySandbox reg("[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Find\\AppDefaults]\n\"SEL_SERVICE\"=dword:00000000\n");
  FakeServices* svc = offer_services({IID_IQuorvelFramework_HostService9});
  settings_root();
  c().Connect(fw());
  send(LCMD_CLEAR_SELECTION_HILITES);
  send(LCMD_ADD_SELECTION_HILITE, {I4(5)});
  EXPECT_TRUE(svc->log.empty());
  c().Disconnect();
}

TEST_F(ComponentTest, StartAnnouncesTheWrapperThenNone) {
  struct Listener : plat::ComObjectRoot, IQuorvelFramework_DataDriverListSink {
    QV_COM_MAP_BEGIN(Listener)
    QV_COM_ENTRY(IID_IQuorvelFramework_DataDriverListSink, IQuorvelFramework_DataDriverListSink)
    QV_COM_MAP_END()
    HRESULT DataDriverAdded(LONG, IUnknown*) override { return S_OK; }
    HRESULT DataDriverRemoved(LONG cookie, IUnknown* driver) override {
      // The driver pointer is kept without a reference, since it is only compared.
      removed.emplace_back(cookie, driver);
      return S_OK;
    }
    std::vector<std::pair<LONG, IUnknown*>> removed;
  };
  plat::ComObject<Listener>* listener = nullptr;
  plat::CreateObject(&listener);
  DWORD cookie = 0;
  // The listener must be attached before Start, because the notices are sent during that call.
  ASSERT_EQ(c().dataDriverListPoint().Advise(listener->GetControllingUnknown(), &cookie), S_OK);
  c().SetCookie(6);
  c().Start();
  // A host data driver adds one notice of its own. With or without it, the last notice must carry
  // the cookie 6 and no driver.
  ASSERT_EQ(listener->removed.size(), c().hostDataDriver() ? 2u : 1u);
  EXPECT_EQ(listener->removed.back(), (std::pair<LONG, IUnknown*>{6, nullptr}));
  c().dataDriverListPoint().Unadvise(cookie);
  listener->Release();
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

// The map's magnification is 14. It replaces a smaller request for the place the map shows, so 10
// becomes 14, while 20 stays; another name or an empty one keeps the request.
TEST_F(ComponentTest, Code38TakesTheMapMagnificationOnlyForTheNamedPlace) {
  plat::ComObject<host::testing::FakeMapPlaces>* places = nullptr;
  plat::CreateObject(&places);
  fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, places->GetControllingUnknown());
  fw_->provide_service(IID_IQuorvelFramework_HostService10, places->GetControllingUnknown());
  c().Connect(fw());
  Bstr name("Springfield"), other("Chicago"), empty("");
  EXPECT_EQ(c().NamedPlaceMagnification(name, 10), 14);
  EXPECT_EQ(c().NamedPlaceMagnification(name, 14), 14);
  EXPECT_EQ(c().NamedPlaceMagnification(name, 20), 20);  // greater than the map's: kept
  EXPECT_EQ(c().NamedPlaceMagnification(other, 10), 10);
  EXPECT_EQ(c().NamedPlaceMagnification(empty, 10), 10);
  places->placeKind = 2;
  EXPECT_EQ(c().NamedPlaceMagnification(name, 10), 10);
  // Each condition is put back before the next one is broken, so every 10 has a single cause.
  places->placeKind = 1;
  places->capable = 0;
  EXPECT_EQ(c().NamedPlaceMagnification(name, 10), 10);
  places->capable = 1;
  places->centreX = 0x10000000u;  // outside the world
  EXPECT_EQ(c().NamedPlaceMagnification(name, 10), 10);
  c().Disconnect();
  // The registrations are withdrawn before the test gives up its reference to the fake.
  fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, nullptr);
  fw_->provide_service(IID_IQuorvelFramework_HostService10, nullptr);
  places->Release();
}

}  // namespace
}  // namespace lumera::testing
