// Routing over the OSM imports: an engine over an import folder, the exact baseline over the whole
// extract, and a fixed set of pseudo-random stop pairs at connectivity-node positions of the largest
// connected component.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <queue>
#include <string>
#include <vector>

#include <kelvarn/geometry.h>
#include <kelvarn/route_engine.h>
#include <roaddata/fake_road_driver.h>

#include "../exact_baseline.h"

namespace kelvarn::testing {

struct ImportRouting {
  std::filesystem::path dir;
  CRouteEngine engine;
  roaddata::FakeRoadDriver driver;
  std::unique_ptr<CRetrievedNetwork> whole;  // every road of the extract, for the baseline

  // Opens the import; false (the test skips) when the fixture made nothing.
  bool Open(const std::string& area, std::string* why) {
    dir = std::filesystem::path(QVNET_FIXTURES) / ("import_" + area);
    if (!std::filesystem::exists(dir / "manifest.txt")) {
      *why = "no import of " + area + " at " + dir.string() + " (is ../shared/data/osm present?)";
      return false;
    }
    EXPECT_TRUE(engine.OpenNetwork((dir / "connectivity").string()));
    EXPECT_TRUE(engine.state().speeds().LoadSpeedTableFile((dir / "routing" / "Speed.tbl").string()));
    std::string error;
    EXPECT_TRUE(driver.Load((dir / "roads" / "HostRoads.qrd").string(), &error)) << error;
    engine.state().AddDriver(&driver);
    engine.state().values().connectivitySearch = false;  // every leg takes the short-leg search
    engine.state().values().limitB2 = 0;                 // no name-change cost: costs are metres in mode 0
    whole = std::make_unique<CRetrievedNetwork>(&engine.state());
    uint32_t st = 0;
    whole->PrepareNetwork(geoPoint{0x26000000u, 0x40000000u}, geoPoint{0xD9FFFFFFu, 0xC0000000u}, &st);
    EXPECT_EQ(st, 0u);
    return true;
  }

  // Connectivity-node positions whose roads lie in the largest (undirected) component of the roads.
  std::vector<geoPoint> LargestComponentNodes() {
    CLinkNetwork& net = *whole;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> ids;
    auto id = [&](const geoPoint& p) { return ids.emplace(std::make_pair(p.x, p.y), uint32_t(ids.size())).first->second; };
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t i = 0; i < net.LinkCount(); ++i) edges.push_back({id(net.Link(i)->a), id(net.Link(i)->b)});
    std::vector<uint32_t> parent(ids.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](uint32_t x) {
      while (parent[x] != x) x = parent[x] = parent[parent[x]];
      return x;
    };
    for (auto [a, b] : edges) parent[find(a)] = find(b);
    std::map<uint32_t, uint32_t> size;
    for (uint32_t i = 0; i < parent.size(); ++i) ++size[find(i)];
    uint32_t biggest = std::max_element(size.begin(), size.end(), [](auto& l, auto& r) { return l.second < r.second; })->first;
    std::vector<geoPoint> out;
    CRoadNetwork& store = engine.state().network();
    for (int t = 0; t < store.TileCount(); ++t) {
      std::vector<NodeRecord> nodes;
      if (!store.LoadTileNodes(t, &nodes)) continue;
      for (const NodeRecord& n : nodes) {
        auto it = ids.find({n.x, n.y});
        if (it != ids.end() && find(it->second) == biggest) out.push_back(n.point());
      }
    }
    return out;
  }

  // A fixed set of pseudo-random pairs of those positions, 300 m to 30 km apart.
  std::vector<std::pair<geoPoint, geoPoint>> Pairs(size_t count, uint64_t seed) {
    std::vector<geoPoint> nodes = LargestComponentNodes();
    std::vector<std::pair<geoPoint, geoPoint>> out;
    if (nodes.size() < 2) return out;
    for (int tries = 0; out.size() < count && tries < 100000; ++tries) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      geoPoint a = nodes[(seed >> 33) % nodes.size()];
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      geoPoint b = nodes[(seed >> 33) % nodes.size()];
      uint32_t d = PointDistance(a, b);
      if (d >= 300 && d <= 30000) out.push_back({a, b});
    }
    return out;
  }

  // The route between two stops in a mode (0 shortest); false with the status when there is none.
  bool Route(const geoPoint& a, const geoPoint& b, int16_t mode = 0) {
    engine.ClearStops();
    engine.AddStop(a.x, a.y);
    engine.AddStop(b.x, b.y);
    return engine.CalculateRoute(mode);
  }
};

// Points of the host roads of classes 1 to 5 (every vertex of their links), in link order.
inline std::vector<geoPoint> MainRoadPoints(CLinkNetwork& net) {
  std::vector<geoPoint> out;
  for (uint32_t i = 0; i < net.LinkCount(); ++i) {
    const NetLink& l = *net.Link(i);
    uint8_t cls = l.classByte & 0x0F;
    if (cls < 1 || cls > 5) continue;
    for (uint32_t k = 0; k < l.PointCount(); ++k) out.push_back(l.Point(k));
  }
  return out;
}

}  // namespace kelvarn::testing
