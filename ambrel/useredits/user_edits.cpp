/*
 * Builds the queries on the [Points] table and decides which of the records read may be used. A
 * caller picks a mode with SetID or SetBoxes, then calls BuildFilter with the matching flag, and
 * only then opens or requeries, because DoFieldExchange binds the parameters of the chosen mode.
 * On each record it then asks IsRecordAccepted, which tests what the SQL filter leaves out:
 * damage, magnification, type and the distance to the route given by SetSearchContext.
 */
#include "user_edits.h"

#include <ambrel/qvl_util.h>

#include "damage_note.h"

#include <cfloat>
#include <cstdio>

namespace {

constexpr BYTE kMaxMag = 31;

// XOR with the same constant undoes itself, so flip and unflip are a pair. Stored coordinates and
// box parameters both have to be flipped, or the filter would compare unlike numbers.
int32_t flip(uint32_t v) { return static_cast<int32_t>(v ^ CUserEdits::kFlip); }
uint32_t unflip(int32_t v) { return static_cast<uint32_t>(v) ^ CUserEdits::kFlip; }

bool valid_box(const geoRect& b) {
  // p1 has to be the corner with the smaller values, since the filter tests it with >= and p2 with
  // <=.
  return UserEditsValidPoint(b.p1) && UserEditsValidPoint(b.p2) && b.p1.y <= b.p2.y && b.p1.x <= b.p2.x;
}

}  // namespace

bool UserEditsValidPoint(const geoPoint& pt) { return QVLIsValidLatitude(pt.y) && QVLIsValidLongitude(pt.x); }

CUserEdits::CUserEdits(CDatabase* db) : CRecordset(db), m_dRouteDistance(DBL_MAX) {
  // Has to equal the number of output columns exchanged in DoFieldExchange; a column added there
  // needs this count raised.
  m_nFields = 10;
  m_nParams = 1;
}

CString CUserEdits::GetDefaultSQL() { return CString("[Points]"); }

// Always opened on an open database.
CString CUserEdits::GetDefaultConnect() { return CString(); }

void CUserEdits::DoFieldExchange(CFieldExchange* pFX) {
  pFX->SetFieldType(CFieldExchange::outputColumn);
  RFX_Long(pFX, "[ID]", m_ID);
  pFX->MarkKey();
  RFX_Long(pFX, "[FC99]", m_FC99);
  RFX_Text(pFX, "[Name]", m_Name, 255);
  RFX_Bool(pFX, "[Alive]", m_Alive);
  RFX_Long(pFX, "[DBGeoLat]", m_DBGeoLat);
  RFX_Long(pFX, "[DBGeoLon]", m_DBGeoLon);
  RFX_Long(pFX, "[ChangeBits]", m_ChangeBits);
  RFX_Byte(pFX, "[MinMag]", m_MinMag, 0);
  RFX_Byte(pFX, "[MaxMag]", m_MaxMag, 31);
  RFX_LongBinary(pFX, "[Gaz]", m_Gaz);
  pFX->SetFieldType(CFieldExchange::param);
  if (m_bIDMode) {
    RFX_Long(pFX, "ParamID", m_ParamID);
  } else if (m_nParams >= 4) {
    char name[32];
    // Parameters are bound by position, so the order of these four calls has to match the four
    // question marks of each box in BuildFilter; the names do not decide it.
    for (int32_t i = 0; i < m_nBoxes; ++i) {
      std::snprintf(name, sizeof name, "LatNW_10_Param%d", i);
      RFX_Long(pFX, name, m_BoxParams[i][0]);
      std::snprintf(name, sizeof name, "LonNW_10_Param%d", i);
      RFX_Long(pFX, name, m_BoxParams[i][1]);
      std::snprintf(name, sizeof name, "LatSE_10_Param%d", i);
      RFX_Long(pFX, name, m_BoxParams[i][2]);
      std::snprintf(name, sizeof name, "LonSE_10_Param%d", i);
      RFX_Long(pFX, name, m_BoxParams[i][3]);
    }
  }
}

void CUserEdits::SetID(uint32_t id, int16_t mag) {
  m_bIDMode = true;
  m_nParams = 1;
  m_ParamID = static_cast<int32_t>(id);
  m_nMag = mag;
}

bool CUserEdits::SetBoxes(const geoRect* boxes, int32_t count, int16_t mag) {
  // The result says whether the number of boxes changed, and with it the filter text. Coming from
  // ID mode, -1 matches no count, so the answer is then true.
  const int32_t before = m_bIDMode ? -1 : m_nBoxes;
  m_bIDMode = false;
  m_nMag = mag;
  m_nBoxes = 0;
  auto keep = [&](const geoRect& b) {
    if (!valid_box(b) || m_nBoxes >= kMaxKeptBoxes) return;
    int32_t* p = m_BoxParams[m_nBoxes++];
    p[0] = flip(b.p1.y);
    p[1] = flip(b.p1.x);
    p[2] = flip(b.p2.y);
    p[3] = flip(b.p2.x);
  };
  if (count > kBoxesPerSet) count = kBoxesPerSet;
  for (int32_t i = 0; boxes && i < count; ++i) {
    const geoRect& b = boxes[i];
    if (b.p1.x > b.p2.x) {
      // A box whose west edge is greater than its east edge crosses the date line and is kept as
      // two, one up to QVL_MAX_RECT_X and one from QVL_MIN_X. One input box can thus use two
      // entries.
      keep(geoRect{{b.p1.x, b.p1.y}, {QVL_MAX_RECT_X, b.p2.y}});
      keep(geoRect{{QVL_MIN_X, b.p1.y}, {b.p2.x, b.p2.y}});
    } else {
      keep(b);
    }
  }
  // Four parameters for each kept box: 3 boxes give 12, from which BuildFilter makes 12 / 4 = 3
  // conditions.
  m_nParams = static_cast<UINT>(4 * m_nBoxes);
  return m_nBoxes != before;
}

