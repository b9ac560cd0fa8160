// The GPS Log pane's window: set-up, the list of logs and its watch, New and Delete, the commands of the
// playback controls, the tick, and the operations of the control.
#include <gps/component/panes/gps_log_pane.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/folder_maker.h>
#include <gps/component/panes/log_names.h>
#include <gps/component/panes/pane_keys.h>
#include <gps/component/panes/settings_sub_dialog.h>
#include <gps/component/widgets/widget_resources.h>

#include <plat/com/bstr.h>
#include <plat/win/controls.h>

#include <cstdio>
#include <cstring>

namespace gps::component {

using namespace log_ids;

namespace {
// Records and plays GPS logs of one folder: the user picks or names a log, the playback child
// dialog sends commands, and the logging interface does the work. Commands arrive as
// WMX_LOG_COMMAND and go through OnCommand to Record or Play, while a timer moves the counter and
// progress bar and refills the list when the folder changes. entries_ and files_ are parallel
// lists, display text and file name, and must change together. playing_ and recording_ tell the
// tick what to update and keep the name controls disabled. A valid receiver allows recording, and
// its absence allows playback.
constexpr char kErrorCaption[] = "Quorvel GPS Error";
constexpr char kWarningCaption[] = "Quorvel GPS Warning";
constexpr LONG kErrorStyle = 0x10, kYesNoWarningStyle = 0x34, kYes = 6;
constexpr size_t kLogFileField = 300;
constexpr int32_t kLogCounterDigits = 7;  // the reading counter: up to record 9,999,999

// True for an existing path that is not a folder. An empty path, a missing file and a failed query
// all answer false.
bool IsFile(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Unlike IsFile this also accepts a folder, so the questions before overwriting and deleting are
// asked for anything that occupies the path.
bool Exists(const std::string& path) { return !path.empty() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Replaces the first "%s" by plain text search and not through printf, so a percent sign inside
// the path is copied as it is.
std::string Formatted(const char* pattern, const std::string& path) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  return at == std::string::npos ? text : text.replace(at, 2, path);
}
}  // namespace

CGpsLogPane::CGpsLogPane(CGpsControl& owner) : CPaneDialogImpl(&owner), control_(owner), playback_(owner) {}

// Destroying the window here, while the object is still a CGpsLogPane, lets this class's
// WM_DESTROY handler save the state and stop the timer before the members go away.
CGpsLogPane::~CGpsLogPane() {
  if (m_hWnd && IsWindow(m_hWnd)) DestroyWindow();
  watch_.Close();
}

// ---- Helpers ----

std::string CGpsLogPane::ComboText() const {
  if (!m_hWnd) return {};
  char text[kLogFileField + 1] = "";
  // Reads at most 300 characters plus the terminator; a longer text is cut.
  GetDlgItemTextA(m_hWnd, kLog, text, static_cast<int>(sizeof text));
  return text;
}

// Turns a list entry or a typed name into a path below folder_, using the parallel lists to find
// the file behind an entry. Text that gives no name yields an empty path, for which IsFile and
// Exists answer false.
std::string CGpsLogPane::FullPathOf(const std::string& text) const {
  const std::string name = LogFileNameOf(text, entries_, files_);
  return name.empty() ? std::string{} : JoinLogPath(folder_, name);
}

// Asks whether receiver id 1 is valid. A missing interface or a failed call counts as no receiver.
bool CGpsLogPane::ReceiverExists() const {
  LONG valid = 0;
  IQuorvel_GPS_System* system = control_.system();
  return system && SUCCEEDED(system->IsValidId(1, &valid)) && valid != 0;
}

bool CGpsLogPane::AskYes(const std::string& text) {
  // Starts at 0, so a message that returns no answer counts as no and nothing is overwritten or
  // deleted.
  LONG answer = 0;
  control_.ShowMessage(text.c_str(), kWarningCaption, kYesNoWarningStyle, &answer);
  return answer == kYes;
}

void CGpsLogPane::ShowError(const std::string& text) { control_.ShowMessage(text.c_str(), kErrorCaption, kErrorStyle, nullptr); }

void CGpsLogPane::EnableNameControls(bool on) {
  if (!m_hWnd) return;
  for (int32_t id : {kLog, kNew, kDelete}) EnableWindow(GetDlgItem(m_hWnd, id), on ? TRUE : FALSE);
  // New needs a receiver as well, so it is set again after the loop has enabled all three
  // controls.
  if (on) EnableWindow(GetDlgItem(m_hWnd, kNew), ReceiverExists() ? TRUE : FALSE);
}

// Resets the pane's own flags and controls only. It neither stops the log nor changes the playback
// dialog; callers do that themselves where needed.
void CGpsLogPane::SetIdle() {
  playing_ = false;
  recording_ = false;
  EnableNameControls(true);
}

void CGpsLogPane::SetCounter(int32_t value) { counter_.SetValue(value, true); }

void CGpsLogPane::ShowPosition(SHORT flag) {
  LONG tracking = 0;
  if (IQuorvel_GPS_Status* status = control_.status()) status->IsTracking(1, &tracking);
  // While the receiver is tracking, only flag 1 goes through. A call with 0, as after stopping a
  // log, is then ignored and the display position stays on.
  if (tracking && flag != 1) return;
  if (IQuorvel_GPS_Display* display = control_.display()) display->SetDisplayPosition(1, flag);
}

// Continues a paused log through PlayLog; Record uses it too, to go on with a paused recording.
// Nothing is sent unless IsPaused succeeds and reports a pause.
void CGpsLogPane::ResumePaused() {
  IQuorvel_GPS_Logging* logging = control_.logging();
  LONG paused = 0, ok = 0;
  if (logging && SUCCEEDED(logging->IsPaused(0, &paused)) && paused) {
    const Bstr empty("");
    logging->PlayLog(0, empty, 2, &ok);
  }
}

// ---- Focus ----

bool CGpsLogPane::FocusFirst() {
  if (!m_hWnd) return false;
  // The pane's own controls come before those of the playback dialog in the tab order. FocusLast
  // therefore tries the playback dialog first.
  if (HWND first = GetFirstTabStop()) {
    MoveToTabStop(first);
    return true;
  }
  if (playback_.m_hWnd)
    if (HWND first = playback_.GetFirstTabStop()) {
      playback_.MoveToTabStop(first);
      return true;
    }
  return false;
}

bool CGpsLogPane::FocusLast() {
  if (!m_hWnd) return false;
  if (playback_.m_hWnd)
    if (HWND last = playback_.GetLastTabStop()) {
      playback_.MoveToTabStop(last);
      return true;
    }
  return FocusLastTabStop(*this);
}

bool CGpsLogPane::OnHookMessage(MSG& msg) { return ForwardOwnChildKeys(*this, msg); }

// Tabbing past the pane's last control enters the playback dialog before leaving for the host. The
// base class takes over only when the dialog has no window or no tab stop.
bool CGpsLogPane::TabOutToHost() {
  if (playback_.m_hWnd)
    if (HWND first = playback_.GetFirstTabStop()) {
      playback_.MoveToTabStop(first);
      return true;
    }
  return CPaneDialogImpl::TabOutToHost();
}

// ---- Load, save, list ----

void CGpsLogPane::Load() {
  ControlState* state = control_.state();
  if (!m_hWnd || !state) return;
  // Zero-filled and one byte longer than the most that is copied, so a LogFile field without a
  // terminator still gives a proper string.
  char name[kLogFileField + 1] = {};
  std::memcpy(name, state->LogFile, std::min(sizeof state->LogFile, kLogFileField));
  SetDlgItemTextA(m_hWnd, kLog, name);
  // A record without a speed (0 or below) plays at 1x.
  playback_.SetSpeed(state->LogSpeed >= 1 ? state->LogSpeed : 1);
  // Loading changes only the New button; the playback buttons are brought up to date by
  // UpdatePlayability.
  EnableWindow(GetDlgItem(m_hWnd, kNew), ReceiverExists() ? TRUE : FALSE);
}

void CGpsLogPane::Save() {
  ControlState* state = control_.state();
  if (!state || !control_.connected() || !m_hWnd) return;
  const std::string text = ComboText();
  // Cleared first so that nothing of an older, longer name remains. The copy leaves the last byte
  // free, which keeps the field terminated.
  std::memset(state->LogFile, 0, sizeof state->LogFile);
  std::memcpy(state->LogFile, text.data(), std::min(text.size(), sizeof state->LogFile - 1));
  state->LogSpeed = playback_.GetSpeed();
}

void CGpsLogPane::Refill() {
  if (!m_hWnd) return;
  // Kept because CB_RESETCONTENT also empties the edit part of the combo; it is put back once the
  // list is filled.
  const std::string text = ComboText();
  HWND combo = GetDlgItem(m_hWnd, kLog);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  entries_.clear();
  files_.clear();
  for (const LogFileInfo& log : ListLogFiles(folder_)) {
    // Both lists grow together, so index i names the same log in each. The combo's own order need
    // not match, as Delete looks its entry up by text.
    entries_.push_back(LogEntryText(log));
    files_.push_back(log.name);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries_.back().c_str()));
  }
  SetDlgItemTextA(m_hWnd, kLog, text.c_str());
  UpdatePlayability();
  // Skipped while recording, because Tick then shows the live count and the progress bar runs on a
  // 0 to 100 scale that ShowReadings would replace.
  if (!recording_) ShowReadings(FullPathOf(TrimmedText(text)));
}

