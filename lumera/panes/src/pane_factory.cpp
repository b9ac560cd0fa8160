/*
 * Builds the four find panes for one control and returns them together; each gets a raw pointer to
 * the owner, which must outlive them.
 */
#include <lumera/control/lumera_control.h>
#include <lumera/panes/advanced_search_pane.h>
#include <lumera/panes/quick_search_pane.h>
#include <lumera/panes/radar_pane.h>
#include <lumera/panes/results_pane.h>

namespace lumera {

FindPanes MakeFindPanes(CLumeraControl& owner) {
  FindPanes panes;
  panes.quick = std::make_unique<CQuickSearchPane>(&owner);
  panes.advanced = std::make_unique<CAdvancedSearchPane>(&owner);
  panes.results = std::make_unique<CResultsPane>(&owner);
  panes.radar = std::make_unique<CRadarPane>(&owner);
  return panes;
}

}  // namespace lumera
