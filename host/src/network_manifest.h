// The named points of a road network's manifest (DIR/network/manifest.txt): lines "point.NAME = X,Y" in
// packed map coordinates.
#pragma once

#include <sarnex/sarnex.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The point NAME of the manifest; false when the file or the line is missing or unreadable.
bool ManifestPoint(const std::string& manifest, const std::string& name, geoPoint* p);

// The first named point of the manifest and its name; false when there is none.
bool FirstManifestPoint(const std::string& manifest, std::string* name, geoPoint* p);

// The manifest's towns in order: point.town.0, point.town.1, ... up to the first number missing.
std::vector<geoPoint> ManifestTowns(const std::string& manifest);

// More than this far apart, two towns make a long leg: the demo's "Route (long leg)" step and the trip
// of tools/trip-sample route from a town to the first town beyond it.
inline constexpr uint32_t kLongLegTownMetres = 40000;

// The first town after towns[from], in manifest order, more than `metres` from it; -1 when none is.
int FirstTownBeyond(const std::vector<geoPoint>& towns, size_t from, uint32_t metres);

}  // namespace host
