// CGpsControl: the GPS component's visible half, a composite control on dialog 105 that works as a tab
// container: a column of four tab buttons (201 Settings, 203 GPS Log, 202 Status, 204 Average, top to
// bottom) and, to their right, the window of the one pane that is selected. The component drives it
// through IQuorvel_GPS_Control and IQuorvel_GPS_Control2; it reaches the component through the eleven
// GPS interfaces it queries in Connect and through IQuorvel_GPS_Component.
//
// Ownership: the framework, the component, the message-box service and the eleven interfaces are held
// (counted) from Connect to Disconnect. The ControlState record (SetState) and the device list (the
// component's Message code 1) belong to the component: they are borrowed, and Disconnect clears both
// pointers with the interfaces. The four pane objects live from FinalConstruct to FinalRelease (the
// construction seam of gps_panes.h); a pane's window exists only while its tab is selected.
//
// Decisions where the behaviour was left open or unsound:
//  - Every interface method answers S_OK. A null record (SetState, GetState) or a null component
//    (Connect) makes the call do nothing; a null framework skips the steps that need it; a null or empty
//    path (SetLogsPath) leaves the panes' folders as they are.
//  - Codes 3, 4, 5 and 7 take the low 16 bits of a VT_I4, sign-extended; code 10 the whole VT_I4; code 18
//    the low 16 bits of a VT_BOOL or VT_I4 tested against 0xFFFF; code 15 two VT_I4 values taken as
//    unsigned 32-bit. A numeric code given another VARIANT type does nothing. Code 6 takes a VT_BSTR;
//    anything else is null text. pvResult is never written.
//  - Code 10 with 1 or 2 selects the Status tab even when that tab is disabled; other values do nothing.
//  - Code 14 re-evaluates the Status tab's enable; only code 9 moves from Status to Settings, so a
//    playback ending while Status is selected leaves that pane shown on a disabled tab.
//  - GetAverageLabel writes 8-bit text into the typelib's 16-bit buffer read as bytes: only inside a
//    non-null buffer of at least one byte, at most BufferSize - 1 bytes and a terminator; without the
//    Average pane's window, one terminator.
//  - FocusAverageTab focuses 204 when it is visible and enabled, else the last visible and enabled tab.
//  - ShowMessage writes 0 (no button) into the answer when nothing is shown.
#pragma once

#include <gps/component/control/gps_panes.h>
#include <gps/component/widgets/satellite_plot.h>

#include <typelibs/gps/gps_component.h>
#include <typelibs/host/framework.h>

#include <plat/com/unknown.h>
#include <plat/com/variant.h>
#include <toolkit/composite_control_impl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace gps::component {

inline constexpr UINT kGpsControlDialog = 105;
// The bearing types of Message code 7: 10041 true bearings (the start value), 10042 magnetic.
inline constexpr LONG kControlBearingTrue = 10041;
inline constexpr char kGpsControlProgId[] = "Quorvel.TB2003.GPS_Control.1";
inline constexpr char kGpsControlIndependentProgId[] = "Quorvel.TB2003.GPS_Control";

// Registers dialog 105 and the four panes' templates once per process.
void RegisterGpsControlResources();

