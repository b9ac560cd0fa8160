// The records of a locator folder as qvloc reads, checks, generates and writes them.
//
// One ID space: ZIP records take their ZIP (1-99,999); cities and points of interest 200,000 up to
// 11,999,999; phone-exchange points area index x 10,000,000 + local number with area indexes 2-428.
// IDName holds each place's name ("Portland, ME"; outside the US the name alone) under its ID + 200,000
// and "Town, ST" under each ZIP.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvloc {

enum class Kind { Place, Zip, Point };

struct InputRecord {
  Kind kind = Kind::Point;
  uint32_t id = 0;  // 0: to be given
  std::string name;  // Windows-1252
  std::string country;
  std::string state;
  uint32_t fc = 0;  // feature code
  double lat = 0.0;
  double lon = 0.0;
  std::string where;  // "FILE:LINE", or "generated"
  uint32_t geonameId = 0;  // the GeoNames ID of a real city, else 0
};

inline constexpr uint32_t kFirstPlaceID = 200000;
inline constexpr uint32_t kEndPlaceID = 12000000;
inline constexpr uint32_t kPhoneAreaFactor = 10000000;

// The coarsest spatial tier of a tiered set that shows a point of the feature code: 0 for the type table's
// large cities and state capitals (group 20, type 1), 1 for cities (type 2), else 2.
uint8_t SpatialTier(uint32_t fc);

// Appends the records of a TSV file (UTF-8, a header line naming the columns kind, id, name, country,
// state, fc, lat, lon; other columns are ignored). False with "FILE:LINE: reason" on a bad line.
bool ReadTsv(const std::string& path, std::vector<InputRecord>& records, std::string& error);
// Every given ID fits the plan for its kind and none repeats (the message names both lines).
bool CheckIDs(const std::vector<InputRecord>& records, std::string& error);
// Appends a seeded synthetic set of about `count` records whose IDs skip those already present.
void Synthesize(uint32_t seed, uint32_t count, std::vector<InputRecord>& records);
// Gives an ID to every record without one (in place), then writes Place, SpLoc1 (north) and SpLoc2 (south), IDName,
// the phrase tables, "area_code.tab" (area indexes 2-428) and "ISOsub.tab" (from the installed iso-codes)
// into the folder (made when missing). `extraNames` (ID -> Windows-1252 name, county names) go into IDName too.
// A set is written with one SpLoc source per layer (magnifications 0-31, tile level 12), or `tiered` with three
// per layer: magnifications 0-7 at level 6 (tier 0), 8-13 at level 10 (tiers 0-1) and 14-31 at level 14
// (every point); SpLoc1-3 north, then the southern ones (a source without points is left out).
// The files are staged in the folder and moved into place only when all are written (an earlier set's
// SpLoc and Place files that this set does not write are removed then); on a failure, or once `interrupted` is raised, the folder keeps what it
// held and nothing staged is left.
bool WriteSet(const std::string& folder, std::vector<InputRecord>& records, std::string& error,
              const std::map<uint32_t, std::string>& extraNames = {}, bool tiered = false,
              const std::atomic<bool>* interrupted = nullptr);

}  // namespace qvloc
