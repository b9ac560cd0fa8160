// The Status pane's window: set-up, the 1 s refresh of the digits, compass, read-out, constellation and
// fix state, the view switch to Satellite Info and back, and the focus ring.
#include <gps/component/panes/status_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/pane_keys.h>
#include <gps/component/panes/settings_sub_dialog.h>
#include <gps/component/widgets/widget_resources.h>

#include <gps/engine/units.h>

#include <plat/sys/module.h>
#include <plat/win/controls.h>
#include <plat/win/font.h>
#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

namespace gps::component {

using namespace status_ids;

namespace {
// The controls hidden while Satellite Info is shown.
constexpr int32_t kMainViewControls[] = {kSpeedFrame, kSpeedUnit,  kSpeedLabel, kHeadingLabel,
                                         kBearing,    kSpeedWhole, kHeadingWhole, kSpeedTenths,
                                         kDegree,     kHeadingTenths, kCompass,   kReadout};
// The order matches digits_: speed at 0 and 1, heading at 2 and 3, the whole part at the even
// index and the tenths at the odd one. SetUp and ShowValues both rely on it.
constexpr int32_t kDigitIds[4] = {kSpeedWhole, kSpeedTenths, kHeadingWhole, kHeadingTenths};

bool FeetSystem(LONG units) { return units == 1 || units == 3; }
}  // namespace

CGpsStatusPane::CGpsStatusPane(CGpsControl& owner)
    : CPaneDialogImpl(&owner), control_(owner), satellite_(owner) {
  bold_ = CreateFontA(-11, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

CGpsStatusPane::~CGpsStatusPane() {
  // The window is destroyed before the font that its labels use.
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  if (bold_) DeleteObject(bold_);
}

// ---- Focus ----

bool CGpsStatusPane::FocusFirst() {
  if (!m_hWnd) return false;
  if (view_ == kStatusSatelliteView && satellite_.m_hWnd && IsWindow(satellite_.m_hWnd)) {
    satellite_.FocusSatellites();
    return true;
  }
  HWND button = GetDlgItem(m_hWnd, kSwitch);
  // Returns false when the switch button cannot take the focus, so the caller can look elsewhere.
  if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
  MoveToTabStop(button);
  return true;
}

bool CGpsStatusPane::FocusLast() { return FocusLastTabStop(*this); }

bool CGpsStatusPane::OnHookMessage(MSG& msg) { return ForwardOwnChildKeys(*this, msg); }

// Moving backward out of this pane first enters the Satellite Info view at its last tab stop, if
// that view is open. Otherwise the base class handles the step.
bool CGpsStatusPane::TabOutBackward() {
  if (view_ == kStatusSatelliteView && satellite_.m_hWnd && IsWindow(satellite_.m_hWnd))
    if (HWND last = satellite_.GetLastTabStop()) {
      satellite_.MoveToTabStop(last);
      return true;
    }
  return CPaneDialogImpl::TabOutBackward();
}

// ---- View switch ----

void CGpsStatusPane::ShowView(int32_t view) {
  // Any unknown value, for instance from the stored sub-tab, is treated as the main view.
  if (view != kStatusSatelliteView) view = kStatusMainView;
  if (view == view_ || !m_hWnd) return;
  if (view_ == kStatusMainView) {
    // These controls are only hidden, so the widgets attached to them keep their windows and
    // values.
    for (int32_t id : kMainViewControls) ShowWindow(GetDlgItem(m_hWnd, id), SW_HIDE);
  } else if (satellite_.m_hWnd && IsWindow(satellite_.m_hWnd)) {
    // Only the window goes; the satellite_ object stays for the next switch, and its WM_DESTROY
    // handling stops its timer.
    satellite_.DestroyWindow();
  }
  if (view == kStatusSatelliteView) {
    SetDlgItemTextA(m_hWnd, kSwitch, "Status Info");
    if (satellite_.Create(m_hWnd, toolkit::ResourceModule(), kSatelliteInfoDialog)) {
      // The Satellite Info view takes the place of the hidden controls, left of the constellation.
      RECT frame{};
      GetWindowRect(GetDlgItem(m_hWnd, kConstellation), &frame);
      POINT corner{frame.left, frame.top};
      ScreenToClient(m_hWnd, &corner);
      RECT client{};
      GetClientRect(m_hWnd, &client);
      // The width ends 2 pixels short of the constellation: with its left edge at 200 the view is
      // 198 wide. An edge at or left of 0 gives width 0.
      SetWindowPos(satellite_.m_hWnd, HWND{}, 0, 0, corner.x > 0 ? corner.x - 2 : 0, client.bottom,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
    }
  } else {
    SetDlgItemTextA(m_hWnd, kSwitch, "Satellite Info");
    for (int32_t id : kMainViewControls) ShowWindow(GetDlgItem(m_hWnd, id), SW_SHOW);
  }
  view_ = view;
  // Stored so that SetUp can bring the same view back when the pane's window is created again.
  if (ControlState* state = control_.state()) state->SelectedStatusSubTab = view;
}

// ---- Set-up and refresh ----

void CGpsStatusPane::SetLabels() {
  CString unit;
  WendleFormatUnit(GeoUnits_DefVelUnitFromSys(control_.unit_system()), 1, unit);
  SetDlgItemTextA(m_hWnd, kSpeedUnit, static_cast<const char*>(unit));
  SetDlgItemTextA(m_hWnd, kBearing, control_.bearing_type() == 10042 ? "M" : "T");
}

void CGpsStatusPane::SetUp() {
  for (int32_t id : {kSpeedLabel, kHeadingLabel})
    if (HWND label = GetDlgItem(m_hWnd, id)) SendMessageA(label, WM_SETFONT, bold_.to_u32(), TRUE);
  // Each widget is attached to its dialog control before it is configured; WM_DESTROY undoes the
  // attachment.
  for (size_t i = 0; i < digits_.size(); ++i) digits_[i].Attach(GetDlgItem(m_hWnd, kDigitIds[i]));
  compass_.Attach(GetDlgItem(m_hWnd, kCompass));
  readout_.Attach(GetDlgItem(m_hWnd, kReadout));
  constellation_.Attach(GetDlgItem(m_hWnd, kConstellation));
  for (size_t i = 0; i < digits_.size(); ++i) {
    // Even indexes are whole parts and get the large digit strip, odd ones are tenths and get the
    // small one.
    const bool whole = i % 2 == 0;
    digits_[i].SetAnchor(whole ? 12 : 6, false);
    digits_[i].SetBitmap(whole ? kDigitStripLarge : kDigitStripSmall, whole ? 3 : 1);
    digits_[i].SetValue(0, true);
  }
  const COLORREF field = appearance().colour(5), background = appearance().colour(6);
  compass_.SetDialColour(field);
  compass_.SetLabelBackground(background);
  compass_.SetHeading(0, true);
  readout_.SetCaptionColour(background);
  readout_.SetValueColour(field);
  readout_.SetUnitSystem(static_cast<int16_t>(control_.unit_system()));
  constellation_.SetBackground(field);
  constellation_.SetSource(&control_);
  SetLabels();
  // Must come before the Refresh call at the end, which returns at once while timer_ is zero.
  if (!timer_) timer_ = SetTimer(m_hWnd, kStatusTimer, kStatusRefreshMs, nullptr);
  // A new window starts with the main view's controls, so ShowView has work to do only when the
  // stored choice is Satellite Info.
  view_ = kStatusMainView;
  ShowView(control_.state() ? control_.state()->SelectedStatusSubTab : kStatusMainView);
  FocusFirst();
  Refresh();
}

// A missing status object, a failed call or a value outside 0 to 2 gives 0, the same fallback that
// ConvertSpeed uses.
int CGpsStatusPane::ReaderUnits() const {
  SHORT units = 0;
  if (IQuorvel_GPS_Status* status = control_.status(); !status || FAILED(status->GetUnits(&units))) return 0;
  return units >= 0 && units <= 2 ? units : 0;
}

void CGpsStatusPane::ShowValues() {
  IQuorvel_GPS_Status* status = control_.status();
  if (!status) return;
  double latitude = 0, longitude = 0;
  if (FAILED(status->Latitude(1, &latitude)) || FAILED(status->Longitude(1, &longitude))) return;
  // The comparisons are negated so that NaN is rejected too. A latitude of -999, for example,
  // returns here and leaves the read-out, digits and compass as they were.
  if (!(latitude >= -90) || !(longitude >= -180)) return;
  const int reader = ReaderUnits();
  const LONG system = control_.unit_system();
  double elevation = 0;
  std::optional<double> shown_elevation;
  if (SUCCEEDED(status->Elevation(1, &elevation))) {
    // The elevation counts as feet when the reader's units are 1 or the unit system is 3. At most
    // one conversion then applies: reader 0 with system 1 turns 100 metres into about 328 feet,
    // reader 1 with system 0 turns feet into metres, and reader 1 with system 1 changes nothing.
    const bool reader_feet = reader == 1 || system == 3;
    if (reader_feet && !FeetSystem(system)) elevation *= kMetresPerFoot;
    if (!reader_feet && FeetSystem(system)) elevation *= kFeetPerMetre;
    shown_elevation = elevation;
  }
  // A failed elevation read passes an empty optional, so the position is still updated.
  readout_.SetPosition(latitude, longitude, shown_elevation);
  double speed = 0;
  if (SUCCEEDED(status->Speed(1, &speed)))
    if (auto pair = SplitTenths(ConvertSpeed(speed, reader, GeoUnits_DefVelUnitFromSys(system)), false)) {
      digits_[0].SetValue(pair->whole, true);
      digits_[1].SetValue(pair->tenths, true);
    }
  double heading = 0;
  if (SUCCEEDED(status->Heading(1, &heading)))
    if (auto pair = SplitTenths(heading == 360.0 ? 0.0 : heading, true)) {
      digits_[2].SetValue(pair->whole, true);
      digits_[3].SetValue(pair->tenths, true);
      // The compass takes whole degrees only; the tenths appear just in the digits.
      compass_.SetHeading(pair->whole, true);
    }
}

void CGpsStatusPane::ShowFix() {
  IQuorvel_GPS_Advanced* advanced = control_.AdvancedReader();
  if (!advanced) return;
  SHORT status = -1;
  // An unchanged status returns here, so the clip is not reopened and restarted at every tick.
  if (FAILED(advanced->Status(1, &status)) || status == -1 || status == last_status_) return;
  if (IQuorvel_GPS_System* system = control_.system()) {
    // Sends the same smoothing choice as the settings pane does at start, again on each change of
    // fix status.
    const bool stationary = control_.state() && control_.state()->EnableStationaryLogging;
    system->SetPosSmoothing(1, stationary ? 1 : 0, stationary ? 1 : 0, 0);
  }
  const FixLook look = FixLookOf(status);
  HWND clip = GetDlgItem(m_hWnd, kFixClip);
  SendMessageA(clip, ACM_OPENA, plat::ToParam(plat::this_module()), static_cast<LPARAM>(look.clip));
  // While acquiring, the clip repeats without end, as -1 means loop and 0xFFFF means up to the
  // last frame. For other states the range 0 to 0 plays once and leaves the first frame as a still
  // picture.
  if (status == 1)
    SendMessageA(clip, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
  else
    SendMessageA(clip, ACM_PLAY, 1, MAKELPARAM(0, 0));
  SetDlgItemTextA(m_hWnd, kFixText, look.text);
  last_status_ = status;
}

void CGpsStatusPane::Refresh() {
  if (!timer_ || !m_hWnd) return;
  SetLabels();
  // The main view's controls are hidden while Satellite Info is open, so their values are not read
  // then.
  if (view_ != kStatusSatelliteView || !satellite_.m_hWnd) ShowValues();
  if (IQuorvel_GPS_Advanced* advanced = control_.AdvancedReader()) {
    LONG gsv = 0;
    // The constellation draws from the control set as its source, so a repaint is enough to bring
    // in new satellite data.
    if (SUCCEEDED(advanced->LastGSVmsg(1, &gsv)) && gsv == 1 && constellation_.m_hWnd)
      InvalidateRect(constellation_.m_hWnd, nullptr, TRUE);
  }
  ShowFix();
}

// ---- Messages ----

BOOL CGpsStatusPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (map_id != 0) return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  const auto set_up = [this] { SetUp(); };
  const auto tick = [this] { Refresh(); };
  if (HandleSetUpAndTimer(*this, hwnd, msg, w, l, result, kStatusTimer, timer_ != 0, set_up, tick)) return TRUE;
  switch (msg) {
    case WM_DESTROY:
      // The widgets are members that outlive the window and are attached again at the next SetUp.
      // Each is released only if its window is still registered to that very object.
      for (DigitDisplay& d : digits_)
        if (d.m_hWnd && plat::FindObjectEntry(d.m_hWnd, &d)) d.UnsubclassWindow();
      if (compass_.m_hWnd && plat::FindObjectEntry(compass_.m_hWnd, &compass_)) compass_.UnsubclassWindow();
      if (readout_.m_hWnd && plat::FindObjectEntry(readout_.m_hWnd, &readout_)) readout_.UnsubclassWindow();
      if (constellation_.m_hWnd && plat::FindObjectEntry(constellation_.m_hWnd, &constellation_))
        constellation_.UnsubclassWindow();
      if (timer_) KillTimer(m_hWnd, timer_);
      timer_ = 0;
      // 99 is none of the codes FixLookOf names, so the first status read for a new window is not
      // taken as unchanged and fills in the clip and text.
      last_status_ = 99;
      // Set directly and not through ShowView, which would overwrite the stored sub-tab with the
      // main view.
      view_ = kStatusMainView;
      break;
    case WM_COMMAND:
      if (LOWORD(w) == kSwitch && HIWORD(w) == BN_CLICKED) {
        ShowView(view_ == kStatusMainView ? kStatusSatelliteView : kStatusMainView);
        result = 0;
        return TRUE;
      }
      break;
    // Sent by the Satellite Info view when the focus leaves it for this pane.
    case WMX_FOCUS_LAST:
      FocusLast();
      result = 0;
      return TRUE;
    default:
      break;
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
