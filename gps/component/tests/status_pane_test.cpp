// The Status pane over the scripted fake component: the digits, the unit and bearing labels, the fix
// state and its clip, the view switch, the restored window procedures and the focus ring.
#include "status_pane_fixture.h"

#include <cmath>
#include <limits>

namespace gps::component::testing {
namespace {

using namespace status_ids;
using plat::testing::pump;

// Digits: a value is split once in tenths; noise below a millionth of a tenth costs nothing; values that
// are not finite or too large leave the displays.
TEST(StatusDigits, AValueSplitsIntoItsWholePartAndTenths) {
  const struct {
    double value;
    bool heading;
    std::optional<DigitPair> shown;
  } cases[] = {
      {12.3, false, DigitPair{12, 3}},
      {360.0, true, DigitPair{0, 0}},
      {359.99999999, true, DigitPair{0, 0}},
      {243.6, true, DigitPair{243, 6}},
      {247.1, true, DigitPair{247, 1}},
      {4.999999999999999, false, DigitPair{5, 0}},
      {0.05, false, DigitPair{0, 0}},
      {9.8156, false, DigitPair{9, 8}},
      {-1.5, false, DigitPair{-1, 5}},
      {std::nan(""), false, std::nullopt},
      {1e300, false, std::nullopt},
      {1e300, true, std::nullopt},
      {std::numeric_limits<double>::infinity(), true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::optional<DigitPair> got = SplitTenths(c.value, c.heading);
    ASSERT_EQ(got.has_value(), c.shown.has_value());
    if (!got) continue;
    EXPECT_EQ(got->whole, c.shown->whole);
    EXPECT_EQ(got->tenths, c.shown->tenths);
  }
}

// The digits of the pane follow the readers at each refresh; a value that cannot be shown keeps them.
TEST_F(StatusPaneTest, TheDigitsFollowTheReadersAndKeepWhatCannotBeShown) {
  fake_->latitude = 42.5;
  fake_->longitude = -71.25;
  fake_->speed = 12.3;
  fake_->heading = 247.1;
  show_status();
  EXPECT_EQ(digit_values(), (std::array<int32_t, 4>{12, 3, 247, 1})) << "the refresh at set-up";
  EXPECT_EQ(status().compass().heading(), 247);
  fake_->speed = std::nan("");
  fake_->heading = 1e300;
  tick();
  EXPECT_EQ(digit_values(), (std::array<int32_t, 4>{12, 3, 247, 1}));
  fake_->speed = 4.999999999999999;
  fake_->heading = 360.0;
  tick();
  EXPECT_EQ(digit_values(), (std::array<int32_t, 4>{5, 0, 0, 0}));
  EXPECT_EQ(status().compass().heading(), 0);
}

// No position (latitude below -90 or longitude below -180): read-out, speed and heading stay.
TEST_F(StatusPaneTest, NoPositionChangesNothing) {
  fake_->latitude = 42.5;
  fake_->longitude = -71.25;
  fake_->elevation = 12;
  fake_->speed = 1.5;
  fake_->heading = 90;
  show_status();
  const auto digits = digit_values();
  std::array<std::string, 6> rows;
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = status().Readout().row(i);
  for (auto [lat, lon] : {std::pair{-91.0, 10.0}, std::pair{10.0, -181.0}, std::pair{std::nan(""), 0.0}}) {
    fake_->latitude = lat;
    fake_->longitude = lon;
    fake_->elevation = 99;
    fake_->speed = 7.5;
    fake_->heading = 180;
    tick();
    EXPECT_EQ(digit_values(), digits) << lat << "," << lon;
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(status().Readout().row(i), rows[i]) << i;
  }
  fake_->reader_result = E_FAIL;
  tick();
  EXPECT_EQ(digit_values(), digits) << "readers that answer nothing";
}

// The speed is shown in the control's unit system's velocity unit and the elevation in the read-out's
// unit, converted from the units the readers answer in.
TEST_F(StatusPaneTest, SpeedAndElevationAreConvertedIntoTheUnitsTheyAreShownIn) {
  const struct {
    SHORT manager;
    int32_t system;
    const char* label;
    int32_t whole, tenths;
    const char* elevation;
  } cases[] = {
      {0, 0, "km/h", 6, 0, "100.00 meters"},  {0, 1, "mph", 3, 7, "328.08 feet"},
      {0, 2, "kn", 3, 2, "100.00 meters"},    {0, 3, "kn", 3, 2, "100.00 feet"},
      {1, 0, "km/h", 9, 8, "30.48 meters"},   {1, 1, "mph", 6, 0, "100.00 feet"},
      {1, 2, "kn", 5, 3, "30.48 meters"},     {1, 3, "kn", 5, 3, "100.00 feet"},
      {2, 0, "km/h", 11, 2, "100.00 meters"}, {2, 1, "mph", 7, 0, "328.08 feet"},
      {2, 2, "kn", 6, 0, "100.00 meters"},    {2, 3, "kn", 6, 0, "100.00 feet"},
  };
  fake_->latitude = 42.5;
  fake_->longitude = -71.25;
  fake_->speed = 6.0955;
  fake_->elevation = 100;
  show_status();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.manager) + " x " + std::to_string(c.system));
    fake_->units = c.manager;
    send(3, c.system);
    tick();
    EXPECT_EQ(status_text(kSpeedUnit), c.label);
    EXPECT_EQ(digit_values()[0], c.whole);
    EXPECT_EQ(digit_values()[1], c.tenths);
    EXPECT_EQ(status().Readout().row(5), c.elevation);
  }
}

