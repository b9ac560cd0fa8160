// Compass sectors, position fields and road-type images of the report list's cells.
#include <pellastor/controls/cell_format.h>

#include <cmath>

namespace pellastor {

// Turns route values into what the report's cells show: compass text, position text and road-type
// images. A bearing belongs to the first sector k whose centre 22.5 * k is within 11.25 degrees,
// so 100 gives 4 (centre 90), while 5 and 350 match none and give 0.
int32_t CompassSector(double bearing) {
  for (int32_t k = 1; k <= 15; ++k)
    if (std::fabs(bearing - 22.5 * k) <= 11.25) return k;
  return 0;
}

CString CompassText(double bearing) {
  CString out;
  WendleFormatCompassDirection(CompassSector(bearing), out);
  return out;
}

PositionFields FormatPosition(uint32_t x, uint32_t y, const ReportDisplay& d) {
  PositionFields f;
  // Latitude comes first here and is taken from y, the second parameter.
  WDLFormatLatLon_Auto(PackedLatitude(y), PackedLongitude(x), f.field1, f.field2, 15, 0, 0, d.lat_lon_format, d.datum,
                       FALSE, f.field3, 0, d.unit_system, d.state_plane_zone, 0);
  return f;
}

CString FormatLocation(uint32_t x, uint32_t y, const ReportDisplay& d) {
  const PositionFields f = FormatPosition(x, y, d);
  CString out;
  WDLReFormatLatLonAsSingleString(d.lat_lon_format, f.field1, f.field2, f.field3, out);
  return out;
}

int32_t RoadTypeImage(int32_t roadType, bool displayRoadTypeIcons) {
  // -1 stands for no image.
  if (!displayRoadTypeIcons) return -1;
  switch (roadType) {
    case 1: return 10;
    case 2: return 15;
    case 3: return 11;
    case 4: return 7;
    case 5: return 14;
    case 6: return 9;
    case 7: return 8;
    case 8: return 12;
    case 9: return 13;
    // Types 10 to 13 share one image, and a type outside 1 to 14 gets 17.
    case 10:
    case 11:
    case 12:
    case 13: return 0;
    case 14: return 16;
    default: return 17;
  }
}

}  // namespace pellastor
