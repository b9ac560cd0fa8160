// The report dialog: the route tree on the left, the report list on the right, a splitter between them
// and the buttons "GPS Track", "Go To" and "Show Turns". It holds the routes the container added, fills
// the list for the tree's selection, follows the GPS position and carries out the control's operations.
//
// Tree item data are handles of the node table, list row lParams handles of the row table; route keys
// are full 32-bit values. While the container is inside one of the report's events, the operations that
// change the route table do nothing (one debug line): a container that calls back then cannot delete a
// route the report is reading.
#pragma once

#include <pellastor/controls/auto_nav_list.h>
#include <pellastor/controls/bitmap_fill_button.h>
#include <pellastor/controls/colour_dialog.h>
#include <pellastor/controls/column_menu.h>
#include <pellastor/controls/columns.h>
#include <pellastor/controls/list_images.h>
#include <pellastor/controls/report_owner.h>
#include <pellastor/controls/report_view.h>
#include <pellastor/controls/route_tree.h>
#include <pellastor/controls/shaped_button.h>
#include <pellastor/controls/tooltip_button.h>
#include <pellastor/report_layout.h>
#include <pellastor/report_tables.h>

#include <cstdint>
#include <optional>

namespace pellastor {

inline constexpr UINT IDD_ROUTE_REPORT = 18012;
inline constexpr UINT IDC_REPORT_BUTTON = 18013;
inline constexpr UINT IDC_GOTO = 18015;
inline constexpr UINT IDC_GPS_TRACK = 18018;
inline constexpr UINT IDC_MARKER_TOP = 18021;
inline constexpr UINT IDC_MARKER_BOTTOM = 18024;
inline constexpr UINT IDC_NOTE_EDIT = 18070;
inline constexpr UINT IDC_SHOW_TURNS = 18071;
inline constexpr UINT IDC_REPORT_LIST = 18005;
inline constexpr UINT IDC_ROUTE_TREE = 18006;
inline constexpr UINT IDC_REPORT_HEADER = kReportHeaderId;
inline constexpr UINT IDC_NOTE_VIEWER = 18068;  // the list's read-only cell editor

inline constexpr SHORT kBearingTrueCommand = 10041;
inline constexpr SHORT kBearingMagneticCommand = 10042;

// What the report asks of the control that holds it.
class ReportControlSite {
 public:
  virtual ~ReportControlSite() = default;
  virtual CReportEventFirer& Firer() = 0;
  virtual std::optional<int16_t> StdCtrlHeight() const = 0;
  virtual std::optional<int16_t> StdMenuFontSize() const = 0;
  // "Show Turns": the control shows its turn view.
  virtual void ShowTurnView() = 0;
  // Back to the report when the turn view is shown.
  virtual void ShowDirectionView() = 0;
  virtual bool TurnViewExists() const = 0;
  // Hands the GPS position to the turn view (nothing when it does not exist).
  virtual void UpdateTurnView(const CRouteLine& route, const GpsPosition& gps, int32_t row) = 0;
};

class CRouteReport : public CDColorDlg, public ReportListOwner, public ReportView {
 public:
  explicit CRouteReport(ReportControlSite* control, CWnd* parent = nullptr);
  ~CRouteReport() override;

  // Creates the dialog from its template as a child of the parent.
  BOOL CreateReport(CWnd* parent);

  // The control's operations.
  void SetColors(COLORREF nDlg, COLORREF sDlg, COLORREF text, COLORREF n, COLORREF s, COLORREF h, COLORREF d,
                 COLORREF listBox);
  // Reloads the settings and rebuilds the list's columns; the list is filled again for the tree's
  // selection.
  void InitializeWindow();
  // Writes the columns (with the widths the list shows now), the splitter share and the switches.
  void SaveSettings();
  void SetRegPath(const char* path);
  void AddRoute(LONG key);
  void RemoveRoute(LONG key);
  void RefreshAllRoutes();
  void RefreshRoute(LONG key);
  void SetUnitSystem(SHORT units);
  void SetBearingType(SHORT type);
  void SetDatum(SHORT datum);
  void SetLatLonFormat(SHORT format);
  void SetStatePlaneZone(const char* zone);
  void SetActiveRoute(LONG key);
  void SetGPSTrackingStatus(bool on);
  void SetGPSStatus(bool on);
  bool GetGPSTrackingStatus() const;
  void GPSTrackingUpdate();
  void UpdateRouteName(LONG key);
  void SetRouteCheck(LONG key, bool displayed);
  void Disconnect();
  void SetPackageType(SHORT type);
  void SetProduct(LONG product);
  // Enter and Escape forwarded by the control: whether the report acted.
  bool OnEnter();
  bool OnEscape();
  void GoTo();

  // Filling the list (keep-position: restore the scroll position and the selection).
  void ShowTreeSelection(HTREEITEM item, bool keepPosition);
  void FillRouteList(LONG routeKey);
  void FillLegList(LONG routeKey, LONG legKey);
  void FillFullRouteList(LONG routeKey);
  void FillRouteSummary(LONG routeKey);
  void FillWaypointList(LONG routeKey);
  static bool HasStopRow(const CRouteLine* route, int32_t pointIndex);
  static int32_t CountRouteRows(const CRouteLine* route);

