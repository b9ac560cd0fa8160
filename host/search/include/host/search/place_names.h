// The host's place names: the location library's place query over the folder's reference tables and
// locator files (DIR/reference), off when the folder holds no place locator. The US counties come from
// the postal-code file the locator files were made from (DIR/zips/US.txt, GeoNames' tab-separated
// columns: country, ZIP, place, state name, state code, county name, county FIPS, ...; UTF-8), when the
// folder holds it: a ZIP Code's county, and a place's the county most of the ZIP Codes of its name and
// state lie in (the first of those named on a tie).
#pragma once

#include <sarnex/sarnex.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host::search {

struct Place {
  std::string name;     // CP1252
  std::string state;    // region code, 1 to 3 characters
  std::string country;  // 2 letters
  geoRect rect{};       // packed map coordinates
  geoPoint point{};     // its centre
  std::string type;     // the location library's name of its type ("Large City"), CP1252
  std::string county;   // a US place's or ZIP Code's county (CP1252), empty when unknown
};

class PlaceNameIndex {
 public:
  // At most this many places a name.
  static constexpr int32_t kMaxPlaces = 20;
  PlaceNameIndex();
  ~PlaceNameIndex();
  // Opens DIR/reference. A folder without the place locator leaves the index off and answers true;
  // reference data or locator files that are refused answer false with the folder and the reason.
  bool Open(const std::string& data_dir, std::string* error);
  bool on() const { return on_; }
  // The places named exactly `name` (no case), limited to the state and country when given.
  std::vector<Place> Find(const std::string& name, const std::string& state, const std::string& country);
  // The US ZIP Code labels of a five-digit ZIP Code.
  std::vector<Place> FindZip(const std::string& zip5);
  // The names of a country and of a region of it (CP1252); empty when the index is off or the
  // reference tables know no name.
  std::string CountryName(const std::string& country) const;
  std::string RegionName(const std::string& country, const std::string& region) const;
  // The regions whose code is `code` (no case), as "CCAAA" keys of the reference tables' ISO store.
  std::vector<std::string> RegionKeys(const std::string& code) const;
  // The code of a country given by its code or its exact name (no case); empty when unknown.
  std::string CountryCode(const std::string& codeOrName) const;
  // Reads the counties of a postal-code file (see above); lines it cannot use are passed over. False
  // when the file cannot be read. Open reads DIR/zips/US.txt when it is there.
  bool LoadCounties(const std::string& file);
  std::string CountyOfPlace(const std::string& name, const std::string& state) const;
  std::string CountyOfZip(const std::string& zip5) const;
  bool HasCounties() const { return !zipCounties_.empty(); }

 private:
  struct Library;
  std::vector<Place> Query(const std::string& name, const std::string& state, const std::string& country, bool zip);
  std::unique_ptr<Library> library_;
  bool on_ = false;
  std::map<std::string, std::string> placeCounties_;  // "NAME\tST" (name upper-cased) -> county
  std::map<std::string, std::string> zipCounties_;    // ZIP -> county
};

}  // namespace host::search
