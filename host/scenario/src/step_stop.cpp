// 5. A stop along the way: the map panned to the route's shape point halfway along it and right-clicked
// there on the route's line; "&Find Travel POIs", "Along the Way" and the first "Within ..." entry that
// covers the trip's stop chosen, the confirmation answered OK. The find component searches along the
// active route through the host's executor and the Results pane lists what it found, in route order.
// The first row's item, the host's own result object, gives its record ID, whose description the
// description library gives as `qvhost poi-description --truck-stop ID` prints it.
#include <host/map/map_model.h>
#include <host/menu/map_context_menu.h>
#include <host/search/search_services.h>
#include <host/ui_dump.h>
#include <lumera/packed_points.h>
#include <plat/text/codepage.h>
#include <plat/text/format.h>
#include <plat/win/commctrl.h>
#include <plat/win/controls.h>
#include <plat/win/dialog.h>
#include <plat/win/responders.h>
#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "../../qvhost/poi_description.h"
#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr int kResultsList = 403;
constexpr int kNewSearch = 453;  // the Results pane's own button
constexpr int kAdvancedFirstBox = 415;
// The stop lies 350 m off the road; the entry chosen must reach a little beyond it.
constexpr double kStopMarginKm = 0.05;

std::string Plain(const std::string& text) {
  std::string plain;
  for (char c : text)
    if (c != '&') plain += c;
  return plain;
}

// The entries of a shown menu, indented two blanks a level.
void ListMenu(const std::vector<plat::win::MenuItemShown>& items, int depth, std::vector<std::string>* lines) {
  for (const plat::win::MenuItemShown& item : items) {
    lines->push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + plat::cp1252_to_utf8(item.text) +
                     ((item.flags & (MF_GRAYED | MF_DISABLED)) ? " (disabled)" : ""));
    ListMenu(item.submenu, depth + 1, lines);
  }
}

// The submenu of the entry with that text (its '&' marks ignored); null when none.
const std::vector<plat::win::MenuItemShown>* Submenu(const std::vector<plat::win::MenuItemShown>& items,
                                                    const std::string& text) {
  for (const plat::win::MenuItemShown& item : items)
    if (Plain(item.text) == text && !item.submenu.empty()) return &item.submenu;
  return nullptr;
}

// The distance of a "Within 0.5 km..." entry; false when the text gives none.
bool EntryKm(const std::string& text, double* km) {
  static const std::string kWithin = "Within ", kDots = "...";
  if (text.rfind(kWithin, 0) != 0 || text.size() < kWithin.size() + kDots.size() ||
      text.compare(text.size() - kDots.size(), kDots.size(), kDots) != 0)
    return false;
  const std::string distance = text.substr(kWithin.size(), text.size() - kWithin.size() - kDots.size());
  return WendleParseDistanceExpression(distance.c_str(), km) != FALSE;
}

std::vector<geoPoint> LinePoints(const std::vector<lumera::PackedPoint>& shape) {
  std::vector<geoPoint> line;
  for (const lumera::PackedPoint& p : shape) line.push_back(geoPoint{p.x, p.y});
  return line;
}

// The shape point nearest to halfway along the line.
lumera::PackedPoint Halfway(const std::vector<geoPoint>& line) {
  std::vector<double> along(line.size(), 0.0);
  for (size_t i = 1; i < line.size(); ++i) along[i] = along[i - 1] + geoDistance(line[i - 1], line[i]);
  const double half = along.back() / 2;
  size_t best = 0;
  for (size_t i = 1; i < line.size(); ++i)
    if (std::abs(along[i] - half) < std::abs(along[best] - half)) best = i;
  return lumera::PackedPoint{line[best].x, line[best].y};
}

// A list row's item: the object the row holds.
IUnknown* RowItem(HWND list, int row) {
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<IUnknown*>(item.lParam);
}

}  // namespace

