// The host's map: its views, the annotation list with its annotation objects, the map layers, the
// objects in both, and the calls the components made on them. One model per host; the COM faces the
// components talk to (the annotation component, the framework's map services, annotation objects,
// layers and selections) are thin adapters over it.
//
// Views: "Primary" always exists; other names are made on request; "Secondary" is shown while the map
// is split. Every change through a face applies to "Primary" (map_geometry.h gives the geometry).
//
// Events: each completed change of the primary view fires IQuorvelFramework_MapViewSink slot 4 once on
// the annotation component's connection point, with the source's cookie (-1: the user) and the new
// centre (y, x); the map window of the map-pane tree tells its GPS event sinks, and a changed
// magnification raises host notification 33. AnnotationSink slot 3 fires after a user deleted (1) or (de)selected (2) objects.
//
// Containers: an annotation object (AnnotationList2 entry 55) or a layer (MapLayers2::CreateLayer).
// Each has a number (1, 2, ... per model) for the logs and a word (its IUnknown identity) that the
// components put into blocks; the model never dereferences a word it did not hand out: every word is
// looked up in the table of live containers first, and an unknown one is refused with E_INVALIDARG.
// Objects have ids {0, serial}, the serial unique in the process, never reused and never 0.
//
// Selection: only objects of the annotation objects that a MapTag-kind layer on the map shows can be
// selected (edit mode is what shows that layer). The hit test counts shown containers only; its
// default radius is 4 pixels.
//
// The route's line: the host draws its active calculated route as one object of type 0x110F0420 along
// the route's shape, named after the route (set_route_line; the route list's owner keeps it current,
// host/route_map.h). The hit test reports it (container 0, id {0, route id}) when the click lies within
// kRouteLineHitPixels of the line, whatever the radius asked for the other objects.
//
// The map runs on the host's UI thread.
#pragma once

#include <host/map/map_geometry.h>
#include <plat/base/handles.h>
#include <plat/com/unknown.h>
#include <typelibs/host/framework.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host::map {

class MapModel;
class MapPanes;

// What every face of the model knows: its model (null once the model is gone) and its number.
struct MapFace {
  MapModel* model = nullptr;
  int32_t number = 0;
};

// Fault switches for tests.
struct MapFaults {
  bool create_object = false;   // AnnotationList2::CreateObject fails
  bool create_message = false;  // message 10021 fails
  bool create_layer = false;    // MapLayers2::CreateLayer fails
  bool attach_sink = false;     // MapObjects::AttachSink fails
  bool notify_destroyed = false;  // MapLayers::Notify(5) fails
  bool event2_in_detach = false;  // DetachSink sends OnLayerEvent(layer, 2, 0) before letting the sink go
};

struct MapObject {
  uint32_t serial = 0;
  int32_t object_class = 0;
  bool selected = false;
  std::optional<lumera::PackedPoint> position;  // attribute 13
  std::map<int32_t, intptr_t> values;           // immediates: 38, 43, 68, 73, 76
  std::array<std::optional<std::string>, 2> labels;  // attribute 48, CP1252
  std::optional<std::array<uint32_t, 2>> type_codes;  // attribute 47 {codeB, codeA}
  std::optional<QvPointValue> point;                  // attribute 49
  std::optional<std::array<uint32_t, 5>> mark5;       // attribute 50
  std::optional<std::array<uint32_t, 3>> mark3;       // attribute 51

  uint32_t feature() const;  // attribute 43, 0 when unset
  uint32_t type() const;     // the first word of attribute 47, 0 when unset
  // Where the object stands: attribute 13, else 49; none without either.
  std::optional<lumera::PackedPoint> place() const;
};

enum class ContainerKind { kAnnotation, kLayer };

struct Container {
  int32_t number = 0;
  uintptr_t word = 0;  // the face's IUnknown identity
  MapFace* face = nullptr;
  ContainerKind kind = ContainerKind::kAnnotation;
  GUID layer_kind{};
  uintptr_t owner = 0;   // the owner given to CreateObject: an identity only, never called
  bool in_list = false;  // annotation object: in the annotation list
  bool on_map = false;   // layer: on the map (until hidden by message 16 or dropped)
  bool shown = true;
  int32_t style = 0;
  int32_t mode = 0;
  std::vector<MapObject> objects;  // creation order
  std::vector<int32_t> shows;      // layer: the annotation objects it shows (numbers)
  std::vector<plat::ComPtr<IUnknown>> shown_refs;  // their references
  plat::ComPtr<IQuorvelFramework_MapLayerSink> sink;

