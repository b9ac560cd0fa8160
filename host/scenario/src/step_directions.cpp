// 4. The directions: the calculated route added to the route report and made its active route (the
// report loads it through its events, answered from the host's route object); the leg item
// "<start> To <destination>" clicked in the route tree; the report printed as a user sees it.
#include <host/ui_dump.h>
#include <plat/com/error.h>
#include <plat/text/codepage.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/input.h>
#include <plat/win/treeview.h>

#include <functional>

#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr int kRouteTree = 18006;

// The first descendant of `root` with the control id, depth first; null when none.
HWND FindById(HWND root, int id) {
  // Each child is tested before its own descendants, and those before its next sibling.
  for (HWND c = GetWindow(root, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (GetDlgCtrlID(c) == id) return c;
    if (HWND d = FindById(c, id)) return d;
  }
  return HWND{};
}

std::string ItemText(HWND tree, HTREEITEM item) {
  // Starting empty makes a failed query read as an empty label. The text is still in the control's
  // code page, so callers convert it before comparing or recording it.
  char text[260] = "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

HTREEITEM Next(HWND tree, HTREEITEM item, UINT how) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

// Works on the route the Start step recorded. Every failure sets why and returns false through the
// comma operator, keeping whatever the record holds by then.
bool ShowDirections(TripSession& s, std::ostream& out, std::string* why) {
  DirectionsRecord& r = s.record.directions;
  report::ReportHost& report = *s.report;
  const Route* route = s.host->routes().list().find(s.record.start.route_id);
  if (!route) return *why = "the trip's route is not in the route list", false;
  // The container's log also holds earlier steps' events; this mark limits the record to those
  // fired from here on.
  const size_t eventsBefore = report.container().log.size();
  // The added route is delivered and pumped before it is made active, so the report has handled
  // the first change when the second arrives.
  report.AddRoute(route->id, *route);
  Deliver();
  report.Pump();
  report.SetActiveRoute(route->id);
  Deliver();
  report.Pump();

  for (size_t i = eventsBefore; i < report.container().log.size(); ++i)
    r.report_events.push_back(report.container().log[i].name);
  // Errors and refusals are copied whole, without the eventsBefore mark, so entries from before
  // this step are listed too.
  r.report_errors = report.container().errors;
  for (HRESULT refused : report.container().refusals) r.report_errors.push_back("refused " + plat::hresult_hex(refused));
  out << r.report_events.size() << " report events while the route loaded";
  if (!r.report_errors.empty()) out << ", " << r.report_errors.size() << " of them wrong";
  out << "\n";
  // An empty tree counts as a route that did not load, and the container's last failure, if there
  // is one, goes into the reason.
  const HWND tree = FindById(report.window(), kRouteTree);
  if (!tree || SendMessageA(tree, TVM_GETCOUNT, 0, 0) == 0) {
    const std::string failed = report.container().LastFailure();
    return *why = "the report did not load route " + std::to_string(route->id) +
                  (failed.empty() ? std::string() : ": " + failed + " failed"),
           false;
  }
  // The leg item, found among the items depth first (the route item expanded as a user would).
  r.leg_label = plat::cp1252_to_utf8(route->start.name + " To " + route->finish.name);
  HTREEITEM leg = nullptr;
  // A std::function, because the lambda calls itself: the loop takes the siblings and the
  // recursion their children. An item at depth 2 is recorded behind four blanks.
  std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
    for (; item; item = Next(tree, item, TVGN_NEXT)) {
      const std::string text = plat::cp1252_to_utf8(ItemText(tree, item));
      r.tree.push_back(std::string(2 * depth, ' ') + text);
      // The first match is kept, but the walk goes on so that the whole tree is recorded.
      if (!leg && text == r.leg_label) leg = item;
      SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
      walk(Next(tree, item, TVGN_CHILD), depth + 1);
    }
  };
  walk(Next(tree, nullptr, TVGN_ROOT), 0);
  Deliver();
  if (!leg) return *why = "the route tree has no item \"" + r.leg_label + "\"", false;
  plat::win::TreeItemParts parts{};
  // Scrolls the leg into view first, since the click below needs its label's rectangle on screen.
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(leg));
  if (!plat::win::TreeItemPartsOf(tree, leg, &parts)) return *why = "the leg item is not visible", false;
  // Aims at the middle of the label: edges at 20 and 80 give x = 50. The rectangle is in the
  // tree's client coordinates, hence the conversion before the click.
  POINT at{(parts.label.left + parts.label.right) / 2, (parts.label.top + parts.label.bottom) / 2};
  ClientToScreen(tree, &at);
  plat::win::input::click_at(at);
  Deliver();
  report.Pump();

  HWND list{};
  // Finds the first visible list view, depth first. Setting list ends the loops at every level,
  // and a hidden list view is merely searched for children.
  std::function<void(HWND)> findList = [&](HWND root) {
    for (HWND c = GetWindow(root, GW_CHILD); c && !list; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[64] = "";
      GetClassNameA(c, cls, sizeof cls);
      if (std::string(cls) == "SysListView32" && IsWindowVisible(c)) list = c;
      else findList(c);
    }
  };
  findList(report.window());
  if (list)
    for (const plat::win::ListRow& row : plat::win::ListViewRows(list)) {
      std::vector<std::string> cells;
      for (const std::string& t : row.texts) cells.push_back(plat::cp1252_to_utf8(t));
      r.rows.push_back(cells);
    }
  // Dumped and printed before the check for rows, so an empty list still leaves the report's state
  // in the output.
  r.dump = plat::cp1252_to_utf8(DumpWindowTree(report.window()));
  out << r.dump;
  if (r.rows.empty()) return *why = "the directions list is empty after the leg click", false;
  return true;
}

}  // namespace host::scenario
