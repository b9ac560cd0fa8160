// 2. Find the destination, as a user does it: the find control activated, the destination typed into
// the QuickSearch box and ENTER pressed; the search runs through the host's search services. With
// "MapTags" checked, a double-click on the first result row centres the map there and tags it; the row
// is selected, right-clicked and "Set as Finish" chosen, which the route editor receives.
#include <host/map/map_model.h>
#include <host/report/report_container.h>
#include <host/search/search_services.h>
#include <host/ui_dump.h>
#include <lumera/packed_points.h>
#include <plat/sys/clock.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/input.h>
#include <plat/win/responders.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "../../qvhost/markup_text.h"
#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr char kFindProgId[] = "Quorvel.TB2003.Lumera_Component";
constexpr int kQuickSearchTab = 427;
constexpr int kMapTagsBox = 431;
constexpr int kInputBox = 435;
constexpr int kResultList = 445;
constexpr int kPaneText = 443;  // the text box every search pane holds
constexpr int kAdvancedHelpText = 414;
constexpr uint32_t kMapTagFeatureCode = 0x08860421u;
// Longer than the window layer's double-click time (500 ms).
constexpr uint32_t kPauseMs = 600;

// The screen point in the middle of a list row's first cell, the row scrolled into view.
POINT RowPoint(HWND list, int row) {
  SendMessageA(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
  RECT r{};
  r.top = 0;
  r.left = LVIR_LABEL;
  SendMessageA(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(list, &p);
  return p;
}

// A menu item's text: an owner-drawn item of the toolkit's popup menu keeps it in its item data.
std::string ItemText(const plat::win::MenuItemShown& item) {
  if ((item.flags & MF_OWNERDRAW) && item.data) return reinterpret_cast<const char*>(item.data);
  return item.text;
}

// The id of the menu item with that text (its '&' marks ignored), searched through the submenus; 0 none.
UINT MenuItemId(const std::vector<plat::win::MenuItemShown>& items, const std::string& text) {
  for (const plat::win::MenuItemShown& item : items) {
    std::string plain;
    for (char c : ItemText(item))
      if (c != '&') plain += c;
    if (plain == text && item.submenu.empty()) return item.id;
    if (UINT id = MenuItemId(item.submenu, text)) return id;
  }
  return 0;
}

// "name(... ) -> N": N; 0 when the line has none.
int32_t Answer(const std::string& line) {
  const size_t arrow = line.rfind("-> ");
  return arrow == std::string::npos ? 0 : static_cast<int32_t>(std::strtol(line.c_str() + arrow + 3, nullptr, 0));
}

std::string Degrees(uint32_t x, uint32_t y) {
  const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{x, y});
  return plat::format("%.6f, %.6f", d.lat, d.lon);
}

// Whether a point lies inside the bounding box of the network's named points.
bool InsideNetwork(const geoPoint& p, const std::vector<report::Place>& points) {
  if (points.empty()) return false;
  uint32_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
  for (const report::Place& q : points) {
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

}  // namespace

bool FindDestination(TripSession& s, std::ostream& out, std::string* why) {
  FindRecord& r = s.record.find;
  Host& host = *s.host;
  ComponentEntry* find = nullptr;
  for (ComponentEntry& e : host.framework().entries())
    if (e.prog_id == kFindProgId && e.window_cookie != 0) find = &e;
  if (!find) return *why = "the find component shows no control", false;

  // What the component shows the user, and the choices it offers.
  std::vector<std::string> messages;
  plat::win::SetMessageBoxResponder([&](const plat::win::MessageBoxShown& box) {
    messages.push_back(plat::cp1252_to_utf8(WithoutTags(box.text)));
    return plat::win::DefaultMessageBoxAnswer(box.style);
  });
  // A choice of places: the row of the place that lies inside the network's bounding box. The rows
  // list the places of the name in the order the host's place names give them; with another count, or
  // no such place, the choice is cancelled and the rows printed.
  std::vector<std::string> offered;
  bool chosen = false;
  const std::vector<search::Place> named =
      s.search->places().Find(plat::utf8_to_cp1252(s.facts.destination_text), "", "");
  const std::vector<report::Place> points = report::LoadManifestPlaces(s.options.data_dir + "/network/manifest.txt");
  s.choices->SetResponder([&](const search::ChoiceShown& shown) {
    search::ChoiceAnswer answer;
    offered.push_back(plat::cp1252_to_utf8(WithoutTags(shown.prompt)));
    for (size_t i = 0; i < shown.rows.size(); ++i) {
      offered.push_back("  " + std::to_string(i + 1) + "\t" + plat::cp1252_to_utf8(shown.rows[i]));
      if (answer.button != IDOK && named.size() == shown.rows.size() && InsideNetwork(named[i].point, points)) {
        answer.button = IDOK;
        answer.rows = {static_cast<LONG>(i)};
        offered.push_back("  row " + std::to_string(i + 1) + " chosen: inside the road network");
      }
    }
    chosen = chosen || answer.button == IDOK;
    return answer;
  });
  struct Reset {
    TripSession& s;
    ~Reset() {
      plat::win::SetMessageBoxResponder(nullptr);
      plat::win::SetMenuResponder(nullptr);
      if (s.choices) s.choices->SetResponder(nullptr);
    }
  } reset{s};

  host.framework().activate_control(find->window_cookie);
  Deliver();
  HWND pane = FindHolder(host.top_window(), {kInputBox, kResultList});
  if (!pane) {
    const HWND tabs = FindHolder(host.top_window(), {kQuickSearchTab});
    if (tabs) plat::win::input::click(GetDlgItem(tabs, kQuickSearchTab));
    Deliver();
    pane = FindHolder(host.top_window(), {kInputBox, kResultList});
  }
  if (!pane) return *why = "the find control shows no QuickSearch pane", false;
  ShowControlAlone(s, pane);

  // The destination typed into the box, then ENTER.
  const HWND box = GetDlgItem(pane, kInputBox);
  plat::win::input::click(box);
  Deliver();
  // A text left in the box (the last search) is erased first, as a user does.
  if (const int left = GetWindowTextLengthA(box); left > 0) {
    plat::win::input::key(VK_END);
    for (int i = 0; i < left; ++i) plat::win::input::key(VK_BACK);
    Deliver();
  }
  const size_t logStart = s.search->services().log().size();
  plat::win::input::type_text(plat::utf8_to_cp1252(s.facts.destination_text));
  Deliver();
  char typed[512] = "";
  GetWindowTextA(box, typed, sizeof typed);
  r.typed = plat::cp1252_to_utf8(typed);
  plat::win::input::key(VK_RETURN);
  Deliver();
  const std::vector<std::string>& log = s.search->services().log();
  for (size_t i = logStart; i < log.size(); ++i) {
    const std::string& line = log[i];
    r.search_calls.push_back(line);
    if (line.rfind("classifier 3 ", 0) == 0) r.hint = Answer(line);
    if (line.rfind("parser 3 ", 0) == 0) r.parse_code = Answer(line);
    if (line.rfind("executor 9 ", 0) == 0) {
      const size_t results = line.rfind(" results");
      const size_t space = line.rfind(' ', results - 1);
      if (results != std::string::npos && space != std::string::npos)
        r.result_count = static_cast<int32_t>(std::strtol(line.c_str() + space + 1, nullptr, 10));
    }
  }
  out << "typed \"" << r.typed << "\" and ENTER: hint " << r.hint << " (" << search::HintName(r.hint) << "), parse code " << r.parse_code << ", "
      << r.result_count << " results\n";
  for (const std::string& m : messages) out << "message: " << m << "\n";
  for (const std::string& o : offered) out << "choice: " << o << "\n";

  const HWND list = GetDlgItem(pane, kResultList);
  for (const plat::win::ListRow& row : plat::win::ListViewRows(list)) {
    std::vector<std::string> cells;
    for (const std::string& t : row.texts) cells.push_back(plat::cp1252_to_utf8(t));
    r.rows.push_back(cells);
  }
  if (!offered.empty() && !chosen)
    return *why = "a choice of places was offered, none of them inside the trip's network", false;
  if (r.rows.empty()) {
    r.message = messages.empty() ? std::string() : messages.back();
    // The pane the control went on to, as the user sees it.
    const HWND shown = FindHolder(host.top_window(), {kPaneText});
    r.pane = plat::cp1252_to_utf8(DumpWindowTree(shown ? shown : pane));
    out << "the pane shown:\n" << r.pane;
    // Without a message box, the component's word is the help text of the pane it went on to.
    if (const HWND help = shown ? GetDlgItem(shown, kAdvancedHelpText) : HWND{}; r.message.empty() && help) {
      char text[1024] = "";
      GetWindowTextA(help, text, sizeof text);
      r.message = plat::cp1252_to_utf8(text);
    }
    return *why = r.message.empty() ? "nothing found for \"" + s.facts.destination_text + "\"" : r.message, false;
  }

  if (s.StopRequested()) return *why = "stopped", false;
  // MapTags on, then a double-click on the first row: the map centres there and tags the place.
  const HWND tags = GetDlgItem(pane, kMapTagsBox);
  if (tags && SendMessageA(tags, BM_GETCHECK, 0, 0) != BST_CHECKED) {
    plat::win::input::click(tags);
    Deliver();
  }
  const POINT row = RowPoint(list, 0);
  plat::win::input::click_at(row);
  plat::win::input::click_at(row);
  Deliver();
  const map::ViewState& view = host.map().primary();
  r.centre_x = view.x;
  r.centre_y = view.y;
  for (const auto& [number, container] : host.map().containers())
    for (const map::MapObject& o : container.objects) {
      if (o.feature() != kMapTagFeatureCode || !o.position) continue;
      r.map_tag = true;
      ++r.map_tags;
      r.map_tag_label = o.labels[0] ? plat::cp1252_to_utf8(*o.labels[0]) : std::string();
    }
  out << "map centre " << Degrees(r.centre_x, r.centre_y) << "; "
      << (r.map_tag ? "MapTag \"" + r.map_tag_label + "\"" : std::string("no MapTag")) << "\n";

  // The row selected, right-clicked, and "Set as Finish" chosen.
  const size_t editorStart = host.routes().log().size();
  std::vector<std::string> menu;
  plat::win::SetMenuResponder([&](const plat::win::MenuShown& shown) {
    for (const plat::win::MenuItemShown& item : shown.items)
      menu.push_back(ItemText(item) + ((item.flags & (MF_GRAYED | MF_DISABLED)) ? " (disabled)" : ""));
    plat::win::MenuAnswer answer;
    answer.command = MenuItemId(shown.items, "Set as Finish");
    return answer;
  });
  // A pause, as a user makes one, so that the next click does not make a double-click with the last.
  plat::SleepFor(kPauseMs);
  plat::win::input::click_at(RowPoint(list, 0));
  Deliver();
  const POINT at = RowPoint(list, 0);
  plat::win::input::mouse_down(at, VK_RBUTTON);
  plat::win::input::mouse_up(at, VK_RBUTTON);
  Deliver();
  const std::vector<std::string>& editor = host.routes().log();
  for (size_t i = editorStart; i < editor.size(); ++i) r.route_editor.push_back(editor[i]);
  if (const Route* route = host.routes().list().find(s.record.start.route_id)) {
    r.finish_x = route->finish.x;
    r.finish_y = route->finish.y;
    r.finish_name = plat::cp1252_to_utf8(route->finish.name);
  }
  r.pane = plat::cp1252_to_utf8(DumpWindowTree(pane));
  out << "the pane:\n" << r.pane;
  for (const std::string& call : r.route_editor) out << "route editor: " << plat::cp1252_to_utf8(call) << "\n";
  out << "row menu:";
  for (const std::string& m : menu) out << " \"" << plat::cp1252_to_utf8(m) << "\"";
  out << "\n";
  if (menu.empty()) return *why = "the result row shows no menu", false;
  if (r.finish_x == 0 && r.finish_y == 0) return *why = "the route editor received no finish", false;
  out << "finish: " << r.finish_name << " at " << Degrees(r.finish_x, r.finish_y) << "\n";
  s.provided.insert("destination");
  return true;
}

}  // namespace host::scenario
