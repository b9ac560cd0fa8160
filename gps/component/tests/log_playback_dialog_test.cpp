// The tape-recorder controls hosted in a plain parent window: the button table and the messages to the
// parent, the enabling and lighting of the buttons, the REW and FFWD holds, the speed list and the keys.
#include "settings_pane_fixture.h"

#include <gps/component/panes/gps_log_pane.h>

#include <plat/testing/win_drawing.h>
#include <toolkit/dialog_base.h>

#include <set>

namespace gps::component::testing {
namespace {

using namespace playback_ids;
using plat::testing::pump;

struct Sent {
  UINT msg;
  WPARAM w;
  LPARAM l;
  bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  return out << "(" << s.msg << ", " << s.w << ", " << s.l << ")";
}

class PlaybackDialogTest : public SettingsPaneTest {
 protected:
  void SetUp() override {
    SettingsPaneTest::SetUp();
    CGpsLogPane::RegisterResources();
    dialog_ = std::make_unique<CLogPlaybackDialog>(*control_);
  }
  void TearDown() override {
    spy_.reset();
    dialog_.reset();
    SettingsPaneTest::TearDown();
  }
  // The control hosted (its framework is the focus service), the dialog in the top window.
  void open(bool log_available = false, bool recording_allowed = false) {
    host();
    dialog_->SetLogAvailable(log_available);
    dialog_->SetRecordingAllowed(recording_allowed);
    ASSERT_TRUE(dialog_->Create(top_, toolkit::ResourceModule(), kLogPlaybackDialog));
    SetWindowPos(dialog_->m_hWnd, HWND{}, 10, 150, 260, 60, SWP_NOZORDER | SWP_SHOWWINDOW);
    pump();
    spy_ = std::make_unique<plat::testing::MessageSpy>(top_);
  }
  HWND item(int id) { return GetDlgItem(dialog_->m_hWnd, id); }
  // What the parent received of WMX_LOG_COMMAND and WMX_FOCUS_LAST.
  std::vector<Sent> sent() {
    std::vector<Sent> out;
    for (const auto& e : spy_->entries())
      if (e.msg.message == WMX_LOG_COMMAND || e.msg.message == WMX_FOCUS_LAST)
        out.push_back({e.msg.message, e.msg.wParam, e.msg.lParam});
    spy_->clear();
    return out;
  }
  void press(int id) {
    plat::testing::click(item(id));
    pump();
  }
  std::unique_ptr<CLogPlaybackDialog> dialog_;
  std::unique_ptr<plat::testing::MessageSpy> spy_;
};

// Each button action: the new mode and sub-state, and the one message the parent receives.
TEST_F(PlaybackDialogTest, EachButtonSetsModeAndSubStateAndTellsTheParent) {
  open(true, true);
  const struct {
    const char* legend;
    int32_t start_mode, start_sub;
    int id;
    int32_t mode, sub;
  } cases[] = {
      {"click REC", kModeStopped, kSubNormal, kRec, 1, 10},
      {"click Stop while recording", kModeRecording, kSubNormal, kStop, 2, 10},
      {"click Pause while recording", kModeRecording, kSubNormal, kPause, 1, 3},
      {"click Pause while paused", kModeRecording, kSubPaused, kPause, 1, 10},
      {"click Play", kModeStopped, kSubNormal, kPlay, 6, 10},
      {"click Pause while playing", kModePlaying, kSubNormal, kPause, 6, 3},
      {"press and release REW", kModePlaying, kSubNormal, kRew, 6, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    dialog_->SetState(c.start_mode, c.start_sub);
    sent();
    press(c.id);
    EXPECT_EQ(dialog_->mode(), c.mode);
    EXPECT_EQ(dialog_->sub_state(), c.sub);
    if (c.id == kRew)
      EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_LOG_COMMAND, 6, 4}, {WMX_LOG_COMMAND, 6, 5}}));
    else
      EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_LOG_COMMAND, static_cast<WPARAM>(c.mode), c.sub}}));
  }
  // Stop gives the focus to the speed list.
  dialog_->SetState(kModePlaying, kSubNormal);
  press(kStop);
  EXPECT_EQ(GetFocus(), item(kSpeed));
}

// Pause twice while recording: back to 10 and unlit.
TEST_F(PlaybackDialogTest, PauseTwiceWhileRecordingUnlightsPause) {
  open(false, true);
  press(kRec);
  press(kPause);
  EXPECT_TRUE(dialog_->lit(kPause));
  press(kPause);
  EXPECT_EQ(dialog_->sub_state(), kSubNormal);
  EXPECT_FALSE(dialog_->lit(kPause));
  EXPECT_TRUE(dialog_->lit(kRec));
}

