// The host's map-pane tree as the GPS component walks it: the map panes (entries, one of them the
// map-pane set, and windows with their kinds), the map-pane set with its map windows, and each map
// window as a connection-point container for IQuorvelFramework_GpsEventSink.
//
// A map window holds named views ("Primary", and "Secondary" while the map is split); when one of them
// changes, the window calls Notify(window, kMapViewChanged, &flags) on every advised sink, with bit value
// kGpsEventMagnificationChanged set in the flag byte when the magnification changed.
//
// Tests add and remove windows through MapPanes; the host's component notifications for them (19 set
// created, 20 window added, 21 window removed) are sent by the host binding.
#pragma once

#include <typelibs/host/framework.h>

#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>

#include <string>
#include <vector>

namespace host {

inline constexpr LONG kMapViewChanged = 1;

class MapWindow : public plat::ComObjectRoot, public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(MapWindow)
  QV_COM_ENTRY(IID_IConnectionPointContainer, IConnectionPointContainer)
  QV_COM_MAP_END()

  void SetKind(const GUID& kind) { m_kind = kind; }
  const GUID& Kind() const { return m_kind; }
  // The window's views by name.
  std::vector<std::string>& Views() { return m_views; }
  // One of the views changed: every advised GPS event sink is told.
  void ViewChanged(const std::string& view, bool magnificationChanged);
  // Sinks advised now.
  size_t AdviseCount() const { return m_gpsEvents.sink_count(); }

 private:
  GUID m_kind = kMapWindowKind;
  std::vector<std::string> m_views{"Primary"};
  plat::ConnectionPoint m_gpsEvents{this, IID_IQuorvelFramework_GpsEventSink};
};

// The map-pane set: the map windows, in the order they were added.
class MapPaneSet : public plat::ComObjectRoot, public IQuorvelFramework_MapPane5 {
 public:
  QV_COM_MAP_BEGIN(MapPaneSet)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane5, IQuorvelFramework_MapPane5)
  QV_COM_MAP_END()

  HRESULT GetWindowCount(LONG* count) override;
  HRESULT GetWindow(LONG index, IUnknown** window) override;

  std::vector<plat::ComPtr<IUnknown>> windows;
};

// The map panes: entry 0 is the host's layer list (any object), entry 1 the map-pane set; the windows
// are the set's, each with its kind.
class MapPanes : public plat::ComObjectRoot, public IQuorvelFramework_MapPane {
 public:
  QV_COM_MAP_BEGIN(MapPanes)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane, IQuorvelFramework_MapPane)
  QV_COM_MAP_END()

  HRESULT FinalConstruct();
  void FinalRelease();

  HRESULT GetEntryCount(LONG* count) override;
  HRESULT GetEntry(LONG index, IID* iid, IUnknown** entry) override;
  HRESULT Placeholder5() override { return E_NOTIMPL; }
  HRESULT Placeholder6() override { return E_NOTIMPL; }
  HRESULT GetWindowCount(LONG* count) override;
  HRESULT GetWindow(LONG index, GUID* kind, IUnknown** window) override;

  // Test API: a new map window (the map window kind unless told) added to the set, or one removed.
  plat::ComObject<MapWindow>* AddWindow(const GUID& kind = kMapWindowKind);
  void RemoveWindow(IUnknown* window);
  plat::ComObject<MapPaneSet>* Set() const { return m_set; }

 private:
  plat::ComObject<MapPaneSet>* m_set = nullptr;  // one reference
  std::vector<plat::ComObject<MapWindow>*> m_windows;  // one reference each
};

// A new map-pane tree with one map window ("Primary"); the caller holds one reference.
plat::ComObject<MapPanes>* NewMapPanes();

}  // namespace host
