// Test support: network images built with the builder API, served from memory or written to a folder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <kelvarn/road_edits.h>
#include <kelvarn/road_network.h>
#include <lumera/packed_points.h>
#include <netfiles/builder.h>
#include <roaddata/fake_road_driver.h>

namespace kelvarn::testing {

// Road feature codes of the synthetic networks.
inline constexpr uint32_t kStreet = 0x11070C40;    // class 9
inline constexpr uint32_t kMotorway = 0x11070410;  // class 1

// Files from memory, filled from a builder's image.
class MemoryFiles : public MemoryFileSystem {
 public:
  void Set(const netfiles::NetworkImage& image) {
    files["ConnVer.dat"] = image.connVer;
    files["Nodes.ind"] = image.nodesInd;
    files["Nodes.dat"] = image.nodesDat;
    files["Edges.dat"] = image.edgesDat;
    files["NameShap.dat"] = image.nameShap;
    files["NodeIDs.dat"] = image.nodeIds;
  }
};

inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}
inline void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

// Packed point of a position given in degrees.
inline geoPoint Deg(double lon, double lat) {
  lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y};
}

// A feature for the fake road driver (class 9 street by default).
inline roaddata::ServedFeature ServedRoad(std::vector<geoPoint> pts, std::string name = "", uint32_t code = 0x11070C40,
                                          bool oneWay = false) {
  roaddata::ServedFeature f;
  f.code = code;
  f.points = std::move(pts);
  f.name = std::move(name);
  f.oneWay = oneWay;
  return f;
}

// A road edit of the road from p to q (its middle point halfway) with the given flag byte.
inline RoadEdit MakeEdit(geoPoint p, geoPoint q, uint32_t flags, uint32_t code = 0x11070C40) {
  RoadEdit r;
  r.ax = p.x, r.ay = p.y, r.bx = q.x, r.by = q.y;
  r.mx = static_cast<uint32_t>((uint64_t{p.x} + q.x) / 2);
  r.my = static_cast<uint32_t>((uint64_t{p.y} + q.y) / 2);
  r.flags = flags;
  r.featureCode = code;
  return r;
}

}  // namespace kelvarn::testing
