/*
 * Takes stops and display options, has the routing component calculate a route, loads that route
 * into the report control and prints what the control's windows then hold. The command and the
 * demo step both fill a ReportRequest and pass it to ShowThroughControl, which does the rest.
 * There the route, places and failure rules go into the host's container before Start, because the
 * control asks for them through its events while it loads. After that the control is driven from
 * outside, with window messages, simulated keys and GPS calls, and messages are pumped between the
 * steps so that posted work is done before a window is read.
 */
#include "report_command.h"

#include <host/route_calculation.h>
#include <kelvarn/geometry.h>
#include <kelvarn/route_engine.h>
#include <lumera/packed_points.h>
#include <host/report/report_host.h>
#include <host/ui_dump.h>
#include <plat/com/verbs.h>
#include <plat/sys/clock.h>
#include <plat/text/codepage.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/recorded.h>
#include <plat/win/treeview.h>
#include <plat/win/winuser.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "options.h"
#include "router_route.h"

namespace host {

const char* const kReportHelp =
    "  report --stop [NAME@]LAT,LON --stop [NAME@]LAT,LON [--stop ...] [--pass LAT,LON]... [--mode 0-3]\n"
    "         [--units 0-3] [--bearing true|magnetic] [--llf N] [--leg N] [--waypoints]\n"
    "         [--gps LAT,LON [--turns]] [--fail EVENT[@A[,B]]]... [--properties]\n"
    "                   a route calculated as qvhost route does (route 1, unnamed stops \"Stop N\"; left\n"
    "                   uncalculated with --waypoints), shown by the route report control (created by its\n"
    "                   ProgID) and printed as its directions list holds it: the header, then one line per\n"
    "                   row, cells separated by tabs; --leg N selects leg N (from 1); --gps sets the host's\n"
    "                   position, switches GPS tracking on and marks the GPS row with \"> \"; --turns then\n"
    "                   shows the turn view and prints its seven fields; --fail makes the host fail an\n"
    "                   event (EVENT a name or dispid, A and B the indexes or keys after the route key);\n"
    "                   --properties then opens the control's property page (its Properties verb),\n"
    "                   prints its caption and its windows and closes it with OK;\n"
    "                   exit 3 when no route is found or the report does not load it, 1 when the control,\n"
    "                   the component, the data or the property page cannot be opened, or the route's\n"
    "                   search meets damage in the road network's files (named)\n";

namespace {

constexpr int kExitOk = 0, kExitData = 1, kExitUsage = 2, kExitNoRoute = 3;

// The stops stand in travel order, --stop and --pass points mixed, with a flag on each to tell
// them apart. The defaults here count twice: run_report seeds its option variables from most of
// them, and demo_report relies on them for what it does not set, such as mode 3.
struct ReportRequest {
  std::vector<RouteStop> stops;
  LONG mode = 3;
  std::vector<report::ReportRule> rules;
  SHORT units = 1;
  // 10041 is the value for --bearing true; run_report puts 10042 here for magnetic.
  SHORT bearing = 10041;
  SHORT llf = 0;
  int leg = 0;  // 0: the route's item
  bool waypoints = false;
  std::optional<RouteStop> gps;
  int gpsLeg = 0;  // when > 0 (and no --gps): the GPS position on that leg (from 1) of the calculated route
  bool turns = false;
  bool properties = false;
};

// Takes an event as a number or a name. Text that is a number to its last character must lie in 1
// to kEventCount, so "0" gives nothing and is not tried as a name; text such as "12x" stops strtol
// early and falls through to the name table.
std::optional<DISPID> EventByName(const std::string& name) {
  char* end = nullptr;
  const long n = std::strtol(name.c_str(), &end, 10);
  if (!name.empty() && *end == '\0') {
    if (n >= 1 && n <= static_cast<long>(pellastor_tlb::kEventCount)) return static_cast<DISPID>(n);
    return std::nullopt;
  }
  for (const pellastor_tlb::Event& e : pellastor_tlb::kEvents)
    if (name == e.name) return e.id;
  return std::nullopt;
}

// True for a complete decimal number that fits 32 bits; otherwise *v keeps its old value. errno is
// cleared first because strtol sets it on overflow but does not reset it on success, and the
// explicit limits matter where long has 64 bits.
bool ParseLong(const std::string& s, LONG* v) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX) return false;
  *v = static_cast<LONG>(n);
  return true;
}

