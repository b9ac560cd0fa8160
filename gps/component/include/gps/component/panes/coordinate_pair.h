// The start position's texts: held decimal degrees shown in the host's coordinate format, and typed
// texts of that format read back into decimal degrees. Shared by the Settings pane's display and the
// start-location sub-dialog.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace gps::component {

// Decimal-degree texts `lat` and `lon` formatted in `format` (two display lines). Texts that do not parse
// are shown as they stand.
std::pair<std::string, std::string> FormatCoordinatePair(const char* lat, const char* lon, int32_t format,
                                                         int32_t datum, int32_t units);
// The two field texts of `format` as latitude and longitude; nothing when they do not parse.
std::optional<std::pair<double, double>> ParseCoordinatePair(const char* text1, const char* text2, int32_t format,
                                                             int32_t datum, int32_t units);
// "%f" of a degree value (at most 49 bytes for any value the parser answers).
std::string DegreesText(double degrees);
// The first and second field names of `format`, each followed by ":" (a third name goes first, "/").
std::pair<std::string, std::string> CoordinateLabels(int32_t format);
// A held decimal-degree text read with the C-locale parser; 0 when it does not parse.
double ReadDegrees(const char* text);

}  // namespace gps::component
