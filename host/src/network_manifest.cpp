#include "network_manifest.h"

#include <kelvarn/geometry.h>

#include <cstdio>
#include <fstream>

namespace host {

bool ManifestPoint(const std::string& manifest, const std::string& name, geoPoint* p) {
  std::ifstream in(manifest);
  std::string line;
  const std::string key = "point." + name + " = ";
  while (std::getline(in, line)) {
    unsigned x = 0, y = 0;
    if (line.rfind(key, 0) == 0 && std::sscanf(line.c_str() + key.size(), "%u,%u", &x, &y) == 2) {
      *p = {x, y};
      return true;
    }
  }
  return false;
}

bool FirstManifestPoint(const std::string& manifest, std::string* name, geoPoint* p) {
  std::ifstream in(manifest);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("point.", 0) != 0) continue;
    const size_t eq = line.find(" = ");
    unsigned x = 0, y = 0;
    if (eq == std::string::npos || std::sscanf(line.c_str() + eq + 3, "%u,%u", &x, &y) != 2) return false;
    *name = line.substr(6, eq - 6);
    *p = {x, y};
    return true;
  }
  return false;
}

std::vector<geoPoint> ManifestTowns(const std::string& manifest) {
  std::vector<geoPoint> towns;
  for (int i = 0;; ++i) {
    geoPoint p{};
    if (!ManifestPoint(manifest, "town." + std::to_string(i), &p)) break;
    towns.push_back(p);
  }
  return towns;
}

int FirstTownBeyond(const std::vector<geoPoint>& towns, size_t from, uint32_t metres) {
  for (size_t j = from + 1; j < towns.size(); ++j)
    if (kelvarn::PointDistance(towns[from], towns[j]) > metres) return static_cast<int>(j);
  return -1;
}

}  // namespace host
