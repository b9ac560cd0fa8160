// CResultsPane: the Results tab (dialog 108): the result list of ResultListCore (list 403, header 404,
// paging 406-409) with a count line (400), the text of the last search (402), a no-results text laid
// over the list (444), Go To (405, always the default button) and New Search (453, back to the Advanced
// tab), and the MapTag buttons. A fill marks the results as the Advanced tab's (m_TabOfLastResults 428).
#pragma once

#include <lumera/panes/pane_operations.h>
#include <lumera/panes/result_list_pane.h>

#include <array>

namespace lumera {

class CResultsPane : public CResultListPaneImpl<CResultsPane>, public ResultsPaneOps {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 13> kToolTipRows{{
      {403, 0, nullptr, toolkit::kToolTipCallback, 0},
      {431, 232, nullptr, toolkit::kToolTipStringResource, 0},
      {400, 238, nullptr, toolkit::kToolTipStringResource, 0},
      {401, 239, nullptr, toolkit::kToolTipStringResource, 0},
      {402, 240, nullptr, toolkit::kToolTipStringResource, 0},
      {406, 271, nullptr, toolkit::kToolTipStringResource, 0},
      {407, 272, nullptr, toolkit::kToolTipStringResource, 0},
      {408, 274, nullptr, toolkit::kToolTipStringResource, 0},
      {409, 273, nullptr, toolkit::kToolTipStringResource, 0},
      {453, 315, nullptr, toolkit::kToolTipStringResource, 0},
      {436, 0, nullptr, toolkit::kToolTipCallback, 0},
      {438, 0, nullptr, toolkit::kToolTipCallback, 0},
      {405, 0, nullptr, toolkit::kToolTipCallback, 0},
  }};
  static constexpr std::array<toolkit::PaneTabStopEntry, 14> kTabStopRows{{
      {403, 1, 0}, {400, 0, 0}, {401, 0, 0}, {402, 0, 0}, {444, 0, 0}, {436, 1, 0}, {438, 1, 0},
      {405, 1, 0}, {453, 1, 0}, {431, 1, 0}, {406, 1, 0}, {407, 1, 0}, {408, 1, 0}, {409, 1, 0},
  }};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 9> kOwnerDrawRows{{
      {toolkit::ODK_ICONTEXTBUTTON, 436, 110, 0, 0, 0, 16, 16, 0x502, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 438, 111, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 406, 113, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 407, 112, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 408, 116, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_ICONTEXTBUTTON, 409, 114, 0, 0, 0, 16, 16, 0x500, 0},
      {toolkit::ODK_STYLEDBUTTON, 405, 0, 0, 0, 0, 0, 0, 0x701, 0},
      {toolkit::ODK_STYLEDBUTTON, 453, 0, 0, 0, 0, 0, 0, 0x501, 0},
      {},
  }};

  explicit CResultsPane(CLumeraControl* control);
  // The window goes while the whole pane still exists, so its rows give back their references.
  ~CResultsPane() override;

  toolkit::CPaneDialog& Dialog() override { return *this; }
  void SaveState(bool bClosing) override;
  void Refresh(bool bRefill) override;
  void SelectAllResults() override;
  void GoToResult(int index, bool bGoTo, bool bAct, int* pbCanGoTo, int* pbCanTag) override;
  void SetMapTagEditButton(bool on) override;

  // Colour rules: list 403 the list colour on the text colour; rich edit 444 the panel colour.
  void ApplyColours() override;
  bool OnEnter() override;
  void GetToolTipText(int32_t id, char* buffer, size_t capacity) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  void UpdateControls() override;

 protected:
  int32_t CurrentHint() const override;
  int32_t* SortField() const override;
  LumeraRect* MbrTarget() const override;
  bool ShowsResults() const override;
  int32_t RequeryTab() const override;
  int32_t RequeryShownTab() const override { return kLumeraTabResults; }
  void OnFillHighlightsCleared() override;
  void FinishFill() override;
  void UpdateGoToButton() override;
  void RefreshPane(bool refill) override { Refresh(refill); }
  void LayoutPane() override;

 private:
  void OnInitDialog();
  void OnCommand(int32_t id);
  void ShowNoResultsText();
  void UpdateResultCount();

  CLumeraControl* control_;
};

}  // namespace lumera