// EVENT[@A[,B]]; empty on success, else why not.
std::string ParseFail(const std::string& v, report::ReportRule* rule) {
  // Splits at the first '@', then at the first comma after it: "5@2,7" gives event 5 with a = 2
  // and b = 7. With "5" or "5@2" the parts not given keep the rule's defaults. A bad B is found
  // after a has been stored, so a rule that comes back with a reason is half filled and must be
  // dropped.
  const size_t at = v.find('@');
  const std::optional<DISPID> id = EventByName(v.substr(0, at));
  if (!id) return "--fail names no event: \"" + v + "\"";
  rule->id = *id;
  rule->action = report::RuleAction::Fail;
  if (at == std::string::npos) return {};
  const std::string rest = v.substr(at + 1);
  const size_t comma = rest.find(',');
  LONG a = 0, b = 0;
  if (!ParseLong(rest.substr(0, comma), &a)) return "--fail takes EVENT[@A[,B]], not \"" + v + "\"";
  rule->a = a;
  if (comma != std::string::npos) {
    if (!ParseLong(rest.substr(comma + 1), &b)) return "--fail takes EVENT[@A[,B]], not \"" + v + "\"";
    rule->b = b;
  }
  return {};
}

// [NAME@]LAT,LON
bool ParseStop(const std::string& v, RouteStop* stop) {
  // The last '@' divides name from position, so a name may itself hold one: "A@B@51,0" is the stop
  // "A@B" at latitude 51, longitude 0.
  const size_t at = v.rfind('@');
  const std::string where = at == std::string::npos ? v : v.substr(at + 1);
  double lat = 0, lon = 0;
  char extra = 0;
  // The extra %c catches trailing text: "51,0x" converts three items, and just two are accepted.
  // The range tests are written as negated "inside" tests so that a NaN, which %lf can read, fails
  // them as well.
  if (std::sscanf(where.c_str(), "%lf,%lf%c", &lat, &lon, &extra) != 2 || !(lat >= -90 && lat <= 90) ||
      !(lon >= -180 && lon <= 180))
    return false;
  // Latitude comes first on the command line, but PackDegrees takes longitude first.
  const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  stop->x = p.x;
  stop->y = p.y;
  if (at != std::string::npos) stop->name = v.substr(0, at);
  return true;
}

// Needs at least two stops: the first and last become start and finish and those between become
// route.stops, a range that would run backwards for a single stop. Callers ensure this. Unnamed
// stops are numbered by their place among all points, pass points included, so an unnamed second
// point is "Stop 2" even when the first has a name.
Route MakeRoute(std::vector<RouteStop> stops) {
  Route route;
  route.id = 1;
  route.name = "Route 1";
  route.created = route.modified = plat::Time();
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i].name.empty()) stops[i].name = "Stop " + std::to_string(i + 1);
  route.start = stops.front();
  route.finish = stops.back();
  route.stops.assign(stops.begin() + 1, stops.end() - 1);
  return route;
}


}  // namespace

namespace {

// The first descendant of `root` of a window class (depth first), null when none.
HWND FindDescendant(HWND root, const char* cls) {
  // Each child is tested before its own subtree, and that subtree before the next sibling, so with
  // several windows of the class the one met first in this order wins.
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(c, name, sizeof name);
    if (std::string(name) == cls) return c;
    if (HWND d = FindDescendant(c, cls)) return d;
  }
  return HWND{};
}

// The first descendant dialog that holds an item of the id.
HWND FindItem(HWND root, int id) {
  // GetDlgItem looks no deeper than a window's direct children, so each descendant is asked in
  // turn. The root itself is not asked.
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (HWND item = GetDlgItem(c, id)) return item;
    if (HWND d = FindItem(c, id)) return d;
  }
  return HWND{};
}

