/*
 * Generates a made-up road region from a seed and a few options, for output that needs no map
 * data. GenerateRegion lays towns on a jittered lattice, gives each a square grid of streets, and
 * joins them by ramps and motorways. It then adds special cases around town 0, such as a ferry, a
 * grade-separated crossing and a one-way dead end, and records their positions in the manifest.
 * Roads meet where they hold exactly the same packed point, so shared vertices are taken from the
 * stored grid or interchange and not computed again.
 */
#include <netfiles/synth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <kelvarn/road_edits.h>
#include <lumera/packed_points.h>

namespace netfiles {

namespace {

// splitmix64: a fixed sequence for a seed on every platform and library version.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  // Uniform in [-1, 1) with 2^-20 steps.
  double Signed() { return (static_cast<double>(Next() >> 44) / 1048576.0) * 2.0 - 1.0; }

 private:
  uint64_t s_;
};

constexpr double kMetresPerDegreeLat = 111320.0;
constexpr double kStreetSpacing = 150.0;   // metres between town streets
constexpr double kTownSpacing = 30000.0;   // metres between town centres (before jitter)

const char* const kStreetNames[] = {
    "Elm",    "Oak",     "Maple",  "Cedar",  "Pine",    "Birch",  "Willow", "Ash",    "Chestnut", "Walnut",
    "Spruce", "Linden",  "Poplar", "Hazel",  "Alder",   "Rowan",  "Holly",  "Laurel", "Juniper",  "Magnolia",
    "Park",   "Church",  "Mill",   "School", "Station", "Market", "Bridge", "River",  "Lake",     "Hill",
    "Garden", "Orchard", "Meadow", "Forest", "Valley",  "Spring", "Harbor", "Castle", "King",     "Queen"};
constexpr uint32_t kNameCount = sizeof(kStreetNames) / sizeof(kStreetNames[0]);

// Turns offsets in metres from the origin into packed points on a flat approximation. The cosine
// is that of the origin's latitude for the whole region: at latitude 60 it is 0.5, so 150 m east
// is 150 / 55660, about 0.0027 degrees. PackDegrees takes longitude first.
struct Frame {
  double lat0, lon0, cosLat;
  geoPoint At(double northMetres, double eastMetres) const {
    double lat = lat0 + northMetres / kMetresPerDegreeLat;
    double lon = lon0 + eastMetres / (kMetresPerDegreeLat * cosLat);
    lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
    return {p.x, p.y};
  }
};

std::string Ordinal(uint32_t n) {
  const char* suffix = "th";
  // 11, 12 and 13 keep "th" in every hundred: 11th and 112th, but 21st and 102nd.
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

// Sets only the fields common to all roads; callers set oneWay, kind, levels and splitAt on the
// result where a road needs them.
Road MakeRoad(std::vector<geoPoint> pts, std::string name, uint32_t code, uint8_t cls) {
  Road r;
  r.points = std::move(pts);
  r.name = std::move(name);
  r.featureCode = code;
  r.roadClass = cls;
  return r;
}

}  // namespace

std::string SynthArguments(const SynthOptions& o) {
  char buf[160];
  snprintf(buf, sizeof buf, "--nodes %u --seed %llu --origin %.6f,%.6f%s", o.nodes,
           static_cast<unsigned long long>(o.seed), o.originLat, o.originLon, o.edits ? " --edits" : "");
  return buf;
}

bool CheckSynthOptions(const SynthOptions& o, std::string* error) {
  if (o.nodes < 100 || o.nodes > 5000000) {
    *error = "--nodes " + std::to_string(o.nodes) + ": must be 100 to 5000000";
    return false;
  }
  // Written as a negated "in range" test so that a NaN, which fails every comparison, is refused
  // as well.
  if (!(o.originLat >= -80 && o.originLat <= 80 && o.originLon >= -179 && o.originLon <= 170)) {
    *error = "--origin: latitude must be -80 to 80 and longitude -179 to 170";
    return false;
  }
  return true;
}

bool GenerateRegion(const SynthOptions& o, Region* region, Manifest* m, std::string* editsText,
                    std::string* error) {
  // The only failure exit. It comes before any output is reset, so bad options leave region, m and
  // editsText as they were.
  if (!CheckSynthOptions(o, error)) return false;
  Rng rng(o.seed * 0x2545F4914F6CDD1Dull + 17);
  *region = Region();
  m->entries.clear();

  // Sizes the region: with 1000 nodes, sqrt(250) gives g = 15, 1000 / 225 rounds to 4 towns, and
  // these fill 3 columns and 2 rows. The lower limits matter to the code below: g of at least 8
  // makes row 4 and column 4 exist, and 4 towns in 3 or more columns put town 1 beside town 0.
  // Small requests are exceeded: 100 nodes still give 4 towns of 8 x 8 crossings.
  uint32_t g = static_cast<uint32_t>(std::sqrt(static_cast<double>(o.nodes) / 4.0));
  g = std::clamp<uint32_t>(g, 8, 20);
  uint32_t towns = std::max<uint32_t>(4, static_cast<uint32_t>(std::lround(static_cast<double>(o.nodes) / (g * g))));
  uint32_t cols = std::max<uint32_t>(3, static_cast<uint32_t>(std::ceil(std::sqrt(static_cast<double>(towns)))));
  uint32_t rows = (towns + cols - 1) / cols;

  Frame frame{o.originLat, o.originLon, std::cos(o.originLat * 3.14159265358979323846 / 180.0)};
  // Distance from a town's centre to its outermost street: 14 gaps of 150 m give 1050 m for g =
  // 15.
  double half = (g - 1) * kStreetSpacing / 2.0;

  struct Town {
    double north, east;  // centre, metres from the origin
    geoPoint interchange;
    std::vector<geoPoint> grid;  // g x g, row-major, row 0 north
  };
  std::vector<Town> ts(towns);
  m->Add("generator", "qvnet synth");
  m->Add("generator_version", std::to_string(kGeneratorVersion));
  m->Add("arguments", SynthArguments(o));
  m->Add("towns", std::to_string(towns));
  m->Add("town_grid", std::to_string(g));
  m->Add("lattice", std::to_string(cols) + "x" + std::to_string(rows));

  auto gridAt = [&](const Town& t, uint32_t r, uint32_t c) { return t.grid[r * g + c]; };
  for (uint32_t i = 0; i < towns; ++i) {
    Town& t = ts[i];
    uint32_t col = i % cols, row = i / cols;
    // Rows run south and columns east from the origin. The two draws stand in separate statements,
    // north first, which fixes their order; one more draw or a swap would move the towns for every
    // seed. With up to 4 km of jitter each way, neighbours stay at least 22 km apart along the
    // lattice.
    t.north = -(row * kTownSpacing) + rng.Signed() * 4000.0;
    t.east = col * kTownSpacing + rng.Signed() * 4000.0;
    t.grid.resize(size_t{g} * g);
    for (uint32_t r = 0; r < g; ++r)
      for (uint32_t c = 0; c < g; ++c)
        t.grid[r * g + c] = frame.At(t.north + half - r * kStreetSpacing, t.east - half + c * kStreetSpacing);
    // 2000 m north and 1500 m west of the north-west corner, outside the grid. The ramp and the
    // motorways both use this stored point, which is what joins them.
    t.interchange = frame.At(t.north + half + 2000.0, t.east - half - 1500.0);
  }

  auto& roads = region->roads;
  // Town streets: arterials every fourth street, the rest class 9 (a share of them one-way).
  for (uint32_t i = 0; i < towns; ++i) {
    const Town& t = ts[i];
    // Shifts the name list by seven per town: the first street of town 1 is "Ash Street", not "Elm
    // Street".
    uint32_t salt = i * 7;
    for (uint32_t r = 0; r < g; ++r) {
      std::vector<geoPoint> pts;
      for (uint32_t c = 0; c < g; ++c) pts.push_back(gridAt(t, r, c));
      std::string name = std::string(kStreetNames[(r + salt) % kNameCount]) + " Street";
      Road road;
      // Tested first, so the trunk road below appears only when row g / 2 + 1 isn't a multiple of
      // four: g = 20 gives row 11, while g = 15 gives row 8 and no trunk road.
      if (r % 4 == 0) {
        bool primary = r % 8 == 0;
        road = MakeRoad(pts, name, primary ? kCodePrimary : kCodeSecondary, primary ? 2 : 3);
        if (i == 0 && r == 0) road.name = "Main Street|Route 12";
        if (i == 0 && r == 4) road.kind = 2;
      } else if (r == g / 2 + 1 && i % 3 == 1) {
        road = MakeRoad(pts, "Trunk Road " + std::to_string(i), kCodeTrunk, 5);
      } else {
        road = MakeRoad(pts, name, kCodeStreet, 9);
        // In town 0 this picks rows 6 and 18, in town 1 rows 2 and 14, as far as the grid reaches.
        road.oneWay = r % 4 == 2 && (i + r) % 3 == 0;
      }
      roads.push_back(std::move(road));
    }
    // Avenues run through the same grid points as the streets, so each crossing is a shared
    // vertex.
    for (uint32_t c = 0; c < g; ++c) {
      std::vector<geoPoint> pts;
      for (uint32_t r = 0; r < g; ++r) pts.push_back(gridAt(t, r, c));
      std::string name = Ordinal(c + 1) + " Avenue";
      Road road;
      if (c % 4 == 0) {
        road = MakeRoad(pts, name, c % 8 == 0 ? kCodePrimary : kCodeTertiary, c % 8 == 0 ? 2 : 3);
        if (i == 0 && c == 4) road.kind = 3;
      } else {
        road = MakeRoad(pts, name, kCodeStreet, 9);
      }
      roads.push_back(std::move(road));
    }
    // Ramp from the interchange to the town's north-west corner (on two arterials).
    geoPoint corner = gridAt(t, 0, 0);
    geoPoint mid = frame.At(t.north + half + 1000.0, t.east - half - 750.0);
    roads.push_back(MakeRoad({t.interchange, mid, corner}, "", kCodeRamp, 4));
  }

  // Motorways between lattice neighbours, with a vertex about every kilometre.
  auto motorway = [&](const geoPoint& a, const geoPoint& b, const std::string& name) {
    double km = geoDistance(a, b);
    // At least two steps, so a motorway has an interior vertex, which the grade-separated crossing
    // needs.
    int steps = std::max(2, static_cast<int>(km));
    std::vector<geoPoint> pts;
    for (int s = 0; s <= steps; ++s) {
      double f = static_cast<double>(s) / steps;
      // One sine period bends the line sideways. Both ends get an exact zero, since sin of a
      // rounded two pi isn't exactly zero and the ends must equal the interchanges.
      double wiggle = (s == 0 || s == steps) ? 0.0 : std::sin(f * 6.283185307179586) * 0.0004;
      double x = a.x + (static_cast<double>(b.x) - a.x) * f + wiggle * lumera::kUnitsPerDegree;
      double y = a.y + (static_cast<double>(b.y) - a.y) * f;
      pts.push_back({static_cast<uint32_t>(std::llround(x)), static_cast<uint32_t>(std::llround(y))});
    }
    Road r = MakeRoad(pts, name, kCodeMotorway, 1);
    roads.push_back(std::move(r));
    // Returns an index and not a reference, because a later push_back may move the roads.
    return roads.size() - 1;
  };
  size_t firstColumnMotorway = static_cast<size_t>(-1);
  for (uint32_t i = 0; i < towns; ++i) {
    uint32_t col = i % cols, row = i / cols;
    // The last row may be partly filled, hence the test against towns. Four towns in three columns
    // get the motorways 0-1, 1-2 and 0-3.
    if (col + 1 < cols && i + 1 < towns) motorway(ts[i].interchange, ts[i + 1].interchange, "A" + std::to_string(row + 1));
    if (i + cols < towns) {
      size_t mw = motorway(ts[i].interchange, ts[i + cols].interchange, "M" + std::to_string(col + 1));
      if (i == 0) firstColumnMotorway = mw;
    }
  }

  const Town& t0 = ts[0];
  // Bridge: a street of town 0 extended west across the first column motorway, no junction.
  {
    geoPoint from = gridAt(t0, g / 2, 0);
    geoPoint to = frame.At(t0.north, t0.east - half - 2500.0);
    roads.push_back(MakeRoad({from, to}, "Bridge Street", kCodeStreet, 9));
  }
  // Grade-separated crossing, split on both roads: a secondary road crossing the first column motorway
  // at one of its vertices, on another level.
  geoPoint crossing{};
  if (firstColumnMotorway != static_cast<size_t>(-1)) {
    // This reference is valid only until the push_back below, which may reallocate roads; finish
    // all changes to the motorway before it.
    Road& mw = roads[firstColumnMotorway];
    size_t k = mw.points.size() / 2;
    crossing = mw.points[k];
    mw.levels.assign(mw.points.size(), 0);
    // The motorway is the raised road at the shared vertex; the crossing road sets no levels.
    // Without the difference the common point would read as a junction.
    mw.levels[k] = 1;
    mw.splitAt.push_back(k);
    geoPoint west{crossing.x - 8000, crossing.y};  // about 100 m either side
    geoPoint east{crossing.x + 8000, crossing.y};
    Road cross = MakeRoad({west, crossing, east}, "Overpass Road", kCodeSecondary, 3);
    cross.splitAt.push_back(1);
    roads.push_back(std::move(cross));
    m->Add("special.grade_separated", PointText(crossing));
  }
  // Ferry between town 0 and town 1.
  {
    geoPoint a = gridAt(t0, g - 1, g - 1);
    geoPoint b = gridAt(ts[1], g - 1, 0);
    roads.push_back(MakeRoad({a, b}, "Lake Ferry", kCodeFerry, 7));
    m->Add("special.ferry", PointText(a) + ";" + PointText(b));
  }
  // Trail (set 14) south from town 0.
  geoPoint trailEnd = frame.At(t0.north - half - 500.0, t0.east);
  roads.push_back(MakeRoad({gridAt(t0, g - 1, g / 2), trailEnd}, "Forest Trail", kCodeTrail, 14));
  m->Add("special.trail", PointText(trailEnd));
  // One-way dead end: a secondary spur north from the first arterial crossing, travelled away from town.
  geoPoint deadEnd = frame.At(t0.north + half + 400.0, t0.east - half + 4 * kStreetSpacing);
  {
    // Points run from the crossing outward, and with oneWay set that order is the direction of
    // travel.
    Road spur = MakeRoad({gridAt(t0, 0, 4), deadEnd}, "Dead End Lane", kCodeTertiary, 3);
    spur.oneWay = true;
    roads.push_back(std::move(spur));
    m->Add("special.oneway_dead_end", PointText(deadEnd));
  }
  // The interchange of town 0 keeps a zero second word: the motorway must not be entered there.
  region->zeroSecondWordAt.push_back(t0.interchange);
  m->Add("special.interchange_zero", PointText(t0.interchange));
  m->Add("special.interchange", PointText(ts[1].interchange));
  // Rows and columns 4 of town 0 are the roads given kind 2 and 3 above; the first vertex of each
  // is recorded.
  m->Add("special.kind2", PointText(gridAt(t0, 4, 0)));
  m->Add("special.kind3", PointText(gridAt(t0, 0, 4)));

  // Named points: town centres (vertices), then the stop points of every kind.
  for (uint32_t i = 0; i < towns; ++i) {
    geoPoint c = gridAt(ts[i], g / 2, g / 2);
    region->namedPoints.push_back({"town." + std::to_string(i), c});
  }
  geoPoint v = gridAt(t0, 2, 2), w = gridAt(t0, 2, 3);
  region->namedPoints.push_back({"stop.vertex", v});
  // Halfway between two neighbouring crossings and 400 units off the street, so that the nearest
  // road point lies inside a segment. The subtraction is unsigned and relies on w being east of v.
  region->namedPoints.push_back({"stop.segment", {v.x + (w.x - v.x) / 2, v.y - 400}});
  // 100 m past the end of the dead-end spur, which stops 400 m north of the grid.
  region->namedPoints.push_back({"stop.beyond_end", frame.At(t0.north + half + 500.0, t0.east - half + 4 * kStreetSpacing)});
  {
    // Finds the next multiple of 2^23 above the corner on each axis: x = 20000000 lies in tile 2,
    // so the boundary is 3 * 8388608 = 25165824. The stop is set 2000 units before it on both
    // axes.
    geoPoint c = gridAt(t0, 0, 0);
    geoPoint corner{((c.x >> 23) + 1) << 23, ((c.y >> 23) + 1) << 23};
    region->namedPoints.push_back({"stop.tile_corner", {corner.x - 2000, corner.y - 2000}});
  }
  region->namedPoints.push_back({"stop.far", frame.At(t0.north + half + 12000.0, t0.east)});
  // Runs after the last named point is added, so that the manifest lists them all.
  for (const NamedPoint& p : region->namedPoints) m->Add("point." + p.name, PointText(p.point));

  m->Add("intended.set14_code", "0x11071C10");

  // Stays empty without the edits option, and WriteOutputFolder then writes no RoadEdits.tbl.
  editsText->clear();
  if (o.edits) {
    std::vector<kelvarn::RoadEdit> edits;
    // Three consecutive segments of row 4 in town 0, between columns 1 and 4; their ends are grid
    // points, so each edit matches whole segments.
    for (uint32_t k = 0; k < 3; ++k) {
      geoPoint a = gridAt(t0, 4, 1 + k), b = gridAt(t0, 4, 2 + k);
      kelvarn::RoadEdit e;
      e.ax = a.x;
      e.ay = a.y;
      e.bx = b.x;
      e.by = b.y;
      // Added in 64 bits because two packed coordinates can exceed 32: 3000000000 twice sums to
      // 6000000000, past 4294967295.
      e.mx = static_cast<uint32_t>((uint64_t{a.x} + b.x) / 2);
      e.my = static_cast<uint32_t>((uint64_t{a.y} + b.y) / 2);
      e.flags = 0x3D;
      e.featureCode = kCodePrimary;
      e.roadClass = 2;
      e.id = k;
      edits.push_back(e);
    }
    *editsText = kelvarn::RoadEditsText(edits);
  }
  (void)rng;
  return true;
}

}  // namespace netfiles
