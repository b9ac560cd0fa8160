/*
 * Connects event sources to their sinks by the COM connection-point protocol. A point adds itself
 * to its container's list when built, the container finds it by interface id, and Advise stores a
 * sink under a cookie that Unadvise takes back. An entry in the sink list owns one reference,
 * which is released only once the entry is out of the list, because a release may run code that
 * calls back in. com_advise and com_unadvise wrap the lookup and the call for clients that hold
 * just the source object.
 */
#include <plat/com/connpoint.h>

#include <algorithm>

namespace plat {

ConnectionPoint::ConnectionPoint(ConnectionPointContainerImpl* container, REFIID iid)
    : container_(container), iid_(iid) {
  container_->points_.push_back(this);
}

// points_ must still exist here, so the container has to outlive its points.
ConnectionPoint::~ConnectionPoint() {
  UnadviseAll();
  auto& points = container_->points_;
  points.erase(std::remove(points.begin(), points.end(), this), points.end());
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IConnectionPoint)) {
    AddRef();
    *out = static_cast<IConnectionPoint*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

// A point has no count of its own: a reference to it counts on the container and keeps that alive.
ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }
ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  container_->AddRef();
  *container = container_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  void* p = nullptr;
  // The pointer comes back with a reference, which the list entry takes over; the failure paths
  // below must release it.
  if (FAILED(sink->QueryInterface(iid_, &p)) || !p) return CONNECT_E_CANNOTCONNECT;
  if (next_cookie_ == 0) {  // all 2^32 - 1 cookies used: refuse rather than reuse
    static_cast<IUnknown*>(p)->Release();
    return CONNECT_E_ADVISELIMIT;
  }
  HRESULT hr = com_guard([&] {
    sinks_.push_back({next_cookie_, static_cast<IUnknown*>(p)});
    return S_OK;
  });
  if (FAILED(hr)) {
    static_cast<IUnknown*>(p)->Release();
    return hr;
  }
  *cookie = next_cookie_++;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  auto it = std::find_if(sinks_.begin(), sinks_.end(), [&](const Entry& e) { return e.cookie == cookie; });
  // Cookie 0 is what a failed Advise leaves behind, so it does not name a connection.
  if (it == sinks_.end() || cookie == 0) return CONNECT_E_NOCONNECTION;
  IUnknown* sink = it->sink;
  sinks_.erase(it);
  sink->Release();  // after the erase: the release may call back into this point
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(void**) { return E_NOTIMPL; }

void ConnectionPoint::UnadviseAll() {
  std::vector<Entry> old;
  // Emptying the member first means a callback during Release sees no sinks and cannot disturb
  // this loop.
  old.swap(sinks_);
  for (Entry& e : old) e.sink->Release();
}

ConnectionPoint::Snapshot ConnectionPoint::snapshot() {
  Snapshot s;
  // Reserving both vectors before the first AddRef keeps push_back from throwing and leaking
  // references.
  s.cookies.reserve(sinks_.size());
  s.sinks.reserve(sinks_.size());
  for (const Entry& e : sinks_) {
    e.sink->AddRef();
    s.cookies.push_back(e.cookie);
    s.sinks.push_back(e.sink);
  }
  return s;
}

bool ConnectionPoint::is_advised(DWORD cookie) const {
  return std::any_of(sinks_.begin(), sinks_.end(), [&](const Entry& e) { return e.cookie == cookie; });
}

// Gives back the references taken by snapshot; clearing the vectors makes a second call harmless.
void ConnectionPoint::release_snapshot(Snapshot& s) {
  for (IUnknown* sink : s.sinks) sink->Release();
  s.sinks.clear();
  s.cookies.clear();
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(void**) { return E_NOTIMPL; }

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (ConnectionPoint* p : points_) {
    if (IsEqualGUID(p->iid(), iid)) {
      // The caller receives its own reference and must release it.
      p->AddRef();
      *point = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

namespace {

// The point for iid on source, by the standard container protocol.
HRESULT find_point(IUnknown* source, REFIID iid, ComPtr<IConnectionPoint>* point) {
  ComPtr<IConnectionPointContainer> container;
  HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.put_void());
  if (FAILED(hr)) return hr;
  return container->FindConnectionPoint(iid, point->put());
}

}  // namespace

HRESULT com_advise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!source || !sink) return E_POINTER;
  ComPtr<IConnectionPoint> point;
  HRESULT hr = find_point(source, iid, &point);
  return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT com_unadvise(IUnknown* source, REFIID iid, DWORD cookie) {
  if (!source) return E_POINTER;
  ComPtr<IConnectionPoint> point;
  HRESULT hr = find_point(source, iid, &point);
  return FAILED(hr) ? hr : point->Unadvise(cookie);
}

}  // namespace plat
