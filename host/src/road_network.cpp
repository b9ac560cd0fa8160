#include "road_network.h"

#include <cstdio>
#include <fstream>

#include <memory>

#include <kelvarn/geometry.h>
#include <kelvarn/network_access.h>
#include <kelvarn/route_engine.h>
#include <kelvarn/route_state.h>
#include <lumera/packed_points.h>
#include <roaddata/fake_road_driver.h>

namespace host {

namespace {

// The first "point.NAME = X,Y" line of the region's manifest.
bool FirstNamedPoint(const std::string& manifest, std::string* name, geoPoint* p) {
  std::ifstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("point.", 0) != 0) continue;
    size_t eq = line.find(" = ");
    unsigned x = 0, y = 0;
    if (eq == std::string::npos || std::sscanf(line.c_str() + eq + 3, "%u,%u", &x, &y) != 2) return false;
    *name = line.substr(6, eq - 6);
    *p = {x, y};
    return true;
  }
  return false;
}

// The "point.NAME = X,Y" line of the region's manifest.
bool NamedPoint(const std::string& manifest, const std::string& name, geoPoint* p) {
  std::ifstream in(manifest);
  std::string line, key = "point." + name + " = ";
  while (std::getline(in, line)) {
    unsigned x = 0, y = 0;
    if (line.rfind(key, 0) == 0 && std::sscanf(line.c_str() + key.size(), "%u,%u", &x, &y) == 2) {
      *p = {x, y};
      return true;
    }
  }
  return false;
}

}  // namespace

bool demo_road_network(const std::string& data_dir, std::ostream& out) {
  kelvarn::RouteStateContainer state;
  std::string folder = data_dir + "/network";
  if (!state.OpenNetwork(folder + "/connectivity")) {
    out << "network status " << state.NetworkStatus() << ": " << state.network().LastError() << "\n";
    return false;
  }
  kelvarn::CRoadNetwork& net = state.network();
  bool speeds = state.speeds().LoadSpeedTableFile(folder + "/routing/Speed.tbl");
  out << "network: " << net.NodeCount() << " nodes, " << net.LinkCount() << " links, " << net.TileCount()
      << " tiles (status " << state.NetworkStatus() << ")\n";
  out << "speed table: " << (speeds ? "loaded" : "not loaded, defaults in force") << "\n";
  std::string name;
  geoPoint p{};
  if (!FirstNamedPoint(folder + "/manifest.txt", &name, &p)) {
    out << "no named point in " << folder << "/manifest.txt\n";
    return false;
  }
  kelvarn::CFileNetwork files(&state);
  kelvarn::Attachment a;
  if (!files.AttachPoint(p, &a, 0)) {
    out << "nearest link to " << name << ": none within " << state.values().snapDistance << " m\n";
    return false;
  }
  std::string linkName;
  uint8_t classByte = 0;
  files.GetAttachmentName(a, &linkName);
  files.GetAttachmentClass(a, &classByte);
  out << "nearest link to " << name << ": \"" << linkName << "\", class " << (classByte & 0x0F) << " (type byte "
      << unsigned{classByte} << "), " << a.distance << " m away\n";
  return true;
}

}  // namespace host

