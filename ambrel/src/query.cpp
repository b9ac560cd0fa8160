// The query objects.
#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_query.h>
#include <ambrel/qvl_util.h>
#include <plat/text/ansi.h>

#include <algorithm>
#include <limits>

// Holds the criteria of a search and turns them into a normalized form, by ID, by place name or by
// area. Clear sets the defaults, the caller fills in the criteria, and Conform then tidies them.
// For an area query, Conform also makes boxes from a route and records which hemispheres the boxes
// touch. CalcTileIDLists depends on those hemisphere flags, so it must run after Conform, and it
// finishes by calling UpdateTileMBRInfo to derive the tile boxes. The tile lists are heap objects
// owned by the spatial query.
IMPLEMENT_SERIAL(CQVLQuery, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CQVLQueryIDList, CQVLQuery, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CQVLQueryPlace, CQVLQuery, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CQVLQuerySpatial, CQVLQuery, VERSIONABLE_SCHEMA | 1)

namespace {

// The accessors return a reference, so the empty text has to be a static that outlives the call.
const CString& shared_empty_text() {
  static const CString empty;
  return empty;
}

QVLRect to_rect(const geoRect& r) { return QVLRect{r.p1.x, r.p1.y, r.p2.x, r.p2.y}; }

// The comparisons include the edges, so boxes that merely share a border count as overlapping: x
// ranges 0-10 and 10-20 meet at 10.
bool boxes_overlap(const geoRect& a, const geoRect& b) {
  return a.p1.x <= b.p2.x && a.p2.x >= b.p1.x && a.p1.y <= b.p2.y && a.p2.y >= b.p1.y;
}

// Orders the IDs as signed numbers, so 0x80000000 comes before 1. Equal IDs end up side by side
// either way, which std::unique needs to remove them.
void sort_unique_signed(CDWordArray& ids) {
  std::vector<uint32_t> v(ids.GetData(), ids.GetData() + ids.GetSize());
  std::sort(v.begin(), v.end(),
            [](uint32_t a, uint32_t b) { return static_cast<int32_t>(a) < static_cast<int32_t>(b); });
  v.erase(std::unique(v.begin(), v.end()), v.end());
  ids.SetSize(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), ids.GetData());
}

}  // namespace

// ---- CQVLQuery ---------------------------------------------------------------------------------------

CQVLQuery::CQVLQuery() { CQVLQuery::Clear(); }
CQVLQuery::~CQVLQuery() = default;

void CQVLQuery::Clear() {
  m_nResultType = 0;
  m_nNamesBefore = 0;
  m_nNamesAfter = 0;
  m_nMaxResults = -1;
  m_filter.Clear(FALSE);
  // The negative value marks the magnitude as unset. CQVLQuerySpatial::Conform returns FALSE until
  // the caller sets it.
  m_nMag = -1;
  m_nNumericMode = 0;
  m_bUseUserEdits = 1;
}

BOOL CQVLQuery::Conform() { return TRUE; }

// The base class looks only at the filter. State and country are there for overrides such as the
// one in CQVLQueryPlace.
BOOL CQVLQuery::bPass(unsigned long fc, const CString&, const CString&) const {
  return m_filter.bPass(static_cast<uint32_t>(fc)) ? TRUE : FALSE;
}

const CString& CQVLQuery::GetPlacename() const { return shared_empty_text(); }
const CString& CQVLQuery::GetStateAbbrev() const { return shared_empty_text(); }
const CString& CQVLQuery::GetCountryCode() const { return shared_empty_text(); }

// ---- CQVLQueryIDList -----------------------------------------------------------------------------------

CQVLQueryIDList::CQVLQueryIDList() { CQVLQueryIDList::Clear(); }
CQVLQueryIDList::~CQVLQueryIDList() = default;

void CQVLQueryIDList::Clear() {
  CQVLQuery::Clear();
  m_ids.RemoveAll();
  m_bNameExits = 1;
}

