// CQVLResult, the place-record order and the place names' canonical saint, fort and mount prefixes.
#include <ambrel/qvl_result.h>
#include <ambrel/qvl_util.h>
#include <plat/text/ansi.h>
#include <plat/text/format.h>

#include <cstring>

// Carries one found place, with its names, codes, corner coordinates and route data, and offers
// text, checks and geometry derived from them. Copying, assignment and Clear all go through
// CopyFrom, which keeps them in step. The free functions beside the class order place records,
// delete arrays of results and rewrite the abbreviated prefixes of names.
IMPLEMENT_DYNAMIC(CQVLResult, CObject)

CQVLResult::CQVLResult() = default;
CQVLResult::CQVLResult(const CQVLResult& other) : CObject() { CopyFrom(other); }
CQVLResult& CQVLResult::operator=(const CQVLResult& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}
CQVLResult::~CQVLResult() = default;

// Copies member by member, so a new field must be added here too. Otherwise copies would lack it
// and Clear, which copies from a default object, would leave its old value.
void CQVLResult::CopyFrom(const CQVLResult& o) {
  m_strName = o.m_strName;
  m_strState = o.m_strState;
  m_strCountry = o.m_strCountry;
  m_nID = o.m_nID;
  m_nLat1 = o.m_nLat1;
  m_nLon1 = o.m_nLon1;
  m_nLat2 = o.m_nLat2;
  m_nLon2 = o.m_nLon2;
  m_nZIP = o.m_nZIP;
  m_nFIPS = o.m_nFIPS;
  m_nTypeCode = o.m_nTypeCode;
  m_dRouteDistance = o.m_dRouteDistance;
  m_nRouteSegment = o.m_nRouteSegment;
  m_nRouteX = o.m_nRouteX;
  m_nRouteY = o.m_nRouteY;
  m_nRouteExtra1 = o.m_nRouteExtra1;
  m_nRouteExtra2 = o.m_nRouteExtra2;
  m_nEditChanges = o.m_nEditChanges;
  m_nMinMag = o.m_nMinMag;
  m_nMaxMag = o.m_nMaxMag;
  m_nScanBlock = o.m_nScanBlock;
  m_nScanRecord = o.m_nScanRecord;
}

void CQVLResult::Clear() { CopyFrom(CQVLResult()); }

// Separators appear only between parts that exist: "Salem", "OR" and "US" give "Salem, OR (US)",
// while a country alone gives "(US)".
CString CQVLResult::GetDisplayName() const {
  CString text = m_strName;
  if (!m_strName.IsEmpty() && !m_strState.IsEmpty()) text += ", ";
  text += m_strState;
  if (!m_strCountry.IsEmpty()) {
    if (!text.IsEmpty()) text += " ";
    text += "(" + m_strCountry + ")";
  }
  return text;
}

// Appends to out and never empties it, so several results can be gathered in one string.
void CQVLResult::FormatSelf(CString& out, QVLResultItemFormat format) const {
  if (format != QVL_FORMAT_DEBUG) {
    out += GetDisplayName();
    return;
  }
  out += "Name:" + GetDisplayName() + "\n";
  const uint16_t g = GetTypecodeGroup(), t = GetTypecodeType(), s = GetTypecodeSubtype();
  if (m_nLat1 == m_nLat2 && m_nLon1 == m_nLon2) {
    out += plat::format("ID=%lu; ZIP=%05lu; FIPS=%hu; Grp=%hu; Typ=%hu, Sub=%hu; \nLat1=%lu; Lon1=%lu; "
                        "Lat/lon 2 are identical",
                        m_nID, m_nZIP, m_nFIPS, g, t, s, m_nLat1, m_nLon1)
               .c_str();
  } else {
    // The differences print as signed 32-bit numbers.
    const int32_t dLat = static_cast<int32_t>(m_nLat2 - m_nLat1);
    // The unsigned subtraction wraps and the cast restores the sign: from 130 to 100 prints as
    // -30.
    const int32_t dLon = static_cast<int32_t>(m_nLon2 - m_nLon1);
    out += plat::format("ID=%lu; ZIP=%05lu; FIPS=%hu; Grp=%hu; Typ=%hu, Sub=%hu; \nLat1=%lu; Lon1=%lu; "
                        "Lat2=%lu (diff=%ld); Lon2=%lu (diff=%ld)",
                        m_nID, m_nZIP, m_nFIPS, g, t, s, m_nLat1, m_nLon1, m_nLat2, dLat, m_nLon2, dLon)
               .c_str();
  }
}

BOOL CQVLResult::bHasLoc() const {
  return QVLIsValidLatitude(m_nLat1) && QVLIsValidLongitude(m_nLon1) && QVLIsValidLatitude(m_nLat2) &&
         QVLIsValidLongitude(m_nLon2);
}

