/*
 * Holds the data model of a route: a line owns legs and points, and a leg owns its itinerary
 * entries. Leg i starts at point i and ends at point i + 1, a pairing that both next-stop sums
 * rest on. Lookups answer a bad index with null and a missing key with -1, so callers can chain
 * them and test only the end result. The sums finish the given leg from one entry on, then add
 * whole legs up to the first point flagged as a stop.
 */
#include <pellastor/route_model.h>

#include <algorithm>
#include <limits>

namespace pellastor {

namespace {

void StoreMbr(RouteMbr& m, LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse) {
  m = RouteMbr{nw_lat, nw_lon, se_lat, se_lon, inverse};
}

// The result is the inverse flag, not a sign of success; the four corners are written in either
// case.
bool ReadMbr(const RouteMbr& m, LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) {
  nw_lat = m.nw_lat;
  nw_lon = m.nw_lon;
  se_lat = m.se_lat;
  se_lon = m.se_lon;
  return m.inverse;
}

// Sums of times saturate at the range of a long instead of wrapping.
LONG Saturate(int64_t v) {
  // Two legs of 2,000,000,000 add up to 4,000,000,000 in 64 bits and come back as 2,147,483,647.
  return static_cast<LONG>(std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

}  // namespace

// ---- CItinEntry ----

void CItinEntry::SetMBR(LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse) {
  StoreMbr(m_mbr, nw_lat, nw_lon, se_lat, se_lon, inverse);
}

bool CItinEntry::GetMBR(LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) const {
  return ReadMbr(m_mbr, nw_lat, nw_lon, se_lat, se_lon);
}

void CItinEntry::SetBearing(double value, LONG kind) {
  switch (kind) {
    case kHeadBearing: m_fHeadBearing = value; break;
    case kTailBearing: m_fTailBearing = value; break;
    case kBearing: m_fBearing = value; break;
    default: break;
  }
}

// An unknown kind reads as 0.0, which a caller can't tell from a stored bearing of 0.0; SetBearing
// ignores such a kind.
double CItinEntry::GetBearing(LONG kind) const {
  switch (kind) {
    case kHeadBearing: return m_fHeadBearing;
    case kTailBearing: return m_fTailBearing;
    case kBearing: return m_fBearing;
    default: return 0.0;
  }
}

void CItinEntry::SetStartPoint(uint32_t x, uint32_t y) {
  constexpr uint32_t kNorthPole = 0x53000000, kSouthPole = 0xAD000000;  // y of +90° and −90°
  constexpr uint32_t kWest = 0x26000000, kEast = 0xDA000000;            // x of −180° and +180°
  // Takes both coordinates or neither, so a bad pair leaves the earlier point whole. A degree is
  // 0x800000 units around a centre of 0x80000000, with y growing southwards: 10° east is x =
  // 0x85000000. Both poles are accepted, but +180° is refused because it is the same meridian as
  // −180°.
  if (y < kNorthPole || y > kSouthPole || x < kWest || x >= kEast) return;
  m_nStartX = x;
  m_nStartY = y;
}

// ---- CRouteLeg ----

CRouteLeg::CRouteLeg(const CRouteLeg& other) { *this = other; }

// The copy constructor also runs through here, so a new member must be added to this list or both
// kinds of copy lose it.
CRouteLeg& CRouteLeg::operator=(const CRouteLeg& other) {
  // Without this test, assigning a leg to itself would clear its own inverse flag.
  if (this == &other) return *this;
  m_strText = other.m_strText;
  m_nKey = other.m_nKey;
  m_nKVID = other.m_nKVID;
  m_nRouteType = other.m_nRouteType;
  m_fDistance = other.m_fDistance;
  m_nTime = other.m_nTime;
  m_fBearing = other.m_fBearing;
  m_nTimeFromStart = other.m_nTimeFromStart;
  m_fDistanceFromStart = other.m_fDistanceFromStart;
  m_mbr = other.m_mbr;
  m_mbr.inverse = false;  // a leg held in a route never carries the flag
  m_itins = other.m_itins;
  return *this;
}

void CRouteLeg::SetMBR(LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse) {
  StoreMbr(m_mbr, nw_lat, nw_lon, se_lat, se_lon, inverse);
}

bool CRouteLeg::GetMBR(LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) const {
  return ReadMbr(m_mbr, nw_lat, nw_lon, se_lat, se_lon);
}

// The pointer leads into the leg's vector and holds only until the entries change.
const CItinEntry* CRouteLeg::GetItin(int32_t index) const {
  return index >= 0 && index < GetItinCount() ? &m_itins[static_cast<size_t>(index)] : nullptr;
}

// ---- CRouteLine ----

void CRouteLine::SetMBR(LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse) {
  StoreMbr(m_mbr, nw_lat, nw_lon, se_lat, se_lon, inverse);
}

bool CRouteLine::GetMBR(LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) const {
  return ReadMbr(m_mbr, nw_lat, nw_lon, se_lat, se_lon);
}

const CRouteLeg* CRouteLine::GetLeg(int32_t index) const {
  return index >= 0 && index < GetLegCount() ? &m_legs[static_cast<size_t>(index)] : nullptr;
}

const CRoutePoint* CRouteLine::GetPoint(int32_t index) const {
  return index >= 0 && index < GetPointCount() ? &m_points[static_cast<size_t>(index)] : nullptr;
}

// With duplicate keys the first leg wins. The -1 for a missing key can go straight into GetLeg,
// which turns it into null.
int32_t CRouteLine::FindLegByKey(LONG key) const {
  for (int32_t i = 0; i < GetLegCount(); ++i)
    if (m_legs[static_cast<size_t>(i)].m_nKey == key) return i;
  return -1;
}

int32_t CRouteLine::FindPointByKey(LONG key) const {
  for (int32_t i = 0; i < GetPointCount(); ++i)
    if (m_points[static_cast<size_t>(i)].m_nKey == key) return i;
  return -1;
}

// The entry may run past the end of its leg and is then counted on into the following ones. With
// legs of 3 and 4 entries, leg 0 and entry 5 give 5 - 3 = 2, the third entry of leg 1.
const CItinEntry* CRouteLine::FindItin(int32_t leg, int32_t entry) const {
  if (entry < 0) return nullptr;
  for (int32_t l = leg; const CRouteLeg* p = GetLeg(l); ++l) {
    if (entry < p->GetItinCount()) return p->GetItin(entry);
    entry -= p->GetItinCount();
  }
  return nullptr;
}

// Legs of types 1, 1 and 2 give 8, the answer for a mixed route; a route without legs gives 0.
LONG CRouteLine::GetCommonRouteType() const {
  if (m_legs.empty()) return 0;
  const LONG first = m_legs.front().m_nRouteType;
  for (const CRouteLeg& leg : m_legs)
    if (leg.m_nRouteType != first) return 8;
  return first;
}

// The given entry counts in full. With entries of 2, 3 and 4, starting at entry 1 gives 7; a next
// leg of 10 makes it 17, unless the point between them is a stop.
double CRouteLine::DistanceToNextStop(int32_t leg, int32_t entry) const {
  const CRouteLeg* l = GetLeg(leg);
  if (!l || !l->GetItin(entry)) return 0.0;
  double sum = 0.0;
  for (int32_t k = entry; k < l->GetItinCount(); ++k) sum += l->m_itins[static_cast<size_t>(k)].m_fDistance;
  for (int32_t j = leg + 1; j < GetLegCount(); ++j) {
    // Point j is where leg j starts, so the test comes before that leg is added. A missing point
    // doesn't end the sum.
    const CRoutePoint* p = GetPoint(j);
    if (p && (p->m_nAttribute & kPointIsStop)) break;
    sum += m_legs[static_cast<size_t>(j)].m_fDistance;
  }
  return sum;
}

LONG CRouteLine::TimeToNextStop(int32_t leg, int32_t entry) const {
  const CRouteLeg* l = GetLeg(leg);
  if (!l || !l->GetItin(entry)) return 0;
  int64_t sum = 0;
  for (int32_t k = entry; k < l->GetItinCount(); ++k) sum += l->m_itins[static_cast<size_t>(k)].m_nTime;
  for (int32_t j = leg + 1; j < GetLegCount(); ++j) {
    if (const CRoutePoint* p = GetPoint(j)) {
      // The stop is tested before the stay, so time spent at the stop itself is not part of the
      // time to reach it.
      if (p->m_nAttribute & kPointIsStop) break;
      if (p->m_nAttribute & kPointHasStay) sum += p->m_nDuration;
    }
    sum += m_legs[static_cast<size_t>(j)].m_nTime;
  }
  return Saturate(sum);
}

}  // namespace pellastor