  bool is_tag_layer() const;
  MapObject* object(uint32_t id1, uint32_t id2);
};

// One line of a log: the text and the answer.
struct MapCall {
  std::string text;
  HRESULT hr = S_OK;
};

struct DrawRecord {
  uint32_t id = 0;
  uint32_t feature = 0;
  std::string label;
  std::vector<lumera::PackedPoint> points;
  friend bool operator==(const DrawRecord&, const DrawRecord&) = default;
};

// Per component cookie: selection highlights and the component's data-driver drawing.
struct ComponentHighlights {
  std::vector<plat::ComPtr<IUnknown>> selection;
  std::vector<DrawRecord> records;
  int32_t redraws = 0;
  std::function<std::vector<DrawRecord>()> source;
};

// The type code of a route's line and how near a click must come to it, in pixels.
inline constexpr uint32_t kRouteLineType = 0x110F0420u;
inline constexpr double kRouteLineHitPixels = 5.0;

// The route's line as the map draws it.
struct RouteLine {
  int32_t route = 0;  // the route's id
  std::string name;   // the route's name, CP1252
  std::vector<lumera::PackedPoint> shape;
  friend bool operator==(const RouteLine&, const RouteLine&) = default;
};

struct MapHit {
  int32_t container = 0;  // 0: the route's line
  uint32_t id1 = 0;
  uint32_t id2 = 0;
  uint32_t type_code = 0;  // attribute 43, else the first word of 47
};

class MapModel {
 public:
  MapModel();
  ~MapModel();
  MapModel(const MapModel&) = delete;
  MapModel& operator=(const MapModel&) = delete;

  // The annotation component ("Quorvel.TB2003.Brevand.1") and the object that answers the framework's
  // map services (map_services() lists their IIDs).
  IUnknown* annotation_component() const { return annotation_component_.get(); }
  IUnknown* services() const { return services_.get(); }
  static const std::vector<IID>& map_services();
  // The map-pane tree (map_panes.h), which the framework provides for IQuorvelFramework_MapPane and
  // IQuorvelFramework_MapPane2.
  IUnknown* map_panes() const { return map_panes_.get(); }
  MapPanes& panes() const;
  static const std::vector<IID>& map_pane_services();
  // The host's notifications the map raises (the host sends them to every component): 20 and 21 (data:
  // the window), 25 (data: the view), 33 (the primary view's magnification changed; no data).
  std::function<void(LONG id, IUnknown* data)> on_notification;

  // ---- Views ----
  ViewState& primary() { return views_.front(); }
  const ViewState& primary() const { return views_.front(); }
  ViewState& view(const std::string& name);  // made on request
  const ViewState* find_view(const std::string& name) const;
  const std::vector<ViewState>& views() const { return views_; }
  // The map window (a child of the host's top window), null without one. A resize through the model
  // resizes it too.
  void set_window(HWND window) { window_ = window; }
  HWND window() const { return window_; }
  void resize(int32_t width, int32_t height);
  bool split() const { return split_; }
  double split_fraction() const { return split_fraction_; }
  void set_split(bool split, double fraction);

  // Changes of the primary view from a source. Out of the world window: E_INVALIDARG, nothing changed.
  // `fire` false: part of a batch (the batch fires at its end).
  HRESULT change_centre(SHORT source, int64_t x, int64_t y, bool fire);
  HRESULT change_magnification(SHORT source, int64_t magnification, bool fire);
  HRESULT change_rotation(SHORT source, double radians, bool fire);
  HRESULT change_view(SHORT source, const lumera::PackedRect& rect, int32_t mag1, int32_t mag2, bool fire);
  void fire_view_changed(SHORT source);

  // MapViewSource batches.
  void begin_batch() { ++batch_depth_; }
  void end_batch(SHORT source);
  bool in_batch() const { return batch_depth_ > 0; }

