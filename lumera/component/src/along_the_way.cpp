// The component's view of the host's active route and of the route the along-the-way results belong to:
// the host's route-change events, the along-the-way result sets refreshed when their route changes, and
// the hint that says what an along-the-way search still needs.
//
// A route change of any route makes the component read the host's active route again (Routes slot 3,
// then its name and calculated flag); only when the host names no active route is the changed route
// itself read. So a change reported for another route never makes that route the component's active
// route.
#include <lumera/component/lumera_component.h>

#include <plat/com/bstr.h>

namespace lumera {

namespace {

constexpr uint32_t kStrRouteUncalculated = 219;  // with the route tab's caption
constexpr uint32_t kStrCreateRoute = 220;        // with the route tab's caption
constexpr LONG kRouteRenamed = 0x1;
constexpr LONG kRouteStopsChanged = 0x2;
constexpr LONG kRouteCalculationChanged = 0x8;

bool AlongTheWayHint(int32_t hint) { return hint == 14 || hint == 26; }

}  // namespace

int32_t CLumeraComponent::CurrentSearchHint() const {
  if (m_state.SelectedSubtab == kLumeraTabQuickSearch) return m_state.m_CurrentSearchHintQS;
  if (m_state.SelectedSubtab == kLumeraTabAdvanced) return m_state.m_CurrentSearchHintAdv;
  return 0;
}

bool CLumeraComponent::IsAlongTheWayOption() const { return AlongTheWayHint(CurrentSearchHint()); }

bool CLumeraComponent::IsRadiusGroupOption() const {
  const int32_t hint = CurrentSearchHint();
  return hint == 15 || hint == 25;
}

void CLumeraComponent::BuildAlongRouteMessage(CString* text) {
  // 1.
  text->Empty();
  const int32_t hint = CurrentSearchHint();
  if (!AlongTheWayHint(hint) || HintDisplayName(hint, false, false).IsEmpty()) return;
  // 2.
  if (!m_activeRouteName.IsEmpty() && (m_atwRouteName.IsEmpty() || m_atwRouteName.str() == m_activeRouteName.str()))
    return;
  // 3.
  if (m_state.m_bActiveRtIsCalculated == 0 && m_state.m_bATWOnlyIfCalculated != 0)
    text->Format(LumeraString(kStrRouteUncalculated).c_str(), m_navTabName.str());
  // 4.
  if (m_activeRouteName.IsEmpty()) text->Format(LumeraString(kStrCreateRoute).c_str(), m_navTabName.str());
}

void CLumeraComponent::UpdateActiveRouteCopy(int32_t routeId) {
  LONG active = 0;
  auto* routes = svc<IQuorvelFramework_Routes>(kSvcRoutes);
  if (routes && SUCCEEDED(routes->GetActiveRouteId(&active)) && active >= 1)
    ReadActiveRoute(active);
  else
    ReadActiveRoute(routeId);
}

void CLumeraComponent::ReloadAlongRouteName() {
  m_atwRouteName.Empty();
  auto* routes = svc<IQuorvelFramework_Routes>(kSvcRoutes);
  Bstr name;
  if (routes && SUCCEEDED(routes->GetRouteName(m_state.m_nATWRouteID, name.put()))) m_atwRouteName = name.ToCString();
}

bool CLumeraComponent::RefreshAlongRoute(bool notify) {
  // 1.
  const int32_t forgotten = m_state.m_nATWRouteID;
  ClearAlongTheWayRoute();
  // 2.
  ClearQuickSearchResults(14);
  ClearQuickSearchResults(26);
  for (const std::unique_ptr<LumeraAdvOption>& option : m_advOptions)
    if (option && AlongTheWayHint(option->hint)) ClearAdvancedResults(option.get());
  // 3.
  if (IsAlongTheWayOption()) {
    PublishResultState();
    RefreshPanes(1);
  }
  // 4.
  if (notify) {
    m_pendingAlongRouteId = forgotten;
    StartDeferredUpdate();
  }
  return forgotten != 0;
}

HRESULT CLumeraComponent::OnRouteChanged(SHORT present, LONG routeId, LONG changeBits) {
  return plat::com_guard([&] {
    ControlState& s = m_state;
    // 1.
    bool changed = false;
    if (routeId != 0 && routeId == s.m_nCurrentAppRouteID) {
      if (present == 0) {
        s.m_nCurrentAppRouteID = 0;
      } else {
        UpdateActiveRouteCopy(routeId);
        changed = true;
      }
    } else if (present != 0) {
      UpdateActiveRouteCopy(routeId);
      changed = true;
    }
    // 2.
    if (routeId != 0 && routeId == s.m_nATWRouteID) {
      if (changeBits & (kRouteStopsChanged | kRouteCalculationChanged)) {
        changed = RefreshAlongRoute(true);
      } else if (changeBits & kRouteRenamed) {
        ReloadAlongRouteName();
        changed = true;
      }
    }
    // 3.
    if (changed) SendControlCode(LCTL_ROUTE_CHANGED);
    return S_OK;
  });
}

HRESULT CLumeraComponent::OnRouteUpdated(LONG, LONG routeId) {
  return plat::com_guard([&] {
    UpdateActiveRouteCopy(routeId);
    return S_OK;
  });
}

}  // namespace lumera
