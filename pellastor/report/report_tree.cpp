// The route tree of the report: route items (newest first), their leg items, titles, check images and
// what a click or a double click in the tree does.
#include <pellastor/report/route_report.h>

#include <pellastor/report_strings.h>
#include <pellastor/report_text.h>

namespace pellastor {

namespace {

// Keeps the tree control in step with the loaded routes and turns clicks, double clicks and
// keyboard moves in it into report events and list contents. Each item carries a node id as its
// data: m_nodes maps the id to a route key, plus a leg key for legs, and FindRoute maps the route
// key to the route, so handlers go from item to node to route and stop where a step finds nothing.
// A node is released by the tree's delete notification. The selection before the press, kept in
// m_hPressSelected, decides what a click means.
constexpr int32_t kNumberedProduct = 6;

// Newest first by creation date: the dates are compared, never subtracted.
int CompareRouteDates(LPARAM a, LPARAM b, LPARAM report) {
  // The callback is a free function, so SortRoutes passes the report through lParam; a and b are
  // node ids, not item handles.
  const auto* r = reinterpret_cast<const CRouteReport*>(report);
  const NodeInfo* na = r->Nodes().Find(static_cast<uint32_t>(a));
  const NodeInfo* nb = r->Nodes().Find(static_cast<uint32_t>(b));
  const CRouteLine* ra = na ? r->FindRoute(na->route_key) : nullptr;
  const CRouteLine* rb = nb ? r->FindRoute(nb->route_key) : nullptr;
  // An item whose node or route is not found counts as date 0, so it sorts below routes with
  // positive dates.
  const LONG da = ra ? ra->m_nDateCreated : 0;
  const LONG db = rb ? rb->m_nDateCreated : 0;
  // With da = 5 and db = 9 this returns 1, which puts b above a. Subtracting instead could
  // overflow a LONG for dates far apart.
  return db < da ? -1 : (db > da ? 1 : 0);
}

}  // namespace

const CRouteLine* CRouteReport::FindRoute(LONG key) const {
  // The pointer is borrowed from the map and must not be kept once the entry is erased or
  // replaced.
  const auto it = m_routes.find(key);
  return it == m_routes.end() ? nullptr : it->second.get();
}

HTREEITEM CRouteReport::RouteItem(LONG key) const {
  // Node id 0 means that the key has no node, so the tree is not searched for it.
  const uint32_t node = m_nodes.RouteNode(key);
  return node ? m_tree.FindItemByData(node) : nullptr;
}

const NodeInfo* CRouteReport::NodeOf(HTREEITEM item) const {
  // Accepts a null item, so callers can pass the result of a hit test or an absent selection
  // straight in.
  if (!item || !m_tree.GetSafeHwnd()) return nullptr;
  return m_nodes.Find(static_cast<uint32_t>(m_tree.GetItemData(item)));
}

void CRouteReport::SetCheckImage(HTREEITEM item, const CRouteLine& route) {
  // The mask limits the change to the state image bits; the item's selected and expanded states
  // stay as they are.
  m_tree.SetItemState(item, StateImage(ChooseTreeImages(route).check), TVIS_STATEIMAGEMASK);
}

void CRouteReport::RetitleRoute(HTREEITEM item, const CRouteLine& route) {
  m_tree.SetItemText(item, RouteItemLabel(route, m_display.unit_system));
}

void CRouteReport::SortRoutes() {
  TVSORTCB sort{};
  // Only the top level is sorted, so the legs under each route stay in travel order.
  sort.hParent = TVI_ROOT;
  sort.lpfnCompare = CompareRouteDates;
  sort.lParam = reinterpret_cast<LPARAM>(this);
  m_tree.SortChildrenCB(&sort);
}

void CRouteReport::InsertRouteItem(const CRouteLine& route) {
  if (!m_tree.GetSafeHwnd()) return;
  // A stale item of the key (its route failed to reload) goes first, releasing its node.
  if (HTREEITEM old = RouteItem(route.m_nKey)) m_tree.DeleteItemIndexed(old);
  // The node comes before the item because its id is stored as the item's lParam.
  const uint32_t node = m_nodes.AddRoute(route.m_nKey);
  const TreeImages images = ChooseTreeImages(route);
  CString label = RouteItemLabel(route, m_display.unit_system);
  TVINSERTSTRUCTA in{};
  in.hParent = TVI_ROOT;
  // The place chosen here is by text and only temporary: SortRoutes puts the item in date order
  // below.
  in.hInsertAfter = TVI_SORT;
  in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
  in.item.pszText = label.GetBuffer();
  in.item.iImage = images.plain;
  in.item.iSelectedImage = images.plain;
  in.item.state = StateImage(images.check);
  in.item.stateMask = TVIS_STATEIMAGEMASK;
  in.item.lParam = static_cast<LPARAM>(node);
  in.item.cChildren = 1;
  HTREEITEM item = m_tree.InsertItemIndexed(&in);
  if (!item) {
    // Without an item no delete notification will come, so the node has to be released by hand.
    m_nodes.RemoveRoute(route.m_nKey);
    return;
  }
  SortRoutes();
  InsertLegItems(item, route);
}

// Rebuilds the legs from scratch: the old children go first, so a repeated call makes no
// duplicates, and their delete notifications release their nodes.
void CRouteReport::InsertLegItems(HTREEITEM routeItem, const CRouteLine& route) {
  while (HTREEITEM child = m_tree.GetChildItem(routeItem)) m_tree.DeleteItemIndexed(child);
  // The child count decides whether the route item shows an expand button.
  auto setChildren = [&](int n) {
    TVITEMA it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = routeItem;
    it.cChildren = n;
    m_tree.SetItem(&it);
  };
  if (route.m_bIsWaypointList) {
    setChildren(0);
    return;
  }
  // With 4 points the loop asks for legs 0, 1 and 2, leg i joining points i and i + 1; with 0 or 1
  // point it makes no items.
  const int32_t n = route.GetPointCount();
  const int32_t plain = ChooseTreeImages(route).plain;
  int made = 0;
  // One item per leg that exists between two points (a container may give fewer legs than points - 1).
  for (int32_t i = 0; i + 1 < n; ++i) {
    const CRouteLeg* leg = route.GetLeg(i);
    if (!leg) break;
    const CRoutePoint* a = route.GetPoint(i);
    const CRoutePoint* b = route.GetPoint(i + 1);
    CString label;
    if (m_nProduct == kNumberedProduct)
      label.Format(ReportString(IDS_LEG_LABEL_NUMBERED), static_cast<int>(a->m_nReferenceNumber),
                   static_cast<const char*>(a->m_strText), static_cast<int>(b->m_nReferenceNumber),
                   static_cast<const char*>(b->m_strText));
    else
      label.Format(ReportString(IDS_LEG_LABEL), static_cast<const char*>(a->m_strText),
                   static_cast<const char*>(b->m_strText));
    TVINSERTSTRUCTA in{};
    in.hParent = routeItem;
    in.hInsertAfter = TVI_LAST;
    in.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
    in.item.pszText = label.GetBuffer();
    in.item.iImage = plain;
    in.item.iSelectedImage = plain;
    in.item.state = StateImage(plain);
    in.item.stateMask = TVIS_STATEIMAGEMASK;
    in.item.lParam = static_cast<LPARAM>(m_nodes.AddLeg(route.m_nKey, leg->m_nKey, i));
    if (m_tree.InsertItemIndexed(&in)) ++made;
  }
  setChildren(made);
}

void CRouteReport::RetitleAllRoutes() {
  if (!m_tree.GetSafeHwnd()) return;
  // Walks the top level only; leg labels do not use the unit system.
  for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
    const NodeInfo* node = NodeOf(item);
    if (!node || node->kind != NodeKind::Route) continue;
    if (const CRouteLine* route = FindRoute(node->route_key)) RetitleRoute(item, *route);
  }
}

