// The host's active calculated route on its map: one route line of type 0x110F0420 along the route's
// shape, named after the route, there while the route is active, calculated and displayed; the hit test
// and the map's context menu report it within 5 pixels of the line.
#include <host/framework.h>
#include <host/map/map_model.h>
#include <host/menu/map_context_menu.h>
#include <host/route_list.h>
#include <plat/com/bstr.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

host::HostConfig RouteMapConfig() {
  host::HostConfig config;
  config.annotation_component = false;
  config.events_component = true;
  return config;
}

// A calculated route across the primary view's centre, west to east (800 x 600 pixels: along y = 300).
int32_t AddCalculatedRoute(host::Host& h, const std::string& name) {
  host::RouteList& routes = h.routes().list();
  const int32_t id = routes.add(name);
  const host::map::ViewState& v = h.map().primary();
  host::Route* r = routes.find(id);
  r->shape = {{v.x - 0x100000u, v.y}, {v.x, v.y}, {v.x + 0x100000u, v.y}};
  r->calculated = true;
  routes.changed(id, host::kRouteCalculation);
  return id;
}

TEST(RouteMap, TheLineFollowsTheActiveCalculatedRoute) {
  host::Host h(RouteMapConfig());
  host::RouteList& routes = h.routes().list();
  host::map::MapModel& map = h.map();
  const int32_t trip = routes.add("Trip");
  EXPECT_EQ(trip, 1) << "route ids count from 1";
  const host::map::ViewState& v = map.primary();
  routes.find(trip)->shape = {{v.x - 0x100000u, v.y}, {v.x + 0x100000u, v.y}};
  routes.changed(trip, host::kRouteStopsChanged);
  EXPECT_FALSE(map.route_line()) << "not calculated";
  const int32_t other = routes.add("Other");  // not active
  // Each step changes the list as a user or the route editor would; the line is there or not after it.
  const struct {
    const char* what;
    std::function<void()> step;
    std::optional<std::string> name;  // the line's name; none: no line
  } steps[] = {
      {"calculated", [&] { routes.find(trip)->calculated = true; routes.changed(trip, host::kRouteCalculation); },
       "Trip"},
      {"renamed", [&] { routes.rename(trip, "To the lake"); }, "To the lake"},
      {"hidden", [&] { routes.set_displayed(trip, false); }, std::nullopt},
      {"shown", [&] { routes.set_displayed(trip, true); }, "To the lake"},
      {"another route active", [&] { routes.set_active(other); }, std::nullopt},
      {"active again", [&] { routes.set_active(trip); }, "To the lake"},
      {"a stop edited", [&] { h.routes().SetStart(trip, 1, 2); }, std::nullopt},
      {"calculated again", [&] { routes.find(trip)->calculated = true; routes.changed(trip, host::kRouteCalculation); },
       "To the lake"},
      {"deleted", [&] { routes.remove(trip); }, std::nullopt},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.step();
    ASSERT_EQ(map.route_line().has_value(), s.name.has_value());
    if (!s.name) continue;
    EXPECT_EQ(map.route_line()->route, trip);
    EXPECT_EQ(map.route_line()->name, *s.name);
    const host::Route* r = routes.find(trip);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(map.route_line()->shape.size(), r->shape.size());
    for (size_t i = 0; i < r->shape.size(); ++i) {
      EXPECT_EQ(map.route_line()->shape[i].x, r->shape[i].first);
      EXPECT_EQ(map.route_line()->shape[i].y, r->shape[i].second);
    }
  }
  // The route left after the deletion is active, but not calculated.
  EXPECT_EQ(routes.active(), other);
  EXPECT_FALSE(map.route_line());
}

TEST(RouteMap, AClickWithinFivePixelsOfTheLineHitsIt) {
  host::Host h(RouteMapConfig());
  const int32_t id = AddCalculatedRoute(h, "Trip");
  host::map::MapModel& map = h.map();
  ASSERT_TRUE(map.route_line());
  double endX = 0, endY = 0;  // the line's east end
  host::map::PackedToPixel(map.primary(), map.route_line()->shape.back().x, map.route_line()->shape.back().y, &endX,
                           &endY);
  ASSERT_NEAR(endY, 300.0, 1e-9);
  const struct {
    double px, py;  // the click
    bool hit;
  } clicks[] = {
      {400, 300, true},     // on the line
      {endX - 10, 304.9, true},   // 4.9 pixels beside it
      {endX - 10, 305.1, false},  // 5.1 pixels
      {400, 295.1, true},   // above a shape point
      {400, 294.9, false},
      {endX + 4.9, 300, true},  // beyond the last point
      {endX + 5.1, 300, false},
  };
  host::menu::MapContextMenu menu(h);
  for (const auto& c : clicks) {
    SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
    const std::vector<host::map::MapHit> hits = map.hit_test(c.px, c.py);
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    ASSERT_TRUE(menu.open(c.px, c.py));
    ASSERT_EQ(menu.objects().size(), c.hit ? 1u : 0u);
    if (!c.hit) continue;
    EXPECT_EQ(hits[0].container, 0);
    EXPECT_EQ(hits[0].id1, 0u);
    EXPECT_EQ(hits[0].id2, static_cast<uint32_t>(id));
    EXPECT_EQ(hits[0].type_code, 0x110F0420u);
    plat::ComPtr<IQuorvelFramework_MapHitObject> object;
    ASSERT_EQ(menu.objects()[0]->QueryInterface(IID_IQuorvelFramework_MapHitObject, object.put_void()), S_OK);
    LONG type = 0, id1 = -1, id2 = -1;
    ASSERT_EQ(object->GetTypeCode(&type), S_OK);
    ASSERT_EQ(object->GetObjectId(&id1, &id2), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(type), 0x110F0420u);
    EXPECT_EQ(id1, 0);
    EXPECT_EQ(id2, id);
  }
  // The route's name for the components (IQuorvelFramework_Routes slot 6) is the line's.
  BSTR name = nullptr;
  ASSERT_EQ(h.routes().GetRouteName(id, &name), S_OK);
  EXPECT_EQ(plat::bstr_to_cp1252(name), map.route_line()->name);
  SysFreeString(name);
}

}  // namespace
