// The commands that move the host map (codes 13-16): each is one batch of changes on the host's map
// view (begin, the changes, end), every call with the component's cookie and the caller's view
// argument. Without the map view nothing happens. The dispatcher has checked the arguments.
#include <lumera/component/lumera_component.h>

namespace lumera {

void CLumeraComponent::GoToResult(const LumeraRect& rect, const PackedPoint& point, int32_t view, int32_t magnification,
                                  int32_t maxMagnification) {
  auto* map = svc<IQuorvelFramework_MapViewSource>(kSvcMapViewSource);
  if (!map) return;
  map->BeginChange(m_componentCookie, view);
  map->SetView(m_componentCookie, view, static_cast<LONG>(rect.y1), static_cast<LONG>(rect.x1),
               static_cast<LONG>(rect.y2), static_cast<LONG>(rect.x2), magnification, maxMagnification);
  map->SetCentre(m_componentCookie, view, static_cast<LONG>(point.y), static_cast<LONG>(point.x));
  map->EndChange(m_componentCookie, view);
}

void CLumeraComponent::ZoomToRect(const LumeraRect& rect, int32_t view, int32_t magnification, int32_t maxMagnification) {
  auto* map = svc<IQuorvelFramework_MapViewSource>(kSvcMapViewSource);
  if (!map) return;
  map->BeginChange(m_componentCookie, view);
  map->SetView(m_componentCookie, view, static_cast<LONG>(rect.y1), static_cast<LONG>(rect.x1),
               static_cast<LONG>(rect.y2), static_cast<LONG>(rect.x2), magnification, maxMagnification);
  map->EndChange(m_componentCookie, view);
}

void CLumeraComponent::GoToPoint(const PackedPoint& point, int32_t view, int32_t magnification, double value,
                                 bool withMagnification) {
  auto* map = svc<IQuorvelFramework_MapViewSource>(kSvcMapViewSource);
  if (!map) return;
  map->BeginChange(m_componentCookie, view);
  map->SetCentre(m_componentCookie, view, static_cast<LONG>(point.y), static_cast<LONG>(point.x));
  if (withMagnification) map->SetMagnification(m_componentCookie, view, magnification, value, -1, -1);
  map->EndChange(m_componentCookie, view);
}

}  // namespace lumera
