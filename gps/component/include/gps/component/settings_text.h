// Small helpers of the settings: bounded text copies into ControlState's arrays, the zone index, and
// text numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gps::component {

// Copies text into a fixed array, cut to fit and always terminated.
template <size_t N>
void CopyText(char (&to)[N], std::string_view text) {
  const size_t n = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < n; ++i) to[i] = text[i];
  to[n] = '\0';
}

// The time-zone index of a standard offset in minutes west: (h - 5) mod 25 for whole hours h from -12
// to 12 (5 hours west is 0, UTC 20, 12 hours east 8); -1 for any other offset.
int32_t ZoneIndexFromMinutesWest(int32_t minutesWest);

// A text number in the C locale; 0.0 when the text does not start with one.
double ParseTextNumber(const char* text);

}  // namespace gps::component
