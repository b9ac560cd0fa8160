// The map-pane tree of the host's map: the faces over MapModel that the GPS component walks to find the
// map window, its views and the split.
//
// MapPanes (IQuorvelFramework_MapPane, IQuorvelFramework_MapPane2; the framework provides both):
//   entries  0 the layer list (IQuorvelFramework_MapLayers: the model's map services),
//            1 the map-pane set (IID_IQuorvelFramework_MapPaneSet),
//            2 the second map-pane set (IID_IQuorvelFramework_MapPaneSet2);
//   windows  the map-pane sets' windows with their kinds: first the first set's (window 0 is the
//            model's map window, kMapWindowKindPrimary; tests add and remove more), then the second
//            set's one window (kind IID_IQuorvelFramework_MapPaneSet2).
//   split    slot 3 Split({7, descriptor of a view other than the map's Primary, fraction, minimum,
//            maximum}): the model's split flag and fraction set (the fraction clamped to the
//            record's limits within 0.01..0.75) and the Secondary view shown; slot 4 IsSplit; slot 5
//            Unsplit; slot 9 the descriptor of the current second view (0 when not split).
// Map-pane sets answer IQuorvelFramework_MapPane5 (their windows) and IQuorvelFramework_MapViews.
// Map windows answer IQuorvelFramework_MapViews and are connection-point containers for
// IQuorvelFramework_GpsEventSink. Views answer IQuorvelFramework_MapViewInfo (slot 5: a non-zero
// descriptor, fixed while the tree lives) and IQuorvelFramework_MapPane4 (slot 3, message 46 with
// {0, -k, 0, 0}: the view's magnification := Primary's + k, clamped to 0..31; messages 1, 7, 42 and 43,
// slot 9 and slot 15 as framework.h lays them out, over the view's geometry).
//
// Views: the first set and its windows show the model's views by name ("Primary", "Secondary", ...);
// the second set and its window have views of their own. FindView and GetView answer S_FALSE and null
// for a name that has no view; CreateView makes it.
//
// Events: when a view of the second set's window changes by message 46, that window tells its sinks
// the same way.
//
// Events: when a view of the model's map window changes (a change of the primary view, or message 46
// on another of its views), the window calls Notify(window, kMapViewChanged, &flags) on each advised
// sink, with kGpsEventMagnificationChanged set in flags when the magnification changed.
//
// Host notifications (MapModel::on_notification): 20 and 21 with the window as windows are added and
// removed, 25 with the view when a split names another second view, 33 when the primary view's
// magnification changed (the host sends 19 itself after each component's Start while it shows the
// map). The split's end raises no 25.
#pragma once

#include <host/map/map_geometry.h>
#include <plat/com/connpoint.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace host::map {

class MapModel;
class MapPanes;

inline constexpr LONG kMapViewChanged = 1;
inline constexpr LONG kMapSplitKind = 7;
inline constexpr double kMapSplitMinimum = 0.01;
inline constexpr double kMapSplitMaximum = 0.75;

// Which names a view lives among: the model's views, or the second set's own.
enum class MapViewSpace { kModel, kSecondSet };

// What each face of the tree knows: its tree (null once the tree is gone).
struct MapPaneFace {
  MapPanes* tree = nullptr;
};

class MapViewFace : public plat::ComObjectRoot,
                    public MapPaneFace,
                    public IQuorvelFramework_MapViewInfo,
                    public IQuorvelFramework_MapPane4 {
 public:
  QV_COM_MAP_BEGIN(MapViewFace)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViewInfo, IQuorvelFramework_MapViewInfo)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane4, IQuorvelFramework_MapPane4)
  QV_COM_MAP_END()

  HRESULT GetDescriptor(LONG* descriptor) override;
  HRESULT Message(LONG code, MapMessageRecord* record) override;
  // Slots 9 and 15 and messages 1, 7, 42, 43 over the view's geometry (map_view_calls.cpp).
  HRESULT MapToScreen(LONG* x, LONG* y) override;
  HRESULT QueryView(MapViewRecord* record) override;
  HRESULT WindowMessage(LONG code, MapMessageRecord& record);

  MapViewSpace space = MapViewSpace::kModel;
  std::string name;
  LONG descriptor = 0;
};

