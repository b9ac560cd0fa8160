// The "Find data drivers" demo step: the host's data component and the find component started
// together; the drivers the host learned, the point-of-interest drivers the find component tracks and
// a 30 km region query around the sample's point.town.0 through their connections.
#pragma once

#include <iosfwd>
#include <string>

namespace host {

bool demo_find_data_drivers(const std::string& data_dir, std::ostream& out);

}  // namespace host
