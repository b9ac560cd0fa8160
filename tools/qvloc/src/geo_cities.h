// GeoNames' cities as Debian's libgeonames0 carries them: the GResource "/com/lomiri/geonames/cities.compiled"
// inside libgeonames.so.0, a GVariant "a(sssssssudd)" of GeoNames ID, name, admin-1 code, admin-1 name, ISO
// country code, country name, time zone, population, latitude and longitude. The data is CC BY 4.0
// (GeoNames); the library is never linked or loaded: `gresource extract` copies the resource out of the
// file and GLib's GVariant reader parses the bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvloc {

struct City {
  uint32_t geonameId = 0;
  std::string name;  // UTF-8
  std::string admin1Code;
  std::string admin1Name;  // UTF-8
  std::string country;
  uint32_t population = 0;
  double lat = 0.0;
  double lon = 0.0;
};

inline constexpr const char* kCitiesResource = "/com/lomiri/geonames/cities.compiled";
inline constexpr const char* kCitiesPackage = "libgeonames0";

// The installed libgeonames.so.0 (from `dpkg -L libgeonames0`); empty when the package is not installed.
std::string FindGeonamesLibrary();
// The resource's bytes, by `gresource extract LIBRARY RESOURCE`. False with a reason naming the library.
bool ExtractCities(const std::string& library, std::string& bytes, std::string& error);
// Parses the GVariant bytes. `source` names them in messages. False when they are not an array of the
// type above or a record's fields are unusable (an ID that is no number, a point outside the map).
bool ParseCities(const std::string& bytes, const std::string& source, std::vector<City>& cities, std::string& error);

// The GVariant bytes of the cities, as the resource holds them (fixtures); empty when qvloc was built without
// GLib.
std::string EncodeCities(const std::vector<City>& cities);

}  // namespace qvloc
