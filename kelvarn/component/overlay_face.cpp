// CRoadRouter's overlay interface: a thin face over the engine's CRoadOverlay. GetPoints writes at most
// the count that GetPointCount last answered for the id, so an Update in between never overruns the
// caller's array.
#include <kelvarn_component/road_router.h>

#include <algorithm>
#include <vector>

namespace kelvarn {

HRESULT CRoadRouter::LoadArea(geoRect* rect) {
  if (!Ready()) return E_FAIL;
  // Counts answered before the load stop applying here: GetPoints copies nothing for an id until
  // GetPointCount has been asked again.
  overlayCounts_.clear();
  return engine_->RoadOverlay().LoadArea(rect);
}

HRESULT CRoadRouter::AddPolyline(ULONG* pairs, LONG count, ULONG* id) {
  if (!Ready()) return E_FAIL;
  return engine_->RoadOverlay().AddPolyline(pairs, count, id);
}

HRESULT CRoadRouter::AddPoint(ULONG* pair, ULONG* id) {
  if (!Ready()) return E_FAIL;
  return engine_->RoadOverlay().AddPoint(pair, id);
}

HRESULT CRoadRouter::Remove(ULONG id) {
  if (!Ready()) return E_FAIL;
  // The count goes whatever the engine answers, so after a failed Remove the caller must ask
  // GetPointCount again before GetPoints copies anything.
  overlayCounts_.erase(id);
  return engine_->RoadOverlay().Remove(id);
}

HRESULT CRoadRouter::Clear() {
  if (!Ready()) return E_FAIL;
  overlayCounts_.clear();
  return engine_->RoadOverlay().Clear();
}

HRESULT CRoadRouter::UpdateAll(ULONG* pair) {
  if (!Ready()) return E_FAIL;
  return engine_->RoadOverlay().UpdateAll(pair);
}

HRESULT CRoadRouter::Update(ULONG id, ULONG* pair) {
  if (!Ready()) return E_FAIL;
  return engine_->RoadOverlay().Update(id, pair);
}

HRESULT CRoadRouter::GetPointCount(ULONG id, LONG* count) {
  if (!Ready()) return E_FAIL;
  if (count == nullptr) return E_POINTER;
  // Stays -1 if the engine succeeds without giving a count; then neither the caller's value nor
  // the remembered one changes, and no negative number reaches the size_t cast in GetPoints.
  int32_t n = -1;
  HRESULT hr = engine_->RoadOverlay().GetPointCount(id, &n);
  if (SUCCEEDED(hr) && n >= 0) {
    *count = n;
    overlayCounts_[id] = n;
  }
  return hr;
}

HRESULT CRoadRouter::GetPoints(ULONG id, ULONG* pairs) {
  if (!Ready()) return E_FAIL;
  if (pairs == nullptr) return E_POINTER;
  std::vector<geoPoint> points;
  HRESULT hr = engine_->RoadOverlay().GetPoints(id, &points);
  if (FAILED(hr)) return hr;
  auto known = overlayCounts_.find(id);
  // An id that was never counted has room 0: the call answers S_OK and writes nothing.
  size_t room = known == overlayCounts_.end() ? 0 : static_cast<size_t>(known->second);
  // After an answered count of 5, a polyline that now has 8 points yields 5, and one that now has
  // 3 yields 3, leaving the rest of the array untouched.
  size_t n = std::min(room, points.size());
  for (size_t i = 0; i < n; ++i) {
    pairs[2 * i] = points[i].x;
    pairs[2 * i + 1] = points[i].y;
  }
  return S_OK;
}

}  // namespace kelvarn
