// Named points of interest of an OpenStreetMap extract: nodes with a name and an amenity, shop or tourism
// tag that the tag table maps to a type-table category (others are counted and left out).
#pragma once

#include "record_set.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qvloc {

struct OsmCounts {
  std::map<std::string, int32_t> kept;      // "amenity=fuel" -> nodes written under it (their first mapped tag)
  std::map<std::string, int32_t> tagged;    // "amenity=fuel" -> named nodes carrying it
  std::map<std::string, int32_t> unmapped;  // tags without a category -> named nodes carrying them
  int32_t nonLatin1 = 0;                    // names left out after transliteration
};

// The tag table's (key, value) pairs.
std::vector<std::pair<std::string, std::string>> OsmTagTable();
// The category's feature code of a tag, 0 when the table has none.
uint32_t OsmTagFC(const std::string& key, const std::string& value);
bool ReadOsmPoints(const std::string& path, std::vector<InputRecord>& records, OsmCounts& counts,
                   std::string& error);

}  // namespace qvloc
