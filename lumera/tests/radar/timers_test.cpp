// The Radar's repeat timer and the 150 ms deferred update on the host's timers, driven by the virtual
// clock: arming and stopping, the deferred event with the pending route id, a tick while the host is not
// in front, a tick without a focus window, a tick during a run that never waits, and no timer left
// after Disconnect.
#include "radar_host_fakes.h"

namespace lumera::testing {
namespace {

class RadarTimersTest : public RadarHostTest {
 protected:
  void SetUp() override {
    RadarHostTest::SetUp();
    connect();
    s().RadarTimerEnabled = 1;
    s().RadarTimerMS = 60000;
    fw_->record().clear();
    log_.clear();
  }
};

TEST_F(RadarTimersTest, StartArmsTheIntervalOnlyWhenEnabledAndStopKillsIt) {
  const struct {
    int32_t enabled;
    int32_t ms;
    std::vector<std::string> calls;
  } rows[] = {
      {1, 60000, {"SetTimer(60000) id 1"}},
      {0, 60000, {}},
      {1, 0, {}},
      {1, -5, {}},
      {1, 180000, {"SetTimer(180000) id 2"}},
  };
  for (const auto& r : rows) {
    s().RadarTimerEnabled = r.enabled;
    s().RadarTimerMS = r.ms;
    fw_->record().clear();
    send(LCMD_RADAR_START_TIMER);
    EXPECT_EQ(timer_calls(), r.calls) << r.enabled << " " << r.ms;
    EXPECT_EQ(fw_->timer_count(), r.calls.size());
    EXPECT_EQ(c().radarTimerId() != 0, !r.calls.empty());
    send(LCMD_RADAR_STOP_TIMER);
    EXPECT_EQ(fw_->timer_count(), 0u);
    EXPECT_EQ(c().radarTimerId(), 0);
  }
  // A second start replaces the armed timer.
  s().RadarTimerEnabled = 1;
  s().RadarTimerMS = 60000;
  send(LCMD_RADAR_START_TIMER);
  send(LCMD_RADAR_START_TIMER);
  EXPECT_EQ(fw_->timer_count(), 1u);
  // Code 49 leaves the deferred update armed.
  c().StartDeferredUpdate();
  EXPECT_EQ(fw_->timer_count(), 2u);
  send(LCMD_RADAR_STOP_TIMER);
  EXPECT_EQ(fw_->timer_count(), 1u);
  EXPECT_NE(c().deferredTimerId(), 0);
  disconnect();
  EXPECT_EQ(fw_->timer_count(), 0u);
}

TEST_F(RadarTimersTest, TheDeferredUpdateFiresOnceWithThePendingRouteId150MsLater) {
  plat::ComObject<SiteSink>* site = nullptr;
  plat::CreateObject(&site);
  DWORD cookie = 0;
  ASSERT_EQ(c().controlSitePoint().Advise(site->GetControllingUnknown(), &cookie), S_OK);
  s().m_nATWRouteID = 9;
  EXPECT_TRUE(c().RefreshAlongRoute(true));
  EXPECT_EQ(c().pendingAlongRouteId(), 9);
  EXPECT_EQ(s().m_nATWRouteID, 0);
  EXPECT_EQ(timer_calls(), (std::vector<std::string>{"SetTimer(150) id 1"}));
  advance(149);
  EXPECT_TRUE(site->events.empty());
  advance(1);
  EXPECT_EQ(site->events, (std::vector<std::string>{"3,9"}));
  EXPECT_EQ(fw_->timer_count(), 0u);
  EXPECT_EQ(c().deferredTimerId(), 0);
  advance(1000);
  EXPECT_EQ(site->events.size(), 1u);
  // A second refresh before the tick restarts the wait.
  s().m_nATWRouteID = 4;
  c().RefreshAlongRoute(true);
  advance(100);
  s().m_nATWRouteID = 5;
  c().RefreshAlongRoute(true);
  advance(100);
  EXPECT_EQ(site->events.size(), 1u);
  advance(50);
  EXPECT_EQ(site->events, (std::vector<std::string>{"3,9", "3,5"}));
  c().controlSitePoint().Unadvise(cookie);
  site->Release();
}

TEST_F(RadarTimersTest, ATickRepeatsTheSearchOnlyWhileTheHostIsInFront) {
  // V the file-dialog owner, W the host's top window, A the active window; null: not known.
  const struct {
    const char* name;
    HWND v, w, a;
    bool repeated;
  } rows[] = {
      {"all the host", top_, top_, top_, true},
      {"no top window known", other_, nullptr, other_, true},
      {"dialog owner elsewhere", other_, top_, top_, false},
      {"no owner, another window active", nullptr, top_, other_, false},
      {"owner the host, another window active", top_, top_, other_, false},
      {"no owner, the host active", nullptr, top_, top_, true},
  };
  for (const auto& r : rows) {
    windows_->owner = r.v;
    windows_->top = r.w;
    SetActiveWindow(r.a);
    SetFocus(r.a);
    control_->calls.clear();
    log_.clear();
    plat::win::ClearRecords();
    send(LCMD_RADAR_START_TIMER);
    fw_->record().clear();
    advance(59999);
    EXPECT_TRUE(log_.empty()) << r.name;
    advance(1);
    EXPECT_EQ(log_.front(), "DialogOwner(2)") << r.name;
    EXPECT_EQ(log_.at(1), "GetHostWindow(6)") << r.name;
    if (r.repeated) {
      EXPECT_EQ(log_.back(), "BringPageUp(5)") << r.name;
      EXPECT_EQ(control_codes(), (std::vector<LONG>{LCTL_RADAR_RUN})) << r.name;
      EXPECT_EQ(plat::testing::beeps(), (std::vector<UINT>{0})) << r.name;
      ASSERT_EQ(timer_calls().size(), 1u) << r.name;
      EXPECT_EQ(timer_calls()[0].rfind("KillTimer(", 0), 0u) << r.name;
      EXPECT_EQ(fw_->timer_count(), 0u) << r.name << ": the pane re-arms it after the run";
    } else {
      EXPECT_EQ(log_.size(), 2u) << r.name;
      EXPECT_TRUE(control_codes().empty()) << r.name;
      EXPECT_TRUE(plat::testing::beeps().empty()) << r.name;
      ASSERT_EQ(timer_calls().size(), 2u) << r.name;
      EXPECT_EQ(timer_calls()[1].rfind("SetTimer(60000)", 0), 0u) << r.name;
      EXPECT_EQ(fw_->timer_count(), 1u) << r.name;
    }
    send(LCMD_RADAR_STOP_TIMER);
  }
}

TEST_F(RadarTimersTest, TheWindowServicesAreHeldOnlyForTheTick) {
  auto refs = [](IUnknown* o) {
    o->AddRef();
    return o->Release();
  };
  IUnknown* host = windows_->GetControllingUnknown();
  const ULONG before = refs(host);
  send(LCMD_RADAR_START_TIMER);
  advance(60000);
  EXPECT_EQ(control_codes(), (std::vector<LONG>{LCTL_RADAR_RUN}));
  EXPECT_EQ(refs(host), before);
}

TEST_F(RadarTimersTest, WithoutAFocusWindowATickAnswersFailAndDoesNothing) {
  send(LCMD_RADAR_START_TIMER);
  const SHORT id = c().radarTimerId();
  ASSERT_NE(id, 0);
  SetFocus(nullptr);
  ASSERT_EQ(GetFocus(), HWND{});
  fw_->record().clear();
  EXPECT_EQ(c().OnTimer(id, nullptr, 0), E_FAIL);
  advance(60000);
  advance(60000);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(control_codes().empty());
  EXPECT_TRUE(timer_calls().empty());
  EXPECT_EQ(c().radarTimerId(), id);
  EXPECT_EQ(fw_->timer_count(), 1u);
  // The deferred update waits for a focus window too.
  c().StartDeferredUpdate();
  EXPECT_EQ(c().OnTimer(c().deferredTimerId(), nullptr, 0), E_FAIL);
  EXPECT_NE(c().deferredTimerId(), 0);
  // Back in focus, the next tick runs.
  SetFocus(top_);
  advance(60000);
  EXPECT_EQ(control_codes(), (std::vector<LONG>{LCTL_RADAR_RUN}));
  EXPECT_EQ(c().OnTimer(999, nullptr, 0), S_OK);  // another id: nothing
}

// The pane runs the search inside LCTL_RADAR_RUN: code 49, then the run, during which its pump delivers
// the next radar tick; the run ends at its next progress step, clearing TimerInterrupt, and the pane
// re-arms the timer (code 48) when it has shown the results.
TEST_F(RadarTimersTest, ATickDuringARunNeverWaitsAndTheSearchRepeatsAfterIt) {
  int runs = 0;
  std::vector<int32_t> interruptsSeen;
  control_->scripts[LCTL_RADAR_RUN] = [&] {
    ++runs;
    send(LCMD_RADAR_STOP_TIMER);
    s().RadarInProgress = 1;
    if (runs == 1) {
      // The repeat timer was armed before this run (by the test below); a tick arrives in the pump.
      send(LCMD_RADAR_START_TIMER);
      fw_->record().clear();
      advance(60000);
      EXPECT_EQ(s().TimerInterrupt, 1) << "the tick returned at once, asking the run to stop";
      EXPECT_TRUE(c().radarRepeatPending());
      EXPECT_EQ(timer_calls(), (std::vector<std::string>{"KillTimer(2)", "SetTimer(1000) id 3"}));
      // Still running a second later: asked again, never waiting.
      advance(1000);
      EXPECT_EQ(s().TimerInterrupt, 1);
      EXPECT_EQ(fw_->timer_count(), 1u);
    }
    // The run's next progress step sees the interrupt and ends.
    interruptsSeen.push_back(s().TimerInterrupt);
    s().TimerInterrupt = 0;
    s().RadarInProgress = 0;
    // FinishSearch.
    send(LCMD_RADAR_START_TIMER);
  };
  send(LCMD_RADAR_START_TIMER);
  advance(60000);  // the first repeat starts run 1
  ASSERT_EQ(runs, 1);
  EXPECT_EQ(interruptsSeen, (std::vector<int32_t>{1}));
  // After the interrupted run the repeat comes 1000 ms later, not a whole interval.
  EXPECT_TRUE(c().radarRepeatPending());
  fw_->record().clear();
  advance(999);
  EXPECT_EQ(runs, 1);
  advance(1);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(c().radarRepeatPending());
  EXPECT_EQ(interruptsSeen, (std::vector<int32_t>{1, 0}));
  // Run 2 was not interrupted: the interval again.
  EXPECT_EQ(timer_calls().back().rfind("SetTimer(60000)", 0), 0u);
  EXPECT_EQ(control_codes(), (std::vector<LONG>{LCTL_RADAR_RUN, LCTL_RADAR_RUN}));
  control_->scripts.clear();
}

TEST_F(RadarTimersTest, ARepeatPendingIsDroppedByStopAndBySwitchingTheRepeatOff) {
  s().RadarInProgress = 1;
  send(LCMD_RADAR_START_TIMER);
  advance(60000);
  ASSERT_TRUE(c().radarRepeatPending());
  send(LCMD_RADAR_STOP_TIMER);
  EXPECT_FALSE(c().radarRepeatPending());
  EXPECT_EQ(fw_->timer_count(), 0u);
  advance(60000);
  ASSERT_TRUE(!c().radarRepeatPending());
  send(LCMD_RADAR_START_TIMER);
  advance(60000);
  ASSERT_TRUE(c().radarRepeatPending());
  s().RadarTimerEnabled = 0;
  send(LCMD_RADAR_START_TIMER);
  EXPECT_FALSE(c().radarRepeatPending());
  EXPECT_EQ(fw_->timer_count(), 0u);
  s().RadarInProgress = 0;
  EXPECT_TRUE(control_codes().empty());
}

TEST_F(RadarTimersTest, DisconnectLeavesNoTimerArmed) {
  send(LCMD_RADAR_START_TIMER);
  c().StartDeferredUpdate();
  ASSERT_EQ(fw_->timer_count(), 2u);
  disconnect();
  EXPECT_EQ(fw_->timer_count(), 0u);
  EXPECT_EQ(c().radarTimerId(), 0);
  EXPECT_EQ(c().deferredTimerId(), 0);
  EXPECT_EQ(s().TimerInterrupt, 1);
  advance(200000);
  EXPECT_TRUE(control_codes().empty());
  // A pending repeat does not survive it either.
  c().Connect(fw());
  s().RadarInProgress = 1;
  send(LCMD_RADAR_START_TIMER);
  advance(60000);
  ASSERT_TRUE(c().radarRepeatPending());
  c().Disconnect();
  EXPECT_FALSE(c().radarRepeatPending());
  EXPECT_EQ(fw_->timer_count(), 0u);
}

}  // namespace
}  // namespace lumera::testing
