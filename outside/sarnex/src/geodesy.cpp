// Distances, bearings and target points on WGS 84, and the distance from a point to a polyline.
#include "internal.h"

#include <GeographicLib/GeodesicLine.hpp>
#include <GeographicLib/Math.hpp>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace sarnex_detail;
using GeographicLib::Geodesic;
using GeographicLib::GeodesicLine;

namespace {

constexpr double kPi = 3.14159265358979323846;

double InverseMetres(const LatLon& a, const LatLon& b) {
  double s12 = 0.0;
  Wgs84().Inverse(a.lat, a.lon, b.lat, b.lon, s12);
  return s12;
}

// Azimuth normalised into [0, 360).
double NormaliseAzimuth(double azi) {
  if (!std::isfinite(azi)) return 0.0;
  double a = std::fmod(azi, 360.0);
  if (a < 0.0) a += 360.0;
  if (a >= 360.0) a = 0.0;
  return a;
}

}  // namespace

double geoDistance(const geoPoint& a, const geoPoint& b) {
  if (a == b) return 0.0;
  try {
    return InverseMetres(ToDegrees(a), ToDegrees(b)) / 1000.0;
  } catch (...) {
    return 0.0;
  }
}

double geoBearing(const geoPoint& from, const geoPoint& to, int32_t degrees) {
  if (from == to) return 0.0;
  try {
    const LatLon a = ToDegrees(from);
    const LatLon b = ToDegrees(to);
    double azi1 = 0.0, azi2 = 0.0;
    Wgs84().Inverse(a.lat, a.lon, b.lat, b.lon, azi1, azi2);
    const double deg = NormaliseAzimuth(azi1);
    if (degrees) return deg;
    const double rad = deg * kPi / 180.0;
    return rad < 2.0 * kPi ? rad : 0.0;
  } catch (...) {
    return 0.0;
  }
}

int32_t geoTargetPoint(const geoPoint& from, double bearing, double distanceKm, geoPoint* out, int32_t degrees) {
  if (!out || !std::isfinite(bearing) || !std::isfinite(distanceKm)) return -1;
  try {
    const LatLon a = ToDegrees(from);
    const double azi = degrees ? bearing : bearing * 180.0 / kPi;
    double lat2 = 0.0, lon2 = 0.0;
    Wgs84().Direct(a.lat, a.lon, azi, distanceKm * 1000.0, lat2, lon2);
    if (!std::isfinite(lat2) || !std::isfinite(lon2)) return -1;
    *out = FromDegrees(lat2, lon2);
    return 0;
  } catch (...) {
    return -1;
  }
}

// ---- Point to polyline ----

