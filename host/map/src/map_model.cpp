/*
 * Keeps the state of one map, made of named views, numbered containers of objects and highlight
 * lists, and tells sinks, the panes and a callback when it changes. A view change checks or clamps
 * its input, writes the primary view, then either reports at once through fire_view_changed or
 * leaves a flag for end_batch. A container is reached by number or by word, the address of its
 * object's identity, so words_ must stay in step with containers_. held_ keeps an object alive
 * while it is listed or on the map. Sinks can call back into the model, so references move or copy
 * to locals before such calls.
 */
#include <host/map/map_model.h>

#include "map_faces.h"

#include <host/map/map_panes.h>

#include <plat/win/winuser.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace host::map {

namespace {

// Object serials: unique in the process, never reused, never 0.
uint32_t next_serial() {
  static std::atomic<uint32_t> serial{0};
  // Container::object reads an id2 of 0 as no object, so a counter that wraps to 0 steps on once
  // more.
  uint32_t s = ++serial;
  while (s == 0) s = ++serial;
  return s;
}

// A cast through another interface base could give a different address. Words and held_ both go
// through this base, so a lookup by pointer value matches.
IUnknown* identity(MapContainerObject* o) { return static_cast<IQuorvelFramework_MapLayerOwner*>(o); }

// Undoes the constructor's cast through the same IQuorvelFramework_ComponentSink base, so `p` must
// hold the annotation component and nothing else.
AnnotationComponent* component_of(const plat::ComPtr<IUnknown>& p) {
  return static_cast<AnnotationComponent*>(static_cast<IQuorvelFramework_ComponentSink*>(p.get()));
}

// Takes 64-bit values so that a negative or oversized coordinate is refused before change_centre
// narrows it to uint32_t. Both edges count as inside, and y grows from the north pole to the south
// pole.
bool in_world(int64_t x, int64_t y) {
  return x >= lumera::kWorldMinX && x <= lumera::kWorldMaxX && y >= lumera::kNorthPoleY && y <= lumera::kSouthPoleY;
}

}  // namespace

// ---- Objects and containers ----

uint32_t MapObject::feature() const {
  // A missing attribute and a stored 0 look the same to the caller.
  auto it = values.find(MAPATTR_FEATURE);
  return it == values.end() ? 0u : static_cast<uint32_t>(it->second);
}

// Only the first code counts; 0 means the object has no codes.
uint32_t MapObject::type() const { return type_codes ? (*type_codes)[0] : 0u; }

// `position` wins over `point` when both are set. An object with neither has no place, so callers
// must test the result.
std::optional<lumera::PackedPoint> MapObject::place() const {
  if (position) return position;
  if (point) return lumera::PackedPoint{point->x, point->y};
  return std::nullopt;
}

bool Container::is_tag_layer() const {
  return kind == ContainerKind::kLayer && IsEqualGUID(layer_kind, IID_IQuorvelFramework_MapLayerHost);
}

// id2 is the object's serial, and id1 must be 0. The pointer leads into the `objects` vector, so
// adding or erasing an object can leave it dangling.
MapObject* Container::object(uint32_t id1, uint32_t id2) {
  if (id1 != 0 || id2 == 0) return nullptr;
  // Serials grow with creation and objects keep creation order (undo puts an object back where it
  // stood), so a binary search finds it; the walk stays as the fallback.
  auto it = std::lower_bound(objects.begin(), objects.end(), id2,
                             [](const MapObject& o, uint32_t serial) { return o.serial < serial; });
  if (it != objects.end() && it->serial == id2) return &*it;
  for (MapObject& o : objects)
    if (o.serial == id2) return &o;
  return nullptr;
}

// ---- The model ----

MapModel::MapModel() {
  views_.push_back(ViewState{"Primary"});
  plat::ComObject<AnnotationComponent>* component = nullptr;
  plat::CreateObject(&component);
  component->model = this;
  // Attach takes over the creation reference. The `model` pointer set above is a plain one, which
  // the destructor has to clear.
  annotation_component_.Attach(static_cast<IQuorvelFramework_ComponentSink*>(component));
  plat::ComObject<MapServices>* services = nullptr;
  plat::CreateObject(&services);
  services->model = this;
  services_.Attach(static_cast<IQuorvelFramework_MapViewSource*>(services));
  plat::ComObject<MapPanes>* panes = nullptr;
  plat::CreateObject(&panes);
  panes->set_model(this);
  map_panes_.Attach(static_cast<IQuorvelFramework_MapPane*>(panes));
  // Starting from the present value keeps the first ViewChanged from reporting a magnification
  // change that never happened.
  fired_magnification_ = primary().magnification;
}