// Shows the number of readings in a log and makes it the range of the progress bar, which Tick
// later uses to detect the end of playback. A path that is not a file shows "N/A" and gives an
// empty range.
void CGpsLogPane::ShowReadings(const std::string& path) {
  if (!m_hWnd) return;
  LONG readings = 0;
  if (IsFile(path)) {
    if (IQuorvel_GPS_Logging* logging = control_.logging()) {
      const Bstr name(path.c_str());
      // A count that cannot be read is shown as 0, whatever the failed call may have stored.
      if (FAILED(logging->NumLogReadings(0, name, &readings))) readings = 0;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(readings));
    SetDlgItemTextA(m_hWnd, kReadings, text);
  } else {
    SetDlgItemTextA(m_hWnd, kReadings, "N/A");
  }
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETRANGE32, 0, static_cast<LPARAM>(readings < 0 ? 0 : readings));
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
}

void CGpsLogPane::UpdatePlayability() {
  // Playback needs an existing file and no receiver, while recording needs a receiver, so the two
  // are never allowed together.
  const bool available = !ReceiverExists() && IsFile(FullPathOf(TrimmedText(ComboText())));
  playback_.SetLogAvailable(available);
  playback_.SetRecordingAllowed(ReceiverExists());
  // The buttons follow at once (the flags alone would wait for the next state change).
  if (playback_.m_hWnd) playback_.SetState(playback_.mode(), playback_.sub_state());
}

