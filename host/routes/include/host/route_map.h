// The host's active route on its map: while the active route is calculated, displayed and has shape
// points, the map draws it as its route line (map_model.h: one object of type 0x110F0420 along the
// shape, named after the route); otherwise the map shows no route line. The host calls it after every
// change of its route list (RouteList::on_redraw), so the line appears when a route becomes calculated
// and active and goes when the route is deleted, loses its calculation, is hidden or is no longer active.
#pragma once

#include <host/map/map_model.h>
#include <host/route_list.h>

namespace host {

void ShowActiveRoute(RouteList& routes, map::MapModel& map);

}  // namespace host
