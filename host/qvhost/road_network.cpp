/*
 * Shows the road network's contents and prints routes over it. The network step opens the engine's
 * state container directly and reads from it, while the command and the two route steps go through
 * a RouterSession, which must be opened before its router and status are used. These three fill a
 * RouteRequest, whose stops and pass flags are parallel vectors, have RouteThroughRouter turn it
 * into a RouteRead and print that with PrintRouteRead. The demo steps also print which search each
 * leg took.
 */
#include "road_network.h"

#include "options.h"

#include <cstdio>
#include <fstream>

#include <memory>

#include <kelvarn/geometry.h>
#include <kelvarn/network_access.h>
#include <kelvarn/route_engine.h>
#include <kelvarn/route_state.h>
#include <lumera/packed_points.h>
#include <roaddata/fake_road_driver.h>
#include <host/datadrivers/route_progress_sink.h>

#include "network_manifest.h"
#include "router_route.h"

namespace host {

// The network must open before its counts or links are read, so that failure ends the step with
// the store's own message. A missing speed table does not: it is reported and the step goes on.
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
  if (!FirstManifestPoint(folder + "/manifest.txt", &name, &p)) {
    out << "no named point in " << folder << "/manifest.txt\n";
    return false;
  }
  // Works on the network just opened in state, so state must outlive it. AttachPoint fills the
  // attachment that the name and class calls below take, and fails when no link lies within the
  // snap distance.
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
  // The class is the low four bits of the byte: 0x25 prints as class 5, type byte 37. The
  // conversion to unsigned matters, as a uint8_t would be written as a character.
  out << "nearest link to " << name << ": \"" << linkName << "\", class " << (classByte & 0x0F) << " (type byte "
      << unsigned{classByte} << "), " << a.distance << " m away\n";
  return true;
}

}  // namespace host

