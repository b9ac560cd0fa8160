// The map-layer client and the MapTag layer against the host's map: creating, attaching, taking down
// and recreating layers, the layer events, and the user's selection.
#include <toolkit/map/map_layer_client.h>
#include <toolkit/map/map_tag.h>
#include <toolkit/map/map_tag_layer.h>

#include "map_fixture.h"

namespace {

using host::testing::RefCount;
using toolkit::CMapObjectRef;
using toolkit::CMapTagLayer;

// Too large for a LONG, hence the casts at the calls. Offsets such as kC + 900000 are added while
// still unsigned, which avoids signed overflow.
constexpr uint32_t kC = 0x80000000u;
constexpr GUID kOtherKind = {0x1234, 0x5678, 0x9ABC, {1, 2, 3, 4, 5, 6, 7, 8}};

// Keeps the calls in order as text, with separate wording for a null layer, so a test can compare
// the whole sequence.
struct RecordingOwner : toolkit::MapLayerOwnerCallbacks {
  void OnLayerAttached(IUnknown* layer) override { calls.push_back(layer ? "attached" : "attached null"); }
  void OnLayerDetached(IUnknown*) override { calls.push_back("detached"); }
  void OnLayerNotified(LONG value) override { calls.push_back("notified " + std::to_string(value)); }
  std::vector<std::string> calls;
};

// Counts the client's own hooks, which need not match the owner's calls: another layer's detach
// reaches the owner but not OnDetach.
struct CountingClient : toolkit::CMapLayerClient {
  void OnAttach() override { ++attaches; }
  void OnDetach() override { ++detaches; }
  int attaches = 0;
  int detaches = 0;
};

// Matches a whole entry anywhere in the log, so it proves presence and not order.
bool logged(const std::vector<host::map::MapCall>& log, const std::string& text) {
  for (const auto& c : log)
    if (c.text == text) return true;
  return false;
}

TEST_F(MapToolkitTest, CreateLayerAttachesTheClientAndTheOwnerHearsIt) {
  RecordingOwner owner;
  CountingClient client;
  client.SetOwner(&owner);
  client.CreateLayer(kOtherKind);
  ASSERT_NE(client.layer(), nullptr);
  EXPECT_EQ(map_.layers_on_map(), std::vector<int32_t>{1});
  EXPECT_TRUE(map_.container(1)->sink);
  EXPECT_EQ(client.attaches, 1);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"attached"});
  EXPECT_TRUE(logged(map_.display_log(), "LayersNotify(10, 0)"));
  // The layer: the map's reference and the client's.
  EXPECT_EQ(RefCount(client.layer()), 2u);
}

struct DestroyCase {
  const char* what;
  bool manager;
  bool notify_fails;
  bool redraw;
};

// With no manager, or one whose notification fails, the display gets a Redraw(0); a manager that
// accepts makes that unnecessary. Each case builds its own host, so container numbers restart and
// the messages are those of c1 every time.
TEST_F(MapToolkitTest, DestroyLayerRedrawsOnlyWhenTheManagerIsMissingOrFails) {
  const DestroyCase cases[] = {{"no manager", false, false, true},
                               {"a manager that accepts", true, false, false},
                               {"a manager that fails", true, true, true}};
  for (const DestroyCase& c : cases) {
    SCOPED_TRACE(c.what);
    host::Host host;
    toolkit::BindGlobalHostServices(host.framework_unknown());
    if (!c.manager) host.framework().provide_service(IID_IQuorvelFramework_MapLayers, nullptr);
    host.map().faults.notify_destroyed = c.notify_fails;
    {
      toolkit::CMapLayerClient client;
      client.CreateLayer(kOtherKind);
      ASSERT_NE(client.layer(), nullptr);
      // Drops the entries from creation, so the exact list below holds the teardown alone: message
      // 16, then DetachSink.
      host.map().clear_logs();
      client.DestroyLayer();
      EXPECT_EQ(client.layer(), nullptr);
      EXPECT_TRUE(host.map().layers_on_map().empty());
      EXPECT_EQ(host.map().live_containers(), 0);
      EXPECT_EQ(logged(host.map().display_log(), "Redraw(0)"), c.redraw);
      EXPECT_EQ(texts(host.map().message_log()), (std::vector<std::string>{"c1 16 0", "c1 DetachSink"}));
    }
    toolkit::ReleaseGlobalHostServices();
  }
}

