/*
 * Runs the Radar pane's dialog: it loads the shared ControlState into the child controls, lays
 * them out, and turns clicks, edits and notifications into state changes or messages to the
 * component. ProcessWindowMessage is the entry; it offers commands to OnCommand and notifications
 * to OnNotify, and leaves what they don't claim to the base. OnInitDialog sets initialised_ last,
 * so repeat-time edits caused by the setup itself are ignored. UpdateControls derives what is
 * enabled from the state and the list, then ends in ShowRunningControls, which swaps the idle and
 * progress sets by running_. OnDestroy saves the radius and resets the flags.
 */
#include <lumera/component/lumera_component.h>
#include <lumera/control/lumera_control.h>
#include <lumera/panes/radar_pane.h>
#include <lumera/panes/result_list_pane.h>
#include <lumera/resources/find_resources.h>

#include <plat/sys/module.h>
#include <plat/text/format.h>
#include <plat/win/controls.h>
#include <plat/win/icon.h>
#include <wendle/richtext.h>

#include <algorithm>
#include <cmath>

#include "pane_colours.h"
#include "radar_pane_ids.h"

namespace lumera {

using namespace radar_ids;

namespace {

struct Size {
  int cx = 0;
  int cy = 0;
};

int HalfUp(double v) { return std::max(0, static_cast<int>(std::floor(v + 0.5))); }

}  // namespace

CRadarPane::CRadarPane(CLumeraControl* control) : CPaneDialogImpl(control), control_(control) {
  RegisterFindControlResources();
  icons_.Create(plat::win::LoadResourceIcon(plat::this_module(), 115, 11, 12, false));
}

CRadarPane::~CRadarPane() {
  // The window has to go while this class still exists, because its WM_DESTROY runs OnDestroy,
  // which saves the radius and uses members such as icons_.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
}

ControlState* CRadarPane::state() const { return control_ ? control_->state() : nullptr; }
// Asked again after calls that leave the pane, since the window can be destroyed while they run.
bool CRadarPane::Alive() const { return m_hWnd && IsWindow(m_hWnd); }
HWND CRadarPane::Item(int32_t id) const { return m_hWnd ? GetDlgItem(m_hWnd, id) : HWND{}; }

// Without a control the message is dropped and result stays as the caller set it.
void CRadarPane::Send(LONG code, const VARIANT* p1, VARIANT* result) {
  if (control_) control_->SendComponentMessage(code, p1, nullptr, nullptr, nullptr, nullptr, nullptr, result);
}

// ---- Operations of the control ----

void CRadarPane::SaveState() {
  ControlState* s = state();
  if (!Alive() || !control_ || !control_->GetFramework() || !control_->component() || !s ||
      !s->pstrRadarRadiusDistance)
    return;
  // GetDlgItemTextA writes at most kRadiusCapacity - 1 characters and a terminator, so longer text
  // is cut.
  char buffer[kRadiusCapacity] = {};
  GetDlgItemTextA(m_hWnd, kRadius, buffer, kRadiusCapacity);
  *s->pstrRadarRadiusDistance = CString(buffer);
}

void CRadarPane::UpdateControls() {
  const ControlState* s = state();
  if (!Alive() || !s) return;
  const bool enabled = s->m_bDisableAll == 0;
  // Everything first gets the same state and the lines below then narrow it. When the pane is
  // disabled the early return keeps those narrower rules from enabling a control again.
  for (int32_t id : kAllControls) EnableWindow(Item(id), enabled);
  ShowCategoryControl();
  if (!enabled) return;
  EnableWindow(Item(kSearch), s->SelectedFilterBits != 0);
  const int rows = static_cast<int>(SendMessageA(Item(kList), LVM_GETITEMCOUNT, 0, 0));
  for (int32_t id : {kList, kInfo, kDirections}) EnableWindow(Item(id), rows > 0);
  const int selected = static_cast<int>(SendMessageA(Item(kList), LVM_GETSELECTEDCOUNT, 0, 0));
  EnableWindow(Item(kRecenter), selected == 1);
  EnableWindow(Item(kInsertStop),
               selected == 1 && s->pstrActiveRouteName && !s->pstrActiveRouteName->IsEmpty());
  // This comes last because a running search must override the rules above and disable the
  // idle-only controls again.
  ShowRunningControls();
}

// ---- Pane base ----

void CRadarPane::ApplyColours() {
  panes_detail::ApplyListColours(Item(kCategoryList), appearance_);
  panes_detail::ApplyListColours(Item(kList), appearance_);
  panes_detail::ApplyRichEditColour(Item(kText), appearance_);
  panes_detail::ApplyRichEditColour(Item(kProgressText), appearance_);
}

bool CRadarPane::UseControlColorForStatic(HWND child) { return child && GetDlgCtrlID(child) == kCategoryBox; }

bool CRadarPane::KeepDefaultEditColors(HWND child) {
  const int id = child ? GetDlgCtrlID(child) : 0;
  return id == kRadius || id == kRepeat;
}

bool CRadarPane::OnEnter() {
  RunSearch();
  return true;
}

// ---- Control sets ----

void CRadarPane::ShowRunningControls() {
  const ControlState* s = state();
  if (!Alive()) return;
  // A missing state counts as enabled for the plain controls, while Search and the repeat fields
  // further down also need the state itself.
  const bool enabled = !(s && s->m_bDisableAll);
  if (running_) {
    for (int32_t id : {kText, kInfo, kDirections}) ShowWindow(Item(id), SW_HIDE);
    for (int32_t id : {kCurrent, kProgressText, kHint, kPercent, kProgress, kInterrupt}) ShowWindow(Item(id), SW_SHOW);
    for (int32_t id : kIdleOnly) EnableWindow(Item(id), FALSE);
    return;
  }
  for (int32_t id : {kCurrent, kProgressText, kHint, kPercent, kProgress, kInterrupt}) ShowWindow(Item(id), SW_HIDE);
  for (int32_t id : {kText, kInfo, kDirections}) ShowWindow(Item(id), SW_SHOW);
  for (int32_t id : {kCategoryBox, kRadiusUpDown, kRadius, kRepeatCheck, kUnit, kAreaLabel, kSearchFor})
    EnableWindow(Item(id), enabled);
  EnableWindow(Item(kSearch), enabled && s && s->SelectedFilterBits != 0);
  const bool timer = enabled && s && s->RadarTimerEnabled != 0;
  // The interval can be edited only while the repeat timer is switched on.
  for (int32_t id : {kRepeatUpDown, kRepeat, kMinutes}) EnableWindow(Item(id), timer);
}

void CRadarPane::SetDefaultButton(int32_t id) {
  if (!Alive() || id == default_button_) return;
  const int32_t old = default_button_;
  default_button_ = id;
  SendMessageA(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(id), 0);
  // The old and the new default button are both repainted, since the change affects how each of
  // them is drawn.
  for (int32_t button : {old, id})
    if (const HWND b = Item(button)) InvalidateRect(b, nullptr, FALSE);
}

// ---- Layout ----

void CRadarPane::Layout() {
  if (!Alive()) return;
  RECT client{};
  GetClientRect(m_hWnd, &client);
  const int L = client.left, T = client.top, R = client.right, B = client.bottom;
  // A missing control counts as 0 by 0, so its neighbours close up and the arithmetic needs no
  // special case.
  auto size_of = [this](int32_t id) {
    const HWND h = Item(id);
    if (!h) return Size{};
    const RECT r = ChildRectIn(m_hWnd, h);
    return Size{r.right - r.left, r.bottom - r.top};
  };
  // In a narrow pane the computed widths and heights can fall below zero; they are cut to 0 here,
  // so the callers needn't check.
  auto place = [this](int32_t id, int left, int top, int width, int height) {
    if (const HWND h = Item(id))
      SetWindowPos(h, HWND{}, left, top, std::max(width, 0), std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
  };

  // Left column: the category row, the repeat row, the search row.
  const Size label = size_of(kSearchFor), box = size_of(kCategoryBox);
  place(kSearchFor, L, T, label.cx, label.cy);
  place(kCategoryBox, L + label.cx + 1, T, L + kLeftColumn - (L + label.cx + 1), box.cy);
  const int row2 = T + box.cy + 13;
  const int row2_height = Item(kRepeat) ? size_of(kRepeat).cy : 21;
  int x = L;
  // Placed from left to right, with x as the running edge and one extra pixel before kRepeat and
  // kMinutes. The edit and its up-down share one height so that they line up.
  for (int32_t id : {kRepeatCheck, kRepeat, kRepeatUpDown, kMinutes}) {
    const Size s = size_of(id);
    if (id == kRepeat || id == kMinutes) ++x;
    place(id, x, row2, s.cx, id == kRepeatCheck || id == kMinutes ? s.cy : row2_height);
    x += s.cx;
  }
  const Size search = size_of(kSearch);
  // The row sits 2 pixels above the bottom edge but never lower than 90: a bottom of 80 gives 78,
  // and one of 120 gives 90.
  const int row3_bottom = std::min(B - 2, 90);
  const int row3_top = row3_bottom - search.cy;
  // Placed from right to left, taking off the gap and then the width each time. With a Search
  // button 50 wide, kUnit ends 53 pixels left of this starting edge.
  int right = L + kLeftColumn - 1;
  const std::pair<int32_t, int> row3[] = {{kSearch, 0}, {kUnit, 3}, {kRadiusUpDown, 3}, {kRadius, 1}, {kAreaLabel, 1}};
  for (const auto& [id, gap] : row3) {
    right -= gap;
    const int width = size_of(id).cx;
    place(id, right - width, row3_top, width, search.cy);
    right -= width;
  }

  // The results column (40 %) and the information column (60 %).
  const int w = R - L - kLeftColumn;
  // For a remaining width of 333, the shares are 133.2 and 199.8, rounded to 133 and 200, which
  // add up to 333 again. A pane narrower than the left column gives 0 for both.
  const int list_share = HalfUp(w * 0.4), info_share = HalfUp(w * 0.6);
  const int x0 = L + 192, x1 = x0 + list_share;
  // The two buttons split the list's width with a small gap at the middle: for x0 = 192 and x1 =
  // 392 the middle is 292, Recenter covers 192 to 291 and Insert Stop 293 to 392.
  const int middle = (x0 + x1) / 2;
  const Size recenter = size_of(kRecenter), insert = size_of(kInsertStop);
  place(kRecenter, x0, B - 2 - recenter.cy, middle - 1 - x0, recenter.cy);
  place(kInsertStop, middle + 1, B - 2 - insert.cy, x1 - middle - 1, insert.cy);
  const Size info = size_of(kInfo), directions = size_of(kDirections);
  const int x2 = x1 + 3, m = x2 + info_share / 2;
  place(kInfo, x2 + 15, B - 3 - info.cy, m - 1 - (x2 + 15), info.cy);
  place(kDirections, m + 1, B - 3 - directions.cy, R - m - 1, directions.cy);
  // The list and the text end 2 pixels above the tallest of these buttons, so neither overlaps the
  // button row.
  const int list_bottom = std::min({B - 2 - recenter.cy, B - 2 - insert.cy, B - 3 - directions.cy}) - 2;
  place(kList, x0, T, x1 - x0, list_bottom - T);
  // The single column is 22 pixels narrower than the list: a list 200 wide gets a column of 178.
  SendMessageA(Item(kList), LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(static_cast<WORD>(std::max(x1 - x0 - 22, 0)), 0));
  place(kText, x2, T, R - x2, list_bottom - T);

  // The progress set.
  const Size line1 = size_of(kProgressText), line2 = size_of(kHint), percent = size_of(kPercent),
             bar = size_of(kProgress), interrupt = size_of(kInterrupt), current = size_of(kCurrent);
  // These controls take the same area as kText; that works because ShowRunningControls shows one
  // set at a time.
  place(kProgressText, x2, T, R - x2, line1.cy);
  const int hint_top = T + line1.cy;
  place(kHint, x2, hint_top, R - x2, line2.cy);
  const int percent_top = hint_top + line2.cy;
  place(kPercent, R - percent.cx, percent_top, percent.cx, percent.cy);
  place(kProgress, x2, percent_top, R - percent.cx - x2, bar.cy);
  const int interrupt_top = percent_top + percent.cy + 4;
  const int interrupt_left = R - 2 - interrupt.cx;
  place(kInterrupt, interrupt_left, interrupt_top, interrupt.cx, interrupt.cy);
  place(kCurrent, x2, interrupt_top, interrupt_left - 3 - x2, current.cy);
  UpdateControls();
}

// ---- Messages ----

void CRadarPane::OnInitDialog() {
  ControlState* s = state();
  // SetDefaultButton returns early when the id is unchanged, so without this reset a dialog
  // created a second time wouldn't get its DM_SETDEFID.
  default_button_ = 0;
  SetDefaultButton(kSearch);
  if (s) RefreshRadiusControls();
  const HWND list = Item(kList);
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // Gives the header an id of its own, which OnNotify uses to tell its notifications from those of
  // the list.
  if (const HWND header = plat::FromParam<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0)))
    SetWindowLongPtrA(header, GWL_ID, kHeader);
  SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, plat::ToParam(icons_.handle()));
  SendMessageA(Item(kRepeatUpDown), UDM_SETRANGE32, 1, 60);
  const HWND bar = Item(kProgress);
  SendMessageA(bar, PBM_SETRANGE32, 0, 100);
  SendMessageA(bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(appearance_.colour(5)));
  SendMessageA(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(appearance_.colour(6)));
  if (s) {
    RefreshRadiusControls();
    // Whole minutes, rounded down: 150000 ms shows as 2. Writing the text raises EN_CHANGE, but
    // initialised_ is still false, so the rounded value isn't stored back over the timer setting.
    const int32_t minutes = s->RadarTimerMS / 60000;
    SetDlgItemTextA(m_hWnd, kRepeat, plat::format("%d", minutes).c_str());
    SendMessageA(Item(kRepeatUpDown), UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(minutes), 0));
    CheckDlgButton(m_hWnd, kInfo, s->RadarInfoMode == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kDirections, s->RadarInfoMode == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kRepeatCheck, s->RadarTimerEnabled ? BST_CHECKED : BST_UNCHECKED);
  }
  FillCategories();
  LVCOLUMNA column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = 250;
  column.pszText = const_cast<char*>("Name");
  // The column must exist before FillResultsList, as a report view shows its rows through columns.
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  FillResultsList();
  initialised_ = true;
}