  // Windows and state, for the control and tests.
  CRouteTreeCtrl& Tree() { return m_tree; }
  CAutoNavListCtrl& List() { return m_list; }
  CButton& GpsTrackButton() { return m_gpsTrack; }
  CShapedButton& GoToButton() { return m_goTo; }
  CShapedButton& ShowTurnsButton() { return m_showTurns; }
  const RouteTable& Routes() const { return m_routes; }
  const ReportNodes& Nodes() const { return m_nodes; }
  const CRouteLine* FindRoute(LONG key) const;
  HTREEITEM RouteItem(LONG key) const;
  double TreeShare() const { return m_settings.m_fTreeShare; }
  void SetVisibleFlag(bool visible) { m_bVisible = visible; }
  void SetGpsListScrollDelay(DWORD seconds) { m_settings.m_nGPSListScrollDelay = seconds; }
  int64_t LastUserScroll() const { return m_nLastUserScroll; }
  // The layout the windows get now.
  ReportLayout CurrentLayout() const;

  // ReportListOwner.
  void SplitterMouseMove(POINT pt) override;
  void SplitterButtonDown(POINT pt) override;
  void SplitterButtonUp(POINT pt) override;
  void ListScrolled() override;
  void ListWheeled() override;
  int32_t ItineraryColumn0Type() const override;

  // ReportView.
  CReportSettings& Settings() override { return m_settings; }
  bool WaypointColumnsShown() const override { return m_bWaypointShown; }
  void SetWaypointColumnsShown(bool w) override { m_bWaypointShown = w; }
  const ReportDisplay& Display() const override { return m_display; }
  bool GpsTrackChecked() const override;
  const GpsPosition& Gps() const override { return m_gps; }
  void SetGpsRow(int32_t row) override { m_gps.list_row = row; }
  ReportRows& Rows() override { return m_rows; }
  CReportEventFirer* Firer() override { return m_pControl ? &m_pControl->Firer() : nullptr; }
  std::optional<int16_t> StandardMenuFontSize() const override;
  const DlgColorSet& Colours() const override { return m_colors; }
  void Refill(bool keepPosition) override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override;

 private:
  // Refuses an operation while the container is inside an event; answers true (refused) with a debug line.
  bool Busy(const char* operation) const;
  void ApplyLayout();
  // The headers of the shown itinerary bearing columns, for the current bearing type.
  void RewriteBearingHeaders();
  void DeleteAllRoutes();
  // The tree part.
  void InsertRouteItem(const CRouteLine& route);
  void InsertLegItems(HTREEITEM routeItem, const CRouteLine& route);
  void RetitleRoute(HTREEITEM item, const CRouteLine& route);
  void RetitleAllRoutes();
  void SetCheckImage(HTREEITEM item, const CRouteLine& route);
  void SortRoutes();
  const NodeInfo* NodeOf(HTREEITEM item) const;
  void OnTreeClick();
  void OnTreeDoubleClick();
  LRESULT OnTreeNotify(NMHDR* hdr);
  LRESULT OnListNotify(NMHDR* hdr);
  void FireMbr(const RouteMbr& mbr);
  // List rows.
  void BeginFill(bool waypoint);
  int AppendRow(const RowInfo& info);
  void AddStopRow(const CRouteLine& route, const CRoutePoint& p, int32_t legIndex);
  void AddLegRows(const CRouteLine& route, int32_t legIndex);
  void AddArrivalRow(const CRouteLine& route, int32_t legIndex);
  void AddWaypointRow(const CRouteLine& route, int32_t pointIndex);
  void SetGoToFromRow(int row);
  // Copies the widths the list shows into the shown column list.
  void KeepColumnWidths();
  void OnPaintFocus();
  void EndDrag(POINT pt);

  ReportControlSite* m_pControl;
  CRouteTreeCtrl m_tree{this};
  CAutoNavListCtrl m_list{this};
  CToolTipButton m_gpsTrack;
  CShapedButton m_goTo, m_showTurns;
  CBitmapFillButton m_markerTop, m_markerBottom;
  CEdit m_note;
  CReportSettings m_settings;
  CReportColumns m_columns{&m_list, *this};
  CColumnMenu m_columnMenu{m_columns, *this, this};
  CReportImageLists m_images;
  RouteTable m_routes;
  ReportNodes m_nodes;
  ReportRows m_rows;
  ReportDisplay m_display;
  bool m_bWaypointShown = false;
  bool m_bInitialising = true;
  bool m_bDragging = false;
  LONG m_nLastSplitterX = -1;
  GpsPosition m_gps;
  int64_t m_nLastUserScroll = 0;
  SHORT m_nPackageType = 1;
  LONG m_nProduct = 0;
  bool m_bVisible = true;
  bool m_bClickedWasSelected = false;
  HTREEITEM m_hPressSelected = nullptr;
};

}  // namespace pellastor
