#include "network_manifest.h"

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

}  // namespace host
