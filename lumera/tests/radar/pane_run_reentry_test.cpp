// A Radar run through the real find control and its Radar pane, re-entered through the pane's message
// pump: a repeat tick that arrives during the run, a Disconnect from inside it, and codes 44 and 45 from
// another caller. The component's messages to the control are recorded on their way to it.
#include "radar_engine_fixture.h"

#include "../panes/real_component_fixture.h"

#include <plat/testing/virtual_clock.h>
#include <plat/testing/win_lists.h>
#include <plat/win/controls.h>

namespace lumera::testing {
namespace {

using namespace plat::testing;

constexpr int32_t kRepeatMs = 60000;
constexpr int kRepeatCheckBox = 471, kSearchButton = 433, kReentryDestinations = 462;

// Stands between the component and the real control: records the component's control codes (and
// "Disconnect"), then forwards every call.
class ControlTap : public plat::ComObjectRoot, public IQuorvel_Lumera_Control {
 public:
  QV_COM_MAP_BEGIN(ControlTap)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Control, IQuorvel_Lumera_Control)
  QV_COM_MAP_END()
  ControlTap() { ++g_live_fakes; }
  ~ControlTap() { --g_live_fakes; }
  HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT* result) override {
    calls.push_back(code == LCTL_RADAR_ADD_ITEM || code == LCTL_RADAR_BEGIN
                        ? std::to_string(code) + "(" + host::testing::VariantText(p2.vt == VT_EMPTY ? p1 : p2) + ")"
                        : std::to_string(code));
    const HRESULT hr = inner->Message(code, p1, p2, result);
    if (after) after(code);
    return hr;
  }
  HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT a, SHORT b) override {
    return inner->Connect(component, framework, a, b);
  }
  HRESULT SetState(ControlState* state) override { return inner->SetState(state); }
  HRESULT GetState(ControlState* state, VARIANT_BOOL disconnecting) override {
    return inner->GetState(state, disconnecting);
  }
  HRESULT Disconnect() override {
    calls.push_back("Disconnect");
    return inner->Disconnect();
  }
  // The calls from the first `from` on.
  std::vector<std::string> From(size_t from) const {
    return {calls.begin() + static_cast<std::ptrdiff_t>(std::min(from, calls.size())), calls.end()};
  }

  plat::ComPtr<IQuorvel_Lumera_Control> inner;
  std::vector<std::string> calls;
  std::function<void(LONG code)> after;  // runs once the control has answered
};