// The state may be empty and a ZIP of 0 passes, but the country code must have exactly two
// characters.
BOOL CQVLResult::Validate() const {
  if (m_nID == 0 || m_strName.IsEmpty() || m_strCountry.GetLength() != 2 || m_strState.GetLength() > 3)
    return FALSE;
  if (!bHasLoc()) return FALSE;
  return m_nZIP <= 99999 ? TRUE : FALSE;
}

namespace {
// Adding as doubles avoids wrapping at 32 bits, and the added 0.5 rounds halves up: 10 and 13 give
// 12.
uint32_t Middle(uint32_t a, uint32_t b) {
  if (a == b) return a;
  return static_cast<uint32_t>((static_cast<double>(a) + static_cast<double>(b)) / 2.0 + 0.5);
}
}  // namespace

void CQVLResult::GetCenter(QVLPackedPoint& center) const {
  center.x = Middle(m_nLon1, m_nLon2);
  center.y = Middle(m_nLat1, m_nLat2);
}

void CQVLResult::GetGeoRect(QVLRect& rect) const { rect = QVLRect{m_nLon1, m_nLat1, m_nLon2, m_nLat2}; }

BOOL CQVLResult::bIsPoint() const {
  if (m_nLat1 != m_nLat2) return FALSE;
  // At either end of the Y range the meridians meet, so differing longitudes still describe a
  // single point.
  return (m_nLon1 == m_nLon2 || m_nLat1 == QVL_MIN_Y || m_nLat1 == QVL_MAX_Y) ? TRUE : FALSE;
}

// Country ranks ahead of state, and each later field counts only when the earlier ones tie.
int QVLPlaceRecordOrder(const QVLPlaceRecord& a, const QVLPlaceRecord& b) {
  int c = _mbsicoll(a.m_strName, b.m_strName);
  if (c == 0) c = _mbsicoll(a.m_strCountry, b.m_strCountry);
  if (c == 0) c = _mbsicoll(a.m_strState, b.m_strState);
  return c;
}

// Has the qsort signature for an array of pointers, so each argument points to a pointer. Null
// entries sort first, and two nulls compare equal.
int QVLComparePlaceRecords(const void* a, const void* b) {
  const QVLPlaceRecord* ra = *static_cast<const QVLPlaceRecord* const*>(a);
  const QVLPlaceRecord* rb = *static_cast<const QVLPlaceRecord* const*>(b);
  if (ra == rb) return 0;
  if (!ra) return -1;
  if (!rb) return 1;
  return QVLPlaceRecordOrder(*ra, *rb);
}

// The array owns its results, so pointers taken from it are dangling after this call.
void QVLDeleteResults(CQVLResultArray& results) {
  for (int i = 0; i < results.GetSize(); ++i) delete results[i];
  results.RemoveAll();
}

namespace {

bool starts_no_case(const CString& name, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return static_cast<size_t>(name.GetLength()) >= n && _mbsnicmp(name, prefix, n) == 0;
}

}  // namespace

BOOL QVLVersionNormalizesAbbreviations(float version) { return version >= 2.26f - 1.1920929e-07f; }

// The first matching prefix (ignoring case) is replaced by its canonical form, followed by one blank
// unless the rest already begins with one.
void QVLNormalizeAbbreviation(CString& name) {
  struct Rule {
    const char* prefixes[3];
    const char* canonical;
  };
  // Order matters because the first match ends the search. "St.-" has to precede "St.", or
  // "St.-Denis" would become "St -Denis". "Mt. St." has to precede "Mt.", or "Mt. St. Helens"
  // would keep its second period.
  static const Rule kRules[] = {
      {{"St.-"}, "St"},
      {{"Ft.-"}, "Ft"},
      {{"Mt.-"}, "Mt"},
      {{"St.", "St-"}, "St"},
      {{"Mt. St."}, "Mt St"},
      {{"Mount St."}, "Mount St"},
      {{"Mt.St.", "Mt.St ", "Mt St."}, "Mt St"},
      {{"Mt.", "Mt-"}, "Mt"},
      {{"Ft. St."}, "Ft St"},
      {{"Fort St."}, "Fort St"},
      {{"Ft.St.", "Ft.St ", "Ft St."}, "Ft St"},
      {{"Ft.", "Ft-"}, "Ft"},
  };
  for (const Rule& rule : kRules) {
    for (const char* prefix : rule.prefixes) {
      // Rules with fewer than three prefixes leave null slots, which must be skipped before strlen
      // sees them.
      if (!prefix || !starts_no_case(name, prefix)) continue;
      const CString rest = name.Mid(static_cast<int>(std::strlen(prefix)));
      // "St-Denis" leaves "Denis" and gains a blank, while "St. Louis" leaves " Louis" and keeps
      // its own, giving "St Denis" and "St Louis".
      name = CString(rule.canonical) + (rest.GetLength() > 0 && rest[0] == ' ' ? "" : " ") + rest;
      return;
    }
  }
}