namespace {

// What is known about one vertex relative to the point p.
struct VertexView {
  LatLon at;
  double metres;  // geodesic distance to p
  double azimuth; // azimuth at the vertex toward p (degrees); meaningless when metres == 0
};

// Measured from p, exactly as geoDistance(p, v) measures, so that the distances agree bit for bit.
VertexView ViewVertex(const geoPoint& v, const LatLon& p) {
  VertexView view{ToDegrees(v), 0.0, 0.0};
  double azi_at_p = 0.0, azi_at_v = 0.0;
  Wgs84().Inverse(p.lat, p.lon, view.at.lat, view.at.lon, view.metres, azi_at_p, azi_at_v);
  view.azimuth = azi_at_v + 180.0;  // the geodesic arrives at v heading azi_at_v; p lies behind it
  return view;
}

struct Candidate {
  geoPoint point;
  double metres;
};

// The nearest point of the geodesic segment a-b to p, given the views of both ends. The answer is an end
// bit for bit when the foot falls at or beyond it, otherwise the packed foot; in every case the distance
// is measured again from the packed point, and an end is preferred when it is no farther.
Candidate NearestOnSegment(const geoPoint& pa, const VertexView& a, const geoPoint& pb, const VertexView& b,
                           const LatLon& p) {
  const Candidate at_a{pa, a.metres};
  const Candidate at_b{pb, b.metres};
  const Candidate nearer_end = b.metres < a.metres ? at_b : at_a;
  if (pa == pb || a.metres == 0.0) return at_a;
  if (b.metres == 0.0) return at_b;

  const GeodesicLine line = Wgs84().InverseLine(a.at.lat, a.at.lon, b.at.lat, b.at.lon);
  const double length = line.Distance();
  if (!(length > 0.0)) return nearer_end;

  // Foot before a: the distance grows when leaving a along the segment.
  const double cos_a = std::cos((a.azimuth - line.Azimuth()) * kPi / 180.0);
  if (cos_a <= 0.0) return at_a;
  // Foot beyond b: the distance still shrinks when arriving at b.
  double lat_b = 0.0, lon_b = 0.0, azi_b = 0.0;
  line.Position(length, lat_b, lon_b, azi_b);
  const double cos_b = std::cos((b.azimuth - azi_b) * kPi / 180.0);
  if (cos_b >= 0.0) return at_b;

  // Newton steps on the arc length s: the foot is where the geodesic to p leaves at right angles. The
  // step cos(theta) * m12 / M21 is exact to first order (tan(ds) = cos(theta) tan(r) on a sphere).
  double s = std::fmin(std::fmax(a.metres * cos_a, 0.0), length);
  bool converged = false;
  for (int iter = 0; iter < 30; ++iter) {
    double lat = 0.0, lon = 0.0, azi = 0.0;
    line.Position(s, lat, lon, azi);
    double r = 0.0, azi1 = 0.0, azi2 = 0.0, m12 = 0.0, M12 = 0.0, M21 = 0.0;
    Wgs84().Inverse(lat, lon, p.lat, p.lon, r, azi1, azi2, m12, M12, M21);
    const double c = std::cos((azi1 - azi) * kPi / 180.0);
    double step = M21 > 1e-3 ? c * m12 / M21 : c * r;
    const double next = std::fmin(std::fmax(s + step, 0.0), length);
    step = next - s;
    s = next;
    if (std::fabs(step) < 1e-5) {
      converged = true;
      break;
    }
  }
  if (!converged) {
    // Far points (beyond a quarter meridian) may defeat Newton; a golden-section search on the
    // segment always finds a local minimum.
    double lo = 0.0, hi = length;
    auto dist_at = [&](double t) {
      double lat = 0.0, lon = 0.0;
      line.Position(t, lat, lon);
      double r = 0.0;
      Wgs84().Inverse(lat, lon, p.lat, p.lon, r);
      return r;
    };
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = dist_at(x1), f2 = dist_at(x2);
    for (int i = 0; i < 80 && hi - lo > 1e-4; ++i) {
      if (f1 < f2) {
        hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = dist_at(x1);
      } else {
        lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = dist_at(x2);
      }
    }
    s = (lo + hi) / 2.0;
  }
  if (s <= 0.0) return at_a;
  if (s >= length) return at_b;

  double lat = 0.0, lon = 0.0;
  line.Position(s, lat, lon);
  const geoPoint foot = FromDegrees(lat, lon);
  if (foot == pa) return at_a;
  if (foot == pb) return at_b;
  const Candidate interior{foot, InverseMetres(p, ToDegrees(foot))};
  if (interior.metres >= nearer_end.metres) return nearer_end;
  return interior;
}

struct LineAnswer {
  double metres;
  geoPoint nearest;
  int32_t segment;
};

// Nearest point of a line (count >= 1) with the segment numbering of the header; `closed` adds the
// segment from the last point back to the first, numbered `count`.
LineAnswer NearestOnLine(const geoPoint& pp, const geoPoint* line, int32_t count, bool closed) {
  const LatLon p = ToDegrees(pp);
  std::vector<VertexView> views;
  views.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) views.push_back(ViewVertex(line[i], p));

  if (count == 1) return {views[0].metres, line[0], 0};
  LineAnswer best{DBL_MAX, line[0], 1};
  auto consider = [&](int32_t ia, int32_t ib, int32_t segment) {
    const VertexView& a = views[ia];
    const VertexView& b = views[ib];
    // A lower bound from the triangle inequality skips segments that cannot win (ties keep the first).
    const double length = line[ia] == line[ib] ? 0.0 : InverseMetres(a.at, b.at);
    if (0.5 * (a.metres + b.metres - length) - 1e-6 > best.metres) return;
    const Candidate c = NearestOnSegment(line[ia], a, line[ib], b, p);
    if (c.metres < best.metres) best = {c.metres, c.point, segment};
  };
  for (int32_t k = 1; k < count; ++k) consider(k - 1, k, k);
  if (closed && count > 2) consider(count - 1, 0, count);
  return best;
}

}  // namespace

double geoDistanceToLine(const geoPoint& p, const geoPoint* line, int32_t count, geoPoint* nearest,
                         int32_t* segment) {
  if (!line || count < 1) return DBL_MAX;
  try {
    const LineAnswer answer = NearestOnLine(p, line, count, false);
    if (nearest) *nearest = answer.nearest;
    if (segment) *segment = answer.segment;
    return answer.metres / 1000.0;
  } catch (...) {
    return DBL_MAX;
  }
}

int32_t geoPolyAndLineProximity(const geoPoint* poly, int32_t polyCount, const geoPoint* line, int32_t lineCount,
                                int32_t closed, double* distanceKm, int32_t* segment, geoPoint* nearest) {
  if (!poly || polyCount != 1 || !line || lineCount < 1 || !distanceKm) return -1;
  try {
    const LineAnswer answer = NearestOnLine(poly[0], line, lineCount, closed != 0);
    *distanceKm = answer.metres / 1000.0;
    if (segment) *segment = answer.segment;
    if (nearest) *nearest = answer.nearest;
    return 0;
  } catch (...) {
    return -1;
  }
}
