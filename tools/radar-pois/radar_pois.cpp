// radar-pois DIR: the Radar's sample points of interest around town 0 of the sample network, written to
// DIR/poi/radar-pois.tsv in the TSV form qvloc reads (kind, id, name, country, state, fc, lat, lon; the
// second name and the phone ride along in columns of their own, which qvloc ignores). Each record sits at
// a named point of DIR/network/manifest.txt ("point.town.0 = X,Y", packed map coordinates), some with an
// offset in degrees:
//   - gas stations (0x08813C26) at several road distances within 3 miles of point.town.0, and one beyond;
//   - two records at one point: a gas station and an exit fuel stop (0x08813DF5, below Exit Services);
//   - an exit gas station (0x08813DF4) at the motorway exit special.interchange;
//   - a restaurant (0x08813CA0) and an ATM (0x08813D24);
//   - some with a second name and a phone, some without.
// No full-service truck stop (0x08813C2A): searches for those list the trip's own.
// Exit 0 when written; 1 when the manifest cannot be read or lacks a point (named); 2 usage.
#include <plat/sys/file_identity.h>
#include <plat/sys/replace_file.h>
#include <plat/sys/std_output.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

struct Record {
  uint32_t id;
  const char* name;
  const char* name2;
  const char* phone;
  uint32_t fc;
  const char* at;  // a manifest key
  double dLat, dLon;
};

constexpr Record kRecords[] = {
    {11810001, "Town Zero Fuel", "Main Street Garage", "+41 32 555 01 01", 0x08813C26, "point.town.0", 0.0040, 0.0},
    {11810002, "Vertex Gas", "", "", 0x08813C26, "point.stop.vertex", 0.0, 0.0},
    {11810003, "Dead End Fuel", "", "+41 32 555 01 03", 0x08813C26, "point.stop.beyond_end", 0.0, 0.0},
    {11810004, "Interchange Zero Fuel", "Ring Road Services", "", 0x08813C26, "special.interchange_zero", 0.0, 0.0},
    {11810005, "Far North Fuel", "", "", 0x08813C26, "point.stop.far", 0.0, 0.0},
    {11810006, "Segment Fuel", "Segment Fuel Station", "+41 32 555 01 06", 0x08813C26, "point.stop.segment", 0.0, 0.0},
    {11810007, "Segment Fuel Express", "", "", 0x08813DF5, "point.stop.segment", 0.0, 0.0},
    {11810008, "Interchange Exit Fuel", "Motorway Services", "+41 32 555 01 08", 0x08813DF4, "special.interchange", 0.0,
     0.0},
    {11810009, "Kind Two Diner", "Roadside Diner", "+41 32 555 01 09", 0x08813CA0, "special.kind2", 0.0, 0.0},
    {11810010, "Kind Three ATM", "", "", 0x08813D24, "special.kind3", 0.0, 0.0},
};

constexpr double kUnitsPerDegree = 8388608.0;

// "KEY = X,Y" lines of the manifest.
std::map<std::string, std::pair<uint32_t, uint32_t>> ReadPoints(std::istream& in) {
  std::map<std::string, std::pair<uint32_t, uint32_t>> points;
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    unsigned long long x = 0, y = 0;
    char tail = 0;
    if (std::sscanf(line.c_str() + eq + 3, "%llu,%llu%c", &x, &y, &tail) != 2) continue;
    if (x > 0xFFFFFFFFull || y > 0xFFFFFFFFull) continue;
    points[line.substr(0, eq)] = {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
  }
  return points;
}

}  // namespace

int main(int argc, char** argv) {
  plat::guard_standard_output("radar-pois");
  const char* const usage = "usage: radar-pois DIR  (reads DIR/network/manifest.txt, writes DIR/poi/radar-pois.tsv)\nExit codes: 0 written, 1 failed (named), 2 usage error.\n";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << usage;
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "radar-pois: " << (argc != 2 ? "one folder expected" : std::string("unknown option ") + argv[1]) << "\n"
              << usage;
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path manifest = dir / "network" / "manifest.txt";
  std::ifstream in(manifest);
  if (!in) {
    std::cerr << "radar-pois: " << manifest.string() << ": cannot be read\n";
    return 1;
  }
  const auto points = ReadPoints(in);
  std::ostringstream out;
  out << "kind\tid\tname\tcountry\tstate\tfc\tlat\tlon\tname2\tphone\n";
  for (const Record& r : kRecords) {
    const auto it = points.find(r.at);
    if (it == points.end()) {
      std::cerr << "radar-pois: " << manifest.string() << ": no " << r.at << "\n";
      return 1;
    }
    const double lon = it->second.first / kUnitsPerDegree - 256.0 + r.dLon;
    const double lat = 256.0 - it->second.second / kUnitsPerDegree + r.dLat;
    char line[512];
    std::snprintf(line, sizeof line, "point\t%u\t%s\tCH\t\t0x%08X\t%.6f\t%.6f\t%s\t%s\n", static_cast<unsigned>(r.id),
                  r.name, static_cast<unsigned>(r.fc), lat, lon, r.name2, r.phone);
    out << line;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir / "poi", ec);
  const std::filesystem::path target = dir / "poi" / "radar-pois.tsv";
  {
    std::ifstream old(target, std::ios::binary);
    std::ostringstream text;
    if (old && (text << old.rdbuf()) && text.str() == out.str()) return 0;  // up to date: left untouched
  }
  if (plat::same_file(target.string(), manifest.string())) {
    std::cerr << "radar-pois: " << target.string() << ": is the manifest read; not overwritten\n";
    return 1;
  }
  std::string why;
  if (!plat::replace_file(target.string(), out.str(), &why)) {
    std::cerr << "radar-pois: " << why << "\n";
    return 1;
  }
  return 0;
}
