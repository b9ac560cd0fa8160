// The GPS pane classes in their first form (the Settings, Status and GPS Log panes are real:
// panes/settings_pane.h, panes/status_pane.h, panes/gps_log_pane.h): each is its dialog template
// without controls, and its operations do nothing, except that the Average pane owns a real position read-out from construction on (so the control can
// pass display settings to a pane whose window does not exist).
#pragma once

#include <gps/component/control/gps_panes.h>

#include <toolkit/pane_dialog_impl.h>

#include <array>

namespace gps::component {

template <typename Pane>
class PlaceholderPaneBase : public toolkit::CPaneDialogImpl<Pane> {
 public:
  static constexpr std::array<toolkit::PaneToolTipEntry, 0> kToolTipRows{};
  static constexpr std::array<toolkit::PaneTabStopEntry, 0> kTabStopRows{};
  static constexpr std::array<toolkit::PaneOwnerDrawEntry, 1> kOwnerDrawRows{{{}}};

  explicit PlaceholderPaneBase(toolkit::CCompositeControlBase* owner) : toolkit::CPaneDialogImpl<Pane>(owner) {}
};

class AveragePane final : public PlaceholderPaneBase<AveragePane>, public AveragePaneOps {
 public:
  explicit AveragePane(CGpsControl& owner);
  toolkit::CPaneDialog& Dialog() override { return *this; }
  bool FocusFirst() override { return false; }
  bool FocusLast() override { return false; }
  void SetState(ControlState&) override {}
  void GetState(ControlState&) override {}
  void SetLogFolder(std::string) override {}
  void SelectPoints(bool) override {}
  void ShowPoint(const MapPointRecord*) override {}
  void EnableCommand(int32_t, bool) override {}
  std::string AverageLabel() override { return {}; }
  CGpsPositionReadout& Readout() override { return readout_; }

 private:
  CGpsPositionReadout readout_;
};

}  // namespace gps::component
