// The report's icons and bitmaps, drawn in code and registered under the report's module: the route
// tree's state icons (32 x 16), the report list's road-type and stop icons (each at 16, 32 and 48 x 16)
// and the bitmaps 18016 and 18019. Their look is the report's own; key colour 0x808000 marks what the
// bitmap buttons leave transparent.
#pragma once

#include <plat/win/winuser.h>


namespace pellastor {

inline constexpr COLORREF kBitmapKeyColour = 0x808000;
inline constexpr UINT kBitmapGoTo = 18016;
inline constexpr UINT kBitmapTurns = 18019;
inline constexpr UINT kBitmapToolbox = 18002;
// The turn view's direction pictures by index: turn right, turn left, bear right, bear left, straight on,
// turn back.
inline constexpr UINT kTurnPictures[6] = {18074, 18076, 18118, 18117, 18119, 18120};

// Registers them once; later calls do nothing.
void RegisterReportImages();

}  // namespace pellastor
