// The host's active route on its map.
#include <host/route_map.h>

namespace host {

// Copies the active route's id, name and shape into the map's route line, or clears that line
// unless the route is calculated, displayed and has points.
void ShowActiveRoute(RouteList& routes, map::MapModel& map) {
  const Route* r = routes.find(routes.active());
  if (!r || !r->calculated || !r->displayed || r->shape.empty()) {
    map.clear_route_line();
    return;
  }
  map::RouteLine line;
  line.route = r->id;
  line.name = r->name;
  line.shape.reserve(r->shape.size());
  for (const auto& [x, y] : r->shape) line.shape.push_back({x, y});
  map.set_route_line(std::move(line));
}

}  // namespace host
