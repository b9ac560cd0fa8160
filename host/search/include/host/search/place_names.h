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
  uint32_t id = 0;           // the record's ID (AlongRoute's results)
  uint32_t featureCode = 0;  // its feature code (AlongRoute's results)
};

class PlaceNameIndex {
 public:
  // At most this many places a name.
  static constexpr int32_t kMaxPlaces = 20;
  PlaceNameIndex();
  ~PlaceNameIndex();
  // Opens DIR/reference. A folder without the place locator leaves the index off and answers true;
  // reference data or locator files that are refused, or place names that cannot be read at the first
  // search, answer false with the folder and the reason.
  bool Open(const std::string& data_dir, std::string* error);
  bool on() const { return on_; }
  // The places named exactly `name` (no case), limited to the state and country when given. When the
  // location library cannot read its files the answer is empty and *error (when given) gets its message
  // (naming the file); otherwise *error is emptied.
  std::vector<Place> Find(const std::string& name, const std::string& state, const std::string& country,
                          std::string* error = nullptr);
  // The US ZIP Code labels of a five-digit ZIP Code; *error as for Find.
  std::vector<Place> FindZip(const std::string& zip5, std::string* error = nullptr);
  // The place at a map point: the nearest city, town or village point of the spatial locator within
  // kPlaceAtKm of it (its name, type and point; the spatial records carry no region or country). False
  // when there is none, the index is off or the folder has no spatial locator.
  static constexpr double kPlaceAtKm = 10.0;
  bool PlaceAt(const geoPoint& point, Place* place);
  // The points of the spatial locator within `corridorKm` of the route (packed map points in route
  // order; the location library packs the same way) whose feature code is one of `codes` or lies below
  // one of them, in route order: the location library's corridor query, sorted by the route segment
  // nearest to each point, then by the distance from that segment's start. Each with its name, region,
  // country, type name, point, record ID and feature code. Nothing when the index is off, the folder
  // has no spatial locator, the route is empty or the corridor is not above 0; *error gets the library's
  // message when the query fails.
  std::vector<Place> AlongRoute(const std::vector<geoPoint>& route, double corridorKm,
                                const std::vector<uint32_t>& codes, std::string* error);
  // Places at a point can be told: the spatial locator is there and the place locator holds ZIP Code
  // records (the place information at a point with its ZIP Codes).
  bool HasPlacesAtPoint() const { return placesAtPoint_; }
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
  // The place locator holds a US ZIP Code record; *error gets the library's message when it cannot read.
  bool HasZipRecords(std::string* error);
  std::vector<Place> Query(const std::string& name, const std::string& state, const std::string& country, bool zip,
                           std::string* error);
  std::unique_ptr<Library> library_;
  bool on_ = false;
  bool placesAtPoint_ = false;
  std::map<std::string, std::string> placeCounties_;  // "NAME\tST" (name upper-cased) -> county
  std::map<std::string, std::string> zipCounties_;    // ZIP -> county
};

}  // namespace host::search
