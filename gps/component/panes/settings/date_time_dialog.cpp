/*
 * Edits the date, time, zone and DST fields of ControlState, either typed by hand or refreshed
 * every second from the system clock. SetState moves the fields into the controls, and
 * WriteCurrent moves them back for both Done and GetState. The Hold fields keep the set that
 * OnCancel returns to; Done renews them once DateTimeProblem has passed the text. timer_ is
 * non-zero while the clock refresh runs, and WM_DESTROY stops it and stores the controls a last
 * time.
 */
#include <gps/component/panes/date_time_dialog.h>

#include <gps/component/panes/held_time.h>

#include <plat/sys/systime.h>
#include <gps/component/panes/settings_pane.h>

#include <plat/win/menu.h>

#include <cstring>

namespace gps::component {

using namespace date_time_ids;

namespace {
constexpr toolkit::TabStopEntry kTabOrder[] = {{kUseCurrent, 1, 0}, {kZone, 1, 0}, {kDst, 1, 0}, {kDate, 1, 0},
                                               {kTime, 1, 0},       {kDone, 1, 0}, {kCancel, 1, 0}};

void CopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  // At most size - 1 characters are copied into the zeroed field, so it always ends in a zero: a
  // field of 10 takes 9 characters of a longer text.
  std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}
std::string FieldText(const char* field, size_t size) {
  // The scan is bounded by size, so a field without a closing zero is still read within its
  // limits.
  size_t n = 0;
  while (n < size && field[n]) ++n;
  return std::string(field, n);
}
// The text of an edit, at most 19 characters.
std::string EditText(HWND dialog, int32_t id) {
  char buffer[20] = "";
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}
constexpr toolkit::PaneToolTipEntry kTips[] = {
    {kUseCurrent, kStrDateTimeTipUseCurrent, nullptr, toolkit::kToolTipStringResource, 0},
    {kZone, kStrDateTimeTipZone, nullptr, toolkit::kToolTipStringResource, 0},
    {kDst, kStrDateTimeTipDst, nullptr, toolkit::kToolTipStringResource, 0},
    {kDate, kStrDateTimeTipDate, nullptr, toolkit::kToolTipStringResource, 0},
    {kTime, kStrDateTimeTipTime, nullptr, toolkit::kToolTipStringResource, 0},
};
}  // namespace

// Returns the message to show, or an empty string when date and time are accepted. The date is
// checked first, then the year range, then the time, so only the first problem is reported.
std::string DateTimeProblem(const char* date, const char* time, bool use_current) {
  const std::array<int32_t, 3> d = ReadHeldParts(date, '/');
  const int32_t year = WidenHeldYear(d[2]);
  // The parts are month, day and year. The month is tested before DaysInMonth is called, so that
  // call only gets months 1 to 12.
  const bool date_ok = d[2] != -1 && year >= 100 && year <= 9999 && d[0] >= 1 && d[0] <= 12 && d[1] >= 1 &&
                       d[1] <= plat::DaysInMonth(year, d[0]);
  if (!date_ok) return "Invalid date";
  const int32_t tail = d[2] % 100;
  // Last digits 98, 99 and 00 to 79 pass, while 80 to 97 are refused: 2024 gives 24 and passes,
  // 1985 gives 85 and fails.
  if (!(tail >= 98 || tail < 80))
    return use_current ? "The entered year is no longer valid for this GPS receiver.\r\nPlease check your system time."
                       : "The entered year is no longer valid for this GPS receiver.";
  if (!ReadHeldDateTime(date, time, nullptr)) return "Invalid time";
  return {};
}

DateTimeDialog::DateTimeDialog(CGpsControl& control) : CSettingsSubDialog(control, 217, kTabOrder, kTips) {}

void DateTimeDialog::OnInit() {
  if (ControlState* s = state()) SetState(*s);
  if (HWND first = GetDlgItem(m_hWnd, kUseCurrent)) ::SetFocus(first);
}

void DateTimeDialog::SetState(ControlState& s) {
  if (!open()) return;
  CheckDlgButton(m_hWnd, kUseCurrent, s.UseCurrentSystemDateTime ? BST_CHECKED : BST_UNCHECKED);
  if (s.UseCurrentSystemDateTime) {
    // SetState can run again while the window is open, so a running timer is kept and not started
    // twice.
    if (!timer_) timer_ = SetTimer(m_hWnd, kDateTimeClockTimer, 1000, nullptr);
  } else if (timer_) {
    KillTimer(m_hWnd, timer_);
    timer_ = 0;
  }
  HWND zones = GetDlgItem(m_hWnd, kZone);
  // The list is emptied first so that repeated calls don't add the zones again. It must be filled
  // before either branch below selects a row, and the row index is the value kept in Zone.
  SendMessageA(zones, CB_RESETCONTENT, 0, 0);
  for (const ZoneRow& row : ZoneTable()) SendMessageA(zones, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.name));
  if (!s.UseCurrentSystemDateTime) {
    SendMessageA(zones, CB_SETCURSEL, s.Zone >= 0 && s.Zone < kZoneCount ? static_cast<WPARAM>(s.Zone) : WPARAM(-1), 0);
    SetDlgItemTextA(m_hWnd, kDate, FieldText(s.Date, sizeof s.Date).c_str());
    SetDlgItemTextA(m_hWnd, kTime, FieldText(s.Time, sizeof s.Time).c_str());
  } else {
    FillFromClock();
  }
  CheckDlgButton(m_hWnd, kDst, s.DST ? BST_CHECKED : BST_UNCHECKED);
  EnableFields();
}

