// CAdvancedSearchPane: the Advanced tab (dialog 107): the option and sub-option lists (412 "Find", 413
// "Within"), up to five labelled field boxes with the option's history of entries, the help text (414)
// and the Search, Results and MapTag buttons. A search validates the shown boxes' values by the entries
// the boxes show, stores the entry in the option's history and runs through the control's RunSearch.
//
// What lives with the pane object survives the window (made again on every switch to the tab): the
// remembered field texts and the fields-filled-once flag. The box-to-entry map is rebuilt with the window.
#pragma once

#include <lumera/panes/pane_operations.h>
#include <toolkit/pane_dialog_impl.h>

#include <array>
#include <map>
#include <string>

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
  bool OnEnter() override;
  bool OnEscape() override;
  void GetToolTipText(int32_t id, char* buffer, size_t capacity) override;
  // The children's keys come through the message hook (retrieved messages only): the field boxes' keys
  // to OnKeyDownInField, the other children's to the common key routine.
  toolkit::ChildKeyPath ChildKeys() const override { return toolkit::ChildKeyPath::kMessageHook; }
  bool OnHookMessage(MSG& msg) override { return ForwardKeysAsHookMessages(msg); }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;

  // Runs the search of the shown boxes: false when Search is disabled, a value fails validation or there
  // is no state.
  bool Search();
  void Clear();

 private:
  ControlState* state() const;
  bool Alive() const { return m_hWnd && IsWindow(m_hWnd); }
  void Send(LONG code);
  LumeraAdvOption* CurrentOption() const;
  void OnInitDialog();
  void OnCommand(int32_t id, UINT code);
  // Enter searches, Escape clears, Tab and Shift+Tab move among the field boxes; 0 when acted on.
  LRESULT OnKeyDownInField(const MSG& msg);
  // Option choice: the lists 412 and 413 and the current option.
  void SelectOption(LumeraAdvOption* option, bool forced);
  void SetCurrentOption(LumeraAdvOption* option);
  LumeraAdvOption* SelectedOption(int32_t list) const;
  void OnFindChanged();
  void OnWithinChanged();
  // Fields.
  void RefreshFields();
  void LayoutFields();
  void FillFieldHistory();
  void SaveHistory(bool use_selection, int32_t box);
  void RememberFieldText(int32_t box);
  void OnFieldSelChange(int32_t box);
  void OnFieldEditChange(int32_t box);
  // The one-shot idle timer after an edit: 17201 for the keyword field, 17202 for a special hint.
  void StartIdleTimer(int32_t box);
  // The rich text 414: the help text, the preview of the first result and the keyword-match text.
  void UpdateHintText();
  std::string PreviewFirstResult();
  int32_t KeywordField();
  CString BoxText(int32_t box) const;
  bool IsShownBox(int32_t box) const;
  bool CanSearch() const;
  void EnableControls();
  void UpdateButtons();
  void Layout();
  // The fields area right of the separator: its left edge and width (of the pane's client).
  void FieldsArea(int* left, int* width) const;

  CLumeraControl* control_;
  bool fields_filled_once_ = false;
  std::map<std::string, CString> remembered_;  // by field name
  std::map<int32_t, size_t> box_entries_;      // field box id -> entry index of the current option
  // A list choice moved to the top of its box: the box and the text it shows once the list closes.
  int32_t picked_box_ = 0;
  CString picked_text_;
  int32_t keyword_field_ = -1;                 // the keyword field box (0: none; -1: not looked up)
};

}  // namespace lumera
