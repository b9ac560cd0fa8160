// The Average pane's commands (IQuorvel_GPS_Component2) on a GPS object connected to the host's map,
// with the recording control: attaching once, the button refresh, average, label, undo and redo with
// their tips, Clear All and the copy to the host's draw layer.
#include "fake_control.h"
#include "system_fixture.h"

#include <gps/engine/track_log.h>
#include <host/framework.h>
#include <plat/testing/environment.h>
#include <host/map/map_model.h>
#include <host/progress_window.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace gps::component::testing {
namespace {

using Seq = std::vector<std::pair<LONG, LONG*>>;
LONG* On() { return Control2FlagData(true); }
LONG* Off() { return Control2FlagData(false); }

class AveragingCommands : public GpsSystemTest {
 protected:
  // The host keeps two objects for the life of the process once it was first made; the count taken
  // then is what every test must come back to.
  static void SetUpTestSuite() {
    { host::Host warmUp; }
    residue = plat::module_object_count();
  }
  void SetUp() override {
    control = NewRecordingControl();
    ASSERT_EQ(gps->Connect(host_->framework_unknown()), S_OK);
    gps->SetControlForTest(static_cast<IQuorvel_GPS_Control*>(control));
  }
  void TearDown() override {
    gps->SetControlForTest(nullptr);
    gps->Disconnect();
    gps->FinalRelease();
    control->Release();
    ReleaseWithHost(gps, host_, residue);
  }
  LONG Send(LONG code) {
    LONG data = -7;
    EXPECT_EQ(gps->GPS_Component2_Message(code, &data), S_OK);
    return data;
  }
  Seq Take() {
    Seq out;
    for (const auto& m : control->messages2) out.emplace_back(m.code, m.data);
    control->Clear();
    return out;
  }
  // A log point on the averaging layer, clicked in pick mode.
  GpsObjectId Pick(double lat, double lon) {
    CGpsMapObjectRef& ref = gps->AveragingLayer().Ref();
    const QvPointValue p{static_cast<uint32_t>(std::llround((lon + 256.0) * 8388608.0)),
                         static_cast<uint32_t>(std::llround((256.0 - lat) * 8388608.0)), 0.0};
    const GpsObjectId id = ref.AddPoint(p, nullptr, "t", 0x08820819u, 0x08820812u, false);
    map().set_pick_tool(AveragingNumber(), true);
    EXPECT_TRUE(map().click_layer_object(AveragingNumber(), id.id1, id.id2));
    return id;
  }
  host::map::MapModel& map() { return host_->map(); }
  static inline int32_t residue = 0;
  int32_t AveragingNumber() {
    const auto* c = map().container_by_word(gps->AveragingLayer().Ref().LayerId());
    return c ? c->number : 0;
  }
  std::u16string Tip(bool undo, LONG size) {
    SHORT buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), SHORT{'x'});
    if (undo)
      gps->GPS_Component2_GetUndoTip(buffer, size);
    else
      gps->GPS_Component2_GetRedoTip(buffer, size);
    std::u16string out;
    for (LONG i = 0; i < 64 && buffer[i] != 0; ++i) out += static_cast<char16_t>(buffer[i]);
    return out;
  }

  std::unique_ptr<host::Host> host_ = std::make_unique<host::Host>();
  Holder gps;
  plat::ComObject<RecordingControl>* control = nullptr;
};

TEST_F(AveragingCommands, TheLayersAreMadeAtConnectAndCodeOneAttachesOnce) {
  EXPECT_EQ(map().layers_on_map().size(), 2u);  // the trail and the averaging layer
  EXPECT_TRUE(gps->TrailLayer().IsAttached());
  auto shown = [&] { EXPECT_EQ(gps->GPS_Component2_Message(1, nullptr), S_OK); };
  shown();
  EXPECT_EQ(map().layers_on_map().size(), 2u);
  Send(2);
  EXPECT_FALSE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().layers_on_map().size(), 1u);
  shown();
  shown();
  EXPECT_EQ(map().layers_on_map().size(), 2u);
  EXPECT_TRUE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().pick_tool_layer(), 0) << "the tab shown starts no pick tool";
  EXPECT_FALSE(gps->AveragingLayer().PickMode());
}

