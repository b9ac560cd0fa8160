// Start GPS from the Settings pane on the real GPS object and the scripted serial backend: the receiver
// really runs on the held port and protocol, failed port opens are reported as failures, and a start or
// stop made by the host is seen by the button.
#include "bound_fixture.h"

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/settings_pane.h>

#include <plat/testing/ports.h>
#include <plat/testing/win.h>

#include <cstring>

namespace gps::component::testing {
namespace {

using namespace settings_ids;

class SettingsStartReal : public BoundControl {
 protected:
  // The control attached to the object, the held receiver set, the Settings tab shown anew.
  void Attach(int32_t port) {
    Connect();
    AttachControl();
    ControlState& s = gps->State();
    s.HoldSelectedDevice = 2;  // generic NMEA
    s.HoldSelectedPort = port;
    std::strcpy(s.HoldDeviceSettings, "4800,8,N,1");
    s.SelectedDevice = 2;  // what the host's own start takes
    s.SelectedPort = port;
    std::strcpy(s.DeviceSettings, "4800,8,N,1");
    s.AutoDetectGPS = 0;
    s.AutoLogging = 0;
    s.SelectedSettingsSubTab = 0;
    control_->SelectTab(kTabGpsLog);
    control_->SelectTab(kTabSettings);
    plat::testing::pump();
  }
  HWND pane_item(int id) {
    HWND pane = control_->settings_pane()->Window();
    return pane && IsWindow(pane) ? GetDlgItem(pane, id) : HWND{};
  }
  std::string caption() {
    char buffer[64] = "";
    GetWindowTextA(pane_item(kStartStop), buffer, sizeof buffer);
    return buffer;
  }
  void click_start() {
    plat::testing::click(pane_item(kStartStop));
    plat::testing::pump();
  }
  LONG Valid() {
    LONG v = -1;
    gps->IsValidId(1, &v);
    return v;
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const std::string& c : host->calls)
      if (c.rfind("message(", 0) == 0) out.push_back(c);
    return out;
  }

  plat::testing::ScopedComMap comMap;
  plat::testing::ScriptedSerialBackend serial;
};

TEST_F(SettingsStartReal, StartGpsRunsTheReceiverOnTheHeldPortAndProtocol) {
  serial.add_port(5);
  Attach(5);
  // Without a running worker, whose auto-detect would walk the receiver the start makes over the ports
  // before the held port is set; the start runs the worker again.
  ASSERT_EQ(gps->EndGPSThread(), S_OK);
  EXPECT_EQ(caption(), "Start GPS");
  click_start();
  EXPECT_EQ(Valid(), 1);
  INT type = -1, port = -1;
  gps->GetType(1, &type);
  gps->GetComPort(1, &port);
  EXPECT_EQ(type, 0) << "NMEA, the protocol of make 2";
  EXPECT_EQ(port, 5);
  // The port opened is the held one (the worker may open it again after a silent spell in real time).
  const std::vector<uint32_t> opens = serial.open_attempts();
  ASSERT_FALSE(opens.empty());
  for (uint32_t com : opens) EXPECT_EQ(com, 5u);
  EXPECT_EQ(control_->selected_tab(), kTabStatus);
  EXPECT_TRUE(messages().empty());

  control_->SelectTab(kTabSettings);
  EXPECT_EQ(caption(), "Stop GPS");
  click_start();
  EXPECT_EQ(Valid(), 0);
  EXPECT_EQ(caption(), "Start GPS");
}

TEST_F(SettingsStartReal, PortFailuresAreReportedAndLeaveNoReceiver) {
  const struct {
    int32_t port;
    int open_code;  // 1: the port is not there at all
    const char* message;
  } cases[] = {
      {6, 1, "Can't open specified COM port."},
      {7, -5, "Invalid port settings specified."},
      {8, -6, "Can't set timeout information for specified port."},
      {9, -7, "Can't raise DTR on specified COM port."},
  };
  for (const auto& c : cases)
    if (c.open_code != 1) serial.add_port(static_cast<uint32_t>(c.port), c.open_code);
  Attach(6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    gps->State().HoldSelectedPort = c.port;
    host->calls.clear();
    click_start();
    EXPECT_EQ(messages(), std::vector<std::string>{std::string("message(Quorvel GPS Error: ") + c.message + ")"});
    EXPECT_EQ(Valid(), 0) << "no receiver is left";
    EXPECT_EQ(control_->selected_tab(), kTabSettings);
    EXPECT_EQ(caption(), "Start GPS");
  }
}

TEST_F(SettingsStartReal, AStartAndStopByTheHostAreSeenByTheButton) {
  serial.add_port(5);
  Attach(5);
  LONG ok = 0;
  ASSERT_EQ(gps->Start2(1, 1, eNO_AUTO_LOG, &ok), S_OK);  // the host's "Start GPS." command
  plat::testing::pump();
  EXPECT_EQ(Valid(), 1);
  if (control_->selected_tab() != kTabSettings) control_->SelectTab(kTabSettings);
  EXPECT_EQ(caption(), "Stop GPS");
  click_start();
  EXPECT_EQ(Valid(), 0) << "the click stops what the host started";
  EXPECT_EQ(caption(), "Start GPS");
}

}  // namespace
}  // namespace gps::component::testing
