// End to end on a real capture: the user picks the receiver and port in the Device sub-dialog, clears
// "Auto Detect GPS" and clicks "Start GPS"; the receiver then reads a Garmin capture from a
// pseudo-terminal at 4800 baud in virtual time and the object's positions follow the reference decoding.
// Stop GPS then ends the automatic log that the start began, and the save dialog keeps it where the user
// chose. A second start from a saved port that is not mapped is refused with the port message; on a
// pseudo-terminal a baud rate the port cannot take is refused and a silent port starts. The object
// and its control are made and attached by the host library through the class registry.
#include "hosted_fixture.h"
#include "nmea_fixture.h"
#include "reference_positions.h"

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/device_dialog.h>
#include <gps/component/panes/settings_pane.h>
#include <gps/engine/track_log.h>

#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/virtual_clock.h>
#include <plat/testing/win.h>
#include <plat/testing/win_lists.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace gps::component::testing {
namespace {

using namespace settings_ids;
using plat::testing::pump;

// The virtual clock goes first, before the object and its worker.
struct ClockFirst {
  plat::testing::VirtualClock clock;
};

class SettingsCapture : public ClockFirst, public HostedGps {
 protected:
  // The host starts the object and attaches its control; the test's settings, then the Settings tab anew.
  void Attach() {
    StartHost();
    ControlState& s = gps->State();
    s.AutoDetectGPS = 1;
    s.SelectedSettingsSubTab = 0;
    control->SelectTab(kTabGpsLog);
    control->SelectTab(kTabSettings);
    pump();
  }
  HWND pane_item(int id) {
    HWND pane = control->settings_pane()->Window();
    return pane && IsWindow(pane) ? GetDlgItem(pane, id) : HWND{};
  }
  HWND device_item(int id) {
    auto& pane = static_cast<CGpsSettingsPane&>(*control->settings_pane());
    return GetDlgItem(pane.SubDialog(kDeviceButton)->m_hWnd, id);
  }
  std::string text(HWND h) {
    char buffer[128] = "";
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
  }
  int combo_index(HWND combo, const std::string& item) {
    const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[128] = "";
      SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      if (item == buffer) return i;
    }
    return -1;
  }
  int make_index(HWND combo, int32_t make) {
    const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == make) return i;
    return -1;
  }
  LONG Valid() {
    LONG v = -1;
    gps->IsValidId(1, &v);
    return v;
  }
};

TEST_F(SettingsCapture, StartGpsFromThePaneReadsTheCapture) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin15x.log");
  const std::vector<LatLon> reference = ReferencePositions(log.string() + ".chk");
  ASSERT_FALSE(reference.empty());

  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  Attach();

  // As a user: the Device sub-dialog, make 2 and COM5, Done; "Auto Detect GPS" cleared; Start GPS.
  ControlState& s = gps->State();
  EXPECT_EQ(s.AutoLogging, 1) << "automatic logging at its default";
  s.AutoDetectGPS = 0;  // lets the Device button be used; the option row below is the user's way
  control->GPS_Control_Message(8, {}, {}, nullptr);
  plat::testing::click(pane_item(kDeviceButton));
  pump();
  HWND makes = device_item(device_ids::kMake);
  HWND ports = device_item(device_ids::kPort);
  ASSERT_GE(make_index(makes, 2), 0);
  plat::testing::choose_combo_item(makes, make_index(makes, 2));
  pump();
  ASSERT_GE(combo_index(ports, "COM5"), 0);
  plat::testing::choose_combo_item(ports, combo_index(ports, "COM5"));
  pump();
  EXPECT_EQ(text(device_item(device_ids::kSettings)), "4800,8,N,1");
  plat::testing::click(device_item(device_ids::kDone));
  pump();
  EXPECT_EQ(s.HoldSelectedDevice, 2);
  EXPECT_EQ(s.HoldSelectedPort, 5);
  s.AutoDetectGPS = 1;
  control->GPS_Control_Message(19, {}, {}, nullptr);
  HWND options = pane_item(kOptions);
  int auto_detect_row = -1;
  const auto rows = plat::testing::list_rows(options);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].lparam == 0) auto_detect_row = static_cast<int>(i);
  ASSERT_GE(auto_detect_row, 0);
  plat::testing::check_item(options, auto_detect_row);
  pump();
  EXPECT_EQ(s.AutoDetectGPS, 0);
  plat::testing::click(pane_item(kStartStop));
  pump();

  ASSERT_EQ(Valid(), 1);
  INT type = -1, port = -1;
  gps->GetType(1, &type);
  gps->GetComPort(1, &port);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(port, 5);
  EXPECT_EQ(control->selected_tab(), kTabStatus);

  // 48 bytes (4800 baud for 100 ms) between steps of the clock; the positions sampled at each step.
  const std::string bytes = gps::testing::LoadCapture(log.string(), true);
  // Before the first fix the object answers the start position; it is no fix of the capture.
  double start_lat = 0, start_lon = 0;
  gps->Latitude(1, &start_lat);
  gps->Longitude(1, &start_lon);
  std::vector<std::pair<double, double>> seen;
  for (size_t at = 0; at < bytes.size(); at += 48) {
    ASSERT_TRUE(pty.feed(bytes.substr(at, 48)));
    clock.advance(100);
    pump();  // the host's tick
    double lat = 0, lon = 0;
    gps->Latitude(1, &lat);
    gps->Longitude(1, &lon);
    if ((lat != start_lat || lon != start_lon) && (seen.empty() || seen.back() != std::make_pair(lat, lon))) seen.emplace_back(lat, lon);
  }
  for (int i = 0; i < 20; ++i) {
    clock.advance(100);
    pump();
  }
  ASSERT_FALSE(seen.empty()) << "fixes arrived";
  EXPECT_TRUE(InReferenceOrder(seen, reference));

  // As a user: the Settings tab, Stop GPS; the save dialog of the automatic log saved to a scratch path.
  const std::string automatic = logs + "/" + gps->CurrentLogName();
  ASSERT_TRUE(std::filesystem::exists(automatic)) << "the start began the automatic log";
  const std::string saved = (scratch / "trip.gpl").string();
  plat::testing::ScriptedResponders responders;
  responders.answer_save(saved);
  control->SelectTab(kTabSettings);
  EXPECT_EQ(text(pane_item(kStartStop)), "Stop GPS");
  plat::testing::click(pane_item(kStartStop));
  pump();
  EXPECT_EQ(Valid(), 0);
  EXPECT_EQ(text(pane_item(kStartStop)), "Start GPS");
  ASSERT_EQ(responders.saves_shown().size(), 1u) << "one save dialog at the stop";
  EXPECT_TRUE(responders.boxes_shown().empty());
  EXPECT_FALSE(std::filesystem::exists(automatic)) << "the log moved to the chosen path";
  ASSERT_TRUE(std::filesystem::exists(saved));
  // The saved log's fixes (the records away from the start position) in the capture's order.
  const std::string bytes_saved = plat::testing::ScratchDir::read_file(saved);
  ASSERT_EQ(bytes_saved.size() % gps::kGpsLogRecordSize, 0u);
  std::vector<std::pair<double, double>> logged;
  for (size_t at = 0; at < bytes_saved.size(); at += gps::kGpsLogRecordSize) {
    const gps::GpsLogRecord r = gps::DecodeLogRecord(reinterpret_cast<const uint8_t*>(bytes_saved.data() + at));
    if (r.latitude != start_lat || r.longitude != start_lon) logged.emplace_back(r.latitude, r.longitude);
  }
  ASSERT_FALSE(logged.empty());
  EXPECT_TRUE(InReferenceOrder(logged, reference));
}

