// trip-sample DIR: the facts of the sample trip, from the road network of DIR (DIR/network):
//   - the start is the manifest's point.town.0, the destination the first town in manifest order more
//     than 40 km from it (the demo's long-leg pair);
//   - the route between them is calculated as qvhost route calculates it (the routing component with the
//     host's data component over DIR, quickest, every road class);
//   - the truck stop lies 350 m to the right of the route at the point halfway along its shape (by
//     length), square to the shape segment there.
// Written: DIR/trip.txt ("key = value", read by host::scenario::ReadTripFacts) and DIR/poi/trip.tsv, the
// two towns as place records (invented names, country CH) and the stop as a point of interest of type
// "Full-Service Truck Stop" under a fixed ID, in the TSV form qvloc reads. Same data, same bytes.
// The routing component (libkelvarn.so of this build tree) is registered into a registry file of the
// run's own, in a folder removed at the end: the user's registry is not touched.
// Exit 0 when written; 1 when the network, the component or the route fails (named); 2 usage.
#include <lumera/packed_points.h>
#include <plat/base/hresult.h>
#include <plat/sys/dl.h>
#include <plat/sys/module.h>
#include <plat/sys/replace_file.h>
#include <plat/sys/std_output.h>
#include <sarnex/sarnex.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../../host/src/network_manifest.h"
#include "../../host/src/router_route.h"

namespace {

namespace fs = std::filesystem;

// The trip's invented names: no real place of the sample's location data carries them.
constexpr char kStartName[] = "Tarnwil";
constexpr char kDestinationName[] = "Ostrelingen";
constexpr char kStopName[] = "Midway Truck Centre";
// The stop's location record ID, in the points-of-interest range and held by no other record of the
// sample data (its other tables use 118000xx and 118100xx).
constexpr uint32_t kStopId = 11820001;
constexpr uint32_t kTownCode = 0x08815030;       // Town (group 20, type 3)
constexpr uint32_t kTruckStopCode = 0x08813C2A;  // Full-Service Truck Stop (142687274)
constexpr double kStopOffsetKm = 0.350;

struct LatLon {
  double lat = 0, lon = 0;
};

LatLon Degrees(const geoPoint& p) {
  const lumera::DoublePair d = lumera::UnpackDegrees(lumera::PackedPoint{p.x, p.y});
  return {d.lat, d.lon};
}

// The point halfway along the shape (by geodesic length) and the bearing of the segment it lies on;
// false for a shape without length.
bool Halfway(const std::vector<geoPoint>& shape, geoPoint* point, double* bearing) {
  double total = 0;
  for (size_t i = 1; i < shape.size(); ++i) total += geoDistance(shape[i - 1], shape[i]);
  if (!(total > 0)) return false;
  double left = total / 2;
  for (size_t i = 1; i < shape.size(); ++i) {
    const double length = geoDistance(shape[i - 1], shape[i]);
    if (length <= 0) continue;
    if (left <= length || i + 1 == shape.size()) {
      *bearing = geoBearing(shape[i - 1], shape[i]);
      return geoTargetPoint(shape[i - 1], *bearing, std::min(left, length), point) >= 0;
    }
    left -= length;
  }
  return false;
}

// A registry file of the run's own, holding the routing component's registration; removed with the
// object.
class PrivateRegistry {
 public:
  bool Open(std::string* error) {
    std::string pattern = (fs::temp_directory_path() / "trip-sample.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      *error = "cannot make a folder for the run's registry in " + fs::temp_directory_path().string();
      return false;
    }
    folder_ = pattern;
    setenv("QUORVEL_REGISTRY", (folder_ / "registry.txt").c_str(), 1);
    HMODULE module = LoadLibraryA(QV_KELVARN_PATH);
    FARPROC proc = module ? GetProcAddress(module, "DllRegisterServer") : nullptr;
    if (proc == nullptr || reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void (*)()>(proc))() != S_OK) {
      *error = std::string(QV_KELVARN_PATH) + ": the routing component cannot be registered" +
               (module ? "" : " (" + plat::last_dl_error() + ")");
      return false;
    }
    return true;
  }
  ~PrivateRegistry() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

