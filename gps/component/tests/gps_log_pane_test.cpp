// The GPS Log pane over the scripted fake component on a scratch log folder: the commands of the
// playback controls and the logging calls they make, the failures of RecordLog and PlayLog, the
// record-over question, Delete, New, the tick and the folder watch, and the log folder's creation.
#include "settings_pane_fixture.h"

#include <gps/component/panes/gps_log_pane.h>
#include <gps/component/panes/log_names.h>

#include <plat/com/bstr.h>
#include <plat/testing/environment.h>

#include <algorithm>
#include <filesystem>

namespace gps::component::testing {
namespace {

using namespace log_ids;
using plat::testing::pump;
using plat::testing::ScriptedResponders;

class LogPaneTest : public SettingsPaneTest {
 protected:
  void SetUp() override {
    SettingsPaneTest::SetUp();
    folder_ = (dir_ / "Logs").string();
    std::filesystem::create_directories(folder_);
  }
  // The control hosted with the scratch log folder, the GPS Log tab shown.
  void show_log() {
    host();
    set_folder(folder_);
    control_->SelectTab(kTabGpsLog);
    pump();
    fake_->calls.clear();
  }
  void set_folder(const std::string& path) {
    const Bstr text(path.c_str());
    control_->GPS_Control_SetLogsPath(text);
  }
  CGpsLogPane& pane() { return static_cast<CGpsLogPane&>(*control_->log_pane()); }
  HWND log_item(int id) { return GetDlgItem(pane().m_hWnd, id); }
  std::string log_text(int id) {
    char buffer[512] = "";
    GetWindowTextA(log_item(id), buffer, sizeof buffer);
    return buffer;
  }
  void type_name(const std::string& name) {
    SetDlgItemTextA(pane().m_hWnd, kLog, name.c_str());
  }
  std::string path_of(const std::string& name) { return JoinLogPath(folder_, name); }
  // The logging calls the fake recorded (queries left out).
  std::vector<std::string> logging_calls() {
    std::vector<std::string> out;
    for (const std::string& c : fake_->calls)
      for (const char* kind : {"RecordLog", "PlayLog", "StopLog", "PauseLog", "SetLogSpeed"})
        if (c.rfind(kind, 0) == 0) out.push_back(c);
    fake_->calls.clear();
    return out;
  }
  void command(WPARAM mode, LPARAM sub) {
    SendMessageA(pane().m_hWnd, WMX_LOG_COMMAND, mode, sub);
    pump();
  }
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    HWND combo = log_item(kLog);
    const auto n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char buffer[512] = "";
      SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
      std::string entry = buffer;
      out.push_back(entry.substr(0, entry.find("    ")));
    }
    return out;
  }
  // The message boxes shown since the last call, as "caption: text".
  std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const plat::win::UiLogEntry& e : plat::win::UiLog())
      if (e.kind == plat::win::UiLogEntry::MessageBox) out.push_back(e.description);
    plat::win::ClearUiLog();
    return out;
  }
  void tick() {
    clock_.advance(kLogTickMs);
    pump();
  }
  plat::testing::ScratchDir dir_;
  std::string folder_;
};