TEST_F(SettingsCapture, ASavedPortThatIsNotMappedIsRefused) {
  plat::testing::ScopedComMap map;  // complete and empty
  Attach();
  ControlState& s = gps->State();
  s.AutoLogging = 0;
  s.AutoDetectGPS = 0;
  s.HoldSelectedDevice = 2;
  s.HoldSelectedPort = 6;
  std::strcpy(s.HoldDeviceSettings, "4800,8,N,1");
  plat::testing::ScriptedResponders responders;
  plat::testing::click(pane_item(kStartStop));
  pump();
  EXPECT_EQ(Valid(), 0);
  EXPECT_EQ(control->selected_tab(), kTabSettings);
  ASSERT_EQ(responders.boxes_shown().size(), 1u);
  EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Error");
  EXPECT_EQ(responders.boxes_shown()[0].text, "Can't open specified COM port.");
}

// On a pseudo-terminal: a held settings text whose baud rate the port cannot take (as a saved setting can
// bring it) is refused with the settings message; a port that has sent nothing yet is a start.
TEST_F(SettingsCapture, ThePortsOwnAnswersOnAPseudoTerminal) {
  const struct {
    const char* settings;
    LONG valid;
    int32_t tab;
    const char* message;  // "" for none
  } rows[] = {
      {"14400,8,N,1", 0, kTabSettings, "Invalid port settings specified."},
      {"4800,8,N,1", 1, kTabStatus, ""},
  };
  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  Attach();
  ControlState& s = gps->State();
  s.AutoLogging = 0;
  s.AutoDetectGPS = 0;
  s.HoldSelectedDevice = 2;
  s.HoldSelectedPort = 5;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.settings);
    std::strcpy(s.HoldDeviceSettings, r.settings);
    plat::testing::ScriptedResponders responders;
    plat::testing::click(pane_item(kStartStop));
    pump();
    EXPECT_EQ(Valid(), r.valid);
    EXPECT_EQ(control->selected_tab(), r.tab);
    if (*r.message) {
      ASSERT_EQ(responders.boxes_shown().size(), 1u);
      EXPECT_EQ(responders.boxes_shown()[0].caption, "Quorvel GPS Error");
      EXPECT_EQ(responders.boxes_shown()[0].text, r.message);
      EXPECT_EQ(responders.boxes_shown()[0].style & 0xF0u, static_cast<UINT>(MB_ICONSTOP));  // the icon bits
    } else {
      EXPECT_TRUE(responders.boxes_shown().empty());
    }
  }
  control->SelectTab(kTabSettings);
  plat::testing::click(pane_item(kStartStop));
  pump();
  EXPECT_EQ(Valid(), 0);
}

}  // namespace
}  // namespace gps::component::testing
