// The pieces of the report list's cell texts that need no window: compass sectors, position fields and
// the road-type image of a cell.
#pragma once

#include <pellastor/controls/report_view.h>
#include <pellastor/route_model.h>

#include <plat/mfc/cstring.h>

#include <cstdint>

namespace pellastor {

// The compass sector of a bearing in degrees: k = 1 … 15 for the first k with |b − 22.5 k| <= 11.25,
// else 0 (north, and anything outside 0 … 360).
int32_t CompassSector(double bearing);
// The sector's text.
CString CompassText(double bearing);

// The three position fields of a packed map point, and the single-string form of the Location column.
struct PositionFields {
  CString field1, field2, field3;
};
PositionFields FormatPosition(uint32_t x, uint32_t y, const ReportDisplay& display);
CString FormatLocation(uint32_t x, uint32_t y, const ReportDisplay& display);

// Degrees of a packed map point.
inline double PackedLatitude(uint32_t y) { return 256.0 - y * (1.0 / 8388608.0); }
inline double PackedLongitude(uint32_t x) { return x * (1.0 / 8388608.0) - 256.0; }

// The image of a step row by the entry's road type; −1 when road-type icons are off.
int32_t RoadTypeImage(int32_t roadType, bool displayRoadTypeIcons);

}  // namespace pellastor
