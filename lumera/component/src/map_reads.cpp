// What the searches read of the host's map and active route: magnification, centre, view rectangle,
// rotation and corner ring, and the active route's shape. A missing service or a failed call gives the
// plain answer (false, E_FAIL, unrotated).
#include <lumera/component/lumera_component.h>

namespace lumera {

namespace {

// Each reader fetches its host service anew, takes the values as signed LONGs and passes
// coordinates on as unsigned packed ones. The range checks cast first, because a packed coordinate
// above the signed range arrives as a negative LONG. The readers do not call one another and need
// no order; the one piece of component state written here is the active route's calculated flag,
// in GetRouteShape.
bool InWorldX(LONG x) {
  const auto v = static_cast<uint32_t>(x);
  return v >= kWorldMinX && v <= kWorldMaxX;
}
bool InWorldY(LONG y) {
  const auto v = static_cast<uint32_t>(y);
  return v >= kNorthPoleY && v <= kSouthPoleY;
}

}  // namespace

// Both outputs are optional, and neither is touched when the call returns false.
bool CLumeraComponent::GetMapMagnification(int32_t* magnification, int32_t pair[2]) {
  auto* view = svc<IQuorvelFramework_MapViewSource2>(kSvcMapViewSource2);
  if (!view) return false;
  LONG mag = 0, values[2] = {0, 0};
  if (FAILED(view->GetMagnification(&mag, values))) return false;
  if (magnification) *magnification = mag;
  if (pair) {
    pair[0] = values[0];
    pair[1] = values[1];
  }
  return true;
}

// The point is zeroed first, so a false return leaves {0, 0}. The host call takes y before x.
bool CLumeraComponent::GetMapCenter(PackedPoint* point) {
  *point = {0, 0};
  auto* view = svc<IQuorvelFramework_MapViewSource2>(kSvcMapViewSource2);
  LONG x = 0, y = 0;
  if (!view || FAILED(view->GetCentre(&y, &x)) || !InWorldX(x) || !InWorldY(y)) return false;
  *point = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  return true;
}

bool CLumeraComponent::GetMapViewRect(LumeraRect* rect) {
  auto* view = svc<IQuorvelFramework_MapViewSource2>(kSvcMapViewSource2);
  if (!view) return false;
  LONG y1 = 0, x1 = 0, y2 = 0, x2 = 0;
  const HRESULT hr = view->GetViewRect(&y1, &x1, &y2, &x2);
  // y1 must not exceed y2, but x1 may exceed x2 and the rectangle is still accepted.
  if (!InWorldY(y1) || !InWorldY(y2) || !InWorldX(x1) || !InWorldX(x2) ||
      static_cast<uint32_t>(y1) > static_cast<uint32_t>(y2))
    return false;
  *rect = {static_cast<uint32_t>(x1), static_cast<uint32_t>(y1), static_cast<uint32_t>(x2),
           static_cast<uint32_t>(y2)};
  return SUCCEEDED(hr);
}

// A value of 0.0 counts as unrotated just for kinds 0 and 17: kind 0 with 0.0 gives true, kind 0
// with 0.5 gives false, and kind 3 gives false even with 0.0.
bool CLumeraComponent::IsViewUnrotated() {
  auto* view = svc<IQuorvelFramework_MapViewSource2>(kSvcMapViewSource2);
  if (!view) return true;
  double value = 0.0;
  LONG kind = 17;
  if (FAILED(view->GetViewValue(&value)) || FAILED(view->GetViewValueKind(&kind))) return true;
  if (kind == 0 || kind == 17) return value == 0.0;
  return false;
}

// Despite its name this reads: the host's view value is written to the caller's variable.
bool CLumeraComponent::SetMapViewValue(double* value) {
  auto* view = svc<IQuorvelFramework_MapViewSource2>(kSvcMapViewSource2);
  if (!view || !value) return false;
  return SUCCEEDED(view->GetViewValue(value));
}

bool CLumeraComponent::GetViewCornerRing(std::vector<PackedPoint>* ring) {
  ring->clear();
  auto* corners = svc<IQuorvelFramework_HostService15>(kSvcHostService15);
  if (!corners) return false;
  LONG c[8] = {};
  if (FAILED(corners->GetViewCorners(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]))) return false;
  // All four corners are checked before the first is stored, so a false return leaves the ring
  // empty.
  for (int i = 0; i < 4; ++i)
    if (!InWorldX(c[2 * i]) || !InWorldY(c[2 * i + 1])) return false;
  // The index runs to 4 and wraps with % 4, so the fifth point repeats corner 0 and closes the
  // ring.
  for (int i = 0; i < 5; ++i)
    ring->push_back({static_cast<uint32_t>(c[2 * (i % 4)]), static_cast<uint32_t>(c[2 * (i % 4) + 1])});
  return true;
}

HRESULT CLumeraComponent::GetRouteShape(PackedPointArray* points, CString* name, int32_t* routeId,
                                        bool calculatedOnly) {
  points->RemoveAll();
  name->Empty();
  *routeId = 0;
  auto* routes = svc<IQuorvelFramework_Routes>(kSvcRoutes);
  LONG id = 0;
  if (!routes || FAILED(routes->GetActiveRouteId(&id)) || id < 1) return E_FAIL;
  SHORT calculated = 0;
  // The stored flag changes only when the host answers; the calculatedOnly test below reads the
  // stored flag.
  if (SUCCEEDED(routes->IsCalculated(id, &calculated))) m_state.m_bActiveRtIsCalculated = calculated != 0 ? 1 : 0;
  if (calculatedOnly && !m_state.m_bActiveRtIsCalculated) return E_FAIL;
  Bstr routeName;
  routes->GetRouteName(id, routeName.put());
  LONG count = 0;
  routes->GetShapeCount(id, &count);
  // A point the host fails to give is skipped, while a point outside the world discards the whole
  // shape.
  for (LONG i = 0; i < count; ++i) {
    QvMapPoint p{0, 0};
    if (FAILED(routes->GetShapePoint(id, i, &p))) continue;
    if (!IsPackedPointInWorld({p.x, p.y})) {
      points->RemoveAll();
      return E_FAIL;
    }
    points->Add({p.x, p.y});
  }
  *routeId = id;
  *name = routeName.ToCString();
  // A route without points returns E_FAIL, yet its id and name have been filled in by then.
  return points->GetSize() >= 1 ? S_OK : E_FAIL;
}

}  // namespace lumera
