// The report dialog: creation, initialisation, messages, the splitter, Go To, Enter and Escape, and
// destruction.
#include <pellastor/report/route_report.h>

#include <pellastor/report_dialogs.h>
#include <pellastor/report_images.h>
#include <pellastor/report_strings.h>

#include <plat/sys/clock.h>
#include <plat/sys/debug_output.h>
#include <plat/sys/module.h>
#include <plat/win/gdi.h>

namespace pellastor {

namespace {

// Runs the report dialog from creation to destruction: it builds the tree, the list and the
// buttons, places them, and sends window messages on to the handlers. Sizes are ignored until
// OnInitDialog has made the children; after that CurrentLayout works out the places from the
// client area and the tree share, which a splitter drag updates so that the next resize keeps the
// user's split. Go To combines the tree's selected node, which gives the route, with the list's
// selected row, which gives the part of it. On destruction the settings are saved while the list
// can still be asked for its column widths.
BOOL SendColoursTo(HWND child, LPARAM record) {
  ::SendMessageA(child, WMX_SETCOLORS, static_cast<WPARAM>(record), 0);
  // TRUE keeps the enumeration going; FALSE would stop it after the first child.
  return TRUE;
}

// The width of a text in the window's font.
int TextWidth(CWnd& w, const CString& text) {
  HDC dc = ::GetDC(w.GetSafeHwnd());
  // A fresh DC has the system font, so the window's own font must be selected to measure what the
  // list really draws. The old one goes back before the DC is released.
  HGDIOBJ old = SelectObject(dc, w.GetFont());
  SIZE size{};
  GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  SelectObject(dc, old);
  ::ReleaseDC(w.GetSafeHwnd(), dc);
  return size.cx;
}

}  // namespace

CRouteReport::CRouteReport(ReportControlSite* control, CWnd* parent)
    : CDColorDlg(IDD_ROUTE_REPORT, parent), m_pControl(control) {
  m_display.unit_system = 0;
  m_display.bearing_type = 1;
  m_display.nav_package_type = m_nPackageType;
  m_settings.ResetHeaderTexts(m_display.lat_lon_format);
  // The load's bearing step: the bearing headers the list shows now take the current type (the columns a
  // reload reads are built afterwards with it).
  m_settings.apply_bearing_type = [this] { RewriteBearingHeaders(); };
}

CRouteReport::~CRouteReport() {
  // Destroyed here, while this class's WindowProc still receives WM_DESTROY; in the base
  // destructor the call would no longer reach it and the settings would not be saved.
  if (GetSafeHwnd()) DestroyWindow();
  m_routes.clear();
}

BOOL CRouteReport::CreateReport(CWnd* parent) {
  // The template must be registered before Create looks it up by its id. Repeated calls are
  // harmless for the images and dialogs, which register once.
  RegisterReportStrings();
  RegisterReportImages();
  RegisterReportDialogs();
  return Create(IDD_ROUTE_REPORT, parent, plat::this_module());
}

bool CRouteReport::Busy(const char* operation) const {
  // A depth above 0 means an event handler is still running, and true tells the caller to refuse
  // the operation. Without a control no event can be in progress, so the report is not busy.
  if (!m_pControl || m_pControl->Firer().Depth() == 0) return false;
  CString line;
  line.Format("Pellastor: %s refused while an event is in progress\n", operation);
  OutputDebugStringA(line);
  return true;
}

bool CRouteReport::GpsTrackChecked() const {
  // The window is tested first because this may be asked before the button is attached or after it
  // is gone.
  return m_gpsTrack.GetSafeHwnd() && m_gpsTrack.GetCheck() == BST_CHECKED;
}

std::optional<int16_t> CRouteReport::StandardMenuFontSize() const {
  return m_pControl ? m_pControl->StdMenuFontSize() : std::nullopt;
}

int32_t CRouteReport::ItineraryColumn0Type() const {
  // -1 stands for an itinerary without columns.
  return m_settings.m_itinColumns.empty() ? -1 : m_settings.m_itinColumns.front().type;
}

void CRouteReport::ListScrolled() {
  // The editor lies over one cell, and scrolling would move that cell away from under it.
  m_list.CloseEditor();
  m_nLastUserScroll = plat::Time();
}

void CRouteReport::ListWheeled() { ListScrolled(); }

void CRouteReport::Refill(bool keepPosition) {
  if (m_tree.GetSafeHwnd()) ShowTreeSelection(m_tree.GetSelectedItem(), keepPosition);
}

BOOL CRouteReport::OnInitDialog() {
  CDColorDlg::OnInitDialog();
  m_colors.SetColour(kDlgNormal, 0x4F9D9D);
  m_colors.SetColour(kDlgSelected, 0xA3D1D1);
  m_colors.SetColour(kText, 0x7D003F);
  m_colors.SetColour(kNormal, 0x7CBEBE);
  m_colors.SetColour(kSelected, 0xA3D1D1);
  m_colors.SetColour(kHot, 0xBCDEDE);
  m_colors.SetColour(kDisabled, 0x7CBEBE);
  // Reaches only the children that the template made, as the list and the tree do not exist yet.
  // The colours are set first, since the children get a pointer to the record.
  EnumChildWindows(m_hWnd, SendColoursTo, reinterpret_cast<LPARAM>(&m_colors));

  // The list first, then the tree, each put on top: the tab order runs tree, list, then the buttons.
  // The list shares the report's image lists (the report destroys them) and edits no labels: its cell
  // editor only shows a whole comment, read-only.
  m_list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                    LVS_SHAREIMAGELISTS | LVS_NOLABELWRAP | LVS_AUTOARRANGE,
                RECT{0, 0, 100, 100}, this, IDC_REPORT_LIST);
  // The current extended styles are read back and kept, because the call replaces the whole set.
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.EnableEditing(false);
  m_list.SetReadOnlyEditor(true);
  m_list.SetEditorControlId(IDC_NOTE_VIEWER);
  // A null window to insert after means the top of the z-order; the two flags make the zero
  // position and size ignored.
  m_list.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  m_tree.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                    TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                RECT{0, 0, 100, 100}, this, IDC_ROUTE_TREE);
  m_tree.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // The image lists must be built before the list and the tree are given them.
  m_images.Build();
  m_list.SetImageList(&m_images.List16(), LVSIL_SMALL);
  m_tree.SetImageList(&m_images.TreeState(), TVSIL_STATE);
  m_tree.SetImageList(&m_images.TreeState(), TVSIL_NORMAL);
  m_columns.SetupItineraryColumns(true);

  m_gpsTrack.SubclassDlgItem(IDC_GPS_TRACK, this);
  m_goTo.SubclassDlgItem(IDC_GOTO, this);
  m_showTurns.SubclassDlgItem(IDC_SHOW_TURNS, this);
  // The low four bits hold the button type, a number and not separate flags. They are cleared
  // first because OR-ing would mix types: 0x0B | 0x03 stays 0x0B.
  m_gpsTrack.ModifyStyle(0x0F, BS_AUTOCHECKBOX | WS_TABSTOP);
  // "Go To" and "Show Turns" are shaped buttons in the record's colours, with a double edge and a focus
  // rectangle; their tooltips are the dialog's, "GPS Track" has its own.
  for (CShapedButton* b : {&m_goTo, &m_showTurns}) {
    b->ModifyButtonStyle(0, SBS_FOCUSRECT);
    b->SetDrawMode(2, TRUE);
    b->SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&m_colors));
  }
  m_goTo.SetToolTip(IDS_TIP_GOTO);
  m_showTurns.SetToolTip(IDS_TIP_SHOW_TURNS);
  m_gpsTrack.SetToolTipText(ReportString(IDS_TIP_GPS_TRACK));
  m_markerTop.SubclassDlgItem(IDC_MARKER_TOP, this);
  m_markerBottom.SubclassDlgItem(IDC_MARKER_BOTTOM, this);
  m_markerTop.SetBitmap(kBitmapGoTo, kBitmapKeyColour);
  m_markerBottom.SetBitmap(kBitmapTurns, kBitmapKeyColour);
  m_note.SubclassDlgItem(IDC_NOTE_EDIT, this);

  // Called by hand because WM_SIZE skips the layout while m_bInitialising is set.
  ApplyLayout();
  const bool checked = GpsTrackChecked();
  // There is no row to go to yet; selecting or clicking one enables the button.
  m_goTo.EnableWindow(FALSE);
  m_showTurns.EnableWindow(checked);
  m_bInitialising = false;
  // FALSE tells the dialog manager not to set the focus to the first control itself.
  return FALSE;
}