// Window text is read through the ANSI calls and taken as code page 1252; output is UTF-8. Text
// from the control passes through here once, just before it is printed.
std::string Utf8(const std::string& text) { return plat::cp1252_to_utf8(text); }

// Prints the titles, then the rows, as the list view holds them. The column count is asked of the
// header control; without one the title line is just its two-space indent, while the rows are
// still printed. The indent has the width of the "> " mark, which keeps marked and unmarked rows
// in line.
void PrintList(HWND list, std::ostream& out) {
  HWND header = plat::FromParam<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  const int columns = header ? static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  std::string line = "  ";
  for (int c = 0; c < columns; ++c) {
    char text[260] = {};
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&col));
    line += (c ? "\t" : "") + Utf8(text);
  }
  out << line << "\n";
  for (const plat::win::ListRow& row : plat::win::ListViewRows(list)) {
    // The mark shows the list's selection state. It stands for the GPS row because the control
    // selects that row; nothing here compares positions.
    line = (row.state & LVIS_SELECTED) ? "> " : "  ";
    for (size_t i = 0; i < row.texts.size(); ++i) line += (i ? "\t" : "") + Utf8(row.texts[i]);
    out << line << "\n";
  }
}

// A field's text may be split into several formatted runs; they are joined in order and the
// formatting is dropped. A holder without a rich edit gives an empty string, which the caller
// prints as a blank value.
std::string FieldText(HWND holder) {
  HWND rich = FindDescendant(holder, "RICHEDIT");
  std::string text;
  if (rich)
    for (const plat::win::RichRun& run : plat::win::RichEditRuns(rich)) text += run.text;
  return Utf8(text);
}

// Prints the fields in reading order, not by id: 18096 comes before 18095 so that distance
// precedes time for the finish as it does for the turn and the waypoint. A holder that is not
// found gets a placeholder, so seven lines come out either way.
void PrintTurnView(HWND control, std::ostream& out) {
  static const struct {
    int id;
    const char* label;
  } fields[] = {{18090, "Next turn"},       {18091, "Distance to turn"},     {18092, "Time to turn"},
                {18093, "Distance to next waypoint"}, {18094, "Time to next waypoint"},
                {18096, "Distance to finish"}, {18095, "Time to finish"}};
  for (const auto& f : fields) {
    HWND holder = FindItem(control, f.id);
    out << f.label << ": " << (holder ? FieldText(holder) : std::string("(no turn view)")) << "\n";
  }
}

