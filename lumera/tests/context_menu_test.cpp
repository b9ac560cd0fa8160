// The find component's entries of the map context menu, built through the host's menu service over a
// map model: the menu name and kind, "Delete MapTa&g" and the MapTags attached to it, the travel-POI
// distances by radius and along the way (with their conditions and id caps), running a distance item
// (the control receives the search), and the annotation events.
#include "component_fixture.h"
#include "search_fakes.h"

#include <host/map/map_model.h>
#include <host/menu/map_context_menu.h>
#include <lumera/component/search_strings.h>
#include <plat/testing/registry_sandbox.h>
#include <typelibs/host/map_blocks.h>

#include <map>

namespace lumera::testing {
namespace {

using host::menu::HitObject;
using host::menu::MenuItem;

// The active route's name and calculated flag.
class FakeRoutes : public plat::ComObjectRoot, public IQuorvelFramework_Routes {
 public:
  QV_COM_MAP_BEGIN(FakeRoutes)
  QV_COM_ENTRY(IID_IQuorvelFramework_Routes, IQuorvelFramework_Routes)
  QV_COM_MAP_END()
  FakeRoutes() { ++g_live_fakes; }
  ~FakeRoutes() { --g_live_fakes; }
  // An empty name models an active route without one: the call fails and n is left alone.
  HRESULT GetRouteName(LONG, BSTR* n) override {
    if (name.empty()) return E_FAIL;
    *n = plat::bstr_from_cp1252(name);
    return S_OK;
  }
  HRESULT IsCalculated(LONG, SHORT* c) override {
    *c = calculated ? 1 : 0;
    return S_OK;
  }
  std::string name = "Trip";
  bool calculated = true;
};

class MenuContext : public plat::ComObjectRoot, public IQuorvelFramework_MenuContext {
 public:
  QV_COM_MAP_BEGIN(MenuContext)
  QV_COM_ENTRY(IID_IQuorvelFramework_MenuContext, IQuorvelFramework_MenuContext)
  QV_COM_MAP_END()
  MenuContext() { ++g_live_fakes; }
  ~MenuContext() { --g_live_fakes; }
  HRESULT GetPaneName(BSTR* n) override {
    *n = plat::bstr_from_cp1252(name);
    return S_OK;
  }
  std::string name = "Primary";
};

// Type codes for the hit objects. AlongTheWayConditions expects the along-the-way entries for
// kRoute and kRoute2 alike; kOther counts as neither a route nor a MapTag in these tests.
constexpr uint32_t kRoute = 0x110F0420u;
constexpr uint32_t kRoute2 = 0x110F1420u;
constexpr uint32_t kOther = 0x08815010u;

// Tests run Defaults, Connect and Add in this order, then look at the menu items or call RunItem.
// Settings come from a registry sandbox, hit objects from objects_, and a search that is started
// ends up in the control's call log.
class ContextMenuTest : public ComponentTest {
 protected:
  void SetUp() override {
    ComponentTest::SetUp();
    plat::CreateObject(&menu_);
    menu_->model = &model_;
    held_.push_back(menu_->GetControllingUnknown());
    for (const IID& iid : host::menu::MenuService::iids()) fw_->provide_service(iid, menu_->GetControllingUnknown());
    plat::CreateObject(&routes_);
    held_.push_back(routes_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_Routes, routes_->GetControllingUnknown());
    plat::CreateObject(&context_);
    held_.push_back(context_->GetControllingUnknown());
    plat::CreateObject(&control_);
    held_.push_back(control_->GetControllingUnknown());
  }
  void TearDown() override {
    // Menu items refer to the hit objects attached to them, so both lists are emptied before the
    // component goes. component_ is set to null after its release because the base TearDown would
    // otherwise release it a second time.
    objects_.clear();
    menu_->clear();
    c().Disconnect();
    component_->Release();
    component_ = nullptr;
    ComponentTest::TearDown();
  }
  // The application defaults: the shipped travel-POI switches with the given changes.
  void Defaults(std::map<std::string, std::string> changes = {}) {
    std::map<std::string, std::string> values = {
        {"RT_CLICK_FIND_POIS", "dword:00000001"}, {"RT_CLICK_ATW_POIS", "dword:00000001"},
        {"FIND_POIS_US", "\"1,5,10\""},           {"ATW_POIS_US", "\"1,2\""},
        {"FIND_POIS_CATEGORY", "\"Truck Stop\""}, {"ATW_POIS_CATEGORY", "\"Rest Area\""},
        {"ATW_ONLY_IF_CALC", "dword:00000001"}};
    // Values go raw into the registry text, so a change must bring its own quotes or dword:
    // prefix: RT_CLICK_ATW_POIS with dword:00000000 becomes the line
    // "RT_CLICK_ATW_POIS"=dword:00000000.
    for (auto& [k, v] : changes) values[k] = v;
    std::string text = std::string("[") + kHive + "\\AppDefaults]\n";
    for (auto& [k, v] : values) text += "\"" + k + "\"=" + v + "\n";
    registry_.reset();  // sandboxes nest: the old one goes first
    registry_ = std::make_unique<plat::testing::RegistrySandbox>(text);
    // Comes after the new sandbox is in place. Defaults may also run once the component is
    // connected, as AlongTheWayConditions does for its later rows.
    settings_root();
  }
  void Connect() {
    // Menu lookups and RunItem calls in the tests name this cookie 7.
    c().SetCookie(7);
    c().Connect(fw());
    c().AttachControl(0, 9, control_->GetControllingUnknown());
    // System 1 selects the US distance lists that Defaults fills, shown in miles.
    s().m_current_system = 1;
    c().ReadActiveRoute(1);
    // Drops what was logged during the attach, so the log holds just what a menu item starts.
    control_->calls.clear();
  }
  HRESULT Add(std::vector<uint32_t> types, LONG kind = 1) {
    // Items of an earlier Add would otherwise stay in the list. The menu goes first, since its
    // items refer to the objects.
    menu_->clear();
    objects_.clear();
    std::vector<IUnknown*> raw;
    for (uint32_t t : types) {
      objects_.push_back(HitObject::Make(t, 0, static_cast<uint32_t>(objects_.size() + 1), 1));
      // Borrowed pointers: objects_ keeps the references and lets tests compare identities after
      // AddItems returns.
      raw.push_back(objects_.back().get());
    }
    return c().AddItems(kind, context_->GetControllingUnknown(), 0, static_cast<LONG>(raw.size()),
                        raw.empty() ? nullptr : raw.data());
  }
  // The items as "parent/id text".
  std::vector<std::string> Items() const {
    std::vector<std::string> out;
    for (const MenuItem& i : menu_->items) out.push_back(std::to_string(i.parent) + "/" + std::to_string(i.id) + " " + i.text);
    return out;
  }
  std::vector<LONG> Ids() const {
    std::vector<LONG> out;
    for (const MenuItem& i : menu_->items) out.push_back(i.id);
    return out;
  }
  host::map::MapModel model_;
  plat::ComObject<host::menu::MenuService>* menu_ = nullptr;
  plat::ComObject<FakeRoutes>* routes_ = nullptr;
  plat::ComObject<MenuContext>* context_ = nullptr;
  plat::ComObject<FakeControl>* control_ = nullptr;
  std::unique_ptr<plat::testing::RegistrySandbox> registry_;
  std::vector<plat::ComPtr<IUnknown>> objects_;
};

TEST_F(ContextMenuTest, OnlyTheMapsPrimaryMenuGetsTheEntries) {
  Defaults();
  Connect();
  const struct {
    LONG kind;
    bool context;
    const char* name;
    HRESULT hr;
    size_t items;
  } rows[] = {{1, true, "Primary", S_OK, 5},  {1, true, "pRIMARY", S_OK, 5}, {1, true, "Secondary", E_FAIL, 0},
              {1, true, "", E_FAIL, 0},       {2, true, "Primary", E_FAIL, 0}, {1, false, "Primary", E_FAIL, 0}};
  // Five items are the delete entry, the travel-POI popup and three distances. The pane name
  // matches without regard to case, and a refused call adds nothing.
  for (const auto& r : rows) {
    context_->name = r.name;
    menu_->clear();
    const HRESULT hr = r.context ? Add({kOther}, r.kind) : c().AddItems(r.kind, nullptr, 0, 0, nullptr);
    EXPECT_EQ(hr, r.hr) << r.name << " kind " << r.kind;
    EXPECT_EQ(menu_->items.size(), r.items) << r.name << " kind " << r.kind;
  }
}

TEST_F(ContextMenuTest, DeleteMapTagOnlyOverObjectsWithTheMapTagsAttached) {
  Defaults();
  Connect();
  ASSERT_EQ(Add({}), S_OK);
  EXPECT_EQ(Ids(), (std::vector<LONG>{2, 3, 4, 5})) << "no objects: no Delete MapTa&g";
  // The MapTags sit at positions 1 and 3 between other objects, so a wrong pick or order shows in
  // the two pointers below.
  ASSERT_EQ(Add({kOther, kMapTagFeatureCode, kOther, kMapTagFeatureCode}), S_OK);
  const MenuItem* del = menu_->find(7, 1);
  ASSERT_NE(del, nullptr);
  EXPECT_EQ(del->text, "Delete MapTa&g");
  EXPECT_NE(del->bitmap, nullptr);
  ASSERT_EQ(del->objects.size(), 2u) << "only the MapTags are attached";
  EXPECT_EQ(del->objects[0].get(), objects_[1].get());
  EXPECT_EQ(del->objects[1].get(), objects_[3].get());
  // An object of another type is enough to get the entry, just with nothing attached.
  ASSERT_EQ(Add({kOther}), S_OK);
  ASSERT_NE(menu_->find(7, 1), nullptr);
  EXPECT_TRUE(menu_->find(7, 1)->objects.empty());
}

TEST_F(ContextMenuTest, RadiusEntriesInTheUnitSystemsUnit) {
  Defaults();
  Connect();
  ASSERT_EQ(Add({}), S_OK);
  EXPECT_EQ(Items(), (std::vector<std::string>{"0/2 &Find Travel POIs", "2/3 Within 1 mi...", "2/4 Within 5 mi...",
                                               "2/5 Within 10 mi..."}));
  // Ids run from 3 in list order, so 1, 5 and 10 mi become 3, 4 and 5.
  EXPECT_EQ(c().radiusMenuIds(), (std::vector<LONG>{3, 4, 5}));
  EXPECT_TRUE(c().alongMenuIds().empty());
  EXPECT_NE(menu_->find(7, 2)->bitmap, nullptr);
  EXPECT_TRUE(menu_->find(7, 2)->popup);
  // Every call carries the component's cookie.
  for (const std::string& call : menu_->log) EXPECT_NE(call.find("(7, "), std::string::npos) << call;
  // Metric and nautical lists in their own units; a system without a list shows no POI entries.
  *s().parFindPOIsMetric = {2.5};
  *s().parFindPOIsNautical = {3};
  const struct {
    int32_t system;
    std::vector<std::string> items;
  } rows[] = {{0, {"0/2 &Find Travel POIs", "2/3 Within 2.5 km..."}},
              {2, {"0/2 &Find Travel POIs", "2/3 Within 3 nm..."}},
              {3, {"0/2 &Find Travel POIs", "2/3 Within 3 nm..."}},
              {7, {}}};
  // Systems 2 and 3 share the nautical list. System 7 has none, and as no object is passed either,
  // the menu stays empty while Add still answers S_OK.
  for (const auto& r : rows) {
    s().m_current_system = r.system;
    ASSERT_EQ(Add({}), S_OK);
    EXPECT_EQ(Items(), r.items) << r.system;
  }
}

TEST_F(ContextMenuTest, ARadiusListOfZerosShowsNoTravelPois) {
  Defaults({{"FIND_POIS_US", "\"0,0\""}});
  Connect();
  // A route object and the default along-the-way distances are there, yet just the delete entry
  // remains: without a positive radius distance the along-the-way entries go too.
  ASSERT_EQ(Add({kMapTagFeatureCode, kRoute}), S_OK);
  EXPECT_EQ(Ids(), (std::vector<LONG>{1}));
}

TEST_F(ContextMenuTest, AlongTheWayConditions) {
  // Each row that is not allowed breaks one condition of the first row.
  const struct {
    const char* name;
    std::map<std::string, std::string> defaults;
    uint32_t object;
    std::string route;
    bool calculated;
    bool allowed;
  } rows[] = {
      {"all conditions", {}, kRoute, "Trip", true, true},
      {"the second route type", {}, kRoute2, "Trip", true, true},
      {"RT_CLICK_ATW_POIS off", {{"RT_CLICK_ATW_POIS", "dword:00000000"}}, kRoute, "Trip", true, false},
      {"no route under the click", {}, kMapTagFeatureCode, "Trip", true, false},
      {"no along-the-way category", {{"ATW_POIS_CATEGORY", "\"\""}}, kRoute, "Trip", true, false},
      {"the active route has no name", {}, kRoute, "", true, false},
      {"not calculated", {}, kRoute, "Trip", false, false},
      {"not calculated, not required", {{"ATW_ONLY_IF_CALC", "dword:00000000"}}, kRoute, "Trip", false, true},
      {"no positive distance", {{"ATW_POIS_US", "\"0\""}}, kRoute, "Trip", true, false},
  };
  for (const auto& r : rows) {
    Defaults(r.defaults);
    routes_->name = r.route;
    routes_->calculated = r.calculated;
    // Cookie 7 tells that an earlier row has connected already. ReadActiveRoute still has to run
    // for each row, because the route fake's name and calculated flag have just been set anew.
    if (c().componentCookie() != 7) Connect();
    c().ReadActiveRoute(1);
    ASSERT_EQ(Add({r.object}), S_OK) << r.name;
    // When allowed, the distances move under submenus 100 and 101 and the along-the-way ids start
    // at 11; otherwise the ids end at 5, with no submenus.
    if (r.allowed) {
      EXPECT_EQ(Items(), (std::vector<std::string>{"0/1 Delete MapTa&g", "0/2 &Find Travel POIs", "2/100 by Radius",
                                                   "2/101 Along the Way", "100/3 Within 1 mi...", "100/4 Within 5 mi...",
                                                   "100/5 Within 10 mi...", "101/11 Within 1 mi...",
                                                   "101/12 Within 2 mi..."}))
          << r.name;
      EXPECT_EQ(c().alongMenuIds(), (std::vector<LONG>{11, 12})) << r.name;
      EXPECT_TRUE(menu_->find(7, 100)->popup && menu_->find(7, 101)->popup) << r.name;
    } else {
      EXPECT_EQ(Ids(), (std::vector<LONG>{1, 2, 3, 4, 5})) << r.name;
      EXPECT_TRUE(c().alongMenuIds().empty()) << r.name;
    }
  }
}

TEST_F(ContextMenuTest, IdCapsKeepTheRangesApart) {
  // Both lists are longer than their id ranges: 3 to 10 has room for 8 of the 10 radius distances,
  // 11 to 99 for 89 of the 95 others. Ids 100 and 101 are the submenus, so running past 99 would
  // collide with them.
  std::string radius, along;
  for (int i = 1; i <= 10; ++i) radius += (i > 1 ? "," : "") + std::to_string(i);
  for (int i = 1; i <= 95; ++i) along += (i > 1 ? "," : "") + std::to_string(i);
  Defaults({{"FIND_POIS_US", "\"" + radius + "\""}, {"ATW_POIS_US", "\"" + along + "\""}});
  Connect();
  ASSERT_EQ(Add({kRoute}), S_OK);
  std::vector<LONG> radiusIds, alongIds;
  for (LONG id = 3; id <= 10; ++id) radiusIds.push_back(id);
  for (LONG id = 11; id <= 99; ++id) alongIds.push_back(id);
  EXPECT_EQ(c().radiusMenuIds(), radiusIds);
  EXPECT_EQ(c().alongMenuIds(), alongIds);
  for (const MenuItem& item : menu_->items) {
    if (item.id >= 3 && item.id <= 10) EXPECT_EQ(item.parent, 100) << item.id;
    if (item.id >= 11 && item.id <= 99) EXPECT_EQ(item.parent, 101) << item.id;
  }
  // Id 10 is the eighth radius slot (10 - 3 + 1) and id 99 the 89th along-the-way slot (99 - 11 +
  // 1). Distances equal their positions in these lists, so the texts read 8 and 89.
  EXPECT_EQ(menu_->find(7, 10)->text, "Within 8 mi...");
  EXPECT_EQ(menu_->find(7, 99)->text, "Within 89 mi...");
  EXPECT_EQ(menu_->items.size(), 2u + 2u + 8u + 89u) << "Delete MapTa&g, Find Travel POIs, the submenus, the items";
}

TEST_F(ContextMenuTest, ARadiusItemStartsOption32AroundTheClick) {
  Defaults();
  Connect();
  ASSERT_EQ(Add({}), S_OK);
  // The click at pixel (410, 290) of the primary view.
  const host::map::WidePoint at = host::map::PixelToPacked(model_.primary(), 410, 290);
  // Item 4 is the second radius id, hence the 5 mi in the message.
  EXPECT_EQ(c().RunItem(1, nullptr, 7, 4, 410, 290), E_FAIL) << "a started search is answered E_FAIL";
  EXPECT_EQ(c().storedMapPoint(), (PackedPoint{static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)}));
  ASSERT_EQ(control_->calls.size(), 1u);
  EXPECT_EQ(control_->calls[0], "Message(4, BSTR:Truck Stop,5 mi, I4:32)");
  // Along the way: option 26 with its category.
  ASSERT_EQ(Add({kRoute}), S_OK);
  control_->calls.clear();
  // Along-the-way ids exist because the last Add had a route object; item 12 is the second of
  // them, 2 mi.
  EXPECT_EQ(c().RunItem(1, nullptr, 7, 12, 400, 300), E_FAIL);
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"Message(4, BSTR:Rest Area,2 mi, I4:26)"}));
}

