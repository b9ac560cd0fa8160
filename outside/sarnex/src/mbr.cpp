// Bounding rectangles: around a point, merged, grown or shrunk, and the corridor boxes of a line.
#include "internal.h"

#include <GeographicLib/GeodesicLine.hpp>

#include <algorithm>
#include <cmath>

using namespace sarnex_detail;
using GeographicLib::Geodesic;

namespace sarnex_detail {

double MaxLongitudeSpan(double lat, double km) {
  const double metres = std::fabs(km) * 1000.0;
  if (metres == 0.0) return 0.0;
  // A pole within the distance: every longitude is reachable.
  double to_pole = 0.0;
  Wgs84().Inverse(lat, 0.0, lat >= 0.0 ? 90.0 : -90.0, 0.0, to_pole);
  if (metres >= to_pole) return 180.0;
  // The span of the points at exactly that distance is largest at one azimuth in (0, 180); the span is
  // unimodal in the azimuth, so a golden-section search finds it. Nearer points span less.
  auto span = [&](double azi) {
    double lat2 = 0.0, lon2 = 0.0, dummy = 0.0;
    Wgs84().GenDirect(lat, 0.0, azi, false, metres, Geodesic::LONGITUDE | Geodesic::LONG_UNROLL, lat2, lon2,
                      dummy, dummy, dummy, dummy, dummy, dummy);
    return lon2;
  };
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double lo = 0.0, hi = 180.0;
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  double f1 = span(x1), f2 = span(x2);
  for (int i = 0; i < 48; ++i) {
    if (f1 > f2) {
      hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = span(x1);
    } else {
      lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = span(x2);
    }
  }
  const double best = std::max({f1, f2, span(90.0)});
  return std::min(best, 180.0);
}

}  // namespace sarnex_detail

namespace {

constexpr double kScale = GEO_UNITS_PER_DEGREE;
constexpr double kPi = 3.14159265358979323846;
// Slack added outward when a computed edge is rounded to packed units (covers the last bits of the
// geodesic computation; two units are 2.4 cm at most).
constexpr double kSlackUnits = 2.0;

// Latitude `km` north (positive) or south (negative) of `lat` along the meridian, clamped to +-90.
double MoveAlongMeridian(double lat, double km) {
  if (km == 0.0) return lat;
  double lat2 = 0.0, lon2 = 0.0;
  Wgs84().Direct(lat, 0.0, km >= 0.0 ? 0.0 : 180.0, std::fabs(km) * 1000.0, lat2, lon2);
  // Passing over a pole: the meridian turns back, but the box edge stays at the pole.
  double to_pole = 0.0;
  const double pole = km >= 0.0 ? 90.0 : -90.0;
  Wgs84().Inverse(lat, 0.0, pole, 0.0, to_pole);
  if (std::fabs(km) * 1000.0 >= to_pole) return pole;
  return std::clamp(lat2, -90.0, 90.0);
}

// Unclipped packed edges in double: y of a latitude, x of a longitude (no wrapping).
double YOf(double lat) { return (256.0 - lat) * kScale; }
double XOf(double lon) { return (lon + 256.0) * kScale; }

uint32_t ClampY(double y) {
  return static_cast<uint32_t>(std::clamp(y, static_cast<double>(GEO_WORLD_MIN_Y), static_cast<double>(GEO_WORLD_MAX_Y)));
}
uint32_t ClampX(double x) {
  return static_cast<uint32_t>(std::clamp(x, static_cast<double>(GEO_WORLD_MIN_X), static_cast<double>(GEO_WORLD_MAX_X)));
}

struct DegreeBox {
  double north, south;  // latitudes
  double west, east;    // longitudes, west <= east, not wrapped
};

// Grows (or shrinks) a degree box by `km` on every side. The east-west step is the largest longitude
// span of `km` at the most poleward latitude of the inner box (the input when growing, the result when
// shrinking): every point within `km` of the inner box then lies in the outer one, and a shrink undoes
// a grow. Returns false when the result is inverted.
bool GrowBox(DegreeBox& box, double km) {
  DegreeBox out = box;
  out.north = MoveAlongMeridian(box.north, km);
  out.south = MoveAlongMeridian(box.south, -km);
  if (out.south > out.north) return false;
  const DegreeBox& inner = km >= 0.0 ? box : out;
  const double poleward = std::max(std::fabs(inner.north), std::fabs(inner.south));
  const double span = MaxLongitudeSpan(poleward, km);
  if (km >= 0.0) {
    if (span >= 180.0) {
      out.west = -180.0, out.east = 180.0;
    } else {
      out.west = box.west - span, out.east = box.east + span;
    }
  } else {
    if (span >= 180.0) return false;
    out.west = box.west + span, out.east = box.east - span;
    if (out.west > out.east) return false;
  }
  box = out;
  return true;
}

// Packs a grown box outward, `slack` units beyond its edges, clipped to the world range.
geoRect PackOutward(const DegreeBox& b, double slack = kSlackUnits) {
  geoRect r;
  r.p1.y = ClampY(std::floor(YOf(b.north) - slack));
  r.p2.y = ClampY(std::ceil(YOf(b.south) + slack));
  r.p1.x = ClampX(std::floor(XOf(b.west) - slack));
  r.p2.x = ClampX(std::ceil(XOf(b.east) + slack));
  return r;
}

// Degree box of a packed rectangle without wrapping x (the rectangle is already in the world range).
DegreeBox DegreesOf(const geoRect& r) {
  return {256.0 - r.p1.y / kScale, 256.0 - r.p2.y / kScale, r.p1.x / kScale - 256.0, r.p2.x / kScale - 256.0};
}

}  // namespace