// "Select Points" (code 1 with a Data) attaches the layer when it is detached and starts the host's pick
// tool on it; the host's report of the start puts the layer in pick mode, which reaches the control as
// code 1. A second start reaches the host again but changes nothing more. Code 2 ends pick mode (codes
// 2 and 3 to the control) and the layer leaves the map with the tool.
TEST_F(AveragingCommands, SelectPointsStartsTheHostsPickTool) {
  Send(2);
  Take();
  ASSERT_FALSE(gps->AveragingLayer().IsAttached());
  LONG start = 1;
  EXPECT_EQ(gps->GPS_Component2_Message(1, &start), S_OK);
  ASSERT_TRUE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().pick_tool_layer(), AveragingNumber());
  EXPECT_TRUE(gps->AveragingLayer().PickMode());
  EXPECT_EQ(Take(), (Seq{{1, Off()}}));
  const std::string tool = "c" + std::to_string(AveragingNumber()) + " " + std::to_string(MAPOBJ_PICK_TOOL) + " 1";
  auto starts = [&] {
    return std::count_if(map().message_log().begin(), map().message_log().end(),
                         [&](const host::map::MapCall& c) { return c.text == tool && c.hr == S_OK; });
  };
  EXPECT_EQ(starts(), 1);
  EXPECT_EQ(gps->GPS_Component2_Message(1, &start), S_OK);
  EXPECT_EQ(starts(), 2);
  EXPECT_EQ(Take(), Seq{}) << "already in pick mode";
  // A click on a point in pick mode selects it.
  const GpsObjectId id = Pick(10, 20);
  EXPECT_EQ(gps->AveragingLayer().Selection(), std::vector<GpsObjectId>{id});
  Take();
  Send(2);
  EXPECT_EQ(Take(), (Seq{{2, Off()}, {3, nullptr}}));
  EXPECT_FALSE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(map().pick_tool_layer(), 0);
}

// Clear All ends pick mode and the host's pick tool with it; the layer stays on the map.
TEST_F(AveragingCommands, ClearAllEndsTheHostsPickTool) {
  LONG start = 1;
  gps->GPS_Component2_Message(1, &start);
  ASSERT_EQ(map().pick_tool_layer(), AveragingNumber());
  Take();
  Send(9);
  EXPECT_FALSE(gps->AveragingLayer().PickMode());
  EXPECT_EQ(map().pick_tool_layer(), 0);
  EXPECT_TRUE(gps->AveragingLayer().IsAttached());
  const Seq sent = Take();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), (std::pair<LONG, LONG*>{2, Off()})) << "the button unlatched first";
}

// The user ending the host's pick tool (another tool chosen) ends pick mode: codes 2 and 3 to the
// control; the layer stays attached.
TEST_F(AveragingCommands, TheHostEndingItsPickToolEndsPickMode) {
  LONG start = 1;
  gps->GPS_Component2_Message(1, &start);
  Take();
  map().set_pick_tool(AveragingNumber(), false);
  EXPECT_FALSE(gps->AveragingLayer().PickMode());
  EXPECT_TRUE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(Take(), (Seq{{2, Off()}, {3, nullptr}}));
}

TEST_F(AveragingCommands, ButtonRefreshAndTheHostsUndoStateWhileDetached) {
  Send(15);
  EXPECT_EQ(Take(), (Seq{{8, Off()}, {9, Off()}}));
  Pick(1, 1);
  Take();
  Send(13);
  EXPECT_EQ(Take(), (Seq{{8, On()}, {9, Off()}}));
  Send(2);
  Take();
  Send(9);  // Clear All while detached: 5 and 6 from the host
  // The emptied selection's relay, then the command's own refresh.
  EXPECT_EQ(Take(), (Seq{{3, nullptr}, {4, Off()}, {7, Off()}, {8, Off()}, {9, Off()},
                         {8, Off()}, {9, Off()}, {5, Off()}, {6, Off()}}));
}