void DateTimeDialog::WriteCurrent(ControlState& s, bool keep_zone) {
  s.UseCurrentSystemDateTime = IsDlgButtonChecked(m_hWnd, kUseCurrent) == BST_CHECKED ? 1 : 0;
  const auto zone = static_cast<int32_t>(SendDlgItemMessageA(m_hWnd, kZone, CB_GETCURSEL, 0, 0));
  // With no zone selected, GetState keeps the stored one, while Done stores -1.
  if (zone >= 0 || !keep_zone) s.Zone = zone < 0 ? -1 : zone;
  s.DST = IsDlgButtonChecked(m_hWnd, kDst) == BST_CHECKED ? 1 : 0;
  CopyField(s.Date, sizeof s.Date, EditText(m_hWnd, kDate));
  CopyField(s.Time, sizeof s.Time, EditText(m_hWnd, kTime));
}

void DateTimeDialog::GetState(ControlState& s) {
  if (open()) WriteCurrent(s, true);
}

bool DateTimeDialog::Done() {
  ControlState* s = state();
  if (!open() || !s) return false;
  const bool use_current = IsDlgButtonChecked(m_hWnd, kUseCurrent) == BST_CHECKED;
  const std::string problem =
      DateTimeProblem(EditText(m_hWnd, kDate).c_str(), EditText(m_hWnd, kTime).c_str(), use_current);
  // Nothing is written to the state until the text has passed, so a refused entry leaves the
  // window open and both sets of fields untouched.
  if (!problem.empty()) {
    ShowError(problem.c_str(), static_cast<LONG>(MB_ICONERROR));
    return false;
  }
  WriteCurrent(*s, false);
  s->HoldUseCurrentSystemDateTime = s->UseCurrentSystemDateTime;
  s->HoldZone = s->Zone;
  s->HoldDST = s->DST;
  // This copies by the size of HoldDate and OnCancel by the size of Date, so the two fields must
  // stay equally long; the same goes for the time.
  std::memcpy(s->HoldDate, s->Date, sizeof s->HoldDate);
  std::memcpy(s->HoldTime, s->Time, sizeof s->HoldTime);
  NotifyPane(true);  // closes this window
  return true;
}

void DateTimeDialog::OnCancel() {
  ControlState* s = state();
  if (!s) return;
  s->UseCurrentSystemDateTime = s->HoldUseCurrentSystemDateTime;
  s->Zone = s->HoldZone;
  s->DST = s->HoldDST;
  std::memcpy(s->Date, s->HoldDate, sizeof s->Date);
  std::memcpy(s->Time, s->HoldTime, sizeof s->Time);
  // The controls must be reset too, because GetState reads them on WM_DESTROY and would otherwise
  // store the abandoned edits.
  SetState(*s);
}

void DateTimeDialog::FillFromClock() {
  char date[16] = {}, time[16] = {};
  // _strdate writes month/day/year, such as 05/04/24, the order DateTimeProblem expects. Both
  // calls need room for eight characters and a closing zero.
  _strdate(date);
  _strtime(time);
  SetDlgItemTextA(m_hWnd, kDate, date);
  SetDlgItemTextA(m_hWnd, kTime, time);
  const int32_t row = ZoneRowForMinutesWest(plat::StandardOffsetMinutesWest());
  // An offset that matches no row clears the selection. The DST box isn't touched here.
  SendDlgItemMessageA(m_hWnd, kZone, CB_SETCURSEL, row >= 0 ? static_cast<WPARAM>(row) : WPARAM(-1), 0);
}

void DateTimeDialog::EnableFields() {
  const bool manual = IsDlgButtonChecked(m_hWnd, kUseCurrent) != BST_CHECKED;
  for (int32_t id : {kZoneLabel, kZone, kDst, kDateLabel, kDate, kTimeLabel, kTime})
    EnableWindow(GetDlgItem(m_hWnd, id), manual);
}

bool DateTimeDialog::OnCommand(int32_t id, int32_t code) {
  if (id != kUseCurrent || code != BN_CLICKED) return false;
  if (IsDlgButtonChecked(m_hWnd, kUseCurrent) == BST_CHECKED) {
    if (timer_) KillTimer(m_hWnd, timer_);
    timer_ = SetTimer(m_hWnd, kDateTimeClockTimer, 1000, nullptr);
    FillFromClock();
  } else if (timer_) {
    KillTimer(m_hWnd, timer_);
    timer_ = 0;
  }
  EnableFields();
  return true;
}

BOOL DateTimeDialog::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (map_id == 0) {
    // Testing timer_ drops a tick that was already queued when the timer was killed.
    if (msg == WM_TIMER && w == kDateTimeClockTimer && timer_) {
      FillFromClock();
      result = 0;
      return TRUE;
    }
    if (msg == WM_DESTROY) {
      if (timer_) KillTimer(m_hWnd, timer_);
      timer_ = 0;
      // WM_DESTROY reaches the dialog before its children are destroyed, so the controls can still
      // be read here.
      if (ControlState* s = state()) GetState(*s);
    }
  }
  return CSettingsSubDialog::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

bool DateTimeDialog::KeepDefaultEditColors(HWND child) {
  const int id = GetDlgCtrlID(child);
  return id == kZone || id == kDate || id == kTime;
}

}  // namespace gps::component
