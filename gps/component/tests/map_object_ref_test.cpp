// The GPS map-object reference against the host's object store: marks, points and the trail limit,
// the clear, the reads, tips and a layer without an object interface.
#include <gps/component/map_object_ref.h>

#include "gps_map_fixture.h"

#include <cstring>

namespace {

using gps::component::CGpsMapObjectRef;
using gps::component::GpsObjectId;

// Runs the map-object reference against the host's in-memory object store and compares three views
// of each change: the reference's own list, the objects in container 1, and the logged display
// calls. The fixture attaches the reference to a bare layer, so tests start with a layer and no
// objects. Logs are cleared before a step whose calls are compared exactly. Some tests change the
// store behind the reference's back, as the host may do.
class MapObjectRefTest : public GpsMapTest {
 protected:
  MapObjectRefTest() {
    layer_ = bare_layer();
    ref_.Attach(layer_.get());
  }
  std::vector<uint32_t> serials() {
    std::vector<uint32_t> out;
    for (const auto& o : container(1).objects) out.push_back(o.serial);
    return out;
  }
  // Takes the second half of each identifier, which is the serial the store gives the object, so
  // the result can be compared directly with serials().
  static std::vector<uint32_t> ids(const std::list<GpsObjectId>& list) {
    std::vector<uint32_t> out;
    for (const GpsObjectId& id : list) out.push_back(id.id2);
    return out;
  }
  // Gives each index its own place: x grows and y falls from the middle of the range, so index 1
  // is x 0x80000001 and y 0x7FFFFFFF.
  QvPointValue at(uint32_t i) { return QvPointValue{0x80000000u + i, 0x80000000u - i, 1.5}; }

