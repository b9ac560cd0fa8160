// Conversions of the texts and values of the find component's settings.
//
// Integers follow the sscanf "%ld" rule (blanks, sign, digits; the rest ignored) with an overflow check:
// a number outside 32 bits is not converted. Decimal numbers follow "%lf" in the C locale; only finite
// values are converted ("nan", "inf" and overflow are not).
#pragma once

#include <toolkit/registry_key.h>
#include <typelibs/lumera/control_state.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumera {

// A REG_DWORD of 4 bytes, as a signed value; false for a missing value or one of another type or size.
bool ReadDwordValue(toolkit::CRegistryKey& key, const char* name, int32_t* out);
bool ScanLong(std::string_view text, int32_t* out);
bool ScanDouble(const char* text, double* out);

// The pieces of a text between separators (empty pieces kept).
std::vector<std::string> SplitText(std::string_view text, char separator);

// "CCAAA,a,b;...": entries of exactly three non-empty parts whose numbers are magnifications; the smaller
// goes to `minimum`, the larger to `maximum`.
void ParseRegionalMagnifications(std::string_view text, LumeraRegionMagMap* minimum, LumeraRegionMagMap* maximum);
// Comma-separated decimal numbers: the finite ones above 0, in order.
std::vector<double> ParsePositiveNumberList(const std::string& text);
// Comma-separated integers, in order; pieces that do not convert are skipped.
std::vector<int32_t> ParseNumberList(std::string_view text);
// Comma-separated integers, sorted, duplicates removed (SuppressedOptions).
std::vector<uint32_t> ParseSortedNumberList(std::string_view text);
// RADAR_DISTANCE: the text's leading integer written back with "%d"; a text without one changes nothing.
bool ParseRadarDistance(std::string_view text, CString* out);
// RADAR_DISTANCE_UNIT: 0, 2 or 4.
bool IsValidDistanceUnit(int32_t unit);

}  // namespace lumera
