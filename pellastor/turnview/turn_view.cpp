// The turn-by-turn view: initialisation, layout, the update from a GPS position, the fields' refresh,
// colours, the picture and the button.
#include <pellastor/turnview/turn_view.h>

#include <pellastor/report_dialogs.h>
#include <pellastor/report_images.h>
#include <pellastor/report_strings.h>

#include <plat/sys/debug_output.h>
#include <plat/sys/module.h>
#include <plat/win/gdi.h>

#include <algorithm>

namespace pellastor {

namespace {

// Indexed like m_fields and kTurnFieldIds, so a new field order has to be made in all three.
constexpr UINT kFieldTips[kTurnFieldCount] = {18046, 18048, 18050, 18052, 18054, 18055, 18056};
constexpr UINT IDS_TIP_PICTURE = 18057;
constexpr UINT IDS_TIP_BACK = 18053;

// The address of a DlgColorSet travels through the enumeration's LPARAM into the message's WPARAM.
// Returning TRUE keeps the enumeration going to the next child.
BOOL SendColoursTo(HWND child, LPARAM record) {
  ::SendMessageA(child, WMX_SETCOLORS, static_cast<WPARAM>(record), 0);
  return TRUE;
}

LONG Trunc(double v) { return static_cast<LONG>(v); }

// Sizes computed for a small window can turn negative; they are cut to 0 here so the callers need
// no checks.
void Place(HWND h, LONG x, LONG y, LONG w, LONG hgt) {
  if (h) ::MoveWindow(h, x, y, std::max<LONG>(w, 0), std::max<LONG>(hgt, 0), TRUE);
}

}  // namespace

CTurnByTurnDlg::CTurnByTurnDlg(ReportControlSite* control) : CDColorDlg(IDD_TURN_VIEW, nullptr), m_pControl(control) {}

// The window goes first, because its picture control may still show one of the bitmaps that are
// deleted next. The view owns these bitmaps.
CTurnByTurnDlg::~CTurnByTurnDlg() {
  if (GetSafeHwnd()) DestroyWindow();
  for (HBITMAP& b : m_bitmaps) {
    if (b && !DeleteObject(b)) OutputDebugStringA("Pellastor: a direction picture could not be deleted\n");
    b = HBITMAP{};
  }
}

// The strings, pictures and dialog template must be registered before Create, which looks up the
// template and runs OnInitDialog, where the strings and pictures are loaded.
BOOL CTurnByTurnDlg::CreateView(CWnd* parent) {
  RegisterReportStrings();
  RegisterReportImages();
  RegisterReportDialogs();
  return Create(IDD_TURN_VIEW, parent, plat::this_module());
}

BOOL CTurnByTurnDlg::OnInitDialog() {
  CDColorDlg::OnInitDialog();
  for (int i = 0; i < kTurnFieldCount; ++i)
    m_fields[static_cast<size_t>(i)].Bind(::GetDlgItem(m_hWnd, static_cast<int>(kTurnFieldIds[i])));
  // Without these two controls the set-up stops here; Layout and Refresh then return early too, as
  // the button was never attached.
  if (!m_fields[kNextTurnName].GetSafeHwnd() || !::GetDlgItem(m_hWnd, IDC_SHOW_DIRECTIONS)) return TRUE;
  m_button.SubclassDlgItem(IDC_SHOW_DIRECTIONS, this);
  m_picture.SubclassDlgItem(IDC_PICTURE, this);
  SetState(0);
  m_colors.SetColour(kDlgNormal, RGB(157, 157, 79));
  m_colors.SetColour(kDlgSelected, RGB(209, 209, 163));
  m_colors.SetColour(kText, RGB(63, 0, 125));
  m_colors.SetColour(kNormal, RGB(190, 190, 124));
  m_colors.SetColour(kSelected, RGB(209, 209, 163));
  m_colors.SetColour(kHot, RGB(222, 222, 188));
  m_colors.SetColour(kDisabled, RGB(190, 190, 124));
  // Sent after the colours are filled in and after the button and picture are subclassed, so that
  // their own classes receive the message.
  EnumChildWindows(m_hWnd, SendColoursTo, reinterpret_cast<LPARAM>(&m_colors));
  m_button.SetFlatColors(TRUE);
  m_button.ModifyButtonStyle(0, SBS_FOCUSRECT);
  m_button.SetDrawMode(2, TRUE);
  // The direction pictures; a failed load leaves that picture out (one debug line).
  for (size_t i = 0; i < m_bitmaps.size(); ++i) {
    // A picture already loaded is kept, so a second initialisation does not leak its handle.
    if (m_bitmaps[i]) continue;
    m_bitmaps[i] = LoadBitmapA(plat::this_module(), MAKEINTRESOURCEA(kTurnPictures[i]));
    if (!m_bitmaps[i]) {
      CString line;
      line.Format("Pellastor: the direction picture %u could not be loaded\n", kTurnPictures[i]);
      OutputDebugStringA(line);
    }
  }
  m_button.SetToolTip(IDS_TIP_BACK);
  for (int i = 0; i < kTurnFieldCount; ++i) m_fields[static_cast<size_t>(i)].SetToolTipText(ReportString(kFieldTips[i]));
  if (m_pictureTip.Create(this)) {
    // The tool is the whole dialog, not the picture; WindowProc narrows it by relaying mouse moves
    // only while the pointer is over the picture.
    m_pictureTip.AddTool(this, ReportString(IDS_TIP_PICTURE));
    m_pictureTip.Activate(TRUE);
  }
  m_distanceToTurn = "0";
  m_name = " ";
  m_distanceToStop = "0";
  m_distanceToFinish = "0";
  // Layout runs first so that the fields have their size and fit height before Refresh reads their
  // font sizes.
  Layout();
  Refresh();
  return TRUE;
}

void CTurnByTurnDlg::Layout() {
  // WM_SIZE can arrive before OnInitDialog has bound the controls; there is nothing to place then.
  if (!GetSafeHwnd() || !m_fields[kNextTurnName].GetSafeHwnd() || !m_button.GetSafeHwnd()) return;
  RECT c{};
  GetClientRect(&c);
  // Below 500 by 90 the layout stops shrinking and runs past the window's edge instead.
  if (c.right - c.left < 500) c.right = c.left + 500;
  if (c.bottom - c.top < 90) c.bottom = c.top + 90;
  const int screen = GetSystemMetrics(SM_CYSCREEN);
  // The height limit follows the screen: on a screen 900 high a client area of 300 is laid out as
  // 165, and the rest stays empty below.
  const LONG cap = screen < 768 ? 130 : screen < 1024 ? 165 : screen < 1200 ? 200 : 260;
  if (c.bottom - c.top > cap) c.bottom = c.top + cap;
  // The button ends at c.top + 17, which is exactly where the ETA blocks start.
  Place(m_button.GetSafeHwnd(), c.right - 124, c.top + 2, 120, 15);
  ::SetWindowPos(m_button.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  const LONG w = c.right - c.left;
  // The left block takes 52% of the width and is remembered, because SetPicture lays it out again
  // without a full Layout. With a width of 1000 and c.left 0 it spans 2 to 520, and the ETA blocks
  // start at 522.
  m_nextTurnBlock = RECT{c.left + 2, c.top + 2, c.left + Trunc(0.52 * w), c.bottom - 2};
  LayoutNextTurn(m_nextTurnBlock);
  // The two ETA blocks.
  const LONG L = c.right - Trunc(0.48 * w) + 2, T = c.top + 17, R = c.right - 2, B = c.bottom - 2;
  // The 23 is 15 above the first row, 4 between the rows and 4 below the second. With a client
  // height of 130, T is 17 and B is 128, so row is (111 - 23) / 2 = 44 and the rows span 32 to 76
  // and 80 to 124.
  const LONG half = (R - L - 4) / 2, mid = L + half, row = (B - T - 23) / 2;
  Place(::GetDlgItem(m_hWnd, IDC_STOP_GROUP), L, T, half, B - T);
  Place(::GetDlgItem(m_hWnd, IDC_FINISH_GROUP), mid + 4, T, R - mid - 4, B - T);
  Place(m_fields[kDistanceToStop].GetSafeHwnd(), L + 4, T + 15, half - 8, row);
  Place(m_fields[kTimeToStop].GetSafeHwnd(), L + 4, T + 19 + row, half - 8, row);
  Place(m_fields[kDistanceToFinish].GetSafeHwnd(), mid + 8, T + 15, half - 8, row);
  Place(m_fields[kTimeToFinish].GetSafeHwnd(), mid + 8, T + 19 + row, half - 8, row);
  for (CRichStaticX& f : m_fields) {
    RECT r{};
    ::GetClientRect(f.GetSafeHwnd(), &r);
    // The fit height is a SHORT, so the height is clamped before the cast to keep it from
    // wrapping.
    f.SetFitHeight(static_cast<SHORT>(std::clamp<LONG>(r.bottom - r.top, 0, 32767)));
  }
}

// Places the group box first and then reads its client size back, since the picture's share is
// taken from that size while the text fields use the block itself.
void CTurnByTurnDlg::LayoutNextTurn(const RECT& b) {
  const LONG L = b.left, T = b.top, R = b.right, B = b.bottom;
  HWND group = ::GetDlgItem(m_hWnd, IDC_NEXT_TURN_GROUP);
  Place(group, L, T, R - L, B - T);
  RECT gc{};
  ::GetClientRect(group, &gc);
  const LONG w = gc.right - gc.left, h = gc.bottom - gc.top;
  // Positions inside the block, from its top left corner.
  Place(m_picture.GetSafeHwnd(), L + 10, T + 19, Trunc(0.1 * w) - 8, Trunc(0.5 * h) - 15);
  // The frame surrounds the picture with 2 units at the left, right and bottom and 8 at the top,
  // so both lines have to change together.
  Place(::GetDlgItem(m_hWnd, IDC_PICTURE_GROUP), L + 8, T + 11, Trunc(0.1 * w) - 4, Trunc(0.5 * h) - 5);
  // P.bottom matches the lower edge of the picture frame, measured from the block's top; the
  // distance and time fields start 4 below it. The name field starts 4 to the right of the frame.
  const RECT P{8, 17, Trunc(0.1 * w), 6 + Trunc(0.5 * h)};
  Place(m_fields[kNextTurnName].GetSafeHwnd(), L + P.right + 8, T + 17, R - 8 - (L + P.right + 8),
        Trunc(0.5 * (B - T)) - 11);
  Place(m_fields[kDistanceToTurn].GetSafeHwnd(), L + 8, T + P.bottom + 4, Trunc(0.5 * (R - L)) - 8,
        B - 4 - (T + P.bottom + 4));
  const LONG timeX = R - Trunc(0.5 * (R - L));
  Place(m_fields[kTimeToTurn].GetSafeHwnd(), timeX, T + P.bottom + 4, R - 8 - timeX, B - 4 - (T + P.bottom + 4));
}

// Finds the shown picture by comparing handles, so no separate index has to be kept in step. A
// null bitmap never matches, which leaves -1 for an empty control or a picture that failed to
// load.
int32_t CTurnByTurnDlg::PictureIndex() const {
  if (!m_picture.GetSafeHwnd()) return -1;
  const HBITMAP current = m_picture.GetBitmap();
  for (size_t i = 0; i < m_bitmaps.size(); ++i)
    if (current && m_bitmaps[i] == current) return static_cast<int32_t>(i);
  return -1;
}

void CTurnByTurnDlg::SetPicture(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_bitmaps.size()) || !m_picture.GetSafeHwnd()) return;
  // Skipping an unchanged picture avoids a new layout at each GPS update.
  if (PictureIndex() == index) return;
  m_picture.SetBitmap(m_bitmaps[static_cast<size_t>(index)]);
  // A static control may resize itself to a new bitmap, so the block is laid out again to restore
  // the picture's place.
  LayoutNextTurn(m_nextTurnBlock);
}

