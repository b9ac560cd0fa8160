// The manager's ID-list and spatial query runs, the ID fill shared by both, route order and the spatial
// locator's extent.
//
// With the use-user-edits flag set, the user-edit database (when open) completes and corrects both runs;
// a database failure ends the run with its text in `err` and no results.
#include <ambrel/qvl_exception.h>
#include <ambrel/qvl_mgr.h>
#include <plat/mfc/exceptions.h>
#include <plat/text/ansi.h>
#include <wendle/wendle.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cstdint>
#include <utility>
#include <vector>

#include "locator_place.h"
#include "locator_spatial.h"

namespace {

constexpr uint32_t kExitFC = 0x08812800u;

bool is_exit(const CQVLResult& r) {
  const uint32_t fc = r.GetFC(TRUE);
  const int32_t exitLevel = QVLGetTypecodeLevelFC(kExitFC);
  return QVLGetTypecodeLevelFC(fc) > exitLevel && QVLGetLevelFC(exitLevel, fc) == kExitFC;
}

void name_exit(CQVLResult& r, bool trim) {
  if (!is_exit(r) || r.m_strName.Find("Exit") >= 0) return;
  r.m_strName = "Exit " + r.m_strName;
  if (trim) r.m_strName.TrimRight();
}

// Empty slots first; then name, country, state, each without case.
bool name_order(const CQVLResult* a, const CQVLResult* b) {
  if (!a || !b) return a == nullptr && b != nullptr;
  if (int c = _mbsicoll(a->m_strName, b->m_strName)) return c < 0;
  if (int c = _mbsicoll(a->m_strCountry, b->m_strCountry)) return c < 0;
  return _mbsicoll(a->m_strState, b->m_strState) < 0;
}

void sort_by_name(CQVLResultArray& results) {
  auto* first = reinterpret_cast<CQVLResult**>(results.GetData());
  std::stable_sort(first, first + results.GetSize(), name_order);
}

// Runs f; a layer exception (the user-edit database's) becomes `err`. False when one was caught.
template <typename F>
bool user_edit_step(CString& err, F&& f) {
  try {
    f();
  } catch (CException* e) {
    plat::ExceptionOwner owner(e);
    char buf[2048] = {0};
    e->GetErrorMessage(buf, sizeof buf);
    err = CString("The user-edit database: ") + (buf[0] ? buf : "unknown error");
    return false;
  }
  return true;
}

bool inside_any(const CQVLResult& r, const CQVLGeoRectArray& boxes) {
  QVLPackedPoint c{};
  r.GetCenter(c);
  for (int i = 0; i < boxes.GetSize(); ++i) {
    const geoRect& b = boxes[i];
    if (c.x >= b.p1.x && c.x <= b.p2.x && c.y >= b.p1.y && c.y <= b.p2.y) return true;
  }
  return false;
}

bool has_valid_corner(const CQVLResult& r) {
  return QVLIsValidLatitude(r.m_nLat1) && QVLIsValidLongitude(r.m_nLon1);
}

}  // namespace

int32_t CQVLMgr::GetMaxUsefulSpatialMag() const {
  return m_pSpatial ? (m_pSpatial->GetMaxUsefulSpatialMag() & 0xFF) : -1;
}

int32_t CQVLMgr::GetMinUsefulSpatialMag() const {
  return m_pSpatial ? (m_pSpatial->GetMinUsefulSpatialMag() & 0xFF) : -1;
}

void CQVLMgr::GetCurrentSpatialQueryTileMBRs(CQVLGeoRectArray& out) const {
  out.RemoveAll();
  out.Append(m_querySpatial.m_tileBoxes[0]);
  out.Append(m_querySpatial.m_tileBoxes[1]);
}