  // ---- Containers and objects ----
  Container* container(int32_t number);
  Container* container_by_word(uintptr_t word);
  const std::map<int32_t, Container>& containers() const { return containers_; }
  // A new annotation object in the list and shown (*out: one reference), or a layer on the map.
  HRESULT create_annotation_object(uintptr_t owner, IUnknown** out);
  HRESULT create_layer(const GUID& kind, IUnknown** out);
  HRESULT remove_from_list(uintptr_t word);
  // A layer leaves the map; with a sink still attached the sink hears event 2 and is let go.
  void drop_layer(int32_t number, bool tell_sink);
  // The host's notification to a layer's sink: OnLayerEvent(layer, 3, value). False without a sink.
  bool notify_layer(int32_t number, LONG value);
  // The pick tool on a layer (a GPS-kind layer's sink hears OnLayerEvent(layer, 3, value)): a click on
  // the object at `index` of the layer reports that index, the tool's start -1 and its end -2. The tool
  // works on one layer at a time: a start on another layer ends it on the first. A component starts and
  // ends it with the layer's message MAPOBJ_PICK_TOOL; the user's choice of another tool is
  // set_pick_tool(layer, false). A layer leaving the map takes the tool with it.
  static constexpr LONG kPickToolStarted = -1;
  static constexpr LONG kPickToolEnded = -2;
  bool set_pick_tool(int32_t layer, bool on);
  // The layer the pick tool works on, 0 while it is off.
  int32_t pick_tool_layer() const { return pick_tool_layer_; }
  // False when the object is not on the layer or the layer has no sink.
  bool click_layer_object(int32_t layer, uint32_t id1, uint32_t id2);
  // Message to a container (MapLayerOwner or MapObjects, by the container's kind).
  HRESULT container_message(int32_t number, LONG code, intptr_t arg);
  HRESULT attach_sink(int32_t number, IUnknown* sink);
  HRESULT detach_sink(int32_t number);
  // The face went away.
  void forget_container(int32_t number);
  void forget_selection(int32_t number);
  // Objects: a new one (E_FAIL under the fault switch), deletion.
  MapObject* add_object(Container& c, int32_t object_class);
  bool delete_object(Container& c, uint32_t id1, uint32_t id2);
  // The annotation objects a layer shows (live ones), the containers drawn on the map.
  std::vector<int32_t> visible_containers() const;
  std::vector<int32_t> annotation_list() const;
  std::vector<int32_t> layers_on_map() const;

  // User selection (MapTag layers): select, unselect, delete. Each fires AnnotationSink for every
  // annotation object it touched. Answers how many objects changed.
  int32_t user_select(int32_t container, uint32_t id1, uint32_t id2, bool selected);
  int32_t user_select_rect(const lumera::PackedRect& rect);
  int32_t user_delete_selection();
  bool selectable(int32_t container) const;
  void fire_annotations_changed(int32_t container, LONG change);

  // Hit test on the primary view: the objects of shown containers within `radius` pixels of (px, py),
  // then the route's line within kRouteLineHitPixels of it.
  std::vector<MapHit> hit_test(double px, double py, double radius = 4.0) const;

  // ---- The route's line ----
  // Draws the line (replacing the one drawn), or takes it off the map.
  void set_route_line(RouteLine line) { route_line_ = std::move(line); }
  void clear_route_line() { route_line_.reset(); }
  const std::optional<RouteLine>& route_line() const { return route_line_; }
  // Whether pixel (px, py) of the primary view lies within kRouteLineHitPixels of the line.
  bool route_line_hit(double px, double py) const;

  // ---- The annotation service's display calls (the display log) and tip texts ----
  void log_display(std::string text, HRESULT hr) { display_log_.push_back({std::move(text), hr}); }
  const std::vector<MapCall>& display_log() const { return display_log_; }
  void log_message(std::string text, HRESULT hr) { message_log_.push_back({std::move(text), hr}); }
  const std::vector<MapCall>& message_log() const { return message_log_; }
  void log_view(std::string text, HRESULT hr) { view_log_.push_back({std::move(text), hr}); }
  const std::vector<MapCall>& view_log() const { return view_log_; }
  void clear_logs();
  // The tips GetUndoTip and GetRedoTip answer while no recorded step is there to undo or redo.
  std::string undo_tip, redo_tip;