// Back pointers are cut before references are released, because a release can run code in faces
// that would otherwise call into a half-destroyed model.
MapModel::~MapModel() {
  // Faces that outlive the model answer E_UNEXPECTED from now on.
  component_of(annotation_component_)->model = nullptr;
  static_cast<MapServices*>(static_cast<IQuorvelFramework_MapViewSource*>(services_.get()))->model = nullptr;
  on_notification = nullptr;
  if (map_panes_) panes().forget_model();
  for (auto& [n, c] : containers_) c.face->model = nullptr;
  for (auto& [n, s] : selections_) s.face->model = nullptr;
  // Containers and held references move to locals, so code run by the releases below meets empty
  // member maps. Object references go first, then the containers with their sinks.
  std::map<int32_t, Container> containers = std::move(containers_);
  std::map<int32_t, plat::ComPtr<IUnknown>> held = std::move(held_);
  containers_.clear();
  held_.clear();
  highlights_.clear();
  held.clear();
  containers.clear();
}

const std::vector<IID>& MapModel::map_services() {
  static const std::vector<IID> iids = {IID_IQuorvelFramework_MapViewSource, IID_IQuorvelFramework_MapViewSource2,
                                        IID_IQuorvelFramework_HostService15, IID_IQuorvelFramework_MapLayers2,
                                        IID_IQuorvelFramework_MapLayers,     IID_IQuorvelFramework_ResultHost};
  return iids;
}

// Casts back through the base used in the constructor. map_panes_ must not be null here, which is
// why the destructor and fire_view_changed test it first.
MapPanes& MapModel::panes() const {
  return *static_cast<MapPanes*>(static_cast<IQuorvelFramework_MapPane*>(map_panes_.get()));
}

const std::vector<IID>& MapModel::map_pane_services() {
  static const std::vector<IID> iids = {IID_IQuorvelFramework_MapPane, IID_IQuorvelFramework_MapPane2};
  return iids;
}

// An unknown name appends a new view, so a lookup that must not create one has to use find_view.
ViewState& MapModel::view(const std::string& name) {
  for (ViewState& v : views_)
    if (v.name == name) return v;
  views_.push_back(ViewState{name});
  return views_.back();
}

const ViewState* MapModel::find_view(const std::string& name) const {
  for (const ViewState& v : views_)
    if (v.name == name) return &v;
  return nullptr;
}

void MapModel::resize(int32_t width, int32_t height) {
  ViewState& v = primary();
  // A size of 0 by 0 is stored as 1 by 1, so change_view never passes an empty area to
  // FitMagnification.
  v.width = std::max<int32_t>(width, 1);
  v.height = std::max<int32_t>(height, 1);
  if (window_) MoveWindow(window_, 0, 0, v.width, v.height, FALSE);
}

void MapModel::set_split(bool split, double fraction) {
  split_ = split;
  // A fraction outside 0 to 1, either end included, or NaN keeps the previous one;
  // MapPanes::Unsplit passes NAN for just that.
  if (std::isfinite(fraction) && fraction > 0.0 && fraction < 1.0) split_fraction_ = fraction;
  if (split_) view("Secondary");
}

void MapModel::clear_logs() {
  display_log_.clear();
  message_log_.clear();
  view_log_.clear();
}

// ---- View changes ----

HRESULT MapModel::change_centre(SHORT source, int64_t x, int64_t y, bool fire) {
  // The check comes before any write, so a refused centre leaves the view and the batch flag as
  // they were.
  if (!in_world(x, y)) return E_INVALIDARG;
  primary().x = static_cast<uint32_t>(x);
  primary().y = static_cast<uint32_t>(y);
  if (fire)
    fire_view_changed(source);
  else
    batch_changed_ = true;
  return S_OK;
}

// An out-of-range value is clamped, not refused, so this reports S_OK for any input, unlike the
// other view changes.
HRESULT MapModel::change_magnification(SHORT source, int64_t magnification, bool fire) {
  primary().magnification = ClampMagnification(magnification);
  if (fire)
    fire_view_changed(source);
  else
    batch_changed_ = true;
  return S_OK;
}

HRESULT MapModel::change_rotation(SHORT source, double radians, bool fire) {
  // NaN or infinity is refused; any finite angle is stored as given, without reducing it to one
  // turn.
  if (!std::isfinite(radians)) return E_INVALIDARG;
  primary().rotation = radians;
  if (fire)
    fire_view_changed(source);
  else
    batch_changed_ = true;
  return S_OK;
}