class MapWindowFace : public plat::ComObjectRoot,
                      public MapPaneFace,
                      public IQuorvelFramework_MapViews,
                      public plat::ConnectionPointContainerImpl {
 public:
  QV_COM_MAP_BEGIN(MapWindowFace)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViews, IQuorvelFramework_MapViews)
  QV_COM_ENTRY(IID_IConnectionPointContainer, plat::ConnectionPointContainerImpl)
  QV_COM_MAP_END()

  HRESULT FindView(BSTR name, IUnknown** view) override;
  HRESULT CreateView(BSTR name, IUnknown** view) override;
  HRESULT GetView(BSTR name, IUnknown** view) override;

  // One of the window's views changed: every advised GPS event sink hears it. A name that is not one of
  // the window's views does nothing.
  void view_changed(const std::string& view, bool magnification);
  size_t advise_count() const { return gps_events_.sink_count(); }
  IUnknown* unknown() { return static_cast<IQuorvelFramework_MapViews*>(this); }

  GUID kind = kMapWindowKindPrimary;
  MapViewSpace space = MapViewSpace::kModel;

 private:
  plat::ConnectionPoint gps_events_{this, IID_IQuorvelFramework_GpsEventSink};
};

class MapPaneSetFace : public plat::ComObjectRoot,
                       public MapPaneFace,
                       public IQuorvelFramework_MapPane5,
                       public IQuorvelFramework_MapViews {
 public:
  QV_COM_MAP_BEGIN(MapPaneSetFace)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane5, IQuorvelFramework_MapPane5)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapViews, IQuorvelFramework_MapViews)
  QV_COM_MAP_END()

  HRESULT GetWindowCount(LONG* count) override;
  HRESULT GetWindow(LONG index, IUnknown** window) override;
  HRESULT FindView(BSTR name, IUnknown** view) override;
  HRESULT CreateView(BSTR name, IUnknown** view) override;
  HRESULT GetView(BSTR name, IUnknown** view) override;

  MapViewSpace space = MapViewSpace::kModel;
};

class MapPanes : public plat::ComObjectRoot, public IQuorvelFramework_MapPane, public IQuorvelFramework_MapPane2 {
 public:
  QV_COM_MAP_BEGIN(MapPanes)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane, IQuorvelFramework_MapPane)
  QV_COM_ENTRY(IID_IQuorvelFramework_MapPane2, IQuorvelFramework_MapPane2)
  QV_COM_MAP_END()

  HRESULT FinalConstruct();
  void FinalRelease();

  // IQuorvelFramework_MapPane
  HRESULT GetEntryCount(LONG* count) override;
  HRESULT GetEntry(LONG index, IID* iid, IUnknown** entry) override;
  HRESULT GetWindowCount(LONG* count) override;
  HRESULT GetWindow(LONG index, GUID* kind, IUnknown** window) override;
  // IQuorvelFramework_MapPane2
  HRESULT Split(MapSplitRecord* record) override;
  HRESULT IsSplit(SHORT* split) override;
  HRESULT Unsplit() override;
  HRESULT GetSecondView(LONG* descriptor) override;

  // ---- The model's side ----
  // The model went away: every call answers E_UNEXPECTED from now on, the faces are let go.
  void forget_model();
  MapModel* model() const { return model_; }
  void set_model(MapModel* model) { model_ = model; }
  // The view of that name in that space (one reference on *view), made when `create`; S_FALSE and null
  // when there is none and `create` is false.
  HRESULT view(MapViewSpace space, BSTR name, bool create, IUnknown** out);
  // The geometry of a view: a model view as it stands; a second-set view as the Primary view at its own
  // magnification.
  ViewState view_state(const MapViewFace& view);
  // Message 7 on a view: counted per view name.
  std::map<std::string, int32_t> redraws;
  // Message 46 on a view.
  HRESULT relative_magnification(const MapViewFace& view, LONG minus_k);
  // A view of the model changed: the model's map window tells its sinks.
  void model_view_changed(const std::string& view, bool magnification);

  // ---- Windows (test API; the host tells the components) ----
  MapWindowFace* map_window() const { return windows_.empty() ? nullptr : windows_.front(); }
  const std::vector<plat::ComObject<MapWindowFace>*>& windows() const { return windows_; }
  MapWindowFace* second_set_window() const { return second_window_; }
  MapWindowFace* add_window(const GUID& kind = kMapWindowKindPrimary);
  // False for the model's map window and for a window not in the set.
  bool remove_window(IUnknown* window);
  bool has_view(MapViewSpace space, const std::string& name) const;

 private:
  MapViewFace* find_descriptor(LONG descriptor) const;

  MapModel* model_ = nullptr;
  plat::ComObject<MapPaneSetFace>* sets_[2] = {nullptr, nullptr};   // one reference each
  std::vector<plat::ComObject<MapWindowFace>*> windows_;             // one reference each
  plat::ComObject<MapWindowFace>* second_window_ = nullptr;          // one reference
  std::map<std::pair<MapViewSpace, std::string>, plat::ComObject<MapViewFace>*> views_;  // one reference each
  // The second set's views: name -> magnification (their other geometry is not modelled).
  std::map<std::string, int32_t> second_set_views_;
  LONG next_descriptor_ = 1;
  LONG second_view_ = 0;  // the descriptor of the split's second view
};

}  // namespace host::map
