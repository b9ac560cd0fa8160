// Recording stand-ins for the GPS control's four panes: each operation appends "<Pane>.<Operation>[(args)]"
// to one shared log; the focus operations answer scripted values; the Status and Average panes own real
// read-outs, as the real panes do. Made through the control's construction seam (RecordingPaneFactory).
#pragma once

#include <gps/component/control/gps_control.h>
#include <gps/component/control/placeholder_panes.h>

#include <string>
#include <vector>

namespace gps::component::testing {

// Lets a test check which operations the control asks of its panes, and in what order. The factory
// gives all four panes the same PaneScript pointer, so calls to different panes interleave in one
// vector in the order they were made. The answers are read from the script at each call, so a test
// can change them between calls. The panes don't own the script: it must be non-null and outlive
// them.
struct PaneScript {
  std::vector<std::string> log;
  bool focus_first = true;  // what FocusFirst / FocusLast answer
  bool focus_last = true;
  std::string label = "Point 7";  // the Average pane's label
};

// Pane is the derived class itself, passed on to PlaceholderPaneBase; Ops is the operations
// interface that pane implements.
template <typename Pane, typename Ops>
class RecordingPane : public PlaceholderPaneBase<Pane>, public Ops {
 public:
  RecordingPane(CGpsControl& owner, PaneScript* script, const char* name)
      : PlaceholderPaneBase<Pane>(&owner), script_(script), name_(name) {}
  toolkit::CPaneDialog& Dialog() override { return *this; }
  // The entry is written before the answer is read, so a refused focus (false) is logged too.
  bool FocusFirst() override {
    Log("FocusFirst");
    return script_->focus_first;
  }
  bool FocusLast() override {
    Log("FocusLast");
    return script_->focus_last;
  }

 protected:
  // With name_ "Settings" and what "MapClick(3,4)", the entry is "Settings.MapClick(3,4)".
  void Log(const std::string& what) { script_->log.push_back(std::string(name_) + "." + what); }
  PaneScript* script_;
  // Only the pointer is kept, so the name must outlive the pane; the panes below pass string
  // literals.
  const char* name_;
};

class RecordingSettingsPane final : public RecordingPane<RecordingSettingsPane, SettingsPaneOps> {
 public:
  RecordingSettingsPane(CGpsControl& owner, PaneScript* script) : RecordingPane(owner, script, "Settings") {}
  void SetState(ControlState&) override { Log("SetState"); }
  // The state is left untouched: the entry shows that the call came, not what was exchanged.
  void GetState(ControlState&) override { Log("GetState"); }
  // Logged as "Apply", shorter than the method's name; expectations must use the logged form.
  void ApplyOpenSubDialog() override { Log("Apply"); }
  void RefreshGpsButtons() override { Log("RefreshGpsButtons"); }
  void ReloadDevice() override { Log("ReloadDevice"); }
  void RefreshSettings() override { Log("RefreshSettings"); }
  void EnableClearTrail() override { Log("EnableClearTrail"); }
  void MapClick(uint32_t x, uint32_t y) override { Log("MapClick(" + std::to_string(x) + "," + std::to_string(y) + ")"); }
  void SetPanCaption(bool on) override { Log(std::string("SetPanCaption(") + (on ? "1" : "0") + ")"); }
};

class RecordingStatusPane final : public RecordingPane<RecordingStatusPane, StatusPaneOps> {
 public:
  RecordingStatusPane(CGpsControl& owner, PaneScript* script) : RecordingPane(owner, script, "Status") {}
  void ShowView(int32_t view) override { Log("ShowView(" + std::to_string(view) + ")"); }
  // Leaves no log entry, so fetching the read-out doesn't disturb an expected sequence.
  CGpsPositionReadout& Readout() override { return readout_; }

 private:
  CGpsPositionReadout readout_;
};

class RecordingLogPane final : public RecordingPane<RecordingLogPane, GpsLogPaneOps> {
 public:
  RecordingLogPane(CGpsControl& owner, PaneScript* script) : RecordingPane(owner, script, "Log") {}
  void SetState(ControlState&) override { Log("SetState"); }
  void GetState(ControlState&) override { Log("GetState"); }
  void SetLogFolder(std::string path) override { Log("SetLogFolder(" + path + ")"); }
  void StopRecording() override { Log("StopRecording"); }
  void LoggingEnded() override { Log("LoggingEnded"); }
  // Logged as "RecordingStarted", without the "Automatically" of the method's name.
  void RecordingStartedAutomatically() override { Log("RecordingStarted"); }
};

class RecordingAveragePane final : public RecordingPane<RecordingAveragePane, AveragePaneOps> {
 public:
  RecordingAveragePane(CGpsControl& owner, PaneScript* script) : RecordingPane(owner, script, "Average") {}
  void SetState(ControlState&) override { Log("SetState"); }
  void GetState(ControlState&) override { Log("GetState"); }
  void SetLogFolder(std::string path) override { Log("SetLogFolder(" + path + ")"); }
  void SelectPoints(bool on) override { Log(std::string("SelectPoints(") + (on ? "1" : "0") + ")"); }
  // Only whether a point was given is logged, none of its fields.
  void ShowPoint(const MapPointRecord* point) override { Log(point ? "ShowPoint(point)" : "ShowPoint(null)"); }
  // Button 8 switched on gives "Average.Enable(8,1)".
  void EnableCommand(int32_t button, bool on) override {
    Log("Enable(" + std::to_string(button) + "," + (on ? "1" : "0") + ")");
  }
  // Answers from the script without a log entry.
  std::string AverageLabel() override { return script_->label; }
  CGpsPositionReadout& Readout() override { return readout_; }

 private:
  CGpsPositionReadout readout_;
};

inline GpsPaneFactory RecordingPaneFactory(PaneScript* script) {
  // Captures the pointer, not a copy of the script, so each set of panes this makes appends to the
  // caller's log.
  return [script](CGpsControl& owner) {
    GpsPanes panes;
    panes.settings = std::make_unique<RecordingSettingsPane>(owner, script);
    panes.status = std::make_unique<RecordingStatusPane>(owner, script);
    panes.log = std::make_unique<RecordingLogPane>(owner, script);
    panes.average = std::make_unique<RecordingAveragePane>(owner, script);
    return panes;
  };
}

}  // namespace gps::component::testing
