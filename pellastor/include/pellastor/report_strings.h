// The route report's string table (Windows-1252 texts, registered under the module the report is built
// into) and the ids the report's code names.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

namespace pellastor {

enum ReportStringId : UINT {
  IDS_PELLASTOR_CONTROL = 18001,
  IDS_PROPPAGE_NAME = 18003,
  IDS_OFF_ROUTE = 18004,
  IDS_PROPPAGE_CAPTION = 18010,
  IDS_TIP_GOTO = 18014,
  IDS_TIP_GPS_TRACK = 18017,
  IDS_REG_SUBKEY = 18020,
  IDS_COL_FROM = 18025,
  IDS_COL_TO = 18027,
  IDS_ROAD = 18028,
  IDS_COL_LEG_DIST = 18029,
  IDS_DIST_TO_TURN = 18030,
  IDS_COL_TOTAL_DISTANCE = 18031,
  IDS_COL_TIME_TO_TURN = 18032,
  IDS_COL_TOTAL_TIME = 18033,
  IDS_COL_DIRECTION = 18034,
  IDS_COL_NEAR = 18035,
  IDS_COL_EXIT = 18036,
  IDS_LAT = 18037,
  IDS_LON = 18038,
  IDS_LEG_LABEL = 18039,        // "%s To %s"
  IDS_BEARING_TRUE = 18040,     // "%s (T)"
  IDS_BEARING_MAGNETIC = 18041, // "%s (M)"
  IDS_COL_WAYPOINT = 18042,
  IDS_DEGREES = 18043,          // "%.2f°"
  IDS_TIME = 18044,             // "%d:%02d:%02d"
  IDS_COL_COMMENTS = 18047,
  IDS_COL_LOCATION = 18049,
  IDS_TIP_SHOW_TURNS = 18051,
  IDS_TIP_SHOW_DIRECTIONS = 18053,
  IDS_TIP_TURN_PICTURE = 18057,
  IDS_COL_ICON = 18066,         // " "
  IDS_TURN_ZERO = 18067,        // "0"
  IDS_TURN_DOUBLE_ZERO = 18068, // "00"
  IDS_TURN_SEPARATOR = 18069,   // ":"
  IDS_COL_TURN_DIRECTION = 18070,
  IDS_COL_SYNOPSIS = 18071,
  IDS_LEFT = 18072,
  IDS_RIGHT = 18073,
  IDS_TURN_FMT = 18074,         // "Turn %s"
  IDS_BEAR_FMT = 18075,         // "Bear %s"
  IDS_CONTINUE_STRAIGHT = 18076,
  IDS_TURN_BACK = 18077,
  IDS_COL_TURN = 18079,
  IDS_COL_TOTAL_DISTANCE_END = 18080,
  IDS_COL_TOTAL_TIME_END = 18081,
  IDS_NAME_WITH_PLACE = 18082,  // "%s (%s)"
  IDS_DEPART = 18083,           // "Depart %s (%s)"
  IDS_ARRIVE = 18084,           // "Arrive at %s"
  IDS_ARRIVE_FINAL = 18085,     // "Arrive at %s"
  IDS_TOLL_ROAD = 18086,        // "%s (Toll Road)"
  IDS_FROM_FIELD = 18087,       // "From %s"
  IDS_LEG_LABEL_NUMBERED = 18088,  // "(%d)%s To (%d)%s"
  IDS_COL_BEARING = 18089,
};

// Registers the table under the report's module (once; later calls do nothing).
void RegisterReportStrings();
// The text of a string id ("" for an id the table does not hold).
CString ReportString(UINT id);

}  // namespace pellastor