// Sorts in unsigned order, unlike the signed order of the tile lists, and drops duplicate IDs.
BOOL CQVLQueryIDList::Conform() {
  std::vector<UINT> v(m_ids.GetData(), m_ids.GetData() + m_ids.GetSize());
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  m_ids.SetSize(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), m_ids.GetData());
  return CQVLQuery::Conform();
}

// ---- CQVLQueryPlace ------------------------------------------------------------------------------------

CQVLQueryPlace::CQVLQueryPlace() { CQVLQueryPlace::Clear(); }
CQVLQueryPlace::~CQVLQueryPlace() = default;

void CQVLQueryPlace::Clear() {
  CQVLQuery::Clear();
  m_strName.Empty();
  m_strState.Empty();
  m_strCountry.Empty();
  m_strStopForward.Empty();
  m_strStopBack.Empty();
  m_nForwardSpan = 1;
  m_nBackSpan = 1;
  m_strForwardStopPrefix.Empty();
  m_bKeepList = 0;
}

// The stop names are emptied on each call, so values set before Conform do not survive it.
BOOL CQVLQueryPlace::Conform() {
  m_strStopForward.Empty();
  m_strStopBack.Empty();
  return CQVLQuery::Conform();
}

// An empty country or state in the query accepts any value. The comparisons ignore case, and the
// base filter is asked only once both have matched.
BOOL CQVLQueryPlace::bPass(unsigned long fc, const CString& state, const CString& country) const {
  if (!m_strCountry.IsEmpty() && _mbsicoll(m_strCountry.str().c_str(), country.str().c_str()) != 0) return FALSE;
  if (!m_strState.IsEmpty() && _mbsicoll(m_strState.str().c_str(), state.str().c_str()) != 0) return FALSE;
  return CQVLQuery::bPass(fc, state, country);
}

// ---- CQVLQuerySpatial ----------------------------------------------------------------------------------

CQVLQuerySpatial::CQVLQuerySpatial() { CQVLQuerySpatial::Clear(); }
CQVLQuerySpatial::~CQVLQuerySpatial() { ClearTileIDLists(); }

// The array holds owning pointers. Emptying it straight after the deletes keeps a second call from
// deleting the same lists again.
void CQVLQuerySpatial::FreeLists(CQVLDWordArrayList& lists) {
  for (int i = 0; i < lists.GetSize(); ++i) delete lists[i];
  lists.RemoveAll();
}

void CQVLQuerySpatial::Clear() {
  CQVLQuery::Clear();
  ClearTileIDLists();
  m_boxes.RemoveAll();
  m_bSouth = FALSE;
  m_bNorth = FALSE;
  m_nTileLevel[0] = m_nTileLevel[1] = -1;
  m_route.RemoveAll();
  m_dCorridorKm = 0.0;
  m_bNameExits = 0;
}

void CQVLQuerySpatial::ClearTileIDLists() {
  for (int h = 0; h < 2; ++h) {
    m_tileBoxes[h].RemoveAll();
    m_tileIDs[h].RemoveAll();
    FreeLists(m_tileBoxLists[h]);
    FreeLists(m_boxTileLists[h]);
  }
}

// A box may shrink to a line or a point, but its first corner must not exceed its second. A span
// with x1 greater than x2 is therefore refused, not wrapped around.
BOOL CQVLQuerySpatial::AddMBR(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2) {
  if (!QVLIsValidLatitude(y1) || !QVLIsValidLatitude(y2) || !QVLIsValidLongitude(x1) ||
      !QVLIsValidLongitude(x2) || y1 > y2 || x1 > x2)
    return FALSE;
  geoRect box{{x1, y1}, {x2, y2}};
  const int count = m_boxes.GetSize();
  // Growth is an eighth of the current count, held between 4 and 1024, so long runs of adds
  // reallocate less often: 10 boxes give 4, 100 give 12 and 10,000 give 1024.
  m_boxes.SetSize(count, std::clamp<int>(count / 8, 4, 1024));
  m_boxes.Add(box);
  return TRUE;
}

