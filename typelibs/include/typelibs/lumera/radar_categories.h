// The Radar's categories: one bit each of ControlState::SelectedFilterBits (chosen) and RadarOptions
// (offered), a label string and the feature codes a chosen category adds to the radar filter.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace lumera {

struct RadarCategory {
  uint32_t bit;
  uint32_t labelId;   // 0: never offered
  const char* label;  // the label string's text, "" when there is none
  std::array<uint32_t, 5> codes;
  uint32_t codeCount;
  std::span<const uint32_t> Codes() const { return {codes.data(), codeCount}; }
};

inline constexpr std::array<RadarCategory, 10> kRadarCategories{{
    {0x1, 331, "Gas Stations", {0x8813C26, 0x8813DF4, 0x8813DF5}, 3},
    {0x2, 332, "Truck/RV Stop/Service", {0x8813C2A, 0x8813DFA, 0x8813DFB, 0x8813DFC, 0x8813DFD}, 5},
    {0x4, 333, "Restaurants", {0x8813CA0, 0x8813CB0, 0x8813DF3}, 3},
    {0x8, 334, "Fast Food", {0x8813CC0}, 1},
    {0x10, 335, "Accommodations", {0x8813CE0, 0x8813DF6, 0x8813DFA}, 3},
    {0x20, 336, "Amusements/Recreation", {0x8813CF0, 0x8813DF9}, 2},
    {0x40, 337, "Exit Services", {0x8813DF0, 0x8813C2B}, 2},
    {0x80, 352, "ATMs", {0x8813D24, 0x8813DF2}, 2},
    {0x100, 0, "", {0x8813D08, 0x8813DF7}, 2},
    {0x200, 0, "", {0x8813C80, 0x8813DFA}, 2},
}};

// The labelled categories' bits in the order the list and the box offer them (alphabetical by label):
// Accommodations, Amusements/Recreation, ATMs, Exit Services, Fast Food, Gas Stations, Restaurants,
// Truck/RV Stop/Service.
inline constexpr std::array<uint32_t, 8> kRadarOfferOrder{0x10, 0x20, 0x80, 0x40, 0x8, 0x1, 0x4, 0x2};

// The category of a bit, or null.
inline const RadarCategory* FindRadarCategory(uint32_t bit) {
  for (const RadarCategory& c : kRadarCategories)
    if (c.bit == bit) return &c;
  return nullptr;
}

// The exit-services root: a code at or below it in the type hierarchy is an exit.
inline constexpr uint32_t kExitServicesCode = 0x8813DF0;

}  // namespace lumera
