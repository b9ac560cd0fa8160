// The split map over the host's map model (its map-pane tree added to the fake host's components): the
// command truth table, Open for each view kind with the relative
// magnification, a missing "Secondary" view created, the clamped fraction, Close, notification 25, and
// the map's notifications reaching the object.
#include "bound_fixture.h"

#include <gps/component/registry_store.h>
#include <host/map/map_model.h>
#include <host/map/map_panes.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace gps::component::testing {
namespace {

LONG DescriptorOf(IUnknown* view) {
  plat::ComPtr<IQuorvelFramework_MapViewInfo> info;
  if (!view || FAILED(view->QueryInterface(IID_IQuorvelFramework_MapViewInfo, info.put_void()))) return 0;
  LONG d = 0;
  info->GetDescriptor(&d);
  return d;
}

// The view of that name in the map-pane set of that kind (entry 1 or 2), null when none.
plat::ComPtr<IUnknown> SetView(host::map::MapModel& map, LONG entry, const char* name) {
  IID iid{};
  plat::ComPtr<IUnknown> set;
  static_cast<IQuorvelFramework_MapPane*>(&map.panes())->GetEntry(entry, &iid, set.put());
  plat::ComPtr<IQuorvelFramework_MapViews> views;
  set->QueryInterface(IID_IQuorvelFramework_MapViews, views.put_void());
  plat::ComPtr<IUnknown> view;
  Bstr text(name);
  views->FindView(text, view.put());
  return view;
}

LONG SecondView(host::map::MapModel& map) {
  LONG d = 0;
  static_cast<IQuorvelFramework_MapPane2*>(&map.panes())->GetSecondView(&d);
  return d;
}

class SplitMap : public BoundSystem {
 protected:
  void SetUp() override {
    BoundSystem::SetUp();
    host->Add(map->map_panes());
    Connect();
    gps->State().AutoSplitMapSupport = 1;
  }
  void TearDown() override {
    gps->Disconnect();
    host->entries.clear();
    map.reset();
    BoundSystem::TearDown();
  }
  std::unique_ptr<host::map::MapModel> map = std::make_unique<host::map::MapModel>();
};

TEST_F(SplitMap, CommandTruthTable) {
  const struct {
    int32_t support, mode, displayed;
    HRESULT toggle, start, stop;
  } cases[] = {
      {1, 2, 0, S_OK, S_OK, E_FAIL},   {1, 2, 1, E_FAIL, E_FAIL, S_OK}, {1, 1, 0, E_FAIL, E_FAIL, E_FAIL},
      {1, 1, 1, S_OK, E_FAIL, S_OK},   {0, 2, 0, E_FAIL, E_FAIL, E_FAIL},
  };
  for (const auto& c : cases) {
    auto set = [&] {
      gps->State().AutoSplitMapSupport = c.support;
      gps->State().AutoSplitMapMode = c.mode;
      gps->State().AutoSplitMapDisplayed = c.displayed;
      map->set_split(c.displayed != 0, 0.5);
    };
    set();
    EXPECT_EQ(gps->ToggleSplitMap(), c.toggle) << c.support << c.mode << c.displayed;
    set();
    EXPECT_EQ(gps->StartSplitMap(), c.start) << c.support << c.mode << c.displayed;
    set();
    EXPECT_EQ(gps->StopSplitMap(), c.stop) << c.support << c.mode << c.displayed;
  }
}

TEST_F(SplitMap, OpenByViewKindAndTheZoom) {
  map->primary().magnification = 16;
  EXPECT_FALSE(map->find_view("Secondary"));
  EXPECT_TRUE(gps->OpenSplitMap(0.4, 1));
  ASSERT_TRUE(map->find_view("Secondary")) << "the Secondary view is created";
  EXPECT_TRUE(map->split());
  EXPECT_DOUBLE_EQ(map->split_fraction(), 0.4);
  const LONG first = DescriptorOf(SetView(*map, 1, "Secondary").get());
  EXPECT_NE(first, 0);
  EXPECT_EQ(SecondView(*map), first);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 1);
  EXPECT_EQ(map->find_view("Secondary")->magnification, 19) << "message 46: Primary's + the relative magnification";
  EXPECT_EQ(map->primary().magnification, 16);

  // The second set kind names a view of its own.
  EXPECT_FALSE(SetView(*map, 2, "Secondary"));
  EXPECT_TRUE(gps->OpenSplitMap(0.5, 2));
  const LONG second = DescriptorOf(SetView(*map, 2, "Secondary").get());
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(SecondView(*map), second);
  EXPECT_FALSE(gps->OpenSplitMap(0.5, 3));

