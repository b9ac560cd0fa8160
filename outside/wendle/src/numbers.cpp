// Numbers, unit names, distances and compass directions.
#include <wendle/wendle.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "text_scan.h"

using namespace wendle::detail;

namespace {

// One row per unit. The tables are indexed by the numeric value of the unit's enum, so row order
// must follow the enum, and the range checks (below 5 for distances, up to 2 for velocities) must
// follow the row count.
struct UnitNames {
  const char* abbreviated;
  const char* plural;
  const char* singular;
};

constexpr UnitNames kDistanceNames[] = {
    {"km", "kilometers", "kilometer"},
    {"m", "meters", "meter"},
    {"mi", "miles", "mile"},
    {"ft", "feet", "foot"},
    {"nm", "nautical miles", "nautical mile"},
};
constexpr UnitNames kVelocityNames[] = {
    {"km/h", "kilometers per hour", "kilometer per hour"},
    {"mph", "miles per hour", "mile per hour"},
    {"kn", "knots", "knot"},
};

const UnitNames* DistanceNames(GEO_UNIT_DISTANCE unit) {
  const int32_t u = static_cast<int32_t>(unit);
  return (u >= 0 && u < 5) ? &kDistanceNames[u] : nullptr;
}

// Groups the integer digits of a text that WendleFormatNumber accepts.
std::string GroupDigits(std::string_view s) {
  std::string out;
  size_t i = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) out += s[i++];
  size_t end = i;
  while (end < s.size() && IsDigit(s[end])) ++end;
  const size_t digits = end - i;
  for (size_t k = 0; k < digits; ++k) {
    // A comma goes in where the number of digits still to come is a multiple of 3. In "1234567.5"
    // there are 7 digits, so commas precede the digits at k = 1 and k = 4, giving "1,234,567.5".
    // The part from the point on is copied unchanged.
    if (k > 0 && (digits - k) % 3 == 0) out += ',';
    out += s[i + k];
  }
  out.append(s.substr(end));
  return out;
}

// Accepts one optional sign and then a number that fills the rest of the text. An empty text or a
// sign alone is refused.
bool IsPlainNumber(std::string_view s) {
  size_t i = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) i = 1;
  const std::string_view rest = s.substr(i);
  if (rest.empty()) return false;
  return ScanUnsignedDecimal(rest, false, nullptr) == rest.size();
}

