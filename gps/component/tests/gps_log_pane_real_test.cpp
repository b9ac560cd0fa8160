// The GPS Log pane on the real GPS object: a log recorded through REC and Stop lands in the log folder
// and is listed; a log folder that is a file refuses the recording and leaves the pane idle; an empty log
// does not play.
#include "bound_fixture.h"

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/gps_log_pane.h>

#include <plat/testing/win.h>

#include <filesystem>

namespace gps::component::testing {
namespace {

using namespace log_ids;

class LogPaneReal : public BoundControl {
 protected:
  // The control attached to the object (which gives it the log folder), the GPS Log tab shown.
  void Attach() {
    Connect();
    gps->State().AutoLogging = 0;
    AttachControl();
    control_->SelectTab(kTabGpsLog);
    plat::testing::pump();
    host->calls.clear();
  }
  CGpsLogPane& pane() { return static_cast<CGpsLogPane&>(*control_->log_pane()); }
  HWND item(int id) { return GetDlgItem(pane().m_hWnd, id); }
  void click_playback(int id) {
    plat::testing::click(GetDlgItem(pane().playback().m_hWnd, id));
    plat::testing::pump();
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const std::string& c : host->calls)
      if (c.rfind("message(", 0) == 0) out.push_back(c);
    host->calls.clear();
    return out;
  }
};

// REC with a typed name and Stop: the engine's log is in the folder, listed with its entry.
TEST_F(LogPaneReal, RecordAndStopLeaveTheLogListed) {
  Attach();
  EXPECT_EQ(pane().folder(), logs + "/");
  pane().playback().SetRecordingAllowed(true);
  pane().playback().SetStopped();
  SetDlgItemTextA(pane().m_hWnd, kLog, "trip");
  click_playback(playback_ids::kRec);
  EXPECT_TRUE(pane().recording());
  LONG recording = 0;
  gps->IsRecording(0, &recording);
  EXPECT_EQ(recording, 1);
  click_playback(playback_ids::kStop);
  EXPECT_FALSE(pane().recording());
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(logs) / "trip.gpl"));
  const auto count = SendMessageA(item(kLog), CB_GETCOUNT, 0, 0);
  ASSERT_EQ(count, 1);
  char entry[256] = "";
  SendMessageA(item(kLog), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
  EXPECT_EQ(std::string(entry).rfind("trip.gpl    ", 0), 0u) << entry;
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// A log folder that is a file: the folder message once, then REC reports the log it cannot create and
// leaves the pane idle.
TEST_F(LogPaneReal, ALogThatCannotBeCreatedLeavesThePaneIdle) {
  Attach();
  const std::string blocked = scratch.write_file("blocked", "x").string();
  const Bstr path(blocked.c_str());
  control_->GPS_Control_SetLogsPath(path);
  plat::testing::pump();
  EXPECT_EQ(messages(), (std::vector<std::string>{"message(Quorvel GPS Error: Can't create " + blocked + ")"}));
  pane().playback().SetRecordingAllowed(true);
  pane().playback().SetStopped();
  SetDlgItemTextA(pane().m_hWnd, kLog, "trip");
  click_playback(playback_ids::kRec);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"message(Quorvel GPS Error: Can't create " + blocked + "/trip.gpl)"}));
  EXPECT_FALSE(pane().recording());
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
  EXPECT_TRUE(IsWindowEnabled(item(kLog)));
  LONG recording = 1;
  gps->IsRecording(0, &recording);
  EXPECT_EQ(recording, 0);
}

// An empty log does not play: the pane stays idle and nothing is said.
TEST_F(LogPaneReal, AnEmptyLogDoesNotPlay) {
  scratch.write_file("Docs/GPSLogs/empty.gpl", "");
  Attach();
  SetDlgItemTextA(pane().m_hWnd, kLog, "empty.gpl");
  pane().playback().SetLogAvailable(true);
  pane().playback().SetStopped();
  click_playback(playback_ids::kPlay);
  EXPECT_FALSE(pane().playing());
  EXPECT_EQ(pane().playback().mode(), kModeStopped);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  LONG playing = 1;
  gps->IsPlaying(0, &playing);
  EXPECT_EQ(playing, 0);
}

}  // namespace
}  // namespace gps::component::testing
