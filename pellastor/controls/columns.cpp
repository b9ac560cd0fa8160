// The report list's columns, header texts and step-row cells.
#include <pellastor/controls/columns.h>

#include <pellastor/controls/cell_format.h>
#include <pellastor/controls/point_image.h>
#include <pellastor/report_strings.h>
#include <pellastor/report_text.h>

#include <typelibs/pellastor/pellastor.h>

namespace pellastor {

namespace {

// Rebuilds the list's columns for the itinerary or the waypoint layout and fills one itinerary
// entry's row cell by cell. AddStepRow registers the row's identity in the view's row table,
// appends an empty row that carries the handle, then runs FormatCell once per configured column;
// its text goes to the list through SetCellText. Settings, display options, the GPS position and
// the flag for the layout being shown are all read through m_view. Columns must be set up from the
// same m_itinColumns before rows are added, because a cell's subitem is just its position in that
// vector.
constexpr LONG kTollRoad = 5;
constexpr int32_t kNumberedNavPackage = 6;

CString Formatted(UINT id, const CString& value) {
  CString out;
  out.Format(ReportString(id), static_cast<const char*>(value));
  return out;
}

// "(%d)%s": the point's reference number and name.
CString Numbered(const CRoutePoint& p) {
  CString out;
  out.Format("(%d)%s", static_cast<int>(p.m_nReferenceNumber), static_cast<const char*>(p.m_strText));
  return out;
}

CString RoadName(const CItinEntry& e) { return e.m_nRoadType == kTollRoad ? Formatted(IDS_TOLL_ROAD, e.m_strName) : e.m_strName; }

}  // namespace

void CReportColumns::ClearListColumns() {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  m_pList->DeleteAllItems();
  CHeaderCtrl* header = m_pList->GetHeaderCtrl();
  const int count = header ? header->GetItemCount() : 0;
  // Column 0 is deleted count times because the remaining columns move left after each deletion.
  // Deleting column i instead would skip every second one.
  for (int i = 0; i < count; ++i) m_pList->DeleteColumn(0);
}

// Uses m_pList unchecked at the end, so both callers test the list and its window first. All rows
// are lost with the old columns and have to be added again afterwards.
void CReportColumns::SetupColumns(const std::vector<ReportColumn>& columns, bool waypoint) {
  ClearListColumns();
  m_view.SetWaypointColumnsShown(waypoint);  // header texts of 12-14 follow the shown list
  for (size_t i = 0; i < columns.size(); ++i) {
    CString text = GetColumnHeaderText(columns[i].type);
    LVCOLUMNA c{};
    c.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    c.fmt = LVCFMT_LEFT;
    c.cx = columns[i].width;
    c.pszText = text.GetBuffer();
    c.iSubItem = static_cast<int>(i);
    m_pList->SendMessage(LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&c));
  }
}

void CReportColumns::SetupItineraryColumns(bool force) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  // When the itinerary layout already stands, the list and its rows are left alone unless force is
  // set.
  if (!m_view.WaypointColumnsShown() && !force) return;
  SetupColumns(m_view.Settings().m_itinColumns, false);
}

void CReportColumns::SetupWaypointColumns(bool force) {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  if (m_view.WaypointColumnsShown() && !force) return;
  SetupColumns(m_view.Settings().m_wyptColumns, true);
}

CString CReportColumns::GetBearingHeaderText() {
  // Only bearing type 1 gets the true-bearing text; any other value counts as magnetic here.
  return Formatted(m_view.Display().bearing_type == 1 ? IDS_BEARING_TRUE : IDS_BEARING_MAGNETIC,
                   m_view.Settings().m_itinHeaderText[11]);
}

CString CReportColumns::GetColumnHeaderText(int32_t type) {
  CReportSettings& s = m_view.Settings();
  switch (type) {
    case 9: return Formatted(IDS_FROM_FIELD, WDLLatLonFieldName(m_view.Display().lat_lon_format, 1));
    case 10: return Formatted(IDS_FROM_FIELD, WDLLatLonFieldName(m_view.Display().lat_lon_format, 2));
    case 15: return Formatted(IDS_FROM_FIELD, WDLLatLonFieldName(m_view.Display().lat_lon_format, 3));
    case 11: return GetBearingHeaderText();
    case 12:
    case 13:
    // These three types have a header text in both layouts, so the text depends on the flag that
    // SetupColumns sets first.
    case 14: return (m_view.WaypointColumnsShown() ? s.m_wyptHeaderText : s.m_itinHeaderText)[type];
    default:
      // The range test guards the array index. An unknown type gives an empty header, not a read
      // past the end.
      if (type >= 0 && type < kColumnTypeCount) return s.m_itinHeaderText[type];
      return CString();
  }
}