void CUserEdits::BuildFilter(bool idMode) {
  if (idMode) {
    m_strFilter = "(ID = ?)";
    return;
  }
  m_strFilter.Empty();
  for (UINT i = 0; i < m_nParams / 4; ++i) {
    if (i) m_strFilter += " OR ";
    m_strFilter += "(DBGeoLat >= ? AND DBGeoLon >= ? AND DBGeoLat <= ? AND DBGeoLon <= ?)";
  }
}

void CUserEdits::SetSearchContext(const CQVLTypeFilter* filter, const geoPoint* route, int32_t routeCount,
                                  double widthKm) {
  m_pFilter = filter;
  // The route is copied, but the filter above is only pointed to and has to outlive the search. A
  // null route or a count of 0 or less leaves the route empty, which turns the distance test off.
  m_route.assign(route, route + (route && routeCount > 0 ? routeCount : 0));
  m_dWidth = widthKm;
}

void CUserEdits::ClearSearchContext() {
  m_pFilter = nullptr;
  m_route.clear();
  m_dWidth = 0.0;
}

geoPoint CUserEdits::GetLocation() const { return geoPoint{unflip(m_DBGeoLon), unflip(m_DBGeoLat)}; }

void CUserEdits::SetLocation(const geoPoint& pt) {
  m_DBGeoLat = flip(pt.y);
  m_DBGeoLon = flip(pt.x);
}

std::string CUserEdits::UnplaceableReason() const {
  // Nulls are tested first, because a null column has no coordinate whose range could be judged.
  if (IsOpen() && IsFieldNull(&m_DBGeoLat)) return "has no latitude (NULL or no number)";
  if (IsOpen() && IsFieldNull(&m_DBGeoLon)) return "has no longitude (NULL or no number)";
  const geoPoint at = GetLocation();
  if (!QVLIsValidLatitude(at.y)) return "has a latitude out of range (DBGeoLat " + std::to_string(m_DBGeoLat) + ")";
  if (!QVLIsValidLongitude(at.x)) return "has a longitude out of range (DBGeoLon " + std::to_string(m_DBGeoLon) + ")";
  if (m_MinMag > kMaxMag || m_MaxMag > kMaxMag || m_MinMag > m_MaxMag)
    return "has the magnification range " + std::to_string(m_MinMag) + "-" + std::to_string(m_MaxMag) +
           " (0-31, the smaller first)";
  return {};
}

bool CUserEdits::IsRecordAccepted() {
  // A NULL name reads as the empty text already (the field's default).
  m_dRouteDistance = DBL_MAX;
  m_nRouteSegment = -1;
  m_location = geoPoint{0, 0};
  m_routePoint = geoPoint{0, 0};
  if (m_ID == 0 || m_FC99 == 0) return false;
  if (const std::string why = UnplaceableReason(); !why.empty()) {
    // insert reports true only the first time an ID is added, so later readings of the record skip
    // it without another note.
    if ((m_pNamedRows ? *m_pNamedRows : m_namedRows).insert(m_ID).second)
      ambrel::detail::note_damage(m_strPath, "the record of ID " + std::to_string(static_cast<uint32_t>(m_ID)) +
                                                 " in [Points] " + why + ": it is skipped");
    return false;
  }
  // A search magnification outside 0 to 31, such as -1, turns this test off; 12 refuses a record
  // with the range 5-10.
  if (m_nMag >= 0 && m_nMag <= 31 && (m_MinMag > m_nMag || m_nMag > m_MaxMag)) return false;
  const geoPoint at = GetLocation();
  if (!UserEditsValidPoint(at)) return false;
  if (m_pFilter && !m_pFilter->bPass(static_cast<uint32_t>(m_FC99))) return false;
  if (m_dWidth > 0.0 && !m_route.empty()) {
    // Measured to the open polyline: the route does not run from its end back to its start.
    double distance = DBL_MAX;
    int32_t segment = -1;
    geoPoint nearest{0, 0};
    const int32_t rc = geoPolyAndLineProximity(&at, 1, m_route.data(), static_cast<int32_t>(m_route.size()), 0,
                                               &distance, &segment, &nearest);
    // Written as a negated comparison so that a distance that is not a number is refused too.
    if (rc < 0 || !(distance < DBL_MAX) || segment < 0 || segment > static_cast<int32_t>(m_route.size()) ||
        !UserEditsValidPoint(nearest) || distance > m_dWidth)
      return false;
    m_dRouteDistance = distance;
    m_nRouteSegment = segment;
    m_location = at;
    m_routePoint = nearest;
  }
  return true;
}