TEST_F(AveragingCommands, AverageLabelUndoRedoAndTheirTips) {
  Pick(10, 20);
  EXPECT_EQ(Send(3), 1);
  Send(7);  // one point: nothing
  EXPECT_EQ(gps->AveragingLayer().AveragedCount(), 0);
  Pick(30, 40);
  Take();
  Send(7);
  EXPECT_EQ(gps->AveragingLayer().AveragedCount(), 1);
  EXPECT_EQ(Take(), (Seq{{5, On()}}));
  EXPECT_EQ(Tip(true, 40), u"average");
  EXPECT_EQ(Tip(true, 4), u"ave");
  EXPECT_EQ(Tip(true, 1), u"");
  EXPECT_EQ(Tip(true, 0), std::u16string(64, u'x'));
  // A label edit needs exactly one selected point.
  control->averageLabel = "Corner";
  Send(11);
  auto& objects = map().container(AveragingNumber())->objects;
  EXPECT_NE(objects[0].labels[0].value_or(""), "Corner");
  map().click_layer_object(AveragingNumber(), 0, objects[1].serial);  // one left selected
  Take();
  Send(11);
  EXPECT_EQ(objects[0].labels[0].value_or(""), "Corner");
  EXPECT_EQ(Tip(true, 40), u"label");
  Send(10);
  EXPECT_EQ(objects[0].labels[0].value_or("-"), "-");
  EXPECT_EQ(Tip(false, 40), u"label");
  Send(12);
  EXPECT_EQ(objects[0].labels[0].value_or(""), "Corner");
}

TEST_F(AveragingCommands, SaveCopiesTheAveragedPointsToTheDrawLayer) {
  Pick(1, 1);
  Pick(3, 3);
  Send(7);
  Send(14);
  const auto layers = map().layers_on_map();
  ASSERT_EQ(layers.size(), 3u);
  const auto& draw = map().container(layers.back())->objects;
  ASSERT_EQ(draw.size(), 1u);
  EXPECT_EQ(draw[0].labels[0].value_or(""), "GPS Average");
}

}  // namespace
}  // namespace gps::component::testing

