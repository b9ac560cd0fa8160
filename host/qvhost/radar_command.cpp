/*
 * Runs a Radar search by starting a host with the find and routing components, driving the find
 * control's windows, and printing what those windows show. run_radar parses the options, writes
 * the choices to the registry, opens the search services and starts the host, in that order,
 * because the find component reads the saved choices at its start. It then sends the control the
 * message that runs the search, and selects rows and clicks buttons to read the texts. ProgressTap
 * can listen to the progress windows meanwhile, and a message box responder answers questions
 * without a user.
 */
#include "radar_command.h"

#include <host/cli.h>
#include <host/datadrivers/folder_service.h>
#include <host/datadrivers/host_data_component.h>
#include <host/fixed_gps.h>
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/search/place_names.h>
#include <host/search/road_names.h>
#include <host/search/search_services.h>
#include <host/search/type_catalog.h>
#include <host/terminal_text.h>
#include <host/ui_dump.h>
#include <host/user_messages.h>

#include <lumera/packed_points.h>
#include <plat/com/variant.h>
#include <plat/sys/registry.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/responders.h>
#include <toolkit/registry_key.h>
#include <typelibs/lumera/lumera_interfaces.h>
#include <typelibs/lumera/radar_categories.h>

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "gps_services.h"
#include "markup_text.h"
#include "network_manifest.h"
#include "options.h"
#include "router_route.h"
#include "search_setup.h"

