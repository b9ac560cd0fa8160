// CGpsEventSink against the map-pane tree of the host's map model, and the object's answer to a
// map-window event.
#include "system_fixture.h"

#include <host/map/map_model.h>
#include <host/map/map_panes.h>

namespace gps::component::testing {
namespace {

// Checks how CGpsEventSink subscribes to map windows and passes their events on. Attach names the
// framework and the callback but advises nothing by itself; AttachToNewSet then finds the map
// panes and advises on their windows, AddWindow and RemoveWindow adjust the set, and Detach ends
// it. Events run from a window, or from the map model through its map window, to the sink and on
// to the callback. The fixture owns the model and destroys it before the base cleanup, so a sink
// must be detached or gone when the test body ends.
class MapWindowSink : public GpsSystemTest {
 protected:
  void TearDown() override {
    map.reset();
    GpsSystemTest::TearDown();
  }
  IUnknown* Framework() const { return map->map_panes(); }
  host::map::MapPanes& Panes() const { return map->panes(); }
  std::unique_ptr<host::map::MapModel> map = std::make_unique<host::map::MapModel>();
};

// Records what the sink relays.
struct Callback : IGpsMapWindowCallback {
  // Null flags are recorded as no magnification change. The source is kept as a bare pointer
  // without a reference, so it serves for comparison only.
  void OnMapWindowEvent(IUnknown* source, LONG code, BYTE* flags) override {
    sources.push_back(source);
    codes.push_back(code);
    magnification.push_back(flags && (*flags & kGpsEventMagnificationChanged));
  }
  std::vector<IUnknown*> sources;
  std::vector<LONG> codes;
  std::vector<bool> magnification;
};

TEST_F(MapWindowSink, AttachWalksOnlyOnceAttached) {
  host::map::MapWindowFace* second = Panes().add_window();
  CGpsEventSink sink;
  Callback cb;
  sink.Attach(Framework(), nullptr, &cb);
  EXPECT_FALSE(sink.IsAttached());
  EXPECT_EQ(sink.AdvisedCount(), 0u);
  EXPECT_EQ(second->advise_count(), 0u);

  sink.AttachToNewSet();
  EXPECT_TRUE(sink.IsAttached());
  // Two windows: the panes' own map window and the one added above. The windows' own counts
  // confirm that the sink's number stands for real advises.
  EXPECT_EQ(sink.AdvisedCount(), 2u);
  EXPECT_EQ(second->advise_count(), 1u);
  EXPECT_EQ(Panes().map_window()->advise_count(), 1u);
  sink.AttachToNewSet();  // each window once
  // Attaching again to the same framework keeps the subscriptions as they are, neither dropped nor
  // doubled.
  sink.Attach(Framework(), nullptr, &cb);
  EXPECT_EQ(sink.AdvisedCount(), 2u);
  EXPECT_EQ(second->advise_count(), 1u);

  host::map::MapWindowFace* third = Panes().add_window();
  sink.AddWindow(third->unknown());
  // The repeated window and the null one add nothing, so the count goes from 2 to 3 and stops
  // there.
  sink.AddWindow(third->unknown());
  sink.AddWindow(nullptr);
  EXPECT_EQ(third->advise_count(), 1u);
  EXPECT_EQ(sink.AdvisedCount(), 3u);
  sink.RemoveWindow(third->unknown());
  EXPECT_EQ(third->advise_count(), 0u);
  EXPECT_EQ(sink.AdvisedCount(), 2u);

  second->view_changed("Primary", true);
  second->view_changed("Primary", false);
  second->view_changed("Secondary", true);  // not one of the map's views yet
  // Two of the three changes arrive, so entries 2 and 3 further down belong to the model's
  // changes.
  ASSERT_EQ(cb.sources.size(), 2u);
  EXPECT_EQ(cb.sources[0], second->unknown());
  EXPECT_EQ(cb.codes[0], host::map::kMapViewChanged);
  EXPECT_EQ(cb.magnification, (std::vector<bool>{true, false}));
  // The model's own changes reach the sink through the map window.
  map->change_magnification(-1, 12, true);
  map->change_centre(-1, 0x80001000, 0x80001000, true);
  ASSERT_EQ(cb.sources.size(), 4u);
  EXPECT_EQ(cb.sources[2], Panes().map_window()->unknown());
  EXPECT_EQ(cb.magnification, (std::vector<bool>{true, false, true, false}));

  // Must take back the advises still held, on second and on the map window. The two changes fired
  // afterwards leave the callback at 4 events.
  sink.Detach();
  EXPECT_EQ(sink.AdvisedCount(), 0u);
  EXPECT_EQ(second->advise_count(), 0u);
  EXPECT_EQ(third->advise_count(), 0u);
  EXPECT_EQ(Panes().map_window()->advise_count(), 0u);
  second->view_changed("Primary", true);
  map->change_magnification(-1, 14, true);
  EXPECT_EQ(cb.sources.size(), 4u);
}

// A framework that is not the map panes itself: they are found among its components.
class ComponentListFramework : public plat::ComObjectRoot, public IQuorvelFramework_ComponentList {
 public:
  QV_COM_MAP_BEGIN(ComponentListFramework)
  QV_COM_ENTRY(IID_IQuorvelFramework_ComponentList, IQuorvelFramework_ComponentList)
  QV_COM_MAP_END()
  HRESULT GetCount(SHORT* count) override {
    *count = static_cast<SHORT>(components.size());
    return S_OK;
  }
  // Hands out a counted reference that the caller has to release. Indexes start at 0 and cookies
  // at 1, so item 0 carries cookie 1.
  HRESULT GetItem(SHORT index, IUnknown** component, SHORT* cookie) override {
    *component = components[static_cast<size_t>(index)].get();
    (*component)->AddRef();
    *cookie = static_cast<SHORT>(index + 1);
    return S_OK;
  }
  HRESULT GetComponent(SHORT, IUnknown**) override { return E_NOTIMPL; }
  std::vector<plat::ComPtr<IUnknown>> components;
};

TEST_F(MapWindowSink, MapPanesFoundAmongTheComponents) {
  plat::ComObject<ComponentListFramework>* framework = nullptr;
  ASSERT_EQ(plat::CreateObject(&framework), S_OK);
  plat::ComObject<ComponentListFramework>* other = nullptr;
  ASSERT_EQ(plat::CreateObject(&other), S_OK);
  // The first component offers no map panes, so the search has to go past it to reach them at
  // index 1.
  framework->components.emplace_back(static_cast<IQuorvelFramework_ComponentList*>(other));
  framework->components.emplace_back(Framework());
  {
    // The inner scope ends the sink while the framework and the panes are still alive. A null
    // callback does not keep it from advising.
    CGpsEventSink sink;
    sink.Attach(static_cast<IQuorvelFramework_ComponentList*>(framework), nullptr, nullptr);
    sink.AttachToNewSet();
    EXPECT_EQ(sink.AdvisedCount(), 1u);
  }
  // Drops the list's pointers to other and the panes before the references held by the test are
  // given up.
  framework->components.clear();
  framework->Release();
  other->Release();
}

TEST_F(MapWindowSink, NotifyRefusesTheExcludedSource) {
  CGpsEventSink sink;
  Callback cb;
  sink.Attach(Framework(), nullptr, &cb);
  BYTE flags = kGpsEventMagnificationChanged;
  // Attach got null as its second argument, and a null source is refused without reaching the
  // callback. The framework pointer as source passes and is recorded once.
  EXPECT_EQ(sink.Notify(nullptr, 1, &flags), E_FAIL);
  EXPECT_TRUE(cb.sources.empty());
  EXPECT_EQ(sink.Notify(Framework(), 1, &flags), S_OK);
  EXPECT_EQ(cb.sources.size(), 1u);
  plat::ComPtr<IUnknown> asked;
  EXPECT_EQ(sink.QueryInterface(IID_IQuorvelFramework_GpsEventSink, asked.put_void()), S_OK);
  EXPECT_EQ(sink.QueryInterface(IID_IQuorvelFramework_MapPane, asked.put_void()), E_NOINTERFACE);
  sink.Detach();
}

TEST_F(MapWindowSink, ObjectReappliesTheSplitZoomOnMagnification) {
  Holder gps;
  CGpsEventSink& sink = gps->EventSink();
  // The object is the callback of its own sink, so relayed events end in its OnMapWindowEvent.
  sink.Attach(Framework(), nullptr, gps.p);
  sink.AttachToNewSet();
  host::map::MapWindowFace* window = Panes().add_window();
  sink.AddWindow(window->unknown());
  window->view_changed("Primary", true);
  map->change_magnification(-1, 12, true);
  EXPECT_EQ(gps->SplitMapZoomCount(), 0) << "the split map is not displayed";
  // The zoom is reapplied only when the split map is displayed and the magnification bit is set.
  // The next two events lack the bit and leave the count at 0; the window's change then makes it 1
  // and the model's change to 13 makes it 2.
  gps->State().AutoSplitMapDisplayed = 1;
  window->view_changed("Primary", false);
  map->change_centre(-1, 0x80001000, 0x80001000, true);
  EXPECT_EQ(gps->SplitMapZoomCount(), 0);
  window->view_changed("Primary", true);
  EXPECT_EQ(gps->SplitMapZoomCount(), 1);
  map->change_magnification(-1, 13, true);
  EXPECT_EQ(gps->SplitMapZoomCount(), 2);
  // Null flags count as no magnification change, so the count stays at 2.
  gps->OnMapWindowEvent(nullptr, 1, nullptr);
  EXPECT_EQ(gps->SplitMapZoomCount(), 2);
  // Destroying the object detaches its sink: no advise stays on any window.
  gps.p->Release();
  // The reference is already given up, so the pointer is cleared to keep the holder from releasing
  // it again. The sink reference must not be used from here on either.
  gps.p = nullptr;
  EXPECT_EQ(window->advise_count(), 0u);
  EXPECT_EQ(Panes().map_window()->advise_count(), 0u);
}

}  // namespace
}  // namespace gps::component::testing
