// 6. Drive it: a capture of a drive along the calculated route, pulling off into the trip's stop for five
// minutes, made now from the host's route object and written into the run's scratch folder; a
// pseudo-terminal mapped as COM 5; the GPS control activated and "Start GPS" clicked on its Settings pane;
// the capture written into the pseudo-terminal at 480 bytes a second times K (the whole drive in at most
// 45 s of wall time). Each fix the GPS component draws is posted to the route report, which follows it
// once its GPS status is on and "GPS Track" is clicked; at the stop the report's turn view is shown and
// read, then the directions again. All bytes written and one second without a new fix: "Stop GPS", whose
// automatic log's save dialog qvhost's responder answers.
//
// Under the virtual clock the feeder writes between the clock's steps from this thread, and each write
// returns only once the port's reader can read it, so each poll of the GPS worker sees a fixed set of
// bytes.
#include <gps_sample/drive_capture.h>
#include <host/map/map_model.h>
#include <host/ui_dump.h>
#include <lumera/packed_points.h>
#include <plat/sys/clock.h>
#include <plat/sys/pty.h>
#include <plat/sys/replace_file.h>
#include <plat/sys/serial.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/input.h>
#include <plat/win/responders.h>
#include <sarnex/sarnex.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "../../qvhost/gps_replay.h"
#include "../../src/gps_services.h"
#include "../../src/save_dialogs.h"
#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr char kGpsProgId[] = "Quorvel.TB2003.GPS";
constexpr uint32_t kDriveCom = 5;
constexpr int32_t kStopSeconds = 300;      // the time spent at the stop
constexpr double kBytesPerSecond = 480.0;  // 4800 baud, ten bits a byte
constexpr double kWallSeconds = 45.0;      // the whole drive plays in at most this long
constexpr size_t kMaxCaptureFixes = 300;   // about 30 sentences a second over the wall time
constexpr size_t kSpurEvery = 5;           // seconds between the capture's fixes to, at and from the stop
constexpr int kStartStop = 224;            // "Start GPS" / "Stop GPS" on the Settings pane
constexpr int kTabSettings = 201, kTabStatus = 202;  // the GPS control's tabs
constexpr int kGpsTrack = 18018, kShowTurns = 18071, kShowDirections = 18072, kReportList = 18005;
constexpr double kAtStopKm = 0.03;         // a drawn fix this near the stop stands at it
constexpr uint64_t kQuietMs = 1000;        // after the last byte, this long without a new fix ends the drive
constexpr uint32_t kVirtualStepMs = 20;    // the worker's poll
constexpr uint32_t kRealStepMs = 5;

std::string Text(HWND h) {
  char text[256] = "";
  if (h) GetWindowTextA(h, text, sizeof text);
  return text;
}

// The control `id` inside `root`, null when none.
HWND Control(HWND root, int id) {
  const HWND holder = root ? FindHolder(root, {id}) : HWND{};
  return holder ? GetDlgItem(holder, id) : HWND{};
}

std::string Degrees(uint32_t x, uint32_t y) {
  const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{x, y});
  return plat::format("%.6f, %.6f", d.lat, d.lon);
}

std::string Clock(uint32_t utc) {
  return plat::format("%02u:%02u:%02u", (utc / 3600) % 24, (utc / 60) % 60, utc % 60);
}

// The host's route as the capture writer takes it (degrees, metres).
gps_sample::Route DriveRoute(const Route& route) {
  gps_sample::Route r;
  for (const auto& [x, y] : route.shape) {
    const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{x, y});
    r.shape.push_back({d.lat, d.lon});
  }
  for (const RouteStep& step : route.result.steps)
    r.steps.push_back({step.name, step.km * 1000.0, static_cast<double>(step.seconds), step.shapeStart, step.shapeEnd});
  r.metres = route.result.km * 1000.0;
  r.seconds = route.result.seconds;
  return r;
}

// The capture's satellite views alone (the sentences "$GPGSV"): bytes without a valid fix.
std::string SatelliteViewsOnly(const std::string& capture) {
  std::string kept;
  std::istringstream in(capture);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("$GPGSV", 0) == 0) kept += line + "\n";
  return kept;
}

// The report list's selected row, cells joined by " | "; "" when none is selected.
std::string GpsRow(HWND report) {
  const HWND list = Control(report, kReportList);
  if (!list) return std::string();
  for (const plat::win::ListRow& row : plat::win::ListViewRows(list)) {
    if (!(row.state & LVIS_SELECTED)) continue;
    std::string text;
    for (const std::string& cell : row.texts) text += (text.empty() ? "" : " | ") + plat::cp1252_to_utf8(cell);
    return text;
  }
  return std::string();
}

