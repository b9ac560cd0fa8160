/*
 * Computes the distance and time values of a route entry or leg relative to a GPS position. Each
 * entry is first classed as passed, current or still ahead: the current one uses what the GPS says
 * is left, the others use the route's planned figures or zero. The end-of-leg functions give
 * either plain totals from the start of the route or, when tracking, the sum from the position
 * onwards.
 */
#include <pellastor/gps_values.h>

#include <pellastor/report_strings.h>
#include <pellastor/report_text.h>

#include <algorithm>

namespace pellastor {

namespace {

enum class Where { Before, At, After };

// Orders by leg first, then by entry: with the position at leg 2, entry 3, the pair (1, 9) is
// Before and (2, 4) is After. A negative GPS leg means no position, so everything counts as ahead
// and shows planned values.
Where Relative(int32_t leg, int32_t entry, const GpsPosition& gps) {
  if (gps.leg < 0) return Where::After;
  if (leg < gps.leg || (leg == gps.leg && entry < gps.entry)) return Where::Before;
  return leg == gps.leg && entry == gps.entry ? Where::At : Where::After;
}

// The value -1.0 marks off route for callers that read the number and not the text.
RelativeValue OffRoute() { return RelativeValue{ReportString(IDS_OFF_ROUTE), -1.0, true}; }

RelativeValue Distance(double km, int32_t units, bool at) { return RelativeValue{DistanceText(km, units), km, at}; }
RelativeValue Time(int64_t s, bool at) { return RelativeValue{TimeText(s), static_cast<double>(s), at}; }

}  // namespace

RelativeValue DistanceToTurn(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps, int32_t units) {
  const CItinEntry* e = r.GetLeg(leg) ? r.GetLeg(leg)->GetItin(entry) : nullptr;
  if (!e) return {};
  // Passed and coming entries alike show their full planned length.
  if (Relative(leg, entry, gps) != Where::At) return Distance(e->m_fDistance, units, false);
  if (gps.distance == -1.0) return OffRoute();
  return Distance(gps.distance, units, true);
}

RelativeValue DistanceToNextStopValue(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps,
                                      int32_t units) {
  const CItinEntry* e = r.GetLeg(leg) ? r.GetLeg(leg)->GetItin(entry) : nullptr;
  if (!e) return {};
  switch (Relative(leg, entry, gps)) {
    case Where::Before: return Distance(0.0, units, false);
    case Where::At:
      if (gps.distance == -1.0 || gps.time == -1) return OffRoute();
      // The route's figure includes the whole current entry, so the driven part is removed: 8.0 -
      // (3.0 - 1.2) = 6.2.
      return Distance(r.DistanceToNextStop(leg, entry) - (e->m_fDistance - gps.distance), units, true);
    case Where::After: break;
  }
  return Distance(r.DistanceToNextStop(leg, entry), units, false);
}

RelativeValue TimeToTurn(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps) {
  const CItinEntry* e = r.GetLeg(leg) ? r.GetLeg(leg)->GetItin(entry) : nullptr;
  if (!e) return {};
  if (Relative(leg, entry, gps) != Where::At) return Time(e->m_nTime, false);
  if (gps.time < 0) return OffRoute();
  return Time(gps.time, true);
}

RelativeValue TimeToNextStopValue(const CRouteLine& r, int32_t leg, int32_t entry, const GpsPosition& gps) {
  const CItinEntry* e = r.GetLeg(leg) ? r.GetLeg(leg)->GetItin(entry) : nullptr;
  if (!e) return {};
  switch (Relative(leg, entry, gps)) {
    case Where::Before: return Time(0, false);
    case Where::At:
      if (gps.distance < 0 || gps.time < 0) return OffRoute();
      // Widened first so that the sum is made in 64 bits.
      return Time(int64_t{r.TimeToNextStop(leg, entry)} + gps.time - e->m_nTime, true);
    case Where::After: break;
  }
  return Time(r.TimeToNextStop(leg, entry), false);
}

// When tracking, a leg already passed or a missing position gives 0. With the position in the
// second of entries 2, 3 and 4, with 1 left, and a next leg of 5, the end of that next leg is 1 +
// 4 + 5 = 10 away.
double DistanceToEndOfLeg(const CRouteLine& r, int32_t leg, const GpsPosition& gps, bool gpsTrack) {
  const CRouteLeg* target = r.GetLeg(leg);
  if (!target) return 0.0;
  if (!gpsTrack) return target->m_fDistanceFromStart + target->m_fDistance;
  if (gps.leg < 0 || leg < gps.leg) return 0.0;
  double sum = 0.0;
  for (int32_t l = gps.leg; l <= leg; ++l) {
    const CRouteLeg* p = r.GetLeg(l);
    if (!p) continue;
    for (int32_t k = l == gps.leg ? std::max(gps.entry, 0) : 0; k < p->GetItinCount(); ++k)
      sum += l == gps.leg && k == gps.entry ? gps.distance : p->m_itins[static_cast<size_t>(k)].m_fDistance;
  }
  return sum;
}

int64_t TimeToEndOfLeg(const CRouteLine& r, int32_t leg, const GpsPosition& gps, bool gpsTrack) {
  const CRouteLeg* target = r.GetLeg(leg);
  if (!target) return 0;
  if (!gpsTrack) return int64_t{target->m_nTimeFromStart} + target->m_nTime;
  if (gps.leg < 0 || leg < gps.leg) return 0;
  int64_t sum = 0;
  for (int32_t l = gps.leg; l <= leg; ++l) {
    const CRouteLeg* p = r.GetLeg(l);
    if (!p) continue;
    for (int32_t k = l == gps.leg ? std::max(gps.entry, 0) : 0; k < p->GetItinCount(); ++k)
      sum += l == gps.leg && k == gps.entry ? gps.time : p->m_itins[static_cast<size_t>(k)].m_nTime;
    // Point l is where leg l starts. Its stay is added for later legs only, since the current
    // leg's start has already been left, and points marked as stops do not add theirs.
    if (l != gps.leg)
      if (const CRoutePoint* start = r.GetPoint(l))
        if ((start->m_nAttribute & kPointHasStay) && !(start->m_nAttribute & kPointIsStop)) sum += start->m_nDuration;
  }
  return sum;
}

}  // namespace pellastor
