// The split map: the host's map window split into the Primary view and a Secondary view of the
// position at another magnification; the map-object references bound to "Primary" or "Secondary", and
// the Secondary view that tracking compares with the Primary one, bound while the split is open.
#include <gps/component/gps_system.h>

namespace gps::component {

namespace {

constexpr LONG kSplitKind = 7;
constexpr double kSplitMinimum = 0.01;
constexpr double kSplitMaximum = 0.75;

// Works in two steps: the framework hands out a plain IUnknown, which is then asked for the wanted
// interface. The result is null when either step gives nothing, so callers test only the returned
// pointer.
template <typename I>
plat::ComPtr<I> FindAnywhere(REFIID iid, IUnknown* framework) {
  plat::ComPtr<IUnknown> found;
  toolkit::FindFrameworkServiceAnywhere(iid, framework, found.put());
  plat::ComPtr<I> out;
  if (found) found->QueryInterface(iid, out.put_void());
  return out;
}

// The map-pane entry of that set kind, or null.
plat::ComPtr<IUnknown> FindMapPane(IUnknown* framework, REFIID kind) {
  plat::ComPtr<IQuorvelFramework_MapPane> panes = FindAnywhere<IQuorvelFramework_MapPane>(IID_IQuorvelFramework_MapPane, framework);
  if (!panes) return {};
  LONG count = 0;
  if (FAILED(panes->GetEntryCount(&count))) return {};
  for (LONG i = 0; i < count; ++i) {
    IID iid{};
    plat::ComPtr<IUnknown> entry;
    // An entry that fails or comes back null is passed over and the search goes on. The pointer is
    // declared inside the loop, so each rejected entry is released before the next one is fetched.
    if (SUCCEEDED(panes->GetEntry(i, &iid, entry.put())) && entry && iid == kind) return entry;
  }
  return {};
}

// The set's view of that name, created when the set has none.
plat::ComPtr<IUnknown> FindMapView(IUnknown* framework, REFIID kind, const char* name) {
  plat::ComPtr<IUnknown> set = FindMapPane(framework, kind);
  plat::ComPtr<IQuorvelFramework_MapViews> views;
  if (!set || FAILED(set->QueryInterface(IID_IQuorvelFramework_MapViews, views.put_void())) || !views) return {};
  const Bstr text(name);
  plat::ComPtr<IUnknown> view;
  if (FAILED(views->FindView(text, view.put())) || !view) {
    // The pointer is emptied before it is handed out again, in case the failed search left
    // something in it. The result of CreateView is not looked at; callers have to test the
    // returned view for null.
    view.reset();
    views->CreateView(text, view.put());
  }
  return view;
}

// Answers 0 for a null view, a missing interface and a failed call alike; OpenSplitMap takes 0 as
// "no view to split with".
LONG DescriptorOf(IUnknown* view) {
  plat::ComPtr<IQuorvelFramework_MapViewInfo> info;
  if (!view || FAILED(view->QueryInterface(IID_IQuorvelFramework_MapViewInfo, info.put_void())) || !info) return 0;
  LONG descriptor = 0;
  return SUCCEEDED(info->GetDescriptor(&descriptor)) ? descriptor : 0;
}

// COM promises a stable pointer only for IUnknown obtained through QueryInterface. Two other
// interface pointers of one object may differ, so both sides are reduced to that identity before
// they are compared. Two nulls do not count as the same object.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  plat::ComPtr<IUnknown> ia;
  plat::ComPtr<IUnknown> ib;
  a->QueryInterface(IID_IUnknown, ia.put_void());
  b->QueryInterface(IID_IUnknown, ib.put_void());
  return ia && ia.get() == ib.get();
}

}  // namespace

// Mode 2 can only open the split and every other mode can only close it. When the split is already
// in the state that the mode asks for, nothing happens and the answer is E_FAIL.
HRESULT CGpsSystem::ToggleSplitMap() {
  const ControlState& s = m_state;
  if (s.AutoSplitMapMode != 2) {
    if (s.AutoSplitMapSupport && s.AutoSplitMapDisplayed) return CloseSplitMap() ? S_OK : E_FAIL;
  } else if (s.AutoSplitMapSupport && !s.AutoSplitMapDisplayed) {
    return OpenSplitMap(m_tracking.splitMapPercentSize, s.AutoSplitMapView) ? S_OK : E_FAIL;
  }
  return E_FAIL;
}

