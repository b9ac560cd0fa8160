// End to end on a real capture: the GPS object and its control, made by the host library through the class
// registry and attached by it, with metric units set through the host's events component, run receiver 1 on a pseudo-terminal that is COM 5 of the test COM map. The capture is fed at 4800 baud in
// virtual time (48 bytes before each 100 ms step). The Status tab follows the start and the stop; a
// constellation bound to the control and a read-out fed from the object's readers, on statics of a test
// dialog, show the first epoch as the reference decoding has it.
#include "hosted_fixture.h"
#include "nmea_fixture.h"
#include "pty_feed.h"

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/status_pane.h>
#include <gps/component/widgets/position_readout.h>
#include <gps/component/widgets/satellite_plot.h>
#include <gps/component/widgets/widget_resources.h>

#include <plat/sys/clock.h>
#include <plat/sys/serial.h>
#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/virtual_clock.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/win/recorded.h>
#include <plat/win/responders.h>
#include <wendle/wendle.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/ioctl.h>

namespace gps::component::testing {
namespace {

constexpr size_t kBytesPerStep = 48;  // 4800 baud, ten bits a byte: 48 bytes in 100 ms
constexpr uint64_t kStepMs = 100;

// The virtual clock comes first: the object starts its worker when it is made.
struct VirtualTime {
  plat::testing::VirtualClock clock;
};

class ControlCapture : protected VirtualTime, public HostedGps {
 protected:
  void SetUp() override {
    HostedGps::SetUp();
    // The stop ends the automatic log and asks where to keep it: no name.
    plat::win::SetSaveDialogResponder([this](const plat::win::SaveDialogShown& shown) {
      save_dialogs_.push_back(shown.title);
      return std::optional<std::string>();
    });
    plat::win::ClearRecords();
    RegisterWidgetResources();
    dialog_ = CreateWindowExA(0, "#32770", "test", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, HWND{}, HMENU{},
                              HINSTANCE{}, nullptr);
  }
  void TearDown() override {
    plot_.UnsubclassWindow();
    readout_.UnsubclassWindow();
    DestroyWindow(dialog_);
    HostedGps::TearDown();
    plat::KillAllThreadTimers();
    plat::win::SetSaveDialogResponder(nullptr);
  }
  HWND make_static(int x, int y, int w, int h) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, x, y, w, h, dialog_, HMENU{}, HINSTANCE{}, nullptr);
  }
  void repaint(HWND h) {
    InvalidateRect(h, nullptr, FALSE);
    clock.advance(1);
    plat::testing::pump();
  }
  bool status_enabled() { return IsWindowEnabled(GetDlgItem(control->m_hWnd, kTabStatus)) != FALSE; }

  CSatelliteSkyPlot plot_;
  CGpsPositionReadout readout_;
  std::vector<std::string> save_dialogs_;
  HWND dialog_{};
};

struct SkySatellite {
  int elevation, azimuth;
  bool used;
};

