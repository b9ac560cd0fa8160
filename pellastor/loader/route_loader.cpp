/*
 * Copies a route out of the container by firing one event per field and writing the answers into
 * the caller's route object. The work runs from the route's own attributes through each leg with
 * its itinerary entries to the points. Each step returns false as soon as a required event leaves
 * the shared flag false, and that result passes straight up to the caller. Text events also share
 * one string holder, which is emptied before each use. The order of events matters, because an
 * unanswered event inherits the flag left by the one before it.
 */
#include <pellastor/route_loader.h>

#include <plat/com/bstr.h>
#include <plat/sys/debug_output.h>

#include <string>

namespace pellastor {

namespace {

using namespace pellastor_tlb;

// One load: the firer, the route key, the shared success flag and the one string holder.
class Load {
 public:
  Load(CReportEventFirer& firer, LONG key) : f_(firer), key_(key) {}
  ~Load() { FreeText(); }
  // A copy would hold the same string, and both destructors would free it.
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

  // Legs and points are appended only once completely read, but after a false return the route
  // still holds whatever was loaded before the failure.
  bool Run(CRouteLine& line) {
    line.m_nKey = key_;
    if (!RouteAttributes(line)) return false;
    LONG legs = 0;
    f_.Fire_GetLegCount(key_, &ok_, &legs);  // its flag is not looked at: no answer gives no legs
    if (!CountUsable("GetLegCount", legs)) return false;
    for (LONG i = 0; i < legs; ++i) {
      CRouteLeg leg;
      if (!Leg(i, leg)) return false;
      line.m_legs.push_back(leg);
    }
    LONG points = 0;
    f_.Fire_GetPointCount(key_, &ok_, &points);
    // A false flag ends the load successfully here, before the count is checked, so the legs
    // already read are kept and the route has no points. The flag may also be left from the leg
    // count event if this event goes unanswered.
    if (!ok_ || points <= 0) return true;  // a route may have no points
    if (!CountUsable("GetPointCount", points)) return false;
    for (LONG p = 0; p < points; ++p) {
      CRoutePoint point;
      if (!Point(p, point)) return false;
      line.m_points.push_back(point);
    }
    return true;
  }

 private:
  bool RouteAttributes(CRouteLine& line) {
    SHORT flag = 0;
    // The comma operator fires the event first and then tests the flag it left. As the flag starts
    // false, this first event must be answered with success or the route is abandoned; later
    // events can go unanswered and pass on the earlier success.
    if (f_.Fire_GetLineBearing(key_, &ok_, &line.m_fBearing), !ok_) return false;
    if (f_.Fire_GetLineCurrentPointIndex(key_, &ok_, &line.m_nCurrentPointIndex), !ok_) return false;
    if (f_.Fire_GetLineDateCreated(key_, &ok_, &line.m_nDateCreated), !ok_) return false;
    if (f_.Fire_GetLineDateLastModified(key_, &ok_, &line.m_nDateLastModified), !ok_) return false;
    if (f_.Fire_GetLineDisplayed(key_, &ok_, &flag), !ok_) return false;
    line.m_bDisplayed = flag != 0;
    if (f_.Fire_GetLineDistance(key_, &ok_, &line.m_fDistance), !ok_) return false;
    // Cleared again so that an unanswered waypoint list event does not pick up the displayed flag
    // read above.
    flag = 0;
    if (f_.Fire_GetLineIsWaypointList(key_, &ok_, &flag), !ok_) return false;
    line.m_bIsWaypointList = flag != 0;
    RouteMbr m;
    if (!Mbr<kEv_GetLineMBR>(m)) return false;
    line.SetMBR(m.nw_lat, m.nw_lon, m.se_lat, m.se_lon, m.inverse);
    CString text;
    if (!Text<kEv_GetLineText>(text)) return false;
    line.SetText(text);
    return (f_.Fire_GetLineTime(key_, &ok_, &line.m_nTime), ok_ != 0);
  }

