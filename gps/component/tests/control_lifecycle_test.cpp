// The GPS control attached to the real GPS object by the host library: the object and the control made
// by ProgID through the class registry, the control's window first, then the object's AttachControl, and
// at the end the save event and the close event; the control made through the construction seam with
// recording panes and a recorder of its interface calls.
#include "hosted_fixture.h"
#include "recording_panes.h"

#include <host/events/host_events.h>

#include <plat/testing/win.h>

namespace gps::component::testing {
namespace {

class ControlLifecycle : public HostedGps {
 protected:
  void SetUp() override {
    HostedGps::SetUp();
    previous_ = SetGpsControlSeam(
        {RecordingPaneFactory(&panes_), [this](const std::string& call) { calls_.push_back(call); }});
  }
  void TearDown() override {
    HostedGps::TearDown();
    SetGpsControlSeam(previous_);
  }
  // The commands registered with the host's command menu.
  size_t menu_commands() {
    size_t n = 0;
    for (const host::CallRecord& r : host->record()) n += r.call.rfind("command(", 0) == 0;
    return n;
  }
  bool recorded(const std::string& call) {
    for (const host::CallRecord& r : host->record())
      if (r.call == call && r.hr == S_OK) return true;
    return false;
  }

  GpsControlSeam previous_;
  PaneScript panes_;
  std::vector<std::string> calls_;
};

const std::vector<std::string> kAttach = {"Message(3)", "Message(4)", "Message(5)", "Message(7)",
                                          "Message(6)", "Connect",    "SetState",   "SetLogsPath"};

TEST_F(ControlLifecycle, AttachReopenSaveAndCloseThroughTheHost) {
  StartHost();
  const std::string cookie = std::to_string(window_cookie);
  EXPECT_TRUE(recorded("GetControlInfo(0) caption 212 control Quorvel.TB2003.GPS_Control.1"));
  EXPECT_TRUE(recorded("AttachControl(0, " + cookie + ")"));
  EXPECT_EQ(calls_, kAttach) << "the object's codes 3, 4, 5, 7, 6, then Connect, SetState, SetLogsPath";
  EXPECT_EQ(GetParent(control->m_hWnd), host->top_window()) << "the window exists before the attach";
  EXPECT_EQ(control->state(), &gps->State());
  EXPECT_NE(control->device_list(), nullptr) << "the object's device list";
  EXPECT_NE(control->system(), nullptr);
  EXPECT_NE(control->status(), nullptr);
  EXPECT_NE(control->logging(), nullptr);
  EXPECT_EQ(control->selected_tab(), gps->State().SelectedSubtab);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(control->m_hWnd, kTabStatus))) << "no receiver runs and no log plays";
  // A unit change of the host reaches the control through the events component as the object's code 3.
  for (LONG units : {1, 0}) {
    calls_.clear();
    ASSERT_TRUE(host->change_setting(10030, units));
    EXPECT_EQ(calls_, (std::vector<std::string>{"Message(3)"}));
    EXPECT_EQ(control->unit_system(), units);
  }

  // The host closes the control and opens a new one: the first gives every reference back, the second
  // takes as many.
  const ULONG attached = gps_references();
  plat::ComPtr<IQuorvel_GPS_Control> hold_first(control);
  CGpsControl* first = control;
  calls_.clear();
  for (host::ComponentEntry& e : host->framework().entries())
    if (e.prog_id == kGpsProgId) host->reopen_control(e.cookie);
  std::vector<std::string> reopen = {"Disconnect"};
  reopen.insert(reopen.end(), kAttach.begin(), kAttach.end());
  EXPECT_EQ(calls_, reopen);
  EXPECT_EQ(first->state(), nullptr) << "the closed control keeps no pointer into the object";
  EXPECT_EQ(first->device_list(), nullptr);
  EXPECT_EQ(first->system(), nullptr);
  hold_first.reset();
  EXPECT_EQ(gps_references(), attached) << "references balanced over a second Connect";

  // The user picks the GPS Log tab; the host's close saves it and disconnects.
  plat::ComPtr<IUnknown> keep(static_cast<IConnectionPointContainer*>(gps));
  plat::ComPtr<IQuorvel_GPS_Control> second;
  for (host::ComponentEntry& e : host->framework().entries())
    if (e.prog_id == kGpsProgId) e.control->QueryInterface(IID_IQuorvel_GPS_Control, second.put_void());
  ASSERT_TRUE(second);
  auto* now = static_cast<CGpsControl*>(second.get());
  SendMessageA(now->m_hWnd, WM_COMMAND, MAKEWPARAM(kTabGpsLog, BN_CLICKED),
               static_cast<LPARAM>(GetDlgItem(now->m_hWnd, kTabGpsLog).to_u32()));
  calls_.clear();
  host->shutdown();
  EXPECT_EQ(calls_, (std::vector<std::string>{"GetState", "Disconnect"}));
  EXPECT_EQ(gps->State().SelectedSubtab, kTabGpsLog);
  EXPECT_EQ(now->state(), nullptr);
  EXPECT_EQ(now->device_list(), nullptr);
  second.reset();
  host.reset();
  EXPECT_EQ(gps_references(), 1u) << "every reference but the test's released with the host";
  gps = nullptr;
  keep.reset();
}

// The host's command menu reaches the object through the events component's CommandMenuSink point, where
// the object advised its sink at Connect: AddCommands once it started, RunCommand(cookie, id) heard by the
// object and run only for its own cookie.
TEST_F(ControlLifecycle, CommandMenuThroughTheEventsComponent) {
  StartHost();
  const SHORT own = gps->ComponentCookie();
  EXPECT_EQ(host->events()->sink_count(IID_IQuorvelFramework_CommandMenuSink), 1u);
  EXPECT_TRUE(recorded("AddCommands"));
  EXPECT_EQ(menu_commands(), 8u);
  const LONG autoPanOn = gps->CommandId(4);
  ASSERT_NE(autoPanOn, 0);
  const SHORT other = static_cast<SHORT>(own + 1);
  host->run_command(other, autoPanOn);
  EXPECT_FALSE(gps->AutoPanOn()) << "another component's command";
  EXPECT_TRUE(recorded("RunCommand(" + std::to_string(other) + ", " + std::to_string(autoPanOn) + ")"));
  host->run_command(own, autoPanOn);
  EXPECT_TRUE(gps->AutoPanOn());
  host->run_command(own, gps->CommandId(7));
  EXPECT_FALSE(gps->AutoPanOn());
}

// Without the events component the host has no command-menu point: the object registers no command.
TEST_F(ControlLifecycle, NoCommandMenuWithoutTheEventsComponent) {
  events_component = false;
  StartHost();
  EXPECT_FALSE(recorded("AddCommands"));
  EXPECT_EQ(gps->CommandId(4), 0);
  EXPECT_EQ(menu_commands(), 0u);
}

}  // namespace
}  // namespace gps::component::testing