namespace gps::component::testing {
namespace {

// Log loading: the records as points of the averaging layer.
class LogLoading : public AveragingCommands {
 protected:
  // Records written as they are (no recorder checks), with distinct times.
  std::string Write(const std::string& name, const std::vector<GpsLogRecord>& records) {
    const std::string path = (scratch.path() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (const GpsLogRecord& r : records) {
      uint8_t bytes[kGpsLogRecordSize];
      EncodeLogRecord(r, bytes);
      std::fwrite(bytes, 1, sizeof bytes, f);
    }
    std::fclose(f);
    return path;
  }
  static GpsLogRecord At(double lat, double lon, uint32_t status, uint32_t t) {
    GpsLogRecord r;
    r.latitude = lat;
    r.longitude = lon;
    r.status = status;
    r.elevation = 100.0 + t;
    r.time = 1000000000u + t;
    return r;
  }
  SHORT Load(const std::string& path) {
    SHORT result = 7;
    EXPECT_EQ(gps->LoadData(Bstr(path), &result), S_OK);
    return result;
  }
  const std::vector<host::map::MapObject>& Points() { return map().container(AveragingNumber())->objects; }
  plat::testing::ScratchDir scratch;
};

TEST_F(LogLoading, RecordsBecomePointsWithTheirCodesAndLabels) {
  const double nan = std::nan("");
  const std::string path = Write("Trip.GPL", {At(0, 0, 0, 0), At(nan, 1, 3, 1), At(95, 1, 3, 2), At(1, 2, 2, 3),
                                               At(2, 3, 5, 4), At(3, 4, 7, 5)});
  EXPECT_EQ(Load(path), -1);
  const auto& points = Points();
  ASSERT_EQ(points.size(), 4u);  // the NaN and the 95-degree records are skipped
  EXPECT_EQ(points[0].point->x, 0x80000000u);
  EXPECT_EQ(points[0].point->y, 0x80000000u);
  EXPECT_EQ(points[0].point->value, 100.0);
  const std::array<uint32_t, 2> codes[] = {{0x08820812u, 0x08820819u}, {0x08820814u, 0x0882081Au},
                                           {0x08820816u, 0x0882081Bu}, {0x08820812u, 0x08820819u}};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(*points[i].type_codes, codes[i]) << i;
  EXPECT_FALSE(points[0].labels[1].value_or("").empty());
  EXPECT_EQ(gps->AveragingLayer().AveragedCount(), 0);
}

TEST_F(LogLoading, PathsEmptyLogsAndFailures) {
  EXPECT_EQ(Load(Write("empty.gpl", {})), -1);
  EXPECT_EQ(Load((scratch.path() / "missing.gpl").string()), 0);
  EXPECT_EQ(Load(Write("trip.txt", {At(1, 1, 3, 0)})), 0);
  SHORT* none = nullptr;
  EXPECT_EQ(gps->LoadData(Bstr("a.gpl"), none), E_POINTER);
  std::filesystem::create_directories(scratch.path() / "a.gpl");
  const std::string inFolder = Write("a.gpl/log", {At(1, 1, 3, 0)});
  EXPECT_EQ(Load(inFolder), -1);  // ".gpl" in a folder name passes the test
  EXPECT_EQ(Points().size(), 1u);
}

// The slots of the interface that answer without writing: each called through the interface, the out
// values left as they were.
TEST_F(LogLoading, TheAverageInterfacesOtherSlotsWriteNothing) {
  plat::ComPtr<IQuorvel_GPS_Average> average;
  ASSERT_EQ(static_cast<IQuorvel_GPS_System*>(gps.p)->QueryInterface(IID_IQuorvel_GPS_Average, average.put_void()), S_OK);
  ASSERT_TRUE(average);
  ASSERT_EQ(Load(Write("two.gpl", {At(1, 1, 3, 0), At(1, 2, 3, 1)})), -1);
  SHORT count = 7, result = 7;
  EXPECT_EQ(average->GetAveragedPointCount(&count), S_OK);
  EXPECT_EQ(average->IsAveragedPoint(1.0, 1.0, &result), S_OK);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(average->GetAveragedPointCount(nullptr), E_POINTER);
  EXPECT_EQ(average->IsAveragedPoint(1.0, 1.0, nullptr), E_POINTER);
  EXPECT_EQ(average->UndoData(), S_OK);
  double lat = 5, lon = 6, elev = 7;
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(average->AverageSelectedData(&lat, &lon, &elev, &flag), S_OK);
  EXPECT_EQ(lat + lon + elev, 18.0);
  EXPECT_EQ(flag, VARIANT_TRUE);
  EXPECT_EQ(gps->AveragingLayer().ObjectCount(), 2) << "nothing undone";
}

TEST_F(LogLoading, LoadingWhileALogPlaysOrRecordsLeavesItAlone) {
  const std::string played = Write("played.gpl", {At(1, 1, 3, 0), At(1, 2, 3, 1), At(1, 3, 3, 2)});
  LONG ok = 0;
  ASSERT_EQ(gps->PlayLog(1, Bstr(played), 1, &ok), S_OK);
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(Load(played), -1);
  EXPECT_TRUE(gps->LogFile().IsPlaying());
  gps->StopLog(1);
  ASSERT_EQ(gps->RecordLog(1, Bstr((scratch.path() / "rec.gpl").string()), 0, &ok), S_OK);
  EXPECT_EQ(Load(played), -1);
  EXPECT_TRUE(gps->LogFile().IsRecording());
  EXPECT_EQ(Points().size(), 6u);
  gps->StopLog(1);
}

// Logs of more than 500 records load with the host's progress window, numbered by the reader's index
// (a skipped record advances the bar too); 500 and fewer load without it.
TEST_F(LogLoading, TheProgressWindowOnlyAbove500Records) {
  host::ProgressWindow& window = host_->progress_window();
  for (int n : {0, 1, 500, 501}) {
    std::vector<GpsLogRecord> records;
    for (int i = 0; i < n; ++i) records.push_back(At(10 + i * 1e-4, 20, 3, static_cast<uint32_t>(i)));
    if (n == 501) records[1].latitude = 95.0;  // skipped: 500 points
    gps->GPS_Component2_Message(9, nullptr);  // clear the layer
    window.clear_calls();
    EXPECT_EQ(Load(Write("n" + std::to_string(n) + ".gpl", records)), -1) << n;
    EXPECT_EQ(Points().size(), static_cast<size_t>(n == 501 ? 500 : n)) << n;
    const auto calls = window.calls();
    if (n <= 500) {
      EXPECT_TRUE(calls.empty()) << n;
      continue;
    }
    using Call = host::ProgressWindow::Call;
    ASSERT_GE(calls.size(), 8u);
    const std::vector<Call> opening = {{7, {gps->ComponentCookie()}, ""},
                                       {23, {}, "Displaying GPS log points on the map."},
                                       {10, {}, "..."},
                                       {14, {1, 501}, ""},
                                       {16, {1}, ""},
                                       {15, {1}, ""},
                                       {17, {}, "Cancel"}};
    EXPECT_EQ(std::vector<Call>(calls.begin(), calls.begin() + 7), opening);
    EXPECT_EQ(calls.back(), (Call{6, {0}, ""}));
    const auto texts = window.calls_of(10);
    ASSERT_EQ(texts.size(), 501u);  // "..." and one per record read
    EXPECT_EQ(texts[1].text, "Point 1 of 501");
    EXPECT_EQ(texts[2].text, "Point 3 of 501");  // record 2 was skipped
    EXPECT_EQ(texts.back().text, "Point 501 of 501");
    LONG position = 1;
    for (const Call& c : window.calls_of(13)) position += c.values[0];
    EXPECT_EQ(position, 501);
    EXPECT_EQ(window.calls_of(21).size(), 500u);
  }
}

TEST_F(LogLoading, CancelAtRecordKKeepsThePointsBeforeIt) {
  std::vector<GpsLogRecord> records;
  for (int i = 0; i < 600; ++i) records.push_back(At(10 + i * 1e-4, 20, 3, static_cast<uint32_t>(i)));
  const std::string path = Write("long.gpl", records);
  host::ProgressWindow& window = host_->progress_window();
  for (int k : {1, 2, 377}) {
    gps->GPS_Component2_Message(9, nullptr);
    const std::string at = "Point " + std::to_string(k) + " of 600";
    window.on_call = [&](const host::ProgressWindow::Call& c) {
      if (c.slot == 10 && c.text == at) window.press_cancel();
    };
    EXPECT_EQ(Load(path), -1);
    window.on_call = nullptr;
    ASSERT_EQ(Points().size(), static_cast<size_t>(k - 1)) << k;
    if (k > 1) EXPECT_NEAR(UnpackLatitude(Points().back().point->y), 10 + (k - 2) * 1e-4, 1e-6);
    EXPECT_EQ(window.calls().back().slot, 6) << "the window is closed";
    SHORT cancelled = 0;
    // A new window starts without the cancel.
    ASSERT_EQ(window.Open(1), S_OK);
    window.Cancelled(&cancelled);
    EXPECT_EQ(cancelled, 0);
    window.End(0);
  }
}

}  // namespace
}  // namespace gps::component::testing
