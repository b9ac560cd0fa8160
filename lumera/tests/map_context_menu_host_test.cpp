// The host's map context menu driver with the find component under the host's lifecycle driver: a
// MapTag the component made is found under the click and attached to "Delete MapTa&g", the platform's
// menu responder picks items (the tag deleted from the map, a radius search sent to the control), the
// active route's line under the click, and the menu without objects.
#include "component_fixture.h"
#include "search_fakes.h"

#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/menu/map_context_menu.h>
#include <host/testing/fake_find_control.h>
#include <host/testing/map_testing.h>
#include <plat/win/responders.h>
#include <typelibs/host/map_blocks.h>

namespace lumera::testing {
namespace {

// Picks the item of that text (anywhere in the menu); 0 when none has it.
plat::win::MenuAnswer Pick(const std::vector<plat::win::MenuItemShown>& items, const std::string& text) {
  for (const plat::win::MenuItemShown& item : items) {
    if (item.text == text) return {item.id, std::nullopt};
    if (plat::win::MenuAnswer a = Pick(item.submenu, text); a.command != 0) return a;
  }
  return {};
}

class MapContextMenuHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterComponentClass();
    const std::string root = "[HKEY_LOCAL_MACHINE\\Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component\\";
    registry_ = std::make_unique<plat::testing::RegistrySandbox>(
        root + "AppDefaults]\n\"RT_CLICK_FIND_POIS\"=dword:00000001\n\"FIND_POIS_US\"=\"1,5\"\n" +
        "\"FIND_POIS_METRIC\"=\"2,8\"\n\"FIND_POIS_CATEGORY\"=\"Truck Stop\"\n");
    host::HostConfig config;
    config.events_component = true;
    host_ = std::make_unique<host::Host>(config);
    plat::CreateObject(&control_);
    face_ = StartFindComponent(*host_, control_->GetControllingUnknown());
    ASSERT_TRUE(face_);
    component_ = static_cast<CLumeraComponent*>(face_.get());
    component_->state().m_current_system = 1;
  }
  void TearDown() override {
    plat::win::SetMenuResponder(nullptr);
    set_.reset();
    face_.reset();
    component_ = nullptr;
    host_->shutdown();
    host_.reset();
    if (control_) control_->Release();
    registry_.reset();
    EXPECT_EQ(live_search_objects(), 0);
  }
  // A result tagged at the centre of the map (code 22).
  void TagAtCentre() {
    component_->state().AutoMapTagsState = 1;
    set_.Attach(FakeSet::Make({ItemSpec{{{0, "Depot"}}}}));
    plat::ComPtr<IQuorvelFramework_ResultSet> set;
    ASSERT_EQ(set_->QueryInterface(IID_IQuorvelFramework_ResultSet, set.put_void()), S_OK);
    plat::ComPtr<IUnknown> item;
    ASSERT_EQ(set->GetItem(0, item.put()), S_OK);
    const host::map::ViewState& v = host_->map().primary();
    PackedPoint at{v.x, v.y};
    int32_t added = 0;
    VARIANT r = Empty();
    face_->Message(LCMD_ADD_MAPTAG, Ptr(item.get()), Ptr(&at), I4(0), I4(1), I4(0), Ptr(&added), &r);
    ASSERT_EQ(added, 1);
    // The component's MapTags are drawn while their edit layer is on the map.
    component_->SetMapTagEditMode(true);
  }
  std::unique_ptr<plat::testing::RegistrySandbox> registry_;
  std::unique_ptr<host::Host> host_;
  plat::ComObject<host::testing::FakeFindControl>* control_ = nullptr;
  plat::ComPtr<IQuorvel_Lumera_Component> face_;
  CLumeraComponent* component_ = nullptr;
  plat::ComPtr<IUnknown> set_;
};

