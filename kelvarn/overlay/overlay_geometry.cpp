/*
 * Computes kilometre distances from a packed point to another point, a segment or a whole overlay
 * link, on a flat approximation whose x scale follows the cosine of the latitude. The segment
 * routine finds the nearest point and measures to it, and the link routines walk the polyline
 * segment by segment. No state is kept between calls.
 */
#include <kelvarn/overlay_geometry.h>

#include <cmath>

#include <kelvarn/link_overlay.h>

namespace kelvarn {

namespace {

constexpr double kPi = 3.14159265358979323846;

// km per x unit at the latitude of p (negative beyond the poles of the packed range; only squares and
// products of it are used).
double ScaleX(const GP& p) {
  // Latitude falls as y grows: y = 2147483648 gives 256 - 256 = 0 degrees, and y = 1769996288
  // gives 256 - 211 = 45.
  double latitude = 256.0 - static_cast<double>(p.y) / 8388608.0;
  return std::cos(latitude * kPi / 180.0) * kOverlayKmPerUnitX;
}

double Dx(uint32_t to, uint32_t from) { return static_cast<double>(to) - static_cast<double>(from); }

uint32_t ToUnits(double v) {
  // The negated test also catches NaN, which would pass a plain v < 0.0 check and reach the cast.
  if (!(v >= 0.0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<uint32_t>(std::floor(v + 0.5));
}

}  // namespace

const GP& OverlayPolylinePoint(const OverlayLink& l, size_t i) {
  return i == 0 ? l.a : i <= l.shape.size() ? l.shape[i - 1] : l.b;
}

double OverlayDistance(const GP& a, const GP& b) {
  double x = Dx(b.x, a.x) * ScaleX(a);
  double y = Dx(b.y, a.y) * kOverlayKmPerUnitY;
  return std::sqrt(x * x + y * y);
}

double OverlaySegmentDistance(const GP& p, const GP& a, const GP& b, GP* nearest) {
  double sx = ScaleX(a);
  double abx = Dx(b.x, a.x) * sx, aby = Dx(b.y, a.y) * kOverlayKmPerUnitY;
  double apx = Dx(p.x, a.x) * sx, apy = Dx(p.y, a.y) * kOverlayKmPerUnitY;
  double bpx = apx - abx, bpy = apy - aby;
  double ab2 = abx * abx + aby * aby, pa2 = apx * apx + apy * apy, pb2 = bpx * bpx + bpy * bpy;
  GP n;
  // By the law of cosines the angle at a is 90 degrees or more here, so a is nearest: with a =
  // (0,0), b = (4,0), p = (-1,1), 26 >= 16 + 2. Equal ends also land here, which keeps ab2 = 0 out
  // of the division below.
  if (pb2 >= ab2 + pa2) {
    n = a;
  } else if (pa2 >= ab2 + pb2) {
    n = b;
  } else {
    // Here ab2 > 0: the foot lies strictly between the ends.
    double t = (apx * abx + apy * aby) / ab2;
    n.x = sx != 0.0 ? ToUnits(static_cast<double>(a.x) + t * abx / sx) : a.x;
    n.y = ToUnits(static_cast<double>(a.y) + t * aby / kOverlayKmPerUnitY);
    n.tag = p.tag;
  }
  if (nearest != nullptr) *nearest = n;
  return OverlayDistance(p, n);
}

double OverlayLinkLength(const OverlayLink& link) {
  double km = 0.0;
  size_t n = link.shape.size() + 2;
  for (size_t i = 0; i + 1 < n; ++i) {
    km += OverlayDistance(OverlayPolylinePoint(link, i), OverlayPolylinePoint(link, i + 1));
  }
  return km;
}

LinkDistance DistanceToLink(const GP& p, const OverlayLink& link, std::vector<GP>* path) {
  LinkDistance best;
  double before = 0.0;  // km from A to the start of segment k
  size_t n = link.shape.size() + 2;
  for (size_t k = 0; k + 1 < n; ++k) {
    const GP& s = OverlayPolylinePoint(link, k);
    const GP& e = OverlayPolylinePoint(link, k + 1);
    GP near;
    double d = OverlaySegmentDistance(p, s, e, &near);
    // The strict comparison keeps the earliest segment when two are equally near, as at a shared
    // corner.
    if (d < best.km) {
      best.km = d;
      best.segment = static_cast<int32_t>(k);
      best.nearest = near;
      best.along = before + OverlayDistance(s, near);
    }
    before += OverlayDistance(s, e);
  }
  if (path != nullptr && best.segment >= 0) {
    path->clear();
    // For segment 1 the path is A, shape[0], the nearest point, then p.
    for (size_t i = 0; i <= static_cast<size_t>(best.segment); ++i) path->push_back(OverlayPolylinePoint(link, i));
    path->push_back(best.nearest);
    path->push_back(p);
  }
  return best;
}

}  // namespace kelvarn
