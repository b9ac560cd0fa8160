#include <kelvarn/geometry.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace kelvarn {

namespace {
uint32_t Metres(double km) {
  double m = km * 1000.0;
  if (!(m >= 0.0)) return 0;
  if (m >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(m);
}

// The truncated metres of the geodesic between two points found from their chord alone, where the chord
// settles them: false when it cannot (the caller then solves the geodesic). The geodesic is never
// shorter than the chord c, and its curvature (a geodesic curves only with the surface, so it is the
// normal curvature in its direction) never exceeds 1 / kLeastRadius; by Schur's comparison with a circle
// of that curvature it exceeds the chord by at most K^2 s^3 / 24. When that interval, widened by far
// more than the rounding of the chord and of the geodesic solution, holds no whole metre, the truncated
// geodesic is the truncated chord. Used for chords up to 40 km, where the interval is under 3 cm.
bool ChordMetres(const SurfacePoint& a, const SurfacePoint& b, uint32_t* metres) {
  constexpr double kLeastRadius = 6378137.0 * (1 - (1 / 298.257223563) * (2 - 1 / 298.257223563));
  constexpr double kMaxChord = 40000.0;
  constexpr double kRounding = 1e-5;  // metres; the chord's rounding is near 1e-8, the geodesic's 2e-8
  double c = std::sqrt(ChordSquared(a, b));
  if (!(c > 0.0) || c > kMaxChord) return false;
  double s = c * 1.0001;  // the geodesic is within 1e-5 of the chord here
  double low = c - kRounding;
  double high = c + s * s * s / (24.0 * kLeastRadius * kLeastRadius) + kRounding;
  double whole = std::floor(low);
  if (low < 0.0 || std::floor(high) != whole) return false;
  *metres = static_cast<uint32_t>(whole);
  return true;
}

// The searches measure the same pairs again and again (a junction is the exit of every link into it);
// the last answers are kept per thread in a small direct-mapped table. The table starts small and
// doubles (keeping its entries) each time as many answers were stored as it has entries, up to 1.5 MB:
// a one-route process measures a few thousand pairs, and every page of a table it touches costs it a
// page fault. A pair not in the table is measured from the surface points (made by `surfaceA` and
// `surfaceB` only then), or by the geodesic solution where the chord does not settle it.
template <class SurfaceA, class SurfaceB>
uint32_t Measure(const geoPoint& a, const geoPoint& b, SurfaceA&& surfaceA, SurfaceB&& surfaceB) {
  struct Known {
    uint64_t from = 0, to = 0;
    uint32_t metres = 0;
    bool set = false;
  };
  constexpr size_t kFirst = size_t{1} << 12, kMost = size_t{1} << 16;
  struct Table {
    std::unique_ptr<Known[]> entries;
    size_t size = 0, stored = 0;
    static size_t Slot(uint64_t from, uint64_t to, size_t size) {
      uint64_t h = (from * 0x9E3779B97F4A7C15ull) ^ (to * 0xC2B2AE3D27D4EB4Full);
      return (h >> 32) & (size - 1);  // sizes are powers of two
    }
    void Grow(size_t to) {
      auto bigger = std::make_unique<Known[]>(to);
      for (size_t i = 0; i < size; ++i) {
        if (entries[i].set) bigger[Slot(entries[i].from, entries[i].to, to)] = entries[i];
      }
      entries = std::move(bigger);
      size = to;
      stored = 0;
    }
  };
  static thread_local Table known;
  if (known.size == 0) known.Grow(kFirst);
  uint64_t from = uint64_t{a.x} << 32 | a.y, to = uint64_t{b.x} << 32 | b.y;
  Known* k = &known.entries[Table::Slot(from, to, known.size)];
  if (k->set && k->from == from && k->to == to) return k->metres;
  uint32_t metres = 0;
  if (!(a.x == b.x && a.y == b.y) && !ChordMetres(surfaceA(), surfaceB(), &metres)) metres = Metres(geoDistance(a, b));
  if (known.size < kMost && ++known.stored >= known.size) {
    known.Grow(known.size * 2);
    k = &known.entries[Table::Slot(from, to, known.size)];
  }
  *k = {from, to, metres, true};
  return metres;
}
}  // namespace

uint32_t PointDistance(const geoPoint* a, const geoPoint* b) {
  if (a == nullptr || b == nullptr) return 0;
  return Measure(*a, *b, [a] { return ToSurfacePoint(*a); }, [b] { return ToSurfacePoint(*b); });
}

uint32_t PointDistance(const MeasuredPoint& a, const MeasuredPoint& b) {
  return Measure(a.point(), b.point(), [&a]() -> const SurfacePoint& { return a.surface(); },
                 [&b]() -> const SurfacePoint& { return b.surface(); });
}

const SurfacePoint& MeasuredPoint::surface() const {
  if (!made_) {
    surface_ = ToSurfacePoint(point_);
    made_ = true;
  }
  return surface_;
}

namespace {
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 1 / 298.257223563;
constexpr double kWgs84E2 = kWgs84F * (2 - kWgs84F);
constexpr double kMinMeridianRadius = kWgs84A * (1 - kWgs84E2);  // at the equator
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
}  // namespace

SurfacePoint ToSurfacePoint(const geoPoint& p) {
  double lat = geoPointLatitude(p) * kRadiansPerDegree, lon = geoPointLongitude(p) * kRadiansPerDegree;
  double sinLat = std::sin(lat), cosLat = std::cos(lat);
  double n = kWgs84A / std::sqrt(1 - kWgs84E2 * sinLat * sinLat);
  return {n * cosLat * std::cos(lon), n * cosLat * std::sin(lon), n * (1 - kWgs84E2) * sinLat, lat};
}

double MeridianBound(const SurfacePoint& a, const SurfacePoint& b) { return kMinMeridianRadius * std::fabs(a.lat - b.lat); }

bool SameEndPoint(const geoPoint& a, const geoPoint& b) {
  return a.y == b.y && (a.x == b.x || a.y == kNorthPoleY || a.y == kSouthPoleY);
}

bool SegmentDistance(const geoPoint& a, const geoPoint& b, const geoPoint& p, geoPoint* nearest, uint32_t* metres) {
  geoPoint line[2] = {a, b};
  geoPoint near{};
  double km = geoDistanceToLine(p, line, 2, &near, nullptr);
  if (nearest != nullptr) *nearest = near;
  if (metres != nullptr) *metres = Metres(km);
  return !SameEndPoint(near, a) && !SameEndPoint(near, b);
}

bool SameEditKey(const geoPoint a[3], const geoPoint b[3]) {
  return SamePoint(a[0], b[0]) && SamePoint(a[2], b[2]) && SamePoint(a[1], b[1]);
}

int ComparePoints(const geoPoint& a, const geoPoint& b) {
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  return 0;
}

int DirectionOctant(const geoPoint& a, const geoPoint& b) {
  // The differences are the 32-bit wrap-around ones, read as signed, then widened.
  int64_t dy = static_cast<int32_t>(b.y - a.y);
  int64_t dx = static_cast<int32_t>(b.x - a.x);
  int64_t s = (dx >> 2) * 3;
  int64_t ady = dy < 0 ? -dy : dy;
  int64_t as = s < 0 ? -s : s;
  int base;
  if (ady > (as >> 1) * 5) {
    base = 2;
  } else if (as <= (ady >> 1) * 5) {
    base = 1;
  } else {
    base = 0;
  }
  int r;
  if (dy >= 0 && s >= 0) {
    r = base + 4;
  } else if (dy < 0 && s > 0) {
    r = 4 - base;
  } else if (dy > 0 && s < 0) {
    r = 8 - base;
  } else {
    r = base;
  }
  return r % 8;
}

}  // namespace kelvarn