  // ---- Undo and redo of layer edits (the display service's slots 36, 37, 38, 42, 43, 44) ----
  // Slot 37 opens an undoable action and slot 43 closes it (nested pairs count as one action). While
  // one is open, the objects created (10021) and deleted (10023, slot 60) on layers and the labels set
  // on layer objects (attribute 48) are recorded. A closed action that recorded anything goes on the
  // undo stack and empties the redo stack; its tip names it: "average" when it created objects, else
  // "delete" when it deleted, else "label". Slot 36 (can undo) and slot 42 (can redo) answer S_OK for
  // yes and S_FALSE for no; slots 38 and 44 answer S_FALSE when there is nothing to undo or redo.
  // Clearing a layer (slot 61) drops the recorded actions that touched it.
  void begin_step();
  void end_step();
  bool undo();
  bool redo();
  bool can_undo() const { return !undo_steps_.empty(); }
  bool can_redo() const { return !redo_steps_.empty(); }
  std::string current_undo_tip() const { return undo_steps_.empty() ? undo_tip : undo_steps_.back().tip; }
  std::string current_redo_tip() const { return redo_steps_.empty() ? redo_tip : redo_steps_.back().tip; }
  void forget_steps_of(int32_t container);

  // ---- Highlights per component cookie ----
  ComponentHighlights& highlights(SHORT cookie) { return highlights_[cookie]; }
  void add_highlight(SHORT cookie, IUnknown* item);
  void clear_highlights(SHORT cookie);
  // ResultHost slot 4.
  void redraw_component_layer(SHORT cookie);

  // The live faces this model handed out (annotation objects, layers, selections).
  int32_t live_containers() const { return static_cast<int32_t>(containers_.size()); }
  int32_t live_selections() const { return static_cast<int32_t>(selections_.size()); }

  MapFaults faults;

 private:
  HRESULT create_container(ContainerKind kind, const GUID& layer_kind, uintptr_t owner, IUnknown** out);
  HRESULT create_message(Container& c, intptr_t arg);
  HRESULT annotation_message(Container& c, LONG code, intptr_t arg);
  HRESULT layer_message(Container& c, LONG code, intptr_t arg);
  HRESULT object_message(Container& c, LONG code, intptr_t arg, bool* handled);
  HRESULT set_attribute(Container& c, const QvAttributeBlock& b, std::string* text);
  HRESULT get_attribute(Container& c, const QvAttributeBlock& b, std::string* text);
  HRESULT selection_object(Container& layer, IUnknown** out);
  std::vector<std::pair<int32_t, uint32_t>> selected_of(const Container& layer) const;
  std::string name(int32_t container) const { return "c" + std::to_string(container); }

  std::vector<ViewState> views_;
  HWND window_ = nullptr;
  bool split_ = false;
  double split_fraction_ = 0.5;
  int32_t fired_magnification_ = 0;  // the primary view's magnification at the last view event
  int32_t batch_depth_ = 0;
  bool batch_changed_ = false;

  plat::ComPtr<IUnknown> annotation_component_;
  plat::ComPtr<IUnknown> services_;
  plat::ComPtr<IUnknown> map_panes_;
  std::map<int32_t, Container> containers_;
  std::map<uintptr_t, int32_t> words_;
  // The references the map itself holds: the annotation list's objects and the layers on the map.
  std::map<int32_t, plat::ComPtr<IUnknown>> held_;
  int32_t next_number_ = 1;
  int32_t pick_tool_layer_ = 0;
  // Selections handed out: number -> {face, layer, the selected objects (container, serial)}.
  struct Selection {
    MapFace* face = nullptr;
    uintptr_t word = 0;
    int32_t layer = 0;
    std::vector<std::pair<int32_t, uint32_t>> objects;
  };
  std::map<int32_t, Selection> selections_;
  std::map<uintptr_t, int32_t> selection_words_;

  // One recorded edit of an undoable action and the actions themselves.
  struct Edit {
    enum class Kind { kCreated, kDeleted, kLabelled };
    Edit(Kind k, int32_t c, uint32_t s) : kind(k), container(c), serial(s) {}
    Kind kind;
    int32_t container = 0;
    uint32_t serial = 0;
    size_t index = 0;           // kDeleted: where the object stood
    MapObject object;           // kDeleted: the object; kCreated: filled when undone
    int32_t label = 0;          // kLabelled: which label, its text before and after
    std::optional<std::string> before, after;
  };
  struct Step {
    std::string tip;
    std::vector<Edit> edits;
  };
  void record(Edit edit);
  void apply(Edit& edit, bool forward);
  std::vector<Step> undo_steps_, redo_steps_;
  std::optional<Step> open_step_;
  int32_t step_depth_ = 0;

  std::vector<MapCall> display_log_, message_log_, view_log_;
  std::map<SHORT, ComponentHighlights> highlights_;
  std::optional<RouteLine> route_line_;

  friend class MapModelAccess;
};

}  // namespace host::map
