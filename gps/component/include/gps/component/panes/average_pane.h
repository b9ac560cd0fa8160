// CAveragePane: the GPS control's Average tab (dialog 251, 376 x 55 dialog units). It lists the track
// logs of the log folder, loads the chosen ones as points into the component's averaging layer
// (IQuorvel_GPS_Average::LoadData) and sends the point operations (select, average, delete, clear, undo,
// redo, label, save) to the component through IQuorvel_GPS_Component2; the component answers through
// the control's IQuorvel_GPS_Control2, which the control forwards here. A read-out shows one point.
//
// Decisions where the behaviour was left open or unsound:
//  - Paths are the folder and the row's name joined with exactly one separator (log_names.h), for the
//    listing and for LoadData.
//  - The Date comparison answers 0 for equal times; the directions are as the table gives them (toggle 0
//    newest first, toggle 1 oldest first). Sizes are compared, never subtracted.
//  - WM_INITDIALOG sends code 1 (tab shown: attach the averaging layer; nothing when attached) before 15,
//    so the layer detached when the tab was left is attached again.
//  - "Select Points" clicked while unlatched sends code 1 with a non-null Data (a LONG 1), asking the
//    component to start the pick tool too; latched, code 2. Other requests keep a null Data.
//  - Code 11 goes only for changes the user makes in edit 303; the pane's own writes (at set-up, in
//    SetState and in ShowPoint) send nothing.
//  - ShowPoint converts the point's elevation (feet, as the track log stores it) into the read-out's
//    unit: metres for unit systems 0 and 2.
//  - The log folder is made with MakeFolderPath; a failure is reported by the GPS Log pane, which the
//    control gives the same folder in the same call, so one failure shows one message; only a control
//    without that pane has this one report it.
//  - The undo and redo tips are asked as 40 wide characters (the 80-byte buffer) and shown narrowed.
#pragma once

#include <gps/component/control/gps_panes.h>
#include <gps/component/panes/log_names.h>
#include <gps/component/widgets/position_readout.h>

#include <plat/sys/fs.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace gps::component {

namespace average_ids {
inline constexpr int32_t kList = 293, kOpen = 294, kEditGroup = 295, kSelect = 296, kSelectLabel = 297,
                         kAverage = 298, kDelete = 299, kClearAll = 300, kUndo = 301, kLabelCaption = 302,
                         kLabel = 303, kSave = 304, kSaveLabel = 305, kRedo = 306, kReadout = 257;
}  // namespace average_ids

// Strings of the tooltips (the component's numbers) and the toggle's bitmaps (ours).
inline constexpr UINT kStrAverageList = 260, kStrAverageOpen = 261, kStrAverageSelect = 262, kStrAverageAverage = 263,
                      kStrAverageDelete = 264, kStrAverageClear = 265, kStrAverageLabel = 267, kStrAverageSave = 268;
inline constexpr int32_t kSelectBitmapNormal = 4290, kSelectBitmapPressed = 4291, kSelectBitmapDisabled = 4292;
inline constexpr UINT_PTR kAverageTimer = 2;

// One row's log: its name, last-write time and size in kilobytes ((length >> 10) + 1).
struct LogFileItem {
  std::string name;
  FILETIME last_write{};
  uint64_t size_kb = 0;
};
// The rows' order: column 0 name, 1 date, 2 size, 3 folder (no order); toggle 1 ascending by name,
// oldest first, smallest first; toggle 0 the reverse.
int CompareLogItems(const LogFileItem& a, const LogFileItem& b, int column, int toggle);

class CAveragePane final : public toolkit::CPaneDialogImpl<CAveragePane>, public AveragePaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 10> kToolTipRows{{
      {average_ids::kList, kStrAverageList, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kOpen, kStrAverageOpen, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kSelect, kStrAverageSelect, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kAverage, kStrAverageAverage, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kDelete, kStrAverageDelete, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kClearAll, kStrAverageClear, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kUndo, 0, nullptr, toolkit::kToolTipCallback, 0},
      {average_ids::kRedo, 0, nullptr, toolkit::kToolTipCallback, 0},
      {average_ids::kLabel, kStrAverageLabel, nullptr, toolkit::kToolTipStringResource, 0},
      {average_ids::kSave, kStrAverageSave, nullptr, toolkit::kToolTipStringResource, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 10> kTabStopRows{{
      {average_ids::kList, 1, 0}, {average_ids::kOpen, 1, 0}, {average_ids::kSelect, 1, 0},
      {average_ids::kUndo, 1, 0}, {average_ids::kRedo, 1, 0}, {average_ids::kAverage, 1, 0},
      {average_ids::kDelete, 1, 0}, {average_ids::kClearAll, 1, 0}, {average_ids::kLabel, 1, 0},
      {average_ids::kSave, 1, 0},
  }};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 2> kOwnerDrawRows{{
      {7, average_ids::kSelect, kSelectBitmapNormal, kSelectBitmapPressed, kSelectBitmapDisabled, 0xFFFFFF, 16, 16,
       toolkit::ODB_LATCH, 0},
      {},
  }};

  explicit CAveragePane(CGpsControl& owner);
  ~CAveragePane() override;

  // ---- GpsPane ----
  toolkit::CPaneDialog& Dialog() override { return *this; }
  bool FocusFirst() override;
  bool FocusLast() override;
  // ---- AveragePaneOps ----
  void SetState(ControlState& state) override;
  void GetState(ControlState& state) override;
  void SetLogFolder(std::string path) override;
  void SelectPoints(bool on) override;
  void ShowPoint(const MapPointRecord* point) override;
  void EnableCommand(int32_t button, bool on) override;
  std::string AverageLabel() override;
  CGpsPositionReadout& Readout() override { return readout_; }

  // ---- Window ----
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  bool OnHookMessage(MSG& msg) override;
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  bool KeepDefaultEditColors(HWND child) override;
  void GetToolTipText(int32_t id, char* buffer, size_t capacity) override;

  const std::string& folder() const { return folder_; }
  bool latched();
  // Fills the list again from the log folder, sorted by the record's column and toggle.
  void FillLogList();
  // Registers dialog 251, its strings and the toggle's bitmaps once per process.
  static void RegisterResources();

 private:
  void SetUp();
  void Send(LONG code, LONG* data = nullptr);
  void OpenSelectedLogs();
  void SortBy(int column);
  void SetLabelText(const char* text);
  void Layout(int height);
  void Tick();

  CGpsControl& control_;
  CGpsPositionReadout readout_;
  std::string folder_ = "C:\\Quorvel Docs\\GPSLogs\\";
  LogFolderWatch watch_;
  UINT_PTR timer_ = 0;
  bool own_write_ = false;  // 303 is being written by the pane
  std::vector<std::unique_ptr<LogFileItem>> items_;
};

}  // namespace gps::component
