// CQuickSearchPane: the QuickSearch tab (dialog 106): the input box with its history, the search and
// Go To buttons, the MapTag buttons and the result list. This class carries the pane's tables, its colour
// rules and the operations the find control calls; the search behaviour inside them grows with the pane.
#pragma once

#include <lumera/panes/pane_operations.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>

namespace lumera {

class CQuickSearchPane : public toolkit::CPaneDialogImpl<CQuickSearchPane>, public QuickSearchPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 8> kToolTipRows{{
      {432, 227, nullptr, toolkit::kToolTipStringResource, 0},
      {435, 229, nullptr, toolkit::kToolTipStringResource, 0},
      {433, 231, nullptr, toolkit::kToolTipStringResource, 0},
      {431, 232, nullptr, toolkit::kToolTipStringResource, 0},
      {436, 0, nullptr, toolkit::kToolTipCallback, 0},
      {438, 0, nullptr, toolkit::kToolTipCallback, 0},
      {452, 0, nullptr, toolkit::kToolTipCallback, 0},
      {445, 0, nullptr, toolkit::kToolTipCallback, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 13> kTabStopRows{{
      {435, 1, 0}, {436, 1, 0}, {438, 1, 0}, {431, 1, 0}, {433, 1, 0}, {452, 1, 0}, {432, 0, 0},
      {434, 0, 0}, {445, 1, 0}, {447, 1, 0}, {448, 1, 0}, {449, 1, 0}, {450, 1, 0},
  }};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 9> kOwnerDrawRows{{
      {toolkit::ODK_ICONTEXTBUTTON, 436, 110, 0, 0, 0, 16, 16, 0x502, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 438, 111, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_STYLEDBUTTON, 433, 0, 0, 0, 0, 0, 0, 0x701, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 447, 113, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 448, 112, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 449, 116, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 450, 114, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_STYLEDBUTTON, 452, 0, 0, 0, 0, 0, 0, 0x701, 0},
      {},
  }};

  explicit CQuickSearchPane(CLumeraControl* control);

  toolkit::CPaneDialog& Dialog() override { return *this; }
  void SaveState(bool bClosing) override;
  void Refresh(bool bRefill) override;
  void SetSearchText(const CString& text) override;
  void SelectAllResults() override;
  void GoToResult(int index, bool bGoTo, bool bAct, int* pbCanGoTo, int* pbCanTag) override;
  HWND GetInputBox() override;
  void SetMapTagEditButton(bool on) override;

  // Colour rules: rich edit 434 the panel colour; list 445 the list colour on the text colour.
  void ApplyColours() override;
  bool IsSpecialChild(HWND child) override;

 private:
  CLumeraControl* control_;
};

}  // namespace lumera
