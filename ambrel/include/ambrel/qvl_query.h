// The query objects the manager runs: the base (result type, name window, maximum, type filter,
// magnification, numeric mode, user edits), the ID list, the place-name query and the spatial query with
// its search boxes, corridor route and tile lists.
//
// Packed coordinates as in qvl_util.h; a box is (x1, y1, x2, y2) = (west, north, east, south).
#pragma once

#include <ambrel/qvl_export.h>
#include <ambrel/qvl_filter.h>
#include <plat/mfc/cobject.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>
#include <sarnex/sarnex.h>

#include <cstdint>

// 1, 2 a list of names; 3 one unambiguous result; 4, 5, 6 spatial variants; 7 results sorted by name.
using QVLResultType = int32_t;

using CQVLGeoRectArray = CArray<geoRect, geoRect&>;
using CQVLGeoPointArray = CArray<geoPoint, geoPoint&>;
// Per tile or per box: a list of indexes or tile IDs (owned by the query).
using CQVLDWordArrayList = CTypedPtrArray<CPtrArray, CDWordArray*>;

// Tiles per hemisphere above which a spatial query is refused before enumerating them.
inline constexpr uint64_t QVL_MAX_QUERY_TILES = 1048576u;

class AMBREL_API CQVLQuery : public CObject {
  DECLARE_SERIAL(CQVLQuery)

 public:
  CQVLQuery();
  ~CQVLQuery() override;
  CQVLQuery(const CQVLQuery&) = delete;
  CQVLQuery& operator=(const CQVLQuery&) = delete;

  virtual void Clear();
  // True when the query can run.
  virtual BOOL Conform();
  // The type filter's test of fc.
  virtual BOOL bPass(unsigned long fc, const CString& state, const CString& country) const;
  // One shared empty text each.
  virtual const CString& GetPlacename() const;
  virtual const CString& GetStateAbbrev() const;
  virtual const CString& GetCountryCode() const;

  QVLResultType m_nResultType = 0;
  int32_t m_nNamesBefore = 0;
  int32_t m_nNamesAfter = 0;
  // A negative maximum is no limit.
  int32_t m_nMaxResults = -1;
  CQVLTypeFilter m_filter;
  int16_t m_nMag = -1;
  int32_t m_nNumericMode = 0;
  int32_t m_bUseUserEdits = 1;
};

class AMBREL_API CQVLQueryIDList : public CQVLQuery {
  DECLARE_SERIAL(CQVLQueryIDList)

 public:
  CQVLQueryIDList();
  ~CQVLQueryIDList() override;

  void Clear() override;
  // Sorts the IDs and removes repeated ones.
  BOOL Conform() override;

  CUIntArray m_ids;
  int32_t m_bNameExits = 1;
};

class AMBREL_API CQVLQueryPlace : public CQVLQuery {
  DECLARE_SERIAL(CQVLQueryPlace)

 public:
  CQVLQueryPlace();
  ~CQVLQueryPlace() override;

  void Clear() override;
  // Empties the start and stop strings of the scan.
  BOOL Conform() override;
  // False when the query's country (state) is set and differs from the given one ignoring case.
  BOOL bPass(unsigned long fc, const CString& state, const CString& country) const override;
  const CString& GetPlacename() const override { return m_strName; }
  const CString& GetStateAbbrev() const override { return m_strState; }
  const CString& GetCountryCode() const override { return m_strCountry; }

  CString m_strName;
  CString m_strState;
  CString m_strCountry;
  CString m_strStopForward;
  CString m_strStopBack;
  int16_t m_nForwardSpan = 1;
  int16_t m_nBackSpan = 1;
  CString m_strForwardStopPrefix;
  int32_t m_bKeepList = 0;
};

class AMBREL_API CQVLQuerySpatial : public CQVLQuery {
  DECLARE_SERIAL(CQVLQuerySpatial)

 public:
  CQVLQuerySpatial();
  ~CQVLQuerySpatial() override;

  void Clear() override;
  // Magnification below 0: false. 0: the two hemisphere boxes of the whole world at magnification 1.
  // Otherwise boxes from the route when set, then the hemisphere flags from the valid boxes.
  BOOL Conform() override;

  // Appends a box of valid, ordered corners; false otherwise.
  BOOL AddMBR(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);
  BOOL bHasRoute() const;
  // Corridor boxes of the route when a route is set and no box is; true when boxes were made.
  BOOL MaybeCreateMBRSetFromRoute();
  // True when no two boxes overlap (touching edges overlap).
  static BOOL CheckForOverlap(const CQVLGeoRectArray& boxes);
  // Fills the tile lists of the covered hemispheres at the given levels (0 or below: that hemisphere is
  // not searched). A hemisphere whose boxes touch more than QVL_MAX_QUERY_TILES tiles refuses the query:
  // err gets the text of string 4420 and the lists stay empty.
  void CalcTileIDLists(int16_t levelNorth, int16_t levelSouth, CString& err);
  void UpdateTileMBRInfo();
  void ClearTileIDLists();

  CQVLGeoRectArray m_boxes;
  BOOL m_bSouth = FALSE;
  BOOL m_bNorth = FALSE;
  int16_t m_nTileLevel[2] = {-1, -1};  // north, south
  CQVLGeoPointArray m_route;
  double m_dCorridorKm = 0.0;
  CQVLGeoRectArray m_tileBoxes[2];
  int32_t m_bTileMode = 1;
  CDWordArray m_tileIDs[2];
  // Tile mode: per tile of m_tileIDs, the indexes of the search boxes overlapping it.
  CQVLDWordArrayList m_tileBoxLists[2];
  // Per-box mode: per search box, its sorted tile IDs.
  CQVLDWordArrayList m_boxTileLists[2];
  int32_t m_bNameExits = 0;

 private:
  static void FreeLists(CQVLDWordArrayList& lists);
};
