// CGpsStatusPane: the GPS control's Status tab (dialog 214). While the receiver runs it shows speed and
// heading as bitmap digits, a compass, the position read-out, the satellite constellation and the fix
// state as text with an animation; button 262 swaps this view for the Satellite Info view (dialog 225,
// CSatelliteInfoPane), a modeless child of the pane. A 1 s timer (id 2) refreshes the values.
//
// Decisions where the behaviour was left open or unsound:
//  - Digits: a value v >= 0 is split once in tenths, t = floor(v * 10 + 1e-6), whole t / 10, tenths
//    t mod 10 (a heading takes t mod 3600, so 360 and values a hair below it show 0/0); the value is still
//    truncated, but binary noise below a millionth of a tenth no longer costs a tenth. A negative value
//    keeps the plain arithmetic (whole truncated, tenths (whole - v) * 10 truncated). A value that is not
//    finite or too large for a 32-bit display leaves both displays as they were.
//  - Units: the readers answer in the receiver manager's units (GetUnits: 0 km/h and metres, 1 mph and
//    feet, 2 knots and metres; elevations in feet too while the control's unit system is 3); the pane
//    converts the speed into the default velocity unit of the control's unit system and the elevation
//    into the read-out's unit (metres for systems 0 and 2, feet for 1 and 3) with the engine's factors.
//    The unit label 245 and the bearing label 247 are set at set-up and again at every refresh.
//  - A reader that fails leaves what it would have set; a missing interface skips its calls.
//  - A SelectedStatusSubTab other than 0 and 262 is taken as 0.
//  - The fix clip plays from libgps.so's module: status 1 repeats (-1) from frame 0 to the last; any other
//    plays once from 0 to 0, leaving the still picture; 1 -> 1 does not restart it.
//  - Shift+Tab on 262 while Satellite Info is shown goes to that view's last enabled, visible Tab-order
//    control (273, or 271 while the channel list is disabled); otherwise to the control's last tab
//    button. Tab on 262 hands the focus to the host.
#pragma once

#include <gps/component/control/gps_panes.h>
#include <gps/component/widgets/compass.h>
#include <gps/component/widgets/digit_display.h>
#include <gps/component/widgets/position_readout.h>
#include <gps/component/widgets/satellite_plot.h>

#include <toolkit/pane_dialog_impl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace gps::component {

// Controls of dialog 214.
namespace status_ids {
inline constexpr int32_t kSpeedFrame = 244, kSpeedLabel = 243, kSpeedUnit = 245, kSpeedWhole = 242,
                         kSpeedTenths = 249, kHeadingLabel = 246, kBearing = 247, kHeadingWhole = 248,
                         kHeadingTenths = 250, kDegree = 251, kCompass = 256, kReadout = 257,
                         kConstellation = 258, kFixFrame = 259, kFixText = 260, kFixClip = 261,
                         kSwitch = kStatusSatelliteView;
}  // namespace status_ids
// Controls of dialog 225.
namespace satellite_ids {
inline constexpr int32_t kDopGroup = 263, kPdopLabel = 264, kHdopLabel = 265, kVdopLabel = 266, kPdop = 267,
                         kHdop = 268, kVdop = 269, kSatGroup = 270, kSatellites = 271, kAlmanac = 272,
                         kChannels = 273;
}  // namespace satellite_ids

inline constexpr UINT kSatelliteInfoDialog = 225;
// The fix clips: acquiring (8 frames), 2-D, 3-D and no GPS (4 frames each); frame 0 the still picture.
inline constexpr UINT kClipAcquiring = 220, kClip2D = 221, kClip3D = 222, kClipNoGps = 223;
inline constexpr UINT_PTR kStatusTimer = 2;
inline constexpr UINT kStatusRefreshMs = 1000, kSatelliteRefreshMs = 5000;
// Tooltip strings of ours: base + control id - 200 (262 -> 3962).
inline constexpr UINT kStrStatusTipBase = 3900;
// Satellite and channel loops stop at this many entries.
inline constexpr int kMaxSatelliteLines = 32;