// Without a report window the last unit stays in use. The unit system and its text are set
// together, so numbers and unit labels come from the same setting.
void CTurnByTurnDlg::ReadUnit() {
  if (!m_pReport || !m_pReport->GetSafeHwnd()) return;
  m_nUnitSystem = m_pReport->Display().unit_system;
  m_unit = TurnUnitText(m_nUnitSystem);
}

// distance and time are what remains of the current entry. A distance of -1.0 means off the route,
// and a time of -1 means no time is known, in which case the three time texts keep their values.
void CTurnByTurnDlg::Update(const CRouteLine* route, int32_t legIndex, int32_t entry, double distance, LONG time) {
  if (!route) return;
  // Has to come before the distance texts, which are formatted with m_nUnitSystem.
  ReadUnit();
  const CRouteLeg* leg = route->GetLeg(legIndex);
  const CItinEntry* step = leg ? leg->GetItin(entry) : nullptr;
  if (!step) return;
  m_name = NextTurnName(*route, legIndex, entry);
  const bool offRoute = distance == -1.0;
  const bool timed = time != -1;
  const CString offText = ReportString(IDS_OFF_ROUTE);
  if (m_pReport) {
    m_distanceToTurn = offRoute ? offText : TurnDistanceText(distance, m_nUnitSystem);
    if (timed) m_timeToTurn = TurnTimeText::Of(time);
  }
  if (timed) {
    // The route's total counts the current entry in full, so the part already driven is taken off:
    // with 300 in total, 60 for the entry and 20 left, 300 + (20 - 60) = 260. The sum is made in
    // 64 bits.
    m_timeToFinish = TurnTimeText::Of(int64_t{route->TimeToNextStop(legIndex, entry)} + (int64_t{time} - step->m_nTime));
    // The stop fields sum the current leg only: what is left of this entry plus all entries after
    // it, hence entry + 1.
    m_timeToStop = TurnTimeText::Of(int64_t{time} + TimeToLegEnd(*route, legIndex, entry + 1));
  }
  if (offRoute) {
    m_distanceToFinish = offText;
    m_distanceToStop = offText;
  } else {
    // Same correction as for the time: 12.0 in total, an entry of 2.0 and 0.5 left give 12.0 - 1.5
    // = 10.5.
    m_distanceToFinish =
        TurnDistanceText(route->DistanceToNextStop(legIndex, entry) - (step->m_fDistance - distance), m_nUnitSystem);
    m_distanceToStop = TurnDistanceText(distance + DistanceToLegEnd(*route, legIndex, entry + 1), m_nUnitSystem);
  }
  // On the last entry there is no following bearing to compare with, so the picture stays as it
  // is.
  if (const CItinEntry* next = leg->GetItin(entry + 1)) SetPicture(DirectionPicture(*step, *next));
  Refresh();
}

