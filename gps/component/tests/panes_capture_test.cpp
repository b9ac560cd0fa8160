// End to end through the panes on a real receiver capture, as a user works them: the GPS object and its
// control made and attached by the host library through the class registry on the virtual clock, with no
// unit setting from the host, averaging offered and no automatic log. The receiver is started from the
// Settings pane (the Device sub-dialog, "Auto Detect GPS" cleared, "Start GPS") on a pseudo-terminal that
// is COM 5, fed the Garmin 15x capture at 4800 baud in virtual time (48 bytes before each 100 ms step).
// A log typed into the GPS Log pane is recorded while the Status pane and its Satellite Info view show
// the capture as the reference decoding has it; after Stop GPS the log plays back through the Status
// pane, and the Average pane opens it onto the averaging layer. The painted windows are read as qvhost
// reads them (their display lists).
#include "gps_replay.h"
#include "hosted_panes_fixture.h"
#include "nmea_fixture.h"
#include "pty_feed.h"
#include "reference_positions.h"

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/average_pane.h>
#include <gps/component/panes/device_dialog.h>
#include <gps/component/panes/gps_log_pane.h>
#include <gps/component/panes/log_playback_dialog.h>
#include <gps/component/panes/settings_pane.h>
#include <gps/component/panes/status_pane.h>
#include <gps/component/widgets/compass.h>
#include <gps/component/widgets/satellite_plot.h>
#include <gps/engine/track_log.h>

#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/win.h>
#include <plat/testing/win_drawing.h>
#include <plat/testing/win_lists.h>
#include <plat/win/recorded.h>
#include <wendle/wendle.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace gps::component::testing {
namespace {

using plat::testing::pump;

constexpr size_t kBytesPerStep = 48;  // 4800 baud, ten bits a byte: 48 bytes in 100 ms
constexpr uint64_t kStepMs = 100;

// The reference decoding of the capture: its positions (TPV) and its satellite views (SKY), in order.
struct Tpv {
  double lat, lon, track, speed;  // speed in m/s
  std::optional<double> alt;      // metres above mean sea level
};
struct SkySat {
  int prn, el, az, ss;
  bool used;
};
struct Reference {
  std::vector<Tpv> tpvs;
  std::vector<std::vector<SkySat>> skies;  // the views with satellites, one an epoch
  std::vector<double> dops;               // pdop, hdop, vdop of the first view
};

Reference LoadReference(const std::string& chk) {
  Reference r;
  std::istringstream in(plat::testing::ScratchDir::read_file(chk));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '{') continue;
    const auto j = nlohmann::json::parse(line);
    if (j.value("class", "") == "TPV" && j.contains("lat") && j.contains("track") && j.contains("speed")) {
      Tpv t{j["lat"].get<double>(), j["lon"].get<double>(), j["track"].get<double>(), j["speed"].get<double>(), {}};
      if (j.contains("altMSL")) t.alt = j["altMSL"].get<double>();
      r.tpvs.push_back(t);
    }
    if (j.value("class", "") == "SKY" && j.contains("satellites")) {
      std::vector<SkySat> sats;
      for (const auto& s : j["satellites"])
        sats.push_back({s["PRN"].get<int>(), static_cast<int>(s["el"].get<double>()),
                        static_cast<int>(s["az"].get<double>()), static_cast<int>(s["ss"].get<double>()),
                        s["used"].get<bool>()});
      if (r.skies.empty()) r.dops = {j["pdop"].get<double>(), j["hdop"].get<double>(), j["vdop"].get<double>()};
      r.skies.push_back(std::move(sats));
    }
  }
  return r;
}

// What the Status pane shows at one refresh, read as a user sees it.
struct Shown {
  std::string speed, heading;  // "9.8", "247.1": the digit displays
  std::string unit, bearing, fix;
  std::vector<std::string> rows;  // the read-out: caption, value, ...
  double lat = 0, lon = 0;        // parsed back from the rows
};

