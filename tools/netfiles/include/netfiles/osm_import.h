// OpenStreetMap importer: fills the region model from an extract read with libosmium (the only
// translation unit of the project that includes osmium headers).
#pragma once

#include <string>
#include <vector>

#include <netfiles/region.h>

namespace netfiles {

// Groups of joined roads shorter than this in all are left out of an import: with the ways around them
// left out (no motor cars allowed, or not roads), nothing reaches them, and a stop snapped onto one
// would have no route anywhere.
inline constexpr double kMinIsolatedGroupKm = 0.5;

// Removes the roads of every group of roads joined at shared vertices (x, y, level) whose summed length
// is below minKm, keeping the order of the others; answers, per road as it was, whether it was removed.
std::vector<bool> DropIsolatedRoads(std::vector<Road>* roads, double minKm);

// Fills region and the manifest's import entries (arguments, osm_ways_kept, dropped counts (short, closed to
// cars, isolated), named
// points). False with a message naming the file for a file that cannot be read or holds no routable road.
bool ImportOsm(const std::string& file, Region* region, Manifest* manifest, std::string* error);

}  // namespace netfiles
