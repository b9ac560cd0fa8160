// The turn view's texts that need no window: the time text in three two-digit parts, the distance text
// with one decimal and thousands separators, the direction picture of a heading change, the next-turn
// name and the sums to the end of a leg.
#pragma once

#include <pellastor/route_model.h>

#include <plat/mfc/cstring.h>

#include <cstdint>

namespace pellastor {

// hh, mm and ss of a number of seconds (total hours, so more than 24 is possible), each two digits at
// least ("00" for 0 or below), with ":" between them and an empty suffix.
struct TurnTimeText {
  CString hours = "00", minutes = "00", seconds = "00";
  CString first = ":", second = ":", suffix;
  static TurnTimeText Of(int64_t totalSeconds);
  CString Text() const { return hours + first + minutes + second + seconds + suffix; }
};

// The digits of |value| rounded half away from zero to one decimal, with the thousands separators: 0
// gives "0", 0.04 "0.0", 0.5 "0.5", 12 "12.0", 1234.5 "1,234.5"; the sign is not shown. Not finite: "0".
CString OneDecimalText(double value);
// A distance in kilometres in the default unit of the unit system, as OneDecimalText writes it.
CString TurnDistanceText(double km, int32_t unitSystem);
// The abbreviated name of the unit system's default distance unit.
CString TurnUnitText(int32_t unitSystem);

// The picture index (0 turn right, 1 turn left, 2 bear right, 3 bear left, 4 straight on, 5 turn back)
// of the heading change from an entry to the next (next head bearing minus this tail bearing).
int32_t DirectionPicture(const CItinEntry& entry, const CItinEntry& next);
int32_t DirectionPictureOf(double delta);

// The name of the next turn after entry `entry` of leg `leg`: the next entry's name when its road type is
// not 0, else the leg's end point's name (also for the last entry); empty when that point is missing.
CString NextTurnName(const CRouteLine& route, int32_t leg, int32_t entry);

// Time and distance from entry `entry` of leg `leg` to the end of the leg (this entry included).
int64_t TimeToLegEnd(const CRouteLine& route, int32_t leg, int32_t entry);
double DistanceToLegEnd(const CRouteLine& route, int32_t leg, int32_t entry);

}  // namespace pellastor