// A bearing change reaches label 247 at the next refresh.
TEST_F(StatusPaneTest, ABearingChangeShowsAtTheNextRefresh) {
  show_status();
  EXPECT_EQ(status_text(kBearing), "T");
  send(7, 10042);
  EXPECT_EQ(status_text(kBearing), "T");
  tick();
  EXPECT_EQ(status_text(kBearing), "M");
}

// The fix state: each status plays its clip and names itself; -1 changes nothing; 1 -> 1 does not
// restart; stationary logging follows the record at each change.
TEST_F(StatusPaneTest, TheFixStateShowsItsClipAndText) {
  const struct {
    SHORT status;
    UINT clip;
    int repeat, from, to;
    const char* text;
  } cases[] = {
      {1, kClipAcquiring, -1, 0, 7, "Acquiring"}, {2, kClip2D, 1, 0, 0, "2-D"},
      {3, kClip3D, 1, 0, 0, "3-D"},               {4, kClip2D, 1, 0, 0, "2-D DGPS"},
      {5, kClip3D, 1, 0, 0, "3-D DGPS"},          {7, kClipNoGps, 1, 0, 0, "No GPS"},
      {-1, kClipNoGps, 1, 0, 0, "No GPS"},
  };
  fake_->fix_status = -1;
  show_status();
  EXPECT_EQ(status_text(kFixText), "No GPS Detected");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    fake_->fix_status = c.status;
    fake_->calls.clear();
    state_.EnableStationaryLogging = c.status % 2;
    tick();
    const plat::win::AnimationState clip = plat::win::GetAnimationState(status_item(kFixClip));
    EXPECT_EQ(clip.clip, c.clip);
    EXPECT_EQ(clip.repeat, c.repeat);
    EXPECT_EQ(clip.from, c.from);
    EXPECT_EQ(clip.to, c.to);
    EXPECT_EQ(status_text(kFixText), c.text);
    std::vector<std::string> smoothing;
    for (const std::string& call : fake_->calls)
      if (call.rfind("SetPosSmoothing", 0) == 0) smoothing.push_back(call);
    if (c.status == -1)
      EXPECT_EQ(smoothing, std::vector<std::string>{});
    else
      EXPECT_EQ(smoothing, std::vector<std::string>{c.status % 2 ? "SetPosSmoothing(1,1,1,0)" : "SetPosSmoothing(1,0,0,0)"});
  }
  // 1 -> 1: one play only.
  fake_->fix_status = 1;
  plat::testing::MessageSpy spy(status_item(kFixClip));
  tick();
  tick();
  EXPECT_EQ(spy.messages({ACM_PLAY}), std::vector<UINT>{ACM_PLAY});
}

// LastGSVmsg 1 invalidates the constellation at a refresh; 0 leaves it.
TEST_F(StatusPaneTest, TheConstellationIsRedrawnOnlyAfterANewSatelliteMessage) {
  show_status();
  HWND plot = status_item(kConstellation);
  for (LONG gsv : {0, 1}) {
    fake_->last_gsv = gsv;
    pump();
    clock_.advance(kStatusRefreshMs);
    plat::testing::MessageSpy spy(plot);
    pump();
    EXPECT_EQ(spy.messages({WM_PAINT}).size(), gsv == 1 ? 1u : 0u) << gsv;
  }
}