int32_t geoPointMBR(const geoPoint& centre, double radiusKm, geoRect* out, int32_t clip) {
  if (!out || !std::isfinite(radiusKm) || radiusKm < 0.0) return -1;
  try {
    const LatLon c = ToDegrees(centre);
    DegreeBox box{c.lat, c.lat, c.lon, c.lon};
    if (!GrowBox(box, radiusKm)) return -1;
    const bool full_width = box.east - box.west >= 360.0;
    if (clip || full_width) {
      geoRect r = PackOutward(box);
      if (full_width) r.p1.x = GEO_WORLD_MIN_X, r.p2.x = GEO_WORLD_MAX_X;
      *out = r;
      return 0;
    }
    // Unclipped: longitudes wrapped into the world range; across +-180 degrees x1 > x2.
    geoRect r = PackOutward({box.north, box.south, 0.0, 0.0});
    const double wx = std::floor(XOf(box.west) - kSlackUnits);
    const double ex = std::ceil(XOf(box.east) + kSlackUnits);
    const double turn = 360.0 * kScale;
    auto wrap = [&](double x) {
      while (x < GEO_WORLD_MIN_X) x += turn;
      while (x > GEO_WORLD_MAX_X) x -= turn;
      return static_cast<uint32_t>(x);
    };
    r.p1.x = wrap(wx);
    r.p2.x = wrap(ex);
    if (ex - wx >= turn) r.p1.x = GEO_WORLD_MIN_X, r.p2.x = GEO_WORLD_MAX_X;
    *out = r;
    return 0;
  } catch (...) {
    return -1;
  }
}

int32_t geoMergeMBRs(const geoRect* rects, int32_t count, geoRect* out) {
  if (!out) return -1;
  bool any = false;
  geoRect m{};
  for (int32_t i = 0; rects && i < count; ++i) {
    const geoRect& r = rects[i];
    if (!geoRectIsValid(r)) continue;
    if (!any) {
      m = r;
      any = true;
      continue;
    }
    m.p1.x = std::min(m.p1.x, r.p1.x);
    m.p1.y = std::min(m.p1.y, r.p1.y);
    m.p2.x = std::max(m.p2.x, r.p2.x);
    m.p2.y = std::max(m.p2.y, r.p2.y);
  }
  *out = any ? m : geoRect{};
  return any ? 0 : -1;
}