TEST_F(ContextMenuTest, ThePlaceLookupAroundTheClickReadsThePlacesTexts) {
  plat::ComObject<FakeSearchHost>* places = nullptr;
  plat::CreateObject(&places);
  held_.push_back(places->GetControllingUnknown());
  places->nearItems = {ItemSpec{{{0, "Portland"}, {17, "ME"}, {14, "Cumberland"}}}};
  for (const IID* iid : {&IID_IQuorvelFramework_HostService14, &IID_IQuorvelFramework_HostService9})
    fw_->provide_service(*iid, places->GetControllingUnknown());
  Defaults({{"GAZINFO_FOR_MOUSECLICK_SEARCH", "dword:00000001"}});
  Connect();
  ASSERT_EQ(Add({}), S_OK);
  // Pixel (400, 300) maps to 0x80000000 on both axes, the point the lookup below receives along
  // with 0.1.
  EXPECT_EQ(c().RunItem(1, nullptr, 7, 3, 400, 300), E_FAIL);
  EXPECT_EQ(places->log, (std::vector<std::string>{"Near(80000000,80000000,0.1)"}));
  EXPECT_EQ(control_->calls, (std::vector<std::string>{"Message(4, BSTR:Truck Stop,1 mi, I4:32)"}))
      << "the texts do not change the search";
  // Switched off: no lookup.
  Defaults();
  places->log.clear();
  EXPECT_EQ(c().RunItem(1, nullptr, 7, 3, 400, 300), E_FAIL);
  EXPECT_TRUE(places->log.empty());
}