void CGpsLogPane::OnSelection() {
  HWND combo = GetDlgItem(m_hWnd, kLog);
  const auto index = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  // No selection answers CB_ERR (-1), and the pane is left as it is.
  if (index < 0) return;
  const auto length = static_cast<int>(SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
  if (length < 0) return;
  // One byte more than the reported length for the terminator. The string is then cut to the text
  // received, since the reported length may be larger than the real one.
  std::string entry(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry.data()));
  entry.resize(std::strlen(entry.c_str()));
  // Uses the entry read from the list, because at the time of CBN_SELCHANGE the edit part may
  // still hold the previous text.
  ShowReadings(FullPathOf(entry));
  SetDlgItemTextA(m_hWnd, kLog, entry.c_str());
  if (ControlState* state = control_.state()) {
    std::memset(state->LogFile, 0, sizeof state->LogFile);
    std::memcpy(state->LogFile, entry.data(), std::min(entry.size(), sizeof state->LogFile - 1));
  }
  // Must come after the edit text is set, since UpdatePlayability reads the name back from the
  // combo.
  UpdatePlayability();
}

void CGpsLogPane::NewLogName() {
  // The name is built from the entries already listed. When none can be made, the current text
  // stays.
  const std::string name = NewLogFileName(entries_);
  if (name.empty() || !m_hWnd) return;
  SetDlgItemTextA(m_hWnd, kLog, name.c_str());
  ShowReadings(FullPathOf(name));
  UpdatePlayability();
}

