// The one source file that includes libosmium: reads an extract in one pass (all nodes come before the
// ways in the extracts we read, sorted or not), with node locations for the ways from an in-memory index.
#include <netfiles/osm_import.h>
#include <netfiles/osm_nodes.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/visitor.hpp>

#include <lumera/packed_points.h>
#include <plat/text/codepage.h>

namespace netfiles {

namespace {

// Maps one highway tag value to class, feature code and speed. Entries are also identified by
// their address, in types_ and lengthByType_.
struct HighwayType {
  const char* tag;
  uint8_t roadClass;
  uint32_t code;
  uint32_t mph;  // the routino motorcar profile's speed for the type
};

// Several types can share a class, as secondary and tertiary share 3; ImportOsm then picks one
// speed for that class.
const HighwayType kTypes[] = {
    {"motorway", 1, kCodeMotorway, 70},         {"trunk", 5, kCodeTrunk, 60},
    {"primary", 2, kCodePrimary, 60},           {"secondary", 3, kCodeSecondary, 55},
    {"tertiary", 3, kCodeTertiary, 50},         {"motorway_link", 4, kCodeRamp, 70},
    {"trunk_link", 4, kCodeRamp, 60},           {"primary_link", 4, kCodeLinkRoad, 60},
    {"secondary_link", 4, kCodeLinkRoad, 55},   {"tertiary_link", 4, kCodeLinkRoad, 50},
    {"unclassified", 9, kCodeStreet, 40},       {"residential", 9, kCodeStreet, 30},
    {"living_street", 9, kCodeStreet, 30},      {"road", 9, kCodeStreet, 40},
    {"service", 9, kCodeService, 20},
};
// Kept out of kTypes because it is matched through the route tag, not through highway.
const HighwayType kFerry = {"ferry", 7, kCodeFerry, 6};

// Exact, case-sensitive comparison; a missing key gives false.
bool TagIs(const osmium::TagList& tags, const char* key, const char* value) {
  const char* v = tags[key];
  return v != nullptr && std::strcmp(v, value) == 0;
}

// Whether a motor car may use the way: the most specific of motorcar, motor_vehicle, vehicle and
// access that the way tags decides (a main road tagged motor_vehicle=no and motorcar=yes is open to
// cars); "no" and "private" shut it.
bool MotorCarAllowed(const osmium::TagList& tags) {
  // The first key present decides and the rest are not read: vehicle=yes with access=no is open.
  // Values other than no and private, such as destination, also count as open.
  for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"}) {
    const char* v = tags[key];
    if (v == nullptr) continue;
    return std::strcmp(v, "no") != 0 && std::strcmp(v, "private") != 0;
  }
  return true;
}

// Receives the ways during osmium::apply and appends usable ones to the region. Finish must run
// once after the last way: until then types_ matches region_->roads index by index, and the kept
// count and the lengths are not filled.
class WayCollector : public osmium::handler::Handler {
 public:
  explicit WayCollector(Region* region) : region_(region) {}

  void way(const osmium::Way& w) {
    const osmium::TagList& tags = w.tags();
    const HighwayType* type = nullptr;
    if (const char* hw = tags["highway"]) {
      for (const HighwayType& t : kTypes)
        if (std::strcmp(hw, t.tag) == 0) type = &t;
    }
    if (type == nullptr && TagIs(tags, "route", "ferry")) type = &kFerry;
    if (type == nullptr) return;
    if (TagIs(tags, "area", "yes")) return;
    if (!MotorCarAllowed(tags)) {
      // Counts only ways that would otherwise have been imported, since the type and area tests
      // come first.
      ++droppedNoCars_;
      return;
    }

    Road r;
    r.featureCode = type->code;
    r.roadClass = type->roadClass;
    std::string name = tags["name"] ? tags["name"] : "";
    std::string ref = tags["ref"] ? tags["ref"] : "";
    // Name and reference are joined with a bar, as in "High Street|A1"; if one is missing, the
    // other stands alone.
    std::string full = name.empty() ? ref : (ref.empty() ? name : name + "|" + ref);
    r.name = plat::utf8_to_cp1252(full);
    // Cut after the conversion, when each character is one byte; cutting the UTF-8 text could
    // split a character.
    if (r.name.size() > 254) r.name.resize(254);
    while (!r.name.empty() && r.name[0] == '!') r.name.erase(0, 1);
    // One-way against the drawn direction. The points are turned round below, so oneWay can mean
    // first to last for every road.
    bool reverse = TagIs(tags, "oneway", "-1");
    // Motorways, their links and roundabouts are one-way unless their own tag says otherwise.
    bool twoWay = TagIs(tags, "oneway", "no") || TagIs(tags, "oneway", "false") || TagIs(tags, "oneway", "0");
    // A motorway tagged oneway=no stays two-way, while a trunk roundabout without a oneway tag
    // becomes one-way.
    r.oneWay = reverse || TagIs(tags, "oneway", "yes") || TagIs(tags, "oneway", "true") || TagIs(tags, "oneway", "1") ||
               (!twoWay && (TagIs(tags, "junction", "roundabout") || type->roadClass == 1 ||
                            std::strcmp(type->tag, "motorway_link") == 0));
    // Replaces the result above for ferries: only the values yes and -1 make them one-way.
    if (type == &kFerry) r.oneWay = reverse || TagIs(tags, "oneway", "yes");
    size_t distinct = 0;
    for (const osmium::NodeRef& nr : w.nodes()) {
      // A node absent from the extract has no valid location. The way continues with its next
      // located node, joined by a straight segment.
      if (!nr.location().valid()) continue;
      lumera::PackedPoint p = lumera::PackDegrees({nr.location().lon(), nr.location().lat()});
      geoPoint g{p.x, p.y};
      // Neighbouring nodes can fall on one packed point. The later one is skipped before LevelOf
      // sees it, so it takes up no level.
      if (!r.points.empty() && r.points.back().x == g.x && r.points.back().y == g.y) continue;
      r.points.push_back(g);
      // Keeps the low 32 bits of the id, so 4294967297 becomes 1. ReadOsmNodeLocations shortens
      // its keys the same way, which lets the two be matched.
      r.pointIds.push_back(static_cast<uint32_t>(static_cast<uint64_t>(nr.ref())));
      r.levels.push_back(LevelOf(g, nr.ref()));
      ++distinct;
    }
    if (distinct < 2) {
      ++droppedShort_;
      return;
    }
    // The three lists run in parallel and must be turned together.
    if (reverse) {
      std::reverse(r.points.begin(), r.points.end());
      std::reverse(r.pointIds.begin(), r.pointIds.end());
      std::reverse(r.levels.begin(), r.levels.end());
    }
    region_->roads.push_back(std::move(r));
    types_.push_back(type);
  }