// A value split into its whole part and tenths as the digit displays show it.
struct DigitPair {
  int32_t whole = 0;
  int32_t tenths = 0;
};
// The split of the decisions above; `heading` wraps at 360 degrees. Empty when v is not finite or the
// whole part does not fit a 32-bit display value.
std::optional<DigitPair> SplitTenths(double v, bool heading);
// A speed in reader unit `from` (0 km/h, 1 mph, 2 knots) in unit `to` (same codes); an unknown code on
// either side counts as km/h.
double ConvertSpeed(double speed, int from, int to);
// The fix clip and the text of 260 for a status.
struct FixLook {
  UINT clip;
  const char* text;
};
FixLook FixLookOf(int status);
// The satellite line "%d\t%d\t%d\t%d" and the channel line "%d\t" with the four letters N, E, T, D of
// status bits 1, 2, 4, 8 ("-" for a clear bit).
std::string SatelliteLine(int prn, int elevation, int azimuth, int snr);
std::string ChannelLine(int prn, int status);

class CSatelliteInfoPane final : public toolkit::CPaneDialogImpl<CSatelliteInfoPane> {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 0> kToolTipRows{};
  static constexpr std::array<toolkit::PaneTabStopEntry, 2> kTabStopRows{{
      {satellite_ids::kSatellites, 1, 0},
      {satellite_ids::kChannels, 1, 0},
  }};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};

  explicit CSatelliteInfoPane(CGpsControl& owner);
  ~CSatelliteInfoPane() override;

  void FocusSatellites();
  void FocusChannels();
  void Refresh();
  UINT_PTR timer() const { return timer_; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool OnHookMessage(MSG& msg) override;
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  // Tab past the last control: WMX_FOCUS_LAST (262) to the Status pane.
  bool TabOutToHost() override;

 private:
  void SetUp();

  CGpsControl& control_;
  HFONT regular_{};
  HFONT bold_{};
  UINT_PTR timer_ = 0;
};

class CGpsStatusPane final : public toolkit::CPaneDialogImpl<CGpsStatusPane>, public StatusPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 4> kToolTipRows{{
      {status_ids::kSwitch, kStrStatusTipBase + 62, nullptr, toolkit::kToolTipStringResource, 0},
      {status_ids::kCompass, kStrStatusTipBase + 56, nullptr, toolkit::kToolTipStringResource, 0},
      {status_ids::kReadout, kStrStatusTipBase + 57, nullptr, toolkit::kToolTipStringResource, 0},
      {status_ids::kConstellation, kStrStatusTipBase + 58, nullptr, toolkit::kToolTipStringResource, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 1> kTabStopRows{{{status_ids::kSwitch, 1, 0}}};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};

  explicit CGpsStatusPane(CGpsControl& owner);
  ~CGpsStatusPane() override;

  // ---- GpsPane ----
  toolkit::CPaneDialog& Dialog() override { return *this; }
  bool FocusFirst() override;
  bool FocusLast() override;
  // ---- StatusPaneOps ----
  void ShowView(int32_t view) override;
  CGpsPositionReadout& Readout() override { return readout_; }

  // ---- Window ----
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool OnHookMessage(MSG& msg) override;
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  bool TabOutBackward() override;

  int32_t view() const { return view_; }
  int last_status() const { return last_status_; }
  UINT_PTR timer() const { return timer_; }
  CSatelliteInfoPane& satellite_pane() { return satellite_; }
  const DigitDisplay& digits(int index) const { return digits_[static_cast<size_t>(index)]; }
  const SkyPlotWnd& compass() const { return compass_; }
  const CSatelliteSkyPlot& constellation() const { return constellation_; }
  // One refresh, as at a timer tick (nothing while no timer runs).
  void Refresh();
  // Registers dialogs 214 and 225, the fix clips and the tooltip strings once per process.
  static void RegisterResources();

 private:
  void SetUp();
  void SetLabels();
  void ShowValues();
  void ShowFix();
  // The unit the readers answer in: 0 km/h, 1 mph, 2 knots (0 when unknown).
  int ReaderUnits() const;

  CGpsControl& control_;
  std::array<DigitDisplay, 4> digits_;  // speed whole, speed tenths, heading whole, heading tenths
  SkyPlotWnd compass_;
  CGpsPositionReadout readout_;
  CSatelliteSkyPlot constellation_;
  CSatelliteInfoPane satellite_;
  HFONT bold_{};
  UINT_PTR timer_ = 0;
  int last_status_ = 99;
  int32_t view_ = kStatusMainView;
};

}  // namespace gps::component