ReportLayout CRouteReport::CurrentLayout() const {
  LayoutInput in;
  ::GetClientRect(m_hWnd, &in.client);
  in.tree_share = m_settings.m_fTreeShare;
  in.std_ctrl_height = m_pControl ? m_pControl->StdCtrlHeight() : std::nullopt;
  in.package = m_nPackageType;
  in.product = m_nProduct;
  in.turns_enabled = m_settings.m_bEnableTurnsDialog;
  in.visible = m_bVisible;
  return ButtonLayout(in);
}

void CRouteReport::ApplyLayout() {
  if (!GetSafeHwnd()) return;
  const ReportLayout l = CurrentLayout();
  auto place = [](CWnd& w, const PlacedWindow& p) {
    // A control that is not attached or already destroyed is passed over.
    if (!w.GetSafeHwnd()) return;
    w.MoveWindow(p.rect);
    w.ShowWindow(p.shown ? SW_SHOW : SW_HIDE);
  };
  place(m_tree, l.tree);
  place(m_markerTop, l.marker_top);
  place(m_markerBottom, l.marker_bottom);
  place(m_list, l.list);
  place(m_gpsTrack, l.gps_track);
  place(m_goTo, l.go_to);
  place(m_showTurns, l.show_turns);
}

void CRouteReport::OnPaintFocus() {
  // Only a list box child gives the focus to the tree (the report list keeps it); the paint invalidates
  // again only when the focus really moved, so painting ends when the tree cannot take it.
  HWND focus = ::GetFocus();
  if (!focus || ::GetParent(focus) != m_hWnd) return;
  char cls[32] = {};
  ::GetClassNameA(focus, cls, sizeof cls);
  if (std::string_view(cls) != "ListBox") return;
  ::SetFocus(m_tree.GetSafeHwnd());
  if (::GetFocus() == m_tree.GetSafeHwnd()) Invalidate();
}

