// The host's route list and its editing services.
#include <host/route_list.h>

#include <plat/com/bstr.h>
#include <plat/sys/clock.h>

namespace host {

std::vector<const RouteStop*> Route::AllStops() const {
  std::vector<const RouteStop*> all{&start};
  for (const RouteStop& s : stops) all.push_back(&s);
  all.push_back(&finish);
  return all;
}

int32_t RouteList::add(std::string name) {
  Route r;
  r.id = next_id_++;
  r.name = std::move(name);
  r.created = r.modified = plat::Time();
  routes_.push_back(std::move(r));
  if (active_ == 0) active_ = routes_.back().id;
  return routes_.back().id;
}

Route* RouteList::find(int32_t id) {
  for (Route& r : routes_)
    if (r.id == id) return &r;
  return nullptr;
}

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
  r->start.x = static_cast<uint32_t>(x);
  r->start.y = static_cast<uint32_t>(y);
  r->calculated = false;
  r->modified = plat::Time();
  return Note(call, S_OK);
}

HRESULT RouteService::SetFinish(LONG routeId, LONG x, LONG y) {
  Route* r = list_.find(routeId);
  std::string call = "SetFinish(" + std::to_string(routeId) + ", " + std::to_string(x) + ", " + std::to_string(y) + ")";
  if (!r) return Note(call, E_INVALIDARG);
  r->finish.x = static_cast<uint32_t>(x);
  r->finish.y = static_cast<uint32_t>(y);
  r->calculated = false;
  r->modified = plat::Time();
  return Note(call, S_OK);
}

HRESULT RouteService::NameStart(LONG routeId, BSTR name) {
  Route* r = list_.find(routeId);
  std::string text = plat::bstr_to_cp1252(name);
  if (r) r->start.name = text;
  return Note("NameStart(" + std::to_string(routeId) + ", " + text + ")", r ? S_OK : E_INVALIDARG);
}

HRESULT RouteService::NameFinish(LONG routeId, BSTR name) {
  Route* r = list_.find(routeId);
  std::string text = plat::bstr_to_cp1252(name);
  if (r) r->finish.name = text;
  return Note("NameFinish(" + std::to_string(routeId) + ", " + text + ")", r ? S_OK : E_INVALIDARG);
}

HRESULT RouteService::InsertStop(LONG routeId, LONG a, LONG position, LONG x, LONG y, LONG kind, BSTR name, LONG b) {
  Route* r = list_.find(routeId);
  std::string text = plat::bstr_to_cp1252(name);
  std::string call = "InsertStop(" + std::to_string(routeId) + ", " + std::to_string(a) + ", " + std::to_string(position) +
                     ", " + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(kind) + ", " + text +
                     ", " + std::to_string(b) + ")";
  if (!r || (kind != 1 && kind != 2)) return Note(call, E_INVALIDARG);
  RouteStop stop;
  stop.kind = kind;
  stop.x = static_cast<uint32_t>(x);
  stop.y = static_cast<uint32_t>(y);
  stop.name = text;
  if (position < 0 || static_cast<size_t>(position) >= r->stops.size())
    r->stops.push_back(std::move(stop));
  else
    r->stops.insert(r->stops.begin() + position, std::move(stop));
  r->calculated = false;
  r->modified = plat::Time();
  return Note(call, S_OK);
}

HRESULT RouteService::SetSelection(LONG selection) {
  list_.set_selection(selection);
  return Note("SetSelection(" + std::to_string(selection) + ")", S_OK);
}

HRESULT RouteService::GetSelection(LONG* selection) {
  if (!selection) return E_POINTER;
  *selection = list_.selection();
  return Note("GetSelection() -> " + std::to_string(*selection), S_OK);
}

HRESULT RouteService::Apply() {
  list_.apply();
  return Note("Apply()", S_OK);
}

}  // namespace host
