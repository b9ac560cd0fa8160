// `qvhost radar`: one Radar search through the find component's own control and Radar pane, routed by
// the routing component over the data folder's road network, the destinations printed as the pane
// shows them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

extern const char* const kRadarHelp;

// Exit 0 at least one destination listed, 3 none (the pane's refusal of the radius included), 1 set-up
// or data error, 2 usage error.
int run_radar(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

// The demo step "Radar": the defaults on the data folder, the rows, the first destination's description
// and directions; false unless a destination was routed (its description starts with a drive time).
bool demo_radar(const std::string& data_dir, std::ostream& out);

}  // namespace host