void CRouteReport::SplitterMouseMove(POINT pt) {
  RECT tree{}, list{};
  m_tree.GetWindowRect(&tree);
  m_list.GetWindowRect(&list);
  ScreenToClient(&tree);
  ScreenToClient(&list);
  // The right edge of a rectangle lies outside it, so with tree.right 100 and list.left 107 the
  // gap covers x from 100 to 106.
  const bool overGap = pt.x >= tree.right && pt.x < list.left && pt.y >= tree.top && pt.y < list.bottom;
  // During a drag the resize cursor stays, even when the pointer leaves the gap.
  HCURSOR cursor = LoadCursorA(HINSTANCE{}, overGap || m_bDragging ? IDC_SIZEWE : IDC_ARROW);
  // The default handling of WM_SETCURSOR restores the class cursor, so setting only the current
  // cursor would not last.
  SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, static_cast<LONG_PTR>(cursor.to_u32()));
  SetCursor(cursor);
  if (!m_bDragging) return;
  // The button was released where this window did not see it. The drag is dropped without moving
  // the panes, and repainting them clears the line.
  if (!(GetKeyState(VK_LBUTTON) & 0x8000) && !(GetKeyState(VK_RBUTTON) & 0x8000)) {
    m_bDragging = false;
    m_nLastSplitterX = -1;
    m_tree.Invalidate();
    m_list.Invalidate();
    return;
  }
  HDC dc = ::GetDC(m_hWnd);
  // In this mode drawing the same line twice restores the pixels, so the previous line is erased
  // by drawing it again before the new one is drawn.
  const int old = SetROP2(dc, R2_NOTXORPEN);
  if (m_nLastSplitterX >= 0) {
    MoveToEx(dc, m_nLastSplitterX, tree.top, nullptr);
    LineTo(dc, m_nLastSplitterX, tree.bottom);
  }
  if (pt.x > tree.left && pt.x < list.right) {
    MoveToEx(dc, pt.x, tree.top, nullptr);
    LineTo(dc, pt.x, tree.bottom);
    m_nLastSplitterX = pt.x;
  } else {
    // -1 means that no line is on the screen, so the next move has nothing to erase.
    m_nLastSplitterX = -1;
  }
  SetROP2(dc, old);
  ::ReleaseDC(m_hWnd, dc);
}

