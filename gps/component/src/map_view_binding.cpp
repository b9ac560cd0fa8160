// The binding walk: the host's map windows of the three map-window kinds, each asked for the view of
// the name; a view binds when it has a descriptor and, for "Secondary", that descriptor is the split's
// second view.
#include <gps/component/map_view_binding.h>

#include <toolkit/host_binding.h>

namespace gps::component {

namespace {

bool BindableKind(const GUID& kind) {
  return kind == kMapWindowKindPrimary || kind == kMapWindowKindOther || kind == IID_IQuorvelFramework_MapPaneSet2;
}

// Zero stands for each way this can fail: a null view, a missing interface or a failed call.
// Attach takes 0 as "no descriptor", so such a view is passed over.
LONG DescriptorOf(IUnknown* view) {
  plat::ComPtr<IQuorvelFramework_MapViewInfo> info;
  if (!view || FAILED(view->QueryInterface(IID_IQuorvelFramework_MapViewInfo, info.put_void())) || !info) return 0;
  LONG descriptor = 0;
  if (FAILED(info->GetDescriptor(&descriptor))) return 0;
  return descriptor;
}

}  // namespace

bool CGpsMapView::IsKindSet() const { return !(m_kind == IID_IQuorvelFramework_MapPaneSet2); }

void CGpsMapView::Unbind() {
  m_pane4.reset();
  m_view.reset();
}

// The old binding is dropped before anything is looked up, so an attempt that fails leaves the
// object unbound rather than tied to its former view.
bool CGpsMapView::Attach(IUnknown* framework, const std::string& name) {
  Unbind();
  const bool secondary = name == "Secondary";
  LONG second = 0;
  if (secondary) {
    plat::ComPtr<IUnknown> found;
    toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_MapPane2, framework, found.put());
    plat::ComPtr<IQuorvelFramework_MapPane2> pane2;
    if (found) found->QueryInterface(IID_IQuorvelFramework_MapPane2, pane2.put_void());
    // When the pane can't be found, second stays 0. No view can then match, because the loop below
    // also demands a nonzero descriptor.
    if (pane2) pane2->GetSecondView(&second);
  }
  plat::ComPtr<IUnknown> found;
  toolkit::FindFrameworkServiceAnywhere(IID_IQuorvelFramework_MapPane, framework, found.put());
  plat::ComPtr<IQuorvelFramework_MapPane> panes;
  if (found) found->QueryInterface(IID_IQuorvelFramework_MapPane, panes.put_void());
  if (!panes) return false;
  LONG count = 0;
  if (FAILED(panes->GetWindowCount(&count))) return false;
  const Bstr viewName(name);
  // The first matching view ends the walk. A window that fails a step is skipped, so it doesn't
  // stop the later ones from being tried.
  for (LONG i = 0; i < count && !m_view; ++i) {
    GUID kind{};
    plat::ComPtr<IUnknown> window;
    if (FAILED(panes->GetWindow(i, &kind, window.put())) || !window || !BindableKind(kind)) continue;
    plat::ComPtr<IQuorvelFramework_MapViews> views;
    if (FAILED(window->QueryInterface(IID_IQuorvelFramework_MapViews, views.put_void())) || !views) continue;
    plat::ComPtr<IUnknown> view;
    if (FAILED(views->GetView(viewName, view.put())) || !view) continue;
    const LONG descriptor = DescriptorOf(view.get());
    // With second = 7, "Secondary" passes over a view whose descriptor is 5 and takes the one with
    // 7; under another name the view with 5 would bind.
    if (descriptor != 0 && (!secondary || descriptor == second)) m_view = view;
  }
  if (!m_view) return false;
  m_view->QueryInterface(IID_IQuorvelFramework_MapPane4, m_pane4.put_void());
  return IsBound();
}

}  // namespace gps::component