BOOL CQVLMgr::GetCurrentSpatialExtent(geoRect& out) const {
  out = geoRect{};
  if (!m_pSpatial) return FALSE;
  std::vector<geoRect> boxes;
  for (int16_t i = 0; i < m_pSpatial->GetSourceCount(); ++i) {
    const QVLSource& s = m_pSpatial->Source(i);
    if (!s.headerRead) continue;
    const QVLRect& r = s.header.rect;
    if (!QVLIsValidLatitude(r.top) || !QVLIsValidLatitude(r.bottom) || !QVLIsValidLongitude(r.left) ||
        !QVLIsValidLongitude(r.right) || r.top > r.bottom)
      continue;
    if (r.left > r.right) {
      boxes.push_back(geoRect{{r.left, r.top}, {QVL_MAX_RECT_X, r.bottom}});
      boxes.push_back(geoRect{{QVL_MIN_X, r.top}, {r.right, r.bottom}});
    } else {
      boxes.push_back(geoRect{{r.left, r.top}, {r.right, r.bottom}});
    }
  }
  geoMergeMBRs(boxes.data(), static_cast<int32_t>(boxes.size()), &out);
  return QVLIsValidRect(QVLRect{out.p1.x, out.p1.y, out.p2.x, out.p2.y}, nullptr, nullptr);
}

void CQVLMgr::SortSpatialResultsByRouteOrder(const CQVLGeoPointArray& route) {
  if (m_spatialResults.GetSize() < 2 || route.GetSize() == 0) return;
  struct Keyed {
    int32_t segment;
    double distance;
    CQVLResult* result;
  };
  std::vector<Keyed> keyed;
  for (int i = 0; i < m_spatialResults.GetSize(); ++i) {
    CQVLResult* r = m_spatialResults[i];
    const int32_t segment = r ? r->m_nRouteSegment : -1;
    const int32_t at = segment >= 1 && segment < route.GetSize() ? segment - 1 : 0;
    double distance = 0.0;
    if (r) {
      QVLPackedPoint c{};
      r->GetCenter(c);
      distance = geoDistance(route[at], geoPoint{c.x, c.y});
    }
    keyed.push_back({segment, distance, r});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.segment != b.segment ? a.segment < b.segment : a.distance < b.distance;
  });
  for (size_t i = 0; i < keyed.size(); ++i) m_spatialResults[static_cast<int>(i)] = keyed[i].result;
}