// Empties a field and prepares it for appended text. full returns the font size found on entry,
// which callers need to scale the unit and to restore the size afterwards.
void CTurnByTurnDlg::BeginField(CRichStaticX& f, SHORT& full, bool coloured) {
  full = f.GetFontSize();
  f.SetPrepareText("");
  if (coloured) {
    const COLORREF c = m_colors.colours[kText];
    f.SetTextColor(static_cast<SHORT>(GetRValue(c)), static_cast<SHORT>(GetGValue(c)), static_cast<SHORT>(GetBValue(c)));
  }
  f.SetPrepareFlag(1);
  f.SetFontName("Arial");
  f.SetBackColor(255, 255, 223);
  if (f.IsEmpty() == 0) f.Clear();
  f.SetFontSize(full);
}

void CTurnByTurnDlg::RefreshDistance(CRichStaticX& f, const CString& text) {
  SHORT full = 0;
  BeginField(f, full, false);
  f.AppendText(text);
  // The text itself is the marker: Update stores this same string, so an off-route text built in
  // another way would get a unit.
  if (text == ReportString(IDS_OFF_ROUTE)) return;  // no unit after "Off Route"
  // The unit is drawn at half size, for example 12 after a number at 24.
  f.SetFontSize(static_cast<SHORT>(full / 2));
  f.AppendText(m_unit);
  f.SetFontSize(full);  // the field keeps its full size for the next refresh
}