class CGpsControl : public plat::ComObjectRoot,
                    public IQuorvel_GPS_Control,
                    public IQuorvel_GPS_Control2,
                    public toolkit::CCompositeControlImpl<CGpsControl>,
                    public GpsAdvancedSource {
 public:
  QV_COM_MAP_BEGIN(CGpsControl)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Control, IQuorvel_GPS_Control)
  QV_COM_ENTRY(IID_IQuorvel_GPS_Control2, IQuorvel_GPS_Control2)
  QV_COM_ENTRY(IID_IQuorvelFramework_WindowedControl, IQuorvelFramework_WindowedControl)
  QV_COM_MAP_END()
  static constexpr bool kAggregatable = false;

  static constexpr std::array<toolkit::ControlOwnerDrawEntry, 5> kOwnerDrawRows{{
      {toolkit::ODK_TABBUTTON, kTabSettings, 0, 0, 0, 0, 0, 0x407, 0, 1},
      {toolkit::ODK_TABBUTTON, kTabStatus, 0, 0, 0, 0, 0, 0x407, 0, 2},
      {toolkit::ODK_TABBUTTON, kTabGpsLog, 0, 0, 0, 0, 0, 0x407, 0, 3},
      {toolkit::ODK_TABBUTTON, kTabAverage, 0, 0, 0, 0, 0, 0x407, 0, 4},
      {},
  }};
  static constexpr std::array<toolkit::ControlTabStopEntry, 4> kTabStopRows{{
      {kTabSettings, 1, 0},
      {kTabStatus, 1, 0},
      {kTabGpsLog, 1, 0},
      {kTabAverage, 1, 0},
  }};
  static constexpr std::array<toolkit::ControlToolTipEntry, 4> kToolTipRows{{
      {kTabSettings, 0, "Settings", toolkit::kToolTipPlainText},
      {kTabStatus, 0, "Status", toolkit::kToolTipPlainText},
      {kTabGpsLog, 0, "GPS Log", toolkit::kToolTipPlainText},
      {kTabAverage, 0, "Average", toolkit::kToolTipPlainText},
  }};

  CGpsControl();
  ~CGpsControl() override;
  HRESULT FinalConstruct();
  void FinalRelease();

  // ---- IQuorvel_GPS_Control ----
  HRESULT GPS_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;
  HRESULT GPS_Control_Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                              SHORT windowCookie) override;
  HRESULT GPS_Control_SetState(ControlState* state) override;
  HRESULT GPS_Control_GetState(ControlState* state) override;
  HRESULT GPS_Control_Disconnect() override;
  HRESULT GPS_Control_SetLogsPath(BSTR logsPath) override;
  // ---- IQuorvel_GPS_Control2 ----
  HRESULT GPS_Control2_Message(LONG message, LONG* data) override;
  HRESULT GPS_Control2_GetAverageLabel(SHORT* buffer, LONG bufferSize) override;

  // ---- Window ----
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD map_id) override;
  void Layout(int flag) override;
  bool FocusCurrentPane(bool last) override;  // FocusActivePane: backward reports failure
  IUnknown* GetFramework() override { return framework_.get(); }
  SHORT GetComponentCookie() override { return component_cookie_; }
  SHORT GetWindowCookie() override { return window_cookie_; }

  // ---- Tabs, focus and services the panes use ----
  void SelectTab(int32_t tab);
  void LayoutActivePane();
  void UpdateStatusTab();
  void FocusAverageTab();
  // Shows a box through the host's message-box service; *answer 0 when nothing is shown.
  void ShowMessage(const char* text, const char* caption, LONG style, LONG* answer);
  void RunDataExchange();
  void ToggleSplitMap();
  void ShowSplitMap(bool open);

  IQuorvel_GPS_Advanced* AdvancedReader() const override { return advanced_.get(); }

  // ---- What the control holds ----
  ControlState* state() const { return state_; }
  void* device_list() const { return device_list_; }
  IUnknown* component() const { return component_.get(); }
  bool connected() const { return framework_ && component_; }
  int32_t selected_tab() const { return selected_; }
  LONG unit_system() const { return units_; }
  LONG datum() const { return datum_; }
  LONG coordinate_format() const { return format_; }
  LONG bearing_type() const { return bearing_; }
  const std::optional<std::string>& format_text() const { return format_text_; }
  IQuorvel_GPS_System* system() const { return system_.get(); }
  IQuorvel_GPS_System2* system2() const { return system2_.get(); }
  IQuorvel_GPS_Display* display() const { return display_.get(); }
  IQuorvel_GPS_Display2* display2() const { return display2_.get(); }
  IQuorvel_GPS_Status* status() const { return status_.get(); }
  IQuorvel_GPS_Logging* logging() const { return logging_.get(); }
  IQuorvel_GPS_Average* average() const { return average_.get(); }
  IQuorvel_GPS_Component2* component2() const { return component2_.get(); }
  IQuorvel_GPS_PanMap* pan_map() const { return pan_map_.get(); }
  IQuorvel_GPS_AutoPan* auto_pan() const { return auto_pan_.get(); }
  SettingsPaneOps* settings_pane() const { return panes_.settings.get(); }
  StatusPaneOps* status_pane() const { return panes_.status.get(); }
  GpsLogPaneOps* log_pane() const { return panes_.log.get(); }
  AveragePaneOps* average_pane() const { return panes_.average.get(); }
  GpsPane* PaneOfTab(int32_t tab) const;
  // The window of the selected pane when it exists.
  HWND SelectedPaneWindow() const;

 private:
  void Record(const std::string& call) const;
  void ReadAppearanceValues();
  void ReleaseInterfaces();
  void ShowAverageButton();
  void LatchButton(int32_t id, bool on);
  bool FocusWindow(HWND window);
  void SendComponent(LONG code, const VARIANT& param1, VARIANT* result);
  void RouteReadoutSetting(LONG code, const VARIANT& param1);

  plat::ComPtr<IUnknown> framework_;
  plat::ComPtr<IUnknown> component_;
  plat::ComPtr<IQuorvelFramework_MessageBox> message_box_;
  SHORT component_cookie_ = -1;
  SHORT window_cookie_ = -1;
  int32_t selected_ = -1;
  ControlState* state_ = nullptr;
  void* device_list_ = nullptr;
  plat::ComPtr<IQuorvel_GPS_System> system_;
  plat::ComPtr<IQuorvel_GPS_System2> system2_;
  plat::ComPtr<IQuorvel_GPS_Display> display_;
  plat::ComPtr<IQuorvel_GPS_Display2> display2_;
  plat::ComPtr<IQuorvel_GPS_Status> status_;
  plat::ComPtr<IQuorvel_GPS_Advanced> advanced_;
  plat::ComPtr<IQuorvel_GPS_Logging> logging_;
  plat::ComPtr<IQuorvel_GPS_Average> average_;
  plat::ComPtr<IQuorvel_GPS_Component2> component2_;
  plat::ComPtr<IQuorvel_GPS_PanMap> pan_map_;
  plat::ComPtr<IQuorvel_GPS_AutoPan> auto_pan_;
  LONG format_ = 0;
  LONG units_ = 0;
  LONG datum_ = 0;
  std::optional<std::string> format_text_;
  LONG bearing_ = kControlBearingTrue;
  GpsPanes panes_;
  GpsControlSeam seam_;
};

}  // namespace gps::component