// The corners may come in any order: x1 900 and x2 100 become 100 and 900 before the validity
// check. The magnification is fitted to the view's current pixel size, so a later resize does not
// refit it.
HRESULT MapModel::change_view(SHORT source, const lumera::PackedRect& rect, int32_t mag1, int32_t mag2, bool fire) {
  const lumera::PackedRect r{std::min(rect.x1, rect.x2), std::min(rect.y1, rect.y2), std::max(rect.x1, rect.x2),
                             std::max(rect.y1, rect.y2)};
  if (!lumera::IsValidRect(r)) return E_INVALIDARG;
  const lumera::PackedPoint centre = lumera::CentreOf(r);
  ViewState& v = primary();
  v.x = centre.x;
  v.y = centre.y;
  v.magnification = FitMagnification(r, mag1, mag2, v.width, v.height);
  if (fire)
    fire_view_changed(source);
  else
    batch_changed_ = true;
  return S_OK;
}

// Only the outermost end reports. With two nested batches and three changes inside, the inner end
// takes the depth from 2 to 1 and stays silent, and the outer one reaches 0 and fires a single
// ViewChanged. An end without a begin leaves the depth at 0 but still fires a pending change.
void MapModel::end_batch(SHORT source) {
  if (batch_depth_ > 0) --batch_depth_;
  if (batch_depth_ == 0 && batch_changed_) {
    batch_changed_ = false;
    fire_view_changed(source);
  }
}

void MapModel::fire_view_changed(SHORT source) {
  // The centre is copied first, so each sink gets the same position even if an earlier sink moves
  // the view.
  const LONG y = static_cast<LONG>(primary().y), x = static_cast<LONG>(primary().x);
  log_view("ViewChanged(" + std::to_string(source) + ", " + std::to_string(primary().y) + ", " +
               std::to_string(primary().x) + ")",
           S_OK);
  // Keeps the component alive while its sinks run.
  plat::ComPtr<IUnknown> hold(annotation_component_);
  component_of(hold)->view_events.fire<IQuorvelFramework_MapViewSink>(
      [&](IQuorvelFramework_MapViewSink* s) { return s->ViewChanged(source, y, x); });
  // Compares with the last reported value, not the last one set: a batch that goes from 10 to 12
  // and back to 10 reports no magnification change. If a sink changes the magnification during the
  // call above, the nested report updates fired_magnification_ and this outer one sees no
  // difference.
  const bool magnification = primary().magnification != fired_magnification_;
  fired_magnification_ = primary().magnification;
  if (map_panes_) panes().model_view_changed("Primary", magnification);
  if (magnification && on_notification) on_notification(33, nullptr);
}

// ---- Containers ----

Container* MapModel::container(int32_t number) {
  auto it = containers_.find(number);
  return it == containers_.end() ? nullptr : &it->second;
}

// The word is only looked up, never dereferenced, so an unknown or outdated one gives null.
Container* MapModel::container_by_word(uintptr_t word) {
  auto it = words_.find(word);
  return it == words_.end() ? nullptr : container(it->second);
}

HRESULT MapModel::create_container(ContainerKind kind, const GUID& layer_kind, uintptr_t owner, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The `faults` switches make creation fail before anything is registered, so there is nothing to
  // undo.
  if (kind == ContainerKind::kAnnotation ? faults.create_object : faults.create_layer) return E_FAIL;
  plat::ComObject<MapContainerObject>* object = nullptr;
  HRESULT hr = plat::CreateObject(&object);
  if (FAILED(hr)) return hr;
  Container c;
  c.number = next_number_++;
  c.word = reinterpret_cast<uintptr_t>(identity(object));
  c.face = object;
  c.kind = kind;
  c.layer_kind = layer_kind;
  c.owner = owner;
  // An annotation container starts in the list and a layer starts on the map; remove_from_list and
  // drop_layer clear these flags.
  c.in_list = kind == ContainerKind::kAnnotation;
  c.on_map = kind == ContainerKind::kLayer;
  object->model = this;
  object->number = c.number;
  object->kind = kind;
  words_[c.word] = c.number;
  // This is a second reference beside the one the caller gets. It keeps the object alive after the
  // caller lets go, until the container leaves the list or the map.
  held_[c.number] = plat::ComPtr<IUnknown>(identity(object));
  containers_.emplace(c.number, std::move(c));
  *out = identity(object);  // the creation reference
  return S_OK;
}

HRESULT MapModel::create_annotation_object(uintptr_t owner, IUnknown** out) {
  return create_container(ContainerKind::kAnnotation, GUID{}, owner, out);
}

