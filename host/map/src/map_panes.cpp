/*
 * Serves one map as a COM tree of pane sets, map windows and views. Faces keep a plain `tree`
 * pointer, check it, and pass their work to MapPanes, which reads and writes the model. Views live
 * in two spaces: the model's own views, and a second set of which only names and magnifications
 * are kept here. view() makes a face on first request and caches it under a descriptor, which
 * Split later takes to choose the second view. Changes in the model come back through
 * model_view_changed. After forget_model, faces that are still held answer E_UNEXPECTED.
 */
#include <host/map/map_panes.h>

#include <host/map/map_model.h>
#include <plat/com/bstr.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace host::map {

namespace {

// Index of the second set in sets_; index 0 is the model's own set.
constexpr size_t kSecondSet = 1;

// A face whose tree is gone.
HRESULT Orphaned(IUnknown** out) {
  // Gives the same answers as MapPanes::view without a model: E_POINTER for a null `out`,
  // otherwise a null view and E_UNEXPECTED.
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_UNEXPECTED;
}

}  // namespace

// ---- Views ----

HRESULT MapViewFace::GetDescriptor(LONG* out) {
  if (!out) return E_POINTER;
  *out = 0;
  if (!tree || !tree->model()) return E_UNEXPECTED;
  *out = descriptor;
  return S_OK;
}

HRESULT MapViewFace::Message(LONG code, MapMessageRecord* record) {
  if (!record) return E_POINTER;
  if (!tree || !tree->model()) return E_UNEXPECTED;
  // Only the relative magnification code is handled by the tree, with its step in record->b; other
  // codes go to WindowMessage.
  if (code != kMapMessageRelativeMagnification) return WindowMessage(code, *record);
  return tree->relative_magnification(*this, record->b);
}

// ---- Map windows ----

HRESULT MapWindowFace::FindView(BSTR name, IUnknown** view) {
  // A name that does not exist gives S_FALSE and a null view, so testing for success alone is not
  // enough.
  return tree ? tree->view(space, name, false, view) : Orphaned(view);
}

// Returns the existing view if the name is already there, so calling it twice does not make two.
HRESULT MapWindowFace::CreateView(BSTR name, IUnknown** view) {
  return tree ? tree->view(space, name, true, view) : Orphaned(view);
}

HRESULT MapWindowFace::GetView(BSTR name, IUnknown** view) { return FindView(name, view); }

void MapWindowFace::view_changed(const std::string& view, bool magnification) {
  // Changes to a view that this window's space does not have are dropped. The model test must come
  // before has_view, which uses the model unchecked.
  if (!tree || !tree->model() || !tree->has_view(space, view)) return;
  // Keeps the window alive if a sink causes its last outside reference to go during the calls.
  plat::ComPtr<IUnknown> hold(unknown());
  IUnknown* self = unknown();
  gps_events_.fire<IQuorvelFramework_GpsEventSink>([&](IQuorvelFramework_GpsEventSink* s) {
    // The flags are set afresh for each sink, so one that writes to them does not affect the next.
    // A change without a new magnification is still sent, with flags 0.
    BYTE flags = magnification ? kGpsEventMagnificationChanged : 0;
    return s->Notify(self, kMapViewChanged, &flags);
  });
}

// ---- Map-pane sets ----

HRESULT MapPaneSetFace::GetWindowCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!tree || !tree->model()) return E_UNEXPECTED;
  *count = space == MapViewSpace::kModel ? static_cast<LONG>(tree->windows().size()) : 1;
  return S_OK;
}

HRESULT MapPaneSetFace::GetWindow(LONG index, IUnknown** window) {
  if (!window) return E_POINTER;
  *window = nullptr;
  if (!tree || !tree->model()) return E_UNEXPECTED;
  // The second set has exactly one window, matching the count of 1 from GetWindowCount, so only
  // index 0 is valid.
  if (space == MapViewSpace::kSecondSet) {
    if (index != 0) return E_INVALIDARG;
    *window = tree->second_set_window()->unknown();
    (*window)->AddRef();
    return S_OK;
  }
  if (index < 0 || static_cast<size_t>(index) >= tree->windows().size()) return E_INVALIDARG;
  *window = tree->windows()[static_cast<size_t>(index)]->unknown();
  (*window)->AddRef();
  return S_OK;
}