  bool Leg(LONG i, CRouteLeg& leg) {
    SHORT s = 0;
    if (f_.Fire_GetLegBearing(key_, i, &ok_, &leg.m_fBearing), !ok_) return false;
    if (f_.Fire_GetLegDistance(key_, i, &ok_, &leg.m_fDistance), !ok_) return false;
    if (f_.Fire_GetLegDistanceFromStart(key_, i, &ok_, &leg.m_fDistanceFromStart), !ok_) return false;
    RouteMbr m;
    if (!Mbr<kEv_GetLegMBR>(m, i)) return false;
    leg.SetMBR(m.nw_lat, m.nw_lon, m.se_lat, m.se_lon, m.inverse);
    // Seeded with the leg's default, so an unanswered event writes 6 back rather than 0.
    s = static_cast<SHORT>(leg.m_nRouteType);
    if (f_.Fire_GetLegRouteType(key_, i, &ok_, &s), !ok_) return false;
    leg.m_nRouteType = s;
    s = 0;
    if (f_.Fire_GetLegKVID(key_, i, &ok_, &s), !ok_) return false;
    leg.m_nKVID = s;
    CString text;
    if (!Text<kEv_GetLegText>(text, i)) return false;
    leg.SetText(text);
    if (f_.Fire_GetLegTime(key_, i, &ok_, &leg.m_nTime), !ok_) return false;
    if (f_.Fire_GetLegTimeFromStart(key_, i, &ok_, &leg.m_nTimeFromStart), !ok_) return false;
    // The key has to be read before the entries: legs are addressed by index, but the itinerary
    // events take the leg's key.
    if (f_.Fire_GetLegKey(key_, i, &ok_, &leg.m_nKey), !ok_) return false;
    LONG entries = 0;
    if (f_.Fire_GetItinCount(key_, leg.m_nKey, &ok_, &entries), !ok_) return false;
    if (!CountUsable("GetItinCount", entries)) return false;
    for (LONG k = 0; k < entries; ++k) {
      CItinEntry entry;
      if (!Entry(leg.m_nKey, k, entry)) return false;
      leg.m_itins.push_back(entry);
    }
    return true;
  }

  bool Entry(LONG legKey, LONG k, CItinEntry& e) {
    double bearing = 0.0;
    if (f_.Fire_GetItinBearing(key_, legKey, k, &ok_, &bearing), !ok_) return false;
    e.SetBearing(bearing, CItinEntry::kBearing);
    // Reset between the three bearings, otherwise an unanswered event would store the previous
    // bearing under the next kind.
    bearing = 0.0;
    if (f_.Fire_GetItinHeadBearing(key_, legKey, k, &ok_, &bearing), !ok_) return false;
    e.SetBearing(bearing, CItinEntry::kHeadBearing);
    bearing = 0.0;
    if (f_.Fire_GetItinTailBearing(key_, legKey, k, &ok_, &bearing), !ok_) return false;
    e.SetBearing(bearing, CItinEntry::kTailBearing);
    if (f_.Fire_GetItinCfcc(key_, legKey, k, &ok_, &e.m_nCfcc), !ok_) return false;
    SHORT s = static_cast<SHORT>(e.m_nDirection);
    if (f_.Fire_GetItinDirection(key_, legKey, k, &ok_, &s), !ok_) return false;
    e.m_nDirection = s;
    if (f_.Fire_GetItinDistance(key_, legKey, k, &ok_, &e.m_fDistance), !ok_) return false;
    if (f_.Fire_GetItinDistanceFromStart(key_, legKey, k, &ok_, &e.m_fDistanceFromStart), !ok_) return false;
    if (f_.Fire_GetItinExitID(key_, legKey, k, &ok_, &e.m_nExitID), !ok_) return false;
    // The name lookup leaves the shared flag alone, so the next event still inherits the result of
    // the exit id event.
    e.SetExitName(PlaceName(e.m_nExitID));
    RouteMbr m;
    if (!Mbr<kEv_GetItinMBR>(m, legKey, k)) return false;
    e.SetMBR(m.nw_lat, m.nw_lon, m.se_lat, m.se_lon, m.inverse);
    CString text;
    if (!Text<kEv_GetItinName>(text, legKey, k)) return false;
    e.SetName(text);
    if (f_.Fire_GetItinPlaceID(key_, legKey, k, &ok_, &e.m_nPlaceID), !ok_) return false;
    e.SetPlaceName(PlaceName(e.m_nPlaceID));
    s = 0;
    if (f_.Fire_GetItinRoadType(key_, legKey, k, &ok_, &s), !ok_) return false;
    e.m_nRoadType = s;
    if (f_.Fire_GetItinStopIndex(key_, legKey, k, &ok_, &e.m_nStopIndex), !ok_) return false;
    if (f_.Fire_GetItinTime(key_, legKey, k, &ok_, &e.m_nTime), !ok_) return false;
    if (f_.Fire_GetItinTimeFromStart(key_, legKey, k, &ok_, &e.m_nTimeFromStart), !ok_) return false;
    s = 0;
    if (f_.Fire_GetRoadTypeModifier(key_, legKey, k, &ok_, &s), !ok_) return false;
    e.m_nRoadTypeModifier = s;
    LONG lat = 0, lon = 0;
    if (f_.Fire_GetItinStartGeo(key_, legKey, k, &ok_, &lat, &lon), !ok_) return false;
    // The event answers latitude first, while the setter takes x (longitude) first. A position
    // outside the setter's range is dropped and the entry keeps 0, 0.
    e.SetStartPoint(static_cast<uint32_t>(lon), static_cast<uint32_t>(lat));
    return true;
  }

