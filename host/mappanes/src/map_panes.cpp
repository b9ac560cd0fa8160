/*
 * Keeps the tree of map windows and hands it out through COM, and passes view changes on to the
 * advised GPS sinks. The windows stand in two lists, m_windows in MapPanes and windows in the set,
 * which must keep the same order because one index is used for both. AddWindow and RemoveWindow
 * change the two together. Each list holds its own reference to a window.
 */
#include <host/map_panes.h>

#include <algorithm>

namespace host {

void MapWindow::ViewChanged(const std::string& view, bool magnificationChanged) {
  // A name the window does not hold is ignored without an event.
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) return;
  IUnknown* self = GetControllingUnknown();
  m_gpsEvents.fire<IQuorvelFramework_GpsEventSink>([&](IQuorvelFramework_GpsEventSink* s) {
    // Made anew for each sink, since it is passed by pointer and a sink could write to it.
    BYTE flags = magnificationChanged ? kGpsEventMagnificationChanged : 0;
    return s->Notify(self, kMapViewChanged, &flags);
  });
}

HRESULT MapPaneSet::GetWindowCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(windows.size());
  return S_OK;
}

HRESULT MapPaneSet::GetWindow(LONG index, IUnknown** window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  if (index < 0 || static_cast<size_t>(index) >= windows.size()) return E_INVALIDARG;
  *window = windows[static_cast<size_t>(index)].get();
  (*window)->AddRef();
  return S_OK;
}

HRESULT MapPanes::FinalConstruct() { return plat::CreateObject(&m_set); }

// The set is released after the windows and drops its own references to them when it goes. m_set
// is null if its creation failed.
void MapPanes::FinalRelease() {
  for (auto* w : m_windows) w->Release();
  m_windows.clear();
  if (m_set) m_set->Release();
  m_set = nullptr;
}

HRESULT MapPanes::GetEntryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 2;
  return S_OK;
}

HRESULT MapPanes::GetEntry(LONG index, IID* iid, IUnknown** entry) {
  if (!iid || !entry) return E_POINTER;
  *entry = nullptr;
  if (index == 0) {  // the layer list stands in as the panes object itself
    *iid = IID_IQuorvelFramework_MapLayers;
    *entry = static_cast<IQuorvelFramework_MapPane*>(this);
  } else if (index == 1) {
    *iid = IID_IQuorvelFramework_MapPaneSet;
    *entry = static_cast<IQuorvelFramework_MapPane5*>(m_set);
  } else {
    return E_INVALIDARG;
  }
  (*entry)->AddRef();
  return S_OK;
}

HRESULT MapPanes::GetWindowCount(LONG* count) { return m_set->GetWindowCount(count); }

HRESULT MapPanes::GetWindow(LONG index, GUID* kind, IUnknown** window) {
  if (!kind) return E_POINTER;
  HRESULT hr = m_set->GetWindow(index, window);
  // The set has already checked the index, and the lists run parallel, so it is valid here too.
  if (SUCCEEDED(hr)) *kind = m_windows[static_cast<size_t>(index)]->Kind();
  return hr;
}

plat::ComObject<MapWindow>* MapPanes::AddWindow(const GUID& kind) {
  plat::ComObject<MapWindow>* w = nullptr;
  if (FAILED(plat::CreateObject(&w))) return nullptr;
  w->SetKind(kind);
  m_windows.push_back(w);
  // Stored as the IConnectionPointContainer pointer, the same one RemoveWindow compares with.
  m_set->windows.emplace_back(static_cast<IConnectionPointContainer*>(w));
  return w;
}

// Matches by plain pointer, so the caller must pass what GetWindow returned; another interface of
// the same window may not match. No match changes nothing.
void MapPanes::RemoveWindow(IUnknown* window) {
  for (size_t i = 0; i < m_windows.size(); ++i) {
    if (static_cast<IConnectionPointContainer*>(m_windows[i]) != window) continue;
    m_set->windows.erase(m_set->windows.begin() + static_cast<std::ptrdiff_t>(i));
    m_windows[i]->Release();
    m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

plat::ComObject<MapPanes>* NewMapPanes() {
  plat::ComObject<MapPanes>* panes = nullptr;
  if (FAILED(plat::CreateObject(&panes))) return nullptr;
  panes->AddWindow();
  return panes;
}

}  // namespace host