class RadarPaneRunTest : public RealComponentFixture {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterFindControlResources();
    ASSERT_NO_FATAL_FAILURE(ConnectComponent(""));
    ControlState& s = component_->state();
    s.EnableRadar = 1;
    s.m_bSuppressWarningMessages = 0;
    s.RadarTimerMS = kRepeatMs;
    s.SelectedFilterBits = 0x1;  // Gas Stations, as the saved settings give it
    poi_.Open(&source_);
    component_->DataDriverAdded(1, poi_.face());
    ASSERT_NO_FATAL_FAILURE(MakeControl());
    plat::CreateObject(&tap_);
    tap_->inner = plat::ComPtr<IQuorvel_Lumera_Control>(static_cast<IQuorvel_Lumera_Control*>(control_));
    ASSERT_EQ(component_->AttachControl(0, 1, tap_->GetControllingUnknown()), S_OK);
    pump();
    click(GetDlgItem(control_->m_hWnd, kLumeraTabRadar));
    pump();
    for (int i = 0; i < 3; ++i) {
      const PackedPoint p = NorthOfOrigin(1.0 + i);
      source_.Add(static_cast<uint32_t>(i + 1), kGas, "Fuel", p);
      router_->ScriptRoute(p.x, p.y, TwoStepRoute(p));
    }
  }
  void OfferServices() override {
    plat::CreateObject(&router_);
    plat::CreateObject(&host_);
    plat::CreateObject(&map_);
    const PackedPoint centre = At(kOriginLon, kOriginLat);
    map_->centreX = centre.x;
    map_->centreY = centre.y;
    fw_->provide_service(IID_IQuorvelFramework_RoadRouter4, router_->GetControllingUnknown());
    fw_->provide_service(IID_IQuorvelFramework_MapViewSource2, map_->GetControllingUnknown());
    for (const IID* iid : {&IID_IQuorvel_GPS_Status, &IID_IQuorvel_GPS_Advanced, &IID_IQuorvelFramework_MessageBox,
                           &IID_IQuorvelFramework_HostService10, &IID_IQuorvelFramework_RadarRouteHost})
      fw_->provide_service(*iid, host_->GetControllingUnknown());
  }
  void TearDown() override {
    if (router_) router_->hook = nullptr;
    if (tap_) tap_->after = nullptr;
    RealComponentFixture::TearDown();
    if (tap_) tap_->Release();
    poi_.Close();
    if (router_) router_->Release();
    if (host_) host_->Release();
    if (map_) map_->Release();
    EXPECT_EQ(g_live_fakes, 0);
    EXPECT_EQ(host::testing::live_doubles(), 0);
  }
  // A command from a caller other than the pane; code 45 with the radius in kilometres.
  void Send(LONG code, double km = 0.0) {
    VARIANT p1 = Empty(), none = Empty(), out = Empty();
    if (code == LCMD_RADAR_RUN) plat::SetVariantR8(p1, km);
    component_->Message(code, p1, none, none, none, none, none, &out);
    VariantClear(&out);
  }
  HWND child(int id) { return GetDlgItem(pane(), id); }
  // The user ticks the repeat box: the pane arms the repeat timer.
  void TickRepeat() {
    if (IsDlgButtonChecked(pane(), kRepeatCheckBox) != BST_CHECKED) click(child(kRepeatCheckBox));
    pump();
    ASSERT_EQ(component_->state().RadarTimerEnabled, 1);
  }
  std::vector<std::string> TimerCalls(size_t from) const {
    std::vector<std::string> out;
    const auto& record = fw_->record();
    for (size_t i = from; i < record.size(); ++i)
      if (record[i].call.rfind("SetTimer", 0) == 0 || record[i].call.rfind("KillTimer", 0) == 0)
        out.push_back(record[i].call.substr(0, record[i].call.find(')') + 1));
    return out;
  }
  size_t Listed() { return plat::testing::list_rows(child(kReentryDestinations)).size(); }

  plat::ComObject<host::testing::FakeRouter>* router_ = nullptr;
  plat::ComObject<RadarHost>* host_ = nullptr;
  plat::ComObject<host::testing::FakeMapPlaces>* map_ = nullptr;
  plat::ComObject<ControlTap>* tap_ = nullptr;
  ScriptedDriver poi_;
  ScriptedSource source_;
};

// The repeat is on and another caller starts a run (code 45, so no pane stopped the timer first). The
// router's first route takes a whole interval: the tick comes through the pane's pump at the next
// candidate, returns at once and ends the run there; the pane's re-arm after FINISHED takes 1000 ms, and
// that tick starts the next search through the pane.
TEST_F(RadarPaneRunTest, ATickDuringARunEndsItAndTheSearchRepeatsFromALaterTick) {
  ASSERT_NO_FATAL_FAILURE(TickRepeat());
  ASSERT_EQ(fw_->timer_count(), 1u);
  bool advanced = false;
  router_->hook = [&](const std::string& call) {
    if (call == "CalculateRoute(2)" && !advanced) {
      advanced = true;
      clock_.advance(kRepeatMs);  // only the pane's pump delivers the tick
    }
  };
  int32_t interruptAfterTick = -1;
  std::vector<std::string> timersAtTick;
  const size_t record0 = fw_->record().size();
  tap_->after = [&](LONG code) {
    if (code == LCTL_RADAR_ADD_ITEM && tap_->calls.back() == "11(I4:2)") {
      interruptAfterTick = component_->state().TimerInterrupt;
      timersAtTick = TimerCalls(record0);
    }
  };
  Send(LCMD_RADAR_RUN, 10.0);
  router_->hook = nullptr;
  tap_->after = nullptr;
  EXPECT_EQ(interruptAfterTick, 1) << "the tick returned inside the pane's pump, asking the run to stop";
  ASSERT_EQ(timersAtTick.size(), 2u);
  EXPECT_EQ(timersAtTick[0].rfind("KillTimer(", 0), 0u);
  EXPECT_EQ(timersAtTick[1], "SetTimer(1000)");
  EXPECT_EQ(router_->calculations, 1) << "the run ended at its next progress step";
  EXPECT_EQ(tap_->calls, (std::vector<std::string>{"9(I4:0)", "11(I4:0)", "9(I4:3)", "11(I4:1)", "11(I4:2)",
                                                   "11(I4:0)", "10", "12"}));
  EXPECT_EQ(component_->state().TimerInterrupt, 0);
  EXPECT_EQ(component_->state().RadarInProgress, 0);
  EXPECT_FALSE(router_->overlay);
  EXPECT_EQ(Listed(), 1u);
  EXPECT_TRUE(component_->radarRepeatPending());
  const std::vector<std::string> afterRun = TimerCalls(record0);
  ASSERT_EQ(afterRun.size(), 4u) << "the tick's re-arm, then the pane's at FINISHED";
  EXPECT_EQ(afterRun[2].rfind("KillTimer(", 0), 0u);
  EXPECT_EQ(afterRun[3], "SetTimer(1000)") << "a repeat is pending";
  EXPECT_TRUE(beeps().empty());
  // The next search starts from the tick 1000 ms later, through the pane.
  const size_t calls0 = tap_->calls.size();
  clock_.advance(999);
  pump();
  EXPECT_EQ(tap_->calls.size(), calls0);
  const size_t record1 = fw_->record().size();
  clock_.advance(1);
  pump();
  EXPECT_EQ(beeps(), (std::vector<UINT>{0}));
  EXPECT_EQ(tap_->From(calls0), (std::vector<std::string>{"8", "9(I4:0)", "11(I4:0)", "9(I4:3)", "11(I4:1)",
                                                          "11(I4:2)", "11(I4:3)", "11(I4:0)", "10", "12"}));
  EXPECT_EQ(router_->calculations, 4);
  EXPECT_EQ(Listed(), 3u);
  EXPECT_FALSE(component_->radarRepeatPending());
  EXPECT_EQ(TimerCalls(record1).back(), "SetTimer(60000)") << "an uninterrupted run: the interval again";
  EXPECT_EQ(fw_->timer_count(), 1u);
}