void CGpsLogPane::Delete() {
  const std::string text = TrimmedText(ComboText());
  const std::string file = LogFileNameOf(text, entries_, files_);
  if (file.empty()) return;
  const std::string path = JoinLogPath(folder_, file);
  // A name without a file on disk skips the question and the deletion but is still taken out of
  // the list and the saved state.
  const bool existed = Exists(path);
  if (existed) {
    // Declining leaves the file, the list and the text untouched, and so does a failed deletion
    // after its error message.
    if (!AskYes(Formatted("Are you sure you want to delete %s?", path))) return;
    if (!DeleteFileA(path.c_str())) {
      ShowError(Formatted("File %s cannot be removed, or does not exist.", path));
      return;
    }
  }
  HWND combo = GetDlgItem(m_hWnd, kLog);
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] != file) continue;
    // The combo index is found by the entry's text, searching from the top, and is not assumed to
    // equal i. Both lists then lose the same element, and the loop ends because the erase has
    // moved the rest down.
    const auto index = static_cast<int>(SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(entries_[i].c_str())));
    if (index >= 0) SendMessageA(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  SetDlgItemTextA(m_hWnd, kLog, "");
  if (ControlState* state = control_.state()) std::memset(state->LogFile, 0, sizeof state->LogFile);
  if (existed) SetDlgItemTextA(m_hWnd, kReadings, "0");
  UpdatePlayability();
}

// ---- Commands ----

void CGpsLogPane::Record(const std::string& path, LPARAM sub_state) {
  IQuorvel_GPS_Logging* logging = control_.logging();
  if (!logging) return;
  // Pausing leaves recording_ set and the name controls disabled, since the log is still open.
  if (sub_state == kSubPaused) {
    logging->PauseLog(0);
    return;
  }
  LONG already = 0;
  // A recording that is already running, paused or started elsewhere, is taken over and resumed.
  // This has to come before the checks on the name, or resuming would ask to overwrite the file
  // being written.
  if (SUCCEEDED(logging->IsRecording(0, &already)) && already) {
    ResumePaused();
    recording_ = true;
    EnableNameControls(false);
    return;
  }
  if (path.empty()) {
    ShowError("Please specify a valid Log filename.");
    playback_.SetStopped();
    return;
  }
  // Declining puts the playback buttons back to stopped, since the user has already pressed Record
  // there; the logging interface has not been called yet.
  if (Exists(path) && !AskYes(Formatted("Are you sure you want to Record over %s?", path))) {
    playback_.SetStopped();
    return;
  }
  LONG ok = 0;
  const Bstr name(path.c_str());
  // RecordLog can fail in two ways, by its result code or by leaving ok at 0, and both end in the
  // same error.
  if (FAILED(logging->RecordLog(0, name, 0, &ok)) || ok == 0) {
    ShowError("Can't create " + path);
    playback_.SetStopped();
    SetIdle();
    return;
  }
  // The length of a recording is not known, so the bar only shows activity: Tick moves it from 0
  // to 99 and starts over.
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETRANGE32, 0, 100);
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
  activity_ = 0;
  recording_ = true;
  EnableNameControls(false);
  // Comes after recording_ is set, so that Refill leaves the 0 to 100 bar alone while it adds the
  // new file to the list.
  Refill();
}

