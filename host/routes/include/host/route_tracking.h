// The host's route tracking: the route the user follows while driving, for route-aware panning. The
// followed route is the active route of the host's route list (`routes`), followed while it is
// calculated, along its shape points; a test may set a polyline of packed points with an id and a
// following flag instead (set_route), which holds until clear_route.
//
// Slots (each answers E_POINTER for a missing out pointer):
// - IQuorvelFramework_TrackRoute slot 4: the followed route's id, -1 when there is none.
// - IQuorvelFramework_TrackRoute slot 5 (route id, x, y, 1, 30-word buffer, out a, out b): a = the
//   route's segment nearest to (x, y), segment k joining points k and k + 1; b = 0. E_INVALIDARG for
//   another route id or a route of fewer than two points.
// - IQuorvelFramework_TrackRoute2 slot 7 (route id, out flag, 0): 1 while the route is followed, else 0;
//   E_INVALIDARG for another route id.
// - IQuorvelFramework_TrackRoute3 slot 17 (a, b, 0, out point): the far end of segment a (point a + 1);
//   E_INVALIDARG when there is no such segment.
// - IQuorvelFramework_HostService20 slot 6 (route id, x, y, out point): the point of the route nearest
//   to (x, y) by geoDistanceToLine; E_INVALIDARG for another route id or an empty route.
// - IQuorvelFramework_TrackRoute slot 8 (route id, out handle): a handle of the shape of that route of
//   the host's route list (`routes`), kShapeHandleBase + the route id; E_INVALIDARG for a route not in
//   the list or one without shape points.
// - IQuorvelFramework_HostService20 slot 3 (out flag): 1 when the followed route has at least two
//   points, else 0.
// - IQuorvelFramework_HostService20 slot 4 (handle, x, y, 0, 0, out a, out b): the segment a of the
//   handle's shape nearest to (x, y) (as slot 5), b = 0; E_INVALIDARG for a handle of no route or a shape
//   of fewer than two points.
// - IQuorvelFramework_HostService20 slot 8 (handle, a, b, x, y, out point): the point of segment a of the
//   handle's shape nearest to (x, y); E_INVALIDARG when there is no such segment.
// fail_slot makes one of these slots answer E_FAIL until cleared, as a host whose service fails.
#pragma once

#include <host/route_list.h>
#include <plat/com/unknown.h>
#include <plat/sys/sequence.h>
#include <sarnex/sarnex.h>
#include <typelibs/host/framework.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace host {

class RouteTracking : public plat::ComObjectRoot,
                      public IQuorvelFramework_TrackRoute,
                      public IQuorvelFramework_TrackRoute2,
                      public IQuorvelFramework_TrackRoute3,
                      public IQuorvelFramework_HostService20 {
 public:
  QV_COM_MAP_BEGIN(RouteTracking)
  QV_COM_ENTRY(IID_IQuorvelFramework_TrackRoute, IQuorvelFramework_TrackRoute)
  QV_COM_ENTRY(IID_IQuorvelFramework_TrackRoute2, IQuorvelFramework_TrackRoute2)
  QV_COM_ENTRY(IID_IQuorvelFramework_TrackRoute3, IQuorvelFramework_TrackRoute3)
  QV_COM_ENTRY(IID_IQuorvelFramework_HostService20, IQuorvelFramework_HostService20)
  QV_COM_MAP_END()

  // The service IIDs this object answers.
  static const std::vector<IID>& iids();

  HRESULT GetTrackedRoute(LONG* routeId) override;
  HRESULT FindRouteSegment(LONG routeId, LONG x, LONG y, LONG one, LONG* buffer, LONG* a, LONG* b) override;
  HRESULT IsRouteFollowed(LONG routeId, LONG* following, LONG zero) override;
  HRESULT GetSegmentEnd(LONG a, LONG b, LONG zero, QvMapPoint* point) override;
  HRESULT NearestRoutePoint(LONG routeId, LONG x, LONG y, QvMapPoint* nearest) override;
  HRESULT GetRouteShapeHandle(LONG routeId, LONG* handle) override;
  HRESULT HasFollowedShape(LONG* has) override;
  HRESULT NearestShapeSegment(LONG handle, LONG x, LONG y, LONG zero1, LONG zero2, LONG* a, LONG* b) override;
  HRESULT NearestPointOnSegment(LONG handle, LONG a, LONG b, LONG x, LONG y, QvMapPoint* point) override;

  static constexpr LONG kShapeHandleBase = 0x10000;
  // The host's route list behind the shape handles (not owned; null: no shapes).
  RouteList* routes = nullptr;
  // Each slot called, in order: "TrackRoute 4", "TrackRoute2 7", "HostService20 6", ...
  plat::SequencedLog<std::string> log;

  // A test's polyline as the followed route (id >= 0) and whether it is being followed; clear_route
  // forgets it, and the active route of the list is followed again.
  void set_route(int32_t id, std::vector<QvMapPoint> points, bool following = true);
  void clear_route();
  void set_following(bool following) { following_ = following; }
  // Slot numbers 4, 5, 6 (HostService20), 7, 8 and 17; 103, 104 and 108 for HostService20 slots 3, 4
  // and 8.
  void fail_slot(int slot, bool fail = true);

 private:
  bool failing(int slot) const { return failing_.count(slot) != 0; }
  // The followed route: the test's polyline when set, else the list's active route (no points while it
  // is uncalculated); id -1 when there is none.
  struct Followed {
    int32_t id = -1;
    bool following = false;
    std::vector<geoPoint> line;
  };
  Followed followed() const;
  // The shape behind a handle, null when the handle names no route with shape points.
  const std::vector<std::pair<uint32_t, uint32_t>>* ShapeOf(LONG handle);
  int32_t id_ = -1;
  bool following_ = false;
  std::vector<QvMapPoint> points_;
  std::set<int> failing_;
};

}  // namespace host
