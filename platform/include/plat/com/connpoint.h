// Connection points: the outgoing interfaces of an object, and the sinks advised on them.
//
// A container (the object) answers IConnectionPointContainer and keeps one plat::ConnectionPoint per
// outgoing IID as a member. A point's reference count is the container's: it lives as long as the
// object and AddRef/Release go to the object's controlling unknown.
//
// Advise asks the sink for the point's IID (refused: CONNECT_E_CANNOTCONNECT) and keeps that reference.
// Cookies are 32-bit, count from 1 and are never reused during the point's life, so a stale cookie can
// never remove another sink; Unadvise of an unknown cookie answers CONNECT_E_NOCONNECTION.
//
// Firing (ConnectionPoint::fire) calls the sinks in advise order over a snapshot taken with one reference
// on each sink; a sink unadvised before its turn is not called; each call is AddRef, call, keep the
// result, Release. It answers the last result, S_OK with no sink. A sink may unadvise itself or others,
// or advise new sinks (not called in this round), while it is called.
//
//   class Source : public plat::ComObjectRoot, public IThing, public plat::ConnectionPointContainerImpl {
//     plat::ConnectionPoint events_{this, IID_IThingEvents};
//     ...
//     events_.fire<IThingEvents>([&](IThingEvents* s) { return s->Changed(42); });
//   };
#pragma once

#include <plat/base/export.h>
#include <plat/base/hresult.h>
#include <plat/com/guid.h>
#include <plat/com/unknown.h>

#include <cstdint>
#include <vector>

struct IConnectionPoint;

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(void** enumerator) = 0;  // E_NOTIMPL here
  // Unknown IID: CONNECT_E_NOCONNECTION with *point null.
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(void** enumerator) = 0;  // E_NOTIMPL here
};

namespace plat {

class ConnectionPointContainerImpl;

class PLAT_API ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(ConnectionPointContainerImpl* container, REFIID iid);
  ~ConnectionPoint();  // releases every sink still advised
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  // IUnknown: IUnknown and IConnectionPoint; AddRef/Release are the container's.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // IConnectionPoint
  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(void** enumerator) override;

  const IID& iid() const noexcept { return iid_; }
  size_t sink_count() const noexcept { return sinks_.size(); }
  // Releases every sink (the container's FinalRelease or Disconnect).
  void UnadviseAll();

  struct Snapshot {
    std::vector<DWORD> cookies;
    std::vector<IUnknown*> sinks;  // one reference each, released by release_snapshot
  };
  Snapshot snapshot();
  bool is_advised(DWORD cookie) const;
  static void release_snapshot(Snapshot& s);

  // Calls call(I*) on each sink as described at the top; answers the last result, S_OK with none.
  // The snapshot's references are released even when a call throws.
  template <typename I, typename F>
  HRESULT fire(F&& call) {
    struct Held {
      Snapshot s;
      ~Held() { release_snapshot(s); }
    } held{snapshot()};
    HRESULT last = S_OK;
    for (size_t i = 0; i < held.s.sinks.size(); ++i) {
      if (!is_advised(held.s.cookies[i])) continue;
      ComPtr<I> sink(static_cast<I*>(held.s.sinks[i]));  // AddRef, call, Release
      last = call(sink.get());
    }
    return last;
  }

 private:
  struct Entry {
    DWORD cookie;
    IUnknown* sink;  // the sink's pointer for iid_, held with one reference
  };
  ConnectionPointContainerImpl* container_;
  IID iid_;
  DWORD next_cookie_ = 1;
  std::vector<Entry> sinks_;
};

// The container side: derive from it beside the object's other interfaces and list it in the
// interface map under IID_IConnectionPointContainer. Points register themselves on construction.
class PLAT_API ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(void** enumerator) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 protected:
  ConnectionPointContainerImpl() = default;
  ~ConnectionPointContainerImpl() = default;

 private:
  friend class ConnectionPoint;
  std::vector<ConnectionPoint*> points_;
};

// The standard container protocol on `source`: QueryInterface for IConnectionPointContainer,
// FindConnectionPoint(iid), Advise/Unadvise. *cookie is 0 on failure.
PLAT_API HRESULT com_advise(IUnknown* source, IUnknown* sink, REFIID iid, DWORD* cookie);
PLAT_API HRESULT com_unadvise(IUnknown* source, REFIID iid, DWORD cookie);

}  // namespace plat
