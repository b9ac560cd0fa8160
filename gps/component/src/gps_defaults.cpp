// The user-interface state the object starts with, and the small helpers of the settings.
#include <gps/component/gps_system.h>
#include <gps/component/settings_text.h>

#include <plat/sys/clock.h>
#include <plat/sys/systime.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <sstream>

namespace gps::component {

namespace {

// The default start position, in decimal degrees as every reader takes it.
constexpr double kDefaultLatitude = 42.358333;
constexpr double kDefaultLongitude = -71.058333;

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

// Turns minutes west of Greenwich into an index from 0 to 24 that starts at five hours west: 300
// gives 0, 0 gives 20 and -60 gives 19. Adding 25 before the second remainder keeps negative
// results in range. Offsets that are not whole hours, such as -330, or lie beyond 12 hours give
// -1.
int32_t ZoneIndexFromMinutesWest(int32_t minutesWest) {
  if (minutesWest % 60 != 0) return -1;
  const int32_t h = minutesWest / 60;
  if (h < -12 || h > 12) return -1;
  return ((h - 5) % 25 + 25) % 25;
}

double ParseTextNumber(const char* text) {
  if (!text) return 0.0;
  std::istringstream in(text);
  // The classic locale fixes the decimal point as '.', whatever locale the process uses.
  in.imbue(std::locale::classic());
  double v = 0.0;
  if (!(in >> v)) return 0.0;
  return v;
}

void CGpsSystem::SetGpsDefaults() {
  // The whole state is reset first, so fields not named below keep ControlState's own initial
  // values.
  m_state = ControlState{};
  ControlState& s = m_state;
  s.SelectedSubtab = 201;
  s.SelectedDevice = s.SelectedPort = s.HoldSelectedDevice = s.HoldSelectedPort = 1;
  CopyText(s.DeviceSettings, "9600,8,N,1");
  CopyText(s.HoldDeviceSettings, "9600,8,N,1");
  const std::string lat = Degrees(kDefaultLatitude);
  const std::string lon = Degrees(kDefaultLongitude);
  CopyText(s.LocationCoord1, lat);
  CopyText(s.LocationCoord2, lon);
  CopyText(s.HoldLocationCoord1, lat);
  CopyText(s.HoldLocationCoord2, lon);
  s.UseCurrentSystemDateTime = s.HoldUseCurrentSystemDateTime = 1;
  s.Zone = s.HoldZone = ZoneIndexFromMinutesWest(plat::StandardOffsetMinutesWest());

  const time_t now = static_cast<time_t>(plat::UtcNowMs() / 1000);
  struct tm local {};
  // localtime_r is not required to read the time zone setting itself, so tzset is called before
  // it.
  tzset();
  localtime_r(&now, &local);
  // tm_isdst is negative when the state is unknown, which counts as no daylight saving.
  s.DST = s.HoldDST = local.tm_isdst > 0 ? 1 : 0;
  char date[20];
  char time[20];
  // tm_mon counts from 0 and tm_year from 1900: 7 March 2024 has 2 and 124 and becomes "03/07/24".
  std::snprintf(date, sizeof date, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday, local.tm_year % 100);
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  CopyText(s.Date, date);
  CopyText(s.HoldDate, date);
  CopyText(s.Time, time);
  CopyText(s.HoldTime, time);
  s.LogSpeed = 1;
  s.ListSortToggle = 1;
}

}  // namespace gps::component
