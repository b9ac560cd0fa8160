// The Settings pane's GPS options list (308): rows by the record's support flags, their checks, and the
// calls a changed check makes.
#include <gps/component/panes/settings_pane.h>

#include <gps/component/control/gps_control.h>

#include <plat/res/resources.h>
#include <plat/win/commctrl.h>

namespace gps::component {

using namespace settings_ids;

namespace {
// The option number is the row's identity: it is stored as the item's lParam and picked out by the
// switches below. The shown test decides whether the record gets the row at all, and the checked
// test reads its state. A new option needs a row here and a case in OnOptionChanged, plus one in
// ApplyOptionChecks if a refresh must re-apply it.
struct OptionRow {
  int32_t option;
  UINT text;
  bool (*shown)(const ControlState&);
  bool (*checked)(const ControlState&);
};
// Rows are listed in this order, not by option number. If the overview row is left out and
// auto-rotate is supported, option 1 sits at index 0. Option 2 is reversed: its row is checked
// when AutoDisableGPSPanning is 0.
constexpr OptionRow kOptionRows[] = {
    {5, kStrOptionOverview, [](const ControlState& s) { return s.AutoSplitMapSupport != 0; },
     [](const ControlState& s) { return s.AutoSplitMapMode == 2; }},
    {1, kStrOptionAutoRotate, [](const ControlState& s) { return s.AutoRotateSupport != 0; },
     [](const ControlState& s) { return s.AutoRotateMap != 0 && s.AutoRotateSupport != 0; }},
    {2, kStrOptionRecenter, [](const ControlState&) { return true; },
     [](const ControlState& s) { return s.AutoDisableGPSPanning == 0; }},
    {6, kStrOptionAutoLog, [](const ControlState&) { return true; },
     [](const ControlState& s) { return s.AutoLogging != 0; }},
    {4, kStrOptionAutoStart, [](const ControlState&) { return true; },
     [](const ControlState& s) { return s.AutoStart != 0; }},
    {0, kStrOptionAutoDetect, [](const ControlState&) { return true; },
     [](const ControlState& s) { return s.AutoDetectGPS != 0; }},
    {3, kStrOptionStationary, [](const ControlState& s) { return s.AveragingSupport != 0; },
     [](const ControlState& s) { return s.EnableStationaryLogging != 0 && s.AveragingSupport != 0; }},
};

// A list view keeps an item's state image index in bits 12 to 15.
constexpr UINT kCheckMask = 0xF000;
// Image 1 is the empty box and image 2 the ticked one, so off gives 0x1000 and on gives 0x2000.
UINT CheckBits(bool on) { return INDEXTOSTATEIMAGEMASK(on ? 2 : 1); }

// Rows that are not shown shift the indexes, so a row has to be found by its stored option number.
// Returns -1 for an option that is not listed.
int RowOfOption(HWND list, int32_t option) {
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    if (SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) && item.lParam == option) return i;
  }
  return -1;
}
}  // namespace

void CGpsSettingsPane::FillOptions() {
  HWND list = GetDlgItem(m_hWnd, kOptions);
  if (!list) return;
  // Inserting and checking rows sends LVN_ITEMCHANGED. While the flag is false OnOptionChanged
  // ignores it, so filling the list neither writes the record nor calls the GPS objects.
  list_ready_ = false;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  // A width of 0 means there is no column yet. The test keeps a second fill from adding another,
  // since deleting the items leaves the columns in place.
  if (SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0) == 0) {
    RECT client{};
    GetClientRect(list, &client);
    LVCOLUMNA column{};
    column.mask = LVCF_WIDTH;
    column.cx = client.right - client.left;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  }
  if (ControlState* s = state()) {
    int index = 0;
    for (const OptionRow& row : kOptionRows) {
      if (!row.shown(*s)) continue;
      char text[50] = {};
      LoadStringA(toolkit::ResourceModule(), row.text, text, static_cast<int>(sizeof text));
      LVITEMA item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      // Counts only the rows that are shown, so the item indexes have no gaps.
      item.iItem = index++;
      item.pszText = text;
      item.lParam = row.option;
      const int at = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
      // The check is set after the insert, because a list with LVS_EX_CHECKBOXES starts a new item
      // unchecked.
      LVITEMA check{};
      check.stateMask = LVIS_STATEIMAGEMASK;
      check.state = CheckBits(row.checked(*s));
      SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&check));
    }
    // Selecting the first row gives the keyboard a place to start in the list.
    if (index > 0) {
      LVITEMA select{};
      select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      select.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    }
  }
  list_ready_ = true;
}

