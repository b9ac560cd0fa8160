// qvhost demo step "Road network": opens the sample region's network through the routing engine's
// route state container and shows what it holds.
#pragma once

#include <ostream>
#include <string>

namespace host {

// Opens DATA/network/connectivity, loads DATA/network/routing/Speed.tbl, prints the node, link and
// tile counts and the nearest link (name and class) to the manifest's first named point. False, with
// the store's message, when the open fails.
bool demo_road_network(const std::string& data_dir, std::ostream& out);

}  // namespace host
