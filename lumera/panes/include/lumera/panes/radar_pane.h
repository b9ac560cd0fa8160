// CRadarPane: the Radar tab (dialog 109): the categories, the repeat and distance settings, the
// destinations found with their description, and the progress controls of a running search. This class
// carries the pane's tables, its colour rules and the operations the find control calls.
//
// The pane owns no search logic: it writes its choices into the ControlState, keeps the radar filter
// (pRadarHFILTER) and talks to the component through the control's relay. A running search calls back
// through the control (BeginSearch, AddFoundItem, ClearSearch, FinishSearch); the pane keeps the
// interface alive by pumping messages inside those calls, readdressing mouse and keyboard input to the
// pane dialog so that the only effect of input is an interrupt.
//
// Sources: radar_pane.cpp (messages, control sets, layout), radar_categories.cpp (the category list,
// box and filter), radar_search.cpp (radius, repeat interval, the run and its pump),
// radar_destinations.cpp (the destination list, its texts, highlights, Recenter and Insert Stop).
//
// Decisions where the behaviour was left open or unsound:
//  - Without the radius unit, label 473 stays as it is; without the radius text, edit 460 stays as it
//    is; the up-down range is set either way. The limit is clamped to 1..32767 (an up-down's range); a
//    unit system outside 0..3 has limit 0.
//  - WM_DESTROY also clears `initialised`, so the next window's WM_INITDIALOG does not pass the
//    interval it writes into 463 to SetRepeatMinutes.
//  - A row's destination (its item data) counts only when it is a record of the current destination
//    list; Recenter and Insert Stop do nothing for a row without one (a double click below the last row).
//  - A WM_QUIT taken by the pump is posted again; the search is interrupted and the pump returns at once.
//    A pane window destroyed during its own pump interrupts the search as well.
//  - Search is enabled only with a category chosen, also when the running controls are put back.
//  - The description appends the second name only when it is not empty; with an empty name the second
//    name takes its place once.
//  - After a refused radius the focus goes to edit 460 (its up-down takes no focus of its own).
#pragma once

#include <lumera/panes/icon_image_list.h>
#include <lumera/panes/pane_operations.h>
#include <toolkit/pane_dialog_impl.h>

#include <plat/win/commctrl.h>

#include <array>
#include <vector>

struct RadarDestination;
struct IQuorvelFramework_PointCollection;