// `value` printed with `maxDecimals` decimals, trailing zeros beyond `minDecimals` dropped, no minus
// sign on a zero.
std::string FixedText(double value, int32_t minDecimals, int32_t maxDecimals) {
  // The longest finite double has 309 integer digits; with sign, point and 9 decimals that makes
  // 320 characters, so the buffer is large enough.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(maxDecimals), value);
  std::string s(buf);
  const size_t point = s.find('.');
  if (point != std::string::npos) {
    size_t keep = s.size();
    // Zeros are cut back to this position at most. 12.5 printed as "12.50" becomes "12.5" with
    // minDecimals 0 and stays "12.50" with 2. "3.00" with 0 is cut back to "3." and then loses the
    // point as well.
    const size_t minEnd = point + 1 + static_cast<size_t>(minDecimals);
    while (keep > minEnd && s[keep - 1] == '0') --keep;
    if (keep == point + 1) keep = point;  // no decimals left: drop the point
    s.resize(keep);
  }
  // A small negative value can round to zero: -0.004 with two decimals prints "-0.00", is trimmed
  // to "-0" and ends as "0".
  if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace

BOOL WendleFormatNumber(const char* number, CString& out) {
  if (!number) {
    out.Empty();
    return FALSE;
  }
  const std::string_view s(number);
  if (!IsPlainNumber(s)) {
    // A text that is not a plain number is handed back unchanged, so `out` can still be shown
    // although the result is FALSE.
    out = number;
    return FALSE;
  }
  out = CString(GroupDigits(s));
  return TRUE;
}

BOOL WendleFormatUnit(GEO_UNIT_DISTANCE unit, int32_t abbreviated, CString& out) {
  const UnitNames* n = DistanceNames(unit);
  if (!n) {
    out.Empty();
    return FALSE;
  }
  out = abbreviated ? n->abbreviated : n->plural;
  return TRUE;
}

BOOL WendleFormatUnit(GEO_UNIT_VELOCITY unit, int32_t abbreviated, CString& out) {
  const int32_t u = static_cast<int32_t>(unit);
  if (u < 0 || u > 2) {
    out.Empty();
    return FALSE;
  }
  out = abbreviated ? kVelocityNames[u].abbreviated : kVelocityNames[u].plural;
  return TRUE;
}

// Returns the converted value unrounded, while `out` has the rounded text. An unknown unit or a
// value that is not finite gives 0.0 and an empty text; since 0.0 is also a valid result, the
// empty text is what tells a failure.
double WendleFormatDistance(double km, GEO_UNIT_DISTANCE unit, int32_t abbreviated, int32_t minDecimals,
                            int32_t maxDecimals, CString& out, int32_t groupThousands, int32_t withUnit) {
  const UnitNames* names = DistanceNames(unit);
  const double value = names ? GeoUnits_ConvertDistance(km, GEO_KILOMETERS, unit) : 0.0;
  if (!names || !std::isfinite(km) || !std::isfinite(value)) {
    out.Empty();
    return 0.0;
  }
  // The minimum is limited first because it is the lower bound for the maximum: asking for 3 and 1
  // gives 3 and 3.
  minDecimals = minDecimals < 0 ? 0 : (minDecimals > 9 ? 9 : minDecimals);
  maxDecimals = maxDecimals < minDecimals ? minDecimals : (maxDecimals > 9 ? 9 : maxDecimals);
  std::string text = FixedText(value, minDecimals, maxDecimals);
  // The singular depends on the printed text, not the value: 1.001 with at most two decimals
  // prints "1" and reads "1 mile", while "1.0" takes the plural.
  const bool exactlyOne = text == "1";
  if (groupThousands) text = GroupDigits(text);
  if (withUnit) {
    text += ' ';
    text += abbreviated ? names->abbreviated : (exactlyOne ? names->singular : names->plural);
  }
  out = CString(text);
  return value;
}

BOOL WendleFormatDistance_Auto(double km, int32_t unitSystem, int32_t abbreviated, CString& out) {
  if (!std::isfinite(km) || km < 0.0) {
    out.Empty();
    return FALSE;
  }
  GEO_UNIT_DISTANCE unit = GEO_KILOMETERS;
  // An unknown unit system keeps kilometers and skips the change to a smaller unit.
  if (GeoUnits_ValidSystem(unitSystem)) {
    unit = GeoUnits_DefUnitFromSys(unitSystem);
    const double inUnit = GeoUnits_ConvertDistance(km, GEO_KILOMETERS, unit);
    // Below 1 kilometer, or 0.1 of another default unit, the text changes to feet for systems 1
    // and 3 and to meters otherwise. In a system with kilometers and meters, 0.5 km prints as 500
    // meters.
    const double threshold = unit == GEO_KILOMETERS ? 1.0 : 0.1;
    if (inUnit < threshold) unit = (unitSystem == 1 || unitSystem == 3) ? GEO_FEET : GEO_METERS;
  }
  const bool small = unit == GEO_METERS || unit == GEO_FEET;
  WendleFormatDistance(km, unit, abbreviated, 0, small ? 0 : 2, out, 1, 1);
  // The formatter leaves the text empty when it fails, for example when the conversion overflows,
  // and that becomes FALSE here.
  return out.IsEmpty() ? FALSE : TRUE;
}

// Reads a number and an optional unit name; without a name, bareUnit applies. A leading plus is
// skipped. `km` is written only when the result is TRUE.
BOOL WendleParseDistanceExpression(const char* text, double* km, GEO_UNIT_DISTANCE bareUnit) {
  if (!text || !km || !DistanceNames(bareUnit)) return FALSE;
  std::string_view s = TrimBlanks(text);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double value = 0.0;
  const size_t used = ScanUnsignedDecimal(s, true, &value);
  if (used == 0 || !std::isfinite(value)) return FALSE;
  const std::string_view unitText = TrimBlanks(s.substr(used));
  GEO_UNIT_DISTANCE unit = bareUnit;
  if (!unitText.empty()) {
    static constexpr struct {
      const char* name;
      GEO_UNIT_DISTANCE unit;
    } kUnits[] = {
        {"km", GEO_KILOMETERS},        {"kilometer", GEO_KILOMETERS},     {"kilometers", GEO_KILOMETERS},
        {"kilometre", GEO_KILOMETERS}, {"kilometres", GEO_KILOMETERS},    {"m", GEO_METERS},
        {"meter", GEO_METERS},         {"meters", GEO_METERS},            {"metre", GEO_METERS},
        {"metres", GEO_METERS},        {"mi", GEO_MILES},                 {"mile", GEO_MILES},
        {"miles", GEO_MILES},          {"ft", GEO_FEET},                  {"foot", GEO_FEET},
        {"feet", GEO_FEET},            {"nm", GEO_NAUTICAL_MILES},        {"nmi", GEO_NAUTICAL_MILES},
        {"nautical mile", GEO_NAUTICAL_MILES}, {"nautical miles", GEO_NAUTICAL_MILES},
    };
    bool found = false;
    for (const auto& u : kUnits) {
      // The whole remaining text must equal a name, apart from case, so "m" cannot match as the
      // start of "mi" and an unknown word fails the parse.
      if (EqualsNoCase(unitText, u.name)) {
        unit = u.unit;
        found = true;
        break;
      }
    }
    if (!found) return FALSE;
  }
  const double result = GeoUnits_ConvertDistance(value, unit, GEO_KILOMETERS);
  if (!std::isfinite(result)) return FALSE;
  *km = result;
  return TRUE;
}

namespace {
constexpr const char* kCompassShort[16] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                           "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
constexpr const char* kCompassFull[16] = {
    "north",     "north-northeast", "northeast", "east-northeast", "east",      "east-southeast",
    "southeast", "south-southeast", "south",     "south-southwest", "southwest", "west-southwest",
    "west",      "west-northwest",  "northwest", "north-northwest"};

// Sectors run clockwise from north in steps of 22.5 degrees, so sector 4 is "E" or "east". Sector
// 16 is refused, not wrapped to north.
BOOL CompassText(const char* const* table, int32_t sector, CString& out) {
  if (sector < 0 || sector > 15) {
    out.Empty();
    return FALSE;
  }
  out = table[sector];
  return TRUE;
}
}  // namespace

BOOL WendleFormatCompassDirection(int32_t sector, CString& out) { return CompassText(kCompassShort, sector, out); }
BOOL WendleFormatCompassDirectionFull(int32_t sector, CString& out) {
  return CompassText(kCompassFull, sector, out);
}
