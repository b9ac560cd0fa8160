// Filling the report list for the tree's selection: a route's summary or full list, a leg, a waypoint
// list, and the stop, arrival and waypoint rows. Every fill empties the row table with the rows, and
// resets the GPS row.
#include <pellastor/report/route_report.h>

#include <pellastor/controls/cell_format.h>
#include <pellastor/controls/point_image.h>
#include <pellastor/report_strings.h>
#include <pellastor/report_text.h>

namespace pellastor {

namespace {

// With this package type stop rows show the reference number before the name, and the row for the
// route's start is left out.
constexpr int32_t kNumberedNavPackage = 6;

// A mixed route has the common type 8 and so doesn't count as a street route, while a route
// without legs, with type 0, does.
bool IsStreetRouteType(LONG type) { return type >= 0 && type <= 3; }
// A point flagged as both a stop and a stay doesn't count here, so its duration is neither shown
// nor added to times.
bool HasStay(const CRoutePoint& p) { return (p.m_nAttribute & kPointHasStay) && !(p.m_nAttribute & kPointIsStop); }
bool ShowsReference(const CRoutePoint& p) { return p.m_nType == 0 || p.m_nType == 1 || p.m_nType == 5; }

CString Number(LONG n) {
  CString s;
  s.Format("%d", static_cast<int>(n));
  return s;
}

}  // namespace

bool CRouteReport::HasStopRow(const CRouteLine* route, int32_t pointIndex) {
  const CRoutePoint* p = route ? route->GetPoint(pointIndex) : nullptr;
  if (!p) return false;
  switch (p->m_nType) {
    case 0: {
      const LONG common = route->GetCommonRouteType();
      // The range takes in 8, so a type 0 point gets its row on a mixed route too, but not where
      // all legs share a type from 0 to 3.
      return common >= 4 && common <= 10;
    }
    case 2:
    case 3:
    case 5: return true;
    default: return false;
  }
}

// Counts one row for each point and each entry: 3 points and legs of 4 and 5 entries give 12. The
// full list may leave out some point rows, which does no harm, as the count only reserves room in
// the list.
int32_t CRouteReport::CountRouteRows(const CRouteLine* route) {
  if (!route) return 0;
  int64_t n = route->GetPointCount();
  for (const CRouteLeg& leg : route->m_legs) n += leg.GetItinCount();
  return static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
}

// The items and the row table have to be emptied together, because each item's data is a handle
// into that table.
void CRouteReport::BeginFill(bool waypoint) {
  m_list.DeleteAllItems();
  m_rows.Clear();
  // With -1 here, GPSTrackingUpdate moves no selection unless the new fill finds the row at the
  // GPS position.
  m_gps.list_row = -1;
  if (waypoint)
    m_columns.SetupWaypointColumns(false);
  else
    m_columns.SetupItineraryColumns(false);
  m_list.UpdateWindow();
}

// The table entry is made first because the item carries its handle. The result is the list's row
// index, not the handle, and is negative if the insert failed; callers read the handle back from
// the item.
int CRouteReport::AppendRow(const RowInfo& info) {
  const uint32_t handle = m_rows.Add(info);
  const int row = m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, m_list.GetItemCount(), "", 0, 0, 0,
                                    static_cast<LPARAM>(handle));
  return row;
}