namespace lumera {

class CRadarPane : public toolkit::CPaneDialogImpl<CRadarPane>, public RadarPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 16> kToolTipRows{{
      {474, 330, nullptr, toolkit::kToolTipStringResource, 0},
      {308, 330, nullptr, toolkit::kToolTipStringResource, 0},
      {470, 330, nullptr, toolkit::kToolTipStringResource, 0},
      {459, 339, nullptr, toolkit::kToolTipStringResource, 0},
      {460, 339, nullptr, toolkit::kToolTipStringResource, 0},
      {472, 339, nullptr, toolkit::kToolTipStringResource, 0},
      {473, 339, nullptr, toolkit::kToolTipStringResource, 0},
      {433, 338, nullptr, toolkit::kToolTipStringResource, 0},
      {463, 361, nullptr, toolkit::kToolTipStringResource, 0},
      {468, 361, nullptr, toolkit::kToolTipStringResource, 0},
      {471, 372, nullptr, toolkit::kToolTipStringResource, 0},
      {469, 361, nullptr, toolkit::kToolTipStringResource, 0},
      {405, 349, nullptr, toolkit::kToolTipStringResource, 0},
      {406, 351, nullptr, toolkit::kToolTipStringResource, 0},
      {467, 356, nullptr, toolkit::kToolTipStringResource, 0},
      {466, 357, nullptr, toolkit::kToolTipStringResource, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 24> kTabStopRows{{
      {470, 1, 0}, {308, 1, 0}, {474, 0, 0}, {471, 1, 0}, {463, 1, 0}, {468, 1, 0},
      {469, 0, 0}, {459, 0, 0}, {460, 1, 0}, {472, 1, 0}, {473, 0, 0}, {433, 1, 0},
      {462, 1, 0}, {405, 1, 0}, {406, 1, 0}, {465, 1, 0}, {466, 1, 0}, {467, 1, 0},
      {475, 1, 0}, {476, 1, 0}, {480, 1, 0}, {477, 1, 0}, {461, 1, 0}, {434, 1, 0},
  }};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 5> kOwnerDrawRows{{
      {toolkit::ODK_STYLEDBUTTON, 433, 0, 0, 0, 0, 0, 0, 0x701, 0},
      {toolkit::ODK_STYLEDBUTTON, 434, 0, 0, 0, 0, 0, 0, 0x701, 0},
      {toolkit::ODK_STYLEDBUTTON, 405, 0, 0, 0, 0, 0, 0, 0x501, 0},
      {toolkit::ODK_STYLEDBUTTON, 406, 0, 0, 0, 0, 0, 0, 0x501, 0},
      {},
  }};

  explicit CRadarPane(CLumeraControl* control);
  // The window goes while the whole pane still exists.
  ~CRadarPane() override;

  toolkit::CPaneDialog& Dialog() override { return *this; }
  void SaveState() override;
  void UpdateControls() override;
  void RunSearch() override;
  void BeginSearch(int32_t total) override;
  void ClearSearch() override;
  void AddFoundItem(const CString& text, int32_t count, int* interrupted) override;
  void FinishSearch() override;

  // Colour rules: lists 308 and 462 the list colour on the text colour; rich edits 465 and 475 the
  // panel colour; the category box 470 takes the control colour as a static; the number edits 460 and
  // 463 keep the system colours.
  void ApplyColours() override;
  bool UseControlColorForStatic(HWND child) override;
  bool KeepDefaultEditColors(HWND child) override;
  bool OnEnter() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

 private:
  // ---- radar_pane.cpp ----
  ControlState* state() const;
  bool Alive() const;
  HWND Item(int32_t id) const;
  void Send(LONG code, const VARIANT* p1 = nullptr, VARIANT* result = nullptr);
  void OnInitDialog();
  void OnDestroy();
  bool OnCommand(int32_t id, UINT code);
  bool OnNotify(const NMHDR& header);
  void ShowRunningControls();
  void SetDefaultButton(int32_t id);
  void Layout();

  // ---- radar_categories.cpp ----
  void FillCategories();
  void SyncCategoryChecks();
  void RebuildRadarFilter();
  void AddCategory(uint32_t bit);
  void OnCategoryChanged(const NMLISTVIEW& change);
  void ShowCategoryControl();

  // ---- radar_search.cpp ----
  void RefreshRadiusControls();
  void ResetSearch();
  void RefuseRadius(const CString& message);
  void ShowProgress(int32_t count, const CString* text);
  void EmptyProgress();
  void PumpDuringSearch();
  void SetRepeatMinutes(int32_t minutes);

  // ---- radar_destinations.cpp ----
  void FillResultsList();
  int GetItemImage(const RadarDestination& destination);
  void OnDestinationChanged(const NMLISTVIEW& change);
  void ShowDestinationInfo();
  void ApplyRadarHighlights();
  void Recenter(int item);
  void InsertStop();
  // The destination of row `item` when its item data is a record of the current list; else null.
  RadarDestination* DestinationOfItem(int item) const;
  std::vector<int> SelectedItems() const;
  // A new host point collection (null when the class cannot be created).
  IQuorvelFramework_PointCollection* NewPointCollection() const;

  CLumeraControl* control_;
  IconImageList icons_;
  int32_t total_ = 0;
  int32_t default_button_ = 0;
  bool categories_filled_ = false;
  bool interrupted_ = false;
  bool pressed_ = false;
  bool running_ = false;
  bool initialised_ = false;
  bool syncing_checks_ = false;
};

}  // namespace lumera