// The upper bound also rules out infinity, and a NaN width fails both comparisons.
BOOL CQVLQuerySpatial::bHasRoute() const {
  return m_dCorridorKm > 0.0 && m_dCorridorKm < std::numeric_limits<double>::max() && m_route.GetSize() > 0;
}

// Boxes already present take precedence over the route. geoLineMBR is called twice: first without
// a buffer to learn the number of boxes, then to fill an array of that size.
BOOL CQVLQuerySpatial::MaybeCreateMBRSetFromRoute() {
  if (!bHasRoute() || m_boxes.GetSize() > 0) return FALSE;
  const int32_t count = static_cast<int32_t>(m_route.GetSize());
  const int32_t needed = geoLineMBR(m_route.GetData(), count, m_dCorridorKm, nullptr, 0);
  if (needed < 1) return FALSE;
  m_boxes.SetSize(needed);
  geoLineMBR(m_route.GetData(), count, m_dCorridorKm, m_boxes.GetData(), needed);
  // The check compares pairs of boxes, which is quadratic, so it runs only while tracing is on.
  if (QVLTraceEnabled() && !CheckForOverlap(m_boxes)) QVLTrace("Corridor boxes overlap");
  return TRUE;
}

// TRUE means that no two boxes meet. Starting j at i + 1 compares each pair once.
BOOL CQVLQuerySpatial::CheckForOverlap(const CQVLGeoRectArray& boxes) {
  for (int i = 0; i < boxes.GetSize(); ++i)
    for (int j = i + 1; j < boxes.GetSize(); ++j)
      if (boxes_overlap(boxes[i], boxes[j])) return FALSE;
  return TRUE;
}

BOOL CQVLQuerySpatial::Conform() {
  const BOOL base = CQVLQuery::Conform();
  // Tile lists from an earlier run belong to the old boxes, so they go before the boxes can
  // change.
  ClearTileIDLists();
  if (m_nMag < 0) return FALSE;
  // A reused query must not keep the flags of its earlier boxes.
  m_bNorth = FALSE;
  m_bSouth = FALSE;
  // Magnitude 0 asks for the whole area: the caller's boxes are replaced by one box per hemisphere
  // and the magnitude becomes 1. The route is not consulted here.
  if (m_nMag == 0) {
    m_bNorth = m_bSouth = TRUE;
    m_nMag = 1;
    m_boxes.RemoveAll();
    geoRect north{{QVL_MIN_X, QVL_MIN_Y}, {QVL_MAX_RECT_X, 0x7FFFFFFFu}};
    geoRect south{{QVL_MIN_X, QVL_EQUATOR_Y}, {QVL_MAX_RECT_X, QVL_MAX_Y}};
    m_boxes.Add(north);
    m_boxes.Add(south);
    return TRUE;
  }
  if (bHasRoute()) MaybeCreateMBRSetFromRoute();
  // The loop stops once both flags are set, since further boxes cannot change them. Invalid boxes
  // set no flag but stay in the array.
  for (int i = 0; i < m_boxes.GetSize() && !(m_bNorth && m_bSouth); ++i) {
    BOOL north = FALSE, south = FALSE;
    if (!QVLIsValidRect(to_rect(m_boxes[i]), &north, &south)) continue;
    if (north) m_bNorth = TRUE;
    if (south) m_bSouth = TRUE;
  }
  return base;
}

