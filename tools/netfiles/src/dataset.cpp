/*
 * Turns the roads of a region into host features, a network of nodes and links for the selected
 * classes, and the text of a speed table. BuildDatasets cleans the roads first, because the later
 * steps address vertices by road and point index and join roads by equal x, y and level. The split
 * points of the selected roads are fixed before the host features are cut, so features break at
 * network nodes too. Nodes come next, then the chains between them, whose shapes are thinned to a
 * per-tile byte budget before they become links. The image is built last, from the finished
 * network.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include <kelvarn/feature_table.h>
#include <kelvarn/geometry.h>
#include <netfiles/region.h>

namespace netfiles {

namespace {

// Identity of a vertex: roads meet only where x, y and level are all equal, so a bridge and the
// road under it stay apart if their levels differ.
struct VKey {
  uint32_t x, y;
  int8_t level;
  bool operator==(const VKey&) const = default;
};
struct VKeyHash {
  size_t operator()(const VKey& k) const {
    // The low bits of the product depend on y alone; folding the high bits down lets x reach them
    // as well.
    uint64_t h = (uint64_t{k.x} << 32 | k.y) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29) ^ static_cast<uint8_t>(k.level));
  }
};

constexpr size_t kMaxShapePoints = 250;     // below the format's 255, room for nothing else
constexpr double kMaxLinkMetres = 600000.0;  // below 65535 units of 10 m
// ParseHostRoads refuses a feature with more points than this.
constexpr size_t kMaxFeaturePoints = 8192;
// Bytes of shape data allowed per tile, as counted by shapeBytesByTile.
constexpr uint32_t kShapeBudget = 65535;

// Length along points a to b, both included; 0 when a == b. geoDistance works in kilometres.
double SegmentsMetres(const std::vector<geoPoint>& pts, size_t a, size_t b) {
  double km = 0;
  for (size_t i = a; i < b; ++i) km += geoDistance(pts[i], pts[i + 1]);
  return km * 1000.0;
}

// Douglas-Peucker on points[a..b] with a tolerance in metres; keeps the ends.
void Simplify(const std::vector<geoPoint>& pts, size_t a, size_t b, double tol, std::vector<char>* keep) {
  // No point lies between the ends. The ends themselves are not marked in keep, so a caller must
  // read only the indexes strictly between a and b.
  if (b <= a + 1) return;
  double worst = -1;
  size_t at = a;
  geoPoint seg[2] = {pts[a], pts[b]};
  for (size_t i = a + 1; i < b; ++i) {
    double d = geoDistanceToLine(pts[i], seg, 2, nullptr, nullptr) * 1000.0;
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  // The farthest point lies strictly between a and b, so both halves are shorter and the recursion
  // ends. If even that point is within tol, the whole run becomes one straight segment.
  if (worst > tol) {
    (*keep)[at] = 1;
    Simplify(pts, a, at, tol, keep);
    Simplify(pts, at, b, tol, keep);
  }
}

// A stretch of one road between two neighbouring connectivity splits; it becomes one AddRoad call.
// a and b index the road's full point list, which stays available after shape has been thinned.
struct Chain {
  size_t road;
  size_t a, b;  // point indexes of the two connectivity nodes
  uint32_t fromNode, toNode;  // builder node indexes
  std::vector<geoPoint> shape;  // current (possibly simplified) shape
  uint32_t fwdLink = kNone, revLink = kNone;
};

// The length of a name is stored in one byte, and ParseHostRoads rejects 255.
std::string Trim254(const std::string& s) { return s.size() > 254 ? s.substr(0, 254) : s; }

}  // namespace

// Gives the kind as a high nibble, to be OR-ed with a road class below 16. The order is not
// linear: kind 3 gives 0x40 and kind 4 gives 0x30. Only the low three bits of kind count.
uint8_t KindNibble(uint8_t kind) {
  static const uint8_t map[8] = {0x00, 0x10, 0x20, 0x40, 0x30, 0x50, 0x60, 0x70};
  return map[kind & 7];
}

// Roads of these classes enter the network; the others become host features only, though they
// still count as junction partners.
bool IsSelectedClass(uint8_t c) { return c == 1 || c == 2 || c == 3 || c == 4 || c == 5 || c == 7; }

// A built-in code wins: set14 becomes true only for a code that is not built in but belongs to
// that set.
bool IsKnownFeatureCode(uint32_t code, bool* set14) {
  if (set14 != nullptr) *set14 = false;
  if (kelvarn::BuiltInFeatureClass(code) != 0) return true;
  if (kelvarn::IsSet14Code(code)) {
    if (set14 != nullptr) *set14 = true;
    return true;
  }
  return false;
}

// Fallback for classes without a speed of their own in the region. The mask keeps the index in
// range, so class 17 reads entry 1.
uint32_t DefaultSpeedMph(uint8_t c) {
  static const uint32_t speeds[16] = {35, 65, 55, 45, 35, 55, 40, 10, 30, 25, 20, 20, 20, 20, 10, 10};
  return speeds[c & 0x0F];
}

// Returns false with *error set when no usable road remains or BuildImage fails; in the second
// case the features and the network in out are already filled.
bool BuildDatasets(const Region& region, Datasets* out, std::string* error) {
  // Clean copies: consecutive repeats of a vertex removed, roads of fewer than two points dropped.
  std::vector<Road> roads;
  roads.reserve(region.roads.size());
  for (const Road& src : region.roads) {
    Road r = src;
    r.points.clear();
    r.levels.clear();
    r.pointIds.clear();
    for (size_t i = 0; i < src.points.size(); ++i) {
      int8_t lv = src.level(i);
      // A repeat must match in level too: the same position on another level is a separate vertex
      // and stays.
      if (!r.points.empty() && r.points.back().x == src.points[i].x && r.points.back().y == src.points[i].y &&
          r.levels.back() == lv)
        continue;
      r.points.push_back(src.points[i]);
      r.levels.push_back(lv);
      // A point without a source id gets 0, which makes the node step below number it itself.
      r.pointIds.push_back(i < src.pointIds.size() ? src.pointIds[i] : 0);
    }
    // Split indexes refer to the source's points; keep those whose point survived.
    r.splitAt.clear();
    for (size_t si : src.splitAt) {
      if (si >= src.points.size()) continue;
      for (size_t k = 0; k < r.points.size(); ++k)
        if (r.points[k].x == src.points[si].x && r.points[k].y == src.points[si].y && r.levels[k] == src.level(si)) {
          // Matching by position and level also finds the surviving copy of a removed repeat: with
          // points A, A, B a split at 1 moves to 0 and a split at 2 moves to 1.
          r.splitAt.push_back(k);
          break;
        }
    }
    if (r.points.size() >= 2) roads.push_back(std::move(r));
  }
  if (roads.empty()) {
    *error = "region: no road with two distinct points";
    return false;
  }

  std::unordered_map<VKey, std::vector<uint32_t>, VKeyHash> occ;  // key -> road indexes (repeats kept)
  for (size_t r = 0; r < roads.size(); ++r)
    for (size_t i = 0; i < roads[r].points.size(); ++i)
      occ[{roads[r].points[i].x, roads[r].points[i].y, roads[r].levels[i]}].push_back(static_cast<uint32_t>(r));
  auto keyOf = [&](size_t r, size_t i) { return VKey{roads[r].points[i].x, roads[r].points[i].y, roads[r].levels[i]}; };
  // Repeats count, so a road that touches itself, such as a ring at its closing point, makes a
  // junction without a second road.
  auto isJunction = [&](const VKey& k) { return occ[k].size() >= 2; };

  // Connectivity splits of the selected roads.
  std::vector<std::vector<size_t>> connSplits(roads.size());
  std::unordered_map<VKey, uint32_t, VKeyHash> connNodeOfKey;
  for (size_t r = 0; r < roads.size(); ++r) {
    if (!IsSelectedClass(roads[r].roadClass)) continue;
    const auto& pts = roads[r].points;
    std::vector<size_t> s;
    for (size_t i = 0; i < pts.size(); ++i)
      if (i == 0 || i + 1 == pts.size() || isJunction(keyOf(r, i)) ||
          std::find(roads[r].splitAt.begin(), roads[r].splitAt.end(), i) != roads[r].splitAt.end())
        s.push_back(i);
    // Splits the files need: shape length, link length, no chain from a node back to itself.
    auto needsSplit = [&](size_t a, size_t e) {
      // A run without an inner point cannot be cut. Otherwise 251 inner points are too many: a =
      // 0, e = 252 is cut at 126 and leaves 125 on each side.
      return e - a >= 2 && (e - a - 1 > kMaxShapePoints || keyOf(r, a) == keyOf(r, e) ||
                            SegmentsMetres(pts, a, e) > kMaxLinkMetres);
    };
    std::vector<size_t> done = {s[0]};
    // The lambda takes itself as an argument because it cannot name itself. Only end points are
    // pushed, left half first, so done stays in ascending order.
    auto splitChain = [&](auto&& self, size_t a, size_t e) -> void {
      if (needsSplit(a, e)) {
        size_t m = a + (e - a) / 2;
        self(self, a, m);
        self(self, m, e);
      } else {
        done.push_back(e);
      }
    };
    for (size_t k = 1; k < s.size(); ++k) splitChain(splitChain, s[k - 1], s[k]);
    connSplits[r] = done;
    // Registers the key without a node yet. The host features need to know these positions now,
    // and the node loop later replaces kNone.
    for (size_t i : done) connNodeOfKey.emplace(keyOf(r, i), kNone);
  }

  // Host features.
  out->features.clear();
  for (size_t r = 0; r < roads.size(); ++r) {
    const Road& road = roads[r];
    const auto& pts = road.points;
    std::vector<size_t> s;
    for (size_t i = 0; i < pts.size(); ++i) {
      // Includes the connectivity splits made for length, so a feature does not run past a network
      // node, even one in the middle of a road.
      if (i == 0 || i + 1 == pts.size() || isJunction(keyOf(r, i)) || connNodeOfKey.count(keyOf(r, i)) != 0 ||
          std::find(road.splitAt.begin(), road.splitAt.end(), i) != road.splitAt.end())
        s.push_back(i);
    }
    for (size_t k = 0; k + 1 < s.size(); ++k) {
      std::vector<size_t> cuts = {s[k]};
      size_t a = s[k], b = s[k + 1];
      if (pts[a].x == pts[b].x && pts[a].y == pts[b].y) cuts.push_back(a + (b - a) / 2);
      // Neighbouring features share the cut point, hence the step of 8191: points 0 to 8191 make
      // 8192.
      for (size_t c = a + kMaxFeaturePoints - 1; c < b; c += kMaxFeaturePoints - 1) cuts.push_back(c);
      // The middle cut was added before the length cuts. A closed piece from 0 to 20000 has 0,
      // 10000, 8191, 16382 here and needs ascending order before b ends the list.
      std::sort(cuts.begin(), cuts.end());
      cuts.push_back(b);
      for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        HostFeature f;
        f.code = road.featureCode;
        f.roadClass = road.roadClass;
        f.name = Trim254(road.name);
        f.level1 = static_cast<uint8_t>(road.levels[cuts[c]]);
        f.level2 = static_cast<uint8_t>(road.levels[cuts[c + 1]]);
        // Levels are kept as raw bytes, so -1 becomes 255 and still sets the bit for levels
        // present.
        f.flags = static_cast<uint8_t>((road.oneWay ? 1 : 0) | ((f.level1 | f.level2) != 0 ? 2 : 0));
        f.points.assign(pts.begin() + static_cast<long>(cuts[c]), pts.begin() + static_cast<long>(cuts[c + 1]) + 1);
        out->features.push_back(std::move(f));
      }
    }
  }

  // Connectivity nodes in a stable order (first appearance along the roads).
  NetworkBuilder& nb = out->network;
  nb = NetworkBuilder();
  out->intendedExceptions.clear();
  // Both counters start at 1 because 0 means no id.
  uint32_t runningId = 1, interchange = 1;
  std::set<std::pair<uint32_t, uint32_t>> zeroAt;
  for (const geoPoint& p : region.zeroSecondWordAt) zeroAt.insert({p.x, p.y});
  for (size_t r = 0; r < roads.size(); ++r) {
    for (size_t i : connSplits[r]) {
      VKey k = keyOf(r, i);
      uint32_t& node = connNodeOfKey[k];
      // Already made by an earlier road or an earlier pass of this one; the first visitor supplies
      // the id.
      if (node != kNone) continue;
      // Rule 3: a class-1/5 road meets a road of another class, or one of another name.
      std::vector<uint32_t> through = occ[k];
      std::sort(through.begin(), through.end());
      through.erase(std::unique(through.begin(), through.end()), through.end());
      bool entry = false;
      for (uint32_t m : through) {
        uint8_t mc = roads[m].roadClass;
        if (mc != 1 && mc != 5) continue;
        for (uint32_t o : through) {
          if (o == m) continue;
          // Two class 1 roads of the same name do not make an entry; a class 1 road and a class 4
          // road do.
          if (roads[o].roadClass != mc || roads[o].name != roads[m].name) entry = true;
        }
      }
      uint32_t id2 = 0;
      if (entry) {
        if (zeroAt.count({k.x, k.y}) != 0) {
          char line[96];
          snprintf(line, sizeof line, "intended.zero_second_word = %u,%u", k.x, k.y);
          // A listed position keeps 0 as its second word and is recorded as intended; other
          // entries take the next interchange number.
          out->intendedExceptions.push_back(line);
        } else {
          id2 = interchange++;
        }
      }
      uint32_t id1 = roads[r].pointIds[i] != 0 ? roads[r].pointIds[i] : runningId++;
      node = nb.AddNode(k.x, k.y, id1, id2);
    }
  }

  // Connectivity links.
  std::vector<Chain> chains;
  for (size_t r = 0; r < roads.size(); ++r) {
    const auto& s = connSplits[r];
    for (size_t k = 0; k + 1 < s.size(); ++k) {
      Chain c{r, s[k], s[k + 1], connNodeOfKey[keyOf(r, s[k])], connNodeOfKey[keyOf(r, s[k + 1])], {}};
      // Inner points only, since the nodes hold the ends: a = 3, b = 7 gives points 4, 5 and 6.
      c.shape.assign(roads[r].points.begin() + static_cast<long>(c.a) + 1, roads[r].points.begin() + static_cast<long>(c.b));
      chains.push_back(std::move(c));
    }
  }

  // Shape budget per tile: simplify the chains of a tile over budget with growing tolerance, then drop
  // shapes (longest first) if that is not enough.
  auto tileOfNode = [&](uint32_t n) { return TileKey(nb.nodes()[n].x, nb.nodes()[n].y); };
  auto shapeBytesByTile = [&]() {
    std::map<uint32_t, uint64_t> bytes;
    for (const Chain& c : chains) {
      if (c.shape.empty()) continue;
      // Ten points cost 81 bytes. A two-way chain is charged at both end nodes, so it costs 162 if
      // both lie in one tile.
      uint64_t b = 1 + 8 * c.shape.size();
      bytes[tileOfNode(c.fromNode)] += b;
      if (!roads[c.road].oneWay) bytes[tileOfNode(c.toNode)] += b;
    }
    return bytes;
  };
  static const double tolerances[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
  std::map<uint32_t, uint64_t> bytes = shapeBytesByTile();
  out->stats.toleranceMetres = 0;
  for (double tol : tolerances) {
    std::set<uint32_t> over;
    for (auto& [tile, b] : bytes)
      if (b > kShapeBudget) over.insert(tile);
    if (over.empty()) break;
    for (Chain& c : chains) {
      if (c.shape.empty() || (over.count(tileOfNode(c.fromNode)) == 0 && over.count(tileOfNode(c.toNode)) == 0)) continue;
      const auto& pts = roads[c.road].points;
      std::vector<char> keep(pts.size(), 0);
      // Starts again from the full points in each round, so the errors of successive tolerances do
      // not add up.
      Simplify(pts, c.a, c.b, tol, &keep);
      std::vector<geoPoint> s;
      for (size_t i = c.a + 1; i < c.b; ++i)
        if (keep[i]) s.push_back(pts[i]);
      if (s.size() < c.shape.size()) {
        c.shape = std::move(s);
        // Counts reductions, not chains: one that shrinks in three rounds adds three.
        ++out->stats.simplifiedLinks;
      }
    }
    out->stats.toleranceMetres = tol;
    bytes = shapeBytesByTile();
  }
  for (auto& [tile, b] : bytes) {
    if (b <= kShapeBudget) continue;
    std::vector<Chain*> inTile;
    for (Chain& c : chains)
      if (!c.shape.empty() && (tileOfNode(c.fromNode) == tile || tileOfNode(c.toNode) == tile)) inTile.push_back(&c);
    // The stable sort keeps chains of equal size in road order, so the result is repeatable.
    std::stable_sort(inTile.begin(), inTile.end(), [](Chain* x, Chain* y) { return x->shape.size() > y->shape.size(); });
    for (Chain* c : inTile) {
      // Measured afresh before each drop, because shapes cleared for an earlier tile may have
      // relieved this one.
      if (shapeBytesByTile()[tile] <= kShapeBudget) break;
      c->shape.clear();
      ++out->stats.shapelessLinks;
    }
  }

  std::map<uint8_t, uint32_t> speedByType;
  auto speedOf = [&](uint8_t cls) {
    auto it = region.classSpeeds.find(cls);
    return it != region.classSpeeds.end() ? it->second : DefaultSpeedMph(cls);
  };
  for (Chain& c : chains) {
    const Road& road = roads[c.road];
    const auto& pts = road.points;
    // Measured on the full points, so thinning or dropping a shape does not change the length of
    // the link.
    uint32_t metres = static_cast<uint32_t>(std::llround(SegmentsMetres(pts, c.a, c.b)));
    std::optional<std::string> name;
    if (!road.name.empty()) {
      name = Trim254(road.name);
    } else if (road.featureCode == kCodeRamp) {
      name = "Ramp";
    }
    uint8_t classByte = static_cast<uint8_t>(road.roadClass | KindNibble(road.kind));
    // Keyed by the combined byte: class 4 of kind 3 is 0x44, which appears in the table as type
    // 68.
    speedByType[classByte] = speedOf(road.roadClass);
    c.fwdLink = nb.AddRoad(c.fromNode, c.toNode, metres, classByte, name, c.shape, !road.oneWay);
  }
  // Adds the plain class of each host feature, which covers classes outside the network; emplace
  // leaves existing entries alone.
  for (const HostFeature& f : out->features) speedByType.emplace(f.roadClass, speedOf(f.roadClass));
  out->speedTable = SpeedTableText(speedByType);

  if (!BuildImage(nb, WriteOptions{}, &out->image, &out->written, error)) return false;
  out->stats.hostFeatures = static_cast<uint32_t>(out->features.size());
  out->stats.connNodes = static_cast<uint32_t>(nb.nodes().size());
  out->stats.connLinks = static_cast<uint32_t>(nb.links().size());
  return true;
}

// One line per type in ascending order, with the same speed in both columns: type 68 at 35 mph
// gives "68 35 35 normal".
std::string SpeedTableText(const std::map<uint8_t, uint32_t>& mphByType) {
  std::string s = "! Speed table: road-type byte, default speed and speed (mph), preference\n";
  char line[80];
  for (const auto& [type, mph] : mphByType) {
    snprintf(line, sizeof line, "%u %u %u normal\n", unsigned{type}, mph, mph);
    s += line;
  }
  return s;
}

}  // namespace netfiles
