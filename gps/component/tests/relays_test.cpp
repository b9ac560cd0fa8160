// The point layer's callbacks relayed to the control's Average pane, as exact (code, value) sequences.
#include "fake_control.h"
#include "system_fixture.h"

#include <utility>
#include <vector>

namespace gps::component::testing {
namespace {

using Seq = std::vector<std::pair<LONG, LONG*>>;

// Calls the GPS object's point-layer callbacks directly and compares what a recording control
// received, in order. The LONG* of a message holds either a flag stored in the pointer itself or
// the address of a selected point's record, so sequences compare pointer values and never read
// through them. The fixture creates the control but leaves it unattached; a test that wants
// messages calls SetControlForTest first, then clears the recording between callbacks.
Seq Sent(const RecordingControl& c) {
  Seq out;
  for (const auto& m : c.messages2) out.emplace_back(m.code, m.data);
  return out;
}

// On is the pointer value 1 and Off is null, so neither may be dereferenced, and Off compares
// equal to a plain nullptr in a sequence.
LONG* On() { return Control2FlagData(true); }
LONG* Off() { return Control2FlagData(false); }

class Relays : public GpsSystemTest {
 protected:
  void SetUp() override {
    gps.p->SetPointLayerForTest(&layer);
    control = NewRecordingControl();
  }
  void TearDown() override {
    // The object lets go of the control before the test gives up its own reference, and is itself
    // released while the layer it points to still exists.
    gps.p->SetControlForTest(nullptr);
    control->Release();
    gps.p->Release();
    gps.p = nullptr;
    GpsSystemTest::TearDown();
  }
  Holder gps;
  FakePointLayer layer;
  plat::ComObject<RecordingControl>* control = nullptr;
};

TEST_F(Relays, FlagHelpers) {
  EXPECT_EQ(Control2FlagData(false), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(Control2FlagData(true)), 1u);
  EXPECT_TRUE(Control2Flag(Control2FlagData(true)));
  EXPECT_FALSE(Control2Flag(Control2FlagData(false)));
}

// With no control attached the object records the pick state itself, and ending the pick does not
// call the layer's pick-off.
TEST_F(Relays, WithoutAControlOnlyThePickStateChanges) {
  layer.selected.resize(1);
  gps->OnPickStarted();
  EXPECT_EQ(gps->State().PickActivated, 1);
  gps->OnSelectionChanged();
  gps->OnUndoStateChanged(true);
  gps->OnRedoStateChanged(true);
  gps->OnPickEnded();
  EXPECT_EQ(gps->State().PickActivated, 0);
  EXPECT_EQ(layer.pickOffCalls, 0);
  EXPECT_TRUE(control->messages2.empty());
}

TEST_F(Relays, SequencesWithAControl) {
  gps->SetControlForTest(AsUnknown(control));
  layer.objects = 2;
  MapPointRecord one;
  one.packedX = 7;

  gps->OnPickStarted();
  EXPECT_EQ(Sent(*control), (Seq{{1, Off()}}));
  EXPECT_EQ(gps->State().PickActivated, 0) << "with a control the state is the control's";
  control->Clear();

  gps->OnPickEnded();
  EXPECT_EQ(layer.pickOffCalls, 1);
  EXPECT_EQ(Sent(*control), (Seq{{2, Off()}, {3, nullptr}}));
  control->Clear();

  // Code 3 carries a record only when exactly one point is selected. Code 4 is on from two points,
  // code 7 from one, and code 9 follows the layer's averaged value. Code 8 stays on throughout,
  // with the layer's object count fixed at 2.
  struct Case {
    int selected;
    int averaged;
    Seq expected;
  } cases[] = {
      {0, 0, {{3, nullptr}, {4, Off()}, {7, Off()}, {8, On()}, {9, Off()}}},
      {1, 1, {{3, nullptr /* the record, filled below */}, {4, Off()}, {7, On()}, {8, On()}, {9, On()}}},
      {2, 0, {{3, nullptr}, {4, On()}, {7, On()}, {8, On()}, {9, Off()}}},
  };
  for (Case& c : cases) {
    layer.selected.assign(static_cast<size_t>(c.selected), one);
    layer.averaged = c.averaged;
    // Taken after assign, which may move the vector's storage.
    if (c.selected == 1) c.expected[0].second = reinterpret_cast<LONG*>(&layer.selected[0]);
    gps->OnSelectionChanged();
    EXPECT_EQ(Sent(*control), c.expected) << c.selected << " selected";
    control->Clear();
  }

  gps->OnUndoStateChanged(true);
  gps->OnRedoStateChanged(false);
  EXPECT_EQ(Sent(*control), (Seq{{5, On()}, {6, Off()}}));
}

// A control that looks at the object's selection-relay flag while it is called.
class FlagWatchingControl : public RecordingControl {
 public:
  HRESULT GPS_Control2_Message(LONG message, LONG* data) override {
    // Sampled before forwarding, while the object is still inside its call. The gps pointer must
    // therefore be set before the first message.
    seen.push_back(gps->InSelectionRelay());
    return RecordingControl::GPS_Control2_Message(message, data);
  }
  CGpsSystem* gps = nullptr;
  std::vector<bool> seen;
};

TEST_F(Relays, SelectionRelayFlagIsSetWhileRelaying) {
  plat::ComObject<FlagWatchingControl>* watcher = nullptr;
  ASSERT_EQ(plat::CreateObject(&watcher), S_OK);
  watcher->gps = gps.p;
  gps->SetControlForTest(static_cast<IQuorvel_GPS_Control*>(watcher));
  gps->OnSelectionChanged();
  // One selection change sends five messages, and the flag must be up for each of them.
  EXPECT_EQ(watcher->seen, std::vector<bool>(5, true));
  EXPECT_FALSE(gps->InSelectionRelay());
  gps->OnUndoStateChanged(true);
  // An undo message is sent outside the selection relay, so its sample is false.
  EXPECT_FALSE(watcher->seen.back());
  gps->SetControlForTest(nullptr);
  watcher->Release();
}

}  // namespace
}  // namespace gps::component::testing