// Start2 and StartEx2 call this on each start with the split flag and ignore the answer, so a
// split that is unsupported, not in mode 2 or already open does not hold up the receiver.
HRESULT CGpsSystem::StartSplitMap() {
  const ControlState& s = m_state;
  if (!s.AutoSplitMapSupport || s.AutoSplitMapMode != 2 || s.AutoSplitMapDisplayed) return E_FAIL;
  return OpenSplitMap(m_tracking.splitMapPercentSize, s.AutoSplitMapView) ? S_OK : E_FAIL;
}

HRESULT CGpsSystem::StopSplitMap() {
  if (!m_state.AutoSplitMapSupport || !m_state.AutoSplitMapDisplayed) return E_FAIL;
  return CloseSplitMap() ? S_OK : E_FAIL;
}

// viewKind chooses the set that holds the Secondary view: 1 for MapPaneSet, 2 for MapPaneSet2, and
// other values are refused. The displayed flag and the tracking view are changed only after Split
// has been called, so an early return leaves both as they were.
bool CGpsSystem::OpenSplitMap(double fraction, int32_t viewKind) {
  if (m_tracking.splitMapRelativeMag != 0) SetSplitMapZoom(m_tracking.splitMapRelativeMag);
  if (viewKind != 1 && viewKind != 2) return false;
  const IID& kind = viewKind == 1 ? IID_IQuorvelFramework_MapPaneSet : IID_IQuorvelFramework_MapPaneSet2;
  const LONG descriptor = DescriptorOf(FindMapView(m_framework.get(), kind, "Secondary").get());
  if (descriptor == 0) return false;
  plat::ComPtr<IQuorvelFramework_MapPane2> pane2 =
      FindAnywhere<IQuorvelFramework_MapPane2>(IID_IQuorvelFramework_MapPane2, m_framework.get());
  if (!pane2) return false;
  // The wanted share of the window travels with its limits, 0.01 and 0.75; the fraction itself is
  // passed on as given.
  MapSplitRecord record{kSplitKind, descriptor, fraction, kSplitMinimum, kSplitMaximum};
  pane2->Split(&record);
  m_state.AutoSplitMapDisplayed = 1;
  // Tracking keeps the position in whichever of the two views shows more.
  m_secondaryView.SetKind(kind);
  m_secondaryView.Attach(m_framework.get(), "Secondary");
  return true;
}

// Without the pane service nothing changes. Otherwise the flag is cleared and the view unbound
// even if the host reports no split, which brings the state back in line when the split has
// already gone; the answer is then false, and StopSplitMap turns it into E_FAIL.
bool CGpsSystem::CloseSplitMap() {
  plat::ComPtr<IQuorvelFramework_MapPane2> pane2 =
      FindAnywhere<IQuorvelFramework_MapPane2>(IID_IQuorvelFramework_MapPane2, m_framework.get());
  if (!pane2) return false;
  SHORT split = 0;
  pane2->IsSplit(&split);
  if (split) pane2->Unsplit();
  m_state.AutoSplitMapDisplayed = 0;
  m_secondaryView.Unbind();
  return split != 0;
}

// The counter goes up on each call, also when no view is found. The sign is reversed for the
// message: a relative magnification of 2 is sent as -2.
void CGpsSystem::SetSplitMapZoom(int32_t relativeMag) {
  ++m_splitMapZoomCount;
  plat::ComPtr<IUnknown> view = FindMapView(m_framework.get(), IID_IQuorvelFramework_MapPaneSet, "Secondary");
  plat::ComPtr<IQuorvelFramework_MapPane4> pane4;
  if (!view || FAILED(view->QueryInterface(IID_IQuorvelFramework_MapPane4, pane4.put_void())) || !pane4) return;
  MapMessageRecord record{0, -relativeMag, 0, 0};
  pane4->Message(kMapMessageRelativeMagnification, &record);
}

// Looks for the window among the Secondary views of both sets and binds the map-object reference
// to the set that matches. A null window, or one that matches neither, unbinds the reference.
// FindMapView creates a missing view, so the comparison can itself bring a Secondary view into
// being.
void CGpsSystem::OnSecondaryViewChanged(IUnknown* window) {
  for (const IID* kind : {&IID_IQuorvelFramework_MapPaneSet, &IID_IQuorvelFramework_MapPaneSet2}) {
    if (window && SameObject(window, FindMapView(m_framework.get(), *kind, "Secondary").get())) {
      m_mapObjectView.SetKind(*kind);
      m_mapObjectView.Attach(m_framework.get(), "Secondary");
      return;
    }
  }
  m_mapObjectView.Unbind();
}

// Without a framework the reference keeps its present binding.
void CGpsSystem::BindPrimaryView() {
  if (!m_framework) return;
  m_mapObjectView.SetKind(kMapWindowKindPrimary);
  m_mapObjectView.Attach(m_framework.get(), "Primary");
}

}  // namespace gps::component