  // Drops the ways of isolated groups (DropIsolatedRoads), then counts the ways kept and the length of
  // each type among them.
  void Finish() {
    // Closes the gaps in the road list, while types_ keeps its old indexes; the flags link the
    // two.
    std::vector<bool> dropped = DropIsolatedRoads(&region_->roads, kMinIsolatedGroupKm);
    size_t k = 0;
    for (size_t i = 0; i < dropped.size(); ++i) {
      if (dropped[i]) {
        ++droppedIsolated_;
        continue;
      }
      // i walks the old order and k the compacted one: with the second of three roads dropped, i =
      // 2 reads road 1 and types_[2].
      const Road& r = region_->roads[k++];
      for (size_t j = 0; j + 1 < r.points.size(); ++j) lengthByType_[types_[i]] += geoDistance(r.points[j], r.points[j + 1]);
    }
    kept_ = region_->roads.size();
  }

  // Different OSM nodes at one packed point get different levels (0, 1, 2, ...), so they do not join.
  int8_t LevelOf(const geoPoint& p, osmium::object_id_type id) {
    // The position of a node id in this list is its level, so a node shared by two ways gets the
    // same level in both and still joins them. Levels stop at 127, the largest int8_t.
    std::vector<osmium::object_id_type>& ids = idsAt_[uint64_t{p.x} << 32 | p.y];
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return static_cast<int8_t>(std::min<size_t>(i, 127));
    ids.push_back(id);
    return static_cast<int8_t>(std::min<size_t>(ids.size() - 1, 127));
  }

  // Read by ImportOsm for the manifest after Finish.
  uint64_t kept_ = 0;
  uint64_t droppedShort_ = 0;
  uint64_t droppedIsolated_ = 0;
  uint64_t droppedNoCars_ = 0;
  std::map<const HighwayType*, double> lengthByType_;

 private:
  Region* region_;
  std::vector<const HighwayType*> types_;  // per road of the region, in order
  std::unordered_map<uint64_t, std::vector<osmium::object_id_type>> idsAt_;
};

}  // namespace