  // The host clamps the fraction.
  EXPECT_TRUE(gps->OpenSplitMap(0.0, 1));
  EXPECT_DOUBLE_EQ(map->split_fraction(), 0.01);
  EXPECT_TRUE(gps->OpenSplitMap(1.5, 1));
  EXPECT_DOUBLE_EQ(map->split_fraction(), 0.75);

  // Close when not split clears the flag and answers false.
  map->set_split(false, NAN);
  EXPECT_FALSE(gps->CloseSplitMap());
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 0);
  EXPECT_TRUE(gps->OpenSplitMap(0.5, 1));
  EXPECT_TRUE(gps->CloseSplitMap());
  EXPECT_FALSE(map->split());
  EXPECT_EQ(SecondView(*map), 0);
}

TEST_F(SplitMap, RelativeMagnificationZeroLeavesTheSecondaryView) {
  ASSERT_EQ(RegWriteDword(kSettingsKey, "Prefs", "AutoSplitMapRelativeMag", 0), 0);
  gps->LoadGpsSettings();
  gps->State().AutoSplitMapSupport = 1;
  map->primary().magnification = 16;
  map->view("Secondary").magnification = 7;
  EXPECT_TRUE(gps->OpenSplitMap(0.5, 1));
  EXPECT_EQ(map->find_view("Secondary")->magnification, 7) << "no message 46";
  EXPECT_EQ(gps->SplitMapZoomCount(), 0);
}

TEST_F(SplitMap, NotificationTwentyFiveBindsTheSecondaryViewOfEitherSetKind) {
  ASSERT_TRUE(gps->OpenSplitMap(0.5, 1));
  plat::ComPtr<IUnknown> first = SetView(*map, 1, "Secondary");
  Sink().Notify(25, first.get());
  EXPECT_TRUE(gps->MapObjectView().IsBound());
  EXPECT_EQ(gps->MapObjectView().View(), first.get());
  EXPECT_TRUE(gps->MapObjectView().IsKindSet());

  ASSERT_TRUE(gps->OpenSplitMap(0.5, 2));
  plat::ComPtr<IUnknown> second = SetView(*map, 2, "Secondary");
  Sink().Notify(25, second.get());
  EXPECT_TRUE(gps->MapObjectView().IsBound()) << "found through the second set's window";
  EXPECT_EQ(gps->MapObjectView().View(), second.get());
  EXPECT_FALSE(gps->MapObjectView().IsKindSet());

  // Another view, or none: the binding is dropped.
  Sink().Notify(25, SetView(*map, 1, "Primary").get());
  EXPECT_FALSE(gps->MapObjectView().IsBound());
  Sink().Notify(25, second.get());
  EXPECT_TRUE(gps->MapObjectView().IsBound());
  Sink().Notify(25, nullptr);
  EXPECT_FALSE(gps->MapObjectView().IsBound());
}

TEST_F(SplitMap, TheSecondaryViewIsBoundForTrackingWhileTheSplitIsOpen) {
  EXPECT_FALSE(gps->SecondaryView().IsBound());
  ASSERT_TRUE(gps->OpenSplitMap(0.5, 1));
  EXPECT_TRUE(gps->SecondaryView().IsBound());
  EXPECT_EQ(gps->SecondaryView().View(), SetView(*map, 1, "Secondary").get());
  EXPECT_TRUE(gps->SecondaryView().IsKindSet());
  // The other set kind's own Secondary view.
  ASSERT_TRUE(gps->OpenSplitMap(0.5, 2));
  EXPECT_EQ(gps->SecondaryView().View(), SetView(*map, 2, "Secondary").get());
  EXPECT_FALSE(gps->SecondaryView().IsKindSet());
  EXPECT_TRUE(gps->CloseSplitMap());
  EXPECT_FALSE(gps->SecondaryView().IsBound());
  // Disconnect lets it go too.
  ASSERT_TRUE(gps->OpenSplitMap(0.5, 1));
  gps->Disconnect();
  EXPECT_FALSE(gps->SecondaryView().IsBound());
}

