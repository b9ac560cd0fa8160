// CQuickSearchPane: the QuickSearch tab (dialog 106): the input box with its history of searches and an
// example text while there are no results, the Search and Go To buttons, the MapTag buttons and the
// result list of ResultListCore (list 445, header 446, paging 447-450).
//
// The history is ControlState::pSearchForText's QuickSearch list, oldest first; the placeholder (string
// 236) is never stored. Go To is the default button while exactly one row is selected and the input box
// does not have the focus; Search otherwise.
#pragma once

#include <lumera/panes/pane_operations.h>
#include <lumera/panes/result_list_pane.h>

#include <array>

namespace lumera {

class CQuickSearchPane : public CResultListPaneImpl<CQuickSearchPane>, public QuickSearchPaneOps {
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
  // The window goes while the whole pane still exists, so its rows give back their references.
  ~CQuickSearchPane() override;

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
  bool OnEnter() override;
  void GetToolTipText(int32_t id, char* buffer, size_t capacity) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

  // Runs the search of the input text: E_FAIL when Search is disabled or there is no control.
  HRESULT SubmitSearch();
  void UpdateControls() override;

 protected:
  int32_t CurrentHint() const override;
  int32_t* SortField() const override;
  LumeraRect* MbrTarget() const override;
  bool ShowsResults() const override;
  int32_t RequeryTab() const override { return kLumeraTabQuickSearch; }
  int32_t RequeryShownTab() const override { return kLumeraTabQuickSearch; }
  void FinishFill() override;
  void UpdateGoToButton() override;
  void RefreshPane(bool refill) override { Refresh(refill); }
  void LayoutPane() override;
  void ShowListOrText() override;

 private:
  void OnInitDialog();
  void OnDestroy();
  void OnCommand(int32_t id, UINT code);
  LRESULT OnHookChar(const MSG& msg);
  void FillInputHistory(bool set_text, bool select_all);
  void SaveInputToHistory(bool refill, bool from_selection, bool set_text);
  void ShowExampleText();
  CString InputText() const;
  void SetDefaultButton(int32_t id);

  CLumeraControl* control_;
  int32_t default_button_ = 433;
  bool go_to_default_ = false;
};

}  // namespace lumera