// The commands of the playback controls and the logging calls they make.
TEST_F(LogPaneTest, CommandsMakeTheirLoggingCalls) {
  dir_.write_file("Logs/trip.gpl", std::string(112, '\0'));
  fake_->receiver = false;
  show_log();
  type_name("trip");
  const std::string trip = path_of("trip.gpl");
  const struct {
    const char* legend;
    bool paused, playing;
    WPARAM mode;
    LPARAM sub;
    std::vector<std::string> calls;
  } cases[] = {
      {"play", false, false, 6, 10, {"PlayLog(" + trip + ",2)", "SetLogSpeed(1)"}},
      {"pause a playback", false, true, 6, 3, {"PauseLog"}},
      {"second pause resumes", true, true, 6, 10, {"PlayLog(" + trip + ",2)", "SetLogSpeed(1)"}},
      {"REW held", true, true, 6, 4, {"PlayLog(,2)", "SetLogSpeed(-4)"}},
      {"REW held, not paused", false, true, 6, 4, {"SetLogSpeed(-4)"}},
      {"FFWD held", false, true, 6, 7, {"SetLogSpeed(4)"}},
      {"REW released", false, true, 6, 5, {"SetLogSpeed(1)"}},
      {"FFWD released", true, true, 6, 8, {"PlayLog(,2)", "SetLogSpeed(1)"}},
      {"play while playing", false, true, 6, 10, {}},
      {"speed", false, true, 9, 25, {"SetLogSpeed(25)"}},
      {"stop", false, true, 2, 10, {"StopLog"}},
      {"nothing for 3", false, false, 3, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    fake_->paused = c.paused;
    fake_->playing = c.playing;
    logging_calls();
    command(c.mode, c.sub);
    EXPECT_EQ(logging_calls(), c.calls);
  }
}

// REC: a new file records at once, an existing one only after Yes; a recording going on is resumed.
TEST_F(LogPaneTest, RecordAsksBeforeRecordingOverAFile) {
  fake_->receiver = true;
  dir_.write_file("Logs/old.gpl", "keep");
  show_log();
  ScriptedResponders responders;
  type_name("new");
  command(1, 10);
  EXPECT_EQ(logging_calls(), std::vector<std::string>{"RecordLog(" + path_of("new.gpl") + ",0)"});
  EXPECT_EQ(boxes(), std::vector<std::string>{}) << "no question for a new file";
  EXPECT_TRUE(pane().recording());
  EXPECT_FALSE(IsWindowEnabled(log_item(kLog)));
  command(2, 10);
  EXPECT_EQ(logging_calls(), std::vector<std::string>{"StopLog"});
  responders.answer_message_box(IDNO);
  type_name("old");
  command(1, 10);
  EXPECT_EQ(logging_calls(), std::vector<std::string>{});
  EXPECT_EQ(boxes(), std::vector<std::string>{"Quorvel GPS Warning: Are you sure you want to Record over " +
                                              path_of("old.gpl") + "?"});
  EXPECT_EQ(plat::testing::ScratchDir::read_file(dir_ / "Logs/old.gpl"), "keep");
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
  responders.answer_message_box(IDYES);
  command(1, 10);
  EXPECT_EQ(logging_calls(), std::vector<std::string>{"RecordLog(" + path_of("old.gpl") + ",0)"});
  EXPECT_EQ(boxes().size(), 1u) << "the question, answered Yes";
  // Pause and the second Pause of a recording.
  command(1, 3);
  fake_->recording = true;
  fake_->paused = true;
  command(1, 10);
  EXPECT_EQ(logging_calls(), (std::vector<std::string>{"PauseLog", "PlayLog(,2)"}));
  // An empty name asks for one.
  command(2, 10);
  fake_->recording = false;
  type_name("  ");
  command(1, 10);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Quorvel GPS Error: Please specify a valid Log filename."});
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
}

// REC while a recording the pane did not start goes on (the automatic log) starts nothing and shows that
// recording; the automatic start names a new log and marks the record.
TEST_F(LogPaneTest, RecWhileTheAutomaticLogRecordsStartsNothing) {
  fake_->receiver = true;
  show_log();
  fake_->recording = true;
  type_name("mine");
  plat::testing::click(GetDlgItem(pane().playback().m_hWnd, playback_ids::kRec));
  pump();
  EXPECT_EQ(logging_calls(), std::vector<std::string>{});
  EXPECT_TRUE(pane().recording());
  EXPECT_EQ(pane().playback().mode(), kModeRecording);
  EXPECT_FALSE(IsWindowEnabled(log_item(kLog)));
  state_.AutoRecLog = 0;
  VARIANT empty{};
  control_->GPS_Control_Message(20, empty, empty, nullptr);
  pump();
  EXPECT_EQ(state_.AutoRecLog, 1);
  EXPECT_EQ(logging_calls(), std::vector<std::string>{});
}

// A log that cannot be created, and a log that cannot be played, leave the pane idle.
TEST_F(LogPaneTest, FailedRecordAndPlayLeaveThePaneIdle) {
  fake_->receiver = true;
  show_log();
  ScriptedResponders responders;
  fake_->record_answer = 0;
  type_name("trip");
  pane().playback().SetRecording();
  command(1, 10);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Quorvel GPS Error: Can't create " + path_of("trip.gpl")});
  EXPECT_FALSE(pane().recording());
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
  EXPECT_TRUE(IsWindowEnabled(log_item(kLog)));
  fake_->play_answer = 0;
  pane().playback().SetState(kModePlaying, kSubNormal);
  command(6, 10);
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  EXPECT_FALSE(pane().playing());
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
}

// Delete: Yes removes the file and its entry; No keeps both; a failure names the path; a missing file
// only leaves the list.
TEST_F(LogPaneTest, DeleteAsksAndRemovesTheFileAndItsEntry) {
  dir_.write_file("Logs/a.gpl", "x");
  dir_.write_file("Logs/a.gpl.old.gpl", "y");
  dir_.make_dir("Logs/x.gpl");
  show_log();
  ScriptedResponders responders;
  EXPECT_EQ(entries(), (std::vector<std::string>{"a.gpl", "a.gpl.old.gpl"}));
  responders.answer_message_box(IDNO);
  type_name("a.gpl.old.gpl");
  plat::testing::click(log_item(kDelete));
  pump();
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Logs/a.gpl.old.gpl"));
  EXPECT_EQ(boxes().size(), 1u);
  responders.answer_message_box(IDYES);
  plat::testing::click(log_item(kDelete));
  pump();
  EXPECT_EQ(boxes(), std::vector<std::string>{"Quorvel GPS Warning: Are you sure you want to delete " +
                                              path_of("a.gpl.old.gpl") + "?"});
  EXPECT_FALSE(std::filesystem::exists(dir_ / "Logs/a.gpl.old.gpl"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "Logs/a.gpl")) << "never the other log";
  EXPECT_EQ(entries(), std::vector<std::string>{"a.gpl"});
  EXPECT_EQ(log_text(kLog), "");
  EXPECT_EQ(log_text(kReadings), "0");
  // A folder named like a log cannot be removed.
  responders.answer_message_box(IDYES);
  type_name("x");
  plat::testing::click(log_item(kDelete));
  pump();
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "Quorvel GPS Warning: Are you sure you want to delete " + path_of("x.gpl") + "?",
                         "Quorvel GPS Error: File " + path_of("x.gpl") + " cannot be removed, or does not exist."}));
  EXPECT_EQ(log_text(kLog), "x") << "nothing else changes";
  // A file that is gone: no question, the entry leaves the list.
  std::filesystem::remove(dir_ / "Logs/a.gpl");
  type_name("a.gpl");
  plat::testing::click(log_item(kDelete));
  pump();
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  EXPECT_EQ(entries(), std::vector<std::string>{});
}