// The lines of a window dump, without empty ones.
std::vector<std::string> Lines(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool DriveIt(TripSession& s, std::ostream& out, std::string* why) {
  DriveRecord& r = s.record.drive;
  Host& host = *s.host;
  report::ReportHost* report = s.report.get();
  const Route* route = host.routes().list().find(s.record.start.route_id);
  if (!route || !route->calculated || route->shape.size() < 2) return *why = "the trip's route is not calculated", false;

  // The capture, made from the route just calculated.
  const gps_sample::Route along = DriveRoute(*route);
  const gps_sample::DriveStop stop{s.facts.stop_lat, s.facts.stop_lon, kStopSeconds};
  std::vector<gps_sample::DriveFix> drive;
  std::string error;
  if (!gps_sample::DriveAlong(along, &stop, &drive, &error)) return *why = "no drive along the route: " + error, false;
  // The GPS worker reads one sentence a poll (50 a second): the capture holds every n-th second of the
  // drive, so that the whole of it plays within the wall time; to, at and from the stop every fifth second
  // (the component draws about one fix a second of wall time: several at the stop), and the first and last
  // second of each part of the drive.
  r.fix_interval = std::clamp(static_cast<int32_t>((drive.size() + kMaxCaptureFixes - 1) / kMaxCaptureFixes), 1,
                              kStopSeconds / 3);
  std::vector<gps_sample::DriveFix> sampled;
  for (size_t i = 0; i < drive.size(); ++i) {
    const gps_sample::DrivePhase phase = drive[i].phase;
    const bool spur = phase != gps_sample::DrivePhase::kRoute;
    const bool edge = i == 0 || i + 1 == drive.size() || drive[i - 1].phase != phase || drive[i + 1].phase != phase;
    if (edge || i % static_cast<size_t>(r.fix_interval) == 0 || (spur && i % kSpurEvery == 0))
      sampled.push_back(drive[i]);
  }
  drive = std::move(sampled);
  for (const gps_sample::DriveFix& f : drive) r.stop_fixes += f.phase == gps_sample::DrivePhase::kAtStop;
  r.capture_fixes = static_cast<int32_t>(drive.size());
  std::string capture = gps_sample::DriveCapture(drive);
  if (s.options.drive.without_fixes) capture = SatelliteViewsOnly(capture);
  r.capture = s.options.scratch_dir + "/drive.nmea";
  r.capture_bytes = capture.size();
  if (!plat::replace_file(r.capture, capture, why)) return false;
  r.speedup = std::max(1, static_cast<int32_t>(std::ceil(static_cast<double>(capture.size()) /
                                                         (kBytesPerSecond * kWallSeconds))));
  out << "capture " << r.capture << ": " << r.capture_fixes << " fixes (one every " << r.fix_interval << " s of the drive, every "
      << kSpurEvery << " s to, at and from the stop), "
      << r.stop_fixes << " at the stop, "
      << r.capture_bytes << " bytes\n";

  // COM 5: the pseudo-terminal's slave (or the path a test names).
  plat::PseudoTerminal pty;
  if (!pty.ok()) return *why = "no pseudo-terminal can be opened", false;
  const std::string port = s.options.drive.com_path.empty() ? pty.slave_path() : s.options.drive.com_path;
  plat::set_com_map_override(std::map<uint32_t, std::string>{{kDriveCom, port}});

  // What the components show while the drive runs.
  plat::win::SetMessageBoxResponder([&](const plat::win::MessageBoxShown& box) {
    r.boxes.push_back(box.caption + ": " + box.text);
    out << "message box \"" << box.caption << "\": " << box.text << " (OK)\n";
    return plat::win::DefaultMessageBoxAnswer(box.style);
  });
  std::ostringstream saved;
  plat::win::SetSaveDialogResponder(QvhostSaveDialogResponder(saved));
  std::vector<GpsServices::DrawnFix> drawn;
  GpsServices& services = host.gps_services();
  // The component draws the receiver's position stamped with the second of drawing, again on each tick of
  // that second; a fix drawn is new when its time or position changed. Once the receiver has no new data
  // the last position is drawn on, so the drive's end waits for a new position (`moved`).
  uint64_t moved = 0;
  const int32_t hook = services.add_fix_hook([&](const GpsServices::DrawnFix& f) {
    // Until its first fix the component draws its start position, with a status of no fix (below 2).
    if (f.status < 2) return;
    const bool same = !drawn.empty() && drawn.back().x == f.x && drawn.back().y == f.y;
    if (same && drawn.back().time == f.time) return;
    if (!same) moved = plat::TickNowMs();
    drawn.push_back(f);
    if (report) report->PostFix(f.x, f.y);
  });
  struct Reset {
    GpsServices& services;
    int32_t hook;
    ~Reset() {
      services.remove_fix_hook(hook);
      plat::win::SetMessageBoxResponder(nullptr);
      plat::win::SetSaveDialogResponder(nullptr);
      plat::set_com_map_override(std::nullopt);
    }
  } reset{services, hook};
  const auto deliver = [&] {
    Deliver();
    if (report) report->Pump();
  };

  // The GPS control activated, "Start GPS" clicked.
  ComponentEntry* gps = nullptr;
  for (ComponentEntry& e : host.framework().entries())
    if (e.prog_id == kGpsProgId && e.window_cookie != 0) gps = &e;
  if (!gps) return *why = "the GPS component shows no control", false;
  host.framework().activate_control(gps->window_cookie);
  deliver();
  const HWND control = FindHolder(host.top_window(), {kTabSettings});
  HWND pane = control ? GpsSettingsPane(control) : HWND{};
  if (!pane) return *why = "the GPS control shows no Settings pane", false;
  ShowControlAlone(s, pane);
  ClearGpsAutoDetect(pane);
  const std::string startCaption = Text(GetDlgItem(pane, kStartStop));
  plat::win::input::click(GetDlgItem(pane, kStartStop));
  deliver();
  if (!r.boxes.empty()) return *why = r.boxes.front().substr(r.boxes.front().find(": ") + 2), false;
  pane = GpsSettingsPane(control);
  r.started = pane && Text(GetDlgItem(pane, kStartStop)) != startCaption;
  if (!r.started) return *why = "\"" + startCaption + "\" did not start the receiver", false;
  // A start shows the Status tab; shown here when it is not.
  const HWND status = GpsStatusPane(control);
  if (!status || !IsWindowVisible(status)) plat::win::input::click(GetDlgItem(control, kTabStatus));
  deliver();
  r.tolerance_km = report::ReadGpsOffRouteTolerance(GpsSettingsKey(HostConfig{}.registry_root));
  if (report) report->SetOffRouteTolerance(r.tolerance_km);
  out << "started: COM " << kDriveCom << ", the capture at " << kBytesPerSecond << " bytes a second times K = "
      << r.speedup << "\n";

  // The feed, each drawn fix followed.
  std::vector<geoPoint> line;
  for (const auto& [x, y] : route->shape) line.push_back(geoPoint{x, y});
  std::vector<geoPoint> captured;
  for (const gps_sample::DriveFix& f : drive) {
    const lumera::PackedPoint p = lumera::PackDegrees({f.lon, f.lat});
    captured.push_back(geoPoint{p.x, p.y});
  }
  const lumera::PackedPoint stopAt = lumera::PackDegrees({s.facts.stop_lon, s.facts.stop_lat});
  const bool virtualTime = s.options.virtual_clock;
  const auto step = [&](uint32_t ms) {
    if (virtualTime && s.options.drive.advance_clock)
      s.options.drive.advance_clock(ms);
    else
      plat::SleepFor(ms);
  };
  const double rate = kBytesPerSecond * r.speedup;
  const uint64_t began = plat::TickNowMs();
  const uint64_t bound = began + static_cast<uint64_t>(kWallSeconds * 1000) * 2 + kQuietMs;
  size_t written = 0, followed = 0;
  int32_t matched = 0;
  std::optional<uint64_t> allWritten;
  bool turnsShown = false;
  uint32_t centreX = host.map().primary().x, centreY = host.map().primary().y;
  while (true) {
    if (s.StopRequested()) {
      *why = "stopped";
      break;
    }
    if (!allWritten) {
      const uint64_t elapsed = plat::TickNowMs() - began;
      const int due = virtualTime ? WriteCaptureSettled(pty, capture, rate, elapsed, &written)
                                  : WriteCaptureDue(pty, capture, rate, elapsed, &written);
      if (due < 0) {
        *why = "the capture could not be written to COM " + std::to_string(kDriveCom);
        break;
      }
      if (due == 0) allWritten = plat::TickNowMs();
    }
    step(virtualTime ? kVirtualStepMs : kRealStepMs);
    deliver();
    for (; followed < drawn.size(); ++followed) {
      const GpsServices::DrawnFix& f = drawn[followed];
      if (followed == 0 && report) {
        report->Post([report] { report->SetGpsStatus(true); });
        deliver();
        if (const HWND track = Control(report->window(), kGpsTrack)) plat::win::input::click(track);
        deliver();
      }
      DrivenFix d;
      d.time = f.time;
      d.x = f.x;
      d.y = f.y;
      const lumera::DoublePair deg = lumera::UnpackDegrees(lumera::PackedPoint{f.x, f.y});
      d.lat = deg.lat;
      d.lon = deg.lon;
      const geoPoint at{f.x, f.y};
      for (int32_t i = matched; i < static_cast<int32_t>(captured.size()) && d.capture_index < 0; ++i)
        if (geoDistance(at, captured[static_cast<size_t>(i)]) < 0.002) d.capture_index = i;
      if (d.capture_index >= 0) {
        matched = d.capture_index;
        d.utc = drive[static_cast<size_t>(d.capture_index)].time;
        d.phase = static_cast<int32_t>(drive[static_cast<size_t>(d.capture_index)].phase);
      }
      int32_t segment = 0;
      d.km = geoDistanceToLine(at, line.data(), static_cast<int32_t>(line.size()), nullptr, &segment);
      d.on_route = d.km < r.tolerance_km;
      for (size_t i = 0; i < route->result.steps.size(); ++i)
        if (route->result.steps[i].shapeStart <= std::max(0, segment - 1)) d.step = static_cast<int32_t>(i);
      d.centre_x = host.map().primary().x;
      d.centre_y = host.map().primary().y;
      if (d.centre_x != centreX || d.centre_y != centreY) ++r.pans;
      centreX = d.centre_x;
      centreY = d.centre_y;
      if (report) d.row = GpsRow(report->window());
      r.off_route += !d.on_route;
      const std::string stepName =
          static_cast<size_t>(d.step) < route->result.steps.size() ? route->result.steps[static_cast<size_t>(d.step)].name : "";
      out << (d.utc ? Clock(d.utc) : plat::format("%.3f", d.time)) << " " << plat::format("%.6f, %.6f", d.lat, d.lon)
          << (d.on_route ? " on route " : " off route ") << plat::format("%.3f km", d.km) << ", step " << d.step + 1
          << " \"" << plat::cp1252_to_utf8(stepName) << "\", centre " << Degrees(d.centre_x, d.centre_y)
          << (report ? ", row \"" + d.row + "\"" : std::string()) << "\n";
      r.fixes.push_back(d);
      // At the stop: the turn view read, then the directions again.
      if (!turnsShown && report && geoDistance(at, geoPoint{stopAt.x, stopAt.y}) < kAtStopKm) {
        turnsShown = true;
        if (const HWND turns = Control(report->window(), kShowTurns)) plat::win::input::click(turns);
        deliver();
        const HWND view = FindHolder(report->window(), {kShowDirections});
        if (view) {
          r.turn_view = Lines(plat::cp1252_to_utf8(DumpWindowTree(view)));
          out << "turn view at the stop:\n";
          for (const std::string& l : r.turn_view) out << "  " << l << "\n";
          plat::win::input::click(GetDlgItem(view, kShowDirections));
          deliver();
        } else {
          out << "turn view at the stop: not shown\n";
        }
      }
    }
    const uint64_t now = plat::TickNowMs();
    if (allWritten && now >= std::max(*allWritten, moved) + kQuietMs) break;
    if (now > bound) {
      *why = "the drive did not end in time";
      break;
    }
  }

  // The Status pane's read-out of the last fix, then "Stop GPS".
  r.status = GpsStatusLine(control);
  if (report) r.last_row = GpsRow(report->window());
  pane = GpsSettingsPane(control);
  if (pane) {
    plat::win::input::click(GetDlgItem(pane, kStartStop));
    deliver();
    pane = GpsSettingsPane(control);
    r.stopped = pane && Text(GetDlgItem(pane, kStartStop)) == startCaption;
  }
  for (const std::string& l : Lines(saved.str())) r.save_dialogs.push_back(l), out << l << "\n";

  out << "fixes drawn " << r.fixes.size() << ", off route " << r.off_route << ", pans " << r.pans << "\n";
  if (report) out << "last row \"" << r.last_row << "\"\n";
  out << r.status << "\n";
  out << (r.stopped ? "Stop GPS: the receiver stopped" : "Stop GPS: the receiver did not stop") << "\n";
  if (!why->empty()) return false;
  if (r.fixes.empty()) return *why = "no fix drawn", false;
  if (!r.stopped) return *why = "\"Stop GPS\" did not stop the receiver", false;
  return true;
}

}  // namespace host::scenario
