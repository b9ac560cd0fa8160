// The Average pane over the scripted fake component on a scratch log folder: its rows and their order,
// Open, the requests to the component, ShowPoint, the Control2 codes, the label edit and the label.
#include "settings_pane_fixture.h"

#include <gps/component/map_object_ref.h>
#include <gps/component/point_layer.h>
#include <gps/component/panes/average_pane.h>

#include <plat/com/bstr.h>
#include <plat/testing/environment.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace gps::component::testing {
namespace {

using namespace average_ids;
using plat::testing::pump;
using plat::testing::ScriptedResponders;

LogFileItem Item(const char* name, uint64_t time, uint64_t kb) {
  return LogFileItem{name, FILETIME{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)}, kb};
}

// The order of two rows per column and toggle; equal times compare equal.
TEST(AverageOrder, RowsCompareByColumnAndToggle) {
  const LogFileItem a = Item("alpha.gpl", 100, 1), b = Item("Beta.gpl", 200, 2), a2 = Item("ALPHA.GPL", 100, 1);
  const struct {
    int column, toggle;
    int ab, ba, equal;
  } cases[] = {
      {0, 1, -1, 1, 0}, {0, 0, 1, -1, 0},  // names A to Z, Z to A, without regard to case
      {1, 1, -1, 1, 0}, {1, 0, 1, -1, 0},  // oldest first, newest first
      {2, 1, -1, 1, 0}, {2, 0, 1, -1, 0},  // smallest first, largest first
      {3, 1, 0, 0, 0},  {3, 0, 0, 0, 0},   // the folder: no order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "/" + std::to_string(c.toggle));
    EXPECT_EQ(CompareLogItems(a, b, c.column, c.toggle), c.ab);
    EXPECT_EQ(CompareLogItems(b, a, c.column, c.toggle), c.ba);
    EXPECT_EQ(CompareLogItems(a, a2, c.column, c.toggle), c.equal);
  }
}

