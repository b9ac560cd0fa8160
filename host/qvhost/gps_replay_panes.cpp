// `qvhost gps replay FILE --component --panes`: the GPS object and its control run by the host, and the
// replay acting as a user on the Settings pane through the window layer's queued input: the Device
// sub-dialog (make, port, settings text, Done), "Auto Detect GPS" cleared, "Start GPS". Then the capture
// is written into a pseudo-terminal that is the chosen COM port, at the port's byte rate, and each new
// position the object reports is printed; once a second, what the Status pane shows (its digit displays and
// read-out read from their display lists, its labels and fix text from the windows). When the run ends,
// before the receiver stops, the Status pane is switched to its Satellite Info view, whose window dump is
// printed, and back. The run ends after S seconds, a little after the last byte of the capture is
// written, or at Ctrl-C; each ends the same way (the Satellite Info view, then the host's shutdown).
#include "commands.h"
#include "capture_stream.h"
#include "gps_replay.h"
#include "gps_watch.h"
#include "interrupt_scope.h"

#include <host/cli.h>
#include <host/framework.h>
#include <host/datadrivers/folder_service.h>
#include <host/ui_dump.h>

#include <plat/com/bstr.h>
#include <plat/com/classreg.h>
#include <plat/sys/clock.h>
#include <plat/sys/pty.h>
#include <plat/sys/serial.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/gdi.h>
#include <plat/win/input.h>
#include <plat/win/recorded.h>
#include <plat/win/responders.h>
#include <typelibs/gps/gps_component.h>
#include <typelibs/gps/gps_status.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>

namespace host {

std::string GpsDigitsShown(HWND display) {
  constexpr int kStripCells = 12;  // a digit strip holds the cells 0-9, a blank (10) and a minus (11)
  std::string text;
  if (!display) return text;
  UpdateWindow(display);
  for (const plat::win::DrawOp& op : plat::win::WindowDrawOps(display)) {
    if (op.op != "BitBlt") continue;
    plat::win::BitmapPixels strip;
    const int w = op.rect.right - op.rect.left, h = op.rect.bottom - op.rect.top;
    if (!plat::win::GetBitmapPixels(HBITMAP::from_u32(op.source), &strip) || w <= 0 || h <= 0 ||
        strip.width < w * kStripCells || strip.height < h ||
        op.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h)) {
      text += '?';
      continue;
    }
    char shown = '?';
    for (int cell = 0; cell < kStripCells && shown == '?'; ++cell) {
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x)
          same = op.pixels[static_cast<size_t>(y * w + x)] ==
                 strip.pixels[static_cast<size_t>(y) * static_cast<size_t>(strip.width) +
                              static_cast<size_t>(cell * w + x)];
      if (same) shown = cell < 10 ? static_cast<char>('0' + cell) : cell == 10 ? ' ' : '-';
    }
    text += shown;
  }
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::vector<std::string> GpsReadoutRows(HWND readout) {
  std::vector<std::string> rows;
  if (!readout) return rows;
  UpdateWindow(readout);
  for (const plat::win::DrawOp& op : plat::win::WindowDrawOps(readout))
    if (op.op == "TextOut" || op.op == "DrawText") rows.push_back(op.text);
  return rows;
}

