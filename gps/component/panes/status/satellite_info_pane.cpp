// The Satellite Info view: dilution of precision, the satellites in view and the receiver's channels,
// refreshed every 5 s from IQuorvel_GPS_Advanced of receiver 1.
#include <gps/component/panes/status_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/pane_keys.h>
#include <gps/component/panes/settings_sub_dialog.h>

#include <plat/win/controls.h>
#include <plat/win/font.h>

#include <algorithm>
#include <cstdio>

namespace gps::component {

using namespace satellite_ids;

namespace {
// At most 32 entries, none for a negative count.
int Bounded(INT count) { return std::clamp(static_cast<int>(count), 0, kMaxSatelliteLines); }

void AddLine(HWND list, const std::string& line) {
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

// Turns drawing off while the list is refilled, so it does not flicker. Each call must be paired
// with EndList, or the list stays undrawn. The header is an ordinary first row.
void StartList(HWND list, const char* header) {
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  AddLine(list, header);
}

void EndList(HWND list) {
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not repaint what changed meanwhile, so the list is invalidated as
  // well.
  InvalidateRect(list, nullptr, TRUE);
}
}  // namespace

CSatelliteInfoPane::CSatelliteInfoPane(CGpsControl& owner) : CPaneDialogImpl(&owner), control_(owner) {
  // The fonts belong to the object and not to the window, since the status pane creates and
  // destroys this window at each view switch.
  regular_ = CreateFontA(-11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  bold_ = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

CSatelliteInfoPane::~CSatelliteInfoPane() {
  // The window goes first because its controls still use the two fonts.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  if (regular_) DeleteObject(regular_);
  if (bold_) DeleteObject(bold_);
}

void CSatelliteInfoPane::FocusSatellites() {
  if (HWND list = m_hWnd ? GetDlgItem(m_hWnd, kSatellites) : HWND{}) MoveToTabStop(list);
}

void CSatelliteInfoPane::FocusChannels() {
  if (HWND list = m_hWnd ? GetDlgItem(m_hWnd, kChannels) : HWND{}) MoveToTabStop(list);
}

bool CSatelliteInfoPane::OnHookMessage(MSG& msg) { return ForwardOwnChildKeys(*this, msg); }

// The status pane is the parent and answers this message by focusing its own last tab stop. The
// key counts as handled even without a parent.
bool CSatelliteInfoPane::TabOutToHost() {
  if (HWND parent = GetParent(m_hWnd)) SendMessageA(parent, WMX_FOCUS_LAST, kStatusSatelliteView, 0);
  return true;
}

void CSatelliteInfoPane::SetUp() {
  const int tab_stop = 15;
  for (int32_t id : {kSatellites, kChannels}) {
    HWND list = GetDlgItem(m_hWnd, id);
    SendMessageA(list, WM_SETFONT, regular_.to_u32(), TRUE);
    // With a count of 1 the list box repeats the one distance, so columns lie 15 dialog units
    // apart. The address of a local is enough, as the message is handled before the call returns.
    SendMessageA(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab_stop));
  }
  // The channel list stays disabled until Refresh sees a positive channel count.
  EnableWindow(GetDlgItem(m_hWnd, kChannels), FALSE);
  for (int32_t id : {kPdopLabel, kHdopLabel, kVdopLabel})
    SendMessageA(GetDlgItem(m_hWnd, id), WM_SETFONT, bold_.to_u32(), TRUE);
  if (!timer_) timer_ = SetTimer(m_hWnd, kStatusTimer, kSatelliteRefreshMs, nullptr);
  Refresh();
}

void CSatelliteInfoPane::Refresh() {
  if (!m_hWnd) return;
  HWND channels = GetDlgItem(m_hWnd, kChannels);
  // Restarted before the reader is fetched, so without a reader the channel list shows just its
  // header instead of old rows. The early return below must still call EndList.
  StartList(channels, "No.\tStat");
  IQuorvel_GPS_Advanced* gps = control_.AdvancedReader();
  if (!gps) {
    EndList(channels);
    return;
  }
  LONG gsv = 0;
  // The satellite list is rebuilt only when this flag reads 1; otherwise the rows of the last
  // rebuild stay in place.
  if (SUCCEEDED(gps->LastGSVmsg(1, &gsv)) && gsv == 1) {
    HWND satellites = GetDlgItem(m_hWnd, kSatellites);
    StartList(satellites, "No.\tElv\tAz\tdB");
    INT count = 0;
    if (FAILED(gps->SatCount(1, &count))) count = 0;
    for (int i = 0, n = Bounded(count); i < n; ++i) {
      INT prn = 0, elevation = 0, azimuth = 0, snr = 0;
      // An entry that cannot be read is skipped, and the ones after it are still listed.
      if (SUCCEEDED(gps->SatView(1, i, &prn, &elevation, &azimuth, &snr)))
        AddLine(satellites, SatelliteLine(prn, elevation, azimuth, snr));
    }
    EndList(satellites);
  }
  INT count = 0;
  if (FAILED(gps->ChanCount(1, &count))) count = 0;
  // The count is tested before it is bounded, so a failed or negative count enables nothing. A
  // later zero does not disable the controls again.
  if (count > 0) {
    EnableWindow(channels, TRUE);
    EnableWindow(GetDlgItem(m_hWnd, kAlmanac), TRUE);
  }
  for (int i = 0, n = Bounded(count); i < n; ++i) {
    INT prn = 0, status = 0;
    if (SUCCEEDED(gps->Channel(1, i, &prn, &status))) AddLine(channels, ChannelLine(prn, status));
  }
  EndList(channels);
  // Pairs each text control with the getter that fills it, so one loop serves the three values.
  const struct {
    int32_t id;
    HRESULT (IQuorvel_GPS_Advanced::*reader)(LONG, double*);
  } dops[] = {{kPdop, &IQuorvel_GPS_Advanced::Pdop}, {kHdop, &IQuorvel_GPS_Advanced::Hdop},
              {kVdop, &IQuorvel_GPS_Advanced::Vdop}};
  for (const auto& dop : dops) {
    double value = 0;
    // A failed read leaves the previous figure on screen.
    if (FAILED((gps->*dop.reader)(1, &value))) continue;
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    SetDlgItemTextA(m_hWnd, dop.id, text);
  }
}

BOOL CSatelliteInfoPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result,
                                              DWORD map_id) {
  if (map_id != 0) return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  const auto set_up = [this] { SetUp(); };
  const auto tick = [this] { Refresh(); };
  if (HandleSetUpAndTimer(*this, hwnd, msg, w, l, result, kStatusTimer, timer_ != 0, set_up, tick)) return TRUE;
  switch (msg) {
    case WM_DESTROY:
      if (timer_) KillTimer(m_hWnd, timer_);
      // Cleared so that SetUp starts a new timer when the window is created again.
      timer_ = 0;
      break;
    default:
      break;
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