// Empties the queue and returns without waiting, since PeekMessageA gives zero when nothing is
// left. Messages posted by a handler during the loop are handled in the same call.
void PumpMessages() {
  MSG m;
  while (PeekMessageA(&m, HWND{}, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Opens the control's property page through its Properties verb, prints the page (caption, then its
// windows) and closes it with OK; false with the reason when the control has no such verb or no page opens.
bool ShowPropertyPage(IDispatch* control, HWND owner, std::ostream& out, std::string* why) {
  IOleVerbs* verbs = nullptr;
  if (!control || FAILED(control->QueryInterface(IID_IOleVerbs, reinterpret_cast<void**>(&verbs))) || !verbs) {
    *why = "the control offers no verbs";
    return false;
  }
  const HRESULT hr = verbs->DoVerb(OLEIVERB_PROPERTIES, nullptr, owner, nullptr);
  // The verbs interface is needed for this one call, so it is released before the result is
  // checked; no later return has to do it.
  verbs->Release();
  PumpMessages();
  // No handle comes back from DoVerb, so the page is taken to be the active window. Comparing it
  // with the owner catches the case where nothing opened and the owner stayed active.
  HWND page = GetActiveWindow();  // the page takes the focus when it opens
  if (FAILED(hr) || !page || page == owner || !IsWindowVisible(page)) {
    *why = "the property page did not open";
    return false;
  }
  char caption[256] = {};
  GetWindowTextA(page, caption, sizeof caption);
  out << "Properties: " << Utf8(caption) << "\n" << DumpWindowTree(page);
  HWND ok = GetDlgItem(page, IDOK);
  // Sends what a real click on OK would send to the dialog: the button's id with BN_CLICKED, and
  // its handle.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), plat::ToParam(ok));
  PumpMessages();
  // Destroyed or merely hidden both count as closed. IsWindow goes first because the handle may no
  // longer name a window.
  if (IsWindow(page) && IsWindowVisible(page)) {
    *why = "the property page did not close with OK";
    return false;
  }
  out << "closed with OK\n";
  return true;
}

// A point in the middle of leg `leg` (from 0) of a calculated route: the middle shape point of the leg's
// middle step; none when the route has no such leg or no shape there.
std::optional<RouteStop> PointOnLeg(const Route& route, int leg) {
  // Steps are gathered by leg number, so they need not be adjacent in the result. With five steps
  // the third is taken (index 2), with four also index 2; if its shape runs from 10 to 15, the
  // point is 10 + 5 / 2 = 12.
  std::vector<const RouteStep*> steps;
  for (const RouteStep& s : route.result.steps)
    if (s.leg == leg) steps.push_back(&s);
  if (steps.empty()) return std::nullopt;
  const RouteStep& step = *steps[steps.size() / 2];
  // shapeEnd is an inclusive index, so it must be below the shape's size and may equal shapeStart,
  // which gives a single point.
  if (step.shapeStart < 0 || step.shapeEnd < step.shapeStart ||
      static_cast<size_t>(step.shapeEnd) >= route.shape.size())
    return std::nullopt;
  const auto& [x, y] = route.shape[static_cast<size_t>(step.shapeStart + (step.shapeEnd - step.shapeStart) / 2)];
  RouteStop at;
  at.x = x;
  at.y = y;
  return at;
}

// Shows route 1 through the report control and prints its list; the exit status.
int ShowThroughControl(const std::string& data_dir, const ReportRequest& request, std::ostream& out, std::ostream& err) {
  const char* who = "qvhost: report: ";
  RouterSession session;
  std::string error;
  if (!session.Open(data_dir, &error)) {
    err << who << error << "\n";
    return kExitData;
  }
  Route route = MakeRoute(request.stops);
  // With --waypoints the route goes to the report without steps or shape, and no search is run.
  if (!request.waypoints) {
    HostRouteStatus status;
    if (!CalculateHostRoute(session.router(), session.status(), route, request.mode, &status)) {
      err << who << "the routing component refused the route\n";
      return kExitData;
    }
    // Damage is tested before the plain "no route" case: it means that the data cannot be relied
    // on and exits 1, while a completed search without a result exits 3.
    if (!status.ok && !status.damage.empty()) {
      err << who << "the road network is damaged: " << status.damage << "\n";
      return kExitData;
    }
    if (!status.ok) {
      out << "no route: " << HostRouteSentence(status) << " (status " << status.status << ")\n";
      return kExitNoRoute;
    }
  }
  std::optional<RouteStop> gps = request.gps;
  // A position given with --gps wins. Otherwise gpsLeg is turned into a point here, after the
  // calculation, because the steps and shape do not exist earlier. It counts from 1 and PointOnLeg
  // from 0.
  if (!gps && request.gpsLeg > 0) {
    gps = PointOnLeg(route, request.gpsLeg - 1);
    if (!gps) {
      err << who << "the route has no leg " << request.gpsLeg << "\n";
      return kExitData;
    }
  }
  HWND top = CreateWindowExA(WS_EX_CONTROLPARENT, "Static", "qvhost report", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 400,
                             HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  int result = kExitOk;
  {
    // The block ends the host's life, after Shutdown, before the closing DestroyWindow removes the
    // parent window.
    report::ReportHost host;
    // The key, activeRoute and the id set by MakeRoute are all 1 and must stay equal, since the
    // report asks for the route by that key.
    host.container().routes[1] = route;
    host.container().activeRoute = 1;
    host.container().places = report::LoadManifestPlaces(data_dir + "/network/manifest.txt");
    host.container().rules = request.rules;
    report::ReportSetup setup;
    setup.units = request.units;
    setup.bearing = request.bearing;
    setup.llf = request.llf;
    setup.rect = RECT{0, 0, 1000, 380};
    std::string why;
    if (!host.Start(top, setup, &why)) {
      err << who << why << "\n";
      DestroyWindow(top);
      return kExitData;
    }
    PumpMessages();
    host.Pump();
    HWND tree = FindDescendant(host.window(), "SysTreeView32");
    HWND list = FindDescendant(host.window(), "SysListView32");
    // A tree without items is the sign that loading was given up, which is how a --fail rule shows
    // its effect. LastFailure names the failed event; if it has none, the text says "an event".
    // This counts as exit 3, not as a data error.
    if (!tree || !list || SendMessageA(tree, TVM_GETCOUNT, 0, 0) == 0) {
      const std::string failed = host.container().LastFailure();
      out << "the report did not load route 1: " << (failed.empty() ? std::string("an event") : failed) << " failed\n";
      result = kExitNoRoute;
    } else {
      if (request.leg > 0) {
        // The selected item is taken as the route's own item. It must be expanded before the keys
        // are sent, because the down key moves through visible items: from the route's item, one
        // press reaches leg 1 and two presses leg 2.
        HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
        SetFocus(tree);
        for (int i = 0; i < request.leg; ++i) SendMessageA(tree, WM_KEYDOWN, VK_DOWN, 0);
        PumpMessages();
      }
      if (gps) {
        // Position, status and tracking are set first; GpsUpdate follows, so that the update finds
        // all three in place.
        host.SetGpsPosition(gps->x, gps->y);
        host.SetGpsStatus(true);
        host.SetGpsTracking(true);
        host.GpsUpdate();
      }
      PumpMessages();
      host.Pump();
      PrintList(list, out);
      if (request.turns) {
        host.ShowTurnView();
        // Updated again because the earlier GpsUpdate ran before the turn view was shown. The pump
        // then lets the fields settle before they are read.
        host.GpsUpdate();
        PumpMessages();
        PrintTurnView(host.window(), out);
      }
      if (request.properties) {
        std::string why;
        // A failure here changes the exit status alone: the list is already printed, and control
        // still passes through Shutdown and DestroyWindow.
        if (!ShowPropertyPage(host.control(), top, out, &why)) {
          err << who << why << "\n";
          result = kExitData;
        }
      }
    }
    host.Shutdown();
  }
  DestroyWindow(top);
  return result;
}

}  // namespace

int run_report(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options("qvhost: report", kReportHelp);
  options.hint("try qvhost --help");
  auto usage = [&](const std::string& why) { return options.usage_error(err, why); };
  ReportRequest request;
  // The option parser writes 64-bit values, so these stand in for the narrower fields and are
  // copied back after parsing. Starting from the request's values keeps its defaults for options
  // not given.
  int64_t mode = request.mode, units = request.units, llf = request.llf, leg = request.leg;
  // An index into the choices listed below: 0 is true, 1 is magnetic.
  int bearing = 0;
  // One parser for both options. They append to the same vector, so command-line order is travel
  // order. A pass point with a name is rejected.
  auto stop = [&](bool pass) {
    return OptionValue{pass ? "LAT,LON in degrees" : "[NAME@]LAT,LON in degrees", [&request, pass](const std::string& v) {
                         RouteStop at;
                         if (!ParseStop(v, &at) || (pass && !at.name.empty())) return false;
                         at.pass = pass;
                         request.stops.push_back(at);
                         return true;
                       }};
  };
  // The option parser can only be told yes or no, so --fail says yes and keeps the detailed reason
  // here. With several bad rules the first one's reason is reported, once parsing is over.
  std::string failWhy;
  options.flag("--waypoints", &request.waypoints)
      .flag("--turns", &request.turns)
      .flag("--properties", &request.properties)
      .repeated("--stop", stop(false))
      .repeated("--pass", stop(true))
      .value("--mode", int_value(&mode, 0, 3))
      .value("--units", int_value(&units, 0, 3))
      .value("--bearing", choice_value(&bearing, {"true", "magnetic"}))
      .value("--llf", int_value(&llf, 0, 32767))
      .value("--leg", int_value(&leg, 1, 32767, "a leg number"))
      .value("--gps", OptionValue{"LAT,LON in degrees",
                                  [&request](const std::string& v) {
                                    RouteStop at;
                                    // ParseStop would accept a name, so an '@' is refused
                                    // separately, even with nothing before it.
                                    if (!ParseStop(v, &at) || v.find('@') != std::string::npos) return false;
                                    request.gps = at;
                                    return true;
                                  }})
      .repeated("--fail", OptionValue{"a rule", [&request, &failWhy](const std::string& v) {
                                        report::ReportRule rule;
                                        const std::string why = ParseFail(v, &rule);
                                        if (why.empty()) request.rules.push_back(rule);
                                        if (failWhy.empty()) failWhy = why;
                                        return true;
                                      }});
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  if (!failWhy.empty()) return usage(failWhy);
  request.mode = static_cast<LONG>(mode);
  request.units = static_cast<SHORT>(units);
  request.bearing = bearing == 0 ? 10041 : 10042;
  request.llf = static_cast<SHORT>(llf);
  request.leg = static_cast<int>(leg);
  // This must come before the tests on front() and back(), which need a stop to look at, and it is
  // also what MakeRoute relies on.
  if (request.stops.size() < 2) return usage("at least two stops are needed");
  if (request.stops.front().pass || request.stops.back().pass) return usage("the first and the last stop must be --stop");
  if (request.stops.size() > static_cast<size_t>(kelvarn::kMaxStops)) return usage("at most 100 stops");
  if (request.turns && !request.gps) return usage("--turns needs --gps");
  // A leg runs from one --stop to the next (a --pass point is on its way).
  const auto legs = std::count_if(request.stops.begin(), request.stops.end(), [](const RouteStop& s) { return !s.pass; }) - 1;
  if (request.leg > legs)
    return usage("--leg " + std::to_string(request.leg) + ": the route has " + std::to_string(legs) +
                 (legs == 1 ? " leg" : " legs"));
  return ShowThroughControl(data_dir, request, out, err);
}

bool demo_report(const std::string& data_dir, std::ostream& out) {
  const std::vector<report::Place> places = report::LoadManifestPlaces(data_dir + "/network/manifest.txt");
  // Gives a pointer into places, so that vector must stay unchanged while town0, segment and far
  // are in use.
  auto find = [&](const std::string& name) -> const report::Place* {
    for (const report::Place& p : places)
      if (p.name == name) return &p;
    return nullptr;
  };
  const report::Place* town0 = find("town.0");
  const report::Place* segment = find("stop.segment");
  if (town0 == nullptr || segment == nullptr) {
    out << "no points town.0 and stop.segment in " << data_dir << "/network/manifest.txt\n";
    return false;
  }
  // The far town of the long-leg step: the first town more than 40 km from town.0.
  const report::Place* far = nullptr;
  // Towns are tried by number from 1 until one is far enough or a number is missing; a gap in the
  // numbering therefore ends the search. The limit is in metres.
  for (int i = 1; far == nullptr; ++i) {
    const report::Place* t = find("town." + std::to_string(i));
    if (t == nullptr) break;
    if (kelvarn::PointDistance(geoPoint{town0->x, town0->y}, geoPoint{t->x, t->y}) > 40000) far = t;
  }
  if (far == nullptr) {
    out << "no town more than 40 km from town.0\n";
    return false;
  }
  ReportRequest request;
  for (const report::Place* p : {town0, segment, far}) {
    RouteStop s;
    s.x = p->x;
    s.y = p->y;
    s.name = p->name;
    request.stops.push_back(s);
  }
  out << "route 1: " << town0->name << ", " << segment->name << ", " << far->name
      << " (quickest), shown by the route report control:\n";
  // Errors go to the same stream as the output, so the demo shows its failure in place.
  if (ShowThroughControl(data_dir, request, out, out) != kExitOk) return false;
  // The second showing repeats everything, session and calculation included, with the position
  // taken from leg 2, the long one from stop.segment to the far town. The --turns check in
  // run_report is not passed through here; gpsLeg supplies the position instead.
  request.gpsLeg = 2;
  request.turns = true;
  out << "the GPS position in the middle of leg 2, then the turn view:\n";
  return ShowThroughControl(data_dir, request, out, out) == kExitOk;
}

}  // namespace host