void CRouteReport::SplitterButtonDown(POINT pt) {
  // Noted at the press because the tree may select the pressed item before OnTreeClick runs, which
  // needs the earlier selection.
  m_hPressSelected = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : nullptr;
  RECT tree{}, list{};
  m_tree.GetWindowRect(&tree);
  m_list.GetWindowRect(&list);
  ScreenToClient(&tree);
  ScreenToClient(&list);
  m_bDragging = pt.x >= tree.right && pt.x < list.left && pt.y >= tree.top && pt.y < list.bottom;
}

void CRouteReport::SplitterButtonUp(POINT pt) {
  if (m_bDragging) EndDrag(pt);
}

void CRouteReport::EndDrag(POINT pt) {
  m_bDragging = false;
  m_nLastSplitterX = -1;
  RECT tree{}, list{}, client{};
  m_tree.GetWindowRect(&tree);
  m_list.GetWindowRect(&list);
  ScreenToClient(&tree);
  ScreenToClient(&list);
  GetClientRect(&client);
  // A drop outside the two panes leaves them and the stored share unchanged.
  if (pt.x > tree.left && pt.x < list.right) {
    // With tree.left 0, list.right 400 and a drop at 150, the tree spans 0 to 147 and the list 154
    // to 400, which leaves a gap of 7 pixels.
    m_tree.MoveWindow(tree.left, tree.top, pt.x - tree.left - 3, tree.bottom - tree.top);
    m_list.MoveWindow(pt.x + 4, list.top, list.right - pt.x - 4, list.bottom - list.top);
    RECT t{};
    m_tree.GetWindowRect(&t);
    ScreenToClient(&t);
    m_markerTop.MoveWindow(t.right + 1, t.top, 5, 8);
    m_markerBottom.MoveWindow(t.right + 1, t.bottom - 8, 5, 8);
    RECT tc{};
    m_tree.GetClientRect(&tc);
    const LONG width = client.right - client.left;
    // Adds half of the 7 pixel gap, so the share marks the middle of the splitter: a tree client
    // width of 145 in a window of 400 gives 148.5 / 400 = 0.37125. An empty window would divide by
    // zero.
    if (width > 0) m_settings.m_fTreeShare = (tc.right - tc.left + 3.5) / width;
  }
  // Repaints so that the last drag line disappears.
  Invalidate();
}

void CRouteReport::FireMbr(const RouteMbr& m) {
  if (CReportEventFirer* f = Firer()) f->Fire_SetMapMBR(m.nw_lat, m.nw_lon, m.se_lat, m.se_lon);
}

void CRouteReport::GoTo() {
  CReportEventFirer* f = Firer();
  const NodeInfo* node = NodeOf(m_tree.GetSelectedItem());
  if (!f || !node) return;
  const CRouteLine* route = FindRoute(node->route_key);
  if (!route) return;
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // Without a selected row the tree's selection decides: a leg shows its own extent, a route the
  // whole of it.
  if (row < 0) {
    if (node->kind == NodeKind::Leg) {
      if (const CRouteLeg* leg = route->GetLeg(route->FindLegByKey(node->leg_key))) FireMbr(leg->m_mbr);
    } else {
      FireMbr(route->m_mbr);
    }
    return;
  }
  // A row's item data is an id into m_rows, not its position in the list.
  const RowInfo* info = m_rows.Find(static_cast<uint32_t>(m_list.GetItemData(row)));
  if (!info) return;
  switch (info->kind) {
    case RowKind::Point:
      // A point has no extent, so the map is centred on it instead of being fitted to a rectangle.
      if (const CRoutePoint* p = route->GetPoint(route->FindPointByKey(info->point_key)))
        f->Fire_SetMapCenter(static_cast<LONG>(p->m_nY), static_cast<LONG>(p->m_nX), LONG{12}, LONG{0});
      break;
    case RowKind::Leg:
      if (const CRouteLeg* leg = route->GetLeg(route->FindLegByKey(info->leg_key))) FireMbr(leg->m_mbr);
      break;
    case RowKind::Entry:
      // Entries are found by position and not by key, so the rows must have been built from the
      // route as it is now.
      if (const CRouteLeg* leg = route->GetLeg(info->leg_index))
        if (const CItinEntry* e = leg->GetItin(info->entry_index)) FireMbr(e->m_mbr);
      break;
    case RowKind::Route: FireMbr(route->m_mbr); break;
  }
}