TEST_F(ControlCapture, StatusTabConstellationAndReadoutOnTheFirstEpoch) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin15x.log");
  // The reference decoding: the first TPV with a position and the first SKY record with satellites.
  nlohmann::json tpv, sky;
  {
    std::istringstream chk(plat::testing::ScratchDir::read_file(log.string() + ".chk"));
    for (std::string line; std::getline(chk, line) && (tpv.is_null() || sky.is_null());) {
      if (line.empty() || line[0] != '{') continue;
      auto j = nlohmann::json::parse(line);
      if (tpv.is_null() && j.value("class", "") == "TPV" && j.contains("lat") && j.contains("altMSL")) tpv = j;
      if (sky.is_null() && j.value("class", "") == "SKY" && j.contains("satellites")) sky = j;
    }
  }
  ASSERT_FALSE(tpv.is_null());
  ASSERT_FALSE(sky.is_null());
  std::map<int, SkySatellite> expected;
  for (const auto& s : sky["satellites"])
    expected[s["PRN"].get<int>()] = {static_cast<int>(s["el"].get<double>()), static_cast<int>(s["az"].get<double>()),
                                     s["used"].get<bool>()};
  ASSERT_EQ(expected.size(), 11u);

  const std::string capture = gps::testing::LoadCapture(log.string(), true);
  // The repaint comes once the third GSV sentence of the first epoch is in.
  const size_t third = capture.find("$GPGSV,3,3,");
  ASSERT_NE(third, std::string::npos);
  const size_t epoch_end = capture.find('\n', third) + 1;
  ASSERT_LT(epoch_end, capture.find("$GPGGA", capture.find("$GPGGA") + 1)) << "before the second epoch's GGA";

  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  RealSerialPorts ports;

  // The host makes the object and its control through the class registry and attaches the control; the
  // user then sets metric units, which the host announces through its events component.
  StartHost();
  HWND window = control->m_hWnd;
  ASSERT_TRUE(IsWindow(window));
  EXPECT_EQ(GetParent(window), host->top_window());
  ASSERT_TRUE(host->change_setting(10030, 1));
  plat::testing::pump();
  EXPECT_EQ(control->unit_system(), 1) << "the control follows the host's setting";
  ASSERT_TRUE(host->change_setting(10030, 0));
  plat::testing::pump();
  EXPECT_FALSE(status_enabled()) << "no receiver runs";
  EXPECT_EQ(control->unit_system(), 0);
  EXPECT_EQ(control->coordinate_format(), 0);

  // The widgets: a constellation bound to the control, a read-out in the control's format and units.
  HWND plot_window = make_static(10, 10, 100, 100);
  HWND readout_window = make_static(120, 10, 200, 60);
  ASSERT_TRUE(plot_.Attach(plot_window));
  plot_.SetSource(control);
  ASSERT_TRUE(readout_.Attach(readout_window));
  readout_.SetValueColour(0x00FFFFFF);
  readout_.SetCaptionColour(0x00400000);
  readout_.SetUnitSystem(static_cast<int16_t>(control->unit_system()));
  readout_.SetCoordinateFormat(control->coordinate_format());
  readout_.SetDatum(control->datum());

  // Receiver 1: generic NMEA (make 2) on COM 5, no auto-detect.
  LONG ok = 0;
  Bstr name("GPS 1");
  ASSERT_EQ(gps->Initialize(1, name, -1, -1, &ok), S_OK);
  ASSERT_EQ(ok, 1);
  ASSERT_EQ(gps->SetAutoDetect(0), S_OK);
  Bstr settings("4800,8,N,1");
  LONG started = 0;
  ASSERT_EQ(gps->StartEx(1, 1, 0, 2, 5, settings, 0.0, 0.0, 0.0, &started), S_OK);
  ASSERT_EQ(started, 1);
  // The start stops the worker around the port's open and starts it again; its first pass runs at once
  // (in real time). Nothing is fed until it waits on the clock, so that every byte is read inside advance.
  clock.wait_for_waiting(1);
  plat::testing::pump();
  EXPECT_TRUE(status_enabled()) << "the start's code 8";
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(kTabStatus, BN_CLICKED),
               static_cast<LPARAM>(GetDlgItem(window, kTabStatus).to_u32()));
  plat::testing::pump();
  EXPECT_EQ(control->selected_tab(), kTabStatus);

  // The port is open (its purge is behind us) and the worker waits: the capture at 4800 baud up to the end
  // of the first epoch's sky.
  for (size_t fed = 0; fed < epoch_end; fed += kBytesPerStep) {
    ASSERT_TRUE(FeedSettled(pty, capture.substr(fed, kBytesPerStep))) << "at byte " << fed;
    clock.advance(kStepMs);
  }
  EXPECT_EQ(Pending(pty), 0) << "the worker has read every byte fed";

  // The constellation: 11 icons, the used ones green, each where the reference puts it.
  repaint(plot_window);
  const auto icons = plat::testing::draw_ops(plot_window, "Polygon");
  const auto labels = plat::testing::draw_ops(plot_window, "TextOut");
  ASSERT_EQ(icons.size(), 11u);
  ASSERT_EQ(labels.size(), 11u);
  size_t green = 0;
  for (size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(labels[i].text);
    const auto it = expected.find(std::stoi(labels[i].text));
    ASSERT_NE(it, expected.end());
    const POINT at = CSatelliteSkyPlot::SkyPoint(it->second.elevation, it->second.azimuth, 50, 50, 50);
    EXPECT_EQ(labels[i].rect.left, at.x);
    EXPECT_EQ(labels[i].rect.top, at.y);
    ASSERT_FALSE(icons[i].points.empty());
    EXPECT_EQ(icons[i].points[0].x, at.x - 6);
    EXPECT_EQ(icons[i].points[0].y, at.y - 6);
    EXPECT_EQ(icons[i].brush_color, it->second.used ? kSatGreen : kSatGrey);
    green += icons[i].brush_color == kSatGreen;
    expected.erase(it);
  }
  EXPECT_EQ(green, 8u);

  // The read-out from the object's readers; its rows read back to the reference position.
  plat::ComPtr<IQuorvel_GPS_Status> status;
  ASSERT_EQ(static_cast<IQuorvel_GPS_System*>(gps)->QueryInterface(IID_IQuorvel_GPS_Status, status.put_void()), S_OK);
  double lat = 0, lon = 0, elevation = 0;
  ASSERT_EQ(status->Latitude(1, &lat), S_OK);
  ASSERT_EQ(status->Longitude(1, &lon), S_OK);
  ASSERT_EQ(status->Elevation(1, &elevation), S_OK);
  readout_.SetPosition(lat, lon, elevation);
  repaint(readout_window);
  const auto texts = plat::testing::draw_ops(readout_window, "TextOut");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[5].text, "1577.40 meters");
  double parsed_lat = 0, parsed_lon = 0;
  ASSERT_TRUE(WDLCoordParse2(texts[1].text.c_str(), texts[3].text.c_str(), control->coordinate_format(),
                             control->unit_system(), WDLDatum(static_cast<GEO_DATUM>(control->datum())), &parsed_lat,
                             &parsed_lon))
      << texts[1].text << " / " << texts[3].text;
  EXPECT_NEAR(parsed_lat, tpv["lat"].get<double>(), 1e-5) << texts[1].text;
  EXPECT_NEAR(parsed_lon, tpv["lon"].get<double>(), 1e-5) << texts[3].text;

  // The Status pane shown on its tab: at a refresh it shows the first epoch as the reference has it.
  auto& status_pane = static_cast<CGpsStatusPane&>(*control->status_pane());
  ASSERT_TRUE(IsWindow(status_pane.m_hWnd));
  status_pane.Refresh();
  plat::testing::pump();
  auto pane_text = [](HWND parent, int id) {
    char buffer[64] = "";
    GetDlgItemTextA(parent, id, buffer, sizeof buffer);
    return std::string(buffer);
  };
  EXPECT_EQ(pane_text(status_pane.m_hWnd, status_ids::kFixText), "3-D DGPS");
  const plat::win::AnimationState clip = plat::win::GetAnimationState(GetDlgItem(status_pane.m_hWnd, status_ids::kFixClip));
  EXPECT_EQ(clip.clip, kClip3D);
  EXPECT_EQ(clip.to, 0) << "shown still";
  EXPECT_EQ(pane_text(status_pane.m_hWnd, status_ids::kSpeedUnit), "km/h");
  EXPECT_EQ(pane_text(status_pane.m_hWnd, status_ids::kBearing), "T");
  EXPECT_EQ(status_pane.Readout().row(5), "1577.40 meters");
  const double track = tpv["track"].get<double>();
  EXPECT_EQ(status_pane.digits(2).value() * 10 + status_pane.digits(3).value(),
            static_cast<int32_t>(std::floor(track * 10 + 1e-6))) << track;
  EXPECT_NEAR(status_pane.digits(0).value() + status_pane.digits(1).value() / 10.0, tpv["speed"].get<double>() * 3.6,
              0.1);
  // Its Satellite Info view: the satellites in the reference's order and the precision values.
  plat::testing::click(GetDlgItem(status_pane.m_hWnd, status_ids::kSwitch));
  plat::testing::pump();
  HWND info = status_pane.satellite_pane().m_hWnd;
  ASSERT_TRUE(IsWindow(info));
  std::vector<std::string> lines;
  HWND satellites = GetDlgItem(info, satellite_ids::kSatellites);
  for (int i = 0, n = static_cast<int>(SendMessageA(satellites, LB_GETCOUNT, 0, 0)); i < n; ++i) {
    char buffer[64] = "";
    SendMessageA(satellites, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    lines.emplace_back(buffer);
  }
  std::vector<std::string> reference_lines = {"No.\tElv\tAz\tdB"};
  for (const auto& sat : sky["satellites"])
    reference_lines.push_back(SatelliteLine(sat["PRN"].get<int>(), static_cast<int>(sat["el"].get<double>()),
                                            static_cast<int>(sat["az"].get<double>()),
                                            static_cast<int>(sat["ss"].get<double>())));
  EXPECT_EQ(lines, reference_lines);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(info, satellite_ids::kChannels))) << "NMEA reports no channels";
  plat::testing::click(GetDlgItem(status_pane.m_hWnd, status_ids::kSwitch));
  plat::testing::pump();

  // The stop: code 9 selects Settings and disables Status again.
  ASSERT_EQ(gps->StopEx(1), S_OK);
  plat::testing::pump();
  EXPECT_EQ(control->selected_tab(), kTabSettings);
  EXPECT_FALSE(status_enabled());
  EXPECT_EQ(save_dialogs_, std::vector<std::string>{"Save GPS Log File As"});
}

}  // namespace
}  // namespace gps::component::testing
