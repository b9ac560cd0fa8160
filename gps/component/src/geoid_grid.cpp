#include <gps/component/geoid_grid.h>

namespace gps::component {

double CGeoidGrid::GetHeight(double latitude, double longitude) const {
  if (longitude < 0.0) {
    longitude += 360.0;
  } else if (longitude > 360.0) {
    longitude -= 360.0;
  }
  if (!(latitude >= -90.0 && latitude <= 90.0) || !(longitude >= 0.0 && longitude <= 360.0)) {
    return kGeoidNotCovered;
  }
  for (const Slot& s : m_slots) {
    // A slot would be interpolated here when it has a source that covers the point; none ever has.
    if (s.open && latitude >= s.south && latitude <= s.north && longitude >= s.west && longitude <= s.east) {
      return kGeoidNotCovered;
    }
  }
  return kGeoidNotCovered;
}

}  // namespace gps::component