HRESULT MapPaneSetFace::FindView(BSTR name, IUnknown** view) {
  return tree ? tree->view(space, name, false, view) : Orphaned(view);
}

HRESULT MapPaneSetFace::CreateView(BSTR name, IUnknown** view) {
  return tree ? tree->view(space, name, true, view) : Orphaned(view);
}

HRESULT MapPaneSetFace::GetView(BSTR name, IUnknown** view) { return FindView(name, view); }

// ---- The tree ----

HRESULT MapPanes::FinalConstruct() {
  // This runs inside CreateObject, before MapModel calls set_model, so nothing here may rely on
  // model_.
  for (size_t i = 0; i < 2; ++i) {
    HRESULT hr = plat::CreateObject(&sets_[i]);
    if (FAILED(hr)) return hr;
    sets_[i]->tree = this;
    sets_[i]->space = i == kSecondSet ? MapViewSpace::kSecondSet : MapViewSpace::kModel;
  }
  HRESULT hr = plat::CreateObject(&second_window_);
  if (FAILED(hr)) return hr;
  second_window_->tree = this;
  second_window_->kind = IID_IQuorvelFramework_MapPaneSet2;
  second_window_->space = MapViewSpace::kSecondSet;
  // The primary window has to be the first one added: remove_window never touches index 0.
  return add_window(kMapWindowKindPrimary) ? S_OK : E_OUTOFMEMORY;
}

// The pane sets are released only here, not in forget_model, so they outlast the model and can
// still answer E_UNEXPECTED. Their `tree` is cleared first because a client may hold a set longer
// than the tree lives.
void MapPanes::FinalRelease() {
  forget_model();
  for (auto*& set : sets_) {
    if (!set) continue;
    set->tree = nullptr;
    set->Release();
    set = nullptr;
  }
}

// Runs from the model's destructor and again from FinalRelease; the second run finds the members
// empty and does nothing more.
void MapPanes::forget_model() {
  model_ = nullptr;
  // Faces held elsewhere answer E_UNEXPECTED from now on; the tree lets its own references go.
  std::vector<plat::ComObject<MapWindowFace>*> windows = std::move(windows_);
  windows_.clear();
  // The members are emptied before the first Release, so code run by a release cannot reach a face
  // that is being let go.
  auto views = std::move(views_);
  views_.clear();
  if (second_window_) windows.push_back(std::exchange(second_window_, nullptr));
  for (auto* w : windows) {
    w->tree = nullptr;
    w->Release();
  }
  for (auto& [key, v] : views) {
    v->tree = nullptr;
    v->Release();
  }
  second_set_views_.clear();
  second_view_ = 0;
}

// The fixed 3 has to match the cases in GetEntry.
HRESULT MapPanes::GetEntryCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!model_) return E_UNEXPECTED;
  *count = 3;
  return S_OK;
}

// Each case stores a borrowed pointer, and the single AddRef after the switch makes it the
// caller's. A bad index leaves `entry` null and `iid` untouched.
HRESULT MapPanes::GetEntry(LONG index, IID* iid, IUnknown** entry) {
  if (!iid || !entry) return E_POINTER;
  *entry = nullptr;
  if (!model_) return E_UNEXPECTED;
  switch (index) {
    case 0:
      *iid = IID_IQuorvelFramework_MapLayers;
      *entry = model_->services();
      break;
    case 1:
      *iid = IID_IQuorvelFramework_MapPaneSet;
      *entry = static_cast<IQuorvelFramework_MapPane5*>(sets_[0]);
      break;
    case 2:
      *iid = IID_IQuorvelFramework_MapPaneSet2;
      *entry = static_cast<IQuorvelFramework_MapPane5*>(sets_[kSecondSet]);
      break;
    default:
      return E_INVALIDARG;
  }
  (*entry)->AddRef();
  return S_OK;
}

