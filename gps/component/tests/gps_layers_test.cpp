// The GPS layers against the host's map: creation with the style, attach and detach, pick mode and
// the selection, averaging across the 180th meridian, delete, rename, undo and redo with their state
// events, Clear All and the copy to a draw layer.
#include <gps/component/gps_layers.h>

#include "gps_map_fixture.h"

#include <cmath>

namespace {

using gps::component::CGpsAveragingLayer;
using gps::component::CGpsLayer;
using gps::component::GpsObjectId;

// Drives CGpsAveragingLayer through a test map and checks its objects, selection and undo state
// along with the events it raises. Points go in directly through the layer's object, while clicks
// and the pick tool go through the map and come back as callbacks. RecordingEvents turns those
// callbacks into strings in one ordered list, and take() empties it, so an expectation covers what
// happened since the previous take(). Clicks outside pick mode select nothing, so tests that need
// a selection switch the tool on first.
struct RecordingEvents : gps::component::IGpsPointLayerEvents {
  void OnPickStarted() override { calls.push_back("PickStarted"); }
  void OnPickEnded() override { calls.push_back("PickEnded"); }
  // The count is read from the layer during the callback, so the string shows the selection after
  // the change, and the layer pointer must already be set.
  void OnSelectionChanged() override { calls.push_back("Selection " + std::to_string(layer->SelectedCount())); }
  void OnUndoStateChanged(bool flag) override { calls.push_back(std::string("Undo ") + (flag ? "1" : "0")); }
  void OnRedoStateChanged(bool flag) override { calls.push_back(std::string("Redo ") + (flag ? "1" : "0")); }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
  CGpsAveragingLayer* layer = nullptr;
  std::vector<std::string> calls;
};

// Packed coordinates have 8388608 units per degree, offset by 256 degrees: -180 gives 76 * 8388608
// = 0x26000000, and +180 still fits in 32 unsigned bits.
uint32_t PackLon(double lon) { return static_cast<uint32_t>(std::llround((lon + 256.0) * 8388608.0)); }
// Latitude is subtracted, so packed y grows southwards: 2 degrees north gives 254 * 8388608 =
// 0x7F000000.
uint32_t PackLat(double lat) { return static_cast<uint32_t>(std::llround((256.0 - lat) * 8388608.0)); }

class GpsLayersTest : public GpsMapTest {
 protected:
  GpsLayersTest() {
    // Set before the events are connected, because OnSelectionChanged dereferences it.
    events_.layer = &layer_;
    layer_.SetEvents(&events_);
    layer_.Create();
  }
  GpsObjectId point(double lat, double lon, double elevation, const char* label = nullptr) {
    // Callers pass latitude first, but the point value takes x first, so longitude leads here.
    return layer_.Ref().AddPoint(QvPointValue{PackLon(lon), PackLat(lat), elevation}, nullptr, label, 0x08820819u,
                                 0x08820812u, false);
  }
  // The map must accept the click even when the layer ignores it. The fixed 1 is the layer made by
  // the fixture's constructor.
  void click(GpsObjectId id) { EXPECT_TRUE(map_.click_layer_object(1, id.id1, id.id2)); }
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (const auto& o : container(1).objects) out.push_back(o.labels[0].value_or(o.labels[1].value_or("-")));
    return out;
  }

  CGpsAveragingLayer layer_;
  RecordingEvents events_;
};

TEST_F(GpsLayersTest, CreatedWithTheGpsKindAndStyleAndDetachedByRemove) {
  ASSERT_TRUE(layer_.IsAttached());
  EXPECT_EQ(container(1).style, 0x14000001);
  EXPECT_TRUE(IsEqualGUID(container(1).layer_kind, gps::component::kGpsLayerKind));
  EXPECT_EQ(layer_.Ref().LayerId(), container(1).word);
  layer_.Remove();
  EXPECT_FALSE(layer_.IsAttached());
  EXPECT_TRUE(map_.layers_on_map().empty());
  layer_.Create();
  EXPECT_TRUE(layer_.IsAttached());
  // Creating again after Remove yields a new map layer, 2, so helpers fixed on layer 1 would not
  // reach it.
  EXPECT_EQ(map_.layers_on_map(), std::vector<int32_t>{2});
  CGpsLayer trail;
  trail.Create();
  EXPECT_EQ(map_.layers_on_map(), (std::vector<int32_t>{2, 3}));
}