void CQVLMgr::DoIDQuery(const CUIntArray& ids, CQVLResultArray& results, QVLResultType type,
                        int32_t missingNamesOnly, int32_t cacheResults, int32_t nameExits, int32_t useUserEdits,
                        int16_t mag, CString& err) {
  const bool edits = useUserEdits && m_pExceptionDB != nullptr;
  if (type == 6) throw new CQVLException(IDS_QVL_NOT_IMPLEMENTED);
  if (results.GetSize() < ids.GetSize()) results.SetSize(ids.GetSize());
  auto usable = [&](const CQVLResult* r) { return r && (!missingNamesOnly || !r->m_strName.IsEmpty()); };
  // A result made from the user-edit database is a point of the spatial kind: it is converted, cached and
  // named as one read from the spatial locator is.
  auto madeFromEdits = [&](CQVLResult& made) {
    ConvertEditedName(made);
    if (cacheResults && !made.m_strName.IsEmpty() && has_valid_corner(made)) CacheResult(made);
    if (nameExits) name_exit(made, true);
  };
  if (m_pSpatial) {
    for (int i = 0; i < ids.GetSize(); ++i) {
      if (ids[i] == 0 || usable(results[i])) continue;
      if (bInterruptProgressPlaceOrID(0)) return;
      // The user edit of the ID first: a point the user made or changed is answered as the edit has it.
      if (edits && !results[i]) {
        CQVLResult* made = nullptr;
        if (!user_edit_step(err, [&] { made = CreateResultFromSpatialExceptionDatabase(ids[i], mag); })) return;
        if (made && usable(made)) {
          // An ID the spatial file holds as well: its record corrected from the edit, so that the change
          // bits tell what the edit changed against the file (made from the edit alone, every field would
          // read as changed).
          CQVLResult onFile;
          if (m_pSpatial->FindRecordByID(ids[i], onFile, err)) {
            if (!user_edit_step(err, [&] { UpdateResultFromSpatialExceptionDatabase(&onFile, mag); })) {
              delete made;
              return;
            }
            *made = onFile;
          } else if (!err.IsEmpty()) {
            delete made;
            return;
          }
          results[i] = made;
          madeFromEdits(*made);
          continue;
        }
        delete made;
      }
      CQVLResult found;
      if (!m_pSpatial->FindRecordByID(ids[i], found, err)) {
        if (!err.IsEmpty()) return;
        continue;
      }
      // The elevation written in the name in the user's units, as a search by area gives it (and before
      // the cache keeps it, since that search takes cached names over its own).
      if (bNewFCSystem()) m_pSpatial->ConvertElevationName(found);
      if (!results[i]) results[i] = new CQVLResult;
      *results[i] = found;
      if (cacheResults && !found.m_strName.IsEmpty() && has_valid_corner(found)) CacheResult(found);
      if (nameExits) name_exit(*results[i], true);
    }
  }
  if (m_pPlace) {
    // Group the IDs still without a usable result by the source and block that hold them, then read each
    // block once, in ascending order (block numbers of different sources are different blocks).
    std::map<std::pair<int16_t, uint32_t>, std::map<uint32_t, std::vector<int>>> groups;
    const int16_t savedSource = m_pPlace->GetCurrentSource();
    for (int i = 0; i < ids.GetSize(); ++i) {
      if (ids[i] == 0 || usable(results[i])) continue;
      if (bInterruptProgressPlaceOrID(0)) break;
      uint32_t block = 0;
      if (!m_pPlace->FindInAnySource(ids[i], block, err)) {
        if (!err.IsEmpty()) break;
        continue;
      }
      groups[{m_pPlace->GetCurrentSource(), block}][ids[i]].push_back(i);
    }
    for (const auto& [where, slotsOf] : groups) {
      if (!err.IsEmpty() || bInterruptProgressPlaceOrID(0)) break;
      m_pPlace->SetCurrentSource(where.first);
      CDWordArray blockIDs;  // ascending, each once
      for (const auto& entry : slotsOf) blockIDs.Add(entry.first);
      CQVLResultArray found;
      m_pPlace->FindIDsInBlock(static_cast<int32_t>(where.second), blockIDs, found, err);
      for (int k = 0; k < found.GetSize(); ++k) {
        if (!found[k]) continue;
        for (int i : slotsOf.at(blockIDs[k])) {
          // The slot keeps its object: a spatial fill passes the spatial results themselves.
          if (!results[i]) results[i] = new CQVLResult;
          *results[i] = *found[k];
          if (cacheResults && !found[k]->m_strName.IsEmpty() && found[k]->bHasLoc()) CacheResult(*found[k]);
          if (nameExits) name_exit(*results[i], false);
        }
      }
      QVLDeleteResults(found);
    }
    m_pPlace->SetCurrentSource(savedSource);
    if (!err.IsEmpty() || m_bInterrupted) return;
  }
  if (edits) {
    // Without a spatial locator the edits were not asked above: the points the user made are taken for
    // the IDs the place locator lacks, so that a folder without spatial files still answers them.
    for (int i = 0; !m_pSpatial && i < ids.GetSize(); ++i) {
      if (ids[i] == 0 || results[i]) continue;
      CQVLResult* made = nullptr;
      if (!user_edit_step(err, [&] { made = CreateResultFromSpatialExceptionDatabase(ids[i], mag); })) return;
      if (!made) continue;
      results[i] = made;
      madeFromEdits(*made);
    }
    // What the locators have is corrected from the database, so that the change bits tell what the edit
    // changed; a name taken from the edit is converted as the locators' names are.
    for (int i = 0; i < results.GetSize(); ++i) {
      CQVLResult* r = results[i];
      if (!r || r->m_nEditChanges != 0) continue;
      // The update adds the bits it finds to the result's own.
      uint32_t bits = 0;
      if (!user_edit_step(err, [&] { bits = UpdateResultFromSpatialExceptionDatabase(r, mag); })) return;
      if (bits & 4) ConvertEditedName(*r);
    }
  }
}

void CQVLMgr::ConvertEditedName(CQVLResult& r) const {
  if (!bNewFCSystem()) return;
  const CQVLBase* locator = m_pSpatial ? static_cast<const CQVLBase*>(m_pSpatial)
                            : m_pPlace ? static_cast<const CQVLBase*>(m_pPlace)
                                       : nullptr;
  if (locator) locator->ConvertElevationName(r);
}