namespace {

namespace input = plat::win::input;

constexpr uint32_t kReplayCom = 5;  // the COM number the pseudo-terminal is mapped to
constexpr int kSecondsDefault = 10;
// The control's and the Settings pane's control ids.
constexpr int kTabSettings = 201, kDeviceButton = 215, kOptions = 308, kStartStop = 224;
// The Device sub-dialog's.
constexpr int kMake = 224, kPort = 226, kSettingsText = 228, kDone = 229, kCancel = 230;
// The Status pane's (the control's tab 202): digit displays, labels, fix text, read-out, view switch.
constexpr int kTabStatus = 202, kSpeedWhole = 242, kSpeedTenths = 249, kSpeedUnit = 245, kBearing = 247,
              kHeadingWhole = 248, kHeadingTenths = 250, kFixText = 260, kReadout = 257, kViewSwitch = 262;
// The Satellite Info view's: the DOP values and the satellite and channel lists.
constexpr int kPdop = 267, kSatellites = 271, kChannels = 273;
// After the last byte is written, the run goes on this long: the receiver reads it and the Status pane
// shows the last epoch at one more refresh.
constexpr auto kAfterTheCapture = std::chrono::milliseconds(1500);

struct PanesOptions {
  std::string file;
  const GpsProtocolInfo* protocol = nullptr;
  std::optional<long> baud;
  int seconds = kSecondsDefault;
};

const char kUsage[] =
    "usage: qvhost gps replay FILE --component --panes --protocol NAME [--baud N] [--seconds S]\n";

// 0 parsed; 2 a usage error; -1 the usage was printed (--help).
int Parse(const std::vector<std::string>& args, PanesOptions* o, std::ostream& out, std::ostream& err) {
  bool component = false;
  int64_t baud = 0, seconds = o->seconds;
  bool haveFile = false;
  Options options("qvhost gps replay", help_part(kGpsHelp, "--panes"));
  options.flag("--component", &component)
      .flag("--panes", [] {})
      .value("--protocol", GpsProtocolValue(&o->protocol))
      .value("--baud", int_value(&baud, 1, 1000000, "a baud rate"))
      .value("--seconds", int_value(&seconds, 1, 86400, "a whole number of seconds"))
      .word("FILE", &o->file, &haveFile);
  if (std::optional<int> rc = options.parse(args, out, err, 1)) return *rc == 0 ? -1 : *rc;
  if (baud) o->baud = static_cast<long>(baud);
  o->seconds = static_cast<int>(seconds);
  if (o->file.empty() || !o->protocol || !component) {
    err << kUsage;
    return 2;
  }
  return 0;
}

void Pump() { PumpDue(); }

std::string Text(HWND h) {
  char text[256] = "";
  GetWindowTextA(h, text, sizeof text);
  return text;
}

void Click(HWND h) {
  input::click(h);
  Pump();
}

int ComboIndex(HWND combo, const std::function<bool(int)>& match) {
  const int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (match(i)) return i;
  return -1;
}

// The row of the options list whose label is `label`; -1 when none.
int OptionRow(HWND list, const char* label) {
  const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[128] = "";
    LVITEMA item{};
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (std::string(text) == label) return i;
  }
  return -1;
}

bool RowChecked(HWND list, int row) {
  const UINT state = static_cast<UINT>(
      SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), static_cast<LPARAM>(LVIS_STATEIMAGEMASK)));
  return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

// The message boxes shown while the replay acts, answered with their default button.
struct Boxes {
  std::vector<plat::win::MessageBoxShown> shown;
  Boxes() {
    plat::win::SetMessageBoxResponder([this](const plat::win::MessageBoxShown& s) {
      shown.push_back(s);
      return plat::win::DefaultMessageBoxAnswer(s.style);
    });
  }
  ~Boxes() { plat::win::SetMessageBoxResponder(nullptr); }
  // Prints the first box shown (its caption and text) and answers whether there was one.
  bool report(std::ostream& out) const {
    if (shown.empty()) return false;
    out << "message box \"" << shown.front().caption << "\": " << shown.front().text << "\n";
    return true;
  }
};

std::string BstrText(BSTR b) {
  std::string s = b ? plat::bstr_to_cp1252(b) : std::string();
  SysFreeString(b);
  return s;
}


bool IsFixText(const std::string& fix) {
  return fix == "2-D" || fix == "3-D" || fix == "2-D DGPS" || fix == "3-D DGPS";
}


// Switches the Status pane to its Satellite Info view (whose set-up refreshes once), prints that view's
// window dump and switches back; false when the pane or the view is not there.
bool PrintSatelliteInfo(HWND control, std::ostream& out) {
  HWND pane = GpsStatusPane(control);
  if (!pane) return false;
  Click(GetDlgItem(pane, kViewSwitch));
  HWND view = FindHolder(pane, {kPdop, kSatellites, kChannels});
  if (view) out << "satellite info:\n" << DumpWindowTree(view);
  if (IsWindow(pane)) Click(GetDlgItem(pane, kViewSwitch));
  return view != HWND{};
}

