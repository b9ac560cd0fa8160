// Geoid heights for the position read-out: a set of 20 grid slots. No grid source exists in this
// system, so every slot stays empty and every lookup answers kGeoidNotCovered, which the read-out takes
// as no correction.
#pragma once

#include <array>
#include <cstdint>

namespace gps::component {

inline constexpr double kGeoidNotCovered = -9999.0;

class CGeoidGrid {
 public:
  static constexpr int kSlots = 20;

  // Latitude and longitude in degrees. A longitude below 0 is raised by 360 once, one above 360 lowered
  // by 360 once; a latitude outside ±90 or a longitude still outside 0..360 is not covered.
  double GetHeight(double latitude, double longitude) const;

 private:
  // One grid: the covered bounds, the spacing and the size. Empty (all zero, no source) here.
  struct Slot {
    double south = 0, north = 0, west = 0, east = 0;
    double latStep = 0, lonStep = 0;
    int32_t rows = 0, cols = 0;
    bool open = false;
  };
  std::array<Slot, kSlots> m_slots{};
};

}  // namespace gps::component