// The extra one is the second set's window, which GetWindow lists last.
HRESULT MapPanes::GetWindowCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (!model_) return E_UNEXPECTED;
  *count = static_cast<LONG>(windows_.size()) + 1;
  return S_OK;
}

HRESULT MapPanes::GetWindow(LONG index, GUID* kind, IUnknown** window) {
  if (!kind || !window) return E_POINTER;
  *window = nullptr;
  if (!model_) return E_UNEXPECTED;
  // An index equal to the size is valid and means the second set's window. With two entries in
  // windows_, 0 and 1 come from there, 2 is the second window and 3 is refused.
  if (index < 0 || static_cast<size_t>(index) > windows_.size()) return E_INVALIDARG;
  const size_t i = static_cast<size_t>(index);
  MapWindowFace* w = i == windows_.size() ? second_window_ : windows_[i];
  *kind = w->kind;
  *window = w->unknown();
  (*window)->AddRef();
  return S_OK;
}

// Checks everything before changing the model, so a refused record leaves the split as it was.
HRESULT MapPanes::Split(MapSplitRecord* record) {
  if (!record) return E_POINTER;
  if (!model_) return E_UNEXPECTED;
  if (record->kind != kMapSplitKind || !std::isfinite(record->fraction)) return E_INVALIDARG;
  // The second view is any live view but the map's Primary one.
  MapViewFace* view = find_descriptor(record->descriptor);
  if (!view || (view->space == MapViewSpace::kModel && view->name == "Primary")) return E_INVALIDARG;
  double low = kMapSplitMinimum, high = kMapSplitMaximum;
  // `low` is settled first and then bounds `high`, so low never exceeds high, as std::clamp
  // requires. With both inside the limits, a minimum of 0.6 and a maximum of 0.4 give 0.6 for
  // both, and the fraction becomes 0.6. A bound that is not finite falls back to the constant.
  if (std::isfinite(record->minimum)) low = std::clamp(record->minimum, kMapSplitMinimum, kMapSplitMaximum);
  if (std::isfinite(record->maximum)) high = std::clamp(record->maximum, low, kMapSplitMaximum);
  model_->set_split(true, std::clamp(record->fraction, low, high));
  // Splitting again with the same view only moves the fraction. Notification 25 goes out when the
  // view differs, or after Unsplit has reset second_view_ to 0.
  const bool changed = second_view_ != view->descriptor;
  second_view_ = view->descriptor;
  if (changed && model_->on_notification) {
    plat::ComPtr<IUnknown> hold(static_cast<IQuorvelFramework_MapViewInfo*>(view));
    model_->on_notification(25, hold.get());
  }
  return S_OK;
}

HRESULT MapPanes::IsSplit(SHORT* split) {
  if (!split) return E_POINTER;
  *split = 0;
  if (!model_) return E_UNEXPECTED;
  *split = model_->split() ? 1 : 0;
  return S_OK;
}

HRESULT MapPanes::Unsplit() {
  if (!model_) return E_UNEXPECTED;
  // NAN leaves the stored fraction alone, so it is still there for the next split.
  model_->set_split(false, NAN);
  second_view_ = 0;
  return S_OK;
}

HRESULT MapPanes::GetSecondView(LONG* descriptor) {
  if (!descriptor) return E_POINTER;
  *descriptor = 0;
  if (!model_) return E_UNEXPECTED;
  // Stays 0 when the map is not split, and also when it was split through set_split without a
  // Split call to name the view.
  if (model_->split()) *descriptor = second_view_;
  return S_OK;
}

// Uses model_ without a test, so callers must have checked it.
bool MapPanes::has_view(MapViewSpace space, const std::string& name) const {
  if (space == MapViewSpace::kModel) return model_->find_view(name) != nullptr;
  return second_set_views_.count(name) != 0;
}