bool FindStopAlongTheWay(TripSession& s, std::ostream& out, std::string* why) {
  StopRecord& r = s.record.stop;
  Host& host = *s.host;
  map::MapModel& model = host.map();
  const auto& drawn = model.route_line();
  if (!drawn || drawn->shape.size() < 2) return *why = "the map draws no route", false;
  const std::vector<geoPoint> line = LinePoints(drawn->shape);
  for (const geoPoint& p : line) r.route_shape.emplace_back(p.x, p.y);
  const lumera::PackedPoint stop = lumera::PackDegrees({s.facts.stop_lon, s.facts.stop_lat});
  r.stop_km = geoDistanceToLine(geoPoint{stop.x, stop.y}, line.data(), static_cast<int32_t>(line.size()), nullptr,
                                nullptr);
  out << plat::format("the trip's stop %lld lies %.3f km from the route\n", static_cast<long long>(s.facts.stop_id),
                      r.stop_km);

  // The map panned to the halfway point, as a user drags it there, and the right-click on the line.
  const lumera::PackedPoint half = Halfway(line);
  r.click_x = half.x;
  r.click_y = half.y;
  if (FAILED(model.change_centre(-1, half.x, half.y, true))) return *why = "the route's halfway point is off the map", false;
  Deliver();
  double px = 0, py = 0;
  map::PackedToPixel(model.primary(), half.x, half.y, &px, &py);

  std::vector<std::string> boxes;
  plat::win::SetMessageBoxResponder([&](const plat::win::MessageBoxShown& box) {
    boxes.push_back(plat::cp1252_to_utf8(box.text));
    if (box.text.rfind("Find items along ", 0) != 0) return plat::win::DefaultMessageBoxAnswer(box.style);
    r.confirmation = plat::cp1252_to_utf8(box.text);
    return static_cast<int>(IDOK);
  });
  r.needed_km = r.stop_km + kStopMarginKm;
  plat::win::SetMenuResponder([&](const plat::win::MenuShown& shown) {
    ListMenu(shown.items, 0, &r.menu);
    plat::win::MenuAnswer answer;
    const auto* travel = Submenu(shown.items, "Find Travel POIs");
    const auto* along = travel ? Submenu(*travel, "Along the Way") : nullptr;
    for (size_t i = 0; along && i < along->size() && answer.command == 0; ++i) {
      const plat::win::MenuItemShown& entry = (*along)[i];
      double km = 0;
      if (!EntryKm(entry.text, &km) || km < r.needed_km) continue;
      answer.command = entry.id;
      r.chosen = plat::cp1252_to_utf8(entry.text);
      r.chosen_km = km;
    }
    return answer;
  });
  struct Reset {
    ~Reset() {
      plat::win::SetMessageBoxResponder(nullptr);
      plat::win::SetMenuResponder(nullptr);
    }
  } reset;

  const size_t logStart = s.search->services().log().size();
  menu::MapContextMenu menu(host);
  if (!menu.open(px, py)) return *why = "the host has no menu service", false;
  for (const auto& o : menu.objects()) {
    plat::ComPtr<IQuorvelFramework_MapHitObject> hit;
    LONG type = 0;
    if (SUCCEEDED(o->QueryInterface(IID_IQuorvelFramework_MapHitObject, hit.put_void())) && hit) hit->GetTypeCode(&type);
    r.hits += static_cast<uint32_t>(type) == map::kRouteLineType ? 1 : 0;
  }
  menu.show();
  Deliver();
  const lumera::DoublePair at = lumera::UnpackDegrees(half);
  out << plat::format("right-click at %.6f, %.6f (%d route line%s under it); the menu:\n", at.lat, at.lon, r.hits,
                      r.hits == 1 ? "" : "s");
  for (const std::string& m : r.menu) out << "  " << m << "\n";
  if (r.menu.empty()) return *why = "the map shows no menu", false;
  if (r.chosen.empty()) return *why = "the menu offers no \"Along the Way\" entry that reaches the stop", false;
  out << "chose \"" << r.chosen << "\"\n";
  for (const std::string& b : boxes) out << "message: " << b << (b == r.confirmation ? " -> OK" : "") << "\n";

  const std::vector<std::string>& log = s.search->services().log();
  for (size_t i = logStart; i < log.size(); ++i) {
    if (log[i].rfind("executor 9 corridor(", 0) != 0) continue;
    r.corridor = log[i];
    int route = 0, shape = 0, count = 0;
    double km = 0;
    if (std::sscanf(log[i].c_str(), "executor 9 corridor(route %d, %d shape points, %lf km, types %*[^)]) -> %d", &route,
                    &shape, &km, &count) == 4)
      r.corridor_route = route, r.corridor_shape = shape, r.corridor_km = km, r.corridor_count = count;
  }
  if (r.corridor.empty()) {
    // The pane the control went on to, as the user sees it.
    if (const HWND shown = FindHolder(host.top_window(), {kAdvancedFirstBox}))
      out << "the pane shown:\n" << plat::cp1252_to_utf8(DumpWindowTree(shown));
    return *why = boxes.empty() ? "no search along the route reached the host" : boxes.back(), false;
  }
  out << r.corridor << "\n";

  const HWND pane = FindHolder(host.top_window(), {kResultsList, kNewSearch});
  if (!pane) return *why = "the find control shows no Results pane", false;
  ShowControlAlone(s, pane);
  const HWND list = GetDlgItem(pane, kResultsList);
  const std::vector<plat::win::ListRow> rows = plat::win::ListViewRows(list);
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::string> cells;
    for (const std::string& t : rows[i].texts) cells.push_back(plat::cp1252_to_utf8(t));
    r.rows.push_back(cells);
    uint32_t id = 0, code = 0;
    search::ResultItemRecord(RowItem(list, static_cast<int>(i)), &id, &code);
    r.row_ids.push_back(id);
    if (i == 0) r.record_id = id, r.feature_code = code;
  }
  r.pane = plat::cp1252_to_utf8(DumpWindowTree(pane));
  out << "the Results pane:\n" << r.pane;
  if (r.rows.empty()) return *why = "the Results pane lists nothing along the route", false;
  if (r.record_id == 0) return *why = "the first row's item has no record ID", false;
  out << "first row: record " << r.record_id << ", feature code " << r.feature_code << "\n";

  std::ostringstream text, err;
  const int rc = run_poi_description(s.options.data_dir, {"--truck-stop", std::to_string(r.record_id)}, text, err);
  r.description = text.str();
  out << "its description:\n" << r.description;
  if (rc != 0) return *why = "no description of record " + std::to_string(r.record_id) + ": " + err.str(), false;
  s.provided.insert("stop");
  return true;
}

}  // namespace host::scenario
