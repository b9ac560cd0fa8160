// Node locations of an OpenStreetMap extract, for tests that compare the import with its source.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <sarnex/sarnex.h>

namespace netfiles {

// The packed locations of every node of the file, keyed by the low 32 bits of the node id.
bool ReadOsmNodeLocations(const std::string& file, std::map<uint32_t, geoPoint>* out, std::string* error);

}  // namespace netfiles
