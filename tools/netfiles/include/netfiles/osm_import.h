// OpenStreetMap importer: fills the region model from an extract read with libosmium (the only
// translation unit of the project that includes osmium headers).
#pragma once

#include <string>

#include <netfiles/region.h>

namespace netfiles {

// Fills region and the manifest's import entries (arguments, osm_ways_kept, dropped counts, named
// points). False with a message naming the file for a file that cannot be read or holds no routable road.
bool ImportOsm(const std::string& file, Region* region, Manifest* manifest, std::string* error);

}  // namespace netfiles
