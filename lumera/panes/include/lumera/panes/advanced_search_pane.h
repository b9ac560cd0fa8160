// CAdvancedSearchPane: the Advanced tab (dialog 107): the option and sub-option lists, up to five field
// boxes, the help text and the search, results and MapTag buttons. This class carries the pane's tables,
// its colour rules and the operations the find control calls.
#pragma once

#include <lumera/panes/pane_operations.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>

namespace lumera {

class CAdvancedSearchPane : public toolkit::CPaneDialogImpl<CAdvancedSearchPane>, public AdvancedSearchPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 20> kToolTipRows{{
      {436, 0, nullptr, toolkit::kToolTipCallback, 0},
      {438, 0, nullptr, toolkit::kToolTipCallback, 0},
      {431, 232, nullptr, toolkit::kToolTipStringResource, 0},
      {410, 277, nullptr, toolkit::kToolTipStringResource, 0},
      {411, 278, nullptr, toolkit::kToolTipStringResource, 0},
      {412, 279, nullptr, toolkit::kToolTipStringResource, 0},
      {413, 280, nullptr, toolkit::kToolTipStringResource, 0},
      {422, 282, nullptr, toolkit::kToolTipStringResource, 0},
      {426, 283, nullptr, toolkit::kToolTipStringResource, 0},
      {451, 314, nullptr, toolkit::kToolTipStringResource, 0},
      {416, 0, nullptr, toolkit::kToolTipCallback, 0},
      {415, 0, nullptr, toolkit::kToolTipCallback, 0},
      {417, 0, nullptr, toolkit::kToolTipCallback, 0},
      {421, 0, nullptr, toolkit::kToolTipCallback, 0},
      {418, 0, nullptr, toolkit::kToolTipCallback, 0},
      {423, 0, nullptr, toolkit::kToolTipCallback, 0},
      {419, 0, nullptr, toolkit::kToolTipCallback, 0},
      {424, 0, nullptr, toolkit::kToolTipCallback, 0},
      {420, 0, nullptr, toolkit::kToolTipCallback, 0},
      {425, 0, nullptr, toolkit::kToolTipCallback, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 20> kTabStopRows{{
      {410, 0, 0}, {412, 1, 0}, {411, 0, 0}, {413, 1, 0}, {436, 1, 0}, {438, 1, 0}, {431, 1, 0},
      {422, 1, 0}, {426, 1, 0}, {451, 1, 0}, {416, 0, 0}, {415, 1, 0}, {417, 0, 0}, {421, 1, 0},
      {418, 0, 0}, {423, 1, 0}, {419, 0, 0}, {424, 1, 0}, {420, 0, 0}, {425, 1, 0},
  }};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 6> kOwnerDrawRows{{
      {toolkit::ODK_ICONTEXTBUTTON, 436, 110, 0, 0, 0, 16, 16, 0x502, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 438, 111, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_STYLEDBUTTON, 422, 0, 0, 0, 0, 0, 0, 0x701, 0},
      {toolkit::ODK_STYLEDBUTTON, 426, 0, 0, 0, 0, 0, 0, 0x501, 0},
      {toolkit::ODK_STYLEDBUTTON, 451, 0, 0, 0, 0, 0, 0, 0x501, 0},
      {},
  }};

  explicit CAdvancedSearchPane(CLumeraControl* control);

  toolkit::CPaneDialog& Dialog() override { return *this; }
  void SaveState() override;
  void Refresh() override;
  void SearchWithOption(LumeraAdvOption* option, const CString& text) override;
  void TakeOverQuickSearch(bool flag) override;
  HWND GetFirstField() override;
  void SetMapTagEditButton(bool on) override;

  // Colour rules: rich edit 414 the panel colour; the five field boxes white with black text.
  void ApplyColours() override;
  bool IsSpecialChild(HWND child) override;

 private:
  CLumeraControl* control_;
};

}  // namespace lumera