namespace host {

const char* const kRouteHelp =
    "  route --stop LAT,LON [--stop|--pass LAT,LON ...] --stop LAT,LON [--mode 0-3] [--unit km|mi|nm|m]\n"
    "        [--progress] [--json]\n"
    "                   a route over the sample region's roads (DIR/network) through the routing component\n"
    "                   (Quorvel.TB2003.Kelvarn: make run registers it, or qvhost register libkelvarn.so) and\n"
    "                   the host's data component: each step's name, length, time and heading, then the\n"
    "                   totals;\n"
    "                   --pass adds a stop the route passes through without a break; mode 0 shortest,\n"
    "                   1 preferred roads, 2 preferred roads by road kind, 3 quickest (default 3); --unit\n"
    "                   the unit of the lengths (default km); --progress prints \"progress N%\" lines to\n"
    "                   stderr; --json adds every step's record, its shape range and the route's shape;\n"
    "                   a leg longer than 32180 m, or a shorter one whose search over the nearby roads\n"
    "                   fails, goes through the road network's stored connections; exit 3 when no route\n"
    "                   is found, 1 when the component or the data cannot be opened or the search meets\n"
    "                   damage in the road network's files (named)\n";

namespace {

constexpr int kExitOk = 0, kExitData = 1, kExitUsage = 2, kExitNoRoute = 3;

struct UnitName {
  const char* name;
  LONG unit;  // the routing interface's unit
};
// The row order is tied to --unit: the names offered to the parser are taken from this table, and
// the index it returns picks the row. "mi" gives index 1 and so unit 0; without the option index 0
// stands, which is km.
constexpr UnitName kUnits[] = {{"km", 3}, {"mi", 0}, {"nm", 1}, {"m", 2}};

// A negative entry means that no search is recorded for the leg, and it is skipped without
// renumbering: {3, -1, 3} prints leg 1 and leg 3.
void PrintLegSearches(const RouteRead& r, std::ostream& out) {
  for (size_t i = 0; i < r.legSearches.size(); ++i) {
    if (r.legSearches[i] < 0) continue;
    out << "leg " << i + 1 << ": "
        << (r.legSearches[i] == 3 ? "long-leg search through the road network" : "short-leg search") << "\n";
  }
}

// A demo step's route: the searches each leg took, then the route as qvhost route prints it.
bool PrintDemoRoute(RouterSession& session, const RouteRequest& request, std::ostream& out) {
  // The searches are printed before the route and do not depend on its success, so a failed step
  // still shows how far the legs got. The result is false both for a refused request and for a
  // route that was not found.
  RouteRead r;
  if (!RouteThroughRouter(session.router(), session.status(), request, &r)) {
    out << "the routing component refused the route\n";
    return false;
  }
  PrintLegSearches(r, out);
  return PrintRouteRead(r, false, "km", out);
}

}  // namespace

// Usage checks are finished before the session is opened, so a wrong command line is reported even
// when the data folder is unusable.
int run_route(const std::string& data_dir, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options("qvhost: route", kRouteHelp);
  options.hint("try qvhost --help");
  auto usage = [&](const std::string& why) { return options.usage_error(err, why); };
  RouteRequest request;
  const char* unitLabel = "km";
  bool json = false, progress = false;
  int64_t mode = request.mode;
  int unit = 0;
  auto stop = [&](bool pass) {
    return OptionValue{"LAT,LON in degrees", [&request, pass](const std::string& v) {
                         double lat = 0, lon = 0;
                         char extra = 0;
                         // Exactly two conversions are wanted; trailing text fills the %c and
                         // makes three. A NaN fails the negated range tests.
                         if (std::sscanf(v.c_str(), "%lf,%lf%c", &lat, &lon, &extra) != 2 || !(lat >= -90 && lat <= 90) ||
                             !(lon >= -180 && lon <= 180))
                           return false;
                         lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
                         // Stop and flag are pushed together, which keeps the two vectors the same
                         // length and in command-line order.
                         request.stops.push_back({p.x, p.y});
                         request.pass.push_back(pass);
                         return true;
                       }};
  };
  std::vector<std::string> unitNames;
  for (const UnitName& u : kUnits) unitNames.push_back(u.name);
  options.flag("--json", &json)
      .flag("--progress", &progress)
      .repeated("--stop", stop(false))
      .repeated("--pass", stop(true))
      .value("--mode", int_value(&mode, 0, 3))
      .value("--unit", choice_value(&unit, unitNames));
  if (std::optional<int> rc = options.parse(args, out, err)) return *rc;
  request.mode = static_cast<int>(mode);
  request.unit = kUnits[unit].unit;
  unitLabel = kUnits[unit].name;
  // Comes first because front() and back() below need at least one element. The upper limit counts
  // pass-through points too.
  if (request.stops.size() < 2) return usage("at least two stops are needed");
  if (request.pass.front() || request.pass.back()) return usage("the first and the last stop must be --stop");
  if (request.stops.size() > static_cast<size_t>(kelvarn::kMaxStops)) return usage("at most 100 stops");
  RouterSession session;
  std::string error;
  if (!session.Open(data_dir, &error)) {
    err << "qvhost: route: " << error << "\n";
    return kExitData;
  }
  plat::ComObject<RouteProgressSink>* sink = nullptr;
  plat::ComPtr<IUnknown> held;
  // If the sink cannot be created, the route is still calculated, just without progress lines.
  // They go to err, which keeps them out of the route or JSON on out.
  if (progress && SUCCEEDED(plat::CreateObject(&sink))) {
    sink->SetStream(&err);
    // Attach takes the pointer over without adding a reference, so held releases the sink at the
    // end of the function, after the routing call that reports to it.
    held.Attach(static_cast<IQuorvelFramework_RouteProgressSink*>(sink));
    request.progress = held.get();
  }
  RouteRead r;
  if (!RouteThroughRouter(session.router(), session.status(), request, &r)) {
    err << "qvhost: route: the routing component refused the route\n";
    return kExitData;
  }
  // Damage met on the way is no answer about the roads: the data cannot be used.
  if (!r.ok && r.status == static_cast<LONG>(kelvarn::kStatusNetworkDamaged)) {
    err << "qvhost: route: the road network is damaged: " << (r.damage.empty() ? "(no detail)" : r.damage) << "\n";
    return kExitData;
  }
  // A false return means that no route was found, which is exit 3; the sentence saying why has
  // then been printed to out.
  return PrintRouteRead(r, json, unitLabel, out) ? kExitOk : kExitNoRoute;
}

// Both points are real stops, so this is a single leg. The distance printed before it is the one
// between the two points, not along the roads.
bool demo_route(const std::string& data_dir, std::ostream& out) {
  std::string manifest = data_dir + "/network/manifest.txt";
  geoPoint from{}, to{};
  if (!ManifestPoint(manifest, "town.0", &from) || !ManifestPoint(manifest, "stop.segment", &to)) {
    out << "no points town.0 and stop.segment in " << manifest << "\n";
    return false;
  }
  RouterSession session;
  std::string error;
  if (!session.Open(data_dir, &error)) {
    out << error << "\n";
    return false;
  }
  out << "from town.0 to stop.segment, " << kelvarn::PointDistance(from, to) << " m apart (quickest):\n";
  RouteRequest request;
  request.stops = {from, to};
  request.pass = {false, false};
  return PrintDemoRoute(session, request, out);
}

bool demo_route_long(const std::string& data_dir, std::ostream& out) {
  std::string manifest = data_dir + "/network/manifest.txt";
  // The first two towns (in manifest order) more than 40 km apart.
  const std::vector<geoPoint> towns = ManifestTowns(manifest);
  int from = -1, to = -1;
  // Each town in turn is the start and FirstTownBeyond looks for a partner; a negative result
  // moves on to the next start. from is set when a partner is found, so it stays -1 if no pair
  // exists.
  for (size_t i = 0; i < towns.size() && to < 0; ++i) {
    to = FirstTownBeyond(towns, i, kLongLegTownMetres);
    if (to >= 0) from = static_cast<int>(i);
  }
  if (from < 0) {
    out << "no two towns more than 40 km apart in " << manifest << "\n";
    return false;
  }
  RouterSession session;
  std::string error;
  if (!session.Open(data_dir, &error)) {
    out << error << "\n";
    return false;
  }
  // The pass-through stop: the stored network's node nearest the point three quarters of the way, so
  // that the first leg is a long one.
  geoPoint a = towns[static_cast<size_t>(from)], b = towns[static_cast<size_t>(to)];
  // Weights the far town three to one: x values 100 and 500 give (100 + 1500) / 4 = 400. The sum
  // needs 64 bits, since three times a 32-bit coordinate can overflow, but the result lies between
  // the two inputs and fits again.
  geoPoint mid{static_cast<uint32_t>((uint64_t{a.x} + 3 * uint64_t{b.x}) / 4),
               static_cast<uint32_t>((uint64_t{a.y} + 3 * uint64_t{b.y}) / 4)};
  geoPoint via{};
  LONG distance = 0, id1 = 0, id2 = 0;
  // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also counts
  // as no node found.
  if (session.router()->FindNearestNode(static_cast<LONG>(mid.x), static_cast<LONG>(mid.y), 4, 0, &via, &distance,
                                        &id1, &id2) != S_OK) {
    out << "no road network node near the middle of town." << from << " and town." << to << "\n";
    return false;
  }
  out << "from town." << from << " to town." << to << ", " << kelvarn::PointDistance(a, b)
      << " m apart, passing through the road network node nearest three quarters of the way (quickest):\n";
  RouteRequest request;
  request.stops = {a, via, b};
  // The flags line up with the stops: just the node in the middle is passed through, as the first
  // and last stop of a route must be real ones.
  request.pass = {false, true, false};
  return PrintDemoRoute(session, request, out);
}

}  // namespace host
