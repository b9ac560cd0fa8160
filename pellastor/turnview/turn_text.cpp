/*
 * Turns raw seconds, kilometres and bearings into what a turn-by-turn display needs: time split
 * into padded parts, a distance number kept apart from its unit, a picture index and a name. The
 * route helpers look at one leg at a time and accept a leg that does not exist. Nothing here keeps
 * state between calls.
 */
#include <pellastor/turnview/turn_text.h>

#include <sarnex/sarnex.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pellastor {

namespace {

// Negative parts also give "00", so a negative total reads as zero time; 100 or more keeps all its
// digits.
CString TwoDigits(int64_t n) {
  if (n <= 0) return "00";
  CString s;
  s.Format(n < 10 ? "0%lld" : "%lld", static_cast<long long>(n));
  return s;
}

}  // namespace

TurnTimeText TurnTimeText::Of(int64_t total) {
  TurnTimeText t;
  t.hours = TwoDigits(total / 3600);
  t.minutes = TwoDigits((total % 3600) / 60);
  t.seconds = TwoDigits(total % 60);
  return t;
}

CString OneDecimalText(double value) {
  if (!std::isfinite(value)) return "0";
  const double a = std::fabs(value);
  char digits[400];
  // Rounding goes through whole tenths, halves away from zero: 12.25 gives 122.5, then 123, then
  // "12.3". The bound keeps the product inside long long; larger values go to the buffer, which
  // holds even the longest double.
  if (a * 10.0 < 9.0e17) {
    const long long tenths = std::llround(a * 10.0);
    // An exact zero reads "0", but 0.04 rounds to no tenths and reads "0.0".
    if (tenths == 0) return a == 0.0 ? CString("0") : CString("0.0");
    std::snprintf(digits, sizeof digits, "%lld.%lld", tenths / 10, tenths % 10);
  } else {
    std::snprintf(digits, sizeof digits, "%.1f", a);
  }
  CString out;
  WendleFormatNumber(digits, out);
  return out;
}

CString TurnDistanceText(double km, int32_t unitSystem) {
  CString ignored;
  const double v = WendleFormatDistance(km, GeoUnits_DefUnitFromSys(unitSystem), 1, 1, 1, ignored, 0, 1);
  return OneDecimalText(v);
}

CString TurnUnitText(int32_t unitSystem) {
  CString unit;
  WendleFormatUnit(GeoUnits_DefUnitFromSys(unitSystem), 1, unit);
  return unit;
}

// Expects a difference between -360 and 360, since one added turn must bring it into range: -90
// becomes 270 and gives 1.
int32_t DirectionPictureOf(double delta) {
  if (delta < 0) delta += 360.0;
  if (delta >= 355.0 || delta <= 5.0) return 4;
  if (delta >= 175.0 && delta <= 185.0) return 5;
  if (delta <= 45.0) return 2;
  if (delta < 175.0) return 0;
  if (delta < 315.0) return 1;
  return 3;
}

int32_t DirectionPicture(const CItinEntry& entry, const CItinEntry& next) {
  return DirectionPictureOf(next.m_fHeadBearing - entry.m_fTailBearing);
}

CString NextTurnName(const CRouteLine& route, int32_t legIndex, int32_t entry) {
  const CRouteLeg* leg = route.GetLeg(legIndex);
  const CRoutePoint* end = route.GetPoint(legIndex + 1);
  const CString endName = end ? end->m_strText : CString();
  // The last entry of a leg leads to the point that ends it.
  if (!leg || entry >= leg->GetItinCount() - 1) return endName;
  const CItinEntry* next = leg->GetItin(entry + 1);
  return next && next->m_nRoadType != 0 ? next->m_strName : endName;
}

// The given entry itself is counted; pass entry + 1 to leave it out.
int64_t TimeToLegEnd(const CRouteLine& route, int32_t legIndex, int32_t entry) {
  const CRouteLeg* leg = route.GetLeg(legIndex);
  int64_t sum = 0;
  if (leg)
    for (int32_t i = std::max(entry, 0); i < leg->GetItinCount(); ++i) sum += leg->GetItin(i)->m_nTime;
  return sum;
}

double DistanceToLegEnd(const CRouteLine& route, int32_t legIndex, int32_t entry) {
  const CRouteLeg* leg = route.GetLeg(legIndex);
  double sum = 0;
  if (leg)
    for (int32_t i = std::max(entry, 0); i < leg->GetItinCount(); ++i) sum += leg->GetItin(i)->m_fDistance;
  return sum;
}

}  // namespace pellastor
