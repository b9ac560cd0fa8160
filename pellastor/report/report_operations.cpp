// The report's operations behind the control's dispatch methods, and the GPS update.
#include <pellastor/report/route_report.h>

#include <pellastor/route_loader.h>

#include <plat/com/bstr.h>
#include <plat/com/variant.h>
#include <plat/sys/clock.h>

#include <algorithm>

namespace pellastor {

namespace {

// EnumChildWindows also visits children of children, and goes on only while this returns TRUE. The
// record's address travels in the LPARAM and is handed on as the message's WPARAM.
BOOL SendColoursTo(HWND child, LPARAM record) {
  ::SendMessageA(child, WMX_SETCOLORS, static_cast<WPARAM>(record), 0);
  return TRUE;
}

}  // namespace

void CRouteReport::SetColors(COLORREF nDlg, COLORREF sDlg, COLORREF text, COLORREF n, COLORREF s, COLORREF h,
                             COLORREF d, COLORREF listBox) {
  m_colors.SetColour(kDlgNormal, nDlg);
  m_colors.SetColour(kDlgSelected, sDlg);
  m_colors.SetColour(kListBox, listBox);
  m_colors.SetColour(kNormal, n);
  m_colors.SetColour(kSelected, s);
  m_colors.SetColour(kHot, h);
  m_colors.SetColour(kDisabled, d);
  m_colors.SetColour(kText, text);
  // The colours are kept even before the window exists; only the repaint and the messages need
  // one.
  if (!GetSafeHwnd()) return;
  // The report applies its own record to itself only as a repaint; the children borrow its brushes.
  Invalidate(TRUE);
  EnumChildWindows(m_hWnd, SendColoursTo, reinterpret_cast<LPARAM>(&m_colors));
}

// The fills match list columns to the loaded column settings by index, so the settings are read
// before the columns are built. The flag is down again before the layout runs.
void CRouteReport::InitializeWindow() {
  m_bInitialising = true;
  m_settings.Load();
  m_columns.SetupItineraryColumns(true);
  m_bInitialising = false;
  ApplyLayout();
  // The rebuild emptied the list: a selected route or leg shows its rows again.
  if (m_tree.GetSafeHwnd() && m_tree.GetSelectedItem()) Refill(false);
}

void CRouteReport::SetRegPath(const char* path) { m_settings.SetRegPath(path ? path : ""); }

// Loads a route into a separate object and puts it in the map only once complete, so no lookup
// finds it half filled. The old copy goes first: if loading fails, neither the route nor its tree
// item remains.
void CRouteReport::AddRoute(LONG key) {
  if (Busy("AddRoute")) return;
  m_routes.erase(key);
  auto route = std::make_unique<CRouteLine>();
  if (!LoadRoute(Firer(), key, route.get())) {
    if (HTREEITEM item = RouteItem(key)) m_tree.DeleteItemIndexed(item);
    return;
  }
  route->m_nKey = key;
  // The map owns the route. The reference stays good when other routes are added, because the map
  // holds only a pointer to it.
  const CRouteLine& held = *(m_routes[key] = std::move(route));
  InsertRouteItem(held);
}

void CRouteReport::RemoveRoute(LONG key) {
  if (Busy("RemoveRoute")) return;
  const NodeInfo* sel = NodeOf(m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr);
  // Noted before the deletion, since removing the item can change the selection and the node
  // behind it. The flag then tells whether the list was showing this route or one of its legs.
  const bool wasSelected = sel && sel->route_key == key;
  m_routes.erase(key);
  if (HTREEITEM item = RouteItem(key)) m_tree.DeleteItemIndexed(item);
  if (m_tree.GetSafeHwnd()) SortRoutes();
  if (wasSelected) BeginFill(m_bWaypointShown);
}

// Also works before the tree or the list has a window; the routes and nodes are cleared in any
// case.
void CRouteReport::DeleteAllRoutes() {
  m_routes.clear();
  if (m_tree.GetSafeHwnd()) m_tree.DeleteAllItemsIndexed();
  m_nodes.Clear();
  if (m_list.GetSafeHwnd()) BeginFill(m_bWaypointShown);
}

void CRouteReport::RefreshAllRoutes() {
  if (Busy("RefreshAllRoutes")) return;
  DeleteAllRoutes();
  CReportEventFirer* f = Firer();
  if (!f) return;
  f->Fire_BeginLineQuery();
  SHORT ok = 0;
  LONG key = 0;
  f->Fire_GetNextLine(&ok, &key);
  f->Fire_EndLineQuery();
}

// Unlike AddRoute, this keeps the route's tree item and updates it in place. A route without an
// item is still held, but gets no new item here.
void CRouteReport::RefreshRoute(LONG key) {
  if (Busy("RefreshRoute")) return;
  m_routes.erase(key);
  auto route = std::make_unique<CRouteLine>();
  if (!LoadRoute(Firer(), key, route.get())) return;  // the old item stays, with no route behind it
  route->m_nKey = key;
  const CRouteLine& held = *(m_routes[key] = std::move(route));
  HTREEITEM item = RouteItem(key);
  if (!item) return;
  RetitleRoute(item, held);
  SetCheckImage(item, held);
  InsertLegItems(item, held);
  const NodeInfo* sel = NodeOf(m_tree.GetSelectedItem());
  // Leg items carry the key of their route too, so the list is refilled whether the route itself
  // or one of its legs is selected.
  if (sel && sel->route_key == key) ShowTreeSelection(m_tree.GetSelectedItem(), false);
}

void CRouteReport::SetUnitSystem(SHORT units) {
  m_display.unit_system = units;
  Refill(false);
  RetitleAllRoutes();
}

// Any value other than the two commands leaves the bearing type as it was, though the headers and
// the list are still redone.
void CRouteReport::SetBearingType(SHORT type) {
  if (type == kBearingTrueCommand) m_display.bearing_type = 1;
  if (type == kBearingMagneticCommand) m_display.bearing_type = 0;
  if (!m_list.GetSafeHwnd()) return;
  RewriteBearingHeaders();
  Refill(false);
}

void CRouteReport::RewriteBearingHeaders() {
  // The loop goes by the itinerary columns, whose indexes would hit the wrong headers while
  // waypoint columns are shown.
  if (!m_list.GetSafeHwnd() || m_bWaypointShown) return;
  CHeaderCtrl* header = m_list.GetHeaderCtrl();
  // A failed count is -1; raised to 0, it doesn't turn into a huge unsigned number.
  const size_t shown = header ? static_cast<size_t>(std::max(header->GetItemCount(), 0)) : 0;
  const std::vector<ReportColumn>& columns = m_settings.m_itinColumns;
  for (size_t c = 0; c < columns.size() && c < shown; ++c) {
    if (columns[c].type != 11) continue;
    CString text = m_columns.GetBearingHeaderText();
    LVCOLUMNA col{};
    // With only the text in the mask, the column keeps its width and alignment.
    col.mask = LVCF_TEXT;
    col.pszText = text.GetBuffer();
    m_list.SetColumn(static_cast<int>(c), &col);
  }
}

// The formatters take m_display at each fill, so storing the new setting and refilling is enough
// to apply it. The format and zone setters below work the same way.
void CRouteReport::SetDatum(SHORT datum) {
  m_display.datum = WDLDatum(static_cast<GEO_DATUM>(datum));
  Refill(false);
}

void CRouteReport::SetLatLonFormat(SHORT format) {
  m_display.lat_lon_format = format;
  Refill(false);
}

void CRouteReport::SetStatePlaneZone(const char* zone) {
  m_display.state_plane_zone = zone ? zone : "";
  Refill(false);
}

void CRouteReport::SetActiveRoute(LONG key) {
  HTREEITEM item = RouteItem(key);
  if (!item) return;
  m_tree.SelectItem(item);
  // Called outright because selecting the item that is already selected sends no change notice,
  // and the list would keep its old rows.
  ShowTreeSelection(item, false);
  Invalidate();
  if (m_pControl && m_pControl->TurnViewExists() && GpsTrackChecked()) GPSTrackingUpdate();
}

void CRouteReport::SetGPSTrackingStatus(bool on) {
  if (!GetSafeHwnd()) return;
  if (on) {
    m_gpsTrack.EnableWindow(TRUE);
    m_gpsTrack.SetCheck(BST_CHECKED);
    // Must follow the two calls above, since the update returns at once while the box is disabled
    // or unchecked.
    GPSTrackingUpdate();
    m_showTurns.EnableWindow(TRUE);
  } else {
    m_gpsTrack.SetCheck(BST_UNCHECKED);
    m_gpsTrack.EnableWindow(FALSE);
    m_showTurns.EnableWindow(FALSE);
    if (m_pControl) m_pControl->ShowDirectionView();
  }
}

// Turning GPS on only makes the tracking box available and doesn't check it; turning it off also
// ends tracking.
void CRouteReport::SetGPSStatus(bool on) {
  if (!GetSafeHwnd()) return;
  if (on) {
    m_gpsTrack.EnableWindow(TRUE);
    return;
  }
  m_gpsTrack.SetCheck(BST_UNCHECKED);
  m_gpsTrack.EnableWindow(FALSE);
  m_showTurns.EnableWindow(FALSE);
  if (m_pControl) m_pControl->ShowDirectionView();
}

bool CRouteReport::GetGPSTrackingStatus() const { return GpsTrackChecked(); }

// Asks the event handler for the current position, moves the tree selection to the leg being
// driven if need be, refills the list around the position and then brings its row into view.
void CRouteReport::GPSTrackingUpdate() {
  if (!GetSafeHwnd() || !m_gpsTrack.IsWindowEnabled() || !GpsTrackChecked()) return;
  HTREEITEM item = m_tree.GetSelectedItem();
  CReportEventFirer* f = Firer();
  if (!item || !f) return;
  SHORT ok = 0;
  // A handler that fills in nothing leaves -1 in each field, which GetLeg answers with null.
  LONG leg = -1, entry = -1, time = -1;
  double distance = -1.0;
  f->Fire_GetCurrentGPSTrackInfo(&ok, &leg, &entry, &distance, &time);
  m_gps.leg = leg;
  m_gps.entry = entry;
  m_gps.distance = distance;
  m_gps.time = time;
  if (!ok) return;
  // The tree item may have gone inside the event.
  item = m_tree.GetSelectedItem();
  const NodeInfo* node = NodeOf(item);
  if (!node) return;
  const LONG routeKey = node->route_key;
  const CRouteLine* route = FindRoute(routeKey);
  // The selection follows the position only while a leg is selected; with the whole route selected
  // it stays there.
  if (route && node->kind == NodeKind::Leg) {
    const CRouteLeg* gpsLeg = route->GetLeg(m_gps.leg);
    if (gpsLeg && gpsLeg->m_nKey != node->leg_key) {
      for (HTREEITEM child = m_tree.GetChildItem(RouteItem(routeKey)); child;
           child = m_tree.GetNextSiblingItem(child)) {
        const NodeInfo* c = NodeOf(child);
        if (c && c->leg_index == m_gps.leg) {
          m_tree.SelectItem(child);
          item = child;
          break;
        }
      }
    }
  }
  ShowTreeSelection(item, true);
  // Read only now, because the refill above resets the row and finds it anew for the position just
  // stored.
  const int row = m_gps.list_row;
  // A recent scroll by the user holds the list still. With a delay of 10, a scroll 7 or exactly 10
  // ago blocks the move, and one 11 ago allows it.
  if (row >= 0 && row < m_list.GetItemCount() &&
      plat::Time() - m_nLastUserScroll > static_cast<int64_t>(m_settings.m_nGPSListScrollDelay)) {
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureRowAtTop(row);
  }
  if (route && m_pControl) m_pControl->UpdateTurnView(*route, m_gps, row);
  // Has to come last, as ShowTreeSelection disabled the button.
  m_goTo.EnableWindow(TRUE);
}

void CRouteReport::UpdateRouteName(LONG key) {
  if (Busy("UpdateRouteName")) return;
  if (!FindRoute(key)) return;
  CReportEventFirer* f = Firer();
  if (!f) return;
  SHORT ok = 0;
  LONG date = 0;
  f->Fire_GetLineDateLastModified(key, &ok, &date);
  if (ok) {
    // The route is looked up again after each event, because a handler may have removed it.
    // Counting first keeps the index operator from adding an empty entry for the key.
    if (CRouteLine* r = m_routes.count(key) ? m_routes[key].get() : nullptr) r->m_nDateLastModified = date;
  }
  // Cleared so that the answer to the date query can't pass for an answer to this one.
  ok = 0;
  BSTR text = nullptr;
  f->Fire_GetLineText(key, &ok, &text);
  if (ok) {
    if (CRouteLine* r = m_routes.count(key) ? m_routes[key].get() : nullptr) r->m_strText = plat::bstr_to_cp1252(text).c_str();
  }
  // The string belongs to the caller of the event and is freed even if the query failed; a null
  // one is allowed.
  SysFreeString(text);
  if (const CRouteLine* r = FindRoute(key))
    if (HTREEITEM item = RouteItem(key)) RetitleRoute(item, *r);
}

// Changes only a route that is already held. The flag is kept even when the tree has no item for
// it.
void CRouteReport::SetRouteCheck(LONG key, bool displayed) {
  if (Busy("SetRouteCheck")) return;
  const auto it = m_routes.find(key);
  if (it == m_routes.end()) return;
  it->second->m_bDisplayed = displayed;
  if (HTREEITEM item = RouteItem(key)) {
    SetCheckImage(item, *it->second);
    m_tree.Invalidate();
  }
}

void CRouteReport::Disconnect() {
  if (m_list.GetSafeHwnd()) m_list.SetFocus();
}

// The type is held twice: the fills read the copy in m_display, so both must change together and
// before the layout is applied.
void CRouteReport::SetPackageType(SHORT type) {
  m_nPackageType = type;
  m_display.nav_package_type = type;
  ApplyLayout();
}

void CRouteReport::SetProduct(LONG product) {
  m_nProduct = product;
  ApplyLayout();
  if (product != 1 || !GetSafeHwnd()) return;
  if (m_pControl) m_pControl->ShowDirectionView();
  if (GpsTrackChecked()) {
    // Cleared before the refill, because the rows ask whether tracking is checked and would
    // otherwise show GPS figures again. The box itself stays enabled, unlike in SetGPSStatus.
    m_gpsTrack.SetCheck(BST_UNCHECKED);
    m_showTurns.EnableWindow(FALSE);
    Refill(false);
  }
}

}  // namespace pellastor