HRESULT MapModel::create_layer(const GUID& kind, IUnknown** out) {
  return create_container(ContainerKind::kLayer, kind, 0, out);
}

// Takes the container off the list but leaves its entry in containers_, which forget_container
// removes. While that entry exists, a repeated call finds nothing in held_ and still returns S_OK.
HRESULT MapModel::remove_from_list(uintptr_t word) {
  Container* c = container_by_word(word);
  if (!c || c->kind != ContainerKind::kAnnotation) return E_INVALIDARG;
  c->in_list = false;
  plat::ComPtr<IUnknown> held;
  auto it = held_.find(c->number);
  if (it != held_.end()) {
    held = std::move(it->second);
    held_.erase(it);
  }
  return S_OK;  // `held` goes last: the object lives on while others reference it
}

void MapModel::drop_layer(int32_t number, bool tell_sink) {
  Container* c = container(number);
  if (!c || c->kind != ContainerKind::kLayer) return;
  c->on_map = false;
  if (pick_tool_layer_ == number) pick_tool_layer_ = 0;
  // The model's reference moves to a local, so the object outlives the sink call below and may end
  // only on return.
  plat::ComPtr<IUnknown> held;
  auto it = held_.find(number);
  if (it != held_.end()) {
    held = std::move(it->second);
    held_.erase(it);
  }
  if (tell_sink && c->sink) {
    // Moving the sink out of the container first means it hears event 2 once; a later detach_sink
    // or notify_layer finds no sink.
    plat::ComPtr<IQuorvelFramework_MapLayerSink> sink = std::move(c->sink);
    const uintptr_t word = c->word;
    log_message(name(number) + " event 2", S_OK);
    sink->OnLayerEvent(reinterpret_cast<IUnknown*>(word), 2, 0);
  }
}

bool MapModel::notify_layer(int32_t number, LONG value) {
  Container* c = container(number);
  if (!c || !c->sink) return false;
  // A copy keeps the sink alive if it detaches itself during the call.
  plat::ComPtr<IQuorvelFramework_MapLayerSink> sink = c->sink;
  log_message(name(number) + " event 3 " + std::to_string(value), S_OK);
  sink->OnLayerEvent(reinterpret_cast<IUnknown*>(c->word), 3, value);
  return true;
}

// One layer at a time holds the tool. If layer 4 has it and 7 asks, pick_tool_layer_ becomes 7,
// then 4 hears kPickToolEnded and 7 hears kPickToolStarted. Switching it off for a layer that
// lacks it still sends that layer the end, but leaves the holder alone.
bool MapModel::set_pick_tool(int32_t layer, bool on) {
  if (!on) {
    if (pick_tool_layer_ == layer) pick_tool_layer_ = 0;
    return notify_layer(layer, kPickToolEnded);
  }
  const int32_t previous = pick_tool_layer_;
  pick_tool_layer_ = layer;
  if (previous != 0 && previous != layer) notify_layer(previous, kPickToolEnded);
  return notify_layer(layer, kPickToolStarted);
}

bool MapModel::click_layer_object(int32_t layer, uint32_t id1, uint32_t id2) {
  Container* c = container(layer);
  if (!c) return false;
  MapObject* o = c->object(id1, id2);
  if (!o) return false;
  // The sink gets the object's current position in the container, 2 for the third object, so the
  // number shifts when an earlier object is deleted.
  return notify_layer(layer, static_cast<LONG>(o - c->objects.data()));
}

HRESULT MapModel::attach_sink(int32_t number, IUnknown* sink) {
  Container* c = container(number);
  if (!c || c->kind != ContainerKind::kLayer) return E_UNEXPECTED;
  HRESULT hr = S_OK;
  plat::ComPtr<IQuorvelFramework_MapLayerSink> s;
  if (faults.attach_sink)
    hr = E_FAIL;
  else if (!sink)
    hr = E_POINTER;
  else
    hr = sink->QueryInterface(IID_IQuorvelFramework_MapLayerSink, s.put_void());
  log_message(name(number) + " AttachSink", hr);
  // A failed attach returns here and leaves any earlier sink in place.
  if (FAILED(hr)) return hr;
  c->sink = s;
  // The word is copied because the sink's call may remove the container and leave `c` dangling.
  const uintptr_t word = c->word;
  // The layer is attached: the sink hears event 1 before AttachSink returns.
  s->OnLayerEvent(reinterpret_cast<IUnknown*>(word), 1, 0);
  return S_OK;
}