void CReportColumns::SetCellText(int row, int column, const CString& text, int32_t image, uint32_t rowHandle) {
  if (!m_pList) return;
  // LVITEMA wants a writable buffer, so the text is copied; the copy lives until SetItem has
  // returned.
  CString copy = text;
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = copy.GetBuffer();
  if (column == 0) {
    // A list view keeps the lParam per row and not per subitem, so the handle and the row's image
    // travel with column 0 only.
    item.mask |= LVIF_IMAGE | LVIF_PARAM;
    item.iImage = image;
    item.lParam = static_cast<LPARAM>(rowHandle);
  }
  m_pList->SetItem(&item);
}

CString CReportColumns::PointName(const CRouteLine& route, int32_t index, bool numbered) const {
  const CRoutePoint* p = route.GetPoint(index);
  if (!p) return CString();
  return numbered ? Numbered(*p) : p->m_strText;
}

// Marks the row by comparing indices. FormatCell uses it only for cells whose value did not
// already decide whether the GPS position is on this row.
void CReportColumns::NoteGpsRow(int row, int32_t leg, int32_t entry) {
  const GpsPosition& gps = m_view.Gps();
  if (m_view.GpsTrackChecked() && gps.leg == leg && gps.entry == entry) m_view.SetGpsRow(row);
}

// Builds the text by column type and writes it at the end. A plain return inside the switch leaves
// the cell untouched and skips the GPS row check too, while a break with empty text still writes
// the cell, and with it the image and handle in column 0.
void CReportColumns::FormatCell(int32_t type, int row, int column, const CRouteLine* route, int32_t legIndex,
                                int32_t entryIndex, uint32_t rowHandle) {
  if (!route) return;
  const CRouteLeg* leg = route->GetLeg(legIndex);
  const CItinEntry* e = leg ? leg->GetItin(entryIndex) : nullptr;
  if (!e) return;
  const ReportDisplay& d = m_view.Display();
  const bool gpsOn = m_view.GpsTrackChecked();
  const bool numbered = d.nav_package_type == kNumberedNavPackage;
  const bool lastEntry = entryIndex == leg->GetItinCount() - 1;
  int32_t image = RoadTypeImage(e->m_nRoadType, m_view.Settings().m_bDisplayRoadTypeIcons);
  CString text;
  bool gpsFromValue = false;
  // Takes the text of a GPS-relative value and lets the value's own at_gps flag mark the row.
  // Setting gpsFromValue keeps the index comparison at the end from marking it by a different
  // rule.
  auto relative = [&](const RelativeValue& v) {
    gpsFromValue = true;
    if (v.at_gps) m_view.SetGpsRow(row);
    return v.text;
  };
  switch (type) {
    case 0:
      text = e->m_nRoadType != 0 ? RoadName(*e) : PointName(*route, legIndex, numbered);
      break;
    case 1:
      // Inside a leg this names what the next entry leads onto. A next entry with road type 0
      // stands for a stop, so the point at legIndex + 1 is named; on the leg's last entry that
      // same point is put into the arrival text.
      if (!lastEntry) {
        if (const CItinEntry* next = leg->GetItin(entryIndex + 1)) {
          if (next->m_nRoadType == 0) text = PointName(*route, legIndex + 1, false);
          else text = numbered ? next->m_strName : RoadName(*next);
        }
      } else if (route->GetPoint(legIndex + 1)) {
        text = Formatted(IDS_ARRIVE_FINAL, PointName(*route, legIndex + 1, numbered));
      }
      break;
    case 2:
      text = gpsOn ? relative(DistanceToTurn(*route, legIndex, entryIndex, m_view.Gps(), d.unit_system))
                   : DistanceText(e->m_fDistance, d.unit_system);
      break;
    case 3:
    case 21:
      if (gpsOn) text = relative(DistanceToNextStopValue(*route, legIndex, entryIndex, m_view.Gps(), d.unit_system));
      else text = DistanceText(e->m_fDistanceFromStart + (type == 21 ? e->m_fDistance : 0.0), d.unit_system);
      break;
    case 4:
      text = gpsOn ? relative(TimeToTurn(*route, legIndex, entryIndex, m_view.Gps())) : TimeText(e->m_nTime);
      break;
    case 5:
    case 20:
      if (gpsOn) text = relative(TimeToNextStopValue(*route, legIndex, entryIndex, m_view.Gps()));
      else text = TimeText(int64_t{e->m_nTimeFromStart} + (type == 20 ? e->m_nTime : 0));
      break;
    case 6: text = CompassText(e->GetBearing(CItinEntry::kBearing)); break;
    case 7: text = e->m_strPlaceName; break;
    case 8:
      if (!lastEntry)
        if (const CItinEntry* next = leg->GetItin(entryIndex + 1)) text = next->m_strExitName;
      break;
    case 9: text = FormatPosition(e->m_nStartX, e->m_nStartY, d).field1; break;
    case 10: text = FormatPosition(e->m_nStartX, e->m_nStartY, d).field2; break;
    case 15: text = FormatPosition(e->m_nStartX, e->m_nStartY, d).field3; break;
    case 11: {
      double value = e->GetBearing(CItinEntry::kBearing);
      // Only for bearing type 0 is the value offered to the event's handler, by pointer, so that
      // it can be changed before formatting. Y is passed before X.
      if (d.bearing_type == 0)
        if (CReportEventFirer* firer = m_view.Firer())
          firer->Fire_AdjustBearing(static_cast<LONG>(e->m_nStartY), static_cast<LONG>(e->m_nStartX), SHORT{10041},
                                    SHORT{10042}, &value);
      text.Format(ReportString(IDS_DEGREES), value);
      break;
    }
    case 12: return;  // never set in step rows
    case 13:
      // The note belongs to the leg's first entry. Later entries skip the cell, except in column
      // 0, where an empty text is still written so that the row gets its image.
      if (entryIndex != 0 && column != 0) return;
      if (entryIndex == 0)
        if (const CRoutePoint* p = route->GetPoint(legIndex)) text = p->m_strNote;
      break;
    case 14: text = FormatLocation(e->m_nStartX, e->m_nStartY, d); break;
    case 16:
      if (const CRoutePoint* p = e->m_nRoadType == 0 ? route->GetPoint(legIndex) : nullptr) {
        // Point types 0, 1 and 5 show their number; other points show only the image, which
        // replaces the road type image chosen above.
        if (p->m_nType == 0 || p->m_nType == 1 || p->m_nType == 5) text.Format("%d", static_cast<int>(p->m_nReferenceNumber));
        image = PointImage(p->m_nType, p->m_nAttribute);
      }
      break;
    case 17:
      if (const CItinEntry* next = route->FindItin(legIndex, entryIndex + 1)) text = TurnDirectionText(*e, *next);
      break;
    case 18: {
      const LONG common = route->GetCommonRouteType();
      if (common < 0 || common > 3) return;
      text = "Synopsis";
      break;
    }
    case 19: {
      CString turn, compass;
      // The last entry continues straight on its own bearing. Any other entry pairs the turn with
      // the bearing of the next one, the direction after the turn.
      if (lastEntry) {
        turn = ReportString(IDS_CONTINUE_STRAIGHT);
        compass = CompassText(e->GetBearing(CItinEntry::kBearing));
      } else if (const CItinEntry* next = route->FindItin(legIndex, entryIndex + 1)) {
        turn = TurnDirectionText(*e, *next);
        compass = CompassText(next->GetBearing(CItinEntry::kBearing));
      }
      if (!turn.IsEmpty()) text.Format(ReportString(IDS_NAME_WITH_PLACE), static_cast<const char*>(turn), static_cast<const char*>(compass));
      break;
    }
    default: return;
  }
  SetCellText(row, column, text, image, rowHandle);
  if (!gpsFromValue) NoteGpsRow(row, legIndex, entryIndex);
}

