// CLumeraControl: the find component's visible half, a composite control on dialog 105 that works as a
// tab container: a column of four tab buttons (427 QuickSearch, 428 Advanced, 429 Results, 430 Radar) and,
// to their right, the window of the one pane that is current. It relays every user request to the
// component (IQuorvel_Lumera_Component::Message) and forwards the component's requests
// (IQuorvel_Lumera_Control::Message, LumeraControlCommand) to the panes.
//
// Ownership: the framework and the component are held (counted) from Connect to Disconnect; the
// ControlState record is borrowed from SetState and never copied or freed. The four pane objects are made
// once, in FinalConstruct, through the pane factory (SetFindPaneFactory; default MakeFindPanes), and
// live as long as the control; a pane's window exists only while its tab is current and is destroyed and
// created again on every real tab switch.
//
// Re-entry: the component's searches, its message boxes and choice lists, and the Radar pane's progress
// pump messages inside a relay or a pane call, so a tab click, a host event or a Disconnect can arrive in
// the middle of RunSearch, SelectSubtab or Message. Every public entry holds a reference to the control
// for its duration; after each step that can pump, the remaining steps are dropped when the control lost
// its state, its component or its window meanwhile, and otherwise go on with the pane current then. A
// pane window is always looked up afresh, never kept across such a step.
//
// Decisions where the behaviour was left open or unsound:
//  - SelectSubtab of an id outside 427..430 changes nothing; SetState with such a SelectedSubtab
//    (for example the -1 written before any selection) selects 427.
//  - Without a state, SelectSubtab skips every step that reads or writes it; the switch still happens.
//  - SetState and GetState with a null record answer E_POINTER and change nothing.
//  - Message codes 4 and 11 take vParam1 as text only when it is VT_BSTR; anything else is the empty
//    text. Integer parameters are read from VT_I4 (VT_BOOL too); any other type counts as 0.
//  - RunSearch's second argument marks a re-query after the page size changed; it changes no step here.
//  - GetObjectTexts asks the object, a host result item (IQuorvelFramework_ResultItem), for its country
//    code and its region code: the text it answers is the region key that ApplyRegionMinMag and
//    ApplyRegionMaxMag look up ("US" + "001" = "US001"; the country alone when the region is empty).
#pragma once

#include <lumera/packed_points.h>
#include <lumera/panes/pane_operations.h>
#include <plat/com/unknown.h>
#include <plat/com/variant.h>
#include <toolkit/composite_control_impl.h>
#include <typelibs/lumera/control_state.h>
#include <typelibs/lumera/lumera_interfaces.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace lumera {

inline constexpr UINT kFindControlDialog = 105;
// Strings of the control.
inline constexpr uint32_t kStrDeleteAllMapTags = 276;
inline constexpr uint32_t kStrQuickSearchNotUnderstood = 311;
inline constexpr uint32_t kStrQuickSearchTab = 299;
// The message-box styles the control asks the component for.
inline constexpr int32_t kBoxWarning = 48;         // MB_ICONEXCLAMATION
inline constexpr int32_t kBoxOkCancelQuestion = 33;  // MB_OKCANCEL | MB_ICONQUESTION

// Replaces the pane factory of the controls constructed on this thread from now on; answers the one
// replaced. An empty factory restores MakeFindPanes.
FindPaneFactory SetFindPaneFactory(FindPaneFactory factory);