// New proposes the first free number.
TEST_F(LogPaneTest, NewProposesTheFirstFreeName) {
  fake_->receiver = true;
  dir_.write_file("Logs/NewLogFile0.gpl", "x");
  dir_.write_file("Logs/NewLogFile1.gpl", "x");
  show_log();
  plat::testing::click(log_item(kNew));
  pump();
  EXPECT_EQ(log_text(kLog), "NewLogFile2.gpl");
  dir_.write_file("Logs/newlogfile2.GPL", "x");
  tick();
  plat::testing::click(log_item(kNew));
  pump();
  EXPECT_EQ(log_text(kLog), "NewLogFile3.gpl");
}

// While recording the activity bar runs 0..99 and wraps; 287 and the counter follow the index.
TEST_F(LogPaneTest, RecordingShowsActivityAndTheIndex) {
  fake_->receiver = true;
  show_log();
  type_name("trip");
  command(1, 10);
  ASSERT_TRUE(pane().recording());
  std::vector<int> positions;
  for (int i = 1; i <= 101; ++i) {
    fake_->log_index = i;
    tick();
    positions.push_back(static_cast<int>(SendMessageA(log_item(kProgress), PBM_GETPOS, 0, 0)));
  }
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(positions[98], 99);
  EXPECT_EQ(positions[99], 0) << "wraps from 100 to 0";
  EXPECT_EQ(positions[100], 1);
  EXPECT_EQ(log_text(kReadings), "101");
  EXPECT_EQ(pane().counter().value(), 101);
  fake_->paused = true;
  tick();
  EXPECT_EQ(SendMessageA(log_item(kProgress), PBM_GETPOS, 0, 0), 1) << "paused: the bar stands";
}