void CGpsSettingsPane::SetOptionCheck(int32_t option, bool on) {
  HWND list = GetDlgItem(m_hWnd, kOptions);
  const int row = list ? RowOfOption(list, option) : -1;
  if (row < 0) return;
  LVITEMA check{};
  check.stateMask = LVIS_STATEIMAGEMASK;
  check.state = CheckBits(on);
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&check));
}

// The checks set again from the record, each re-applying its state.
void CGpsSettingsPane::ApplyOptionChecks() {
  ControlState* s = state();
  HWND list = m_hWnd ? GetDlgItem(m_hWnd, kOptions) : HWND{};
  if (!s || !list) return;
  // The old value is put back rather than true, so a call before FillOptions or after WM_DESTROY
  // does not switch the notifications on.
  const bool ready = list_ready_;
  list_ready_ = false;
  for (const OptionRow& row : kOptionRows)
    if (row.shown(*s)) SetOptionCheck(row.option, row.checked(*s));
  list_ready_ = ready;
  // The first pass ran with notifications off, so the GPS objects are told here. Options 4, 5 and
  // 6 fall to the default, so a refresh does not call ShowSplitMap.
  for (const OptionRow& row : kOptionRows) {
    if (!row.shown(*s) || RowOfOption(list, row.option) < 0) continue;
    switch (row.option) {
      case 0:
        UpdateButtons();
        break;
      case 1:
        if (IQuorvel_GPS_Display2* d = control_.display2())
          d->SetRotate(1, static_cast<SHORT>(s->AutoRotateMap && s->AutoRotateSupport ? 1 : 0));
        break;
      case 2:
        if (IQuorvel_GPS_Display2* d = control_.display2())
          d->SetAutoPanDisable(1, static_cast<SHORT>(s->AutoDisableGPSPanning));
        break;
      case 3: {
        // Both flags must be set, so a stored choice has no effect while averaging is unsupported.
        const LONG on = s->EnableStationaryLogging && s->AveragingSupport ? 1 : 0;
        if (IQuorvel_GPS_System* system = control_.system()) system->SetPosSmoothing(1, on, on, 0);
        break;
      }
      default:
        break;
    }
  }
}

void CGpsSettingsPane::OnOptionChanged(const NMLISTVIEW& change) {
  // Selecting or focusing a row also sends this notification, but leaves the check bits alike, so
  // the XOR gives 0 under the mask. A tick going from 0x1000 to 0x2000 gives 0x3000 and passes.
  if (!list_ready_ || !((change.uOldState ^ change.uNewState) & kCheckMask)) return;
  ControlState* s = state();
  HWND list = GetDlgItem(m_hWnd, kOptions);
  // An index of -1 stands for a change to all items at once, which has no single option to look
  // up.
  if (!s || !list || change.iItem < 0) return;
  LVITEMA item{};
  item.mask = LVIF_PARAM;
  item.iItem = change.iItem;
  if (!SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return;
  // 0x2000 shifted down by 12 is 2, the ticked image.
  const bool on = ((change.uNewState & kCheckMask) >> 12) == 2;
  switch (item.lParam) {
    case 5: {
      // The mode is 2 or 1, not 1 or 0, to match the row's checked test.
      s->AutoSplitMapMode = on ? 2 : 1;
      LONG tracking = 0;
      IQuorvel_GPS_Status* status = control_.status();
      // The split map is shown or hidden at once only while tracking; otherwise just the record
      // changes.
      if (status && SUCCEEDED(status->IsTracking(1, &tracking)) && tracking)
        control_.ShowSplitMap(s->AutoSplitMapMode == 2);
      break;
    }
    case 1:
      s->AutoRotateMap = on ? 1 : 0;
      if (IQuorvel_GPS_Display2* d = control_.display2()) d->SetRotate(1, static_cast<SHORT>(s->AutoRotateMap));
      break;
    case 2:
      // A ticked row stores 0, because the record field says that panning is disabled.
      s->AutoDisableGPSPanning = on ? 0 : 1;
      if (IQuorvel_GPS_Display2* d = control_.display2())
        d->SetAutoPanDisable(1, static_cast<SHORT>(s->AutoDisableGPSPanning));
      break;
    case 6:
      s->AutoLogging = on ? 1 : 0;
      break;
    case 4:
      s->AutoStart = on ? 1 : 0;
      break;
    case 0:
      s->AutoDetectGPS = on ? 1 : 0;
      // Auto-detect decides whether the sub-dialog buttons may be used, so they must follow the
      // change at once.
      UpdateButtons();
      break;
    case 3:
      s->EnableStationaryLogging = on ? 1 : 0;
      if (IQuorvel_GPS_System* system = control_.system()) system->SetPosSmoothing(1, on ? 1 : 0, on ? 1 : 0, 0);
      break;
    default:
      break;
  }
}

}  // namespace gps::component