class CLumeraControl : public plat::ComObjectRoot,
                       public IQuorvel_Lumera_Control,
                       public toolkit::CCompositeControlImpl<CLumeraControl> {
 public:
  QV_COM_MAP_BEGIN(CLumeraControl)
  QV_COM_ENTRY(IID_IQuorvel_Lumera_Control, IQuorvel_Lumera_Control)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = false;

  static constexpr std::array<toolkit::ControlOwnerDrawEntry, 4> kOwnerDrawRows{{
      {toolkit::ODK_TABBUTTON, kLumeraTabQuickSearch, 0, 0, 0, 0, 0, 0x407, 0, 5},
      {toolkit::ODK_TABBUTTON, kLumeraTabAdvanced, 0, 0, 0, 0, 0, 0x407, 0, 6},
      {toolkit::ODK_TABBUTTON, kLumeraTabRadar, 0, 0, 0, 0, 0, 0x407, 0, 7},
      {},
  }};
  static constexpr std::array<toolkit::ControlTabStopEntry, 4> kTabStopRows{{
      {kLumeraTabQuickSearch, 1, 0},
      {kLumeraTabAdvanced, 1, 0},
      {kLumeraTabResults, 1, 0},
      {kLumeraTabRadar, 1, 0},
  }};
  static constexpr std::array<toolkit::ControlToolTipEntry, 4> kToolTipRows{{
      {kLumeraTabQuickSearch, 209, nullptr, toolkit::kToolTipStringResource},
      {kLumeraTabAdvanced, 211, nullptr, toolkit::kToolTipStringResource},
      {kLumeraTabResults, 213, nullptr, toolkit::kToolTipStringResource},
      {kLumeraTabRadar, 215, nullptr, toolkit::kToolTipStringResource},
  }};

  CLumeraControl();
  ~CLumeraControl() override;
  HRESULT FinalConstruct();
  void FinalRelease();  // DestroyPanes

  // ---- IQuorvel_Lumera_Control ----
  HRESULT Message(LONG code, VARIANT p1, VARIANT p2, VARIANT* result) override;
  HRESULT Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie, SHORT windowCookie) override;
  HRESULT SetState(ControlState* state) override;
  HRESULT GetState(ControlState* state, VARIANT_BOOL disconnecting) override;
  HRESULT Disconnect() override;

  // ---- Window ----
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  void Layout(int flag) override;
  void LayoutTabs(int32_t id) override;
  bool FocusCurrentPane(bool last) override;
  IUnknown* GetFramework() override { return framework_.get(); }
  SHORT GetComponentCookie() override { return component_cookie_; }
  SHORT GetWindowCookie() override { return window_cookie_; }

  // ---- Tabs and panes ----
  // The one way the current tab changes.
  void SelectSubtab(int32_t tab);
  void EnableTabButtons();
  void RefreshCurrentPane(bool flag);
  // The submit of QuickSearch (427) or Advanced (428); answers the tab that should be current afterwards.
  int32_t RunSearch(int32_t tab, bool bRequery = false);
  void ShowSearchOrResults(bool quick);
  void GoToResultInPane(bool quick, int index);
  void TakeOverInAdvanced(bool flag);
  void SetPaneMapTagEditButton(int32_t tab, bool on);
  void DestroyPanes();

  // ---- MapTags ----
  void DeleteMapTags();
  void UpdateMapTagButtons(HWND pane_window, int32_t tab);
  void AddMapTag(int32_t a, const PackedPoint* point, int32_t b, int32_t c, int32_t d, int32_t* out);
  // The result panes' form: the result item itself (pointer-wide) in place of the 32-bit value.
  void AddMapTag(IUnknown* item, const PackedPoint* point, int32_t type, int32_t forced, int32_t query, int32_t* out);
  int32_t ConfirmDeleteAllMapTags();

  // ---- Helpers the panes call ----
  CString GetLastSearchText();
  CString GetLastResultsTabText();
  void ClearSortFlags();
  void ApplyRegionMinMag(int32_t* magnification, const std::string& region);
  void ApplyRegionMaxMag(int32_t* magnification, const std::string& region);
  CString GetObjectTexts(IUnknown* object);

  // ---- The relay and the senders ----
  // Sends one command with six parameters (null: empty) and the caller's result (may be null). Nothing
  // without a component or when it does not answer the component interface.
  void SendComponentMessage(LONG code, const VARIANT* p1 = nullptr, const VARIANT* p2 = nullptr,
                            const VARIANT* p3 = nullptr, const VARIANT* p4 = nullptr, const VARIANT* p5 = nullptr,
                            const VARIANT* p6 = nullptr, VARIANT* result = nullptr);
  // Each relayed command holds the component for its call (it may be disconnected while it answers).
  // While a ComponentHold lives, the commands to the component it holds share its one reference instead
  // (a long run of commands: a fill, the selection highlights); another component connected meanwhile is
  // held per command. Holds nest, each with its own reference.
  class ComponentHold {
   public:
    explicit ComponentHold(CLumeraControl* control);
    ~ComponentHold();
    ComponentHold(const ComponentHold&) = delete;
    ComponentHold& operator=(const ComponentHold&) = delete;

   private:
    CLumeraControl* control_;
    plat::ComPtr<IQuorvel_Lumera_Component> outer_;  // the hold this one is inside of
  };
  void ShowHostMessage(const CString& text);
  void GotoResultMbr(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, const CString& name, bool named);
  // The result panes' form: the area and the point by pointer (pointer-wide), then tag, min and max
  // magnification.
  void GotoResultMbr(const PackedRect* area, const PackedPoint* point, int32_t tag, int32_t minMag, int32_t maxMag,
                     const CString& name, bool named);
  void ZoomToMbr(const PackedRect* mbr, int32_t a, int32_t b, int32_t c);
  void GotoPointAtMag(const PackedPoint* point, int32_t mag, int32_t a, int32_t b);
  bool HintHasField(int32_t hint, int32_t field);
  bool TestQuickSearchSuccess();
  int32_t GetQuickSearchValue();
  void StartRadarTimer();
  void StopRadarTimer();

  // ---- What the control holds ----
  ControlState* state() const { return state_; }
  IUnknown* component() const { return component_.get(); }
  int32_t current_tab() const { return current_tab_; }
  bool first_message() const { return first_message_ != 0; }
  int32_t& maptag_busy() { return maptag_busy_; }
  QuickSearchPaneOps* quick_pane() const { return panes_.quick.get(); }
  AdvancedSearchPaneOps* advanced_pane() const { return panes_.advanced.get(); }
  ResultsPaneOps* results_pane() const { return panes_.results.get(); }
  RadarPaneOps* radar_pane() const { return panes_.radar.get(); }
  // The pane object of a tab (null for an id outside 427..430 or a pane left out).
  FindPane* PaneOfTab(int32_t tab) const;
  // The window of the current pane when it exists.
  HWND CurrentPaneWindow() const;

 private:
  class Guard;
  HRESULT SearchText(const VARIANT& p1, const VARIANT& p2, VARIANT* result);
  void FocusFirst();
  void FocusLast();
  bool FocusWindow(HWND window);
  void LayoutExpress();
  void LayoutPane(RECT client);
  void LayoutPane();
  void LatchTabButtons(int32_t tab);
  void ShowRadarButton();
  void ReleaseSelections();
  int32_t RunQuickSearch(Guard& guard);
  int32_t RunAdvancedSearch(Guard& guard);
  void SendGotoResultMbr(const VARIANT& va, const VARIANT& vb, const VARIANT& vc, const VARIANT& vd,
                         const VARIANT& ve, const CString& name, bool named);
  void SendAddMapTag(const std::function<void(VARIANT&)>& first, const PackedPoint* point, int32_t b, int32_t c,
                     int32_t d, int32_t* out);

  plat::ComPtr<IUnknown> framework_;
  plat::ComPtr<IUnknown> component_;
  plat::ComPtr<IQuorvel_Lumera_Component> component_face_;  // component_'s message interface, asked once
  plat::ComPtr<IQuorvel_Lumera_Component> held_face_;       // the innermost ComponentHold's component
  SHORT component_cookie_ = -1;
  SHORT window_cookie_ = -1;
  int32_t current_tab_ = -1;
  ControlState* state_ = nullptr;
  int32_t maptag_busy_ = 0;
  int32_t first_message_ = 0;
  FindPanes panes_;
  FindPaneFactory factory_;
};

}  // namespace lumera