// True means that the key was used up here; false leaves it to the caller. Enter in the note gives
// the focus back to the list, which also hides the note through its lost focus.
bool CRouteReport::OnEnter() {
  HWND focus = ::GetFocus();
  if (focus && focus == m_goTo.GetSafeHwnd()) {
    GoTo();
    return true;
  }
  if (focus && focus == m_note.GetSafeHwnd()) {
    m_list.SetFocus();
    return true;
  }
  return false;
}

bool CRouteReport::OnEscape() {
  HWND focus = ::GetFocus();
  if (focus && focus == m_note.GetSafeHwnd()) {
    m_list.SetFocus();
    return true;
  }
  return false;
}

void CRouteReport::KeepColumnWidths() {
  if (!m_list.GetSafeHwnd()) return;
  // Widths go to the column set that the list shows now; the other set keeps its stored widths.
  std::vector<ReportColumn>& columns = m_bWaypointShown ? m_settings.m_wyptColumns : m_settings.m_itinColumns;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int w = m_list.GetColumnWidth(static_cast<int>(i));
    // A width of 0 is not stored, so the column keeps its last usable one.
    if (w > 0) columns[i].width = w;
  }
}

void CRouteReport::SaveSettings() {
  // The widths must be copied into the settings before these are written.
  KeepColumnWidths();
  m_settings.Save();
}

void CRouteReport::SetGoToFromRow(int row) {
  // Row -1 or a row without an entry in m_rows disables the button.
  const RowInfo* info = row >= 0 ? m_rows.Find(static_cast<uint32_t>(m_list.GetItemData(row))) : nullptr;
  m_goTo.EnableWindow(info != nullptr);
}

