// The facts of the trip on a data folder, DIR/trip.txt, written by tools/trip-sample: plain
// "key = value" lines (blank lines and lines starting with '#' are skipped), every key once:
//   start_name, start_lat, start_lon            the town the trip starts from
//   destination_text                            the far town's name, typed into the find box
//   destination_lat, destination_lon            where that town lies
//   stop_id, stop_lat, stop_lon                 the truck stop beside the route (a location record ID)
// Positions are degrees (WGS 84). A line without '=', an unknown or repeated key, a number that does
// not parse or lies out of range, or a missing key refuses the file; the reason names the line.
#pragma once

#include <cstdint>
#include <string>

namespace host::scenario {

struct TripFacts {
  std::string start_name;
  double start_lat = 0, start_lon = 0;
  std::string destination_text;
  double destination_lat = 0, destination_lon = 0;
  int64_t stop_id = 0;
  double stop_lat = 0, stop_lon = 0;
};

// Reads `path`; false with `why` ("trip.txt line 3: unknown key \"x\"") when it cannot be read or is
// refused.
bool ReadTripFacts(const std::string& path, TripFacts* facts, std::string* why);
// Parses the text of a trip file; `name` prefixes the reasons.
bool ParseTripFacts(const std::string& text, const std::string& name, TripFacts* facts, std::string* why);

}  // namespace host::scenario