// Index 0 is north and 1 is south throughout. A hemisphere is skipped when its level is zero or
// less, or when Conform found no box in it.
void CQVLQuerySpatial::CalcTileIDLists(int16_t levelNorth, int16_t levelSouth, CString& err) {
  err.Empty();
  ClearTileIDLists();
  const int16_t levels[2] = {levelNorth, levelSouth};
  const BOOL covered[2] = {m_bNorth, m_bSouth};
  for (int h = 0; h < 2; ++h) {
    if (levels[h] <= 0) continue;
    m_nTileLevel[h] = levels[h];
    if (!covered[h]) continue;
    // Refuse before enumerating: the sum over the boxes bounds both modes' lists.
    uint64_t total = 0;
    for (int b = 0; b < m_boxes.GetSize(); ++b) {
      total += QVLGetTileCount(to_rect(m_boxes[b]), levels[h], nullptr, nullptr);
      if (total > QVL_MAX_QUERY_TILES) {
        // The northern lists may already be built when the southern count goes over the limit, so
        // both hemispheres are cleared and no partial result remains.
        ClearTileIDLists();
        err = QVLLoadString(IDS_QVL_ROUTE_TOO_LONG);
        return;
      }
    }
    CDWordArray ids;
    for (int b = 0; b < m_boxes.GetSize(); ++b) {
      QVLEnumerateTiles(to_rect(m_boxes[b]), levels[h], ids, TRUE, FALSE, h == 1 ? TRUE : FALSE);
      // Tile mode merges the tiles of the boxes into one list per hemisphere, and the sort after
      // the loop removes repeats. Otherwise each box keeps its own list, at the same index as the
      // box, and a tile may appear under several boxes.
      if (m_bTileMode) {
        m_tileIDs[h].Append(ids);
      } else {
        auto* list = new CDWordArray;
        list->Copy(ids);
        sort_unique_signed(*list);
        m_boxTileLists[h].Add(list);
      }
    }
    if (m_bTileMode) sort_unique_signed(m_tileIDs[h]);
  }
  UpdateTileMBRInfo();
}

void CQVLQuerySpatial::UpdateTileMBRInfo() {
  for (int h = 0; h < 2; ++h) {
    FreeLists(m_tileBoxLists[h]);
    // Room for every tile box at once (capped like the tile lists themselves).
    uint64_t tiles = static_cast<uint64_t>(m_tileIDs[h].GetSize());
    for (int b = 0; b < m_boxTileLists[h].GetSize(); ++b) tiles += static_cast<uint64_t>(m_boxTileLists[h][b]->GetSize());
    m_tileBoxes[h].SetSize(0, static_cast<int>(std::min<uint64_t>(tiles, QVL_MAX_QUERY_TILES)));
    m_tileBoxLists[h].SetSize(0, static_cast<int>(std::min<uint64_t>(m_tileIDs[h].GetSize(), QVL_MAX_QUERY_TILES)));
    const BOOL southern = h == 1 ? TRUE : FALSE;
    // Fills out even when the tile's rectangle is invalid; the return value tells whether it may
    // be added to m_tileBoxes.
    auto tile_box = [&](uint32_t id, geoRect& out) {
      QVLRect r{};
      QVLGetTileRect(id, m_nTileLevel[h], southern, r);
      out = geoRect{{r.left, r.top}, {r.right, r.bottom}};
      return QVLIsValidRect(r, nullptr, nullptr) != FALSE;
    };
    if (m_bTileMode) {
      for (int t = 0; t < m_tileIDs[h].GetSize(); ++t) {
        geoRect tile{};
        if (tile_box(m_tileIDs[h][t], tile)) m_tileBoxes[h].Add(tile);
        auto* list = new CDWordArray;
        for (int b = 0; b < m_boxes.GetSize(); ++b)
          if (boxes_overlap(m_boxes[b], tile)) list->Add(static_cast<DWORD>(b));
        // Added even if the tile's box was left out, so list t always belongs to ID t. Its entries
        // are indexes into m_boxes.
        m_tileBoxLists[h].Add(list);
      }
    } else {
      for (int b = 0; b < m_boxTileLists[h].GetSize(); ++b) {
        const CDWordArray& ids = *m_boxTileLists[h][b];
        for (int t = 0; t < ids.GetSize(); ++t) {
          geoRect tile{};
          if (tile_box(ids[t], tile)) m_tileBoxes[h].Add(tile);
        }
      }
    }
  }
}