int32_t geoExpandMBR(geoRect* r, double distanceKm) {
  if (!r || !geoRectIsValid(*r) || !std::isfinite(distanceKm)) return -1;
  if (distanceKm == 0.0) return 0;
  try {
    DegreeBox box = DegreesOf(*r);
    if (!GrowBox(box, distanceKm)) return -1;
    geoRect out;
    if (distanceKm > 0.0) {
      out = PackOutward(box, 0.0);  // no slack, so that a shrink by the same distance undoes it
    } else {
      // Shrinking packs to the nearest unit, so that +d then -d gives the input back.
      out.p1.y = ClampY(std::floor(YOf(box.north) + 0.5));
      out.p2.y = ClampY(std::floor(YOf(box.south) + 0.5));
      out.p1.x = ClampX(std::floor(XOf(box.west) + 0.5));
      out.p2.x = ClampX(std::floor(XOf(box.east) + 0.5));
    }
    if (out.p1.x > out.p2.x || out.p1.y > out.p2.y) return -1;
    *r = out;
    return 0;
  } catch (...) {
    return -1;
  }
}

geoRect geoLineSingleMBR(const geoPoint* pts, int32_t count) {
  if (!pts || count < 1) return geoRect{};
  geoRect r{pts[0], pts[0]};
  for (int32_t i = 1; i < count; ++i) {
    r.p1.x = std::min(r.p1.x, pts[i].x);
    r.p1.y = std::min(r.p1.y, pts[i].y);
    r.p2.x = std::max(r.p2.x, pts[i].x);
    r.p2.y = std::max(r.p2.y, pts[i].y);
  }
  return r;
}

namespace {

// The degree box of one geodesic segment: its ends, and the latitude of the geodesic's vertex when the
// segment passes it (a geodesic bulges poleward between two points).
DegreeBox SegmentBox(const geoPoint& pa, const geoPoint& pb) {
  const LatLon a = ToDegrees(pa), b = ToDegrees(pb);
  DegreeBox box{std::max(a.lat, b.lat), std::min(a.lat, b.lat), std::min(a.lon, b.lon), std::max(a.lon, b.lon)};
  if (pa == pb) return box;
  const GeographicLib::GeodesicLine line = Wgs84().InverseLine(a.lat, a.lon, b.lat, b.lon);
  double lat2 = 0.0, lon2 = 0.0, azi2 = 0.0;
  line.Position(line.Distance(), lat2, lon2, azi2);
  const double c1 = std::cos(line.Azimuth() * kPi / 180.0), c2 = std::cos(azi2 * kPi / 180.0);
  if ((c1 > 0.0) != (c2 > 0.0) || c1 == 0.0 || c2 == 0.0) {
    // The vertex: reduced latitude beta with cos(beta) = |sin(alpha0)|; tan(phi) = tan(beta) / (1 - f).
    const double sin_a0 = std::sin(line.EquatorialAzimuth() * kPi / 180.0);
    const double beta = std::acos(std::min(1.0, std::fabs(sin_a0)));
    const double phi = std::atan(std::tan(beta) / (1.0 - Wgs84().Flattening())) * 180.0 / kPi;
    if (c1 >= 0.0 && c2 <= 0.0) box.north = std::max(box.north, phi);
    if (c1 <= 0.0 && c2 >= 0.0) box.south = std::min(box.south, -phi);
  }
  return box;
}

}  // namespace

int32_t geoLineMBR(const geoPoint* line, int32_t count, double widthKm, geoRect* boxes, int32_t capacity) {
  if (!line || count < 1 || !std::isfinite(widthKm) || widthKm < 0.0) return -1;
  const int32_t needed = count == 1 ? 1 : count - 1;
  if (!boxes || capacity <= 0) return needed;
  try {
    const int32_t n = std::min(needed, capacity);
    for (int32_t k = 0; k < n; ++k) {
      const geoPoint& a = line[k];
      const geoPoint& b = count == 1 ? line[0] : line[k + 1];
      DegreeBox box = SegmentBox(a, b);
      // The box follows packed x order: west and east are the packed ends unwrapped.
      box.west = std::min(a.x, b.x) / kScale - 256.0;
      box.east = std::max(a.x, b.x) / kScale - 256.0;
      if (!GrowBox(box, widthKm)) return -1;
      boxes[k] = PackOutward(box);
    }
    return needed;
  } catch (...) {
    return -1;
  }
}