 private:
  fs::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
  plat::guard_standard_output("trip-sample");
  const char* const usage = "usage: trip-sample DIR  (reads DIR/network, writes DIR/trip.txt and DIR/poi/trip.tsv)\nExit codes: 0 written, 1 failed (named), 2 usage error.\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << usage;
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "trip-sample: " << (argc != 2 ? "one folder expected" : std::string("unknown option ") + argv[1]) << "\n"
              << usage;
    return 2;
  }
  const fs::path dir = argv[1];
  const std::string manifest = (dir / "network" / "manifest.txt").string();
  if (std::ifstream probe(manifest); !probe) {
    std::cerr << "trip-sample: " << manifest << ": cannot be read\n";
    return 1;
  }
  const std::vector<geoPoint> towns = host::ManifestTowns(manifest);
  const int far = towns.empty() ? -1 : host::FirstTownBeyond(towns, 0, host::kLongLegTownMetres);
  if (far < 0) {
    std::cerr << "trip-sample: " << manifest << ": no town more than " << host::kLongLegTownMetres / 1000
              << " km from point.town.0\n";
    return 1;
  }
  const geoPoint start = towns[0], destination = towns[static_cast<size_t>(far)];

  std::string error;
  PrivateRegistry registry;
  if (!registry.Open(&error)) {
    std::cerr << "trip-sample: " << error << "\n";
    return 1;
  }
  host::RouteRead route;
  {
    host::RouterSession session;
    if (!session.Open(dir.string(), &error)) {
      std::cerr << "trip-sample: " << error << "\n";
      return 1;
    }
    host::RouteRequest request;
    request.stops = {start, destination};
    request.pass = {false, false};
    request.mode = 3;
    if (!host::RouteThroughRouter(session.router(), session.status(), request, &route)) {
      std::cerr << "trip-sample: the routing component refused the route\n";
      return 1;
    }
    if (!route.ok) {
      std::cerr << "trip-sample: no route from town.0 to town." << far << ": "
                << host::RouteStatusSentence(static_cast<uint32_t>(route.status), route.failingLeg) << "\n";
      return 1;
    }
  }
  geoPoint middle{}, stop{};
  double bearing = 0;
  if (!Halfway(route.shape, &middle, &bearing) || geoTargetPoint(middle, bearing + 90.0, kStopOffsetKm, &stop) < 0) {
    std::cerr << "trip-sample: the route from town.0 to town." << far << " has no length\n";
    return 1;
  }
  // The nearest stretch of the route must be the one the stop was put beside.
  const double nearest = geoDistanceToLine(stop, route.shape.data(), static_cast<int32_t>(route.shape.size()),
                                           nullptr, nullptr);
  if (nearest < kStopOffsetKm - 0.001) {
    std::cerr << "trip-sample: the route passes " << nearest * 1000 << " m from the stop 350 m beside its middle\n";
    return 1;
  }

  const LatLon s = Degrees(start), d = Degrees(destination), t = Degrees(stop);
  char text[1024];
  std::snprintf(text, sizeof text,
                "start_name = %s\nstart_lat = %.6f\nstart_lon = %.6f\n"
                "destination_text = %s\ndestination_lat = %.6f\ndestination_lon = %.6f\n"
                "stop_id = %u\nstop_lat = %.6f\nstop_lon = %.6f\n",
                kStartName, s.lat, s.lon, kDestinationName, d.lat, d.lon, static_cast<unsigned>(kStopId), t.lat, t.lon);
  std::ostringstream tsv;
  tsv << "kind\tid\tname\tcountry\tstate\tfc\tlat\tlon\n";
  auto row = [&tsv](const char* kind, const std::string& id, const char* name, uint32_t fc, const LatLon& at) {
    char line[256];
    std::snprintf(line, sizeof line, "%s\t%s\t%s\tCH\t\t0x%08X\t%.6f\t%.6f\n", kind, id.c_str(), name,
                  static_cast<unsigned>(fc), at.lat, at.lon);
    tsv << line;
  };
  row("place", "", kStartName, kTownCode, s);
  row("place", "", kDestinationName, kTownCode, d);
  row("point", std::to_string(kStopId), kStopName, kTruckStopCode, t);

  std::error_code ec;
  fs::create_directories(dir / "poi", ec);
  if (!plat::replace_file((dir / "poi" / "trip.tsv").string(), tsv.str(), &error) ||
      !plat::replace_file((dir / "trip.txt").string(), text, &error)) {
    std::cerr << "trip-sample: " << error << "\n";
    return 1;
  }
  return 0;
}
