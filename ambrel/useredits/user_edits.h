// CUserEdits: the record set over the user-edit table "[Points]". One class serves three uses: one
// record by ID ("(ID = ?)"), the records inside up to ten boxes (four parameters per box, a box over the
// date line split in two), and adding or editing a record (opened updatable, key [ID]).
//
// Besides the fields it carries the search context of one search (magnification, type filter, route and
// corridor width) and decides with IsRecordAccepted which fetched records belong in an answer. The
// context's pointer and route are set for one search and cleared by ClearSearchContext when it returns.
//
// Coordinates in the table are the packed y and x XOR 0x80000000 as signed 32-bit numbers, so that the
// box filters compare in the order of the packed values.
#pragma once

#include <ambrel/qvl_filter.h>
#include <plat/odbc/database.h>
#include <sarnex/sarnex.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CUserEdits : public CRecordset {
 public:
  // Boxes given per record set, and the most kept (each may be split at the date line).
  static constexpr int32_t kBoxesPerSet = 10;
  static constexpr int32_t kMaxKeptBoxes = 2 * kBoxesPerSet;
  static constexpr uint32_t kFlip = 0x80000000u;

  explicit CUserEdits(CDatabase* db);

  CString GetDefaultSQL() override;
  CString GetDefaultConnect() override;
  void DoFieldExchange(CFieldExchange* pFX) override;

  // ID mode: one parameter, the ID (its 32 bits as a signed number).
  void SetID(uint32_t id, int16_t mag);
  // Box mode: keeps the valid boxes (at most kBoxesPerSet are given), a box with x1 > x2 split at the
  // date line; true when the number of kept boxes (so the filter) changed.
  bool SetBoxes(const geoRect* boxes, int32_t count, int16_t mag);
  int32_t GetBoxCount() const { return m_nBoxes; }
  bool IsIDMode() const { return m_bIDMode; }
  // Sets m_strFilter for the mode: "(ID = ?)" or one group per kept box joined by " OR " (empty
  // without a box: such a set must not be queried).
  void BuildFilter(bool idMode);

  void SetSearchContext(const CQVLTypeFilter* filter, const geoPoint* route, int32_t routeCount, double widthKm);
  void ClearSearchContext();

  // The current record's location, and writing a location into [DBGeoLat] and [DBGeoLon].
  geoPoint GetLocation() const;
  void SetLocation(const geoPoint& pt);

  // Whether the current record belongs in the answer; sets the route data of an accepted record. A record
  // that cannot be a place (UnplaceableReason) is not, and is named once on the diagnostics stream.
  bool IsRecordAccepted();
  // Why the current record cannot be a place: a NULL latitude or longitude (read as 0, it would put the
  // record on the equator or the prime meridian), a location that is no valid coordinate, or a
  // magnification range upside down or outside 0-31. Empty when it can be one.
  std::string UnplaceableReason() const;

  // Fields, in the table's order.
  int32_t m_ID = 0;
  int32_t m_FC99 = 0;
  CString m_Name;
  BOOL m_Alive = FALSE;
  int32_t m_DBGeoLat = 0;
  int32_t m_DBGeoLon = 0;
  int32_t m_ChangeBits = 0;
  BYTE m_MinMag = 0;
  BYTE m_MaxMag = 31;
  CLongBinary m_Gaz;

  // The database file, for the messages that name it, and the IDs of the records named already (shared
  // by the record sets of one database, so that a record is named once; the set's own when null).
  CString m_strPath;
  std::set<int32_t>* m_pNamedRows = nullptr;

  // Parameters.
  int32_t m_ParamID = 0;
  int32_t m_BoxParams[kMaxKeptBoxes][4] = {};

  // Search context and the route data of the record last accepted.
  int16_t m_nMag = -1;
  double m_dRouteDistance;
  int32_t m_nRouteSegment = -1;
  geoPoint m_location{0, 0};
  geoPoint m_routePoint{0, 0};

 private:
  bool m_bIDMode = true;
  int32_t m_nBoxes = 0;
  std::set<int32_t> m_namedRows;
  const CQVLTypeFilter* m_pFilter = nullptr;
  std::vector<geoPoint> m_route;
  double m_dWidth = 0.0;
};

// A packed point is a valid coordinate.
bool UserEditsValidPoint(const geoPoint& pt);