void CRouteReport::OnTreeClick() {
  const DWORD pos = GetMessagePos();
  // The halves are cast to signed 16 bits because a screen left of or above the primary one has
  // negative coordinates: 0xFFF6 is -10, not 65526.
  POINT pt{static_cast<int16_t>(pos & 0xFFFF), static_cast<int16_t>(pos >> 16)};
  m_tree.ScreenToClient(&pt);
  UINT flags = 0;
  HTREEITEM hit = m_tree.HitTest(pt, &flags);
  // The press before this click may have selected the item already: the selection before the press counts.
  HTREEITEM selected = m_hPressSelected;
  // Read later by OnTreeNotify, to decide whether a double click may collapse the item.
  m_bClickedWasSelected = hit && hit == selected;
  const NodeInfo* node = NodeOf(hit);
  if (!node) return;
  // Copied out because the event handlers called below may change the nodes.
  const LONG routeKey = node->route_key;
  auto* route = const_cast<CRouteLine*>(FindRoute(routeKey));
  if (!route) return;  // the item of a route that failed to reload
  const NodeInfo* selNode = NodeOf(selected);
  const bool sameRoute = selNode && selNode->route_key == routeKey;
  CReportEventFirer* f = Firer();
  if (node->kind == NodeKind::Route) {
    // The expand button of another route only expands it; the current selection and active route
    // stay. With nothing selected before, the click goes on and selects the route.
    if ((flags & TVHT_ONITEMBUTTON) && hit != selected && selected) return;
    if (flags & TVHT_ONITEMSTATEICON) {
      // The flag and the image change before the event, so its handler already sees the new state;
      // -1 is the automation value for true.
      route->m_bDisplayed = !route->m_bDisplayed;
      SetCheckImage(hit, *route);
      if (f) {
        CWaitCursor wait;
        f->Fire_ShowRoute(routeKey, static_cast<SHORT>(route->m_bDisplayed ? -1 : 0));
      }
      return;
    }
    if (hit != selected) {
      m_tree.SelectItem(hit);
      ShowTreeSelection(hit, false);
    }
    // Moving between a route and its own legs fires nothing, since the active route stays the
    // same.
    if (!sameRoute && f) {
      CWaitCursor wait;
      f->Fire_SetActiveRoute(routeKey);
    }
    return;
  }
  if (!sameRoute && f) {
    CWaitCursor wait;
    f->Fire_SetActiveRoute(routeKey);
  }
  // The event may have changed the tree, so the item is looked up again before it is selected and
  // shown.
  if (NodeOf(hit)) {
    if (m_tree.GetSelectedItem() != hit) m_tree.SelectItem(hit);
    ShowTreeSelection(hit, false);
  }
}