TEST_F(GpsLayersTest, PickModeClicksAndTheSelectionEvents) {
  const GpsObjectId a = point(1, 2, 10), b = point(3, 4, 20);
  click(a);  // not in pick mode: nothing
  EXPECT_TRUE(events_.take().empty());
  ASSERT_TRUE(map_.set_pick_tool(1, true));
  map_.set_pick_tool(1, true);  // already on: nothing
  click(a);
  click(b);
  click(a);  // toggles off
  EXPECT_EQ(events_.take(), (std::vector<std::string>{"PickStarted", "Selection 1", "Selection 2", "Selection 1"}));
  map_.set_pick_tool(1, false);
  layer_.PickModeOff();  // already off: nothing
  EXPECT_EQ(events_.take(), std::vector<std::string>{"PickEnded"});
  ASSERT_EQ(layer_.Selection(), std::vector<GpsObjectId>{b});  // kept after pick mode
  const auto* record = layer_.SelectedPoint(0);
  ASSERT_NE(record, nullptr);
  // PackLon(4) is 0x82000000, with the top bit set, so the comparison is made on unsigned values.
  EXPECT_EQ(static_cast<uint32_t>(record->packedX), PackLon(4));
  EXPECT_EQ(static_cast<uint32_t>(record->packedY), PackLat(3));
  EXPECT_EQ(record->elevation, 20.0);
  EXPECT_EQ(static_cast<uint32_t>(record->typeCodeA), 0x08820812u);  // attribute 21: the first word of 47
  EXPECT_EQ(layer_.SelectedPoint(1), nullptr);
  EXPECT_EQ(layer_.SelectedPoint(-1), nullptr);
}

TEST_F(GpsLayersTest, AverageAcrossTheAntimeridianUndoAndRedo) {
  const GpsObjectId a = point(10, 179.9, 100), b = point(20, -179.9, 200);
  map_.set_pick_tool(1, true);
  click(a);
  EXPECT_FALSE(layer_.AverageSelected());  // one point: nothing
  click(b);
  // Drops the pick and selection events, so the next check shows that averaging raises nothing but
  // the undo change.
  events_.take();
  double lat = 0, lon = 0, elevation = 0;
  ASSERT_TRUE(layer_.SelectedMean(&lat, &lon, &elevation));
  EXPECT_NEAR(lat, 15.0, 1e-6);
  // Either sign names the same meridian. A plain mean of 179.9 and -179.9 would be 0, on the wrong
  // side of the world.
  EXPECT_NEAR(std::fabs(lon), 180.0, 1e-6);
  EXPECT_EQ(elevation, 150.0);
  ASSERT_TRUE(layer_.AverageSelected());
  EXPECT_EQ(events_.take(), std::vector<std::string>{"Undo 1"});
  const auto& avg = container(1).objects.back();
  EXPECT_EQ(*avg.labels[0], "GPS Average");
  EXPECT_EQ(avg.point->x, 0x26000000u);  // -180, the world's west edge: the same meridian as +180
  EXPECT_EQ(layer_.AveragedCount(), 1);
  char tip[40];
  layer_.Ref().GetUndoTip(tip, sizeof tip);
  EXPECT_STREQ(tip, "average");
  layer_.Undo();
  EXPECT_EQ(layer_.AveragedCount(), 0);
  EXPECT_EQ(events_.take(), (std::vector<std::string>{"Undo 0", "Redo 1"}));
  layer_.Redo();
  EXPECT_EQ(layer_.AveragedCount(), 1);
  EXPECT_EQ(events_.take(), (std::vector<std::string>{"Undo 1", "Redo 0"}));
}