TEST_F(ContextMenuTest, RunItemEdgeCases) {
  Defaults();
  Connect();
  ASSERT_EQ(Add({kMapTagFeatureCode}), S_OK);
  plat::ComPtr<IUnknown> tag = objects_[0];
  // Set so that running item 1 can be seen: it puts the mode back to 0 even though its row answers
  // E_FAIL.
  s().MapTagEditMode = 1;
  // stored: 'k' the stored point kept, '0' emptied, 's' set to the click.
  const struct {
    const char* name;
    LONG kind;
    SHORT cookie;
    LONG item;
    bool object;
    LONG x;
    HRESULT hr;
    char stored;
    bool searched;
  } rows[] = {
      {"another kind", 2, 7, 4, false, 400, S_OK, 'k', false},
      {"another cookie", 1, 8, 4, false, 400, S_OK, 'k', false},
      {"a position without a map point", 1, 7, 4, false, -4000000, E_FAIL, 'k', false},
      {"outside the world window", 1, 7, 4, false, -150, E_FAIL, '0', false},
      {"item 1 outside the world window", 1, 7, 1, true, -150, E_FAIL, '0', false},
      {"an unknown id", 1, 7, 50, false, 400, E_FAIL, 's', false},
      {"a submenu id", 1, 7, 2, false, 400, E_FAIL, 's', false},
      {"item 1 on a MapTag the component does not hold", 1, 7, 1, true, 400, E_FAIL, 's', false},
      {"a radius item", 1, 7, 3, false, 400, E_FAIL, 's', true},
  };
  // Half the world is 512 pixels and pixel 400 is at its middle, point 0x80000000, so the west
  // edge lies at 400 - 512 = -112.
  model_.primary().magnification = 0;  // the world is 1024 pixels across: pixel -150 lies west of it
  // Differs from both {0, 0} and the clicked point, so the three outcomes can be told apart.
  const PackedPoint kept{0x7F000000u, 0x7F000000u};
  // x decides how far a click gets: -4000000 yields no map point and keeps the stored one, -150
  // lies outside the world and empties it, 400 stores the click. An unknown id still sets the
  // point, so the item is judged after that.
  for (const auto& r : rows) {
    control_->calls.clear();
    c().SetStoredMapPoint(kept);
    EXPECT_EQ(c().RunItem(r.kind, r.object ? tag.get() : nullptr, r.cookie, r.item, r.x, 300), r.hr) << r.name;
    EXPECT_EQ(!control_->calls.empty(), r.searched) << r.name;
    const PackedPoint want = r.stored == 'k' ? kept : r.stored == '0' ? PackedPoint{0, 0}
                                                                        : PackedPoint{0x80000000u, 0x80000000u};
    EXPECT_EQ(c().storedMapPoint(), want) << r.name;
    // Nothing in the loop sets the mode back to 1, so 'k' and '0' rows have to come before the row
    // that runs item 1.
    if (r.stored != 's') EXPECT_EQ(s().MapTagEditMode, 1) << r.name << ": nothing run";
  }
  EXPECT_EQ(s().MapTagEditMode, 0) << "item 1 switched the edit mode off";
}