namespace host {

const char* const kRouteHelp =
    "  route --stop LAT,LON [--stop|--pass LAT,LON ...] --stop LAT,LON [--mode 0-3] [--json]\n"
    "                   a route over the sample region's roads (DIR/network): each step's name, length,\n"
    "                   time and heading, then the totals; --pass adds a stop the route passes through\n"
    "                   without a break; mode 0 shortest, 1 preferred roads, 2 preferred roads by road\n"
    "                   kind, 3 quickest (default 3); a leg longer than 32180 m, or a shorter one whose\n"
    "                   search over the nearby roads fails, goes through the road network's stored\n"
    "                   connections; exit 3 when no route is found\n";

namespace {

constexpr int kExitOk = 0, kExitData = 1, kExitUsage = 2, kExitNoRoute = 3;

const char* const kHeadings[8] = {"west", "north-west", "north", "north-east", "east", "south-east", "south", "south-west"};

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Why a calculation ended without a route, in a plain sentence; `leg` is the failing leg.
std::string StatusSentence(uint32_t status, int leg) {
  std::string a = std::to_string(leg + 1), b = std::to_string(leg + 2);
  switch (status) {
    case 1: return "the calculation was cancelled";
    case 2: return "no road network is open";
    case 4: return "no search can take the leg from stop " + a + " to stop " + b +
                   " (both the nearby-road search and the road network search must be switched on)";
    case 5: return "a route needs at least two stops";
    case 6: return "no road found near stop " + a;
    case 7: return "no road found near stop " + b;
    case 10: return "no route found from stop " + a + " to stop " + b +
                    " within the largest search area: the roads around them reach no junction of the road network";
    case 11: return "no roads found around stop " + a + " and stop " + b + ", or too many to load";
    case 14: return "stop " + a + " and stop " + b + " are not connected through the road network";
    case 13: return "not enough memory for the search from stop " + a + " to stop " + b;
    case 23: return "too many roads around stop " + a + " and stop " + b + " (more than 30000)";
    default: return "the search from stop " + a + " to stop " + b + " ended with status " + std::to_string(status);
  }
}

struct RouteRun {
  kelvarn::CRouteEngine engine;
  roaddata::FakeRoadDriver driver;
};

// Opens the data folder's network, speed table and roads; false with a message naming the file.
bool OpenRouteData(const std::string& data_dir, RouteRun* run, std::string* error) {
  std::string folder = data_dir + "/network";
  if (!run->engine.OpenNetwork(folder + "/connectivity")) {
    *error = folder + "/connectivity: " + run->engine.state().network().LastError();
    return false;
  }
  if (!run->engine.state().speeds().LoadSpeedTableFile(folder + "/routing/Speed.tbl")) {
    *error = folder + "/routing/Speed.tbl: cannot be read";
    return false;
  }
  if (!run->driver.Load(folder + "/roads/HostRoads.qrd", error)) return false;
  run->engine.state().AddDriver(&run->driver);
  // The searches as the defaults have them: long legs, and short legs whose search over the nearby
  // roads fails, go through the stored network.
  run->engine.state().values().localSearch = true;
  run->engine.state().values().connectivitySearch = true;
  return true;
}

// Prints the route or the reason there is none; true for a route.
bool PrintRoute(kelvarn::CRouteEngine& e, bool ok, bool json, std::ostream& out) {
  if (!ok) {
    int leg = 0;
    for (size_t i = 0; i < e.LegSearches().size(); ++i) {
      if (e.LegSearches()[i] != -1) leg = static_cast<int>(i);
    }
    std::string why = StatusSentence(e.Status(), leg);
    if (json) {
      out << "{\"status\": " << e.Status() << ", \"message\": " << Quoted(why) << "}\n";
    } else {
      out << "no route: " << why << " (status " << e.Status() << ")\n";
    }
    return false;
  }
  if (json) out << "{\"status\": 0, \"steps\": [";
  for (int i = 0; i < e.GetStepCount(); ++i) {
    std::string name = e.GetStepName(i);
    double km = e.GetStepDistance(i, 1);
    uint32_t secs = e.GetStepTime(i);
    int heading = e.GetStepHeading(i);
    const char* h = heading >= 0 && heading < 8 ? kHeadings[heading] : "";
    if (json) {
      out << (i ? ", " : "") << "{\"name\": " << Quoted(name) << ", \"metres\": " << e.GetStepDistance(i, 3)
          << ", \"seconds\": " << secs << ", \"heading\": " << Quoted(h) << "}";
    } else {
      char line[512];
      std::snprintf(line, sizeof line, "%3d  %-40s %8.3f km %6u s  %s\n", i + 1, name.c_str(), km, secs, h);
      out << line;
    }
  }
  if (json) {
    out << "], \"metres\": " << e.GetRouteDistance(3) << ", \"seconds\": " << e.GetRouteTime() << "}\n";
  } else {
    char line[160];
    std::snprintf(line, sizeof line, "total: %.3f km, %u s (%u min), %d steps\n", e.GetRouteDistance(1),
                  e.GetRouteTime(), (e.GetRouteTime() + 30) / 60, e.GetStepCount());
    out << line;
  }
  return true;
}

}  // namespace

int run_route(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  auto usage = [&](const std::string& why) {
    err << "qvhost: route: " << why << "\ntry qvhost --help\n";
    return kExitUsage;
  };
  std::vector<geoPoint> stops;
  std::vector<uint8_t> flags;
  int mode = 3;
  bool json = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--json") {
      json = true;
    } else if (a == "--stop" || a == "--pass" || a == "--mode") {
      if (i + 1 >= args.size()) return usage(a + " needs a value");
      const std::string& v = args[++i];
      if (a == "--mode") {
        if (v.size() != 1 || v[0] < '0' || v[0] > '3') return usage("--mode must be 0, 1, 2 or 3");
        mode = v[0] - '0';
        continue;
      }
      double lat = 0, lon = 0;
      char extra = 0;
      if (std::sscanf(v.c_str(), "%lf,%lf%c", &lat, &lon, &extra) != 2 || !(lat >= -90 && lat <= 90) ||
          !(lon >= -180 && lon <= 180)) {
        return usage(a + " takes LAT,LON in degrees, not \"" + v + "\"");
      }
      lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
      stops.push_back({p.x, p.y});
      flags.push_back(a == "--pass" ? 1 : 0);
    } else {
      return usage("unknown argument \"" + a + "\"");
    }
  }
  if (stops.size() < 2) return usage("at least two stops are needed");
  if (flags.front() != 0 || flags.back() != 0) return usage("the first and the last stop must be --stop");
  if (stops.size() > static_cast<size_t>(kelvarn::kMaxStops)) return usage("at most 100 stops");
  auto run = std::make_unique<RouteRun>();
  std::string error;
  if (!OpenRouteData(data_dir, run.get(), &error)) {
    err << "qvhost: route: " << error << "\n";
    return kExitData;
  }
  for (size_t i = 0; i < stops.size(); ++i) run->engine.AddStop(stops[i].x, stops[i].y, flags[i]);
  bool ok = run->engine.CalculateRoute(static_cast<int16_t>(mode));
  return PrintRoute(run->engine, ok, json, out) ? kExitOk : kExitNoRoute;
}

