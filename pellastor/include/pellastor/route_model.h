// The report's own copy of a route: a route ("line" to the container) holds its points and its legs, a
// leg its itinerary entries (one per turn instruction). The loader fills them from the container's
// answers; the route tree, the lists, the formatters and the turn view read them. Nothing is persisted.
//
// Units: distances are kilometres and times seconds, as the container gives them. Positions are packed
// map coordinates (unsigned 32-bit; x from longitude, y from latitude, y growing southward); event
// values arrive as signed longs and are kept as their 32-bit pattern.
//
// An MBR is two packed corners, north-west (x = nw_lon, y = nw_lat) then south-east, each value kept as
// the container gave it, and an inverse flag that no operation of the report uses. Copying a leg clears
// its inverse flag, so every leg held in a route has it false.
//
// Point i of a route starts leg i; point i + 1 ends it. Point attribute bits: 0x1 the point has a stay
// whose duration counts in times; 0x4 the point is a stop, which ends the sums to the next stop.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/mfc/cstring.h>

#include <cstdint>
#include <vector>

namespace pellastor {

inline constexpr LONG kPointHasStay = 0x1;
inline constexpr LONG kPointIsStop = 0x4;

struct RouteMbr {
  LONG nw_lat = 0;
  LONG nw_lon = 0;
  LONG se_lat = 0;
  LONG se_lon = 0;
  bool inverse = false;
};

class CItinEntry {
 public:
  // Bearing kinds of SetBearing/GetBearing.
  static constexpr LONG kHeadBearing = 3;
  static constexpr LONG kTailBearing = 4;
  static constexpr LONG kBearing = 5;

  virtual ~CItinEntry() = default;

  void SetMBR(LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse);
  // Writes the four values; answers the inverse flag.
  bool GetMBR(LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) const;
  // Kind 3 head, 4 tail, 5 bearing; any other kind stores nothing (and reads 0.0).
  void SetBearing(double value, LONG kind);
  double GetBearing(LONG kind) const;
  // Stored only for latitudes −90° to +90° inclusive (0x53000000 <= y <= 0xAD000000) and longitudes
  // −180° inclusive to +180° exclusive (0x26000000 <= x < 0xDA000000); otherwise the old value stays.
  void SetStartPoint(uint32_t x, uint32_t y);
  void SetName(const CString& name) { m_strName = name; }
  void SetPlaceName(const CString& name) { m_strPlaceName = name; }
  void SetExitName(const CString& name) { m_strExitName = name; }

  CString m_strName;
  LONG m_nRoadType = 0;
  LONG m_nRoadTypeModifier = 0;
  double m_fDistance = 0.0;
  LONG m_nTime = 0;
  LONG m_nDirection = 2;
  double m_fHeadBearing = 0.0;
  double m_fTailBearing = 0.0;
  double m_fBearing = 0.0;
  LONG m_nCfcc = 0;
  LONG m_nPlaceID = 0;
  LONG m_nExitID = 0;
  CString m_strPlaceName;
  CString m_strExitName;
  LONG m_nStopIndex = 0;
  LONG m_nTimeFromStart = 0;
  double m_fDistanceFromStart = 0.0;
  RouteMbr m_mbr;
  uint32_t m_nStartX = 0;
  uint32_t m_nStartY = 0;
};

class CRouteLeg {
 public:
  CRouteLeg() = default;
  CRouteLeg(const CRouteLeg& other);
  CRouteLeg& operator=(const CRouteLeg& other);
  virtual ~CRouteLeg() = default;

  void SetMBR(LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse);
  bool GetMBR(LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) const;
  void SetText(const CString& text) { m_strText = text; }
  // The entry at index, or null outside 0 .. count − 1.
  const CItinEntry* GetItin(int32_t index) const;
  int32_t GetItinCount() const { return static_cast<int32_t>(m_itins.size()); }

  CString m_strText;
  LONG m_nKey = 0;
  LONG m_nKVID = 0;
  LONG m_nRouteType = 6;
  double m_fDistance = 0.0;
  LONG m_nTime = 0;
  double m_fBearing = 0.0;
  LONG m_nTimeFromStart = 0;
  double m_fDistanceFromStart = 0.0;
  RouteMbr m_mbr;
  std::vector<CItinEntry> m_itins;
};

class CRoutePoint {
 public:
  virtual ~CRoutePoint() = default;
  void SetText(const CString& text) { m_strText = text; }
  void SetNote(const CString& note) { m_strNote = note; }

  uint32_t m_nX = 0;
  uint32_t m_nY = 0;
  CString m_strText;
  CString m_strNote;
  LONG m_nKey = 0;
  LONG m_nReferenceNumber = 0;
  LONG m_nType = 6;
  LONG m_nPlaceID = 0;
  LONG m_nExitID = 0;
  LONG m_nAttribute = 0;
  LONG m_nDuration = 0;
  LONG m_nDepartureTime = 0;
};

class CRouteLine {
 public:
  virtual ~CRouteLine() = default;

  void SetMBR(LONG nw_lat, LONG nw_lon, LONG se_lat, LONG se_lon, bool inverse);
  bool GetMBR(LONG& nw_lat, LONG& nw_lon, LONG& se_lat, LONG& se_lon) const;
  void SetText(const CString& text) { m_strText = text; }

  int32_t GetLegCount() const { return static_cast<int32_t>(m_legs.size()); }
  int32_t GetPointCount() const { return static_cast<int32_t>(m_points.size()); }
  // The leg or point at index, or null outside 0 .. count − 1.
  const CRouteLeg* GetLeg(int32_t index) const;
  const CRoutePoint* GetPoint(int32_t index) const;
  // The index of the first leg (point) with that key, or −1.
  int32_t FindLegByKey(LONG key) const;
  int32_t FindPointByKey(LONG key) const;
  // The entry at `entry` of leg `leg`; an index past the end of the leg runs on into the next legs.
  // Null when the leg does not exist, the index is negative or runs past the last leg.
  const CItinEntry* FindItin(int32_t leg, int32_t entry) const;
  // 0 without legs; the legs' route type when they all agree; 8 when any two differ.
  LONG GetCommonRouteType() const;
  // From entry `entry` of leg `leg` to the next stop: the rest of that leg, then whole legs until the
  // point starting one is a stop (TimeToNextStop adds the stays of the points passed). 0 when the leg
  // or the entry does not exist.
  double DistanceToNextStop(int32_t leg, int32_t entry) const;
  LONG TimeToNextStop(int32_t leg, int32_t entry) const;

  CString m_strText;
  LONG m_nKey = 0;
  bool m_bDisplayed = false;
  double m_fDistance = 0.0;
  LONG m_nTime = 0;
  double m_fBearing = 0.0;
  LONG m_nDateCreated = 0;
  LONG m_nDateLastModified = 0;
  LONG m_nCurrentPointIndex = 0;
  bool m_bIsWaypointList = false;
  RouteMbr m_mbr;
  std::vector<CRoutePoint> m_points;
  std::vector<CRouteLeg> m_legs;
};

}  // namespace pellastor