// The reading counter has seven cells of the small strip, so a log past record 99,999 (28 hours at one
// fix a second) still shows its whole index.
TEST_F(LogPaneTest, TheCounterShowsSevenDigits) {
  fake_->receiver = true;
  show_log();
  type_name("long");
  command(1, 10);
  ASSERT_TRUE(pane().recording());
  fake_->log_index = 1234567;
  tick();
  const DigitDisplay& counter = pane().counter();
  EXPECT_EQ(counter.digit_count(), 7);
  EXPECT_EQ(counter.cell_width(), 8) << "bitmap 249";
  EXPECT_EQ(counter.anchor(), kDigitAnchorLeft | kDigitAnchorTop);
  EXPECT_EQ(DigitDisplay::DigitText(counter.value(), counter.digit_count()), "1234567");
  RECT r{};
  GetWindowRect(counter.m_hWnd, &r);
  EXPECT_EQ(r.right - r.left, 7 * 8 + 6) << "the window holds seven cells";
}

// Playback to its end: the tick stops the controls and frees the name box; code 14 ends logging.
TEST_F(LogPaneTest, PlaybackToItsEndStopsTheControls) {
  dir_.write_file("Logs/trip.gpl", std::string(56 * 3, '\0'));
  fake_->readings = 3;
  show_log();
  type_name("trip.gpl");
  plat::testing::click(GetDlgItem(pane().playback().m_hWnd, playback_ids::kPlay));
  pump();
  ASSERT_TRUE(pane().playing());
  PBRANGE range{};
  fake_->log_index = 2;
  tick();
  EXPECT_EQ(pane().playback().mode(), kModePlaying);
  fake_->log_index = 3;
  tick();
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
  EXPECT_TRUE(IsWindowEnabled(log_item(kLog)));
  SendMessageA(log_item(kProgress), PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 3);
  VARIANT empty{};
  control_->GPS_Control_Message(14, empty, empty, nullptr);
  pump();
  EXPECT_FALSE(pane().playing());
}

// A file written into the folder appears after the next tick.
TEST_F(LogPaneTest, TheFolderWatchRefillsTheList) {
  show_log();
  EXPECT_EQ(entries(), std::vector<std::string>{});
  dir_.write_file("Logs/later.gpl", "x");
  dir_.write_file("Logs/a\\b.gpl", "x");
  dir_.write_file("Logs/a?b.gpl", "x");
  EXPECT_EQ(entries(), std::vector<std::string>{});
  tick();
  EXPECT_EQ(entries(), std::vector<std::string>{"later.gpl"});
}

// Set log folder makes every missing level; a level that is a file shows the message once.
TEST_F(LogPaneTest, SetLogFolderMakesTheFolderOrSaysWhyNot) {
  show_log();
  ScriptedResponders responders;
  const std::string nested = (dir_ / "one/two/three").string();
  set_folder(nested);
  pump();
  EXPECT_TRUE(std::filesystem::is_directory(nested));
  EXPECT_EQ(boxes(), std::vector<std::string>{});
  dir_.write_file("plain", "x");
  const std::string blocked = (dir_ / "plain/logs").string();
  set_folder(blocked);
  pump();
  const std::vector<std::string> shown = boxes();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Quorvel GPS Error: Can't create " + blocked), 1) << shown.size();
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace gps::component::testing
