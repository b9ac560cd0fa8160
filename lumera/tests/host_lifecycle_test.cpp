// The find component under the host's lifecycle driver: the product code of the host's configuration
// selects the product variants, and the host's route list, speech, info display and window manager
// receive the dispatcher's calls.
#include "component_fixture.h"

#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/testing/fake_find_control.h>
#include <plat/com/classreg.h>

namespace lumera::testing {
namespace {

void RegisterComponentClass() {
  static bool done = [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    plat::CreateObject(&factory);
    factory->set_creator(&plat::CreateInstance<CLumeraComponent>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_LumeraComponent, kLumeraComponentProgId, kLumeraComponentIndependentProgId,
                                factory, &cookie);
    factory->Release();
    return true;
  }();
  (void)done;
}

bool Recorded(host::Host& h, const std::string& call) {
  for (const host::CallRecord& r : h.record())
    if (r.call == call) return true;
  return false;
}

TEST(HostLifecycle, ProductCodeAndTheHostsServices) {
  RegisterComponentClass();
  const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component\\";
  plat::testing::RegistrySandbox reg(root + "AppDefaults]\n\"MAX_RESULTS_DISPLAYED\"=dword:00000001\n" + root +
                                     "AppDefaults_ABCD]\n\"MAX_RESULTS_DISPLAYED\"=dword:00000004\n");
  host::HostConfig config;
  config.product = "ABCDEF";
  config.can_speak = true;
  config.annotation_component = false;  // the find component is the first entry
  host::Host h(config);
  ASSERT_TRUE(h.start({kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  ASSERT_EQ(h.framework().entries()[0].component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void()), S_OK);
  auto* component = static_cast<CLumeraComponent*>(face.get());
  EXPECT_EQ(component->productCode(), "ABCDEF");
  EXPECT_EQ(component->state().m_nMaxResultsDisplayed, 4);

  VARIANT e = Empty(), result;
  VariantInit(&result);
  face->Message(LCMD_CAN_SPEAK, e, e, e, e, e, e, &result);
  EXPECT_EQ(plat::VariantI4(result), 1);
  face->Message(LCMD_SHOW_COMPONENT_WINDOW, e, e, e, e, e, e, nullptr);
  EXPECT_TRUE(Recorded(h, "bring page up(" + std::to_string(component->windowCookie()) + ")"));
  Bstr text("shown");
  VARIANT t = Empty();
  plat::SetVariantBstr(t, text.get());
  face->Message(LCMD_SHOW_INFO_TEXT, t, e, e, e, e, e, nullptr);
  EXPECT_TRUE(Recorded(h, "info text(shown)"));

  // Code 41 on the host's route list: ids count from 1, the selection is restored.
  const int32_t id = h.routes().list().add("Trip");
  EXPECT_EQ(id, 1);
  h.routes().list().set_selection(3);
  FakeResultItem item;
  item.point = {0x80000000u, 0x70000000u};
  face->Message(LCMD_ADD_RESULT_TO_ROUTE, Ptr(&item), I4(1), e, e, e, e, nullptr);
  face->Message(LCMD_ADD_RESULT_TO_ROUTE, Ptr(&item), I4(3), e, e, e, e, nullptr);
  const host::Route* route = h.routes().list().find(id);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->start.x, 0x80000000u);
  EXPECT_EQ(route->start.y, 0x70000000u);
  ASSERT_EQ(route->stops.size(), 1u);
  EXPECT_EQ(route->stops[0].kind, 1);
  EXPECT_EQ(h.routes().list().selection(), 3);
  EXPECT_EQ(h.routes().list().applied(), 2);
  face.reset();
  h.shutdown();
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

// The host creates the registered control, the component connects it and hands it the record; a
// control code can run component commands in the middle of a component call.
TEST(HostLifecycle, TheHostsControlIsConnectedAndMayReenter) {
  RegisterComponentClass();
  static const CLSID kFakeControl = {0x5D1C07A2, 0x31B4, 0x4E0B, {0x9C, 0x6A, 0x2F, 0x11, 0x70, 0x8E, 0x42, 0x19}};
  plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
  plat::CreateObject(&factory);
  factory->set_creator(&plat::CreateInstance<host::testing::FakeFindControl>);
  DWORD cookie = 0;
  ASSERT_EQ(plat::register_inproc_class(kFakeControl, kLumeraControlProgId, "", factory, &cookie), S_OK);
  factory->Release();
  {
    host::HostConfig config;
    config.annotation_component = false;  // the find component is the first entry
    host::Host h(config);
    ASSERT_TRUE(h.start({kLumeraComponentProgId}));
    host::ComponentEntry& e = h.framework().entries()[0];
    ASSERT_TRUE(e.control);
    plat::ComPtr<IQuorvel_Lumera_Control> face;
    e.control->QueryInterface(IID_IQuorvel_Lumera_Control, face.put_void());
    auto* control = static_cast<host::testing::FakeFindControl*>(face.get());
    ASSERT_GE(control->calls.size(), 2u);
    EXPECT_EQ(control->calls[0].rfind("Connect(component, framework, 1, ", 0), 0u) << control->calls[0];
    EXPECT_EQ(control->calls[1], "SetState");
    ASSERT_NE(control->state, nullptr);
    EXPECT_EQ(control->state->StructureSize, 648);
    // FocusFirst reaches the control, whose script sends a command back while the call runs.
    control->scripts[LCTL_FOCUS_FIRST] = [&] {
      control->state->SelectedSubtab = kLumeraTabRadar;
      plat::ComPtr<IQuorvel_Lumera_Component> c;
      control->component->QueryInterface(IID_IQuorvel_Lumera_Component, c.put_void());
      VARIANT v = Empty();
      c->Message(LCMD_SUBTAB_CHANGED, v, v, v, v, v, v, nullptr);
    };
    plat::ComPtr<IQuorvelFramework_FocusSink> focus;
    e.component->QueryInterface(IID_IQuorvelFramework_FocusSink, focus.put_void());
    focus->FocusFirst(e.window_cookie);
    EXPECT_EQ(control->calls.back(), "Message(1, EMPTY, EMPTY)");
    plat::ComPtr<IQuorvel_Lumera_Component> c;
    e.component->QueryInterface(IID_IQuorvel_Lumera_Component, c.put_void());
    EXPECT_EQ(static_cast<CLumeraComponent*>(c.get())->mapClickMode(), kMapClickModeRadar);
    c.reset();
    focus.reset();
    face.reset();
    h.shutdown();
  }
  EXPECT_EQ(host::testing::FakeFindControl::live(), 0);
  plat::revoke_inproc_class(cookie);
}

}  // namespace
}  // namespace lumera::testing

namespace lumera::testing {
namespace {

std::vector<std::string> DisplayLog(const host::map::MapModel& map) {
  std::vector<std::string> out;
  for (const host::map::MapCall& call : map.display_log())
    out.push_back(call.text + (call.hr == S_OK ? "" : " failed"));
  return out;
}

// The MapTags' annotation object is made once at Connect with its style, leaves the annotation list at
// Start and Stop, and the MapTag layer goes at Disconnect while the host is still bound.
TEST(HostLifecycle, TheMapTagsAnnotationObjectAndLayerFollowTheLife) {
  RegisterComponentClass();
  host::Host h;  // with the host's annotation component (cookie 1)
  ASSERT_TRUE(h.start({kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  host::map::MapModel& map = h.map();
  host::ComponentEntry* e = h.framework().entry(2);
  ASSERT_NE(e, nullptr);
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  ASSERT_EQ(e->component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void()), S_OK);
  auto* component = static_cast<CLumeraComponent*>(face.get());
  ASSERT_NE(component->mapObject().handle(), nullptr);
  const host::map::Container* tags =
      map.container_by_word(reinterpret_cast<uintptr_t>(component->mapObject().handle()));
  ASSERT_NE(tags, nullptr);
  EXPECT_EQ(tags->style, kMapTagContainerStyle);
  EXPECT_FALSE(tags->in_list);
  const std::string c = "c" + std::to_string(tags->number);
  // A second Connect keeps the object it made.
  EXPECT_EQ(component->Connect(h.framework_unknown()), S_OK);
  // Edit mode shows the layer over the MapTags; Stop and Disconnect take it all down.
  component->mapTagLayer().Recreate(component->mapObject());
  ASSERT_NE(component->mapTagLayer().layer(), nullptr);
  EXPECT_EQ(map.layers_on_map().size(), 1u);
  face.reset();
  h.shutdown();
  EXPECT_TRUE(map.layers_on_map().empty());
  std::vector<std::string> log = DisplayLog(map);
  std::erase_if(log, [](const std::string& line) { return line.rfind("CreateLayer(", 0) == 0; });
  const std::vector<std::string> expected = {"CreateObject() -> " + c, "RemoveObject(" + c + ")",
                                             "LayersNotify(10, 0)", "RemoveObject(" + c + ")", "Redraw(0)",
                                             "LayersNotify(5, 0)"};
  EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace lumera::testing

#include "search_fakes.h"
#include <host/search/search_script.h>
#include <host/search/search_services.h>
#include <host/testing/map_testing.h>

#include <algorithm>

namespace lumera::testing {
namespace {

// Codes 19-22 on the host's annotation component: one tag per result, none outside the world window,
// none while automatic MapTags are off or for a test-only request; counts and deletion.
TEST(HostLifecycle, ResultMapTags) {
  RegisterComponentClass();
  host::Host h;
  ASSERT_TRUE(h.start({kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  host::map::MapModel& map = h.map();
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  ASSERT_EQ(h.framework().entry(2)->component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void()), S_OK);
  auto* component = static_cast<CLumeraComponent*>(face.get());
  const host::map::Container* tags = map.container_by_word(reinterpret_cast<uintptr_t>(component->mapObject().handle()));
  ASSERT_NE(tags, nullptr);
  IUnknown* first = FakeSet::Make({ItemSpec{}, ItemSpec{}});
  plat::ComPtr<IQuorvelFramework_ResultSet> set;
  first->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void());
  plat::ComPtr<IUnknown> a, b;
  set->GetItem(0, a.put());
  set->GetItem(1, b.put());
  const PackedPoint at{0x80001000u, 0x80002000u}, outside{0x10000000u, 0x80002000u};
  auto add = [&](IUnknown* item, const PackedPoint& p, int32_t testOnly) {
    int32_t out = 9;
    VARIANT r;
    VariantInit(&r);
    face->Message(LCMD_ADD_MAPTAG, Ptr(item), Ptr(&p), I4(0), I4(1), I4(testOnly), Ptr(&out), &r);
    return std::to_string(plat::VariantI4(r)) + "/" + std::to_string(out);
  };
  ControlState& s = component->state();
  s.AutoMapTagsState = 0;
  EXPECT_EQ(add(a.get(), at, 0), "0/0");
  s.AutoMapTagsState = 1;
  EXPECT_EQ(add(a.get(), at, 1), "1/0");
  EXPECT_EQ(add(a.get(), outside, 0), "0/0");
  EXPECT_EQ(add(a.get(), at, 0), "1/1");
  EXPECT_EQ(add(a.get(), at, 0), "1/0");  // one tag per result
  EXPECT_EQ(add(b.get(), at, 0), "1/1");
  std::vector<host::testing::MapTagView> views = host::testing::MapTags(map, tags->number);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].position, at);
  VARIANT e;
  VariantInit(&e);
  face->Message(LCMD_UPDATE_MAPTAG_COUNTS, e, e, e, e, e, e, nullptr);
  EXPECT_EQ(s.MapTagCount, 2);
  // One tag from the menu, then the rest.
  EXPECT_TRUE(component->DeleteMapTag(views[0].id1, views[0].id2));
  EXPECT_FALSE(component->DeleteMapTag(views[0].id1, views[0].id2));
  EXPECT_EQ(s.MapTagCount, 1);
  EXPECT_EQ(host::testing::MapTags(map, tags->number).size(), 1u);
  face->Message(LCMD_DELETE_ALL_MAPTAGS, e, e, e, e, e, e, nullptr);
  face->Message(LCMD_UPDATE_MAPTAG_COUNTS, e, e, e, e, e, e, nullptr);
  EXPECT_EQ(s.MapTagCount, 0);
  EXPECT_EQ(component->mapTagCount(), 0u);
  EXPECT_TRUE(host::testing::MapTags(map, tags->number).empty());
  a.reset();
  b.reset();
  set.reset();
  first->Release();
  face.reset();
  h.shutdown();
  EXPECT_EQ(live_search_objects(), 0);
}

// MapTags on the host's search services: a result whose area comes in parts (here area parts, query
// kind 10) is tagged inside its largest part, and after a lat/lon format change the tags of results of
// kind 7 are re-formatted through a host item set and get their new texts; the others keep theirs.
TEST(HostLifecycle, MapTagsMoveIntoAreaPartsAndFollowFormatChanges) {
  RegisterComponentClass();
  host::search::SearchScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("search Tags\n"
                           "result Portland\n region ME\n country US\n point 43.6591 -70.2568\n type 7\n"
                           "result Spot\n point 44.9 -123.0\n type 7\n"
                           "result Other\n point 44.8 -123.1\n type 1\n"
                           "result Parts\n region A\n point 10 10\n type 7\n type-code 0x088130A0\n"
                           "info 10 PartsA\n"
                           "part 1 Small\n vertex 30 -100\n vertex 30 -99.9\n vertex 30.1 -99.9\n"
                           "part 2 Large|x\n vertex 46 -121\n vertex 46 -120\n vertex 47 -120\n vertex 47 -121\n",
                           &error))
      << error;
  plat::ComObject<host::search::SearchServices>* services = nullptr;
  ASSERT_EQ(plat::CreateObject(&services), S_OK);
  plat::ComPtr<IUnknown> servicesHeld;
  servicesHeld.Attach(services->GetControllingUnknown());
  services->SetScript(&script);
  host::Host h;
  for (const IID* iid : {&IID_IQuorvelFramework_HostService9, &IID_IQuorvelFramework_HostService11})
    h.framework().provide_service(*iid, servicesHeld.get());
  ASSERT_TRUE(h.start({kLumeraComponentProgId})) << (h.errors().empty() ? "" : h.errors()[0]);
  plat::ComPtr<IQuorvel_Lumera_Component> face;
  ASSERT_EQ(h.framework().entry(2)->component->QueryInterface(IID_IQuorvel_Lumera_Component, face.put_void()), S_OK);
  auto* component = static_cast<CLumeraComponent*>(face.get());
  const host::map::Container* tags =
      h.map().container_by_word(reinterpret_cast<uintptr_t>(component->mapObject().handle()));
  ASSERT_NE(tags, nullptr);
  component->state().AutoMapTagsState = 1;
  // The results, each tagged at its point.
  plat::ComPtr<IUnknown> query, set, cursor;
  LONG code = 0, region = 0, exec = 0;
  BYTE area = 0, route = 0;
  BSTR message = nullptr, matched = nullptr;
  ASSERT_EQ(services->ParseQuery(Bstr("Tags"), 1, nullptr, nullptr, 0, 0, 0, query.put(), &code, &area, &route,
                                 &message, &region, 0, 0, 0, 0),
            S_OK);
  ASSERT_EQ(services->RunQuery(query.get(), set.put(), cursor.put(), nullptr, nullptr, &exec, &matched), S_OK);
  SysFreeString(message);
  SysFreeString(matched);
  plat::ComPtr<IQuorvelFramework_ResultSet> results;
  set->QueryInterface(IID_IQuorvelFramework_ResultSet, results.put_void());
  for (LONG i = 0; i < 4; ++i) {
    plat::ComPtr<IUnknown> item;
    results->GetItem(i, item.put());
    plat::ComPtr<IQuorvelFramework_ResultItem> described;
    item->QueryInterface(IID_IQuorvelFramework_ResultItem, described.put_void());
    QvMapPoint p{0, 0};
    described->GetPoint(&p);
    const PackedPoint at{p.x, p.y};
    int32_t out = 0;
    VARIANT r;
    VariantInit(&r);
    face->Message(LCMD_ADD_MAPTAG, Ptr(item.get()), Ptr(&at), I4(0), I4(0), I4(0), Ptr(&out), &r);
    EXPECT_EQ(out, 1) << i;
  }
  auto labels = [&] {
    std::vector<std::string> texts;
    for (const host::testing::MapTagView& v : host::testing::MapTags(h.map(), tags->number))
      texts.push_back(v.labels.at(0) + "/" + v.labels.at(1));
    return texts;
  };
  EXPECT_EQ(labels(), (std::vector<std::string>{"Portland/ME, US", "Spot/44.900000, -123.000000",
                                                "Other/44.800000, -123.100000", "Parts/A"}));
  // The area-part result's tag lies inside the largest part.
  const PackedPoint moved = host::testing::MapTags(h.map(), tags->number).at(3).position;
  const DoublePair d = UnpackDegrees(moved);
  EXPECT_GT(d.lat, 46.0);
  EXPECT_LT(d.lat, 47.0);
  EXPECT_GT(d.lon, -121.0);
  EXPECT_LT(d.lon, -120.0);
  // The host changes the lat/lon format in an update batch.
  services->SetFormats(0, 3);
  component->BeginUpdate();
  component->OnSettingChanged(0, 10060, 0, 3);
  component->EndUpdate();
  EXPECT_EQ(labels(), (std::vector<std::string>{"Portland/ME, US", "Spot/44.900000\xB0 N, 123.000000\xB0 W",
                                                "Other/44.800000, -123.100000", "Parts/A"}));
  EXPECT_NE(std::find(services->log().begin(), services->log().end(),
                      "results 18 ReformatResults(3 results) -> units 0, format 3"),
            services->log().end());
  results.reset();
  set.reset();
  cursor.reset();
  query.reset();
  face.reset();
  h.shutdown();
}

}  // namespace
}  // namespace lumera::testing