HRESULT MapPanes::view(MapViewSpace space, BSTR name, bool create, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!model_) return E_UNEXPECTED;
  // Views are keyed by the converted name, so two names that convert to the same text share one
  // view.
  const std::string text = plat::bstr_to_cp1252(name);
  if (text.empty()) return E_INVALIDARG;
  if (!has_view(space, text)) {
    if (!create) return S_FALSE;
    // The state behind the view is made before its face. A view in the second set starts with the
    // primary view's magnification.
    if (space == MapViewSpace::kModel)
      model_->view(text);
    else
      second_set_views_[text] = model_->primary().magnification;
  }
  // The space is part of the key, so "Primary" in the second set is a different view with its own
  // descriptor. Asking again returns the same face and descriptor.
  auto key = std::make_pair(space, text);
  auto it = views_.find(key);
  if (it == views_.end()) {
    plat::ComObject<MapViewFace>* face = nullptr;
    HRESULT hr = plat::CreateObject(&face);
    if (FAILED(hr)) return hr;
    face->tree = this;
    face->space = space;
    face->name = text;
    face->descriptor = next_descriptor_++;
    // views_ keeps the creation reference until forget_model; the caller gets one of its own
    // below.
    it = views_.emplace(key, face).first;
  }
  *out = static_cast<IQuorvelFramework_MapViewInfo*>(it->second);
  (*out)->AddRef();
  return S_OK;
}

// The step is subtracted from the primary view's magnification, whichever view was asked: with the
// primary at 10, a step of 3 gives 7 and -2 gives 12, before clamping. The 64-bit sum cannot
// overflow on an extreme step.
HRESULT MapPanes::relative_magnification(const MapViewFace& view, LONG minus_k) {
  const int32_t target = ClampMagnification(static_cast<int64_t>(model_->primary().magnification) - minus_k);
  if (view.space == MapViewSpace::kSecondSet) {
    int32_t& magnification = second_set_views_[view.name];
    const bool changed = magnification != target;
    magnification = target;
    if (second_window_) second_window_->view_changed(view.name, changed);
    return S_OK;
  }
  // The primary view goes through the model, which fires ViewChanged and comes back through
  // model_view_changed. Other views are written directly and tell only their window.
  if (view.name == "Primary") return model_->change_magnification(-1, target, true);
  ViewState& v = model_->view(view.name);
  const bool changed = v.magnification != target;
  v.magnification = target;
  if (MapWindowFace* w = map_window()) w->view_changed(view.name, changed);
  return S_OK;
}

void MapPanes::model_view_changed(const std::string& view, bool magnification) {
  if (MapWindowFace* w = map_window()) w->view_changed(view, magnification);
}

// windows_ takes the creation reference; the returned pointer is borrowed.
MapWindowFace* MapPanes::add_window(const GUID& kind) {
  plat::ComObject<MapWindowFace>* w = nullptr;
  if (FAILED(plat::CreateObject(&w))) return nullptr;
  w->tree = this;
  w->kind = kind;
  windows_.push_back(w);
  // The model's own map window comes with the tree; only later windows are announced.
  if (windows_.size() > 1 && model_ && model_->on_notification) model_->on_notification(20, w->unknown());
  return w;
}

bool MapPanes::remove_window(IUnknown* window) {
  // Starts at 1 so that the primary window cannot be removed; asking for it returns false.
  for (size_t i = 1; i < windows_.size(); ++i) {
    plat::ComObject<MapWindowFace>* w = windows_[i];
    if (w->unknown() != window) continue;
    windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
    // The window has already left the list when notification 21 goes out, but the tree still holds
    // its reference, so the pointer stays valid for the listener.
    if (model_ && model_->on_notification) model_->on_notification(21, w->unknown());
    w->tree = nullptr;
    w->Release();
    return true;
  }
  return false;
}

MapViewFace* MapPanes::find_descriptor(LONG descriptor) const {
  // 0 means no view, as in second_view_. The search covers both spaces, and the result is borrowed
  // from views_.
  if (descriptor == 0) return nullptr;
  for (const auto& [key, v] : views_)
    if (v->descriptor == descriptor) return v;
  return nullptr;
}

}  // namespace host::map
