// The real-data set: GeoNames' cities as place records, their states as ISO 3166-2 subdivision codes.
#pragma once

#include "geo_cities.h"
#include "record_set.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qvloc {

// The countries and subdivisions of iso-codes, subdivision names as match keys.
struct IsoIndex {
  std::set<std::string> countries;
  std::map<std::string, std::map<std::string, std::string>> subdivisions;  // country -> key -> code ("ME")
};
// Reads iso_3166-1.json and iso_3166-2.json from the folder. False with a reason naming the file.
bool LoadIsoIndex(const std::string& jsonDir, IsoIndex& index, std::string& error);

// An admin-1 or subdivision name as a match key: accents and case dropped, punctuation and runs of spaces
// one space, then prefixes such as "State of " and suffixes such as " Province" removed.
std::string SubdivisionKey(const std::string& utf8);
// The subdivision code (without the country) of a city's admin-1 region; empty when none matches. In the US
// the admin-1 code is the state code itself when iso-codes knows it.
std::string MatchAdmin1(const IsoIndex& index, const std::string& country, const std::string& admin1Code,
                        const std::string& admin1Name);

struct GeoCounts {
  int32_t read = 0;            // cities read
  int32_t nonLatin1 = 0;       // left out: the name stays outside Latin-1 after transliteration
  int32_t unknownCountry = 0;  // left out: a country iso-codes does not know (XK)
  int32_t given = 0;           // left out: a place of the TSV files has the name, country and state
  int32_t admin1Matched = 0;   // written with a state
  int32_t written = 0;
};

// The city types of the type table's group 20 by population (their spatial tier follows, SpatialTier).
uint32_t CityFeatureCode(uint32_t population);

// Appends a place record per city (an ID to be given, `geonameId` set), except those counted out above.
void AddCities(const std::vector<City>& cities, const IsoIndex& index, std::vector<InputRecord>& records,
               GeoCounts& counts);

}  // namespace qvloc
