#include <gps/component/control/placeholder_panes.h>

#include <gps/component/control/gps_control.h>

namespace gps::component {

SettingsPane::SettingsPane(CGpsControl& owner) : PlaceholderPaneBase(&owner) {}
StatusPane::StatusPane(CGpsControl& owner) : PlaceholderPaneBase(&owner) {}
GpsLogPane::GpsLogPane(CGpsControl& owner) : PlaceholderPaneBase(&owner) {}
AveragePane::AveragePane(CGpsControl& owner) : PlaceholderPaneBase(&owner) {}

GpsPanes MakePlaceholderPanes(CGpsControl& owner) {
  GpsPanes panes;
  panes.settings = std::make_unique<SettingsPane>(owner);
  panes.status = std::make_unique<StatusPane>(owner);
  panes.log = std::make_unique<GpsLogPane>(owner);
  panes.average = std::make_unique<AveragePane>(owner);
  return panes;
}

}  // namespace gps::component