void CRadarPane::OnDestroy() {
  // A window gets WM_DESTROY before its children are destroyed, so the radius field can still be
  // read at this point.
  SaveState();
  // Cleared so that FillCategories fills the controls of a new window, which start out empty.
  categories_filled_ = false;
  initialised_ = false;
  // The rows hold raw destination addresses, so they are dropped together with the window.
  if (const HWND list = Item(kList)) SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  icons_.Empty();
}

bool CRadarPane::OnCommand(int32_t id, UINT code) {
  ControlState* s = state();
  if (id == kCategoryBox && code == CBN_SELCHANGE) {
    if (categories_filled_) RebuildRadarFilter();
    return true;
  }
  if (id == kRepeat && code == EN_CHANGE) {
    if (!initialised_) return true;
    char buffer[kRepeatCapacity + 1] = {};
    GetDlgItemTextA(m_hWnd, kRepeat, buffer, kRepeatCapacity + 1);
    const plat::ScanLong32 read = plat::scan_long32(buffer);
    // An emptied field has no digits and leaves the interval as it was, so the user can delete the
    // old number before typing a new one.
    if (read.any_digits) SetRepeatMinutes(read.value);
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kSearch:
      RunSearch();
      return true;
    case kInterrupt:
      return true;  // a running search's pump takes the click
    case kRecenter: {
      const std::vector<int> selected = SelectedItems();
      if (!selected.empty()) Recenter(selected.front());
      return true;
    }
    case kInsertStop:
      InsertStop();
      return true;
    case kInfo:
    case kDirections:
      if (s) s->RadarInfoMode = IsDlgButtonChecked(m_hWnd, kDirections) == BST_CHECKED ? 1 : 0;
      ShowDestinationInfo();
      return true;
    case kRepeatCheck: {
      const bool on = IsDlgButtonChecked(m_hWnd, kRepeatCheck) == BST_CHECKED;
      if (s) s->RadarTimerEnabled = on ? 1 : 0;
      for (int32_t child : {kRepeatUpDown, kRepeat, kMinutes}) EnableWindow(Item(child), on);
      // Sent for switching off as well as on, after RadarTimerEnabled has its new value.
      Send(LCMD_RADAR_START_TIMER);
      return true;
    }
    default:
      return false;
  }
}

