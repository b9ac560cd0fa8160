// Deterministic synthetic regions: towns on a lattice 20-40 km apart, each a grid of named streets
// (class 9) with arterials every fourth street (classes 2 and 3), joined by motorways (class 1) that are
// entered only by ramps (class 4, unnamed) at interchanges, plus the special cases the tests rely on:
// a trunk road with at-grade junctions, an interchange whose second word is 0 (an intended exception),
// a ferry, a trail of set 14, a one-way dead end, a grade-separated crossing split on both roads, links
// of kind 2 and 3, names with alternatives, and stop points of every kind. Same arguments -> the same
// region, bit for bit (own PRNG, no library distributions).
#pragma once

#include <cstdint>
#include <string>

#include <netfiles/region.h>

namespace netfiles {

inline constexpr int kGeneratorVersion = 1;

struct SynthOptions {
  uint32_t nodes = 10000;  // approximate number of host junctions
  uint64_t seed = 1;
  double originLat = 47.15;  // north-west town's centre
  double originLon = 7.85;
  bool edits = false;
};

// False, with the reason, when the options are out of range (--nodes 100 to 5000000, --origin latitude
// -80 to 80 and longitude -179 to 170).
bool CheckSynthOptions(const SynthOptions& options, std::string* error);

// Fills the region and the manifest entries that describe it (arguments, towns, named points, special
// cases, intended exceptions). *edits receives the "RoadEdits.tbl" text when options.edits is set.
bool GenerateRegion(const SynthOptions& options, Region* region, Manifest* manifest, std::string* edits,
                    std::string* error);

// The manifest's argument line for the options (also what makes a rerun a no-op in scripts).
std::string SynthArguments(const SynthOptions& options);

}  // namespace netfiles
