#include "road_network.h"

#include <cstdio>
#include <fstream>

#include <kelvarn/network_access.h>
#include <kelvarn/route_state.h>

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