// Handles the play button's sub-states. Every branch except a failed start ends with playing_ set,
// so a paused log still counts as playing and its name stays locked.
void CGpsLogPane::Play(const std::string& path, LPARAM sub_state) {
  IQuorvel_GPS_Logging* logging = control_.logging();
  if (!logging) return;
  const LONG speed = playback_.GetSpeed();
  LONG old = 0;
  switch (sub_state) {
    case kSubPaused:
      logging->PauseLog(0);
      break;
    case kSubRewHeld:
      ResumePaused();
      // Holding rewind or fast-forward runs at four times the chosen speed. At speed 2 that is -8
      // or 8, and releasing the button returns to 2. A pause is ended first.
      logging->SetLogSpeed(0, -4 * speed, &old);
      break;
    case kSubFfwdHeld:
      ResumePaused();
      logging->SetLogSpeed(0, 4 * speed, &old);
      break;
    case kSubRewReleased:
    case kSubFfwdReleased:
      ResumePaused();
      logging->SetLogSpeed(0, speed, &old);
      break;
    default: {
      LONG playing = 0, paused = 0;
      logging->IsPlaying(0, &playing);
      logging->IsPaused(0, &paused);
      // A log that is already running unpaused is left alone. Otherwise PlayLog starts it or
      // resumes it from a pause.
      if (!playing || paused) {
        LONG ok = 0;
        const Bstr name(path.c_str());
        // Failure resets the pane only if the log was not paused; a paused log stays in the
        // playing state even if the call fails.
        if ((FAILED(logging->PlayLog(0, name, 2, &ok)) || ok == 0) && !paused) {
          playback_.SetStopped();
          SetIdle();
          return;
        }
        logging->SetLogSpeed(0, speed, &old);
        ShowPosition(1);
        EnableWindow(GetDlgItem(m_hWnd, kClearTrail), TRUE);
      }
      break;
    }
  }
  playing_ = true;
  EnableNameControls(false);
}

void CGpsLogPane::OnCommand(WPARAM command, LPARAM sub_state) {
  // Taken from the combo before the command runs, so each branch works with the name shown when
  // the button was pressed.
  const std::string path = FullPathOf(TrimmedText(ComboText()));
  IQuorvel_GPS_Logging* logging = control_.logging();
  switch (command) {
    case kModeRecording:
      Record(path, sub_state);
      break;
    case kModeStopped:
      // Clears the flags before the log is stopped, so the pane is idle even when there is no
      // logging interface. ShowReadings at the end restores the file's count and sets the progress
      // bar back to 0.
      SetIdle();
      if (logging) logging->StopLog(0);
      SetCounter(0);
      ShowPosition(0);
      ShowReadings(path);
      break;
    case kModePlaying:
      Play(path, sub_state);
      break;
    // For this command sub_state is the speed itself, not a button state.
    case kLogCommandSpeed:
      if (logging) {
        LONG old = 0;
        logging->SetLogSpeed(0, static_cast<LONG>(sub_state), &old);
      }
      break;
    default:
      break;
  }
}

// ---- Tick and watch ----

void CGpsLogPane::Tick() {
  IQuorvel_GPS_Logging* logging = control_.logging();
  if (!logging || !timer_ || !m_hWnd) return;
  LONG paused = 0;
  logging->IsPaused(0, &paused);
  if (playing_) {
    LONG index = 0;
    logging->GetLogFileIndex(0, &index);
    SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETPOS, static_cast<WPARAM>(index), 0);
    SetCounter(index);
    PBRANGE range{};
    SendDlgItemMessageA(m_hWnd, kProgress, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    // Playback stops at either end of the range set by ShowReadings. With 500 readings that is
    // index 500 going forward or index 0 in rewind.
    if (playback_.m_hWnd && (index >= range.iHigh || index <= range.iLow)) {
      playback_.SetStopped();
      // The combo and Delete are enabled directly here; New is left as it is.
      EnableWindow(GetDlgItem(m_hWnd, kLog), TRUE);
      EnableWindow(GetDlgItem(m_hWnd, kDelete), TRUE);
    }
  }
  if (recording_) {
    LONG index = 0;
    logging->GetLogFileIndex(0, &index);
    char text[24];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(index));
    SetDlgItemTextA(m_hWnd, kReadings, text);
    SetCounter(index);
    // Counts 0 to 99 and wraps to 0. During a pause the value holds, so the bar stands still.
    if (!paused) activity_ = (activity_ + 1) % 100;
    SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETPOS, static_cast<WPARAM>(activity_), 0);
  }
  // Checked on each tick, also during recording and playback, so a new file appears without any
  // action of the user.
  if (watch_.Changed()) Refill();
}