// Event 1 attaches, 2 detaches, 3 passes its value on and 7 does nothing. A repeated attach of the
// held layer adds no second reference. Three attaches are counted (null, a and a again) but one
// detach, as b was not the layer held; the owner hears both detaches.
TEST_F(MapToolkitTest, LayerEventsByTable) {
  RecordingOwner owner;
  CountingClient client;
  client.SetOwner(&owner);
  plat::ComPtr<IUnknown> a, b;
  ASSERT_EQ(toolkit::MapAnnotationService()->CreateObject(a.put(), nullptr), S_OK);
  ASSERT_EQ(toolkit::MapAnnotationService()->CreateObject(b.put(), nullptr), S_OK);
  const ULONG a_refs = RefCount(a.get());

  client.OnLayerEvent(nullptr, 1, 0);  // holds none, still OnAttach and the owner
  EXPECT_EQ(client.layer(), nullptr);
  client.OnLayerEvent(a.get(), 1, 0);
  EXPECT_EQ(client.layer(), a.get());
  EXPECT_EQ(RefCount(a.get()), a_refs + 1);
  client.OnLayerEvent(a.get(), 1, 0);  // the same layer again: still one reference
  EXPECT_EQ(RefCount(a.get()), a_refs + 1);
  client.OnLayerEvent(b.get(), 2, 0);  // another layer's detach: the owner only
  EXPECT_EQ(client.layer(), a.get());
  client.OnLayerEvent(a.get(), 3, 42);
  client.OnLayerEvent(a.get(), 7, 0);
  client.OnLayerEvent(a.get(), 2, 0);
  EXPECT_EQ(client.layer(), nullptr);
  EXPECT_EQ(RefCount(a.get()), a_refs);
  EXPECT_EQ(client.attaches, 3);
  EXPECT_EQ(client.detaches, 1);
  const std::vector<std::string> expected = {"attached null", "attached", "attached", "detached", "notified 42",
                                             "detached"};
  EXPECT_EQ(owner.calls, expected);
  // Both answer 0: the client does not count references, so its lifetime is that of the local
  // variable.
  EXPECT_EQ(client.AddRef(), 0u);
  EXPECT_EQ(client.Release(), 0u);
}

// The host sends event 2 back while DestroyLayer is still detaching. Three references, the map's,
// the client's and ours, must fall to one; releasing in both the event and the destroy would take
// ours as well. The owner hears a single detach.
TEST_F(MapToolkitTest, AnEventTwoInsideDetachSinkReleasesTheLayerOnce) {
  map_.faults.event2_in_detach = true;
  RecordingOwner owner;
  toolkit::CMapLayerClient client;
  client.SetOwner(&owner);
  client.CreateLayer(kOtherKind);
  plat::ComPtr<IUnknown> mine(client.layer());
  EXPECT_EQ(RefCount(mine.get()), 3u);
  client.DestroyLayer();
  EXPECT_EQ(client.layer(), nullptr);
  EXPECT_EQ(RefCount(mine.get()), 1u);  // only ours is left
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"attached", "detached"}));
}

// Here the host ends the layer and DestroyLayer is not called. No container stays alive, so the
// client has given up its reference on the event.
TEST_F(MapToolkitTest, TheHostDroppingALayerTellsTheClientWhichLetsItGo) {
  RecordingOwner owner;
  CountingClient client;
  client.SetOwner(&owner);
  client.CreateLayer(kOtherKind);
  EXPECT_TRUE(map_.notify_layer(1, 77));
  map_.drop_layer(1, true);
  EXPECT_EQ(client.layer(), nullptr);
  EXPECT_EQ(client.detaches, 1);
  EXPECT_EQ(map_.live_containers(), 0);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"attached", "notified 77", "detached"}));
}

// The tags object is container 1, the one the layer shows. The two containers alive after two
// Recreate calls are that object and the current layer.
TEST_F(MapToolkitTest, RecreateTwiceLeavesOneMapTagLayerShowingTheAnnotationObject) {
  CMapObjectRef tags;
  tags.Create();
  CMapTagLayer layer;
  layer.Recreate(tags);
  layer.Recreate(tags);
  ASSERT_EQ(map_.layers_on_map().size(), 1u);
  const host::map::Container* c = map_.container(map_.layers_on_map()[0]);
  EXPECT_TRUE(c->is_tag_layer());
  EXPECT_EQ(c->shows, std::vector<int32_t>{1});
  EXPECT_EQ(c->mode, 2);
  EXPECT_TRUE(c->sink);
  EXPECT_EQ(map_.live_containers(), 2);  // the first layer is gone
  const std::string n = "c" + std::to_string(c->number);
  const std::vector<std::string> attach = {n + " AttachSink", n + " 13 {1, 2}", n + " 13 {2, {2, {c1, 1}}}"};
  // texts returns a vector by value; binding it once keeps it alive and makes both iterators below
  // come from the same vector.
  const auto& log = texts(map_.message_log());
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), attach);
  EXPECT_EQ(layer.annotation_object(), tags.handle());
}