// Each number is joined with the text that follows it, so the separators come from the
// TurnTimeText and not from here.
void CTurnByTurnDlg::RefreshTime(CRichStaticX& f, const TurnTimeText& t) {
  SHORT full = 0;
  BeginField(f, full, false);
  f.AppendText(t.hours + t.first);
  f.AppendText(t.minutes + t.second);
  f.AppendText(t.seconds + t.suffix);
}

void CTurnByTurnDlg::Refresh() {
  if (!GetSafeHwnd() || !m_fields[kNextTurnName].GetSafeHwnd() || !m_button.GetSafeHwnd()) return;
  ReadUnit();
  SHORT full = 0;
  CRichStaticX& name = m_fields[kNextTurnName];
  BeginField(name, full, true);
  name.AppendText(m_name);
  RefreshDistance(m_fields[kDistanceToTurn], m_distanceToTurn);
  RefreshTime(m_fields[kTimeToTurn], m_timeToTurn);
  RefreshDistance(m_fields[kDistanceToStop], m_distanceToStop);
  RefreshTime(m_fields[kTimeToStop], m_timeToStop);
  RefreshDistance(m_fields[kDistanceToFinish], m_distanceToFinish);
  RefreshTime(m_fields[kTimeToFinish], m_timeToFinish);
  if (m_picture.GetSafeHwnd()) m_picture.Invalidate(TRUE);
}

