// CRadarPane: the Radar tab (dialog 109): the categories, the repeat and distance settings, the
// destinations found with their description, and the progress controls of a running search. This class
// carries the pane's tables, its colour rules and the operations the find control calls.
#pragma once

#include <lumera/panes/pane_operations.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>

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

  toolkit::CPaneDialog& Dialog() override { return *this; }
  void SaveState() override;
  void UpdateControls() override;
  void RunSearch() override;
  void BeginSearch(int32_t total) override;
  void ClearSearch() override;
  void AddFoundItem(const CString& text, int32_t count, int* interrupted) override;
  void FinishSearch() override;

  // Colour rules: lists 308 and 462 the list colour on the text colour; rich edits 465 and 475 the
  // panel colour; the category box 470 takes the control colour as a static.
  void ApplyColours() override;
  bool UseControlColorForStatic(HWND child) override;

 private:
  CLumeraControl* control_;
};

}  // namespace lumera
