// CGpsEventSink: the small COM sink, embedded in the GPS object, that the host's map windows call when
// one of their views changes (IQuorvelFramework_GpsEventSink). It walks the host's map panes to the
// map-pane set and advises itself on each of its map windows, once per window.
//
// Its reference count is a counter only: the sink lives and dies with the object that embeds it.
#pragma once

#include <typelibs/host/framework.h>

#include <plat/com/unknown.h>

#include <cstdint>
#include <vector>

namespace gps::component {

class IGpsMapWindowCallback {
 public:
  virtual ~IGpsMapWindowCallback() = default;
  // flags points at the event's flag byte (may be null).
  virtual void OnMapWindowEvent(IUnknown* /*source*/, LONG /*code*/, BYTE* /*flags*/) {}
};

class CGpsEventSink final : public IQuorvelFramework_GpsEventSink {
 public:
  CGpsEventSink() = default;
  virtual ~CGpsEventSink();
  CGpsEventSink(const CGpsEventSink&) = delete;
  CGpsEventSink& operator=(const CGpsEventSink&) = delete;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return --m_refs; }
  HRESULT Reserved3() override { return S_OK; }
  // E_FAIL for the excluded source; else the callback's OnMapWindowEvent (when set) and S_OK.
  HRESULT Notify(IUnknown* source, LONG code, BYTE* flags) override;

  // Replaces the held framework and excluded source and keeps the callback (not held); when the sink
  // is already attached, advises it on every map window of the map-pane set not yet advised.
  void Attach(IUnknown* framework, IUnknown* excluded, IGpsMapWindowCallback* callback);
  // Marks the sink attached (the host's notification of a new map-pane set) and advises the set's windows.
  void AttachToNewSet();
  // While attached: advises one window (not null, not the excluded one, not twice).
  void AddWindow(IUnknown* window);
  // While attached: unadvises, drops and releases one listed window.
  void RemoveWindow(IUnknown* window);
  // Unadvises every window, releases the framework and the excluded source, clears the callback.
  void Detach();

  bool IsAttached() const { return m_attached; }
  size_t AdvisedCount() const;

 private:
  struct Advise {
    IUnknown* window;  // held
    DWORD cookie;
    bool advised;
  };
  IUnknown* FindMapPane();
  void AdviseSetWindows();
  void AdviseWindow(IUnknown* window);
  void DropWindow(IUnknown* window);

  ULONG m_refs = 0;
  IUnknown* m_framework = nullptr;  // held
  IUnknown* m_excluded = nullptr;   // held when not null
  bool m_attached = false;
  std::vector<Advise> m_windows;
  IGpsMapWindowCallback* m_callback = nullptr;
};

}  // namespace gps::component