TEST_F(SplitMap, TrackingFollowsTheViewThatShowsMore) {
  gps->BindPrimaryView();
  ASSERT_TRUE(gps->MapObjectView().IsBound());
  map->primary().magnification = 16;
  // Without a split: the Primary view.
  EXPECT_EQ(gps->ChooseTrackingView(), &gps->MapObjectView());
  // The Secondary view three levels up wins.
  ASSERT_TRUE(gps->OpenSplitMap(0.5, 1));
  ASSERT_EQ(map->find_view("Secondary")->magnification, 19);
  EXPECT_EQ(gps->ChooseTrackingView(), &gps->SecondaryView());
  // A lower level loses; on equal levels the scale decides, the Primary view winning a tie.
  map->view("Secondary").magnification = 12;
  EXPECT_EQ(gps->ChooseTrackingView(), &gps->MapObjectView());
  map->view("Secondary").magnification = 16;
  EXPECT_EQ(gps->ChooseTrackingView(), &gps->MapObjectView());
  EXPECT_TRUE(gps->CloseSplitMap());
  map->view("Secondary").magnification = 25;
  EXPECT_EQ(gps->ChooseTrackingView(), &gps->MapObjectView());
}

TEST_F(SplitMap, ComponentMessagesThreeAndFive) {
  gps->State().AutoSplitMapMode = 2;
  VARIANT on{};
  on.vt = VT_BOOL;
  on.boolVal = VARIANT_TRUE;
  VARIANT empty{};
  VARIANT result{};
  gps->GPS_Component_Message(5, on, empty, &result);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 1);
  gps->GPS_Component_Message(5, empty, empty, &result);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 0);
  gps->GPS_Component_Message(3, empty, empty, &result);
  EXPECT_EQ(gps->State().AutoSplitMapDisplayed, 1);
}

// The map's own notifications (20, 21, 25, 33: what the host sends every connected component) reach
// the object, as does 19; the map window's events drive the sink, the binding and the zoom of the
// Secondary view. (A real host's process-wide class factories would outlive the object count these
// tests check; the host's side of the notifications is tested with the host.)
class SplitMapNotified : public SplitMap {
 protected:
  void SetUp() override {
    SplitMap::SetUp();
    map->on_notification = [this](LONG id, IUnknown* data) {
      heard.push_back(id);
      Sink().Notify(id, data);
    };
  }
  void TearDown() override {
    map->on_notification = nullptr;
    SplitMap::TearDown();
  }
  bool Heard(LONG id) const { return std::find(heard.begin(), heard.end(), id) != heard.end(); }
  std::vector<LONG> heard;
};

TEST_F(SplitMapNotified, TheMapsNotificationsDriveTheSinkAndTheSplit) {
  host::map::MapModel& map = *this->map;
  host::map::MapWindowFace* window = map.panes().map_window();
  map.change_magnification(-1, 16, true);
  EXPECT_EQ(window->advise_count(), 0u) << "nothing is walked before the map-pane set exists";
  Sink().Notify(19, nullptr);
  EXPECT_EQ(window->advise_count(), 1u);
  EXPECT_TRUE(gps->MapObjectView().IsBound()) << "bound to the Primary view";
  EXPECT_EQ(gps->MapObjectView().View(), SetView(map, 1, "Primary").get());

  // A window that comes and goes is advised and unadvised.
  host::map::MapWindowFace* added = map.panes().add_window();
  plat::ComPtr<IUnknown> keep(added->unknown());
  EXPECT_EQ(added->advise_count(), 1u);
  EXPECT_TRUE(map.panes().remove_window(added->unknown()));
  EXPECT_EQ(added->advise_count(), 0u);
  EXPECT_TRUE(Heard(20));
  EXPECT_TRUE(Heard(21));

  // The split: notification 25 binds the Secondary view; a magnification change of the primary view
  // brings the Secondary view along at the relative magnification.
  gps->State().AutoSplitMapSupport = 1;
  gps->State().AutoSplitMapMode = 2;
  ASSERT_EQ(gps->StartSplitMap(), S_OK);
  EXPECT_TRUE(map.split());
  EXPECT_TRUE(Heard(25));
  EXPECT_EQ(gps->MapObjectView().View(), SetView(map, 1, "Secondary").get());
  EXPECT_EQ(map.find_view("Secondary")->magnification, 19);
  const int32_t zooms = gps->SplitMapZoomCount();
  map.change_magnification(-1, 10, true);
  EXPECT_TRUE(Heard(33));
  EXPECT_GE(gps->SplitMapZoomCount(), zooms + 2) << "the window's event and notification 33";
  EXPECT_EQ(map.find_view("Secondary")->magnification, 13);
  map.change_centre(-1, 0x80004000, 0x80004000, true);
  EXPECT_EQ(map.find_view("Secondary")->magnification, 13);

  ASSERT_EQ(gps->StopSplitMap(), S_OK);
  EXPECT_FALSE(map.split());
  gps->Disconnect();
  EXPECT_EQ(window->advise_count(), 0u) << "Disconnect leaves no advise";
  EXPECT_FALSE(gps->MapObjectView().IsBound()) << "nor a bound view";
  Connect();
}

}  // namespace
}  // namespace gps::component::testing