// The colours are copied, so the caller's record need not live on. Before the window exists only
// the copy is made.
void CTurnByTurnDlg::CopyColors(const DlgColorSet& record) {
  for (int slot = 0; slot < kColourSlots; ++slot) m_colors.SetColour(slot, record.colours[slot]);
  if (!GetSafeHwnd()) return;
  // The enumeration reaches children only, so the dialog sends the message to itself, with 1
  // instead of 0 as the last argument.
  SendMessage(WMX_SETCOLORS, reinterpret_cast<WPARAM>(&m_colors), 1);
  EnumChildWindows(m_hWnd, SendColoursTo, reinterpret_cast<LPARAM>(&m_colors));
}

LRESULT CTurnByTurnDlg::WindowProc(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE: {
      // The base class handles the new size before the controls are moved.
      const LRESULT r = CDColorDlg::WindowProc(msg, w, l);
      Layout();
      return r;
    }
    case WM_MOUSEMOVE:
      if (m_pictureTip.GetSafeHwnd() && m_picture.GetSafeHwnd()) {
        const MSG* current = GetCurrentMessage();
        RECT pr{};
        m_picture.GetWindowRect(&pr);
        POINT pt = MousePoint(l);
        // GetWindowRect gives screen coordinates while the message carries client ones, so the
        // point is converted before the comparison.
        ClientToScreen(&pt);
        if (current && pt.x >= pr.left && pt.x < pr.right && pt.y >= pr.top && pt.y < pr.bottom) {
          MSG m = *current;
          m_pictureTip.RelayEvent(&m);
        }
      }
      break;
    case WM_COMMAND:
      if (LOWORD(w) == IDC_SHOW_DIRECTIONS && HIWORD(w) == BN_CLICKED) {
        if (m_pControl) m_pControl->ShowDirectionView();
        // The click is finished here; other commands still go to the base class.
        return 0;
      }
      break;
    default: break;
  }
  return CDColorDlg::WindowProc(msg, w, l);
}

}  // namespace pellastor
