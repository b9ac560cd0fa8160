// The named points of a road network's manifest (DIR/network/manifest.txt): lines "point.NAME = X,Y" in
// packed map coordinates.
#pragma once

#include <sarnex/sarnex.h>

#include <string>

namespace host {

// The point NAME of the manifest; false when the file or the line is missing or unreadable.
bool ManifestPoint(const std::string& manifest, const std::string& name, geoPoint* p);

// The first named point of the manifest and its name; false when there is none.
bool FirstManifestPoint(const std::string& manifest, std::string* name, geoPoint* p);

}  // namespace host