// Acts on the Settings pane as a user; 0 started, 1 refused (the message printed).
int ActOnThePane(HWND control, const PanesOptions& o, std::ostream& out, std::ostream& err) {
  if (!GetDlgItem(control, kTabSettings)) {
    err << "qvhost gps replay: the GPS control has no Settings tab\n";
    return 1;
  }
  HWND pane = GpsSettingsPane(control);
  if (!pane) {
    err << "qvhost gps replay: the Settings pane is not shown\n";
    return 1;
  }
  Boxes boxes;
  // A named protocol: "Auto Detect GPS" cleared (which also lets the Device button be used).
  ClearGpsAutoDetect(pane);
  Click(GetDlgItem(pane, kDeviceButton));
  HWND device = FindHolder(pane, {kMake, kPort, kSettingsText, kDone});
  if (!device) {
    err << "qvhost gps replay: the Device sub-dialog did not open\n";
    return 1;
  }
  HWND makes = GetDlgItem(device, kMake);
  const int make = ComboIndex(makes, [&](int i) {
    return SendMessageA(makes, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == o.protocol->make;
  });
  if (make < 0) {
    err << "qvhost gps replay: the device list has no receiver of make " << o.protocol->make << "\n";
    return 1;
  }
  // A make chosen anew fills the settings text from the device list; when a saved setting already holds
  // the make, another one is chosen first, as a user would to get the list's text back.
  const int count = static_cast<int>(SendMessageA(makes, CB_GETCOUNT, 0, 0));
  if (SendMessageA(makes, CB_GETCURSEL, 0, 0) == make && count > 1) {
    input::choose_combo_item(makes, make == 0 ? 1 : 0);
    Pump();
  }
  input::choose_combo_item(makes, make);
  Pump();
  HWND ports = GetDlgItem(device, kPort);
  const std::string com = "COM" + std::to_string(kReplayCom);
  const int port = ComboIndex(ports, [&](int i) {
    char text[64] = "";
    if (SendMessageA(ports, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof text)) return false;
    SendMessageA(ports, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return com == text;
  });
  if (port < 0) {
    err << "qvhost gps replay: the Device sub-dialog does not list " << com << "\n";
    return 1;
  }
  input::choose_combo_item(ports, port);
  Pump();
  if (o.baud) {
    // The baud rate typed over the first field of the make's settings text.
    HWND edit = GetDlgItem(device, kSettingsText);
    const std::string now = Text(edit);
    const size_t comma = now.find(',');
    const std::string typed = std::to_string(*o.baud) + (comma == std::string::npos ? ",8,N,1" : now.substr(comma));
    Click(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    input::type_text(typed);
    Pump();
  }
  Click(GetDlgItem(device, kDone));
  if (boxes.report(out)) {
    // Refused: the user cancels, so that the sub-dialog's close keeps the held values, not the text typed.
    if (IsWindow(device) && GetDlgItem(device, kCancel)) Click(GetDlgItem(device, kCancel));
    return 1;
  }
  out << DumpWindowTree(pane);
  Click(GetDlgItem(pane, kStartStop));
  if (boxes.report(out)) return 1;
  // A start shows the Status tab; the Settings tab shows the button's new caption.
  pane = GpsSettingsPane(control);
  out << "started: " << (pane ? Text(GetDlgItem(pane, kStartStop)) : std::string("(the Settings pane is gone)")) << "\n";
  return 0;
}

// Writes the capture to the pseudo-terminal at the port's byte rate for at most `seconds`, printing each
// new position the object reports and, once a second, what the Status pane of `control` shows; answers
// the number of positions printed.
int Feed(CaptureFeed& capture, long baud, int seconds, plat::PseudoTerminal& pty, IQuorvel_GPS_Status* status,
         HWND control, bool* fix_shown, std::ostream& out) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  auto next = start;
  int printed = 0;
  std::string last;
  auto next_status = start + std::chrono::seconds(1);
  std::optional<clock::time_point> all_written;
  while (clock::now() < end && !RunInterrupted()) {
    if (all_written && clock::now() >= *all_written + kAfterTheCapture) break;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start).count();
    const int due = capture.WriteDue(pty, static_cast<double>(baud) / 10.0, static_cast<uint64_t>(elapsed));
    if (due < 0) {
      if (!capture.read_error().empty()) out << "reading the capture failed: " << capture.read_error() << "\n";
      break;
    }
    if (due == 0 && !all_written) all_written = clock::now();
    next += std::chrono::milliseconds(100);
    while (clock::now() < next && !RunInterrupted()) {
      Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (clock::now() >= next_status) {
      next_status += std::chrono::seconds(1);
      const std::string shown = GpsStatusLine(control, fix_shown);
      if (!shown.empty()) out << shown << "\n" << std::flush;
    }
    double lat = 0, lon = 0;
    SHORT fix = 0;
    BSTR date = nullptr, time = nullptr;
    if (FAILED(status->Latitude(1, &lat)) || FAILED(status->Longitude(1, &lon)) || FAILED(status->Status(1, &fix)))
      continue;
    status->GPSDate(1, &date);
    status->GPSTime(1, &time);
    const std::string when = BstrText(date) + " " + BstrText(time);
    if (fix < 2) continue;  // no position of the receiver's own yet (the start position is shown until then)
    char line[160];
    std::snprintf(line, sizeof line, "fix %s %.6f %.6f status %d", when.c_str(), lat, lon, fix);
    if (line == last) continue;
    last = line;
    out << line << "\n" << std::flush;
    ++printed;
  }
  return printed;
}

}  // namespace

HWND GpsSettingsPane(HWND control) {
  HWND pane = FindHolder(control, {kDeviceButton, kStartStop, kOptions});
  if (!pane && GetDlgItem(control, kTabSettings)) {
    Click(GetDlgItem(control, kTabSettings));
    pane = FindHolder(control, {kDeviceButton, kStartStop, kOptions});
  }
  return pane;
}

void ClearGpsAutoDetect(HWND settings) {
  HWND options = GetDlgItem(settings, kOptions);
  const int detect = OptionRow(options, "Auto Detect GPS");
  if (detect >= 0 && RowChecked(options, detect)) {
    input::check_item(options, detect);
    Pump();
  }
}

HWND GpsStatusPane(HWND control) { return FindHolder(control, {kViewSwitch, kFixText, kReadout}); }

std::string GpsStatusLine(HWND control, bool* fix_shown) {
  const HWND pane = GpsStatusPane(control);
  if (!pane || !IsWindowVisible(pane)) return std::string();
  std::string line = "status: speed " + GpsDigitsShown(GetDlgItem(pane, kSpeedWhole)) + "." +
                     GpsDigitsShown(GetDlgItem(pane, kSpeedTenths)) + " " + Text(GetDlgItem(pane, kSpeedUnit)) +
                     ", heading " + GpsDigitsShown(GetDlgItem(pane, kHeadingWhole)) + "." +
                     GpsDigitsShown(GetDlgItem(pane, kHeadingTenths)) + " " + Text(GetDlgItem(pane, kBearing));
  const std::string fix = Text(GetDlgItem(pane, kFixText));
  line += ", fix \"" + fix + "\"";
  if (IsFixText(fix) && fix_shown) *fix_shown = true;
  const std::vector<std::string> rows = GpsReadoutRows(GetDlgItem(pane, kReadout));
  for (size_t i = 0; i < rows.size(); i += 2)
    line += "; " + rows[i] + (i + 1 < rows.size() ? " " + rows[i + 1] : std::string());
  return line;
}

namespace {

// The replay; *fix_shown tells whether the Status pane showed a fix (2-D or 3-D) at one of its lines.
int RunPanes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool* fix_shown) {
  PanesOptions o;
  if (int rc = Parse(args, &o, out, err)) return rc < 0 ? 0 : rc;
  // The capture is read as it is due, a block at a time: a capture of any size, or an endless one.
  CaptureFeed capture(o.protocol->text);
  std::string why;
  if (!capture.Open(o.file, &why)) {
    err << "qvhost gps replay: " << o.file << " cannot be read: " << why << "\n";
    return 1;
  }
  CLSID clsid;
  if (FAILED(CLSIDFromProgIDA(kGpsProgId, &clsid))) {
    err << "qvhost gps replay: " << not_registered_text(kGpsProgId) << "\n";
    return 1;
  }
  plat::PseudoTerminal pty;
  if (!pty.ok()) {
    err << "qvhost gps replay: no pseudo-terminal can be opened\n";
    return 1;
  }
  plat::set_com_map_override(std::map<uint32_t, std::string>{{kReplayCom, pty.slave_path()}});
  int rc = 0;
  std::optional<RunInterruptScope> interrupt;  // left after the host's shutdown
  {
    HostConfig config;
    config.events_component = true;
    Host host(config);
    ProvideDataFolders(host.framework(), ".");
    if (!host.start({kGpsProgId})) {
      for (const std::string& e : host.errors()) err << "qvhost gps replay: " << e << "\n";
      plat::set_com_map_override(std::nullopt);
      return 1;
    }
    Pump();
    plat::ComPtr<IQuorvel_GPS_Status> status;
    HWND control{};
    for (ComponentEntry& e : host.framework().entries()) {
      if (e.prog_id != kGpsProgId) continue;
      e.component->QueryInterface(IID_IQuorvel_GPS_Status, status.put_void());
      control = FindHolder(host.top_window(), {kTabSettings});
    }
    if (!status || !control) {
      err << "qvhost gps replay: the GPS object runs without its control\n";
      rc = 1;
    } else {
      rc = ActOnThePane(control, o, out, err);
    }
    if (rc == 0) {
      const long baud = o.baud.value_or(4800);
      // The Status tab shown, as after the start, for its lines.
      HWND shown = GpsStatusPane(control);
      if ((!shown || !IsWindowVisible(shown)) && GetDlgItem(control, kTabStatus)) Click(GetDlgItem(control, kTabStatus));
      // From here on Ctrl-C ends the feed; during the end (the Satellite Info view, the shutdown) it is
      // only noted, so that the run always ends cleanly.
      interrupt.emplace();
      const int fixes = Feed(capture, baud, o.seconds, pty, status.get(), control, fix_shown, out);
      if (RunInterrupted()) out << "interrupted: ending the run\n";
      if (!PrintSatelliteInfo(control, out)) out << "satellite info: the Status pane is not shown\n";
      out << "replayed " << o.file << " through the Settings pane: " << fixes << " fix lines\n";
    }
    status.reset();
    host.shutdown();
    interrupt.reset();
    if (rc == 0) out << "stopped: the GPS component shut down\n" << std::flush;
    if (rc == 0 && RunInterrupted()) rc = kExitInterrupted;
  }
  plat::set_com_map_override(std::nullopt);
  return rc;
}

}  // namespace

int run_gps_replay_panes(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool fix_shown = false;
  return RunPanes(args, out, err, &fix_shown);
}

bool demo_gps_panes(const std::string& data_dir, std::ostream& out) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgIDA(kGpsProgId, &clsid))) {
    out << kGpsProgId << " is not registered: nothing to run\n";
    return true;
  }
  std::ostringstream err;
  bool fix_shown = false;
  const int rc = RunPanes(
      {"replay", data_dir + "/gps/sample-nmea.log", "--component", "--panes", "--protocol", "nmea", "--seconds", "5"},
      out, err, &fix_shown);
  out << err.str();
  if (rc == 0 && !fix_shown) out << "the Status pane showed no fix\n";
  if (rc != 0 || !fix_shown) out << "the GPS panes step failed\n";
  return rc == 0 && fix_shown;
}

}  // namespace host
