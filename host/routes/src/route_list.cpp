// The host's route list and its editing services.
#include <host/route_list.h>

#include <plat/com/bstr.h>
#include <plat/sys/clock.h>

#include <algorithm>

namespace host {

// The pointers lead into this Route, so they hold only until its stops change or the route itself
// moves. There are at least two entries, since start and finish are listed even when unset.
std::vector<const RouteStop*> Route::AllStops() const {
  std::vector<const RouteStop*> all{&start};
  for (const RouteStop& s : stops) all.push_back(&s);
  all.push_back(&finish);
  return all;
}

// Appending may move the stored routes, so a Route pointer from an earlier find must not be used
// afterwards. The id is copied before set_active because its hooks may edit the list. No
// on_changed is fired for a new route.
int32_t RouteList::add(std::string name) {
  Route r;
  r.id = next_id_++;
  r.name = std::move(name);
  r.created = r.modified = plat::Time();
  routes_.push_back(std::move(r));
  const int32_t id = routes_.back().id;
  if (active_ == 0) set_active(id);
  return id;
}

// The new id is stored before the hooks run, so they already read it from active(), and a hook
// that sets the same id again returns at once. The id is not looked up in the list.
void RouteList::set_active(int32_t id) {
  if (id == active_) return;
  active_ = id;
  if (on_redraw) on_redraw();
  if (on_active_changed) on_active_changed(id);
}

bool RouteList::rename(int32_t id, std::string name) {
  Route* r = find(id);
  if (!r) return false;
  r->name = std::move(name);
  r->modified = plat::Time();
  changed(id, kRouteRenamed);
  return true;
}

// The route is gone before any hook runs, so a find from within one answers null. With routes 1, 2
// and 3 and 1 active, remove(1) fires redraw, on_changed(0, 1, 0), then redraw and
// on_active_changed(2) through set_active. If a hook has already made another route active, that
// choice stays.
bool RouteList::remove(int32_t id) {
  auto it = std::find_if(routes_.begin(), routes_.end(), [&](const Route& r) { return r.id == id; });
  if (it == routes_.end()) return false;
  routes_.erase(it);
  if (on_redraw) on_redraw();
  if (on_changed) on_changed(0, id, 0);
  if (active_ == id) set_active(routes_.empty() ? 0 : routes_.front().id);
  return true;
}

void RouteList::changed(int32_t id, int32_t bits) {
  if (!find(id)) return;
  if (on_redraw) on_redraw();
  if (on_changed) on_changed(1, id, bits);
}

bool RouteList::set_displayed(int32_t id, bool displayed) {
  Route* r = find(id);
  if (!r) return false;
  r->displayed = displayed;
  if (on_redraw) on_redraw();
  return true;
}

// The pointer leads into the vector and holds only until a route is added or removed.
Route* RouteList::find(int32_t id) {
  for (Route& r : routes_)
    if (r.id == id) return &r;
  return nullptr;
}

// Hands hr back unchanged so that a slot can log its call and return in one statement; refused
// calls are logged this way too.
HRESULT RouteService::Note(std::string call, HRESULT hr) {
  log_.push_back(std::move(call));
  return hr;
}

HRESULT RouteService::GetCurrentRouteId(LONG* routeId) {
  if (!routeId) return E_POINTER;
  *routeId = list_.active();
  return Note("GetCurrentRouteId() -> " + std::to_string(*routeId), S_OK);
}

HRESULT RouteService::SetStart(LONG routeId, LONG x, LONG y) {
  Route* r = list_.find(routeId);
  std::string call = "SetStart(" + std::to_string(routeId) + ", " + std::to_string(x) + ", " + std::to_string(y) + ")";
  if (!r) return Note(call, E_INVALIDARG);
  // Taken before the flag is cleared, because Edited needs it to tell whether a calculation was
  // dropped.
  const bool was = r->calculated;
  // The cast brings back the unsigned packed coordinate: -2081883065 becomes 2213084231, while the
  // log shows the signed number.
  r->start.x = static_cast<uint32_t>(x);
  r->start.y = static_cast<uint32_t>(y);
  // Only the flag is cleared here; the old shape and result remain stored, so they mean something
  // only while calculated is true.
  r->calculated = false;
  r->modified = plat::Time();
  // Logged before Edited, so the edit stands in the log ahead of any calls its sinks make in
  // response.
  Note(call, S_OK);
  Edited(*r, was);
  return S_OK;
}

HRESULT RouteService::SetFinish(LONG routeId, LONG x, LONG y) {
  Route* r = list_.find(routeId);
  std::string call = "SetFinish(" + std::to_string(routeId) + ", " + std::to_string(x) + ", " + std::to_string(y) + ")";
  if (!r) return Note(call, E_INVALIDARG);
  const bool was = r->calculated;
  r->finish.x = static_cast<uint32_t>(x);
  r->finish.y = static_cast<uint32_t>(y);
  r->calculated = false;
  r->modified = plat::Time();
  Note(call, S_OK);
  // The outcome of a recalculation after the edit is not passed on: the caller gets S_OK for the
  // edit even when no route is found.
  Edited(*r, was);
  return S_OK;
}

HRESULT RouteService::NameStart(LONG routeId, BSTR name) {
  Route* r = list_.find(routeId);
  std::string text = plat::bstr_to_cp1252(name);
  if (r) r->start.name = text;
  // The answer is fixed before the change is told, since a sink may edit the list and leave r
  // dangling.
  const HRESULT hr = Note("NameStart(" + std::to_string(routeId) + ", " + text + ")", r ? S_OK : E_INVALIDARG);
  if (r) list_.changed(r->id, kRouteStopsChanged);  // a stop's name: the calculation stays
  return hr;
}

HRESULT RouteService::NameFinish(LONG routeId, BSTR name) {
  Route* r = list_.find(routeId);
  std::string text = plat::bstr_to_cp1252(name);
  if (r) r->finish.name = text;
  const HRESULT hr = Note("NameFinish(" + std::to_string(routeId) + ", " + text + ")", r ? S_OK : E_INVALIDARG);
  if (r) list_.changed(r->id, kRouteStopsChanged);  // a stop's name: the calculation stays
  return hr;
}

// The arguments a and b are only logged and have no effect on the stop.
HRESULT RouteService::InsertStop(LONG routeId, LONG a, LONG position, LONG x, LONG y, LONG kind, BSTR name, LONG b) {
  Route* r = list_.find(routeId);
  std::string text = plat::bstr_to_cp1252(name);
  std::string call = "InsertStop(" + std::to_string(routeId) + ", " + std::to_string(a) + ", " + std::to_string(position) +
                     ", " + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(kind) + ", " + text +
                     ", " + std::to_string(b) + ")";
  // Kind 0 is refused because start and finish are fields of their own and not part of stops.
  if (!r || (kind != 1 && kind != 2)) return Note(call, E_INVALIDARG);
  const bool was = r->calculated;
  RouteStop stop;
  stop.kind = kind;
  stop.x = static_cast<uint32_t>(x);
  stop.y = static_cast<uint32_t>(y);
  stop.name = text;
  // The position counts only the stops between start and finish. With two of them, 0 inserts right
  // after the start, 1 between the two, and -1, 2 or more appends.
  if (position < 0 || static_cast<size_t>(position) >= r->stops.size())
    r->stops.push_back(std::move(stop));
  else
    r->stops.insert(r->stops.begin() + position, std::move(stop));
  r->calculated = false;
  r->modified = plat::Time();
  Note(call, S_OK);
  Edited(*r, was);
  return S_OK;
}

// A sink that hears a change may edit the list (a route added or deleted moves the others), so the route
// is looked up again by its id after each firing.
void RouteService::Edited(Route& r, bool wasCalculated) {
  const int32_t id = r.id;
  // An edit of a calculated route tells 0x2 | 0x8 = 0xA, an edit of an uncalculated one just 0x2.
  list_.changed(id, kRouteStopsChanged | (wasCalculated ? kRouteCalculation : 0));
  Route* again = list_.find(id);
  if (again && recalculate_after_edit_ != 0) Calculate(*again);
}

// Tells 0x8 when the route had a calculation before or has one now. S_FALSE counts as success, so
// a calculated route that no longer finds a way is told as well, while an uncalculated one that
// finds none stays silent.
HRESULT RouteService::Calculate(Route& r) {
  const int32_t id = r.id;
  const bool was = r.calculated;
  const HRESULT hr = calculate ? calculate(r) : E_FAIL;
  // Looked up by id again because the calculate callback may have changed the list.
  const Route* after = list_.find(id);
  if (SUCCEEDED(hr) && after && (was || after->calculated)) list_.changed(id, kRouteCalculation);
  return hr;
}

HRESULT RouteService::RecalculateRoute(LONG routeId) {
  Route* r = list_.find(routeId);
  const std::string call = "RecalculateRoute(" + std::to_string(routeId) + ")";
  if (!r) return Note(call, E_INVALIDARG);
  // Calculate runs before Note is entered, so this entry follows whatever the calculation's sinks
  // logged, unlike in the edit slots.
  return Note(call, Calculate(*r));
}

HRESULT RouteService::HasEditSetting(LONG setting, LONG* exists) {
  if (!exists) return E_POINTER;
  *exists = setting == 1 ? 1 : 0;
  return Note("HasEditSetting(" + std::to_string(setting) + ") -> " + std::to_string(*exists), S_OK);
}

HRESULT RouteService::SetEditSetting(LONG setting, LONG value) {
  const std::string call = "SetEditSetting(" + std::to_string(setting) + ", " + std::to_string(value) + ")";
  if (setting != 1) return Note(call, E_INVALIDARG);
  // Any non-zero value turns recalculation on and is kept as given; nothing is recalculated until
  // the next edit.
  recalculate_after_edit_ = value;
  return Note(call, S_OK);
}

HRESULT RouteService::GetEditSetting(LONG setting, LONG* value) {
  if (!value) return E_POINTER;
  *value = 0;
  // The value is already 0 here, so an unknown setting gives the caller 0 along with E_INVALIDARG.
  const std::string call = "GetEditSetting(" + std::to_string(setting) + ")";
  if (setting != 1) return Note(call, E_INVALIDARG);
  *value = recalculate_after_edit_;
  return Note(call + " -> " + std::to_string(*value), S_OK);
}

HRESULT RouteService::IsRouteCalculated(LONG routeId, LONG* calculated) {
  if (!calculated) return E_POINTER;
  *calculated = 0;
  const Route* r = list_.find(routeId);
  const std::string call = "IsRouteCalculated(" + std::to_string(routeId) + ")";
  if (!r) return Note(call, E_INVALIDARG);
  *calculated = r->calculated ? 1 : 0;
  // The answer is added to the log text only on success; a refused call is logged without an
  // arrow.
  return Note(call + " -> " + std::to_string(*calculated), S_OK);
}

HRESULT RouteService::SetSelection(LONG selection) {
  // Stored as given, without a check against the routes.
  list_.set_selection(selection);
  return Note("SetSelection(" + std::to_string(selection) + ")", S_OK);
}

HRESULT RouteService::GetSelection(LONG* selection) {
  if (!selection) return E_POINTER;
  *selection = list_.selection();
  return Note("GetSelection() -> " + std::to_string(*selection), S_OK);
}

HRESULT RouteService::Apply() {
  // Only raises the applied counter; no route changes and no hook fires.
  list_.apply();
  return Note("Apply()", S_OK);
}

// ---- Routes: reading the list ----

HRESULT RouteService::GetActiveRouteId(LONG* routeId) {
  if (!routeId) return E_POINTER;
  *routeId = list_.active();
  // Reads go to reads_ and not to log_, so polling the list does not mix with the logged edits.
  reads_.push_back("GetActiveRouteId() -> " + std::to_string(*routeId));
  return S_OK;
}

HRESULT RouteService::GetShapeCount(LONG routeId, LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  const Route* r = list_.find(routeId);
  // An unknown route leaves the count 0 and is not noted in reads_; a known route without a shape
  // answers 0 with S_OK.
  if (!r) return E_INVALIDARG;
  *count = static_cast<LONG>(r->shape.size());
  reads_.push_back("GetShapeCount(" + std::to_string(routeId) + ") -> " + std::to_string(*count));
  return S_OK;
}

HRESULT RouteService::GetShapePoint(LONG routeId, LONG index, QvMapPoint* point) {
  if (!point) return E_POINTER;
  const Route* r = list_.find(routeId);
  // The negative test comes before the cast, which would turn -1 into a huge index. With 96
  // points, 0 to 95 are valid; on failure the point is left untouched.
  if (!r || index < 0 || static_cast<size_t>(index) >= r->shape.size()) return E_INVALIDARG;
  *point = {r->shape[static_cast<size_t>(index)].first, r->shape[static_cast<size_t>(index)].second};
  return S_OK;
}

HRESULT RouteService::GetRouteName(LONG routeId, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  // A route with an empty name still yields an allocated zero-length BSTR. By COM rules the caller
  // frees the string.
  const Route* r = list_.find(routeId);
  if (!r) return E_INVALIDARG;
  *name = r->name.empty() ? SysAllocStringLen(nullptr, 0) : plat::bstr_from_cp1252(r->name);
  reads_.push_back("GetRouteName(" + std::to_string(routeId) + ")");
  return S_OK;
}

HRESULT RouteService::IsCalculated(LONG routeId, SHORT* calculated) {
  if (!calculated) return E_POINTER;
  *calculated = 0;
  // Gives the same answer as IsRouteCalculated, but as a SHORT and noted in reads_ only when the
  // route exists.
  const Route* r = list_.find(routeId);
  if (!r) return E_INVALIDARG;
  *calculated = r->calculated ? 1 : 0;
  reads_.push_back("IsCalculated(" + std::to_string(routeId) + ") -> " + std::to_string(*calculated));
  return S_OK;
}

}  // namespace host