// ---- Set-up ----

void CGpsLogPane::SetUp() {
  if (!timer_) timer_ = SetTimer(m_hWnd, kLogTimer, kLogTickMs, nullptr);
  counter_.Attach(GetDlgItem(m_hWnd, kCounter));
  counter_.SetBitmap(kDigitStripLog, kLogCounterDigits);
  counter_.SetValue(0, true);
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(appearance().colour(6)));
  SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(appearance().colour(5)));
  if (playback_.Create(m_hWnd, toolkit::ResourceModule(), kLogPlaybackDialog)) {
    RECT place{};
    GetWindowRect(GetDlgItem(m_hWnd, kPlaybackPlace), &place);
    POINT corner{place.left, place.top};
    ScreenToClient(m_hWnd, &corner);
    // Fits the playback dialog inside its placeholder with margins of 2 at the sides and bottom
    // and 8 at the top. A placeholder of 200 by 60 gives a dialog of 196 by 50.
    SetWindowPos(playback_.m_hWnd, HWND{}, corner.x + 2, corner.y + 8, place.right - place.left - 4,
                 place.bottom - place.top - 10, SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  // Load puts the saved name into the combo first; Refill then keeps that text and shows its
  // readings.
  Load();
  Refill();
  // The log may already be playing or recording when the pane opens, so mode and sub-state are
  // taken from the logging interface and handed to the playback dialog.
  int32_t mode = kModeNone, sub = kSubNormal;
  if (IQuorvel_GPS_Logging* logging = control_.logging()) {
    LONG flag = 0;
    if (SUCCEEDED(logging->IsPlaying(0, &flag)) && flag) {
      playing_ = true;
      mode = kModePlaying;
    } else if (SUCCEEDED(logging->IsRecording(0, &flag)) && flag) {
      recording_ = true;
      mode = kModeRecording;
      // Replaces the range that Refill set from the file's readings with the activity scale used
      // by Tick.
      SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETRANGE32, 0, 100);
      SendDlgItemMessageA(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
    }
    flag = 0;
    if (SUCCEEDED(logging->IsPaused(0, &flag)) && flag) sub = kSubPaused;
  }
  playback_.SetRecordingAllowed(ReceiverExists());
  playback_.SetState(mode, sub);
  if (playing_ || recording_) EnableNameControls(false);
  FocusFirst();
  watch_.Open(folder_);
  // The name check.
  std::string text = TrimmedText(ComboText());
  // A name whose file no longer exists is removed from the combo and from the saved state, so it
  // does not come back the next time the pane is loaded.
  if (!text.empty() && !IsFile(FullPathOf(text))) {
    text.clear();
    SetDlgItemTextA(m_hWnd, kLog, "");
    if (ControlState* state = control_.state()) std::memset(state->LogFile, 0, sizeof state->LogFile);
  }
  // With no name left and nothing running, a suggestion is made: an existing log when there is no
  // receiver, a new name when there is one.
  if (text.empty() && !playing_ && !recording_) {
    if (!ReceiverExists()) {
      const ControlState* state = control_.state();
      const std::string wanted = state ? std::string(state->LogFile, strnlen(state->LogFile, sizeof state->LogFile)) : "";
      HWND combo = GetDlgItem(m_hWnd, kLog);
      const auto count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
      int chosen = count > 0 ? 0 : -1;
      for (int i = 0; i < count && !wanted.empty(); ++i) {
        char entry[kLogFileField + 64] = "";
        // Entries that would not fit the buffer with their terminator are skipped, because
        // CB_GETLBTEXT takes no size.
        if (SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof entry)) continue;
        SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        if (StartsWithNoCase(entry, wanted)) {
          chosen = i;
          break;
        }
      }
      if (chosen >= 0) {
        SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the work of a selection is done by calling the
        // handler directly.
        OnSelection();
      }
    } else {
      NewLogName();
    }
  }
}