TEST_F(GpsLayersTest, DeleteAndRenameAreUndoable) {
  const GpsObjectId a = point(1, 1, 0, "a"), b = point(2, 2, 0, "b");
  point(3, 3, 0, "c");
  map_.set_pick_tool(1, true);
  click(a);
  click(b);
  EXPECT_FALSE(layer_.RenameSelected("x"));  // two selected: nothing
  events_.take();
  layer_.DeleteSelected();
  EXPECT_EQ(labels(), std::vector<std::string>{"c"});
  // The selection is emptied before the undo state is reported, and the order is part of the
  // check.
  EXPECT_EQ(events_.take(), (std::vector<std::string>{"Selection 0", "Undo 1"}));
  layer_.Undo();
  EXPECT_EQ(labels(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(layer_.Ref().Points().size(), 1u);  // the list keeps only what the layer still links
  // The delete emptied the selection and undo did not restore it, so this click leaves b as the
  // single point that renaming requires.
  click(b);
  events_.take();
  ASSERT_TRUE(layer_.RenameSelected("renamed"));
  EXPECT_EQ(labels(), (std::vector<std::string>{"a", "renamed", "c"}));
  // Undoing the delete left it available for redo; the rename discards that, hence Redo 0 beside
  // Undo 1.
  EXPECT_EQ(events_.take(), (std::vector<std::string>{"Undo 1", "Redo 0"}));
  char tip[40];
  layer_.Ref().GetUndoTip(tip, sizeof tip);
  EXPECT_STREQ(tip, "label");
  layer_.Undo();
  EXPECT_EQ(labels(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(GpsLayersTest, ClearAllIsNotUndoableAndEmptiesTheSelection) {
  const GpsObjectId a = point(1, 1, 0);
  map_.set_pick_tool(1, true);
  click(a);
  layer_.AverageSelected();  // fails (one point) - then make an undoable action
  // The first point is still selected, so this second one makes the pair that averaging needs.
  click(point(2, 2, 0));
  layer_.AverageSelected();
  events_.take();
  layer_.ClearAll();
  EXPECT_TRUE(container(1).objects.empty());
  // Clearing also leaves pick mode. No Redo event comes, as nothing had been undone.
  EXPECT_EQ(events_.take(), (std::vector<std::string>{"PickEnded", "Selection 0", "Undo 0"}));
  // Before the layer attaches: still clears and refreshes.
  CGpsAveragingLayer detached;
  // This layer was given neither Create nor an events receiver, so clearing must work without
  // both.
  detached.ClearAll();
  EXPECT_EQ(detached.ObjectCount(), 0);
}

TEST_F(GpsLayersTest, AveragedPointsCopyToADrawLayer) {
  map_.set_pick_tool(1, true);
  click(point(1, 1, 0));
  click(point(3, 3, 0));
  ASSERT_TRUE(layer_.AverageSelected());
  plat::ComPtr<IUnknown> draw = bare_layer();
  plat::ComPtr<IQuorvelFramework_MapObjects> objects;
  ASSERT_EQ(draw->QueryInterface(IID_IQuorvelFramework_MapObjects, objects.put_void()), S_OK);
  // Just the average is copied, not the two points it came from.
  EXPECT_EQ(layer_.CopyAveragedPoints(objects.get()), 1);
  const auto& copied = map_.container_by_word(reinterpret_cast<uintptr_t>(draw.get()))->objects;
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0].object_class, 16);
  EXPECT_EQ(*copied[0].labels[0], "GPS Average");
  // The mean of latitudes 1 and 3 is 2.
  EXPECT_EQ(copied[0].point->y, PackLat(2));
  EXPECT_EQ(copied[0].type(), 0x08820818u);
}

}  // namespace
