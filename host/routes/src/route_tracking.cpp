/*
 * Answers COM calls about the route being followed by measuring distances over its line of points.
 * The calls share one order: log the slot, check the output pointers, give way to a failure set by
 * fail_slot, and only then look at the route. Some work on the snapshot that followed() builds
 * anew each time, from the set_route polyline or else the active route. Those taking a shape
 * handle go through ShapeOf to the route list, so a set_route polyline does not affect them.
 */
#include <host/route_tracking.h>

#include <sarnex/sarnex.h>

#include <utility>

namespace host {

namespace {

std::vector<geoPoint> Line(const std::vector<QvMapPoint>& points) {
  std::vector<geoPoint> line;
  line.reserve(points.size());
  for (const QvMapPoint& p : points) line.push_back({p.x, p.y});
  return line;
}

geoPoint At(LONG x, LONG y) { return {static_cast<uint32_t>(x), static_cast<uint32_t>(y)}; }

std::vector<geoPoint> Line(const std::vector<std::pair<uint32_t, uint32_t>>& shape) {
  std::vector<geoPoint> line;
  line.reserve(shape.size());
  for (const auto& [x, y] : shape) line.push_back({x, y});
  return line;
}

}  // namespace

const std::vector<IID>& RouteTracking::iids() {
  static const std::vector<IID> list = {IID_IQuorvelFramework_TrackRoute, IID_IQuorvelFramework_TrackRoute2,
                                        IID_IQuorvelFramework_TrackRoute3, IID_IQuorvelFramework_HostService20};
  return list;
}

// A set_route polyline wins over the route list. Without either, the default Followed comes back,
// and callers treat an id below 0 as no route.
RouteTracking::Followed RouteTracking::followed() const {
  Followed f;
  if (id_ >= 0) {  // a polyline set by a test
    f.id = id_;
    f.following = following_;
    f.line = Line(points_);
    return f;
  }
  const Route* r = routes ? routes->find(routes->active()) : nullptr;
  if (!r) return f;
  f.id = r->id;
  f.following = r->calculated;
  // An uncalculated route keeps its id but gets no line, so GetTrackedRoute still answers it while
  // FindRouteSegment refuses it.
  if (r->calculated) f.line = Line(r->shape);
  return f;
}

// A negative id leaves the polyline unused, because followed() takes it only when id_ is at least
// 0.
void RouteTracking::set_route(int32_t id, std::vector<QvMapPoint> points, bool following) {
  id_ = id;
  points_ = std::move(points);
  following_ = following;
}

void RouteTracking::clear_route() {
  id_ = -1;
  points_.clear();
  following_ = false;
}

// The slot must be the number the method passes to failing(), which can differ from the logged
// one: NearestShapeSegment logs slot 4 but checks 104, since 4 belongs to GetTrackedRoute.
void RouteTracking::fail_slot(int slot, bool fail) {
  if (fail)
    failing_.insert(slot);
  else
    failing_.erase(slot);
}

HRESULT RouteTracking::GetTrackedRoute(LONG* routeId) {
  log.push_back("TrackRoute 4");
  if (!routeId) return E_POINTER;
  if (failing(4)) return E_FAIL;
  *routeId = followed().id;
  return S_OK;
}

HRESULT RouteTracking::FindRouteSegment(LONG routeId, LONG x, LONG y, LONG, LONG*, LONG* a, LONG* b) {
  log.push_back("TrackRoute 5");
  if (!a || !b) return E_POINTER;
  if (failing(5)) return E_FAIL;
  const Followed f = followed();
  // Only the followed route's own id is accepted, and a line of fewer than two points has no
  // segment to find.
  if (f.id < 0 || routeId != f.id || f.line.size() < 2) return E_INVALIDARG;
  int32_t segment = 0;
  // For a position nearest the stretch between points 2 and 3, segment becomes 3 and the caller
  // gets 2; GetSegmentEnd(2) then answers point 3.
  geoDistanceToLine(At(x, y), f.line.data(), static_cast<int32_t>(f.line.size()), nullptr, &segment);
  *a = segment - 1;  // geoDistanceToLine numbers the segment by its far end
  *b = 0;
  return S_OK;
}

HRESULT RouteTracking::IsRouteFollowed(LONG routeId, LONG* following, LONG) {
  log.push_back("TrackRoute2 7");
  if (!following) return E_POINTER;
  if (failing(7)) return E_FAIL;
  const Followed f = followed();
  if (f.id < 0 || routeId != f.id) return E_INVALIDARG;
  *following = f.following ? 1 : 0;
  return S_OK;
}

HRESULT RouteTracking::GetSegmentEnd(LONG a, LONG, LONG, QvMapPoint* point) {
  log.push_back("TrackRoute3 17");
  if (!point) return E_POINTER;
  if (failing(17)) return E_FAIL;
  const Followed f = followed();
  // The sign test must come first: -1 cast to size_t plus one wraps to 0 and would pass. Adding
  // after the cast also keeps the largest LONG from overflowing. With four points, 0 to 2 are
  // accepted.
  if (a < 0 || static_cast<size_t>(a) + 1 >= f.line.size()) return E_INVALIDARG;
  const geoPoint& end = f.line[static_cast<size_t>(a) + 1];
  *point = {end.x, end.y};
  return S_OK;
}

HRESULT RouteTracking::NearestRoutePoint(LONG routeId, LONG x, LONG y, QvMapPoint* nearest) {
  log.push_back("HostService20 6");
  if (!nearest) return E_POINTER;
  if (failing(6)) return E_FAIL;
  const Followed f = followed();
  if (f.id < 0 || routeId != f.id || f.line.empty()) return E_INVALIDARG;
  geoPoint p = f.line.front();
  geoDistanceToLine(At(x, y), f.line.data(), static_cast<int32_t>(f.line.size()), &p, nullptr);
  *nearest = {p.x, p.y};
  return S_OK;
}

// A handle is kShapeHandleBase plus the route id, so anything not above the base is refused. The
// pointer leads into the listed route itself and must not be kept beyond the call.
const std::vector<std::pair<uint32_t, uint32_t>>* RouteTracking::ShapeOf(LONG handle) {
  if (!routes || handle <= kShapeHandleBase) return nullptr;
  const Route* r = routes->find(handle - kShapeHandleBase);
  return r && !r->shape.empty() ? &r->shape : nullptr;
}

HRESULT RouteTracking::GetRouteShapeHandle(LONG routeId, LONG* handle) {
  log.push_back("TrackRoute 8");
  if (!handle) return E_POINTER;
  *handle = 0;
  if (failing(8)) return E_FAIL;
  // The upper bound keeps kShapeHandleBase + routeId within a LONG, so it has to be tested before
  // the sum is formed.
  if (routeId <= 0 || routeId > 0x7FFFFFFF - kShapeHandleBase) return E_INVALIDARG;
  if (!ShapeOf(kShapeHandleBase + routeId)) return E_INVALIDARG;
  *handle = kShapeHandleBase + routeId;
  return S_OK;
}

// A missing, uncalculated or single-point route is answered with 0 and S_OK, not with an error.
HRESULT RouteTracking::HasFollowedShape(LONG* has) {
  log.push_back("HostService20 3");
  if (!has) return E_POINTER;
  if (failing(103)) return E_FAIL;
  const Followed f = followed();
  *has = f.id >= 0 && f.line.size() >= 2 ? 1 : 0;
  return S_OK;
}

HRESULT RouteTracking::NearestShapeSegment(LONG handle, LONG x, LONG y, LONG, LONG, LONG* a, LONG* b) {
  log.push_back("HostService20 4");
  if (!a || !b) return E_POINTER;
  if (failing(104)) return E_FAIL;
  const auto* shape = ShapeOf(handle);
  if (!shape || shape->size() < 2) return E_INVALIDARG;
  const std::vector<geoPoint> line = Line(*shape);
  int32_t segment = 0;
  geoDistanceToLine(At(x, y), line.data(), static_cast<int32_t>(line.size()), nullptr, &segment);
  *a = segment - 1;  // numbered by its far end
  *b = 0;
  return S_OK;
}

HRESULT RouteTracking::NearestPointOnSegment(LONG handle, LONG a, LONG, LONG x, LONG y, QvMapPoint* point) {
  log.push_back("HostService20 8");
  if (!point) return E_POINTER;
  if (failing(108)) return E_FAIL;
  const auto* shape = ShapeOf(handle);
  if (!shape || a < 0 || static_cast<size_t>(a) + 1 >= shape->size()) return E_INVALIDARG;
  const size_t i = static_cast<size_t>(a);
  // Only the two ends of segment a are measured, so the answer stays on that segment even where
  // another part of the shape lies closer.
  const geoPoint segment[2] = {{(*shape)[i].first, (*shape)[i].second}, {(*shape)[i + 1].first, (*shape)[i + 1].second}};
  geoPoint nearest = segment[0];
  geoDistanceToLine(At(x, y), segment, 2, &nearest, nullptr);
  *point = {nearest.x, nearest.y};
  return S_OK;
}

}  // namespace host