void CRouteReport::OnTreeDoubleClick() {
  const DWORD pos = GetMessagePos();
  POINT pt{static_cast<int16_t>(pos & 0xFFFF), static_cast<int16_t>(pos >> 16)};
  m_tree.ScreenToClient(&pt);
  const NodeInfo* node = NodeOf(m_tree.HitTest(pt, nullptr));
  if (!node) return;
  const CRouteLine* route = FindRoute(node->route_key);
  if (!route) return;
  CWaitCursor wait;
  if (node->kind == NodeKind::Leg) {
    if (const CRouteLeg* leg = route->GetLeg(route->FindLegByKey(node->leg_key))) FireMbr(leg->m_mbr);
  } else {
    FireMbr(route->m_mbr);
  }
}

LRESULT CRouteReport::OnTreeNotify(NMHDR* hdr) {
  switch (hdr->code) {
    case TVN_DELETEITEMA: {
      const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(hdr);
      // The node is released here whichever call deleted the item, so the deleting code need not
      // do it.
      m_nodes.Remove(static_cast<uint32_t>(nm->itemOld.lParam));
      return 0;
    }
    case NM_CLICK: OnTreeClick(); return 0;
    case TVN_SELCHANGEDA: {
      // A selection moved by the keyboard shows its list as a click does.
      const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(hdr);
      // Mouse selections are left to OnTreeClick and programmatic ones to their callers; handling
      // them here too would fire the event twice.
      if (nm->action != TVC_BYKEYBOARD || !nm->itemNew.hItem) return 0;
      const NodeInfo* now = NodeOf(nm->itemNew.hItem);
      const NodeInfo* before = m_nodes.Find(static_cast<uint32_t>(nm->itemOld.lParam));
      if (now && FindRoute(now->route_key) && (!before || before->route_key != now->route_key))
        if (CReportEventFirer* f = Firer()) {
          CWaitCursor wait;
          f->Fire_SetActiveRoute(now->route_key);
        }
      ShowTreeSelection(nm->itemNew.hItem, false);
      return 0;
    }
    case NM_DBLCLK:
    case NM_RDBLCLK: OnTreeDoubleClick(); return 0;
    case TVN_ITEMEXPANDINGA:
    case TVN_SELCHANGINGA: {
      // Only mouse presses are refused (programmatic and keyboard changes never are): one on an item's
      // check image, and the double click that would collapse the selected, expanded item when that item
      // was not selected before the click (its first press selected it). The expand button toggles any item.
      if (!m_tree.ButtonHeld()) return 0;
      const DWORD pos = GetMessagePos();
      POINT pt{static_cast<int16_t>(pos & 0xFFFF), static_cast<int16_t>(pos >> 16)};
      m_tree.ScreenToClient(&pt);
      UINT flags = 0;
      HTREEITEM hit = m_tree.HitTest(pt, &flags);
      if (hdr->code == TVN_ITEMEXPANDINGA && !(flags & (TVHT_ONITEMSTATEICON | TVHT_ONITEMBUTTON))) {
        const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(hdr);
        HTREEITEM item = nm->itemNew.hItem;
        // Masking drops extra flags: 0x8001, a collapse with reset, still gives TVE_COLLAPSE.
        // Returning 1 refuses the change.
        const bool collapsing = (nm->action & TVE_TOGGLE) == TVE_COLLAPSE;
        return collapsing && item && item == m_tree.GetSelectedItem() && !m_bClickedWasSelected ? 1 : 0;
      }
      if (!(flags & TVHT_ONITEMSTATEICON)) return 0;
      if (hdr->code == TVN_ITEMEXPANDINGA) return 1;
      const NodeInfo* node = NodeOf(hit);
      // Only a route's check image refuses the selection; a press on a leg's image may select the
      // leg.
      return node && node->kind == NodeKind::Route ? 1 : 0;
    }
    default: return 0;
  }
}

}  // namespace pellastor
