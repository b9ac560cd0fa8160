/*
 * Holds the control's English texts in one table and hands them out by resource id. The table goes
 * into the platform's string resources under this module, and ReportString looks each text up
 * there, not in the table itself. Each lookup first makes sure that the registration has run, so
 * callers need no set-up call of their own.
 */
#include <pellastor/report_strings.h>

#include <plat/res/resources.h>
#include <plat/sys/module.h>

#include <mutex>

namespace pellastor {

namespace {

const std::vector<plat::res::StringEntry>& Table() {
  // Built on the first call and kept for the life of the module. Entries with % are printf-style
  // formats: "%d:%02d:%02d" turns 1, 5, 9 into 1:05:09. A change to the conversions must be
  // matched where the arguments are passed.
  static const std::vector<plat::res::StringEntry> table = {
      {IDS_PELLASTOR_CONTROL, "Pellastor Control"},
      {IDS_PROPPAGE_NAME, "Pellastor Property Page"},
      {IDS_OFF_ROUTE, "Off Route"},
      {IDS_PROPPAGE_CAPTION, "General"},
      {IDS_TIP_GOTO, "Recenters the map on the selected leg."},
      {IDS_TIP_GPS_TRACK, "Select to follow along in the Route Directions when tracking with GPS."},
      {IDS_REG_SUBKEY, "Pellastor"},
      {IDS_COL_FROM, "From"},
      {IDS_COL_TO, "To"},
      {IDS_ROAD, "Road"},
      {IDS_COL_LEG_DIST, "Leg Dist"},
      {IDS_DIST_TO_TURN, "Dist to Turn"},
      {IDS_COL_TOTAL_DISTANCE, "Total Distance"},
      {IDS_COL_TIME_TO_TURN, "Time to Turn"},
      {IDS_COL_TOTAL_TIME, "Total Time"},
      {IDS_COL_DIRECTION, "Direction"},
      {IDS_COL_NEAR, "Near"},
      {IDS_COL_EXIT, "Exit"},
      {IDS_LAT, "Lat"},
      {IDS_LON, "Lon"},
      {IDS_LEG_LABEL, "%s To %s"},
      {IDS_BEARING_TRUE, "%s (T)"},
      {IDS_BEARING_MAGNETIC, "%s (M)"},
      {IDS_COL_WAYPOINT, "Waypoint"},
      {IDS_DEGREES, "%.2f\xB0"},
      {IDS_TIME, "%d:%02d:%02d"},
      {18046, "The name of the next turn."},
      {IDS_COL_COMMENTS, "Comments"},
      {18048, "Distance to the next turn."},
      {IDS_COL_LOCATION, "Location"},
      {18050, "Time to the next turn."},
      {IDS_TIP_SHOW_TURNS, "Switches to turn-by-turn view."},
      {18052, "Distance to the next waypoint."},
      {IDS_TIP_SHOW_DIRECTIONS, "Return to list view."},
      {18054, "Time to the next waypoint."},
      {18055, "Distance to the end of the route."},
      {18056, "Time to the end of the route."},
      {IDS_TIP_TURN_PICTURE, "Indicates direction of next turn."},
      {IDS_COL_ICON, " "},
      {IDS_TURN_ZERO, "0"},
      {IDS_TURN_DOUBLE_ZERO, "00"},
      {IDS_TURN_SEPARATOR, ":"},
      {IDS_COL_TURN_DIRECTION, "Turn Direction"},
      {IDS_COL_SYNOPSIS, "Synopsis"},
      {IDS_LEFT, "left"},
      {IDS_RIGHT, "right"},
      {IDS_TURN_FMT, "Turn %s"},
      {IDS_BEAR_FMT, "Bear %s"},
      {IDS_CONTINUE_STRAIGHT, "Continue straight"},
      {IDS_TURN_BACK, "Turn back"},
      {IDS_COL_TURN, "Turn"},
      {IDS_COL_TOTAL_DISTANCE_END, "Total Distance"},
      {IDS_COL_TOTAL_TIME_END, "Total Time"},
      {IDS_NAME_WITH_PLACE, "%s (%s)"},
      {IDS_DEPART, "Depart %s (%s)"},
      {IDS_ARRIVE, "Arrive at %s"},
      {IDS_ARRIVE_FINAL, "Arrive at %s"},
      {IDS_TOLL_ROAD, "%s (Toll Road)"},
      {IDS_FROM_FIELD, "From %s"},
      {IDS_LEG_LABEL_NUMBERED, "(%d)%s To (%d)%s"},
      {IDS_COL_BEARING, "Bearing"},
  };
  return table;
}

}  // namespace

void RegisterReportStrings() {
  // call_once lets simultaneous first callers wait until the table is registered. If the
  // registration throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] { plat::res::RegisterStrings(plat::this_module(), Table()); });
}

// An id without a text gives an empty string, not an error, so a missing entry shows up as a blank
// label.
CString ReportString(UINT id) {
  RegisterReportStrings();
  const auto text = plat::res::FindString(plat::this_module(), id);
  return CString(text ? text->c_str() : "");
}

}  // namespace pellastor
