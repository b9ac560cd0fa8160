// The user's side of the map's objects: selecting and deleting MapTags, and the hit test.
#include <host/map/map_model.h>

#include "map_faces.h"

#include <cmath>
#include <set>

namespace host::map {

// An object container can be picked while at least one tag layer that is both on the map and shown
// lists it in shows. Hiding the last such layer therefore blocks selecting and deleting its
// objects.
bool MapModel::selectable(int32_t container) const {
  for (const auto& [n, c] : containers_) {
    if (!c.is_tag_layer() || !c.on_map || !c.shown) continue;
    for (int32_t s : c.shows)
      if (s == container) return true;
  }
  return false;
}

void MapModel::fire_annotations_changed(int32_t number, LONG change) {
  Container* c = container(number);
  if (!c) return;
  // This reference and the one to the component below are held while the sinks run, since a sink
  // may do anything to the model.
  plat::ComPtr<IUnknown> hold(reinterpret_cast<IUnknown*>(c->word));
  log_message("event AnnotationsChanged(" + name(number) + ", " + std::to_string(change) + ")", S_OK);
  plat::ComPtr<IUnknown> component(annotation_component_);
  static_cast<AnnotationComponent*>(static_cast<IQuorvelFramework_ComponentSink*>(component.get()))
      ->annotation_events.fire<IQuorvelFramework_AnnotationSink>(
          [&](IQuorvelFramework_AnnotationSink* s) { return s->AnnotationsChanged(hold.get(), change); });
}

// Answers the number of objects changed, 0 or 1. Asking for the state an object already has fires
// no event.
int32_t MapModel::user_select(int32_t container_number, uint32_t id1, uint32_t id2, bool selected) {
  Container* c = container(container_number);
  if (!c || !selectable(container_number)) return 0;
  MapObject* o = c->object(id1, id2);
  if (!o || o->selected == selected) return 0;
  o->selected = selected;
  fire_annotations_changed(container_number, 2);
  return 1;
}

// Replaces the selection within selectable containers: an object outside the rectangle, or without
// a place, loses its flag. Edges count as inside, so x = 20 matches x1 = 10, x2 = 20. The result
// counts flags flipped either way.
int32_t MapModel::user_select_rect(const lumera::PackedRect& rect) {
  int32_t changed = 0;
  std::vector<int32_t> touched;
  for (auto& [n, c] : containers_) {
    if (!selectable(n)) continue;
    bool any = false;
    for (MapObject& o : c.objects) {
      const auto p = o.place();
      const bool inside = p && p->x >= rect.x1 && p->x <= rect.x2 && p->y >= rect.y1 && p->y <= rect.y2;
      if (o.selected != inside) {
        o.selected = inside;
        ++changed;
        any = true;
      }
    }
    if (any) touched.push_back(n);
  }
  // Events wait until the loop over containers_ is done, because a sink that adds or removes
  // containers would upset the iteration. Each number is looked up again when it fires.
  for (int32_t n : touched) fire_annotations_changed(n, 2);
  return changed;
}

int32_t MapModel::user_delete_selection() {
  int32_t deleted = 0;
  std::vector<int32_t> touched;
  for (auto& [n, c] : containers_) {
    if (!selectable(n)) continue;
    const size_t before = c.objects.size();
    std::erase_if(c.objects, [](const MapObject& o) { return o.selected; });
    if (c.objects.size() != before) {
      deleted += static_cast<int32_t>(before - c.objects.size());
      touched.push_back(n);
    }
  }
  for (int32_t n : touched) fire_annotations_changed(n, 1);
  return deleted;
}

// Distances are measured in pixels after projection: an object drawn at (103, 104) is exactly 5
// from a click at (100, 100), so radius 5 takes it. The route line comes last and uses its own
// tolerance, not radius.
std::vector<MapHit> MapModel::hit_test(double px, double py, double radius) const {
  std::vector<MapHit> hits;
  const ViewState& v = primary();
  for (int32_t n : visible_containers()) {
    const Container& c = containers_.at(n);
    for (const MapObject& o : c.objects) {
      const auto p = o.place();
      if (!p) continue;
      double ox = 0, oy = 0;
      PackedToPixel(v, p->x, p->y, &ox, &oy);
      if (std::hypot(ox - px, oy - py) <= radius)
        hits.push_back({n, 0, o.serial, o.feature() ? o.feature() : o.type()});
    }
  }
  if (route_line_hit(px, py)) hits.push_back({0, 0, static_cast<uint32_t>(route_line_->route), kRouteLineType});
  return hits;
}

bool MapModel::route_line_hit(double px, double py) const {
  if (!route_line_ || route_line_->shape.empty()) return false;
  const ViewState& v = primary();
  const std::vector<lumera::PackedPoint>& shape = route_line_->shape;
  double ax = 0, ay = 0;
  PackedToPixel(v, shape[0].x, shape[0].y, &ax, &ay);
  // A one-point shape has no segment for the loop below, so it is tested as a segment of zero
  // length.
  if (shape.size() == 1) return PixelSegmentDistance(px, py, ax, ay, ax, ay) <= kRouteLineHitPixels;
  for (size_t i = 1; i < shape.size(); ++i) {
    double bx = 0, by = 0;
    PackedToPixel(v, shape[i].x, shape[i].y, &bx, &by);
    if (PixelSegmentDistance(px, py, ax, ay, bx, by) <= kRouteLineHitPixels) return true;
    ax = bx;
    ay = by;
  }
  return false;
}

}  // namespace host::map
