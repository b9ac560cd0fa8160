// CGpsLogPane: the GPS control's GPS Log tab (dialog 227). It chooses, creates and deletes track logs
// (".gpl") in the log folder, shows how many readings a log holds and how far recording or playback has
// come, and carries the playback controls (dialog 226, CLogPlaybackDialog), whose commands it carries
// out through IQuorvel_GPS_Logging. A 1 s timer (id 2) follows the recorder and player and the folder
// watch refills the list when the folder changes.
//
// Decisions where the behaviour was left open or unsound (log names and paths: log_names.h):
//  - The pane keeps the file name beside each list entry; Delete removes the entry of the deleted file.
//  - RecordLog answering 0 (the log cannot be created): "Can't create " and the path, caption "Quorvel
//    GPS Error", the playback controls stopped and the pane idle. PlayLog of a named file answering 0:
//    the controls stopped and the pane idle, no message. Resuming (PlayLog with an empty name) is not
//    judged by its answer.
//  - REC while the logging interface already records (IsRecording) resumes a paused recording and
//    otherwise changes nothing: a recording the pane did not start is shown as it is.
//  - "When not playing or paused" reads "when not playing, or when paused": the second Pause of a
//    playback resumes it with PlayLog(0, path, 2).
//  - The log folder is made with MakeFolderPath; a failure shows "Can't create " and the path once per
//    set-log-folder call.
#pragma once

#include <gps/component/control/gps_panes.h>
#include <gps/component/panes/log_names.h>
#include <gps/component/panes/log_playback_dialog.h>
#include <gps/component/widgets/digit_display.h>

#include <plat/sys/fs.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>
#include <string>
#include <vector>

namespace gps::component {

namespace log_ids {
inline constexpr int32_t kFrame = 290, kLogLabel = 282, kLog = 283, kNew = 284, kDelete = 285,
                         kReadingsLabel = 286, kReadings = 287, kProgress = 288, kCounter = 289,
                         kPlaybackPlace = 291, kClearTrail = 223;
}  // namespace log_ids

inline constexpr UINT_PTR kLogTimer = 2;
inline constexpr UINT kLogTickMs = 1000;
inline constexpr char kDefaultLogFolder[] = "C:\\Quorvel Docs\\GPSLogs\\";
// Tooltip strings of ours: base + control id - 200 (283 -> 4183).
inline constexpr UINT kStrLogTipBase = 4100;

class CGpsLogPane final : public toolkit::CPaneDialogImpl<CGpsLogPane>, public GpsLogPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 4> kToolTipRows{{
      {log_ids::kLog, kStrLogTipBase + 83, nullptr, toolkit::kToolTipStringResource, 0},
      {log_ids::kNew, kStrLogTipBase + 84, nullptr, toolkit::kToolTipStringResource, 0},
      {log_ids::kDelete, kStrLogTipBase + 85, nullptr, toolkit::kToolTipStringResource, 0},
      {log_ids::kClearTrail, kStrLogTipBase + 23, nullptr, toolkit::kToolTipStringResource, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 4> kTabStopRows{{
      {log_ids::kLog, 1, 0}, {log_ids::kNew, 1, 0}, {log_ids::kDelete, 1, 0}, {log_ids::kClearTrail, 1, 0}}};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};

  explicit CGpsLogPane(CGpsControl& owner);
  ~CGpsLogPane() override;

  // ---- GpsPane ----
  toolkit::CPaneDialog& Dialog() override { return *this; }
  bool FocusFirst() override;
  bool FocusLast() override;
  // ---- GpsLogPaneOps ----
  void SetState(ControlState& state) override;
  void GetState(ControlState& state) override;
  void SetLogFolder(std::string path) override;
  void StopRecording() override;
  void LoggingEnded() override;
  void RecordingStartedAutomatically() override;

  // ---- Window ----
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool OnHookMessage(MSG& msg) override;
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  bool TabOutToHost() override;

  const std::string& folder() const { return folder_; }
  bool playing() const { return playing_; }
  bool recording() const { return recording_; }
  int activity() const { return activity_; }
  CLogPlaybackDialog& playback() { return playback_; }
  const DigitDisplay& counter() const { return counter_; }
  // The full path the text of 283 names (empty for an empty text).
  std::string FullPathOf(const std::string& text) const;
  // One tick, as at the timer (nothing while no timer runs).
  void Tick();
  // Registers dialogs 227 and 226, the playback button bitmaps and the tooltip strings once per process.
  static void RegisterResources();

 private:
  void SetUp();
  void Load();
  void Save();
  void Refill();
  void ShowReadings(const std::string& path);
  void UpdatePlayability();
  void EnableNameControls(bool on);
  void OnSelection();
  void NewLogName();
  void Delete();
  void OnCommand(WPARAM command, LPARAM sub_state);
  void Record(const std::string& path, LPARAM sub_state);
  void Play(const std::string& path, LPARAM sub_state);
  void ResumePaused();
  void ShowPosition(SHORT flag);
  void SetIdle();
  void SetCounter(int32_t value);
  std::string ComboText() const;
  bool ReceiverExists() const;
  bool AskYes(const std::string& text);
  void ShowError(const std::string& text);

  CGpsControl& control_;
  DigitDisplay counter_;
  std::string folder_ = kDefaultLogFolder;
  CLogPlaybackDialog playback_;
  UINT_PTR timer_ = 0;
  bool playing_ = false;
  bool recording_ = false;
  int activity_ = 0;
  LogFolderWatch watch_;
  std::vector<std::string> entries_;  // the list's entries, in the list's order
  std::vector<std::string> files_;    // the file name of each entry
};

}  // namespace gps::component