class AveragePaneTest : public SettingsPaneTest {
 protected:
  void SetUp() override {
    SettingsPaneTest::SetUp();
    setenv("TZ", "UTC0", 1);
    tzset();
    folder_ = (dir_ / "Logs").string();
    std::filesystem::create_directories(folder_);
  }
  void show_average() {
    host();
    const Bstr path(folder_.c_str());
    control_->GPS_Control_SetLogsPath(path);
    control_->SelectTab(kTabAverage);
    pump();
  }
  CAveragePane& pane() { return static_cast<CAveragePane&>(*control_->average_pane()); }
  HWND item(int id) { return GetDlgItem(pane().m_hWnd, id); }
  std::string cell(int row, int column) {
    char buffer[512] = "";
    LVITEMA it{};
    it.iSubItem = column;
    it.pszText = buffer;
    it.cchTextMax = sizeof buffer;
    SendMessageA(item(kList), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    return buffer;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const auto n = static_cast<int>(SendMessageA(item(kList), LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(cell(i, 0));
    return out;
  }
  // The component requests and loads recorded since the last call.
  std::vector<std::string> requests() {
    std::vector<std::string> out;
    for (const std::string& c : fake_->calls)
      if (c.rfind("Component2(", 0) == 0 || c.rfind("LoadData(", 0) == 0) out.push_back(c);
    fake_->calls.clear();
    return out;
  }
  void write_log(const std::string& name, size_t bytes, int64_t unix_time) {
    const auto path = dir_.write_file("Logs/" + name, std::string(bytes, '\0'));
    struct timespec times[2] = {{unix_time, 0}, {unix_time, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  plat::testing::ScratchDir dir_;
  std::string folder_;
};

// Rows: name, date, size in kilobytes ((length >> 10) + 1) and the folder.
TEST_F(AveragePaneTest, RowsShowNameDateSizeAndFolder) {
  write_log("a.gpl", 0, 981173106);
  write_log("b.gpl", 1024, 981173106);
  write_log("c.gpl", 1025, 981173106);
  state_.ListSortColumn = 0;
  state_.ListSortToggle = 1;
  show_average();
  ASSERT_EQ(names(), (std::vector<std::string>{"a.gpl", "b.gpl", "c.gpl"}));
  const char* sizes[] = {"1KB", "2KB", "2KB"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cell(i, 1), "04:05 AM  February 03, 2001");
    EXPECT_EQ(cell(i, 2), sizes[i]);
    EXPECT_EQ(cell(i, 3), folder_);
  }
}

// Header clicks: Name twice sorts A to Z, then Z to A; Folder keeps the order.
TEST_F(AveragePaneTest, HeaderClicksSortTheRows) {
  write_log("b.gpl", 10, 200);
  write_log("a.gpl", 10, 300);
  write_log("c.gpl", 10, 100);
  state_.ListSortColumn = 1;
  state_.ListSortToggle = 0;
  show_average();
  EXPECT_EQ(names(), (std::vector<std::string>{"a.gpl", "b.gpl", "c.gpl"})) << "newest first";
  plat::testing::header_click(item(kList), 0);
  pump();
  EXPECT_EQ(names(), (std::vector<std::string>{"a.gpl", "b.gpl", "c.gpl"}));
  EXPECT_EQ(state_.ListSortToggle, 1);
  clock_.advance(1000);  // not a double click
  plat::testing::header_click(item(kList), 0);
  pump();
  EXPECT_EQ(names(), (std::vector<std::string>{"c.gpl", "b.gpl", "a.gpl"}));
  // The Folder column (off the list's visible width) keeps the rows as they were inserted: each at the top.
  control_->SelectTab(kTabSettings);
  state_.ListSortColumn = 3;
  control_->SelectTab(kTabAverage);
  pump();
  EXPECT_EQ(names(), (std::vector<std::string>{"c.gpl", "b.gpl", "a.gpl"}));
}

// Open: nothing selected asks for a row; two rows load their joined paths, then code 13.
TEST_F(AveragePaneTest, OpenLoadsTheSelectedLogs) {
  write_log("a.gpl", 56, 100);
  write_log("b.gpl", 56, 200);
  state_.ListSortToggle = 1;
  show_average();
  EXPECT_EQ(requests(), (std::vector<std::string>{"Component2(1)", "Component2(15)"})) << "init attaches, then 15";
  ScriptedResponders responders;
  plat::testing::click(item(kOpen));
  pump();
  bool asked = false;
  for (const auto& e : plat::win::UiLog())
    asked |= e.description == "Quorvel GPS: Select a file in the list, then press the Open button.";
  EXPECT_TRUE(asked);
  EXPECT_EQ(requests(), std::vector<std::string>{});
  plat::testing::select_row(item(kList), 0);
  plat::testing::select_row(item(kList), 1, plat::testing::kCtrl);
  plat::testing::click(item(kOpen));
  pump();
  EXPECT_EQ(requests(), (std::vector<std::string>{"LoadData(" + folder_ + "/a.gpl)", "LoadData(" + folder_ + "/b.gpl)",
                                                  "Component2(13)"}));
}

// The buttons' requests, the Select Points latch, and leaving the tab.
TEST_F(AveragePaneTest, ButtonsSendTheirCodes) {
  show_average();
  for (int32_t id : {kAverage, average_ids::kDelete, kClearAll, kUndo, kRedo, kSave}) pane().EnableCommand(id, true);
  requests();
  const std::pair<int32_t, const char*> clicks[] = {{kAverage, "Component2(7)"}, {average_ids::kDelete, "Component2(8)"},
                                                    {kClearAll, "Component2(9)"}, {kUndo, "Component2(10)"},
                                                    {kRedo, "Component2(12)"},   {kSave, "Component2(14)"},
                                                    {kSelect, "Component2(1,1)"}};
  for (auto [id, code] : clicks) {
    plat::testing::click(item(id));
    pump();
    EXPECT_EQ(requests(), std::vector<std::string>{code}) << id;
  }
  control_->GPS_Control2_Message(1, nullptr);
  EXPECT_TRUE(pane().latched());
  plat::testing::click(item(kSelect));
  pump();
  EXPECT_EQ(requests(), std::vector<std::string>{"Component2(2)"});
  control_->GPS_Control2_Message(2, nullptr);
  EXPECT_FALSE(pane().latched());
  control_->SelectTab(kTabSettings);
  pump();
  EXPECT_EQ(requests(), std::vector<std::string>{"Component2(2)"}) << "leaving the tab ends point selection";
}

// Control2 codes 4..9: zero disables, non-zero enables.
TEST_F(AveragePaneTest, Control2CodesEnableTheCommands) {
  show_average();
  const int32_t buttons[] = {kAverage, kUndo, kRedo, average_ids::kDelete, kClearAll, kSave};
  for (bool on : {true, false, true}) {
    for (LONG code = 4; code <= 9; ++code) control_->GPS_Control2_Message(code, Control2FlagData(on));
    for (int32_t id : buttons) EXPECT_EQ(IsWindowEnabled(item(id)) != FALSE, on) << id << " " << on;
  }
}

// Only the user's changes of the label edit send code 11.
TEST_F(AveragePaneTest, OnlyTheUsersLabelChangesAreSent) {
  CopyText(state_.PointLabel, sizeof state_.PointLabel, "saved");
  show_average();
  char text[64] = "";
  GetDlgItemTextA(pane().m_hWnd, kLabel, text, sizeof text);
  EXPECT_STREQ(text, "saved");
  requests();
  MapPointRecord point;
  point.typeCodeA = static_cast<int32_t>(kAveragedTypeA);
  point.label = "Mean";
  pane().ShowPoint(&point);
  pane().SetState(state_);
  pump();
  EXPECT_EQ(requests(), std::vector<std::string>{}) << "the pane's own writes";
  pane().ShowPoint(&point);
  SetFocus(item(kLabel));
  SendMessageA(item(kLabel), EM_SETSEL, 0, -1);
  plat::testing::type_text("ab");
  pump();
  EXPECT_EQ(requests(), (std::vector<std::string>{"Component2(11)", "Component2(11)"}));
  EXPECT_EQ(control_->average_pane()->AverageLabel(), "ab");
}

// ShowPoint: nothing, an averaged point (label editable) and a plain point; metres for system 0.
TEST_F(AveragePaneTest, ShowPointFillsTheReadoutAndTheLabel) {
  show_average();
  MapPointRecord point;
  point.packedX = static_cast<int32_t>((256.0 - 71.0) * 8388608.0);
  point.packedY = static_cast<int32_t>((256.0 - 42.0) * 8388608.0);
  point.elevation = 1000.0;  // feet
  point.typeCodeA = static_cast<int32_t>(kAveragedTypeB);
  point.label = "Corner";
  pane().ShowPoint(&point);
  char text[64] = "";
  GetDlgItemTextA(pane().m_hWnd, kLabel, text, sizeof text);
  EXPECT_STREQ(text, "Corner");
  EXPECT_TRUE(IsWindowEnabled(item(kLabel)));
  EXPECT_EQ(pane().Readout().row(5), "304.80 meters");
  point.typeCodeA = 0;
  pane().ShowPoint(&point);
  GetDlgItemTextA(pane().m_hWnd, kLabel, text, sizeof text);
  EXPECT_STREQ(text, "");
  EXPECT_FALSE(IsWindowEnabled(item(kLabel)));
  pane().ShowPoint(nullptr);
  EXPECT_FALSE(IsWindowEnabled(item(kLabel)));
  EXPECT_EQ(pane().Readout().row(5), "");
}

// GetAverageLabel by buffer size, and the undo tip of a long action cut to 39 characters.
TEST_F(AveragePaneTest, TheLabelAndTheTipsFitTheirBuffers) {
  show_average();
  SetWindowTextA(item(kLabel), "Corner post");
  const struct {
    LONG size;
    const char* label;
  } cases[] = {{1, ""}, {5, "Corn"}, {80, "Corner post"}};
  for (const auto& c : cases) {
    SHORT buffer[40];
    std::memset(buffer, 0x55, sizeof buffer);
    control_->GPS_Control2_GetAverageLabel(buffer, c.size);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), c.label) << c.size;
  }
  fake_->undo_tip = std::string(60, 'u');
  char tip[80] = "";
  pane().GetToolTipText(kUndo, tip, sizeof tip);
  EXPECT_EQ(std::string(tip), std::string(39, 'u'));
}

// Destroying the pane saves the label (at most 49 bytes) and the Open button sits one pixel above the
// bottom.
TEST_F(AveragePaneTest, TheLabelIsSavedAndOpenSitsAtTheBottom) {
  show_average();
  RECT client{}, open{};
  GetClientRect(pane().m_hWnd, &client);
  GetWindowRect(item(kOpen), &open);
  POINT bottom{0, open.bottom};
  ScreenToClient(pane().m_hWnd, &bottom);
  EXPECT_EQ(bottom.y, client.bottom - 1);
  SetWindowTextA(item(kLabel), std::string(70, 'x').c_str());
  control_->SelectTab(kTabSettings);
  pump();
  EXPECT_EQ(std::string(state_.PointLabel), std::string(49, 'x'));
}

// The folder watch fills the list again.
TEST_F(AveragePaneTest, TheFolderWatchRefillsTheList) {
  show_average();
  EXPECT_EQ(names(), std::vector<std::string>{});
  write_log("late.gpl", 56, 100);
  clock_.advance(1000);
  pump();
  EXPECT_EQ(names(), std::vector<std::string>{"late.gpl"});
}

}  // namespace
}  // namespace gps::component::testing