// Leaving the scope without DestroyLayer must still take the layer off the map, or the host would
// keep a sink that points at a dead client.
TEST_F(MapToolkitTest, AClientDestroyedWithALayerLeavesTheHostWithoutItsPointer) {
  CMapObjectRef tags;
  tags.Create();
  {
    CMapTagLayer layer;
    layer.Recreate(tags);
    ASSERT_EQ(map_.layers_on_map().size(), 1u);
  }
  EXPECT_TRUE(map_.layers_on_map().empty());
  EXPECT_EQ(map_.live_containers(), 1);  // only the annotation object
  EXPECT_EQ(RefCount(tags.handle()), 3u);
}

// The 1 given to user_select is the tags object's number, not the layer's; the layer then reports
// what was selected there. Counting and deleting must each release the selection they fetch, which
// live_selections checks.
TEST_F(MapToolkitTest, SelectedMapTagsAreCountedAndDeleted) {
  CMapObjectRef tags;
  tags.Create();
  CMapTagLayer layer;
  toolkit::MapTagRecord a = tags.AddTagObject(LONG(kC), LONG(kC), "a", nullptr);
  toolkit::MapTagRecord b = tags.AddTagObject(LONG(kC + 100), LONG(kC + 100), "b", nullptr);
  toolkit::MapTagRecord c = tags.AddTagObject(LONG(kC + 900000), LONG(kC), "c", nullptr);
  // Without a layer nothing is asked.
  EXPECT_EQ(layer.GetSelectedCount(), 0);
  layer.Recreate(tags);
  // Nothing selected: neither call sends 22 or 18 nor releases anything.
  map_.clear_logs();
  EXPECT_EQ(layer.GetSelectedCount(), 0);
  layer.DeleteSelected();
  const std::string n = "c" + std::to_string(map_.layers_on_map()[0]);
  EXPECT_EQ(texts(map_.message_log()), (std::vector<std::string>{n + " 37 -> none", n + " 37 -> none"}));

  EXPECT_EQ(map_.user_select(1, a.id1, a.id2, true), 1);
  EXPECT_EQ(map_.user_select(1, b.id1, b.id2, true), 1);
  EXPECT_EQ(layer.GetSelectedCount(), 2);
  EXPECT_EQ(map_.live_selections(), 0);  // released
  layer.DeleteSelected();
  EXPECT_EQ(map_.live_selections(), 0);
  EXPECT_FALSE(tags.ObjectExists(LONG(a.id1), LONG(a.id2)));
  EXPECT_FALSE(tags.ObjectExists(LONG(b.id1), LONG(b.id2)));
  EXPECT_TRUE(tags.ObjectExists(LONG(c.id1), LONG(c.id2)));
  // A selection by rectangle.
  EXPECT_EQ(map_.user_select_rect({kC - 10, kC + 899990, kC + 10, kC + 900010}), 1);
  // Only c is left to be found. The rectangle gives the range of the second coordinate first: c's
  // kC lies between kC - 10 and kC + 10, and its kC + 900000 between kC + 899990 and kC + 900010.
  EXPECT_EQ(layer.GetSelectedCount(), 1);
}

// A failed factory leaves no layer. When only the attach fails the layer is kept, so DestroyLayer
// can still take it down and no container stays alive.
TEST_F(MapToolkitTest, AFailingFactoryOrAttachLeavesTheClientConsistent) {
  map_.faults.create_layer = true;
  toolkit::CMapLayerClient client;
  client.CreateLayer(kOtherKind);
  EXPECT_EQ(client.layer(), nullptr);
  map_.faults.create_layer = false;
  map_.faults.attach_sink = true;
  client.CreateLayer(kOtherKind);
  ASSERT_NE(client.layer(), nullptr);  // held, though not attached
  EXPECT_FALSE(map_.container(1)->sink);
  client.DestroyLayer();
  EXPECT_EQ(map_.live_containers(), 0);
}

}  // namespace
