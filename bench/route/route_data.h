// What the routing bench and its one-route program share: an engine over a dataset folder (network,
// speed table and host roads loaded once), a route's length and travel time read from its steps, and
// the query pairs file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <kelvarn/route_engine.h>
#include <roaddata/fake_road_driver.h>

namespace routebench {

// Travel seconds of `metres` at the speed table's speed for the road type; the same figure the
// engine's step times truncate, kept exact here so that route and optimum compare without rounding.
inline double TravelSeconds(const kelvarn::SpeedTable& speeds, uint32_t roadType, uint64_t metres) {
  uint32_t speed = speeds.RowForType(roadType).speed;
  return speed == 0 ? 0.0 : static_cast<double>(metres) * 3600.0 / (static_cast<double>(speed) * 1609.0);
}

// The engine over a dataset folder (connectivity/, routing/Speed.tbl, roads/HostRoads.qrd) with the
// engine's default search values. One step per link (the merge of same-named steps off), so that a
// route's time is summed per road type; the merge changes no search.
struct EngineOverData {
  kelvarn::CRouteEngine engine;
  roaddata::FakeRoadDriver driver;

  bool Open(const std::string& dir, std::string* error) {
    if (!engine.OpenNetwork(dir + "/connectivity")) {
      *error = dir + "/connectivity: " + engine.state().network().LastError();
      return false;
    }
    if (!engine.LoadSpeedTable(dir + "/routing/Speed.tbl")) {
      *error = dir + "/routing/Speed.tbl: cannot be read";
      return false;
    }
    if (!driver.Load(dir + "/roads/HostRoads.qrd", error)) return false;
    engine.state().AddDriver(&driver);
    engine.state().values().searchFlag2 = false;
    return true;
  }

  // Metres and travel seconds of a leg's steps.
  void Measure(const std::vector<kelvarn::RouteStep>& steps, uint64_t* metres, double* seconds) const {
    for (const kelvarn::RouteStep& s : steps) {
      *metres += s.length;
      *seconds += TravelSeconds(engine.state().speeds(), s.roadType, s.length);
    }
  }
  void MeasureRoute(uint64_t* metres, double* seconds) const {
    *metres = 0;
    *seconds = 0;
    for (const kelvarn::RouteLeg& leg : engine.Legs()) Measure(leg.steps, metres, seconds);
  }
};

// A query: two stops (packed points) and its kind ('s' short leg, 'l' long leg).
struct Query {
  geoPoint a{}, b{};
  char kind = 's';
};

inline bool WriteQueries(const std::string& path, const std::vector<Query>& queries) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return false;
  for (const Query& q : queries) std::fprintf(f, "%u %u %u %u %c\n", q.a.x, q.a.y, q.b.x, q.b.y, q.kind);
  return std::fclose(f) == 0;
}

inline std::vector<Query> ReadQueries(const std::string& path) {
  std::vector<Query> out;
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return out;
  Query q;
  while (std::fscanf(f, "%u %u %u %u %c", &q.a.x, &q.a.y, &q.b.x, &q.b.y, &q.kind) == 5) out.push_back(q);
  std::fclose(f);
  return out;
}

}  // namespace routebench
