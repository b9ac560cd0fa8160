// What the GPS control asks of its four panes (Settings, Status, GPS Log, Average): one operations
// interface per pane class, and the construction seam through which the control gets them. The pane
// classes and the tests' recording fakes (on the control-less pane base of placeholder_panes.h) all
// implement these interfaces; the control never looks further into a pane.
//
// Every operation may be called while the pane's window does not exist; a pane then does only what needs
// no window. Panes reach the component and the record through the control, whose state, device-list and
// interface pointers are null outside Connect..Disconnect (SetState..Disconnect for the record); every
// pane operation tests them before use.
#pragma once

#include <gps/component/point_layer.h>
#include <gps/component/widgets/position_readout.h>

#include <typelibs/gps/gps_types.h>

#include <plat/win/winuser.h>
#include <toolkit/pane_dialog.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gps::component {

class CGpsControl;

// Tab buttons and the pane dialog templates.
inline constexpr int32_t kTabSettings = 201, kTabStatus = 202, kTabGpsLog = 203, kTabAverage = 204;
inline constexpr UINT kSettingsPaneDialog = 213, kStatusPaneDialog = 214, kGpsLogPaneDialog = 227,
                      kAveragePaneDialog = 251;
// The Status pane's views: main (0) and Satellite Info (button 262).
inline constexpr int32_t kStatusMainView = 0, kStatusSatelliteView = 262;
// The Average pane's command buttons that Control2 codes 4..9 enable.
inline constexpr int32_t kAverageButtonAverage = 298, kAverageButtonUndo = 301, kAverageButtonRedo = 306,
                         kAverageButtonDelete = 299, kAverageButtonClearAll = 300, kAverageButtonSave = 304;

class GpsPane {
 public:
  virtual ~GpsPane() = default;
  // The pane's dialog object (its window is created and destroyed by the control).
  virtual toolkit::CPaneDialog& Dialog() = 0;
  HWND Window() { return Dialog().m_hWnd; }
  // Focus the first / last field; answers whether one was found.
  virtual bool FocusFirst() = 0;
  virtual bool FocusLast() = 0;
};

class SettingsPaneOps : public GpsPane {
 public:
  virtual void SetState(ControlState& state) = 0;
  virtual void GetState(ControlState& state) = 0;
  // Confirms the open sub-dialog as its Done button does.
  virtual void ApplyOpenSubDialog() = 0;
  virtual void RefreshGpsButtons() = 0;
  virtual void ReloadDevice() = 0;     // code 12
  virtual void RefreshSettings() = 0;  // code 19
  virtual void EnableClearTrail() = 0;
  virtual void MapClick(uint32_t x, uint32_t y) = 0;
  virtual void SetPanCaption(bool pan_on) = 0;
};

class StatusPaneOps : public GpsPane {
 public:
  virtual void ShowView(int32_t view) = 0;  // kStatusMainView or kStatusSatelliteView
  virtual CGpsPositionReadout& Readout() = 0;
};

class GpsLogPaneOps : public GpsPane {
 public:
  virtual void SetState(ControlState& state) = 0;
  virtual void GetState(ControlState& state) = 0;
  virtual void SetLogFolder(std::string path) = 0;
  virtual void StopRecording() = 0;                  // code 9
  virtual void LoggingEnded() = 0;                   // code 14
  virtual void RecordingStartedAutomatically() = 0;  // code 20
};

class AveragePaneOps : public GpsPane {
 public:
  virtual void SetState(ControlState& state) = 0;
  virtual void GetState(ControlState& state) = 0;
  virtual void SetLogFolder(std::string path) = 0;
  virtual void SelectPoints(bool on) = 0;                   // Control2 codes 1 and 2
  virtual void ShowPoint(const MapPointRecord* point) = 0;  // code 3; valid during the call only
  virtual void EnableCommand(int32_t button, bool on) = 0;  // codes 4..9
  virtual std::string AverageLabel() = 0;
  virtual CGpsPositionReadout& Readout() = 0;
};

// The four panes of one control; a member left null is a pane the control does without.
struct GpsPanes {
  std::unique_ptr<SettingsPaneOps> settings;
  std::unique_ptr<StatusPaneOps> status;
  std::unique_ptr<GpsLogPaneOps> log;
  std::unique_ptr<AveragePaneOps> average;
};
using GpsPaneFactory = std::function<GpsPanes(CGpsControl& owner)>;
// Receives one line per interface call of the control ("Message(3)", "Connect", "SetState", ...).
using GpsControlRecorder = std::function<void(const std::string& call)>;

// The construction seam: controls constructed from now on take their panes from `panes` (empty: the four
// panes of MakeGpsPanes) and report their interface calls to `recorder` (empty: none). Answers the one
// replaced.
struct GpsControlSeam {
  GpsPaneFactory panes;
  GpsControlRecorder recorder;
};
GpsControlSeam SetGpsControlSeam(GpsControlSeam seam);

// The default panes: Settings (213), Status (214), GPS Log (227) and Average (251).
GpsPanes MakeGpsPanes(CGpsControl& owner);

}  // namespace gps::component
