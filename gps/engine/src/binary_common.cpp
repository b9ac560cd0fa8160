// Field updates shared by the binary protocols (see <gps/engine/binary_common.h>).
#include <gps/engine/binary_common.h>
#include <gps/engine/device.h>
#include <gps/engine/gps_time.h>

#include <cmath>

namespace gps {

// Takes the components in m/s and stores km/h. With both under 0.1 there is no usable direction,
// so heading and variation are zeroed, the variation even when keepVariation is set.
void SetVelocity(CGpsDevice& d, double east, double north, bool keepVariation) {
  d.m_dSpeed = std::sqrt(east * east + north * north) * 3.6;
  if (std::fabs(east) < 0.1 && std::fabs(north) < 0.1) {
    d.m_dHeading = 0;
    d.m_dMagVar = 0;
    return;
  }
  // Turns an angle counter-clockwise from east into one clockwise from north: due west gives 90 −
  // 180 = −90, which wraps to 270.
  double h = 90.0 - std::atan2(north, east) * 57.29577951308232;
  while (h < 0) h += 360.0;
  while (h >= 360.0) h -= 360.0;
  d.m_dHeading = h;
  if (!keepVariation) d.m_dMagVar = 0;
}

// The week is range-checked before the cast to int32_t. A rejected week or a calendar year of 0
// leaves the previous date and time standing whole.
void SetGpsDateTime(CGpsDevice& d, double week, double timeOfWeek) {
  if (!std::isfinite(week) || week < 0 || week > 1e6) return;
  const CalendarTime c = GpsTimeToCalendar(GpsTime{static_cast<int32_t>(week), timeOfWeek});
  if (c.year == 0) return;
  d.m_nYear = static_cast<int16_t>(c.year);
  d.m_nMonth = static_cast<int16_t>(c.month);
  d.m_nDay = static_cast<int16_t>(c.day);
  d.m_nHour = static_cast<int16_t>(c.hour);
  d.m_nMinute = static_cast<int16_t>(c.minute);
  d.m_nSecond = static_cast<int16_t>(c.seconds);
}

}  // namespace gps