namespace host {

const char* const kRadarHelp =
    "  radar [--at LAT,LON] [--category NAME] [--radius N] [--unit km|mi|nm] [--gps LAT,LON[,STATUS]]\n"
    "        [--limit N] [--directions] [--answer ok|cancel] [--progress]\n"
    "                   a Radar search as the find control's Radar pane runs it: destinations of\n"
    "                   the category (a label of the pane, default \"Gas Stations\") within N units\n"
    "                   (default 3 mi) of the map centre (--at, default point.town.0 of\n"
    "                   DIR/network/manifest.txt) or of a fixed GPS position (--gps, status\n"
    "                   default 3), each routed by the routing component over DIR/network; prints\n"
    "                   the pane, then each row's description up to --limit rows (default all)\n"
    "                   and with --directions its direction lines; messages go to standard error\n"
    "                   as \"Find: \" lines, questions take --answer (default: the default button),\n"
    "                   --progress adds the progress texts; exit 3 when nothing is listed\n";

namespace {

constexpr char kFindProgId[] = "Quorvel.TB2003.Lumera_Component";
constexpr char kRouterProgId[] = "Quorvel.TB2003.Kelvarn";
constexpr char kSavedSettingsKey[] = "Software\\Quorvel\\Components\\Quorvel.TB2003.Lumera_Component\\SavedSettings";

// The Radar pane's windows.
constexpr int kDestinations = 462;
// This ID and kDestinations are looked for together to find the window that holds the pane.
constexpr int kDescription = 465;
constexpr int kInfoButton = 466;
constexpr int kDirectionsButton = 467;
constexpr int kProgressText = 475;
constexpr int kProgressHint = 476;
constexpr int kProgressCandidate = 461;
constexpr int kRadarTab = 430;  // the find control's tab button

struct RadarArgs {
  // Held in packed map units, not degrees; when empty, the centre comes from the manifest.
  std::optional<geoPoint> at;
  uint32_t category = 0x1;  // Gas Stations
  int32_t radius = 3;
  int32_t unit = 2;  // the find component's codes: 0 km, 2 mi, 4 nm
  std::optional<FixedGpsPosition> gps;
  int32_t limit = -1;  // all rows
  bool directions = false;
  // Otherwise IDOK or IDCANCEL, returned as the answer to each message box.
  int answer = 0;  // 0: the default button
  bool progress = false;
};

// Reads "LAT,LON", and a third part when status is not null. "44.1,-69.1,2" gives status 2; with a
// null status the same text is refused, because ",2" is left over. A missing third part leaves
// *status as it was. *lat and *lon may already be written when the result is false, so callers
// must not use them then.
bool ParseLatLon(const std::string& text, double* lat, double* lon, std::optional<int32_t>* status) {
  std::istringstream in(text);
  char c1 = 0, c2 = 0;
  if (!(in >> *lat >> c1 >> *lon) || c1 != ',') return false;
  if (status && (in >> c2)) {
    int32_t s = 0;
    if (c2 != ',' || !(in >> s) || s < 0 || s > 3) return false;
    *status = s;
  }
  std::string rest;
  if (in >> rest) return false;
  // Longitude takes -180 but not 180, as both name the same meridian.
  return std::isfinite(*lat) && std::isfinite(*lon) && *lat >= -90 && *lat <= 90 && *lon >= -180 && *lon < 180;
}

// Compares without regard to case and skips entries whose labelId is 0. The result points into the
// static table, so the caller must not free it; null means no such label.
const lumera::RadarCategory* CategoryByLabel(const std::string& name) {
  for (const lumera::RadarCategory& c : lumera::kRadarCategories)
    if (c.labelId != 0 && strcasecmp(c.label, name.c_str()) == 0) return &c;
  return nullptr;
}

// The options of the command, each stored into *a as it is taken.
Options RadarOptions(RadarArgs* a, std::string* category, int64_t* radius, int64_t* limit, int* unit, int* answer) {
  Options options("qvhost radar", kRadarHelp);
  options
      .hint("usage: qvhost [--data DIR] [--registry FILE] radar [--at LAT,LON] [--category NAME] [--radius N]\n"
            "       [--unit km|mi|nm] [--gps LAT,LON[,STATUS]] [--limit N] [--directions] [--answer ok|cancel]\n"
            "       [--progress]")
      .flag("--directions", &a->directions)
      .flag("--progress", &a->progress)
      .value("--at", OptionValue{"LAT,LON in degrees", [a](const std::string& v) {
                                   double lat = 0, lon = 0;
                                   if (!ParseLatLon(v, &lat, &lon, nullptr)) return false;
                                   // The pair is given as longitude first, the reverse of the
                                   // order on the command line.
                                   const lumera::PackedPoint p = lumera::PackDegrees(lumera::DoublePair{lon, lat});
                                   a->at = geoPoint{p.x, p.y};
                                   return true;
                                 }})
      .value("--category", text_value(category, "a category name"))
      .value("--radius", int_value(radius, 1, 0x7FFFFFFF))
      .value("--unit", choice_value(unit, {"km", "mi", "nm"}))
      .value("--gps", OptionValue{"LAT,LON[,STATUS 0-3]", [a](const std::string& v) {
                                    FixedGpsPosition fix;
                                    std::optional<int32_t> status;
                                    if (!ParseLatLon(v, &fix.latitude, &fix.longitude, &status)) return false;
                                    fix.has = true;
                                    // An omitted status counts as 3.
                                    fix.status = static_cast<SHORT>(status.value_or(3));
                                    a->gps = fix;
                                    return true;
                                  }})
      .value("--limit", int_value(limit, 1, 0x7FFFFFFF))
      .value("--answer", choice_value(answer, {"ok", "cancel"}));
  // The returned options keep pointers to the caller's variables, which must therefore outlive the
  // call to parse.
  return options;
}

// The choices as the pane saved them last: read back by the component when it starts.
bool WriteSavedChoices(const RadarArgs& a, std::string* why) {
  toolkit::CRegistryKey key;
  // The chain stops at the first step that fails, and values written before it stay in the
  // registry.
  if (!key.Open(HKEY_LOCAL_MACHINE, kSavedSettingsKey) || !key.SetDWORD("RADAR_SELECTIONS", a.category) ||
      !key.SetString("RADAR_DISTANCE", std::to_string(a.radius).c_str()) ||
      !key.SetDWORD("RADAR_DISTANCE_UNIT", static_cast<DWORD>(a.unit))) {
    *why = "the Radar's choices could not be written to " + plat::registry_file_in_use();
    return false;
  }
  return true;
}

// A null window gives an empty string. Text longer than the buffer is cut to 8191 characters plus
// the terminator.
std::string WindowText(HWND w) {
  char text[8192] = "";
  if (w) GetWindowTextA(w, text, sizeof text);
  return text;
}

// The find control's Radar tab button.
HWND FindHolderButton(HWND top) {
  const HWND holder = FindHolder(top, {kRadarTab});
  return holder ? GetDlgItem(holder, kRadarTab) : nullptr;
}

// A missing button is ignored. SendMessageA returns after the button has handled the click, and
// PumpDue then gives due messages their turn before the caller reads the windows.
void Click(HWND button) {
  if (!button) return;
  SendMessageA(button, BM_CLICK, 0, 0);
  PumpDue();
}

// Selects row `row` alone, as a click on it does.
void SelectRow(HWND list, int row) {
  // The item index -1 addresses all rows. With both bits in the mask and a state of 0, every row
  // loses its selection and focus before the wanted one gets them.
  LVITEMA clear{};
  clear.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&clear));
  LVITEMA set{};
  set.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  set.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&set));
  PumpDue();
}