void CQVLMgr::RunIDQuery(CQVLQueryIDList& q, CString& err) {
  ClearIDResults();
  if (m_pSpatial) m_pSpatial->OpenAllSources(err);
  if (m_pPlace && err.IsEmpty()) m_pPlace->OpenAllSources(err);
  if (!err.IsEmpty() || !q.Conform()) return;
  if (q.m_nResultType != 1 && q.m_nResultType != 2 && q.m_nResultType != 7) return;
  if (q.m_ids.GetSize() == 0) return;
  m_idResults.SetSize(q.m_ids.GetSize());
  bool allCached = true;
  for (int i = 0; i < q.m_ids.GetSize(); ++i) {
    if (const CQVLResult* cached = FindCachedIDResult(q.m_ids[i])) {
      m_idResults[i] = new CQVLResult(*cached);
      if (q.m_bNameExits) name_exit(*m_idResults[i], false);
    } else {
      allCached = false;
    }
  }
  if (!allCached)
    DoIDQuery(q.m_ids, m_idResults, q.m_nResultType, 0, !q.m_bNameExits, q.m_bNameExits, q.m_bUseUserEdits, q.m_nMag,
              err);
  if (!err.IsEmpty()) {
    ClearIDResults();
    return;
  }
  if (q.m_nResultType == 7 && m_idResults.GetSize() > 1) sort_by_name(m_idResults);
}

