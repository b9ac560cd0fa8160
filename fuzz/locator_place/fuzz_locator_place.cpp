// The place-name locator over "Place.idx", "Place.dat" and "PlaceID.idx" cut from the input: every block,
// a few name searches with states, countries and a region list, shifts both ways, ID reads.
#include "fake_locator_host.h"
#include "fuzz_files.h"
#include "locator_place.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ambrel_fuzz;
  // Must come before AddSource, which is given this folder. With 20 input bytes and lengths 5 and
  // 100, 12 bytes follow the lengths: the first file gets 5, the second is cut to 7, the third is
  // empty.
  write_split_files(data, size, "Place.idx", "Place.dat", "PlaceID.idx");
  const std::string folder = scratch_folder();
  ambrel_testing::FakeLocatorHost host;
  host.regions = {{"GB", "ABD", "Aberdeen", "SCT"}, {"GB", "SCT", "Scotland", ""}};
  host.placePhrases = {"", "Saint ", "Lake ", "burg"};
  // Declared after the host whose address it takes, so it is destroyed first.
  CQVLPlace loc(&host);
  CString error;
  loc.AddSource(folder.c_str(), error);
  // A failed load does not end the run; the calls below also meet whatever state it left.
  error.Empty();
  loc.TestPlaceTable(error);
  error.Empty();
  CQVLResult result;
  BOOL unambiguous = FALSE;
  const char* searches[][3] = {{"", "", ""}, {"Bern", "BE", "CH"}, {"Zug", "", ""}, {"Zzzz", "SCT", "GB"}, {"a", "", "US"}};
  for (auto& s : searches) {
    loc.FindPlacename(s[0], s[1], s[2], "", nullptr, result, unambiguous, error);
    error.Empty();
    for (int k = 0; k < 8 && loc.ShiftCurrent(+1, error); ++k) loc.GetCurrentResult(result);
    // At most 12 steps back after at most 8 forward, so a full walk can end 4 before the starting
    // entry.
    for (int k = 0; k < 12 && loc.ShiftCurrent(-1, error); ++k) loc.GetCurrentResult(result);
    loc.ShiftCurrent(+2500, error);
    loc.ShiftCurrent(-2500, error);
    error.Empty();
  }
  // Added only now, so the five searches above run without this entry.
  loc.RegionList().Add("GBSCT");
  loc.FindPlacename("Bern", "ABD", "GB", "N", nullptr, result, unambiguous, error);
  for (uint32_t id : {0u, 1u, 2u, 3u, 200000u, 0xFFFFFFFFu}) {
    error.Empty();
    loc.FindRecordByID(id, result, error);
  }
  CString first, state, country;
  for (int32_t k = 0; k < loc.GetPlacenameBlockCount() && k < 64; ++k)
    loc.GetPlacenameBlockInfo(k, first, state, country);
  return 0;
}
