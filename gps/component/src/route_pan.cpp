// The route-aware pan: while the host follows a route and the position is on it, the map is panned so that
// the route ahead stays in view; at every failure the look-ahead pan takes over.
#include <gps/component/gps_system.h>

#include <plat/com/unknown.h>
#include <sarnex/sarnex.h>
#include <toolkit/host_binding.h>

#include <memory>

namespace gps::component {

namespace {

constexpr size_t kRouteBufferWords = 30;

// A host service found through the framework, then through the other components; null when none answers.
template <typename T>
plat::ComPtr<T> FindRouteService(REFIID iid, SHORT cookie, IUnknown* framework) {
  IUnknown* holder = nullptr;
  toolkit::FindFrameworkService(iid, cookie, framework, &holder);
  plat::ComPtr<T> service;
  if (holder) {
    if (FAILED(holder->QueryInterface(iid, service.put_void()))) service.reset();
    holder->Release();
  }
  return service;
}

}  // namespace

int CGpsSystem::TrackRoutePan(uint32_t x, uint32_t y, double heading, double speed, int mode) {
  auto fallBack = [&] { return AutoPan(x, y, heading, speed, mode); };
  IUnknown* framework = m_framework.get();
  if (!framework) return fallBack();
  const auto route = FindRouteService<IQuorvelFramework_TrackRoute>(IID_IQuorvelFramework_TrackRoute, m_componentCookie, framework);
  LONG routeId = -1;
  if (!route || FAILED(route->GetTrackedRoute(&routeId)) || routeId < 0) return fallBack();
  // Not followed: the plain pan.
  if (const auto route2 = FindRouteService<IQuorvelFramework_TrackRoute2>(IID_IQuorvelFramework_TrackRoute2,
                                                                           m_componentCookie, framework)) {
    LONG following = 0;
    if (SUCCEEDED(route2->IsRouteFollowed(routeId, &following, 0)) && following == 0) return fallBack();
  }
  // Off the route: the plain pan.
  const auto nearestService = FindRouteService<IQuorvelFramework_HostService20>(IID_IQuorvelFramework_HostService20,
                                                                                m_componentCookie, framework);
  QvMapPoint nearest{0, 0};
  if (!nearestService ||
      FAILED(nearestService->NearestRoutePoint(routeId, static_cast<LONG>(x), static_cast<LONG>(y), &nearest)))
    return fallBack();
  if (!(geoDistance(geoPoint{x, y}, geoPoint{nearest.x, nearest.y}) < m_tracking.offRouteTolerance)) return fallBack();
  // The route point ahead of the position.
  const auto route3 = FindRouteService<IQuorvelFramework_TrackRoute3>(IID_IQuorvelFramework_TrackRoute3, m_componentCookie, framework);
  if (!route3) return fallBack();
  auto buffer = std::make_unique<LONG[]>(kRouteBufferWords);  // zeroed, not on the tick's stack
  LONG a = -1, b = -1;
  if (FAILED(route->FindRouteSegment(routeId, static_cast<LONG>(x), static_cast<LONG>(y), 1, buffer.get(), &a, &b)))
    return fallBack();
  QvMapPoint ahead{0, 0};
  if (FAILED(route3->GetSegmentEnd(a, b, 0, &ahead))) return fallBack();
  if (PanToKeepRouteInView(PackedXY{x, y}, PackedXY{ahead.x, ahead.y})) return 1;
  return fallBack();
}

int CGpsSystem::PanToKeepRouteInView(PackedXY position, PackedXY routePoint) {
  LONG corners[8];
  if (!ChooseTrackingView()->GetViewCorners(corners)) return 0;
  Quad quad;
  for (size_t i = 0; i < 4; ++i)
    quad[i] = {static_cast<uint32_t>(corners[2 * i]), static_cast<uint32_t>(corners[2 * i + 1])};
  const double gutter = m_tracking.routeGutterFraction;
  quad = InflateQuad(quad, -static_cast<int64_t>(QuadWidth(quad) * gutter), -static_cast<int64_t>(QuadHeight(quad) * gutter));
  if (PointInQuad(quad, routePoint)) return PointInQuad(quad, position) ? 1 : 0;
  const PackedXY mid = MidPoint(position, routePoint), centre = QuadCenter(quad);
  const int64_t dx = int64_t{centre.x} - mid.x, dy = int64_t{centre.y} - mid.y;
  auto shifted = [&](PackedXY p) {
    return PackedXY{static_cast<uint32_t>(p.x + dx), static_cast<uint32_t>(p.y + dy)};
  };
  if (PointInQuad(quad, shifted(routePoint)) && PointInQuad(quad, shifted(position))) {
    PanMapTo(mid.x, mid.y);
    return 1;
  }
  return 0;
}

}  // namespace gps::component