bool CRadarPane::OnNotify(const NMHDR& header) {
  const auto from = static_cast<int32_t>(header.idFrom);
  if (from == kCategoryList && header.code == LVN_ITEMCHANGED) {
    // The cast is valid because LVN_ITEMCHANGED comes with an NMLISTVIEW, whose first member is
    // the NMHDR; the casts below rest on the same layout.
    OnCategoryChanged(reinterpret_cast<const NMLISTVIEW&>(header));
    return true;
  }
  if (from != kList && from != kHeader) return false;
  // These two header notifications are claimed without any action; others from the header go on to
  // the base.
  if (from == kHeader) return header.code == HDN_ITEMCHANGEDA || header.code == HDN_ITEMCLICKA;
  switch (header.code) {
    case LVN_ITEMCHANGED:
      OnDestinationChanged(reinterpret_cast<const NMLISTVIEW&>(header));
      return true;
    case NM_DBLCLK:
      // A double click on empty space reports row -1, which DestinationOfItem turns into null, so
      // Recenter does nothing.
      Recenter(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
      return true;
    case NM_RCLICK:
      return true;
    default:
      return false;
  }
}

BOOL CRadarPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (map_id == 0) {
    switch (msg) {
      case WM_INITDIALOG:
        // The base does its own setup first, and OnInitDialog then works on the prepared dialog.
        // Returning FALSE as the result tells Windows not to set the default focus, which keeps
        // the focus FillResultsList may have given the list.
        CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
        OnInitDialog();
        result = FALSE;
        return TRUE;
      case WM_DESTROY:
        OnDestroy();
        break;  // the base frees its window parts too
      case WM_SIZE:
        Layout();
        result = 0;
        return TRUE;
      case WM_VSCROLL:
        if (initialised_ && l && plat::FromParam<HWND>(l) == Item(kRepeatUpDown)) {
          // UDM_GETPOS returns the position in the low word and an error flag in the high word, so
          // only the low word is used: 0x0001000A is read as 10.
          SetRepeatMinutes(static_cast<SHORT>(LOWORD(static_cast<uint64_t>(SendMessageA(Item(kRepeatUpDown), UDM_GETPOS, 0, 0)))));
          result = 0;
          return TRUE;
        }
        break;
      case WM_COMMAND:
        // Only controls send a window handle in l; commands from menus and accelerators have 0
        // there and go to the base.
        if (l && OnCommand(LOWORD(w), HIWORD(w))) {
          result = 0;
          return TRUE;
        }
        break;
      case WM_NOTIFY:
        if (l && OnNotify(*reinterpret_cast<const NMHDR*>(l))) {
          result = 0;
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace lumera