TEST_F(ContextMenuTest, WithoutTheMenuServiceNothingIsAddedButTheIdsAreKept) {
  // Takes back the service that SetUp published. AddItems still answers S_OK, and the ids follow
  // from the distance list rather than from the menu.
  fw_->provide_service(IID_IQuorvelFramework_HostService7, nullptr);
  Defaults();
  Connect();
  ASSERT_EQ(Add({kMapTagFeatureCode}), S_OK);
  EXPECT_TRUE(menu_->items.empty());
  EXPECT_EQ(c().radiusMenuIds(), (std::vector<LONG>{3, 4, 5}));
}

TEST_F(ContextMenuTest, AnnotationEventsRecountTheMapTags) {
  Defaults();
  Connect();
  // A planted wrong count: the event has to replace it with a fresh count of 0, even with a null
  // first argument.
  s().MapTagCount = 5;
  plat::ComPtr<IQuorvelFramework_AnnotationSink> sink;
  ASSERT_EQ(component_->GetControllingUnknown()->QueryInterface(IID_IQuorvelFramework_AnnotationSink, sink.put_void()),
            S_OK);
  EXPECT_EQ(sink->AnnotationsChanged(nullptr, 1), S_OK);
  EXPECT_EQ(s().MapTagCount, 0) << "the component's annotation object holds no tags";
  EXPECT_EQ(c().mapTagCount(), 0u);
}

}  // namespace
}  // namespace lumera::testing
