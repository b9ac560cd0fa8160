/*
 * Converts fixes between degrees and the map's packed 32-bit coordinates, and does the heading and
 * rectangle arithmetic behind panning and rotating the map. Packed x grows to the east and packed
 * y to the south, both shifted by 256 degrees so that they stay positive. A quad's corners run
 * from the low x, low y corner to high x, then high y, then back to low x, and the width, height,
 * centre and inflation all rely on that order. Differences are taken in signed 64 bits, since
 * unsigned 32-bit ones would wrap below zero. Nothing here keeps state between calls.
 */
#include <gps/component/tracking_geometry.h>

#include <qvutil/qvutil.h>

#include <algorithm>
#include <cmath>

namespace gps::component {

namespace {
// This is 2 to the power 23, so 512 degrees fill the 32-bit range exactly.
constexpr double kUnitsPerDegree = 8388608.0;
constexpr int64_t kWorldMaxX = 0xD9FFFFFF;  // just west of +180
constexpr int64_t kWorldWidth = int64_t{360} * 8388608;
}

// Gives nothing for a fix that is not finite or lies off the globe. Latitude 0, longitude 0 packs
// to 0x80000000 in both axes. Longitude 180 first gives 0xDA000000, one above the maximum, and
// after one turn is taken off becomes 0x26000000, the same x as -180.
std::optional<PackedXY> PackFix(double latitude, double longitude) {
  if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0)
    return std::nullopt;
  auto x = static_cast<int64_t>(std::floor((longitude + 256.0) * kUnitsPerDegree + 0.5));
  const auto y = static_cast<int64_t>(std::floor((256.0 - latitude) * kUnitsPerDegree + 0.5));
  // +180 (and what rounds to it) is the meridian of -180, where the map's x range begins.
  if (x > kWorldMaxX) x -= kWorldWidth;
  return PackedXY{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
}

double UnpackLatitude(uint32_t y) { return 256.0 - y / kUnitsPerDegree; }
double UnpackLongitude(uint32_t x) { return x / kUnitsPerDegree - 256.0; }

// Rounds to one of 16 directions 22.5 degrees apart. The loop covers 22.5 to 337.5; what is left,
// below 11.25 or above 348.75, is north. On a border the lower sector is met first, so 33.75 gives
// 22.5, while 11.25 already gives 22.5 because north is not tested. A NaN also ends as 0.
double SnapHeading(double heading) {
  for (int i = 1; i < 16; ++i) {
    const double sector = 22.5 * i;
    if (std::fabs(heading - sector) <= 11.25) return sector;
  }
  return 0.0;
}

// Averages the two headings along the shorter arc. For 350 and 20 the plain mean is 185; they are
// 330 apart, so 180 is added, and 365 comes back into the circle as 5. If one value is not finite,
// the other is returned as it is.
double SmoothHeading(double smoothed, double heading) {
  if (!std::isfinite(heading)) return smoothed;
  if (!std::isfinite(smoothed)) return heading;
  double mean = (heading + smoothed) * 0.5;
  // Headings more than half a turn apart meet on the other side of the circle.
  if (std::fabs(heading - smoothed) > 180.0) mean += 180.0;
  mean = std::fmod(mean, 360.0);
  return mean < 0.0 ? mean + 360.0 : mean;
}

// The map turns against the heading: 90 gives 270. North would give 360, which is returned as 0 so
// that one direction has one value.
double RotationDegrees(double heading) {
  const double angle = 360.0 - SnapHeading(heading);
  return angle == 360.0 ? 0.0 : angle;
}

int64_t QuadWidth(const Quad& q) { return int64_t{q[1].x} - int64_t{q[0].x}; }
int64_t QuadHeight(const Quad& q) { return int64_t{q[2].y} - int64_t{q[1].y}; }

// Moves each side outwards by dx or dy, so the width grows by twice dx. Negative amounts shrink
// the quad, which is how PanToKeepRouteInView cuts its margin off the view.
Quad InflateQuad(const Quad& q, int64_t dx, int64_t dy) {
  auto move = [](uint32_t v, int64_t d) { return static_cast<uint32_t>(static_cast<int64_t>(v) + d); };
  Quad r = q;
  r[0] = {move(q[0].x, -dx), move(q[0].y, -dy)};
  r[1] = {move(q[1].x, dx), move(q[1].y, -dy)};
  r[2] = {move(q[2].x, dx), move(q[2].y, dy)};
  r[3] = {move(q[3].x, -dx), move(q[3].y, dy)};
  return r;
}

// Half the difference is added to the smaller value, so the order of the points does not matter,
// and an odd distance rounds down: 10 and 13 give 11.
PackedXY MidPoint(PackedXY a, PackedXY b) {
  auto mid = [](uint32_t u, uint32_t v) {
    const int64_t lo = std::min<int64_t>(u, v), hi = std::max<int64_t>(u, v);
    return static_cast<uint32_t>(lo + (hi - lo) / 2);
  };
  return {mid(a.x, b.x), mid(a.y, b.y)};
}

// Corners 0 and 2 lie opposite each other, so the middle of that diagonal is the centre.
PackedXY QuadCenter(const Quad& q) { return MidPoint(q[0], q[2]); }

bool PointInQuad(const Quad& q, PackedXY p) {
  const geoPoint poly[4] = {{q[0].x, q[0].y}, {q[1].x, q[1].y}, {q[2].x, q[2].y}, {q[3].x, q[3].y}};
  return utlGeoPtInPoly(geoPoint{p.x, p.y}, poly, 4) != FALSE;
}

}  // namespace gps::component