// ---- Operations of the control ----

void CGpsLogPane::SetState(ControlState&) { Load(); }

// The argument is not used; Save writes to the control's own state, and only while the control is
// connected.
void CGpsLogPane::GetState(ControlState&) { Save(); }

void CGpsLogPane::SetLogFolder(std::string path) {
  if (path.empty()) return;
  folder_ = std::move(path);
  // The folder is kept even if it cannot be created. Without a window the method ends below, and
  // SetUp opens the watch and fills the list later.
  if (!MakeFolderPath(folder_.c_str())) ShowError("Can't create " + folder_);
  if (!m_hWnd) return;
  watch_.Open(folder_);
  Refill();
}

// Runs the full stop command only when this pane is recording, so a playing log is not stopped
// through it. The playback buttons are set to stopped either way.
void CGpsLogPane::StopRecording() {
  if (recording_) OnCommand(kModeStopped, kSubNormal);
  playback_.SetStopped();
}

// Brings the pane to rest without calling StopLog. SetIdle comes first so that recording_ is clear
// when Refill decides whether to show readings. Load then puts back the saved name, and the
// readings are shown again for that name.
void CGpsLogPane::LoggingEnded() {
  SetIdle();
  Refill();
  Load();
  SetCounter(0);
  ShowPosition(0);
  ShowReadings(FullPathOf(TrimmedText(ComboText())));
  playback_.SetStopped();
}

void CGpsLogPane::RecordingStartedAutomatically() {
  // Must come first, because OnCommand takes the path to record to from the text in the combo.
  NewLogName();
  playback_.SetRecording();
  OnCommand(kModeRecording, 0);
  if (ControlState* state = control_.state()) state->AutoRecLog = 1;
}

// ---- Messages ----

BOOL CGpsLogPane::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) {
  if (map_id != 0) return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
  const auto set_up = [this] { SetUp(); };
  const auto tick = [this] { Tick(); };
  if (HandleSetUpAndTimer(*this, hwnd, msg, w, l, result, kLogTimer, timer_ != 0, set_up, tick)) return TRUE;
  switch (msg) {
    case WM_DESTROY:
      // Released only if the window's object entry still names this counter, so a subclass that is
      // already gone is not removed twice.
      if (counter_.m_hWnd && plat::FindObjectEntry(counter_.m_hWnd, &counter_)) counter_.UnsubclassWindow();
      if (timer_) KillTimer(m_hWnd, timer_);
      timer_ = 0;
      // The child windows still exist while the parent handles WM_DESTROY, so the name and the
      // speed can still be read here.
      Save();
      watch_.Close();
      playing_ = recording_ = false;
      break;
    case WM_COMMAND: {
      const int32_t id = LOWORD(w);
      const UINT code = HIWORD(w);
      // Tested before the filter for button clicks, which would drop it because its notification
      // code is different.
      if (id == kLog && code == CBN_SELCHANGE) {
        OnSelection();
        return TRUE;
      }
      if (code != BN_CLICKED) break;
      switch (id) {
        case kNew:
          NewLogName();
          return TRUE;
        case kDelete:
          Delete();
          return TRUE;
        case kClearTrail:
          if (IQuorvel_GPS_Display2* display = control_.display2()) {
            SHORT cleared = 0;
            display->Clear(1, &cleared);
          }
          return TRUE;
        default:
          break;
      }
      break;
    }
    case WMX_LOG_COMMAND:
      // The command is carried in w, and l holds the button's sub-state or, for the speed command,
      // the speed.
      OnCommand(w, l);
      result = 0;
      return TRUE;
    case WMX_FOCUS_LAST:
      // Goes to the last control of the pane itself, without trying the playback dialog first as
      // the method FocusLast does.
      FocusLastTabStop(*this);
      result = 0;
      return TRUE;
    default:
      break;
  }
  return CPaneDialogImpl::ProcessWindowMessage(hwnd, msg, w, l, result, map_id);
}

}  // namespace gps::component