TEST_F(MapContextMenuHostTest, AMapTagDeletedFromTheMenu) {
  TagAtCentre();
  ASSERT_EQ(component_->mapTagCount(), 1u);
  host::menu::MapContextMenu menu(*host_);
  ASSERT_TRUE(menu.open(401, 299));
  ASSERT_EQ(menu.objects().size(), 1u);
  EXPECT_EQ(menu.text(), "1\tDelete MapTa&g\n2\t&Find Travel POIs\n  3\tWithin 1 mi...\n  4\tWithin 5 mi...\n");
  const host::menu::MenuItem& del = menu.items()[0];
  EXPECT_EQ(del.cookie, component_->componentCookie());
  ASSERT_EQ(del.objects.size(), 1u);
  EXPECT_EQ(del.objects[0].get(), menu.objects()[0].get());
  EXPECT_NE(del.bitmap, nullptr);
  std::vector<std::string> shown;
  plat::win::SetMenuResponder([&](const plat::win::MenuShown& m) {
    for (const auto& item : m.items) shown.push_back(item.text);
    return Pick(m.items, "Delete MapTa&g");
  });
  HRESULT hr = E_UNEXPECTED;
  EXPECT_EQ(menu.show(&hr), 1);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(shown, (std::vector<std::string>{"Delete MapTa&g", "&Find Travel POIs"}));
  EXPECT_EQ(component_->mapTagCount(), 0u);
  EXPECT_EQ(component_->state().MapTagEditMode, 0);
  int tags = 0;
  for (const auto& [n, c] : host_->map().containers()) tags += static_cast<int>(host::testing::MapTags(host_->map(), n).size());
  EXPECT_EQ(tags, 0) << "the tag is gone from the map";
  // Nothing under the click any more: no "Delete MapTa&g".
  ASSERT_TRUE(menu.open(401, 299));
  EXPECT_TRUE(menu.objects().empty());
  EXPECT_EQ(menu.text(), "1\t&Find Travel POIs\n  2\tWithin 1 mi...\n  3\tWithin 5 mi...\n");
}

TEST_F(MapContextMenuHostTest, ARadiusItemSendsTheSearchToTheControl) {
  host_->change_setting(10030, 0);  // metric
  host::menu::MapContextMenu menu(*host_);
  ASSERT_TRUE(menu.open(300, 200));
  EXPECT_EQ(menu.text(), "1\t&Find Travel POIs\n  2\tWithin 2 km...\n  3\tWithin 8 km...\n");
  control_->calls.clear();
  plat::win::SetMenuResponder([](const plat::win::MenuShown& m) { return Pick(m.items, "Within 8 km..."); });
  HRESULT hr = S_OK;
  EXPECT_EQ(menu.show(&hr), 3);
  EXPECT_EQ(hr, E_FAIL) << "a started search is answered E_FAIL";
  const host::map::WidePoint at = host::map::PixelToPacked(host_->map().primary(), 300, 200);
  EXPECT_EQ(component_->storedMapPoint(), (PackedPoint{static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)}));
  EXPECT_NE(std::find(control_->calls.begin(), control_->calls.end(), "Message(4, BSTR:Truck Stop,8 km, I4:32)"),
            control_->calls.end());
  // Dismissed: nothing runs; an item number the menu does not have, or a submenu, is refused.
  plat::win::SetMenuResponder([](const plat::win::MenuShown&) { return plat::win::MenuAnswer{}; });
  EXPECT_EQ(menu.show(&hr), 0);
  EXPECT_EQ(menu.run(9), E_INVALIDARG);
  EXPECT_EQ(menu.run(1), E_INVALIDARG);
}

TEST_F(MapContextMenuHostTest, TheActiveRoutesLineUnderTheClick) {
  host::RouteList& routes = host_->routes().list();
  const int32_t id = routes.add("Trip");
  const host::map::ViewState& v = host_->map().primary();
  // A line across the view's centre, west to east.
  routes.find(id)->shape = {{v.x - 0x100000u, v.y}, {v.x + 0x100000u, v.y}};
  routes.find(id)->calculated = true;  // the map draws the active calculated route
  routes.changed(id, host::kRouteCalculation);
  host::menu::MapContextMenu menu(*host_);
  ASSERT_TRUE(menu.open(400, 302));
  ASSERT_EQ(menu.objects().size(), 1u);
  plat::ComPtr<IQuorvelFramework_MapHitObject> hit;
  ASSERT_EQ(menu.objects()[0]->QueryInterface(IID_IQuorvelFramework_MapHitObject, hit.put_void()), S_OK);
  LONG type = 0, id1 = -1, id2 = -1;
  hit->GetTypeCode(&type);
  hit->GetObjectId(&id1, &id2);
  EXPECT_EQ(static_cast<uint32_t>(type), host::menu::kRouteLineType);
  EXPECT_EQ(id2, id);
  EXPECT_EQ(menu.items()[0].text, "Delete MapTa&g") << "any object under the click";
  EXPECT_TRUE(menu.items()[0].objects.empty()) << "only MapTags are attached";
  ASSERT_TRUE(menu.open(400, 320));
  EXPECT_TRUE(menu.objects().empty()) << "20 pixels off the line";
  routes.set_displayed(id, false);
  ASSERT_TRUE(menu.open(400, 302));
  EXPECT_TRUE(menu.objects().empty()) << "a route not shown";
}

}  // namespace
}  // namespace lumera::testing