// Rebuilds the list for a tree item. The scroll position and selection must be read before the
// fill, which deletes the rows they refer to. The GPS update asks to keep them, so that the list
// doesn't jump to the top at each new position.
void CRouteReport::ShowTreeSelection(HTREEITEM item, bool keepPosition) {
  if (!item || !m_list.GetSafeHwnd()) return;
  int rowHeight = 0, h = 0, v = 0, selected = -1;
  if (keepPosition) {
    RECT r{};
    // An empty list has no row 0, so the height stays 0 and nothing is scrolled vertically later.
    if (m_list.GetItemRect(0, &r, LVIR_BOUNDS)) rowHeight = r.bottom - r.top;
    h = GetScrollPos(m_list.GetSafeHwnd(), SB_HORZ);
    v = m_list.GetTopIndex();
    selected = m_list.GetNextItem(-1, LVNI_SELECTED);
  }
  const NodeInfo* node = NodeOf(item);
  // Each new selection turns this button off; GPSTrackingUpdate turns it on again after its own
  // refill.
  m_goTo.EnableWindow(FALSE);
  const LONG routeKey = node ? node->route_key : 0;
  // The width is kept until after the fill, since BeginFill sets up the columns again.
  const int32_t width0 = m_images.ChooseListImageList(&m_list, node ? FindRoute(routeKey) : nullptr);
  if (node && node->kind == NodeKind::Leg)
    FillLegList(routeKey, node->leg_key);
  else if (node)
    FillRouteList(routeKey);
  else
    BeginFill(m_bWaypointShown);
  m_list.SetColumnWidth(0, width0);
  if (CReportHeaderCtrl* header = m_list.ReportHeader()) header->RecordColumnWidth(0, width0);
  if (keepPosition) {
    // The list scrolls by pixels while the top index counts rows: top row 12 at a height of 17
    // gives 204.
    m_list.Scroll(SIZE{h, v * rowHeight});
    // The selection comes back by position, not by identity, and is dropped if the new list is too
    // short.
    if (selected >= 0 && selected < m_list.GetItemCount())
      m_list.SetItemState(selected, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

void CRouteReport::FillRouteList(LONG routeKey) {
  const CRouteLine* route = FindRoute(routeKey);
  if (!route) {
    BeginFill(m_bWaypointShown);  // a stale item shows an empty list
    return;
  }
  // A waypoint list goes first, so the full-list setting has no effect on it.
  if (route->m_bIsWaypointList)
    FillWaypointList(routeKey);
  else if (m_settings.m_bFullListOnRouteEntry)
    FillFullRouteList(routeKey);
  else
    FillRouteSummary(routeKey);
}

void CRouteReport::FillLegList(LONG routeKey, LONG legKey) {
  // Emptying comes before the lookups, so that a missing route or leg shows an empty list and not
  // the rows of the last selection.
  BeginFill(false);
  const CRouteLine* route = FindRoute(routeKey);
  if (!route) return;
  const int32_t i = route->FindLegByKey(legKey);
  const CRouteLeg* leg = route->GetLeg(i);
  // An unknown key gives i = -1 and a null leg, which ends the test before the points are asked
  // for. A leg lacking either end point shows no rows.
  if (!leg || !route->GetPoint(i) || !route->GetPoint(i + 1)) return;
  m_list.SetItemCount(leg->GetItinCount() + 1);
  // Unlike the full list, this doesn't ask HasStopRow: a leg shown alone gets its start row
  // whatever the type of the point.
  if (m_display.nav_package_type != kNumberedNavPackage && !IsStreetRouteType(route->GetCommonRouteType()))
    AddStopRow(*route, *route->GetPoint(i), i);
  AddLegRows(*route, i);
  AddArrivalRow(*route, i);
}

void CRouteReport::FillFullRouteList(LONG routeKey) {
  BeginFill(false);
  const CRouteLine* route = FindRoute(routeKey);
  if (!route) return;
  m_list.SetItemCount(CountRouteRows(route));
  const int32_t legs = route->GetLegCount();
  for (int32_t i = 0; i < legs; ++i) {
    // A leg without both end points is passed over, and the rest of the route is still listed.
    if (!route->GetLeg(i) || !route->GetPoint(i) || !route->GetPoint(i + 1)) continue;
    // The numbered package drops only the row of point 0; later stops keep theirs.
    if (HasStopRow(route, i) && (m_display.nav_package_type != kNumberedNavPackage || i >= 1) &&
        !IsStreetRouteType(route->GetCommonRouteType()))
      AddStopRow(*route, *route->GetPoint(i), i);
    AddLegRows(*route, i);
    // Only the last leg gets an arrival row, because the end of an earlier leg is the start of the
    // next and has its stop row there. With three legs, points 0 to 2 can have stop rows and point
    // 3 the arrival row.
    if (i == legs - 1) AddArrivalRow(*route, i);
  }
}

void CRouteReport::AddLegRows(const CRouteLine& route, int32_t legIndex) {
  const CRouteLeg* leg = route.GetLeg(legIndex);
  if (!leg) return;
  for (int32_t e = 0; e < leg->GetItinCount(); ++e) m_columns.AddStepRow(&route, legIndex, e);
}

// Shows the whole route in a single row, with the names of its two ends and its totals.
void CRouteReport::FillRouteSummary(LONG routeKey) {
  BeginFill(false);
  const CRouteLine* route = FindRoute(routeKey);
  if (!route) return;
  const CRoutePoint* first = route->GetPoint(0);
  // A route without points asks for index -1 and gets null, so the list stays empty. With one
  // point, both ends are the same.
  const CRoutePoint* last = route->GetPoint(route->GetPointCount() - 1);
  if (!first || !last) return;
  RowInfo info;
  info.kind = RowKind::Route;
  info.route_key = routeKey;
  const uint32_t handle = m_rows.Add(info);
  const int row = m_list.InsertItem(LVIF_TEXT | LVIF_PARAM, m_list.GetItemCount(), "", 0, 0, 0,
                                    static_cast<LPARAM>(handle));
  if (row < 0) return;
  const std::vector<ReportColumn>& columns = m_settings.m_itinColumns;
  const int32_t image = PointImage(first->m_nType, first->m_nAttribute);
  for (size_t c = 0; c < columns.size(); ++c) {
    const int col = static_cast<int>(c);
    // No value means that the column has nothing to show here and its cell is left alone, which
    // differs from an empty text that is written. The first column is written either way.
    std::optional<CString> text;
    int32_t cellImage = 0;
    switch (columns[c].type) {
      case 0: text = first->m_strText; break;
      case 1: text = last->m_strText; break;
      case 3: text = DistanceText(route->m_fDistance, m_display.unit_system); break;
      case 5: text = TimeText(route->m_nTime); break;
      case 13: text = first->m_strNote; break;
      case 16:
        // Points of other types get an empty text, not none, so that the cell is still written
        // with its image.
        text = ShowsReference(*first) ? Number(first->m_nReferenceNumber) : CString();
        cellImage = image;
        break;
      default: break;
    }
    if (text)
      m_columns.SetCellText(row, col, *text, cellImage, handle);
    else if (col == 0)
      m_columns.SetCellText(row, 0, CString(), 0, handle);
  }
}

// Also builds the base of an arrival row. The index i is then one past the leg just travelled, and
// at the route's end no leg starts there; the route's totals then stand in for the figures kept by
// a leg.
void CRouteReport::AddStopRow(const CRouteLine& route, const CRoutePoint& p, int32_t i) {
  RowInfo info;
  info.kind = RowKind::Point;
  info.route_key = route.m_nKey;
  info.point_key = p.m_nKey;
  info.leg_index = i;
  const int row = AppendRow(info);
  if (row < 0) return;
  const uint32_t handle = static_cast<uint32_t>(m_list.GetItemData(row));
  const int32_t image = PointImage(p.m_nType, p.m_nAttribute);
  const bool gpsOn = GpsTrackChecked();
  const CRouteLeg* leg = route.GetLeg(i);
  const CItinEntry* firstEntry = leg ? leg->GetItin(0) : nullptr;
  const bool lastPoint = !leg && i == route.GetPointCount() - 1;
  const PositionFields pos = FormatPosition(p.m_nX, p.m_nY, m_display);
  const std::vector<ReportColumn>& columns = m_settings.m_itinColumns;
  for (size_t c = 0; c < columns.size(); ++c) {
    std::optional<CString> text;
    switch (columns[c].type) {
      case 0:
        // Reference number 3 and the name Depot give "(3)Depot".
        if (m_display.nav_package_type == kNumberedNavPackage)
          text.emplace().Format("(%d)%s", static_cast<int>(p.m_nReferenceNumber), static_cast<const char*>(p.m_strText));
        else
          text = p.m_strText;
        break;
      case 1:
        if (firstEntry) text = firstEntry->m_strName;
        break;
      case 16:
        if (ShowsReference(p)) text = Number(p.m_nReferenceNumber);
        break;
      case 9: text = pos.field1; break;
      case 10: text = pos.field2; break;
      case 15: text = pos.field3; break;
      case 14: text = FormatLocation(p.m_nX, p.m_nY, m_display); break;
      case 13: text = p.m_strNote; break;
      case 4:
        if (HasStay(p) && p.m_nDuration > 0) text = TimeText(p.m_nDuration);
        break;
      case 5:
      case 20:
        // With GPS on, columns 5 and 20 both show the time to the next stop. Otherwise 5 shows
        // when the leg before ends, and 20 when the leg from here starts.
        if (gpsOn) {
          const RelativeValue v = TimeToNextStopValue(route, i, 0, m_gps);
          // GPSTrackingUpdate reads this row after the fill to select it and bring it to the top.
          if (v.at_gps) m_gps.list_row = row;
          int64_t t = static_cast<int64_t>(v.number);
          // A negative number means that the value's own text is shown, so a stay is added only
          // from zero up: 600 with a stay of 900 gives 1500. A negative duration that would bring
          // the sum to zero or below is ignored.
          if (v.number >= 0 && HasStay(p) && t + p.m_nDuration > 0) t += p.m_nDuration;
          text = v.number < 0 ? v.text : TimeText(t);
        } else if (columns[c].type == 5) {
          const CRouteLeg* prev = route.GetLeg(i - 1);
          // A leg that starts at 600 and takes 300 gives 900. Point 0 has no leg before it and
          // shows 0. The sum is made in 64 bits, as two longs could overflow.
          text = TimeText(prev ? int64_t{prev->m_nTime} + prev->m_nTimeFromStart : 0);
        } else {
          text = TimeText(leg ? leg->m_nTimeFromStart : (lastPoint ? route.m_nTime : 0));
        }
        break;
      case 3:
      case 21:
        if (gpsOn) {
          const RelativeValue v = DistanceToNextStopValue(route, i, 0, m_gps, m_display.unit_system);
          if (v.at_gps) m_gps.list_row = row;
          text = v.text;
        } else {
          text = DistanceText(leg ? leg->m_fDistanceFromStart : (lastPoint ? route.m_fDistance : 0.0),
                              m_display.unit_system);
        }
        break;
      case 19:
        if (firstEntry) {
          text.emplace().Format(ReportString(IDS_DEPART), static_cast<const char*>(p.m_strText),
                                static_cast<const char*>(CompassText(firstEntry->m_fBearing)));
        } else {
          // The format takes two strings, so a point without a following entry passes an empty
          // bearing.
          text.emplace().Format(ReportString(IDS_DEPART), static_cast<const char*>(p.m_strText), "");
        }
        break;
      default: break;
    }
    // The first cell is written even when its column has nothing to show.
    if (text || c == 0) m_columns.SetCellText(row, static_cast<int>(c), text ? *text : CString(), image, handle);
  }
}

// Lets AddStopRow write the row for the leg's end point, then overwrites the cells that must speak
// of arriving. Cells not named below keep what the stop row put there.
void CRouteReport::AddArrivalRow(const CRouteLine& route, int32_t i) {
  const CRoutePoint* q = route.GetPoint(i + 1);
  if (!route.GetLeg(i) || !q) return;
  const int row = m_list.GetItemCount();
  AddStopRow(route, *q, i + 1);
  // The count taken beforehand is the index the new row will have. If it hasn't grown, no row was
  // added and there is nothing to overwrite.
  if (row >= m_list.GetItemCount()) return;
  const uint32_t handle = static_cast<uint32_t>(m_list.GetItemData(row));
  const int32_t image = PointImage(q->m_nType, q->m_nAttribute);
  const bool gpsOn = GpsTrackChecked();
  CString arrive;
  arrive.Format(ReportString(IDS_ARRIVE), static_cast<const char*>(q->m_strText));
  const std::vector<ReportColumn>& columns = m_settings.m_itinColumns;
  for (size_t c = 0; c < columns.size(); ++c) {
    const int col = static_cast<int>(c);
    switch (columns[c].type) {
      case 19: m_columns.SetCellText(row, col, arrive, image, handle); break;
      case 2:
      case 21:
        // The stop row measured from this point to the next stop; an arrival row needs the
        // distance left to the end of leg i. With GPS off, the stop row's figures stay.
        if (gpsOn)
          m_columns.SetCellText(row, col,
                                DistanceText(DistanceToEndOfLeg(route, i, m_gps, true), m_display.unit_system), image,
                                handle);
        break;
      case 4:
      case 20:
        if (gpsOn) {
          const int64_t t = TimeToEndOfLeg(route, i, m_gps, true);
          // A negative time stands for being off the route and is shown as words.
          m_columns.SetCellText(row, col, t < 0 ? ReportString(IDS_OFF_ROUTE) : TimeText(t), image, handle);
        }
        break;
      default: break;
    }
  }
}

// Lists each point whatever its type, with no step rows between them.
void CRouteReport::FillWaypointList(LONG routeKey) {
  BeginFill(true);
  const CRouteLine* route = FindRoute(routeKey);
  if (!route) return;
  for (int32_t i = 0; i < route->GetPointCount(); ++i) AddWaypointRow(*route, i);
}

// Works like AddStopRow but goes by the waypoint columns, with the name under type 12. The row
// info gets no leg index, and nothing here depends on the GPS position.
void CRouteReport::AddWaypointRow(const CRouteLine& route, int32_t index) {
  const CRoutePoint* p = route.GetPoint(index);
  if (!p) return;
  RowInfo info;
  info.kind = RowKind::Point;
  info.route_key = route.m_nKey;
  info.point_key = p->m_nKey;
  const int row = AppendRow(info);
  if (row < 0) return;
  const uint32_t handle = static_cast<uint32_t>(m_list.GetItemData(row));
  const int32_t image = PointImage(p->m_nType, p->m_nAttribute);
  const PositionFields pos = FormatPosition(p->m_nX, p->m_nY, m_display);
  const std::vector<ReportColumn>& columns = m_settings.m_wyptColumns;
  for (size_t c = 0; c < columns.size(); ++c) {
    std::optional<CString> text;
    switch (columns[c].type) {
      case 12: text = p->m_strText; break;
      case 13: text = p->m_strNote; break;
      case 9: text = pos.field1; break;
      case 10: text = pos.field2; break;
      case 15: text = pos.field3; break;
      case 14: text = FormatLocation(p->m_nX, p->m_nY, m_display); break;
      case 16:
        if (ShowsReference(*p)) text = Number(p->m_nReferenceNumber);
        break;
      default: break;
    }
    if (text || c == 0) m_columns.SetCellText(row, static_cast<int>(c), text ? *text : CString(), image, handle);
  }
}

}  // namespace pellastor