// The view switch hides and shows the twelve status controls, captions 262, writes the record and makes
// and destroys the Satellite Info window.
TEST_F(StatusPaneTest, TheViewSwitchSwapsStatusAndSatelliteInfo) {
  static constexpr int32_t kTwelve[] = {kSpeedFrame, kSpeedUnit,    kSpeedLabel,  kHeadingLabel,
                                        kBearing,    kSpeedWhole,   kHeadingWhole, kSpeedTenths,
                                        kDegree,     kHeadingTenths, kCompass,     kReadout};
  show_status();
  std::vector<int32_t> written;
  for (int round = 0; round < 2; ++round) {
    click_status(kSwitch);
    written.push_back(state_.SelectedStatusSubTab);
    const bool satellite = round == 0;
    EXPECT_EQ(status_text(kSwitch), satellite ? "Status Info" : "Satellite Info");
    for (int32_t id : kTwelve) EXPECT_EQ(IsWindowVisible(status_item(id)) != FALSE, !satellite) << id;
    EXPECT_EQ(satellite_window() != HWND{}, satellite);
    EXPECT_TRUE(IsWindowVisible(status_item(kConstellation)));
  }
  EXPECT_EQ(written, (std::vector<int32_t>{262, 0}));
}

// A record naming the Satellite Info view opens it at set-up; any other value is the status view.
TEST_F(StatusPaneTest, TheRecordedViewOpensAtSetUp) {
  show_status();
  for (int32_t recorded : {262, 5, 0}) {
    SCOPED_TRACE(recorded);
    control_->SelectTab(kTabSettings);
    state_.SelectedStatusSubTab = recorded;
    control_->SelectTab(kTabStatus);
    pump();
    EXPECT_EQ(status().view(), recorded == 262 ? 262 : 0);
    EXPECT_EQ(satellite_window() != HWND{}, recorded == 262);
  }
}

// WM_DESTROY takes the seven display objects off their windows and stops the timer.
TEST_F(StatusPaneTest, DestroyRestoresTheSubclassedWindows) {
  show_status();
  HWND windows[7] = {status_item(kSpeedWhole),   status_item(kSpeedTenths), status_item(kHeadingWhole),
                     status_item(kHeadingTenths), status_item(kCompass),     status_item(kReadout),
                     status_item(kConstellation)};
  const plat::Window* objects[7] = {&status().digits(0), &status().digits(1), &status().digits(2),
                                    &status().digits(3), &status().compass(), &status().Readout(),
                                    &status().constellation()};
  for (int i = 0; i < 7; ++i) ASSERT_NE(plat::FindObjectEntry(windows[i], objects[i]), WNDPROC{}) << i;
  WNDPROC top[7];
  for (int i = 0; i < 7; ++i) top[i] = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(windows[i], GWLP_WNDPROC));
  SendMessageA(status_window(), WM_DESTROY, 0, 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(plat::FindObjectEntry(windows[i], objects[i]), WNDPROC{}) << i;
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(windows[i], GWLP_WNDPROC)), top[i]) << i;
  }
  EXPECT_EQ(status().timer(), 0u);
}

// The focus ring through tab button 204, 271, 273, 262 and out of the control, and back.
TEST_F(StatusPaneTest, TheFocusRingRunsThroughBothViews) {
  fake_->channels = {{3, 1}};
  show_status();
  HWND tab204 = GetDlgItem(control_->m_hWnd, kTabAverage);
  // Status view: 262 is the only stop.
  SetFocus(status_item(kSwitch));
  plat::testing::key(VK_TAB, plat::testing::kShift);
  pump();
  EXPECT_EQ(GetFocus(), tab204);
  SetFocus(status_item(kSwitch));
  box_->focus_moves.clear();
  plat::testing::key(VK_TAB);
  pump();
  EXPECT_EQ(box_->focus_moves, std::vector<std::string>{"MoveFocus(0, 0)"});
  // Satellite Info view.
  click_status(kSwitch);
  const struct {
    HWND from;
    uint32_t modifiers;
    HWND to;
  } ring[] = {
      {satellite_item(satellite_ids::kSatellites), 0, satellite_item(satellite_ids::kChannels)},
      {satellite_item(satellite_ids::kChannels), 0, status_item(kSwitch)},
      {status_item(kSwitch), plat::testing::kShift, satellite_item(satellite_ids::kChannels)},
      {satellite_item(satellite_ids::kChannels), plat::testing::kShift, satellite_item(satellite_ids::kSatellites)},
      {satellite_item(satellite_ids::kSatellites), plat::testing::kShift, tab204},
  };
  for (const auto& step : ring) {
    SetFocus(step.from);
    plat::testing::key(VK_TAB, step.modifiers);
    pump();
    EXPECT_EQ(GetFocus(), step.to) << GetDlgCtrlID(step.from) << (step.modifiers ? " Shift+Tab" : " Tab");
  }
  EXPECT_TRUE(status().FocusFirst());
  EXPECT_EQ(GetFocus(), satellite_item(satellite_ids::kSatellites)) << "the control's focus into the pane";
}

}  // namespace
}  // namespace gps::component::testing