class PanesCapture : public HostedPanes {
 protected:
  void SetUp() override {
    HostedPanes::SetUp();
    plat::win::ClearRecords();
    previous_seam_ = SetGpsControlSeam({nullptr, [this](const std::string& call) { calls_.push_back(call); }});
  }
  void TearDown() override {
    HostedPanes::TearDown();
    SetGpsControlSeam(previous_seam_);
  }

  // ---- As a user ----
  HWND device_item(int id) {
    auto& settings = static_cast<CGpsSettingsPane&>(*control->settings_pane());
    return GetDlgItem(settings.SubDialog(settings_ids::kDeviceButton)->m_hWnd, id);
  }
  CGpsLogPane& log_pane() { return static_cast<CGpsLogPane&>(*control->log_pane()); }
  void ClickPlayback(int id) {
    plat::testing::click(GetDlgItem(log_pane().playback().m_hWnd, id));
    pump();
  }
  static std::string Text(HWND h) {
    char buffer[256] = "";
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
  }
  static int ComboIndex(HWND combo, const std::function<bool(int)>& match) {
    for (int i = 0, n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
      if (match(i)) return i;
    return -1;
  }
  static std::vector<std::string> ListBoxLines(HWND list) {
    std::vector<std::string> lines;
    for (int i = 0, n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0)); i < n; ++i) {
      char buffer[128] = "";
      SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      lines.emplace_back(buffer);
    }
    return lines;
  }
  size_t Count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls_) n += c == call;
    return n;
  }

  // "Auto Detect GPS" cleared (when it is checked); the Device sub-dialog: make 2 (generic NMEA) on COM5,
  // Done; Start GPS.
  void StartFromTheSettingsPane() {
    ClickTab(kTabSettings);
    HWND options = item(settings_ids::kOptions);
    int auto_detect = -1;
    const auto rows = plat::testing::list_rows(options);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].lparam == 0) auto_detect = static_cast<int>(i);
    ASSERT_GE(auto_detect, 0);
    const bool checked = ((rows[static_cast<size_t>(auto_detect)].state & LVIS_STATEIMAGEMASK) >> 12) == 2;
    EXPECT_EQ(checked, gps->State().AutoDetectGPS != 0);
    if (checked) {
      plat::testing::check_item(options, auto_detect);
      pump();
    }
    ASSERT_EQ(gps->State().AutoDetectGPS, 0);
    plat::testing::click(item(settings_ids::kDeviceButton));
    pump();
    HWND makes = device_item(device_ids::kMake), ports = device_item(device_ids::kPort);
    const int make = ComboIndex(makes, [&](int i) { return SendMessageA(makes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 2; });
    ASSERT_GE(make, 0);
    plat::testing::choose_combo_item(makes, make);
    pump();
    const int port = ComboIndex(ports, [&](int i) {
      char text[64] = "";
      SendMessageA(ports, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      return std::string(text) == "COM5";
    });
    ASSERT_GE(port, 0);
    plat::testing::choose_combo_item(ports, port);
    pump();
    EXPECT_EQ(Text(device_item(device_ids::kSettings)), "4800,8,N,1");
    plat::testing::click(device_item(device_ids::kDone));
    pump();
    plat::testing::click(item(settings_ids::kStartStop));
    pump();
  }

  // ---- Reading the Status pane ----
  Shown ReadStatus() {
    using namespace status_ids;
    Shown s;
    s.speed = host::GpsDigitsShown(item(kSpeedWhole)) + "." + host::GpsDigitsShown(item(kSpeedTenths));
    s.heading = host::GpsDigitsShown(item(kHeadingWhole)) + "." + host::GpsDigitsShown(item(kHeadingTenths));
    s.unit = Text(item(kSpeedUnit));
    s.bearing = Text(item(kBearing));
    s.fix = Text(item(kFixText));
    s.rows = host::GpsReadoutRows(item(kReadout));
    if (s.rows.size() >= 4)
      WDLCoordParse2(s.rows[1].c_str(), s.rows[3].c_str(), control->coordinate_format(), control->unit_system(),
                     WDLDatum(static_cast<GEO_DATUM>(control->datum())), &s.lat, &s.lon);
    return s;
  }
  // One step of the feed: 48 bytes, then 100 ms, then what is due on this thread.
  void Step() {
    if (fed_ < capture_.size()) {
      ASSERT_TRUE(FeedSettled(*pty_, capture_.substr(fed_, kBytesPerStep))) << "at byte " << fed_;
      fed_ += kBytesPerStep;
    }
    clock.advance(kStepMs);
    pump();
    now_ += kStepMs;
  }
  // Steps until `ms` after the start of the feed; at each whole second (a refresh of the Status pane, when
  // it shows its main view) what it shows is kept.
  void StepUntil(uint64_t ms, std::vector<Shown>* shown = nullptr) {
    while (now_ < ms) {
      Step();
      if (shown && now_ % 1000 == 0) shown->push_back(ReadStatus());
    }
  }

  plat::testing::PtyPair* pty_ = nullptr;
  std::string capture_;
  size_t fed_ = 0;
  uint64_t now_ = 0;  // ms since the feed began
  GpsControlSeam previous_seam_;
  std::vector<std::string> calls_;
};