bool demo_route(const std::string& data_dir, std::ostream& out) {
  std::string manifest = data_dir + "/network/manifest.txt";
  geoPoint from{}, to{};
  if (!NamedPoint(manifest, "town.0", &from) || !NamedPoint(manifest, "stop.segment", &to)) {
    out << "no points town.0 and stop.segment in " << manifest << "\n";
    return false;
  }
  auto run = std::make_unique<RouteRun>();
  std::string error;
  if (!OpenRouteData(data_dir, run.get(), &error)) {
    out << error << "\n";
    return false;
  }
  out << "from town.0 to stop.segment, " << kelvarn::PointDistance(from, to) << " m apart (quickest):\n";
  run->engine.AddStop(from.x, from.y);
  run->engine.AddStop(to.x, to.y);
  bool ok = run->engine.CalculateRoute(3);
  const std::vector<int32_t>& searched = run->engine.LegSearches();
  for (size_t i = 0; i < searched.size(); ++i) {
    if (searched[i] < 0) continue;
    out << "leg " << i + 1 << ": " << (searched[i] == 3 ? "long-leg search through the road network" : "short-leg search")
        << "\n";
  }
  return PrintRoute(run->engine, ok, false, out);
}

}  // namespace host

namespace host {

bool demo_route_long(const std::string& data_dir, std::ostream& out) {
  std::string manifest = data_dir + "/network/manifest.txt";
  // The first two towns (in manifest order) more than 40 km apart.
  std::vector<geoPoint> towns;
  for (int i = 0;; ++i) {
    geoPoint p{};
    if (!NamedPoint(manifest, "town." + std::to_string(i), &p)) break;
    towns.push_back(p);
  }
  int from = -1, to = -1;
  for (size_t i = 0; i < towns.size() && from < 0; ++i) {
    for (size_t j = i + 1; j < towns.size(); ++j) {
      if (kelvarn::PointDistance(towns[i], towns[j]) > 40000) {
        from = static_cast<int>(i);
        to = static_cast<int>(j);
        break;
      }
    }
  }
  if (from < 0) {
    out << "no two towns more than 40 km apart in " << manifest << "\n";
    return false;
  }
  auto run = std::make_unique<RouteRun>();
  std::string error;
  if (!OpenRouteData(data_dir, run.get(), &error)) {
    out << error << "\n";
    return false;
  }
  // The pass-through stop: the stored network's node nearest the point three quarters of the way, so
  // that the first leg is a long one.
  geoPoint a = towns[static_cast<size_t>(from)], b = towns[static_cast<size_t>(to)];
  geoPoint mid{static_cast<uint32_t>((uint64_t{a.x} + 3 * uint64_t{b.x}) / 4),
               static_cast<uint32_t>((uint64_t{a.y} + 3 * uint64_t{b.y}) / 4)};
  kelvarn::CRoadNetwork::NearestNode via;
  if (!run->engine.FindNearestNode(mid, 4, 0, &via)) {
    out << "no road network node near the middle of town." << from << " and town." << to << "\n";
    return false;
  }
  out << "from town." << from << " to town." << to << ", " << kelvarn::PointDistance(a, b)
      << " m apart, passing through the road network node nearest three quarters of the way (quickest):\n";
  run->engine.AddStop(a.x, a.y);
  run->engine.AddStop(via.point.x, via.point.y, 1);
  run->engine.AddStop(b.x, b.y);
  bool ok = run->engine.CalculateRoute(3);
  const std::vector<int32_t>& searched = run->engine.LegSearches();
  for (size_t i = 0; i < searched.size(); ++i) {
    if (searched[i] < 0) continue;
    out << "leg " << i + 1 << ": " << (searched[i] == 3 ? "long-leg search through the road network" : "short-leg search")
        << "\n";
  }
  return PrintRoute(run->engine, ok, false, out);
}

}  // namespace host