// The host disconnects the component from inside a run (the user's, or another caller's), with the
// repeat armed meanwhile (as another caller's code 48 arms it), and may let it go there too: the run
// restores the router through its own references and tells the control nothing more; no timer is left,
// the repeat's (pending after a tick of the run) included. Under AddressSanitizer nothing is read after
// the release.
struct DisconnectCase {
  const char* name;
  VARIANT_BOOL before;  // the router's connectivity switch before the run
  bool tick;            // a repeat tick comes at the second candidate and ends the loop
  const char* at;       // the router call inside which the host disconnects
  bool release;         // and releases the component there
  bool byPane;          // the user clicked Search; otherwise another caller sent code 45
};
class RadarPaneDisconnectTest : public RadarPaneRunTest, public ::testing::WithParamInterface<DisconnectCase> {};

TEST_P(RadarPaneDisconnectTest, DisconnectFromInsideARunRestoresTheRouter) {
  const DisconnectCase& c = GetParam();
  router_->connectivity = c.before;
  ASSERT_NO_FATAL_FAILURE(TickRepeat());
  size_t callsAtDisconnect = 0;
  size_t timersAfterDisconnect = 99;
  bool armed = false;
  router_->hook = [&](const std::string& call) {
    if (call == "CalculateRoute(2)" && !armed) {
      armed = true;
      Send(LCMD_RADAR_START_TIMER);  // the Search click stopped it
      ASSERT_EQ(fw_->timer_count(), 1u);
      if (c.tick) clock_.advance(kRepeatMs);  // delivered by the pane's pump at the next candidate
    }
    if (call == c.at && callsAtDisconnect == 0) {
      ASSERT_EQ(component_->state().RadarInProgress, 1);
      EXPECT_EQ(component_->radarRepeatPending(), c.tick);
      component_->Disconnect();
      callsAtDisconnect = tap_->calls.size();
      timersAfterDisconnect = fw_->timer_count();
      if (c.release) {
        component_->Release();
        component_ = nullptr;
      }
    }
  };
  if (c.byPane) {
    click(child(kSearchButton));
    pump();
  } else {
    Send(LCMD_RADAR_STOP_TIMER);
    Send(LCMD_RADAR_RUN, 10.0);  // the caller's reference is the one the host gives up inside the run
  }
  router_->hook = nullptr;
  ASSERT_GT(callsAtDisconnect, 0u) << "the run reached the router";
  EXPECT_EQ(tap_->calls.at(callsAtDisconnect - 1), "Disconnect");
  EXPECT_EQ(tap_->From(callsAtDisconnect), std::vector<std::string>{}) << "no CLEAR, no FINISHED after Disconnect";
  EXPECT_EQ(timersAfterDisconnect, 0u);
  EXPECT_FALSE(router_->overlay);
  EXPECT_EQ(router_->connectivity, c.before);
  EXPECT_EQ(router_->log.back(), "ClearOverlayPath()");
  EXPECT_EQ(router_->calculations, 1);
  EXPECT_EQ(fw_->timer_count(), 0u);
  if (component_) {
    EXPECT_EQ(component_->state().RadarInProgress, 0);
    EXPECT_EQ(component_->state().TimerInterrupt, 0);
    EXPECT_FALSE(component_->radarRepeatPending());
  }
  // Nothing repeats later.
  clock_.advance(10 * kRepeatMs);
  pump();
  EXPECT_EQ(tap_->calls.size(), callsAtDisconnect);
  EXPECT_EQ(router_->calculations, 1);
  // The host lets the component go after a Disconnect.
  if (component_) component_->Release();
  component_ = nullptr;
  EXPECT_EQ(fw_->timer_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RadarPaneDisconnectTest,
    ::testing::Values(DisconnectCase{"SwitchOnBefore", VARIANT_TRUE, false, "CalculateRoute(2)", false, true},
                      DisconnectCase{"SwitchOffBefore", VARIANT_FALSE, false, "CalculateRoute(2)", false, true},
                      DisconnectCase{"ReleasedInTheRun", VARIANT_TRUE, false, "CalculateRoute(2)", true, true},
                      DisconnectCase{"ReleasedInARunOfAnotherCaller", VARIANT_FALSE, false, "CalculateRoute(2)", true,
                                     false},
                      DisconnectCase{"RepeatPendingDuringTheRestore", VARIANT_FALSE, true, "SetConnectivitySearch(0)",
                                     true, true}),
    [](const ::testing::TestParamInfo<DisconnectCase>& info) { return std::string(info.param.name); });

// While the user's run goes on, another caller asks for a reset and a second run: both do nothing, and
// the run lists all its destinations.
TEST_F(RadarPaneRunTest, CodesFortyFourAndFortyFiveFromAnotherCallerDuringARunDoNothing) {
  int calculation = 0;
  router_->hook = [&](const std::string& call) {
    if (call != "CalculateRoute(2)" || ++calculation != 2) return;
    Send(LCMD_RADAR_RESET);
    Send(LCMD_RADAR_RUN, 5.0);
    EXPECT_EQ(component_->state().pItins->size(), 1u);
  };
  click(child(kSearchButton));
  pump();
  router_->hook = nullptr;
  EXPECT_EQ(router_->calculations, 3);
  EXPECT_EQ(router_->Calls("SetOverlayPath").size(), 1u);
  EXPECT_EQ(std::count(tap_->calls.begin(), tap_->calls.end(), std::string("12")), 1);
  EXPECT_EQ(component_->state().pItins->size(), 3u);
  EXPECT_EQ(Listed(), 3u);
  EXPECT_DOUBLE_EQ(component_->state().LastRadarSearchRadius, 3 * 1.609344);
  EXPECT_FALSE(router_->overlay);
}

// A quit request during the user's run: the pane's pump stops the real run at the next candidate (the
// router given back) and leaves the quit in the queue for the application's own loop.
TEST_F(RadarPaneRunTest, AQuitDuringARunEndsItAndStaysQueued) {
  router_->hook = [&](const std::string& call) {
    if (call == "CalculateRoute(2)" && router_->calculations == 0) PostQuitMessage(3);
  };
  click(child(kSearchButton));
  MSG quit{};
  bool quitSeen = false;
  for (int i = 0; i < 1000 && PeekMessageA(&quit, HWND{}, 0, 0, PM_REMOVE); ++i) {
    if (quit.message == WM_QUIT) {
      quitSeen = quit.wParam == 3;
      break;
    }
    TranslateMessage(&quit);
    DispatchMessageA(&quit);
  }
  router_->hook = nullptr;
  EXPECT_TRUE(quitSeen);
  EXPECT_EQ(router_->calculations, 1);
  EXPECT_EQ(tap_->From(tap_->calls.size() - 3), (std::vector<std::string>{"11(I4:0)", "10", "12"}))
      << "interrupted at candidate 2: sorting, CLEAR, FINISHED";
  EXPECT_FALSE(router_->overlay);
  EXPECT_EQ(component_->state().RadarInProgress, 0);
  EXPECT_EQ(Listed(), 1u);
}

}  // namespace
}  // namespace lumera::testing
