// The host's place names: the location library's place query over the folder's reference tables and
// locator files (DIR/reference), off when the folder holds no place locator.
#pragma once

#include <sarnex/sarnex.h>

#include <cstdint>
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
};

class PlaceNameIndex {
 public:
  PlaceNameIndex();
  ~PlaceNameIndex();
  // Opens DIR/reference. A folder without the place locator leaves the index off and answers true;
  // reference data or locator files that are refused answer false with the folder and the reason.
  bool Open(const std::string& data_dir, std::string* error);
  bool on() const { return on_; }
  // The places named exactly `name` (no case), limited to the state and country when given.
  std::vector<Place> Find(const std::string& name, const std::string& state, const std::string& country);

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  bool on_ = false;
};

}  // namespace host::search