// Removes each group of connected roads whose total length is below minKm. The remaining roads
// keep their order; the result has one flag per road of the original list.
std::vector<bool> DropIsolatedRoads(std::vector<Road>* roads, double minKm) {
  // Groups of roads joined at shared vertices (x, y, level), by union-find over the roads.
  std::vector<size_t> parent(roads->size());
  for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
  // Halves the path on the way to the root, which keeps later lookups short.
  auto find = [&](size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  // The first road seen at a position and level is enough, because later ones are joined to its
  // group.
  std::unordered_map<uint64_t, std::vector<std::pair<int8_t, size_t>>> firstAt;  // (x, y) -> (level, road)
  for (size_t i = 0; i < roads->size(); ++i) {
    const Road& r = (*roads)[i];
    for (size_t j = 0; j < r.points.size(); ++j) {
      auto& here = firstAt[uint64_t{r.points[j].x} << 32 | r.points[j].y];
      auto it = std::find_if(here.begin(), here.end(), [&](const auto& e) { return e.first == r.level(j); });
      if (it == here.end()) {
        here.push_back({r.level(j), i});
      } else {
        parent[find(i)] = find(it->second);
      }
    }
  }
  // Lengths are added at the group's root, so this has to wait until the joining is complete.
  std::vector<double> km(roads->size(), 0.0);
  for (size_t i = 0; i < roads->size(); ++i) {
    const Road& r = (*roads)[i];
    for (size_t j = 0; j + 1 < r.points.size(); ++j) km[find(i)] += geoDistance(r.points[j], r.points[j + 1]);
  }
  std::vector<bool> dropped(roads->size(), false);
  size_t out = 0;
  for (size_t i = 0; i < roads->size(); ++i) {
    // A group of exactly minKm is kept.
    dropped[i] = km[find(i)] < minKm;
    if (dropped[i]) continue;
    // The test avoids moving a road onto itself while nothing has been dropped yet.
    if (out != i) (*roads)[out] = std::move((*roads)[i]);
    ++out;
  }
  roads->resize(out);
  return dropped;
}

// Region and manifest are emptied first, so a failed import does not leave the data of an earlier
// one.
bool ImportOsm(const std::string& file, Region* region, Manifest* manifest, std::string* error) {
  *region = Region();
  manifest->entries.clear();
  WayCollector collector(region);
  try {
    osmium::io::File input(file);
    osmium::io::Reader reader(input, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
    using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
    Index index;
    osmium::handler::NodeLocationsForWays<Index> locations(index);
    // Without this, a way that refers to a node outside the extract would end the import with an
    // exception.
    locations.ignore_errors();
    // The handler order matters: locations fills in the node positions of a way before collector
    // reads them.
    osmium::apply(reader, locations, collector);
    // Closing explicitly lets a late read error reach the catch below; the destructor could not
    // throw it.
    reader.close();
    collector.Finish();
  } catch (const std::exception& e) {
    *error = file + ": cannot read (" + e.what() + ")";
    return false;
  }
  if (region->roads.empty()) {
    *error = file + ": no routable road";
    return false;
  }
  // One speed per class: the type with the most length in the extract decides.
  std::map<uint8_t, std::pair<double, uint32_t>> best;
  for (const auto& [type, km] : collector.lengthByType_) {
    auto& b = best[type->roadClass];
    // With 120 km of secondary and 80 km of tertiary, class 3 gets 55 mph. BuildDatasets prefers
    // these speeds to its defaults.
    if (km > b.first) b = {km, type->mph};
  }
  for (const auto& [cls, b] : best) region->classSpeeds[cls] = b.second;

  // A few named points: the first point of the first kept way of each class, and the region's centre.
  uint32_t x1 = 0xFFFFFFFFu, y1 = 0xFFFFFFFFu, x2 = 0, y2 = 0;
  std::map<uint8_t, geoPoint> firstOfClass;
  for (const Road& r : region->roads) {
    // emplace keeps the first point found for a class and ignores later ones.
    firstOfClass.emplace(r.roadClass, r.points.front());
    for (const geoPoint& p : r.points) {
      x1 = std::min(x1, p.x);
      y1 = std::min(y1, p.y);
      x2 = std::max(x2, p.x);
      y2 = std::max(y2, p.y);
    }
  }
  // Half the extent is added to the minimum because x1 + x2 could overflow 32 bits, for instance
  // with both near 3000000000. The bounds are valid since an empty region has already returned.
  region->namedPoints.push_back({"centre", {x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2}});
  for (const auto& [cls, p] : firstOfClass) region->namedPoints.push_back({"class" + std::to_string(cls), p});

  // Records the file name without its directories; a path with no slash is taken whole.
  std::string base = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
  manifest->Add("generator", "qvnet import");
  manifest->Add("generator_version", "1");
  manifest->Add("arguments", base);
  manifest->Add("osm_ways_kept", std::to_string(collector.kept_));
  manifest->Add("osm_ways_dropped_short", std::to_string(collector.droppedShort_));
  manifest->Add("osm_ways_dropped_no_cars", std::to_string(collector.droppedNoCars_));
  manifest->Add("osm_ways_dropped_isolated", std::to_string(collector.droppedIsolated_));
  manifest->Add("bbox", std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," + std::to_string(y2));
  for (const NamedPoint& p : region->namedPoints) manifest->Add("point." + p.name, PointText(p.point));
  return true;
}

// Maps shortened node ids to packed points, leaving out nodes without a valid location. If two ids
// share their low 32 bits, the one read later wins. After a read error, out may hold the nodes
// read so far.
bool ReadOsmNodeLocations(const std::string& file, std::map<uint32_t, geoPoint>* out, std::string* error) {
  out->clear();
  struct Nodes : osmium::handler::Handler {
    std::map<uint32_t, geoPoint>* out;
    void node(const osmium::Node& n) {
      if (!n.location().valid()) return;
      lumera::PackedPoint p = lumera::PackDegrees({n.location().lon(), n.location().lat()});
      (*out)[static_cast<uint32_t>(static_cast<uint64_t>(n.id()))] = {p.x, p.y};
    }
  } handler;
  handler.out = out;
  try {
    // Asks for nodes only, as ways are not needed here.
    osmium::io::Reader reader(file, osmium::osm_entity_bits::node);
    osmium::apply(reader, handler);
    reader.close();
  } catch (const std::exception& e) {
    *error = file + ": cannot read (" + e.what() + ")";
    return false;
  }
  return true;
}

}  // namespace netfiles