void CQVLMgr::RunSpatialQuery(CQVLQuerySpatial& q, CString& err) {
  ClearSpatialResults();
  m_nSpatialFound = 0;
  m_dProgress = 0.0;
  m_strProgress.Empty();
  if (!m_pSpatial || !m_pSpatial->OpenAllSources(err)) return;
  if (!q.Conform() || q.m_boxes.GetSize() == 0 || q.m_nResultType == 0 || q.m_nResultType == 3) return;
  const int16_t levels[2] = {static_cast<int16_t>(m_pSpatial->GetTileLevelForMag(0, q.m_nMag)),
                             static_cast<int16_t>(m_pSpatial->GetTileLevelForMag(1, q.m_nMag))};
  q.CalcTileIDLists(levels[0], levels[1], err);
  if (!err.IsEmpty()) return;
  const QVLResultType type = q.m_nResultType;
  const bool namesWanted = type == 1 || type == 2 || type == 6 || type == 7;
  const bool countOnly = type == 4;
  const bool byName = type == 7 && !q.bHasRoute();
  std::vector<QVLRect> boxes;
  for (int i = 0; i < q.m_boxes.GetSize(); ++i)
    boxes.push_back(QVLRect{q.m_boxes[i].p1.x, q.m_boxes[i].p1.y, q.m_boxes[i].p2.x, q.m_boxes[i].p2.y});
  const bool overlap = !CQVLQuerySpatial::CheckForOverlap(q.m_boxes);
  QVLSpatialScan scan;
  scan.filter = &q.m_filter;
  if (q.bHasRoute()) {
    scan.route = q.m_route.GetData();
    scan.routeCount = q.m_route.GetSize();
    scan.corridorKm = q.m_dCorridorKm;
  }
  scan.avoidDuplicates = overlap || namesWanted;
  scan.exitNames = q.m_bNameExits;
  const BOOL covers[2] = {q.m_bNorth, q.m_bSouth};
  // Record counts come from the files: summed wide and capped.
  int64_t count = 0;
  bool stopped = false;
  for (int h = 0; h < 2 && !stopped; ++h) {
    if (!covers[h] || levels[h] <= 0) continue;
    auto search = [&](const CDWordArray& tiles, const QVLRect* rects, int32_t rectCount) {
      if (rectCount == 0 || tiles.GetSize() == 0) return;
      scan.rects = rects;
      scan.rectCount = rectCount;
      BOOL stop = FALSE;
      count += m_pSpatial->SearchTiles(tiles, q.m_nMag, levels[h], h, scan, countOnly ? TRUE : FALSE,
                                       m_spatialResults, stop, err);
      if (stop || !err.IsEmpty()) stopped = true;
    };
    if (q.m_bTileMode) {
      for (int t = 0; t < q.m_tileIDs[h].GetSize() && !stopped; ++t) {
        CDWordArray one;
        one.Add(q.m_tileIDs[h][t]);
        std::vector<QVLRect> rects;
        const CDWordArray& overlapping = *q.m_tileBoxLists[h][t];
        for (int k = 0; k < overlapping.GetSize(); ++k) rects.push_back(boxes[overlapping[k]]);
        search(one, rects.data(), static_cast<int32_t>(rects.size()));
      }
    } else {
      for (int b = 0; b < q.m_boxTileLists[h].GetSize() && !stopped; ++b)
        search(*q.m_boxTileLists[h][b], &boxes[static_cast<size_t>(b)], 1);
    }
  }
  if (stopped) {
    ClearSpatialResults();
    return;
  }
  if (countOnly) {
    // The count is all a type-4 run answers.
    m_nSpatialFound = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    return;
  }
  if (namesWanted) {
    CUIntArray missing;
    for (int i = 0; i < m_spatialResults.GetSize(); ++i) {
      CQVLResult* r = m_spatialResults[i];
      if (!r) continue;
      if (const CQVLResult* cached = FindCachedIDResult(r->m_nID); cached && !cached->m_strName.IsEmpty())
        *r = *cached;
      if (r->m_strName.IsEmpty()) missing.Add(r->m_nID);
    }
    if (missing.GetSize() > 0) {
      // Fill in place: the IDs' slots are the results themselves.
      CQVLResultArray slots;
      for (int i = 0; i < missing.GetSize(); ++i) {
        int32_t at = -1;
        for (int k = 0; k < m_spatialResults.GetSize(); ++k)
          if (m_spatialResults[k] && m_spatialResults[k]->m_nID == missing[i]) at = k;
        slots.Add(at >= 0 ? m_spatialResults[at] : nullptr);
      }
      const int32_t capacity = m_pNameCache ? m_pNameCache->GetMaxHist() : 0;
      const bool cache = !q.m_bNameExits && m_spatialResults.GetSize() < capacity / 2;
      DoIDQuery(missing, slots, type, 1, cache ? 1 : 0, q.m_bNameExits, q.m_bUseUserEdits, q.m_nMag, err);
      // Slots made new by the fill belong to no result: drop them.
      for (int i = 0; i < slots.GetSize(); ++i) {
        bool owned = false;
        for (int k = 0; k < m_spatialResults.GetSize() && !owned; ++k) owned = m_spatialResults[k] == slots[i];
        if (!owned) delete slots[i];
      }
      if (!err.IsEmpty()) {
        ClearSpatialResults();
        return;
      }
    }
  }
  if (q.m_bUseUserEdits && m_pExceptionDB) {
    CQVLGeoPointArray none;
    const bool route = q.bHasRoute();
    CreateAndUpdateMBRResultsFromSpatialExceptionDatabase(m_spatialResults, q.m_filter, q.m_boxes,
                                                          route ? q.m_route : none, route ? q.m_dCorridorKm : 0.0,
                                                          q.m_nMag, err);
    for (int i = 0; i < m_spatialResults.GetSize() && err.IsEmpty(); ++i) {
      CQVLResult* r = m_spatialResults[i];
      if (!r) continue;
      // A name made or changed from the edits, in the user's units as the locators' names are (the
      // locators' own are already: the rewrite leaves a name in the user's units as it is).
      ConvertEditedName(*r);
      uint32_t bits = 0;
      if (r->m_nEditChanges == 0 &&
          !user_edit_step(err, [&] { bits = UpdateResultFromSpatialExceptionDatabase(r, q.m_nMag); }))
        break;
      // The name fill above may already have moved a result to its edited place: one that now lies
      // outside every search box is no longer part of this answer either.
      if (bits & 4) ConvertEditedName(*r);
      if ((bits & 2) || ((r->m_nEditChanges & 2) && !inside_any(*r, q.m_boxes))) {
        // Moved away: it no longer belongs in this answer.
        DeleteCachedResult(r->m_nID);
        delete r;
        m_spatialResults[i] = nullptr;
      }
    }
    if (!err.IsEmpty()) {
      ClearSpatialResults();
      return;
    }
  }
  for (int i = m_spatialResults.GetSize(); i-- > 0;)
    if (!m_spatialResults[i]) m_spatialResults.RemoveAt(i);
  m_nSpatialFound = m_spatialResults.GetSize();
  if (byName && m_spatialResults.GetSize() > 1) sort_by_name(m_spatialResults);
  if (q.bHasRoute()) SortSpatialResultsByRouteOrder(q.m_route);
}
