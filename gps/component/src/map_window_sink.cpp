/*
 * Subscribes one sink to the host's map windows through their connection points and passes their
 * events to a single callback. Attach only stores its arguments at first; AttachToNewSet then
 * finds the window set, subscribes to its windows and sets m_attached. Until that flag is set,
 * AddWindow and RemoveWindow do nothing. An entry in m_windows owns a reference to its window
 * along with the cookie needed to unsubscribe. Detach undoes all of this and also runs from the
 * destructor.
 */
#include <gps/component/map_window_sink.h>

#include <plat/com/connpoint.h>

#include <algorithm>

namespace gps::component {

namespace {

// AddRef comes before Release so that storing the pointer already in the slot can't destroy the
// object in between. Passing null just empties the slot.
void Hold(IUnknown** slot, IUnknown* p) {
  if (p) p->AddRef();
  if (*slot) (*slot)->Release();
  *slot = p;
}

}  // namespace

CGpsEventSink::~CGpsEventSink() { Detach(); }

HRESULT CGpsEventSink::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualGUID(iid, IID_IUnknown) && !IsEqualGUID(iid, IID_IQuorvelFramework_GpsEventSink)) return E_NOINTERFACE;
  *out = static_cast<IQuorvelFramework_GpsEventSink*>(this);
  AddRef();
  return S_OK;
}

// Windows are compared by pointer. While no window is excluded, m_excluded is null, so a null
// source is turned away here too.
HRESULT CGpsEventSink::Notify(IUnknown* source, LONG code, BYTE* flags) {
  if (source == m_excluded) return E_FAIL;
  if (m_callback) m_callback->OnMapWindowEvent(source, code, flags);
  return S_OK;
}

// The callback is kept as a plain pointer without a reference, so it must outlive the sink or the
// next Detach. On a repeated call after AttachToNewSet the windows are walked again, and
// AdviseWindow skips those already listed.
void CGpsEventSink::Attach(IUnknown* framework, IUnknown* excluded, IGpsMapWindowCallback* callback) {
  Hold(&m_framework, framework);
  Hold(&m_excluded, excluded);
  m_callback = callback;
  if (m_attached) AdviseSetWindows();
}

void CGpsEventSink::AttachToNewSet() {
  if (!m_framework) return;
  AdviseSetWindows();
  // Set even when the walk found no window, so that windows reported later through AddWindow are
  // still taken.
  m_attached = true;
}

// Asks the framework itself first, then its components in order. The caller must have checked
// m_framework and owns the reference returned.
IUnknown* CGpsEventSink::FindMapPane() {
  IUnknown* pane = nullptr;
  if (SUCCEEDED(m_framework->QueryInterface(IID_IQuorvelFramework_MapPane, reinterpret_cast<void**>(&pane))) && pane) {
    return pane;
  }
  plat::ComPtr<IQuorvelFramework_ComponentList> list;
  if (FAILED(m_framework->QueryInterface(IID_IQuorvelFramework_ComponentList, list.put_void())) || !list) return nullptr;
  SHORT count = 0;
  if (FAILED(list->GetCount(&count))) return nullptr;
  for (SHORT i = 0; i < count; ++i) {
    plat::ComPtr<IUnknown> component;
    SHORT cookie = 0;
    if (FAILED(list->GetItem(i, component.put(), &cookie)) || !component) continue;
    if (SUCCEEDED(component->QueryInterface(IID_IQuorvelFramework_MapPane, reinterpret_cast<void**>(&pane))) && pane) {
      return pane;
    }
  }
  return nullptr;
}

void CGpsEventSink::AdviseSetWindows() {
  if (!m_framework) return;
  plat::ComPtr<IQuorvelFramework_MapPane> pane;
  // The cast holds because FindMapPane got the pointer from QueryInterface for this very
  // interface.
  pane.Attach(static_cast<IQuorvelFramework_MapPane*>(FindMapPane()));
  if (!pane) return;
  LONG entries = 0;
  if (FAILED(pane->GetEntryCount(&entries))) return;
  plat::ComPtr<IUnknown> set;
  for (LONG i = 0; i < entries && !set; ++i) {
    IID iid{};
    plat::ComPtr<IUnknown> entry;
    if (FAILED(pane->GetEntry(i, &iid, entry.put())) || !entry) continue;
    if (IsEqualGUID(iid, IID_IQuorvelFramework_MapPaneSet)) set = entry;
  }
  if (!set) return;
  plat::ComPtr<IQuorvelFramework_MapPane5> windows;
  if (FAILED(set->QueryInterface(IID_IQuorvelFramework_MapPane5, windows.put_void())) || !windows) return;
  LONG count = 0;
  if (FAILED(windows->GetWindowCount(&count))) return;
  for (LONG i = 0; i < count; ++i) {
    plat::ComPtr<IUnknown> window;
    if (FAILED(windows->GetWindow(i, window.put())) || !window) continue;
    AdviseWindow(window.get());
  }
}

void CGpsEventSink::AddWindow(IUnknown* window) {
  if (m_attached) AdviseWindow(window);
}

void CGpsEventSink::AdviseWindow(IUnknown* window) {
  if (!window || window == m_excluded) return;
  if (std::any_of(m_windows.begin(), m_windows.end(), [&](const Advise& a) { return a.window == window; })) return;
  DWORD cookie = 0;
  // A window that refuses the subscription is not listed, so a later call can try it again.
  if (FAILED(plat::com_advise(window, this, IID_IQuorvelFramework_GpsEventSink, &cookie))) return;
  window->AddRef();
  m_windows.push_back({window, cookie, true});
}

void CGpsEventSink::RemoveWindow(IUnknown* window) {
  if (m_attached) DropWindow(window);
}

void CGpsEventSink::DropWindow(IUnknown* window) {
  auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](const Advise& a) { return a.window == window; });
  if (it == m_windows.end()) return;
  // The entry is copied because erase invalidates the iterator. It leaves the list before the
  // outside calls, so a call coming back in no longer finds it, and the window's reference is
  // given up last.
  Advise a = *it;
  m_windows.erase(it);
  if (a.advised) plat::com_unadvise(a.window, IID_IQuorvelFramework_GpsEventSink, a.cookie);
  a.window->Release();
}

// Uses DropWindow because RemoveWindow depends on m_attached. Each pass removes one entry, so the
// loop ends.
void CGpsEventSink::Detach() {
  while (!m_windows.empty()) DropWindow(m_windows.back().window);
  Hold(&m_framework, nullptr);
  Hold(&m_excluded, nullptr);
  m_callback = nullptr;
  m_attached = false;
}

size_t CGpsEventSink::AdvisedCount() const {
  return static_cast<size_t>(std::count_if(m_windows.begin(), m_windows.end(), [](const Advise& a) { return a.advised; }));
}

}  // namespace gps::component