LRESULT CRouteReport::OnListNotify(NMHDR* hdr) {
  switch (hdr->code) {
    case LVN_ITEMCHANGED: {
      const auto* nm = reinterpret_cast<const NMLISTVIEW*>(hdr);
      // Only a row that became selected: the list also notifies text, image and lParam changes.
      if ((nm->uChanged & LVIF_STATE) && (nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
        SetGoToFromRow(nm->iItem);
      return 0;
    }
    case NM_CLICK:
    case NM_RCLICK: {
      // A click counts as user activity just like a scroll.
      m_nLastUserScroll = plat::Time();
      const DWORD pos = GetMessagePos();
      POINT pt{static_cast<int16_t>(pos & 0xFFFF), static_cast<int16_t>(pos >> 16)};
      m_list.ScreenToClient(&pt);
      int item = -1, sub = -1;
      UINT flags = 0;
      m_list.SubItemHitTest(pt, &item, &sub, &flags);
      if (item >= 0) {
        // Clicking a row that is already selected changes no state and sends no LVN_ITEMCHANGED,
        // so the button is enabled here as well.
        m_goTo.EnableWindow(TRUE);
        const std::optional<int32_t> type = ColumnTypeAt(
            m_bWaypointShown ? m_settings.m_wyptColumns : m_settings.m_itinColumns, sub);
        if (type && *type == 13) {
          const CString text = m_list.GetItemText(item, sub);
          const bool multiLine = text.Find('\n') >= 0 || text.Find('\r') >= 0;
          // Opens the editor only when the cell cannot show the whole text: 140 pixels in a column
          // of 100 opens it, 80 does not, and a line break opens it whatever the width.
          if (multiLine || TextWidth(m_list, text) > m_list.GetColumnWidth(sub)) m_list.OpenEditor(item, sub);
        }
      }
      return 0;
    }
    case NM_DBLCLK:
    case NM_RDBLCLK: GoTo(); return 0;
    // The user may have dragged a column edge, so the widths are picked up when the list loses the
    // focus.
    case NM_KILLFOCUS: KeepColumnWidths(); return 0;
    case LVN_ENDLABELEDITA: m_list.CloseEditor(); return 0;
    default: return 0;
  }
}

LRESULT CRouteReport::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE: {
      // Remembered before hiding, so that a window that was hidden is not shown at the end. Hiding
      // keeps the children's intermediate places off the screen.
      const bool visible = IsWindowVisible();
      if (visible) ShowWindow(SW_HIDE);
      const LRESULT r = CDColorDlg::WindowProc(msg, w, l);
      if (!m_bInitialising) ApplyLayout();
      if (visible) ShowWindow(SW_SHOW);
      Invalidate();
      return r;
    }
    case WM_MOUSEMOVE: SplitterMouseMove(MousePoint(l)); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: SplitterButtonDown(MousePoint(l)); break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: SplitterButtonUp(MousePoint(l)); break;
    case WM_PAINT: {
      const LRESULT r = CDColorDlg::WindowProc(msg, w, l);
      // The paint has wiped the drag line; drawing it again to erase it would instead leave it
      // visible.
      m_nLastSplitterX = -1;
      OnPaintFocus();
      return r;
    }
    case WM_COMMAND: {
      const UINT id = LOWORD(w);
      const UINT code = HIWORD(w);
      if (id == IDC_GOTO && code == BN_CLICKED) {
        GoTo();
        return 0;
      }
      if (id == IDC_SHOW_TURNS && code == BN_CLICKED) {
        if (m_pControl) m_pControl->ShowTurnView();
        GPSTrackingUpdate();
        return 0;
      }
      if (id == IDC_GPS_TRACK && code == BN_CLICKED) {
        if (GpsTrackChecked()) {
          m_showTurns.EnableWindow(TRUE);
          GPSTrackingUpdate();
        } else {
          m_showTurns.EnableWindow(FALSE);
          // With tracking off, the list is filled again from the tree's selection.
          Refill(false);
        }
        return 0;
      }
      if (id == IDC_NOTE_EDIT && code == EN_KILLFOCUS) {
        m_note.ShowWindow(SW_HIDE);
        return 0;
      }
      break;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(l);
      if (!hdr) break;
      if (hdr->hwndFrom == m_tree.GetSafeHwnd()) {
        // The tree's own index sees its deletions first.
        LRESULT reflected = 0;
        m_tree.OnChildNotify(msg, w, l, &reflected);
        return OnTreeNotify(hdr);
      }
      if (hdr->hwndFrom == m_list.GetSafeHwnd()) {
        LRESULT reflected = 0;
        // A non-zero result means that the list dealt with the notification itself, and
        // OnListNotify is skipped.
        if (m_list.OnChildNotify(msg, w, l, &reflected)) return reflected;
        return OnListNotify(hdr);
      }
      if (m_list.ReportHeader() && hdr->hwndFrom == m_list.ReportHeader()->GetSafeHwnd() &&
          (hdr->code == HDN_ITEMCLICKA)) {
        const auto* nm = reinterpret_cast<const NMHEADERA*>(hdr);
        m_columnMenu.OnHeaderClick(nm->iItem);
        return 0;
      }
      break;
    }
    case WM_DESTROY:
      // Must come first: once the list is destroyed its column widths can no longer be read.
      SaveSettings();
      if (m_list.GetSafeHwnd()) m_list.DestroyWindow();
      // Destroying the tree deletes its items, and each deletion may still look up m_nodes, so the
      // nodes are cleared only afterwards.
      if (m_tree.GetSafeHwnd()) m_tree.DestroyWindow();
      m_routes.clear();
      m_nodes.Clear();
      m_rows.Clear();
      break;
    default: break;
  }
  // Cases that end with break, the mouse messages among them, still get the base class's handling.
  return CDColorDlg::WindowProc(msg, w, l);
}

}  // namespace pellastor