// The lines of a rich edit's text, each indented; empty lines left out.
void PrintIndented(const std::string& text, std::ostream& out) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // getline splits at the LF, so a CR LF ending leaves a CR that would keep an empty line from
    // being recognised.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out << "    " << plat::cp1252_to_utf8(line) << "\n";
  }
}

// --progress: the pane's progress lines (rich edit 475, statics 476 and 461) as they change during the run,
// a line printed when its window's text changes. The windows are subclassed for the run; a rich edit's text
// arrives as a clear followed by runs, a static's as one WM_SETTEXT.
class ProgressTap {
 public:
  // The window procedure is static and finds its object through current_, so one tap at a time can
  // be in use.
  explicit ProgressTap(std::ostream& err) : err_(err) { current_ = this; }
  // A text is normally printed when the next one replaces it, so the last one has to be flushed
  // here. Windows destroyed meanwhile are skipped. The old procedures go back before current_ is
  // cleared, because without an object Proc can reach nothing but DefWindowProcA.
  ~ProgressTap() {
    for (auto& [w, watched] : watched_) {
      Flush(watched);
      if (IsWindow(w)) SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched.proc));
    }
    current_ = nullptr;
  }
  void Watch(HWND w) {
    // A second subclassing of the same window would store Proc as its own predecessor, and the
    // first message would then recurse without end.
    if (!w || watched_.count(w)) return;
    watched_[w].proc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }

 private:
  // pending gathers the text since the last WM_SETTEXT; last is the text printed most recently for
  // this window.
  struct Watched {
    WNDPROC proc = nullptr;
    std::string pending, last;
  };
  static LRESULT Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    ProgressTap* t = current_;
    auto it = t ? t->watched_.find(w) : decltype(t->watched_.end()){};
    // Tests t first, since without an object the iterator is a default one that must not be
    // compared.
    if (!t || it == t->watched_.end()) return DefWindowProcA(w, msg, wp, lp);
    Watched& watched = it->second;
    if (msg == WM_SETTEXT || msg == EM_REPLACESEL) {
      const char* text = reinterpret_cast<const char*>(lp);
      // WM_SETTEXT ends the previous text and starts a new one, while EM_REPLACESEL adds to it. A
      // clear followed by the runs "Rou" and "ting" gathers "Routing", which is printed at the
      // next WM_SETTEXT or when the tap ends.
      if (msg == WM_SETTEXT) {
        t->Flush(watched);
        watched.pending = text ? text : "";
      } else if (text) {
        watched.pending += text;
      }
    }
    // The message goes on to the window's previous procedure, so the pane behaves the same while
    // it is watched.
    return CallWindowProcA(watched.proc, w, msg, wp, lp);
  }
  // Prints a text when it differs from the last one printed. An empty text is neither printed nor
  // remembered, so "A", a clear and "A" again give one line.
  void Flush(Watched& watched) {
    if (!watched.pending.empty() && watched.pending != watched.last) {
      err_ << "Find: progress \"" << plat::cp1252_to_utf8(watched.pending) << "\"\n";
      watched.last = watched.pending;
    }
    watched.pending.clear();
  }
  static inline ProgressTap* current_ = nullptr;
  std::ostream& err_;
  std::map<HWND, Watched> watched_;
};

}  // namespace

