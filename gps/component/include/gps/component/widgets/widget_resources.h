// The bitmaps of the GPS display widgets, generated at load time under this library's module handle
// (plat::this_module()): the three digit strips, 12 cells each (0-9, blank, minus), seven-segment
// glyphs in colours of the 16-colour palette (lit segments bright green on black).
#pragma once

#include <cstdint>

namespace gps::component {

inline constexpr uint32_t kDigitStripLarge = 218;   // 312 x 30, cells 26 x 30
inline constexpr uint32_t kDigitStripSmall = 219;   // 156 x 17, cells 13 x 17
inline constexpr uint32_t kDigitStripLog = 249;     // 96 x 13, cells 8 x 13
inline constexpr uint32_t kDigitLit = 0x0000FF00;   // bright green
inline constexpr uint32_t kDigitBackground = 0x00000000;

// Registers the strips once per process; later calls do nothing.
void RegisterWidgetResources();

}  // namespace gps::component