// Each shown fix equals a reference position at or after the one the fix before matched: the position
// parsed back within 1e-5 degrees, the heading to the tenth (truncated), the speed in km/h within a tenth.
::testing::AssertionResult InCaptureOrder(const std::vector<Shown>& shown, const std::vector<Tpv>& tpvs) {
  size_t next = 0;
  for (const Shown& s : shown) {
    const double heading = std::stod(s.heading), speed = std::stod(s.speed);
    while (next < tpvs.size()) {
      const Tpv& t = tpvs[next];
      if (std::fabs(t.lat - s.lat) <= 1e-5 && std::fabs(t.lon - s.lon) <= 1e-5 &&
          std::lround(heading * 10) == static_cast<long>(std::floor(t.track * 10 + 1e-6)) &&
          std::fabs(speed - t.speed * 3.6) <= 0.1 + 1e-9)
        break;
      ++next;
    }
    if (next == tpvs.size())
      return ::testing::AssertionFailure() << "a shown fix (" << s.rows[1] << " " << s.rows[3] << ", heading "
                                           << s.heading << ", speed " << s.speed << ") in capture order";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(PanesCapture, StartWatchRecordPlayAndAverage) {
  QUORVEL_REQUIRE_SHARED_DATA(log, "gps/gpsd/garmin15x.log");
  const Reference ref = LoadReference(log.string() + ".chk");
  ASSERT_EQ(ref.skies.size(), 7u) << "one satellite view an epoch";
  capture_ = gps::testing::LoadCapture(log.string(), true);

  plat::testing::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  pty_ = &pty;
  plat::testing::ScopedComMap map({{5, pty.slave_path()}});
  RealSerialPorts ports;
  StartHostWithAveraging();
  EXPECT_EQ(control->unit_system(), 0) << "no unit setting from the host";

  // ---- Start ----
  StartFromTheSettingsPane();
  LONG valid = 0;
  gps->IsValidId(1, &valid);
  ASSERT_EQ(valid, 1) << "the receiver started";
  EXPECT_EQ(control->selected_tab(), kTabStatus) << "the start shows the Status tab";
  // The start stops the worker around the port's open and starts it again; nothing is fed until it waits
  // on the clock, so that every byte is read inside a step.
  clock.wait_for_waiting(1);

  // ---- Status: the refreshes at 1 s and 2 s show the first and the second epoch ----
  std::vector<Shown> shown;
  StepUntil(2000, &shown);
  ASSERT_EQ(shown.size(), 2u);
  {
    const Shown& first = shown.front();
    EXPECT_EQ(first.unit, "km/h");
    EXPECT_EQ(first.bearing, "T");
    EXPECT_EQ(first.fix, "3-D DGPS");
    // The first epoch's height above sea level, in metres (the manager answers feet; the pane converts).
    const auto first_alt = std::find_if(ref.tpvs.begin(), ref.tpvs.end(), [](const Tpv& t) { return t.alt.has_value(); });
    ASSERT_NE(first_alt, ref.tpvs.end());
    char height[32];
    std::snprintf(height, sizeof height, "%.2f meters", *first_alt->alt);
    ASSERT_EQ(first.rows.size(), 6u);
    EXPECT_EQ(first.rows[5], height);
    EXPECT_EQ(first.rows[5], "1577.40 meters");
    const plat::win::AnimationState clip = plat::win::GetAnimationState(item(status_ids::kFixClip));
    EXPECT_EQ(clip.clip, kClip3D);
    EXPECT_EQ(clip.to, 0) << "shown still";
    // The compass needle points at the whole heading.
    HWND compass = item(status_ids::kCompass);
    RECT client{};
    GetClientRect(compass, &client);
    const auto needles = plat::testing::draw_ops(compass, "Polygon");
    ASSERT_FALSE(needles.empty());
    const POINT tip = SkyPlotWnd::NeedleOf(client, std::stoi(first.heading)).tip;
    bool tip_drawn = false;
    for (const auto& n : needles)
      for (const POINT& p : n.points) tip_drawn |= p.x == tip.x && p.y == tip.y;
    EXPECT_TRUE(tip_drawn) << "needle tip at " << tip.x << "," << tip.y << " for " << first.heading;
    // The constellation: the first view's 11 satellites, green exactly for the 8 used.
    HWND constellation = item(status_ids::kConstellation);
    UpdateWindow(constellation);
    const auto icons = plat::testing::draw_ops(constellation, "Polygon");
    const auto labels = plat::testing::draw_ops(constellation, "TextOut");
    ASSERT_EQ(icons.size(), 11u);
    ASSERT_EQ(labels.size(), 11u);
    size_t green = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(labels[i].text);
      bool used = false, found = false;
      for (const SkySat& s : ref.skies[0])
        if (s.prn == std::stoi(labels[i].text)) used = s.used, found = true;
      EXPECT_TRUE(found);
      EXPECT_EQ(icons[i].brush_color, used ? kSatGreen : kSatGrey);
      green += icons[i].brush_color == kSatGreen;
    }
    EXPECT_EQ(green, 8u) << "the satellites used in the solution";
  }

  // ---- GPS Log: "trip" typed, REC; the counter and 287 rise with the records, one a second ----
  ClickTab(kTabGpsLog);
  SetDlgItemTextA(pane(), log_ids::kLog, "");
  plat::testing::click(item(log_ids::kLog));
  plat::testing::type_text("trip");
  pump();
  ASSERT_EQ(Text(item(log_ids::kLog)), "trip");
  ClickPlayback(playback_ids::kRec);
  LONG recording = 0;
  gps->IsRecording(0, &recording);
  ASSERT_EQ(recording, 1);
  const std::string trip = logs + "/trip.gpl";
  EXPECT_TRUE(std::filesystem::exists(trip));
  std::vector<int32_t> counter;
  for (int tick = 0; tick < 2; ++tick) {
    StepUntil(now_ + 1000);
    counter.push_back(std::stoi(Text(item(log_ids::kReadings))));
    const std::string digits = host::GpsDigitsShown(item(log_ids::kCounter));
    EXPECT_EQ(digits.empty() ? -1 : std::stoi(digits), counter.back()) << "the counter shows what 287 shows: " << digits;
  }
  EXPECT_EQ(counter, (std::vector<int32_t>{1, 2})) << "one record a second";

  // ---- Satellite Info: switched to at 4 s; its 5 s refresh falls after the last epoch's third GSV
  // sentence, the last of the capture (fed by 6.6 s). ----
  ClickTab(kTabStatus);
  const size_t last_third = capture_.rfind("$GPGSV,3,3,");
  ASSERT_NE(last_third, std::string::npos);
  ASSERT_LE(capture_.find('\n', last_third) + 1, 90 * kBytesPerStep) << "fed by 9 s";
  plat::testing::click(item(status_ids::kSwitch));
  pump();
  auto& status_pane = static_cast<CGpsStatusPane&>(*control->status_pane());
  HWND info = status_pane.satellite_pane().m_hWnd;
  ASSERT_TRUE(IsWindow(info));
  StepUntil(now_ + 5000);
  ASSERT_GE(fed_, capture_.size());
  EXPECT_EQ(Pending(pty), 0) << "the worker has read every byte fed";
  std::vector<std::string> expected_lines = {"No.\tElv\tAz\tdB"};
  for (const SkySat& s : ref.skies.back()) expected_lines.push_back(SatelliteLine(s.prn, s.el, s.az, s.ss));
  EXPECT_EQ(ListBoxLines(GetDlgItem(info, satellite_ids::kSatellites)), expected_lines);
  EXPECT_EQ(ListBoxLines(GetDlgItem(info, satellite_ids::kChannels)), std::vector<std::string>{"No.\tStat"});
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(info, satellite_ids::kChannels))) << "NMEA reports no channels";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(info, satellite_ids::kAlmanac)));
  EXPECT_EQ(Text(GetDlgItem(info, satellite_ids::kPdop)), "1.40");
  EXPECT_EQ(Text(GetDlgItem(info, satellite_ids::kHdop)), "1.10");
  EXPECT_EQ(Text(GetDlgItem(info, satellite_ids::kVdop)), "0.90");
  plat::testing::click(item(status_ids::kSwitch));
  pump();
  EXPECT_FALSE(IsWindow(info));

  // ---- Status again: the last epoch ----
  StepUntil(now_ + 1000, &shown);
  for (const Shown& s : shown) {
    EXPECT_EQ(s.unit, "km/h");
    EXPECT_EQ(s.bearing, "T");
    EXPECT_EQ(s.fix, "3-D DGPS");
  }
  EXPECT_TRUE(InCaptureOrder(shown, ref.tpvs));
  EXPECT_NEAR(shown.back().lat, ref.tpvs.back().lat, 1e-5) << "the last epoch shown at the end";
  EXPECT_NEAR(shown.back().lon, ref.tpvs.back().lon, 1e-5);

  // ---- GPS Log: shown again while recording, after the capture's end; Stop ----
  ClickTab(kTabGpsLog);
  EXPECT_EQ(log_pane().playback().mode(), kModeRecording) << "the recording the pane started, shown again";
  calls_.clear();
  ClickPlayback(playback_ids::kStop);
  gps->IsRecording(0, &recording);
  EXPECT_EQ(recording, 0);
  EXPECT_EQ(Count("Message(14)"), 1u) << "logging ended";
  EXPECT_EQ(Text(item(log_ids::kLog)), "trip") << "logging ended keeps the recorded name in the box";
  const uint64_t size = std::filesystem::file_size(trip);
  ASSERT_EQ(size % kGpsLogRecordSize, 0u);
  const int32_t records = static_cast<int32_t>(size / kGpsLogRecordSize);
  ASSERT_GE(records, 2);
  StepUntil(now_ + 1000);  // the pane's next tick lists the log
  HWND combo = item(log_ids::kLog);
  int trip_entry = ComboIndex(combo, [&](int i) {
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return std::string(text).rfind("trip.gpl    ", 0) == 0;
  });
  ASSERT_GE(trip_entry, 0) << "trip.gpl listed with its date text";
  EXPECT_EQ(Text(item(log_ids::kReadings)), std::to_string(records));

  // The recorded positions: the capture's, in its order (the fixes of the reference decoding).
  const std::string bytes = plat::testing::ScratchDir::read_file(trip);
  std::vector<LatLon> recorded;
  for (size_t at = 0; at < bytes.size(); at += kGpsLogRecordSize) {
    const GpsLogRecord r = DecodeLogRecord(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    if (recorded.empty() || recorded.back() != LatLon{r.latitude, r.longitude}) recorded.emplace_back(r.latitude, r.longitude);
  }
  std::vector<LatLon> reference;
  for (const Tpv& t : ref.tpvs) reference.emplace_back(t.lat, t.lon);
  EXPECT_TRUE(InReferenceOrder(recorded, reference));
  EXPECT_GE(recorded.size(), 5u) << "most epochs recorded";

  // ---- Playback: Stop GPS; the log selected and played; the Status pane follows it ----
  ClickTab(kTabSettings);
  plat::testing::click(item(settings_ids::kStartStop));
  pump();
  gps->IsValidId(1, &valid);
  ASSERT_EQ(valid, 0) << "the receiver stopped";
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(control->m_hWnd, kTabStatus)));
  ClickTab(kTabGpsLog);
  combo = item(log_ids::kLog);
  trip_entry = ComboIndex(combo, [&](int i) {
    char text[256] = "";
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return std::string(text).rfind("trip.gpl    ", 0) == 0;
  });
  ASSERT_GE(trip_entry, 0);
  plat::testing::choose_combo_item(combo, trip_entry);
  pump();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(log_pane().playback().m_hWnd, playback_ids::kPlay)));
  calls_.clear();
  ClickPlayback(playback_ids::kPlay);
  LONG playing = 0;
  gps->IsPlaying(0, &playing);
  ASSERT_EQ(playing, 1);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(control->m_hWnd, kTabStatus))) << "the Status tab while it plays";
  ClickTab(kTabStatus);
  std::vector<Shown> played;
  for (int second = 0; second < records + 3 && playing; ++second) {
    StepUntil(now_ + 1000, &played);
    gps->IsPlaying(0, &playing);
  }
  EXPECT_EQ(playing, 0) << "the playback came to its end";
  EXPECT_EQ(Count("Message(14)"), 1u) << "logging ended, once";
  std::vector<LatLon> played_positions;
  for (const Shown& s : played)
    if (s.rows.size() >= 4 && (played_positions.empty() || played_positions.back() != LatLon{s.lat, s.lon}))
      played_positions.emplace_back(s.lat, s.lon);
  ASSERT_GE(played_positions.size(), 2u) << "the played positions shown";
  // Each shown position is a recorded one, in the recording's order (the read-out rounds to 1e-6 degrees).
  size_t next = 0;
  for (const LatLon& p : played_positions) {
    while (next < recorded.size() && (std::fabs(recorded[next].first - p.first) > 1e-5 ||
                                      std::fabs(recorded[next].second - p.second) > 1e-5))
      ++next;
    ASSERT_LT(next, recorded.size()) << "a played position in the recording's order: " << p.first << ", " << p.second;
  }
  ClickTab(kTabGpsLog);
  EXPECT_FALSE(log_pane().playing()) << "idle";
  EXPECT_FALSE(log_pane().recording());
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(log_pane().playback().m_hWnd, playback_ids::kPlay)));
  EXPECT_TRUE(IsWindowEnabled(item(log_ids::kLog)));

  // ---- Average: the log listed, opened onto the averaging layer ----
  ClickTab(kTabAverage);
  HWND list = item(average_ids::kList);
  int row = -1;
  for (int i = 0, n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); i < n; ++i) {
    char name[256] = "", kb[32] = "";
    LVITEMA cell{};
    cell.pszText = name;
    cell.cchTextMax = sizeof name;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    cell.iSubItem = 2;
    cell.pszText = kb;
    cell.cchTextMax = sizeof kb;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&cell));
    if (std::string(name) == "trip.gpl") {
      row = i;
      EXPECT_EQ(std::string(kb), std::to_string((size >> 10) + 1) + "KB");
    }
  }
  ASSERT_GE(row, 0) << "trip.gpl listed";
  EXPECT_EQ((size >> 10) + 1, 1u) << "1KB";
  plat::testing::select_row(list, row);
  plat::testing::click(item(average_ids::kOpen));
  pump();
  EXPECT_TRUE(gps->AveragingLayer().IsAttached());
  EXPECT_EQ(gps->AveragingLayer().ObjectCount(), records) << "one point per record";
  EXPECT_TRUE(IsWindowEnabled(item(average_ids::kClearAll))) << "code 8 with a non-zero value";
}

}  // namespace
}  // namespace gps::component::testing
