// qvhost demo step "Road network": opens the sample region's network through the routing engine's
// route state container and shows what it holds.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace host {

// Opens DATA/network/connectivity, loads DATA/network/routing/Speed.tbl, prints the node, link and
// tile counts and the nearest link (name and class) to the manifest's first named point. False, with
// the store's message, when the open fails.
bool demo_road_network(const std::string& data_dir, std::ostream& out);

// qvhost route: a route between stops through the routing component (Quorvel.TB2003.Kelvarn), which
// the host's folder service points at DATA/network/connectivity and DATA/network/routing, over the
// detailed roads of DATA/network/roads/HostRoads.qrd that the host's data component serves. Exit 0 a
// route, 3 none (a sentence says why), 1 a component or data that cannot be opened, 2 usage.
extern const char* const kRouteHelp;
int run_route(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// qvhost demo step "Route (short leg)": a route between two named points of the sample region a
// few kilometres apart in one town, through the routing component.
bool demo_route(const std::string& data_dir, std::ostream& out);

// qvhost demo step "Route (long leg)": a route between the first two towns of the sample region more
// than 40 km apart, passing through the road network's node nearest their middle (a pass-through stop),
// printed as qvhost route prints it.
bool demo_route_long(const std::string& data_dir, std::ostream& out);

}  // namespace host
