// Packed coordinates, rectangles, units and the coordinate-system counter.
#include "internal.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>

namespace sarnex_detail {

namespace {
constexpr double kScale = GEO_UNITS_PER_DEGREE;
// One turn is 360 * 2^23 = 3,019,898,880 units, too large for a signed 32-bit integer. It must
// agree with kScale, or wrapped longitudes would shift.
constexpr int64_t kFullTurn = int64_t{360} << 23;
}  // namespace

LatLon ToDegrees(const geoPoint& p) {
  // y grows southward from latitude 256, so y = 0 gives 256 and is then clamped to 90.
  double lat = 256.0 - static_cast<double>(p.y) / kScale;
  if (lat > 90.0) lat = 90.0;
  if (lat < -90.0) lat = -90.0;
  // Wrap x into the world range first, in integers, so the longitude is exact.
  int64_t x = static_cast<int64_t>(p.x) - GEO_WORLD_MIN_X;
  x %= kFullTurn;
  // The % operator keeps the sign of its left side. One unit west of GEO_WORLD_MIN_X gives -1 here
  // and becomes kFullTurn - 1, just below 180 degrees.
  if (x < 0) x += kFullTurn;
  const double lon = static_cast<double>(x) / kScale - 180.0;
  return {lat, lon};
}

geoPoint FromDegrees(double lat, double lon) {
  if (lat > 90.0) lat = 90.0;
  if (lat < -90.0) lat = -90.0;
  lon = std::remainder(lon, 360.0);  // [-180, 180]
  // Both -180 and 180 name the same meridian; folding 180 onto -180 gives it a single packed x.
  if (lon >= 180.0) lon -= 360.0;
  const double y = std::floor((256.0 - lat) * kScale + 0.5);
  double x = std::floor((lon + 256.0) * kScale + 0.5);
  if (x > static_cast<double>(GEO_WORLD_MAX_X)) x -= static_cast<double>(kFullTurn);  // rounded onto 180 E
  return {static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
}

}  // namespace sarnex_detail

using namespace sarnex_detail;

// The finite check guards the integer casts in FromDegrees, since a NaN would pass through its
// clamps. On failure *out is left as it was.
int32_t geoPointFromDegrees(double latitude, double longitude, geoPoint* out) {
  if (!out || !std::isfinite(latitude) || !std::isfinite(longitude)) return -1;
  *out = FromDegrees(latitude, longitude);
  return 0;
}

double geoPointLatitude(const geoPoint& p) { return ToDegrees(p).lat; }
double geoPointLongitude(const geoPoint& p) { return ToDegrees(p).lon; }

// Edges are inclusive, so a rectangle of one point is valid. One that crosses 180 degrees with
// p1.x > p2.x, as geoPointMBR can return unclipped, is not.
BOOL geoRectIsValid(const geoRect& r) {
  auto in_world = [](const geoPoint& p) {
    return p.x >= GEO_WORLD_MIN_X && p.x <= GEO_WORLD_MAX_X && p.y >= GEO_WORLD_MIN_Y && p.y <= GEO_WORLD_MAX_Y;
  };
  return (r.p1.x <= r.p2.x && r.p1.y <= r.p2.y && in_world(r.p1) && in_world(r.p2)) ? TRUE : FALSE;
}

// ---- Units ----

BOOL GeoUnits_ValidSystem(int32_t system) { return (system >= 0 && system <= 3) ? TRUE : FALSE; }

GEO_UNIT_DISTANCE GeoUnits_DefUnitFromSys(int32_t system) {
  switch (system) {
    case GEO_SYS_US:
      return GEO_MILES;
    case GEO_SYS_NAUTICAL:
    case GEO_SYS_NAUTICAL_FEET:
      return GEO_NAUTICAL_MILES;
    default:
      return GEO_KILOMETERS;
  }
}

GEO_UNIT_VELOCITY GeoUnits_DefVelUnitFromSys(int32_t system) {
  switch (system) {
    case GEO_SYS_US:
      return GEO_MPH;
    case GEO_SYS_NAUTICAL:
    case GEO_SYS_NAUTICAL_FEET:
      return GEO_KNOTS;
    default:
      return GEO_KPH;
  }
}

namespace {
// Metres per unit; 0 for an unknown code.
double MetresPerDistanceUnit(GEO_UNIT_DISTANCE u) {
  switch (u) {
    case GEO_KILOMETERS: return 1000.0;
    case GEO_METERS: return 1.0;
    case GEO_MILES: return 1609.344;
    case GEO_FEET: return 0.3048;
    case GEO_NAUTICAL_MILES: return 1852.0;
  }
  return 0.0;
}
// Metres per hour per unit; 0 for an unknown code.
double MetresPerHourPerVelocityUnit(GEO_UNIT_VELOCITY u) {
  switch (u) {
    case GEO_KPH: return 1000.0;
    case GEO_MPH: return 1609.344;
    case GEO_KNOTS: return 1852.0;
  }
  return 0.0;
}
double Convert(double value, double from, double to) {
  if (from == 0.0 || to == 0.0) return 0.0;
  // Returning early keeps equal units bit for bit, where multiplying and dividing could round.
  // Otherwise 5 miles to kilometres is 5 * 1609.344 / 1000 = 8.04672.
  if (from == to) return value;
  return value * from / to;
}
}  // namespace

double GeoUnits_ConvertDistance(double value, GEO_UNIT_DISTANCE from, GEO_UNIT_DISTANCE to) {
  return Convert(value, MetresPerDistanceUnit(from), MetresPerDistanceUnit(to));
}

double GeoUnits_ConvertVelocity(double value, GEO_UNIT_VELOCITY from, GEO_UNIT_VELOCITY to) {
  return Convert(value, MetresPerHourPerVelocityUnit(from), MetresPerHourPerVelocityUnit(to));
}

namespace {
bool IsPrime(uint32_t n) {
  if (n < 2) return false;
  if (n % 2 == 0) return n == 2;
  if (n % 3 == 0) return n == 3;
  // Past 2 and 3, primes have the form 6k - 1 or 6k + 1, hence d and d + 2. d is 64 bits wide
  // because 65537 * 65537 would wrap in 32 bits and the loop would run on.
  for (uint64_t d = 5; d * d <= n; d += 6) {
    if (n % d == 0 || n % (d + 2) == 0) return false;
  }
  return true;
}
}  // namespace

// The result is strictly above n (7 gives 11) until n reaches the largest 32-bit prime, which is
// then returned itself. That cap also stops c from overflowing.
uint32_t GeoUnits_NextPrimeAbove(uint32_t n) {
  constexpr uint32_t kLargestPrime = 4294967291u;
  if (n >= kLargestPrime) return kLargestPrime;
  for (uint32_t c = n + 1;; ++c) {
    if (IsPrime(c)) return c;
  }
}

// ---- Coordinate systems ----

namespace {
std::mutex g_coord_mutex;
std::string g_coord_folder;
// Changed only under the mutex, together with the folder; atomic because InitCount reads it
// without the lock.
std::atomic<int32_t> g_coord_inits{0};
}  // namespace

// Calls nest: each one replaces the folder and adds to the count, and the folder is cleared when
// the matching number of closes is reached.
BOOL GeoCoord::InitCoordSystem(const char* folder) {
  if (!folder) return FALSE;
  std::lock_guard lock(g_coord_mutex);
  g_coord_folder = folder;
  ++g_coord_inits;
  return TRUE;
}

void GeoCoord::CloseCoordSystem() {
  std::lock_guard lock(g_coord_mutex);
  // A close without an open init does nothing, so the count cannot go below zero.
  if (g_coord_inits > 0 && --g_coord_inits == 0) g_coord_folder.clear();
}

int32_t GeoCoord::InitCount() { return g_coord_inits.load(); }