  bool Point(LONG p, CRoutePoint& point) {
    if (f_.Fire_GetPointExitID(key_, p, &ok_, &point.m_nExitID), !ok_) return false;
    LONG lat = 0, lon = 0;
    if (f_.Fire_GetPointGeoPoint(key_, p, &ok_, &lat, &lon), !ok_) return false;
    point.m_nX = static_cast<uint32_t>(lon);
    point.m_nY = static_cast<uint32_t>(lat);
    if (f_.Fire_GetPointKey(key_, p, &ok_, &point.m_nKey), !ok_) return false;
    CString text;
    // A failed note is skipped, but its false flag stays. If the place id event that follows goes
    // unanswered, the route is abandoned even though the note itself is optional.
    if (Text<kEv_GetPointNote>(text, p)) point.SetNote(text);  // optional
    if (f_.Fire_GetPointPlaceID(key_, p, &ok_, &point.m_nPlaceID), !ok_) return false;
    if (Text<kEv_GetPointText>(text, p)) point.SetText(text);  // optional
    LONG ref = 0;
    // Read into a local so that a value written along with a failure does not reach the point.
    f_.Fire_GetPointReferenceNumber(key_, p, &ok_, &ref);  // optional: a failure keeps 0
    if (ok_) point.m_nReferenceNumber = ref;
    SHORT type = static_cast<SHORT>(point.m_nType);
    if (f_.Fire_GetPointType(key_, p, &ok_, &type), !ok_) return false;
    point.m_nType = type;
    if (f_.Fire_GetPointAttribute(key_, p, &ok_, &point.m_nAttribute), !ok_) return false;
    if (f_.Fire_GetPointDuration(key_, p, &ok_, &point.m_nDuration), !ok_) return false;
    return (f_.Fire_GetPointDepartureTime(key_, p, &ok_, &point.m_nDepartureTime), ok_ != 0);
  }

  // The four corners and the inverse flag of an MBR event; `index` are the event's indexes after the key.
  template <DISPID id, typename... I>
  bool Mbr(RouteMbr& m, I... index) {
    SHORT inverse = 0;
    // The indexes go between the route key and the flag: a route passes none, a leg passes its
    // index, and an entry passes the leg key and then the entry index.
    f_.Fire<id>(key_, index..., &ok_, &m.nw_lat, &m.nw_lon, &m.se_lat, &m.se_lon, &inverse);
    m.inverse = inverse != 0;
    return ok_ != 0;
  }

  // A text event: the holder is emptied first, so an unanswered event gives the empty text.
  template <DISPID id, typename... I>
  bool Text(CString& out, I... index) {
    // Without this, an unanswered event would return the text of the previous one. The output is
    // assigned even on failure, so callers use it only when the result is true.
    FreeText();
    f_.Fire<id>(key_, index..., &ok_, &holder_);
    out = Narrow();
    return ok_ != 0;
  }

  // GetPlaceName has no success flag; it is never tested.
  CString PlaceName(LONG id) {
    FreeText();
    f_.Fire_GetPlaceName(id, &holder_);
    return Narrow();
  }

  CString Narrow() const {
    std::string s = plat::bstr_to_cp1252(holder_);
    if (const size_t nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return CString(s.c_str());
  }

  void FreeText() {
    // SysFreeString accepts null, so this also works before the first text arrives. Clearing the
    // pointer prevents a second free by the next text event or the destructor.
    SysFreeString(holder_);
    holder_ = nullptr;
  }

  bool CountUsable(const char* event, LONG count) const {
    // The limit is inclusive: 1000000 passes and 1000001 abandons the route. Zero and negative
    // counts pass too, and the callers' loops then run no times. For entries the limit applies to
    // each leg, not to the route's total.
    if (count <= kMaxLoadCount) return true;
    const std::string line = "Pellastor: route " + std::to_string(key_) + " abandoned: " + event + " answered " +
                             std::to_string(count) + ", more than " + std::to_string(kMaxLoadCount);
    OutputDebugStringA(line.c_str());
    return false;
  }

  CReportEventFirer& f_;
  LONG key_;
  SHORT ok_ = 0;  // the shared success flag: set false once, never reset
  // Owned by this object: an event fills it, and it is freed before the next text event and at
  // destruction.
  BSTR holder_ = nullptr;
};

}  // namespace

bool LoadRoute(CReportEventFirer* firer, LONG nRtKey, CRouteLine* line) {
  if (!firer || !line) return false;
  // Each call gets a fresh loader, so neither the flag nor the text carries over from one route to
  // another.
  Load load(*firer, nRtKey);
  return load.Run(*line);
}

}  // namespace pellastor
