// CLogPlaybackDialog: the tape-recorder controls of the GPS Log pane (dialog 226): six bitmap buttons
// (REC, Stop, Pause, REW, Play, FFWD) and the playback speed list. It keeps the recorder and player state
// the buttons show (mode and sub-state), enables and lights the buttons by it, and reports every change
// to its parent with WMX_LOG_COMMAND (mode, sub-state), or (9, speed) after a speed change. It records
// and plays nothing itself: the GPS Log pane acts on the messages.
//
// Modes: 1 recording, 2 stopped, 6 playing, 10 none (the start). Sub-states: 10 normal, 3 paused, 4 REW
// held, 5 REW released, 7 FFWD held, 8 FFWD released.
//
// Decisions where the behaviour was left open or unsound:
//  - A pressed REW or FFWD holds the mouse capture until the release (the window layer's button does);
//    a mouse move whose point lies outside the held button ends the hold (4 -> 5, 7 -> 8), and the later
//    release sends nothing more.
//  - SetSpeed with a multiplier not in the list keeps the list's selection and still notifies.
//  - Updating the buttons gives the focus back only to a window that is still enabled and visible;
//    otherwise, when it was one of the dialog's controls, to the dialog's first enabled, visible Tab-order
//    control, or nowhere.
#pragma once

#include <toolkit/pane_dialog_impl.h>

#include <array>
#include <cstdint>

namespace gps::component {

class CGpsControl;

inline constexpr UINT kLogPlaybackDialog = 226;
inline constexpr UINT WMX_LOG_COMMAND = 1154;
inline constexpr WPARAM kLogCommandSpeed = 9;

namespace playback_ids {
inline constexpr int32_t kRec = 274, kStop = 275, kPause = 276, kRew = 277, kPlay = 278, kFfwd = 279,
                         kSpeedLabel = 280, kSpeed = 281;
}  // namespace playback_ids

inline constexpr int32_t kModeRecording = 1, kModeStopped = 2, kModePlaying = 6, kModeNone = 10;
inline constexpr int32_t kSubNormal = 10, kSubPaused = 3, kSubRewHeld = 4, kSubRewReleased = 5, kSubFfwdHeld = 7,
                         kSubFfwdReleased = 8;

// The button bitmaps (normal, pressed, disabled).
namespace playback_bitmaps {
inline constexpr int32_t kRecNormal = 231, kRecPressed = 229, kRecDisabled = 230;
inline constexpr int32_t kStopNormal = 235, kStopPressed = 234, kStopDisabled = 248;
inline constexpr int32_t kPauseNormal = 238, kPausePressed = 236, kPauseDisabled = 237;
inline constexpr int32_t kRewNormal = 241, kRewPressed = 239, kRewDisabled = 240;
inline constexpr int32_t kPlayNormal = 244, kPlayPressed = 242, kPlayDisabled = 243;
inline constexpr int32_t kFfwdNormal = 247, kFfwdPressed = 245, kFfwdDisabled = 246;
// The symbols' colours: normal, pressed (REC's disc apart).
inline constexpr COLORREF kInk = 0x000000, kPressedInk = 0x800000, kRecInk = 0x0000FF, kRecPressedInk = 0x000080;
}  // namespace playback_bitmaps

// Tooltip strings of ours: base + control id - 200 (274 -> 4074).
inline constexpr UINT kStrPlaybackTipBase = 4000;
// The speed list: labels and multipliers in list order.
inline constexpr std::array<int32_t, 6> kPlaybackSpeeds = {1, 2, 5, 10, 25, 50};

class CLogPlaybackDialog final : public toolkit::CPaneDialogImpl<CLogPlaybackDialog> {
 public:
  static constexpr uint32_t kLatch = toolkit::ODB_LATCH;
  static constexpr int32_t kWhite = 0xFFFFFF;
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 7> kOwnerDrawRows{{
      {7, playback_ids::kRec, 231, 229, 230, kWhite, 13, 13, kLatch, 0},
      {7, playback_ids::kStop, 235, 234, 248, kWhite, 12, 12, kLatch, 0},
      {7, playback_ids::kPause, 238, 236, 237, kWhite, 13, 13, kLatch, 0},
      {7, playback_ids::kRew, 241, 239, 240, kWhite, 20, 12, kLatch, 0},
      {7, playback_ids::kPlay, 244, 242, 243, kWhite, 10, 12, kLatch, 0},
      {7, playback_ids::kFfwd, 247, 245, 246, kWhite, 19, 12, kLatch, 0},
      {},
  }};
  static constexpr std::array<toolkit::PaneToolTipEntry, 7> kToolTipRows{{
      {playback_ids::kRec, kStrPlaybackTipBase + 74, nullptr, toolkit::kToolTipStringResource, 0},
      {playback_ids::kStop, kStrPlaybackTipBase + 75, nullptr, toolkit::kToolTipStringResource, 0},
      {playback_ids::kPause, kStrPlaybackTipBase + 76, nullptr, toolkit::kToolTipStringResource, 0},
      {playback_ids::kRew, kStrPlaybackTipBase + 77, nullptr, toolkit::kToolTipStringResource, 0},
      {playback_ids::kPlay, kStrPlaybackTipBase + 78, nullptr, toolkit::kToolTipStringResource, 0},
      {playback_ids::kFfwd, kStrPlaybackTipBase + 79, nullptr, toolkit::kToolTipStringResource, 0},
      {playback_ids::kSpeed, kStrPlaybackTipBase + 81, nullptr, toolkit::kToolTipStringResource, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 7> kTabStopRows{{
      {playback_ids::kRec, 1, 0},
      {playback_ids::kStop, 1, 0},
      {playback_ids::kPause, 1, 0},
      {playback_ids::kRew, 1, 0},
      {playback_ids::kPlay, 1, 0},
      {playback_ids::kFfwd, 1, 0},
      {playback_ids::kSpeed, 1, 0},
  }};

  explicit CLogPlaybackDialog(CGpsControl& owner);
  ~CLogPlaybackDialog() override;

  void SetLogAvailable(bool on) { log_available_ = on; }
  void SetRecordingAllowed(bool on) { recording_allowed_ = on; }
  void SetState(int32_t mode, int32_t sub_state);
  void SetRecording() { SetState(kModeRecording, kSubNormal); }
  void SetStopped() { SetState(kModeStopped, kSubNormal); }
  int32_t GetSpeed() const { return speed_; }
  void SetSpeed(int32_t multiplier);

  int32_t mode() const { return mode_; }
  int32_t sub_state() const { return sub_; }
  bool log_available() const { return log_available_; }
  bool recording_allowed() const { return recording_allowed_; }
  // Whether button `id` is lit.
  bool lit(int32_t id);

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool OnHookMessage(MSG& msg) override;
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  // Shift+Tab on the first control: WMX_FOCUS_LAST (0, 0) to the parent.
  bool TabOutBackward() override;

 private:
  void SetUp();
  void UpdateButtons();
  // Mode and sub-state changed by a button: update, then tell the parent.
  void Act(int32_t mode, int32_t sub_state);
  void Light(int32_t id, bool on);
  // The REW and FFWD mouse events (map 1); never consumes them.
  void OnHoldMouse(HWND button, UINT msg, LPARAM l);

  HFONT bold_{};
  int32_t mode_ = kModeNone;
  int32_t sub_ = kSubNormal;
  bool log_available_ = false;
  bool recording_allowed_ = false;
  int32_t speed_ = 1;
};

}  // namespace gps::component