// The enabled and lit buttons by mode, log availability and recording permission.
TEST_F(PlaybackDialogTest, ButtonsAreEnabledAndLitByState) {
  open();
  static constexpr int kIds[] = {kRec, kStop, kPause, kRew, kPlay, kFfwd, kSpeed};
  const struct {
    int32_t mode, sub;
    bool log, allowed;
    const char* enabled;  // one letter per id of kIds: 1 enabled
    const char* lit;      // one letter per button
  } cases[] = {
      {1, 10, false, false, "1110000", "100000"}, {1, 3, true, true, "1110000", "101000"},
      {2, 10, false, false, "0000000", "000000"}, {2, 10, true, false, "0000101", "000000"},
      {2, 10, false, true, "1000000", "000000"},  {2, 10, true, true, "1000101", "000000"},
      {6, 10, false, false, "0111111", "000010"}, {6, 4, true, true, "0111111", "000110"},
      {6, 7, true, true, "0111111", "000011"},    {6, 3, true, true, "0111111", "001010"},
      {10, 10, true, true, "1000101", "000000"},  {10, 10, false, false, "0000000", "000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.sub) + " log " + std::to_string(c.log) +
                 " allowed " + std::to_string(c.allowed));
    dialog_->SetLogAvailable(c.log);
    dialog_->SetRecordingAllowed(c.allowed);
    dialog_->SetState(c.mode, c.sub);
    std::string enabled, lit;
    for (int id : kIds) enabled += IsWindowEnabled(item(id)) ? '1' : '0';
    for (int i = 0; i < 6; ++i) lit += dialog_->lit(kIds[i]) ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(lit, c.lit);
  }
  EXPECT_EQ(sent(), std::vector<Sent>{}) << "SetState tells the parent nothing";
}

// A lit button is drawn with its pressed picture, an unlit enabled one with its normal picture.
TEST_F(PlaybackDialogTest, LitButtonsAreDrawnWithTheirPressedPicture) {
  open(true, true);
  dialog_->SetState(kModePlaying, kSubNormal);
  pump();
  // The symbol colours that reached the button.
  auto inks = [&](int id) {
    std::set<COLORREF> out;
    for (const plat::win::DrawOp& op : plat::testing::draw_ops(item(id), "BitBlt"))
      for (COLORREF c : op.pixels)
        if (c == playback_bitmaps::kInk || c == playback_bitmaps::kPressedInk) out.insert(c);
    return out;
  };
  EXPECT_EQ(inks(kPlay), std::set<COLORREF>{playback_bitmaps::kPressedInk}) << "Play lit: the pressed picture";
  EXPECT_EQ(inks(kStop), std::set<COLORREF>{playback_bitmaps::kInk}) << "Stop enabled, unlit: the normal picture";
}

// REW pressed, moved off the button (5), released: nothing more.
TEST_F(PlaybackDialogTest, MovingOffAHeldButtonEndsTheHold) {
  open(true, false);
  dialog_->SetState(kModePlaying, kSubNormal);
  sent();
  RECT r{};
  GetWindowRect(item(kRew), &r);
  plat::testing::mouse_down(plat::testing::center_of(item(kRew)));
  pump();
  EXPECT_EQ(dialog_->sub_state(), kSubRewHeld);
  EXPECT_EQ(GetFocus(), item(kRew));
  plat::testing::mouse_move(POINT{r.right + 30, r.bottom + 30});
  pump();
  EXPECT_EQ(dialog_->sub_state(), kSubRewReleased);
  plat::testing::mouse_up(POINT{r.right + 30, r.bottom + 30});
  pump();
  EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_LOG_COMMAND, 6, 4}, {WMX_LOG_COMMAND, 6, 5}}));
  // A press and release on FFWD: 7, then 8.
  press(kFfwd);
  EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_LOG_COMMAND, 6, 7}, {WMX_LOG_COMMAND, 6, 8}}));
}

// The speed list: a choice sends (9, speed); SetSpeed with a multiplier not in the list keeps the
// selection and still notifies.
TEST_F(PlaybackDialogTest, SpeedChangesAreSentToTheParent) {
  open(true, false);
  plat::testing::choose_combo_item(item(kSpeed), 3);
  pump();
  EXPECT_EQ(dialog_->GetSpeed(), 10);
  EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_LOG_COMMAND, 9, 10}}));
  dialog_->SetSpeed(7);
  EXPECT_EQ(SendMessageA(item(kSpeed), CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(dialog_->GetSpeed(), 7);
  EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_LOG_COMMAND, 9, 7}}));
  dialog_->SetSpeed(25);
  EXPECT_EQ(SendMessageA(item(kSpeed), CB_GETCURSEL, 0, 0), 4);
}

// Shift+Tab on the first control: WMX_FOCUS_LAST (0, 0) to the parent; Tab on the last: the host.
TEST_F(PlaybackDialogTest, TabPastTheEndsLeavesTheDialog) {
  open(true, true);
  SetFocus(item(kRec));
  plat::testing::key(VK_TAB, plat::testing::kShift);
  pump();
  EXPECT_EQ(sent(), (std::vector<Sent>{{WMX_FOCUS_LAST, 0, 0}}));
  SetFocus(item(kRec));
  plat::testing::key(VK_TAB);
  pump();
  EXPECT_EQ(GetFocus(), item(kPlay)) << "the next enabled control";
  box_->focus_moves.clear();
  SetFocus(item(kSpeed));
  plat::testing::key(VK_TAB);
  pump();
  EXPECT_EQ(box_->focus_moves, std::vector<std::string>{"MoveFocus(0, 0)"});
}

}  // namespace
}  // namespace gps::component::testing
