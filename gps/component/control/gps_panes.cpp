/*
 * Builds the four working panes for a control. CGpsControl::FinalConstruct calls this when its
 * seam supplies no factory, and each pane receives the owning control, through which it reaches
 * shared state and services.
 */
#include <gps/component/control/gps_panes.h>

#include <gps/component/control/gps_control.h>
#include <gps/component/panes/average_pane.h>
#include <gps/component/panes/gps_log_pane.h>
#include <gps/component/panes/settings_pane.h>
#include <gps/component/panes/status_pane.h>

namespace gps::component {

GpsPanes MakeGpsPanes(CGpsControl& owner) {
  GpsPanes panes;
  panes.settings = std::make_unique<CGpsSettingsPane>(owner);
  panes.status = std::make_unique<CGpsStatusPane>(owner);
  panes.log = std::make_unique<CGpsLogPane>(owner);
  panes.average = std::make_unique<CAveragePane>(owner);
  return panes;
}

}  // namespace gps::component