  // Declared before ref_ because members are destroyed in reverse order: the reference lets go of
  // the layer while this pointer still holds it.
  plat::ComPtr<IUnknown> layer_;
  CGpsMapObjectRef ref_;
};

TEST_F(MapObjectRefTest, TheLayerIdentifierIsTheLayersIUnknown) {
  EXPECT_TRUE(ref_.HasLayer());
  EXPECT_EQ(ref_.LayerId(), reinterpret_cast<uintptr_t>(layer_.get()));
  ref_.Detach();
  EXPECT_FALSE(ref_.HasLayer());
  EXPECT_EQ(ref_.LayerId(), 0u);
}

TEST_F(MapObjectRefTest, TheTrailKeepsTheLastPointsWithAndWithoutTheDisplayService) {
  // The round with the service has to come first, since nothing in the loop brings the service
  // back once it is released.
  for (bool service : {true, false}) {
    SCOPED_TRACE(service);
    if (!service) toolkit::ReleaseGlobalHostServices();
    ref_.ClearPoints(0);
    // Empties the store directly as well, so that the second round does not depend on how the
    // clear works without the service.
    container(1).objects.clear();
    ref_.SetMaxPoints(3);
    std::vector<GpsObjectId> added;
    for (uint32_t i = 0; i < 5; ++i) added.push_back(ref_.AddPoint(at(i), nullptr, nullptr, 1, 2, false));
    // With a limit of 3 and five points added, the two oldest are dropped and those with index 2,
    // 3 and 4 stay, in order.
    EXPECT_EQ(ids(ref_.Points()), (std::vector<uint32_t>{added[2].id2, added[3].id2, added[4].id2}));
    EXPECT_EQ(serials(), ids(ref_.Points()));
  }
}

TEST_F(MapObjectRefTest, MaximumChangesOnlyAboveOne) {
  EXPECT_EQ(ref_.MaxPoints(), -1);
  // Values of 1 and below are ignored rather than stored, so the initial -1 survives and a trail
  // cannot be limited to a single point.
  for (int32_t n : {1, 0, -5}) ref_.SetMaxPoints(n);
  EXPECT_EQ(ref_.MaxPoints(), -1);
  ref_.SetMaxPoints(2);
  EXPECT_EQ(ref_.MaxPoints(), 2);
  for (uint32_t i = 0; i < 4; ++i) ref_.AddPoint(at(i), nullptr, nullptr, 1, 2, false);
  EXPECT_EQ(container(1).objects.size(), 2u);
}

TEST_F(MapObjectRefTest, TrailPointWordsTypesLabelsAndTheDisplayCalls) {
  map_.clear_logs();
  // 123.25 has an exact binary form, so comparing it with == after the trip through two 32-bit
  // words is sound.
  double elevation = 123.25;
  uint64_t bits;
  std::memcpy(&bits, &elevation, sizeof bits);
  // The arguments come as y, x, then the low and high word of the elevation, then type codes A and
  // B. The stored point has x first and the stored codes have B first, which the checks below pin
  // down.
  const GpsObjectId id = ref_.AddTrailPoint(0x70000000u, 0x90000000u, static_cast<uint32_t>(bits),
                                            static_cast<uint32_t>(bits >> 32), 0x08820812u, 0x08820819u, "12/13/26 06:00:00");
  const auto& o = container(1).objects.back();
  ASSERT_TRUE(o.point);
  EXPECT_EQ(o.point->x, 0x90000000u);  // attribute 49 holds x, then y
  EXPECT_EQ(o.point->y, 0x70000000u);
  EXPECT_EQ(o.point->value, 123.25);
  EXPECT_EQ(*o.type_codes, (std::array<uint32_t, 2>{0x08820819u, 0x08820812u}));  // (B, A)
  EXPECT_FALSE(o.labels[0]);
  EXPECT_EQ(*o.labels[1], "12/13/26 06:00:00");
  const std::string block = "{2, c1, c1, 0, " + std::to_string(id.id2) + "}";
  EXPECT_EQ(texts(map_.display_log()), std::vector<std::string>{"ShowObject(1, " + block + ", -1)"});
  // An averaged point notifies the host (12) and counts as averaged by either type code.
  map_.clear_logs();
  const GpsObjectId avg = ref_.AddAveragedPoint(QvPointValue{1, 2, 0.0}, "GPS Average", nullptr);
  EXPECT_EQ(map_.display_log().size(), 2u);
  EXPECT_EQ(map_.display_log()[1].text.rfind("Notify(12, ", 0), 0u);
  EXPECT_TRUE(ref_.IsAveragedPoint(avg));
  EXPECT_FALSE(ref_.IsAveragedPoint(id));
  EXPECT_EQ(container(1).objects.back().type(), 0x08820818u);  // what attribute 21 reads
  EXPECT_EQ(ref_.GetAveragedPointCount(), 1);
  // Puts the other averaged type code into the stored object. The answer stays true, so it is read
  // from the store and not remembered from the call that added the point.
  container(1).objects.back().type_codes = std::array<uint32_t, 2>{0x08820817u, 0};
  EXPECT_TRUE(ref_.IsAveragedPoint(avg));
  EXPECT_EQ(ref_.GetPointLabel(avg), "GPS Average");
  QvPointValue read{};
  EXPECT_TRUE(ref_.GetPointPosition(id, &read));
  EXPECT_EQ(read.x, 0x90000000u);
  // Positions count from 0, so 1 is the averaged point added second.
  EXPECT_EQ(ref_.GetPointAt(1), avg);
  EXPECT_EQ(ref_.GetPointCount(), 2);
}

TEST_F(MapObjectRefTest, MarksAreCreatedOnceAndAgainAfterTheHostDeletedThem) {
  const uint32_t five[5] = {1, 2, 3, 4, 0x08820841u};
  ref_.ShowPositionMark(five);
  // The second call finds the mark still in the store and must not add another object.
  ref_.ShowPositionMark(five);
  ASSERT_EQ(container(1).objects.size(), 1u);
  EXPECT_EQ(container(1).objects[0].object_class, 15);
  EXPECT_EQ((*container(1).objects[0].mark5)[4], 0x08820841u);
  const uint32_t moved[5] = {5, 6, 7, 8, 0x08820842u};
  ref_.MovePositionMark(moved);
  EXPECT_EQ((*container(1).objects[0].mark5)[0], 5u);
  container(1).objects.clear();  // the host deleted it
  // The reference still remembers a mark it made, so the answer has to come from looking the
  // object up in the store.
  EXPECT_FALSE(ref_.HasPositionMark());
  map_.clear_logs();
  // Moving or removing a mark that is gone makes no display call; only Show creates it again.
  ref_.MovePositionMark(five);
  ref_.RemovePositionMark();
  EXPECT_TRUE(map_.display_log().empty());
  ref_.ShowPositionMark(five);
  EXPECT_TRUE(ref_.HasPositionMark());
  // The second mark: class 1, three words; Remove erases it (slot 60).
  const uint32_t three[3] = {9, 10, 0x08820844u};
  ref_.ShowSecondMark(three);
  EXPECT_TRUE(ref_.HasSecondMark());
  EXPECT_EQ(container(1).objects.back().object_class, 1);
  ref_.RemoveSecondMark();
  EXPECT_FALSE(ref_.HasSecondMark());
  // The one object left is the position mark, so removing the second mark does not touch it.
  EXPECT_EQ(container(1).objects.size(), 1u);
}

TEST_F(MapObjectRefTest, ClearPointsRedrawFlagAndNotification) {
  struct Case {
    // The value 0x100 is not zero but its low byte is, and it gives the same call as 0. Testing
    // the whole number for nonzero would pass -1 there and break this case.
    int32_t redraw;
    const char* slot61;
  } cases[] = {{0, "ClearObject(c1, -1, 0, 0)"}, {1, "ClearObject(c1, -1, -1, 0)"}, {0x100, "ClearObject(c1, -1, 0, 0)"}};
  for (const Case& k : cases) {
    // Each case needs a point of its own, because clearing an empty layer makes no calls at all.
    ref_.AddPoint(at(0), nullptr, nullptr, 1, 2, false);
    map_.clear_logs();
    ref_.ClearPoints(k.redraw);
    EXPECT_EQ(texts(map_.display_log()),
              (std::vector<std::string>{k.slot61, "Notify(13, " + std::to_string(ref_.LayerId()) + ")"}));
    EXPECT_TRUE(ref_.Points().empty());
  }
  map_.clear_logs();
  ref_.ClearPoints(1);  // an empty layer: nothing to erase
  EXPECT_TRUE(map_.display_log().empty());
}

TEST_F(MapObjectRefTest, TipsAreCutAndAlwaysTerminated) {
  map_.undo_tip = "average";
  struct Case {
    // The size includes the terminator: 5 leaves room for four letters, and 64 takes the whole
    // tip.
    int32_t size;
    const char* expected;
  } cases[] = {{1, ""}, {5, "aver"}, {64, "average"}};
  for (const Case& k : cases) {
    char buffer[64];
    // Filling the buffer first makes a forgotten terminator visible, since the x characters would
    // run on behind the text.
    std::memset(buffer, 'x', sizeof buffer);
    ref_.GetUndoTip(buffer, k.size);
    EXPECT_STREQ(buffer, k.expected);
  }
  char untouched[4] = {'x', 'x', 'x', 0};
  // With size 0 there is no room even for the terminator, so nothing may be written; the next call
  // checks that a null buffer is tolerated.
  ref_.GetUndoTip(untouched, 0);
  ref_.GetRedoTip(nullptr, 10);
  EXPECT_STREQ(untouched, "xxx");
}

TEST_F(MapObjectRefTest, WithoutAnObjectInterfaceNothingHappensAndReadsAreZero) {
  struct NoObjects : IUnknown {
    // Answers for IUnknown only, so the reference's request for the object interface is refused.
    // The counts below are fixed because the object lives on the stack and must not delete itself.
    HRESULT QueryInterface(REFIID iid, void** out) override {
      *out = IsEqualGUID(iid, IID_IUnknown) ? this : nullptr;
      return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
  } plain;
  // After the object it holds, so that it releases the object before the object goes.
  CGpsMapObjectRef none;
  none.Attach(&plain);
  EXPECT_FALSE(none.HasLayer());
  map_.clear_logs();
  const uint32_t five[5] = {};
  none.ShowPositionMark(five);
  // Even with labels and a valid position the result is an empty identifier, which is how a caller
  // learns that no point was made.
  EXPECT_TRUE(none.AddPoint(at(0), "a", "b", 1, 2, true).empty());
  none.ClearPoints(1);
  none.NotifyHost9(1);
  EXPECT_EQ(none.GetPointCount(), 0);
  EXPECT_EQ(none.GetAveragedPointCount(), 0);
  EXPECT_TRUE(none.GetPointAt(0).empty());
  EXPECT_EQ(none.GetPointLabel({0, 1}), "");
  EXPECT_EQ(none.GetPointValue({0, 1}), 0u);
  EXPECT_FALSE(none.HasPositionMark());
  // The calls above must not reach the host's map by another way, so both of its logs have to stay
  // empty.
  EXPECT_TRUE(map_.display_log().empty());
  EXPECT_TRUE(map_.message_log().empty());
}

}  // namespace