int run_radar(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err) {
  RadarArgs a;
  int64_t radius = a.radius, limit = a.limit;
  // -1 means not given, because 0 is a valid index: "km" for the unit and "ok" for the answer.
  int unit = -1, answer = -1;
  std::string category;
  const Options options = RadarOptions(&a, &category, &radius, &limit, &unit, &answer);
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  if (!category.empty()) {
    const lumera::RadarCategory* c = CategoryByLabel(category);
    if (!c) return options.usage_error(err, "unknown category \"" + category + "\"");
    a.category = c->bit;
  }
  a.radius = static_cast<int32_t>(radius);
  a.limit = static_cast<int32_t>(limit);
  if (unit >= 0) a.unit = unit * 2;  // the find component's codes: 0 km, 2 mi, 4 nm
  if (answer >= 0) a.answer = answer == 0 ? IDOK : IDCANCEL;
  // Both components are looked up before anything is written to the registry or started, so an
  // unregistered one leaves the saved choices alone.
  for (const char* id : {kFindProgId, kRouterProgId}) {
    CLSID clsid;
    if (FAILED(CLSIDFromProgIDA(id, &clsid))) {
      err << "qvhost radar: the component " << not_registered_text(id) << "\n";
      return kExitFailed;
    }
  }
  const std::string manifest = data_dir + "/network/manifest.txt";
  std::error_code ec;
  if (!std::filesystem::is_directory(data_dir + "/network", ec)) {
    err << "qvhost radar: " << data_dir << "/network: " << (ec ? ec.message() : std::string("no road network")) << "\n";
    return kExitFailed;
  }
  geoPoint centre{};
  // --at takes precedence, and the manifest is read only without it.
  if (a.at) {
    centre = *a.at;
  } else if (!ManifestPoint(manifest, "town.0", &centre)) {
    err << "qvhost radar: " << manifest << ": no point.town.0 to centre the map on\n";
    return kExitFailed;
  }
  // Has to come before host.start, or the component would start with the previous choices.
  if (std::string why; !WriteSavedChoices(a, &why)) {
    err << "qvhost radar: " << why << "\n";
    return kExitFailed;
  }

  // The host's search services: the place information of the destinations.
  HostSearch search;
  std::string why;
  if (!search.Open(data_dir, false, &why)) {
    err << "qvhost radar: " << printable_paths(why) << "\n";
    return kExitFailed;
  }
  // The responder holds references to a and err, which are local to this call, so it must not stay
  // installed after the return.
  plat::win::SetMessageBoxResponder([&](const plat::win::MessageBoxShown& box) {
    err << "Find: " << printable_paths(module_text(WithoutTags(box.text))) << "\n";
    return a.answer != 0 ? a.answer : plat::win::DefaultMessageBoxAnswer(box.style);
  });
  // Removes the responder on every way out of the function. It is declared before host and
  // therefore destroyed after it, so a message box raised while the host is being torn down still
  // gets its answer.
  struct ResponderReset {
    ~ResponderReset() { plat::win::SetMessageBoxResponder(nullptr); }
  } responderReset;
  HostConfig config;
  config.settings_folder = data_dir;
  config.events_component = true;
  Host host(config);
  // search is declared before host, so it outlives the host that has been given its services.
  search.ProvideTo(host.framework());
  ProvideDataFolders(host.framework(), data_dir);
  std::vector<std::string> ids = {kHostDataProgId, kRouterProgId};
  if (a.gps) {
    SetFixedGpsPosition(*a.gps);
    ids.push_back(kFixedGpsProgId);
  }
  // The find component is listed last, after the data, routing and optional position components.
  ids.push_back(kFindProgId);
  if (!host.start(ids)) {
    for (const std::string& e : host.errors()) err << "qvhost radar: " << e << "\n";
    return kExitFailed;
  }
  NotifyRoutingKey(host);
  // A host that started may still hold a data component whose load failed. From gives null for
  // entries of another kind, which are passed over.
  for (ComponentEntry& e : host.framework().entries()) {
    HostDataComponent* data = HostDataComponent::From(e.component.get());
    if (data != nullptr && !data->LoadError().empty()) {
      err << "qvhost radar: " << data->LoadError() << "\n";
      host.shutdown();
      return kExitFailed;
    }
  }
  host.map().change_centre(0, centre.x, centre.y, true);

  // Stays empty when the find component has no control or the control lacks this interface; the
  // check below covers both cases.
  plat::ComPtr<IQuorvel_Lumera_Control> control;
  for (ComponentEntry& e : host.framework().entries())
    if (e.prog_id == kFindProgId && e.control)
      e.control->QueryInterface(IID_IQuorvel_Lumera_Control, control.put_void());
  if (!control) {
    err << "qvhost radar: the find component has no control\n";
    host.shutdown();
    return kExitFailed;
  }
  // What the repeat timer does: the control goes to its Radar tab and the pane runs the search. With
  // --progress the Radar tab is brought up first, so that its progress lines can be watched.
  PumpDue();
  // An optional, so that the tap can be ended at a chosen point, before the pane is read and the
  // host shut down.
  std::optional<ProgressTap> tap;
  if (a.progress) {
    Click(FindHolderButton(host.top_window()));
    if (const HWND pane = FindHolder(host.top_window(), {kDestinations, kDescription})) {
      tap.emplace(err);
      for (int id : {kProgressText, kProgressHint, kProgressCandidate}) tap->Watch(GetDlgItem(pane, id));
    }
  }
  // Both variants are initialised first, since result is handed over to be filled and later passed
  // to VariantClear, which needs a valid type in it.
  VARIANT none, result;
  VariantInit(&none);
  VariantInit(&result);
  control->Message(LCTL_RADAR_RUN, none, none, &result);
  VariantClear(&result);
  PumpDue();
  // Ending the tap prints the texts still pending, so the progress lines come out before the
  // captions.
  tap.reset();
  if (a.progress)
    for (const std::string& caption : host.gps_services().captions)
      err << "Find: caption \"" << plat::cp1252_to_utf8(caption) << "\"\n";

  // Looked up again here because the earlier search for the pane is made only with --progress.
  const HWND pane = FindHolder(host.top_window(), {kDestinations, kDescription});
  if (!pane) {
    err << "qvhost radar: the find control shows no Radar pane\n";
    host.shutdown();
    return kExitFailed;
  }
  const HWND list = GetDlgItem(pane, kDestinations);
  const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  out << "Radar: " << rows << " destinations\n" << plat::cp1252_to_utf8(DumpWindowTree(pane));
  // A limit of -1 prints all rows; with 5 rows, a limit of 2 prints 2 and a limit of 9 prints 5.
  const int shown = a.limit < 0 ? rows : std::min(rows, a.limit);
  // The description and the directions appear in the same window, so each text must be read right
  // after the click that brings it up. With --directions the last click returns the pane to the
  // description before the next row is selected.
  for (int r = 0; r < shown; ++r) {
    SelectRow(list, r);
    Click(GetDlgItem(pane, kInfoButton));
    out << "destination " << r + 1 << ":\n";
    PrintIndented(WindowText(GetDlgItem(pane, kDescription)), out);
    if (a.directions) {
      Click(GetDlgItem(pane, kDirectionsButton));
      out << "  directions:\n";
      PrintIndented(WindowText(GetDlgItem(pane, kDescription)), out);
      Click(GetDlgItem(pane, kInfoButton));
    }
  }
  host.shutdown();
  // Depends on the rows listed, not on the rows printed.
  return rows > 0 ? kExitOk : kExitNothingFound;
}

bool demo_radar(const std::string& data_dir, std::ostream& out) {
  std::ostringstream text;
  // Messages go straight to out while the listing is held back in text, so they appear before it.
  const int rc = run_radar(data_dir, {"--limit", "1", "--directions"}, text, out);
  out << text.str();
  // A routed destination's description starts with its drive time.
  const std::string s = text.str();
  // The four spaces are the indent PrintIndented puts before each line, so the text after head is
  // the first line of the description.
  const std::string head = "destination 1:\n    ";
  const size_t first = s.find(head);
  // Cuts out the rest of that line and matches its beginning. "12 min " and "1 hr 5 min " pass;
  // the space at the end of the pattern requires something after the time.
  const bool routed =
      first != std::string::npos &&
      std::regex_search(s.substr(first + head.size(), s.find('\n', first + head.size()) - first - head.size()),
                        std::regex("^(less than 1 min|[0-9]+ min|[0-9]+ hr [0-9]+ min) "));
  if (rc == kExitOk && !routed) out << "the first destination was not routed\n";
  return rc == kExitOk && routed;
}

}  // namespace host
