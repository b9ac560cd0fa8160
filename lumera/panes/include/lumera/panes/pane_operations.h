// What the find control asks of its four panes: one operations interface per pane class, and the pane
// factory the control makes its panes with (FinalConstruct, in the order QuickSearch, Advanced, Results,
// Radar). The real pane classes and the test doubles both implement these interfaces; the control never
// looks further into a pane.
//
// Every operation may be called while the pane's window does not exist; a pane then does only what needs
// no window. Operations that run a search or show progress may pump messages.
#pragma once

#include <plat/mfc/cstring.h>
#include <typelibs/lumera/control_state.h>
#include <plat/win/winuser.h>
#include <toolkit/pane_dialog.h>

#include <functional>
#include <memory>

namespace lumera {

class CLumeraControl;

// Dialog templates of the panes (tab id - 427 + 106).
inline constexpr UINT kQuickSearchPaneDialog = 106;
inline constexpr UINT kAdvancedPaneDialog = 107;
inline constexpr UINT kResultsPaneDialog = 108;
inline constexpr UINT kRadarPaneDialog = 109;

class FindPane {
 public:
  virtual ~FindPane() = default;
  // The pane's dialog object (its window is created and destroyed by the control).
  virtual toolkit::CPaneDialog& Dialog() = 0;
  HWND Window() { return Dialog().m_hWnd; }
};

class QuickSearchPaneOps : public FindPane {
 public:
  virtual void SaveState(bool bClosing) = 0;
  virtual void Refresh(bool bRefill) = 0;
  virtual void SetSearchText(const CString& text) = 0;
  virtual void SelectAllResults() = 0;
  virtual void GoToResult(int index, bool bGoTo, bool bAct, int* pbCanGoTo, int* pbCanTag) = 0;
  virtual HWND GetInputBox() = 0;  // the window of input box 435
  virtual void SetMapTagEditButton(bool on) = 0;
};

class AdvancedSearchPaneOps : public FindPane {
 public:
  virtual void SaveState() = 0;
  virtual void Refresh() = 0;
  virtual void SearchWithOption(LumeraAdvOption* option, const CString& text) = 0;
  virtual void TakeOverQuickSearch(bool flag) = 0;
  virtual HWND GetFirstField() = 0;  // field box 415
  virtual void SetMapTagEditButton(bool on) = 0;
};

class ResultsPaneOps : public FindPane {
 public:
  virtual void SaveState(bool bClosing) = 0;
  virtual void Refresh(bool bRefill) = 0;
  virtual void SelectAllResults() = 0;
  virtual void GoToResult(int index, bool bGoTo, bool bAct, int* pbCanGoTo, int* pbCanTag) = 0;
  virtual void SetMapTagEditButton(bool on) = 0;
};

class RadarPaneOps : public FindPane {
 public:
  virtual void SaveState() = 0;
  virtual void UpdateControls() = 0;
  virtual void RunSearch() = 0;
  virtual void BeginSearch(int32_t total) = 0;
  virtual void ClearSearch() = 0;
  // *interrupted: non-zero when the user interrupted the search.
  virtual void AddFoundItem(const CString& text, int32_t count, int* interrupted) = 0;
  virtual void FinishSearch() = 0;
};

// The four panes of one control; a member left null is a pane the control does without.
struct FindPanes {
  std::unique_ptr<QuickSearchPaneOps> quick;
  std::unique_ptr<AdvancedSearchPaneOps> advanced;
  std::unique_ptr<ResultsPaneOps> results;
  std::unique_ptr<RadarPaneOps> radar;
};
using FindPaneFactory = std::function<FindPanes(CLumeraControl& owner)>;

// The default: the four pane classes, made in the order QuickSearch, Advanced, Results, Radar.
FindPanes MakeFindPanes(CLumeraControl& owner);

}  // namespace lumera