HRESULT MapModel::detach_sink(int32_t number) {
  Container* c = container(number);
  if (!c || c->kind != ContainerKind::kLayer) return E_UNEXPECTED;
  log_message(name(number) + " DetachSink", S_OK);
  // The container has lost its sink before any event goes out. Event 2 is sent here only under the
  // fault switch; otherwise detaching is silent.
  plat::ComPtr<IQuorvelFramework_MapLayerSink> sink = std::move(c->sink);
  if (sink && faults.event2_in_detach) {
    log_message(name(number) + " event 2", S_OK);
    sink->OnLayerEvent(reinterpret_cast<IUnknown*>(c->word), 2, 0);
  }
  return S_OK;
}

void MapModel::forget_container(int32_t number) {
  auto it = containers_.find(number);
  if (it == containers_.end()) return;
  Container gone = std::move(it->second);
  containers_.erase(it);
  words_.erase(gone.word);
  // `gone` releases the annotation objects it showed and its sink last, when nothing here refers to it.
}

void MapModel::forget_selection(int32_t number) {
  auto it = selections_.find(number);
  if (it == selections_.end()) return;
  // The word is read through `it`, so this entry has to go before the selection itself.
  selection_words_.erase(it->second.word);
  selections_.erase(it);
}

// New serials go at the end, which keeps `objects` sorted for the binary search. The pointer holds
// only until the container's next insertion or removal.
MapObject* MapModel::add_object(Container& c, int32_t object_class) {
  MapObject o;
  o.serial = next_serial();
  o.object_class = object_class;
  c.objects.push_back(std::move(o));
  return &c.objects.back();
}

bool MapModel::delete_object(Container& c, uint32_t id1, uint32_t id2) {
  MapObject* o = c.object(id1, id2);
  if (!o) return false;
  if (c.kind == ContainerKind::kLayer) {
    // For layers, the edit takes the index and a full copy before the erase, so the object can go
    // back where it stood. Annotation containers record nothing.
    Edit e(Edit::Kind::kDeleted, c.number, o->serial);
    e.index = static_cast<size_t>(o - c.objects.data());
    e.object = *o;
    record(std::move(e));
  }
  c.objects.erase(c.objects.begin() + (o - c.objects.data()));
  return true;
}

std::vector<int32_t> MapModel::annotation_list() const {
  std::vector<int32_t> out;
  // The map is ordered by number, so the list comes out in order of creation.
  for (const auto& [n, c] : containers_)
    if (c.kind == ContainerKind::kAnnotation && c.in_list) out.push_back(n);
  return out;
}

std::vector<int32_t> MapModel::layers_on_map() const {
  std::vector<int32_t> out;
  for (const auto& [n, c] : containers_)
    if (c.kind == ContainerKind::kLayer && c.on_map) out.push_back(n);
  return out;
}

std::vector<int32_t> MapModel::visible_containers() const {
  std::vector<int32_t> out;
  for (const auto& [n, c] : containers_) {
    if (!c.shown) continue;
    if (c.kind == ContainerKind::kAnnotation && c.in_list) out.push_back(n);
    if (c.kind == ContainerKind::kLayer && c.on_map) {
      out.push_back(n);
      // A container can show through a layer even when it is not in the list itself. This goes one
      // level deep, and a hidden layer contributes nothing.
      for (int32_t s : c.shows) {
        auto it = containers_.find(s);
        if (it != containers_.end() && it->second.shown) out.push_back(s);
      }
    }
  }
  // A container can be reached more than once: annotation 2 in the list and shown by layers 5 and
  // 6 gives 2, 5, 2, 6, 2, which ends as 2, 5, 6.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// ---- Highlights ----

void MapModel::add_highlight(SHORT cookie, IUnknown* item) {
  if (item) highlights_[cookie].selection.emplace_back(item);
}

void MapModel::clear_highlights(SHORT cookie) {
  // The old references are released on return, when the list is already empty, so code run by a
  // release does not meet half-cleared entries.
  std::vector<plat::ComPtr<IUnknown>> old = std::move(highlights_[cookie].selection);
  highlights_[cookie].selection.clear();
}

void MapModel::redraw_component_layer(SHORT cookie) {
  ComponentHighlights& h = highlights_[cookie];
  ++h.redraws;
  if (h.source) {
    std::vector<DrawRecord> records = h.source();
    // Looks the cookie up again instead of using `h`, because source() may have changed
    // highlights_. Without a source the old records stay and only the count grows.
    highlights_[cookie].records = std::move(records);
  }
}

}  // namespace host::map