// Returns the new row's index, or -1 when the list, route, leg or entry is missing or the
// insertion fails.
int CReportColumns::AddStepRow(const CRouteLine* route, int32_t legIndex, int32_t entryIndex) {
  if (!m_pList || !route) return -1;
  const CRouteLeg* leg = route->GetLeg(legIndex);
  if (!leg || !leg->GetItin(entryIndex)) return -1;
  RowInfo info;
  info.kind = RowKind::Entry;
  info.route_key = route->m_nKey;
  info.leg_key = leg->m_nKey;
  info.leg_index = legIndex;
  info.entry_index = entryIndex;
  const uint32_t handle = m_view.Rows().Add(info);
  const int row = m_pList->InsertItem(m_pList->GetItemCount(), "");
  if (row < 0) return -1;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  item.lParam = static_cast<LPARAM>(handle);
  // The handle is stored before any cell is formatted, because FormatCell may return without
  // writing column 0 and the row would then have no identity. The qualified call goes straight to
  // the base class.
  m_pList->CListCtrl::SetItem(&item);
  const std::vector<ReportColumn>& columns = m_view.Settings().m_itinColumns;
  for (size_t i = 0; i < columns.size(); ++i)
    FormatCell(columns[i].type, row, static_cast<int>(i), route, legIndex, entryIndex, handle);
  return row;
}

}  // namespace pellastor
