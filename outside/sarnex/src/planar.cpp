// Planar tests on packed coordinates: point in ring, ring overlap and tag points. Products of coordinate
// differences need 65 bits, so they are taken in 128-bit integers and every decision is exact.
#include "internal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using i64 = int64_t;
using i128 = __int128;

// Sign of the cross product (b - a) x (c - a).
int Orientation(const geoPoint& a, const geoPoint& b, const geoPoint& c) {
  const i128 v = static_cast<i128>(static_cast<i64>(b.x) - a.x) * (static_cast<i64>(c.y) - a.y) -
                 static_cast<i128>(static_cast<i64>(b.y) - a.y) * (static_cast<i64>(c.x) - a.x);
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool OnSegment(const geoPoint& p, const geoPoint& a, const geoPoint& b) {
  return Orientation(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
         p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

// Segments a-b and c-d share at least one point (touching counts).
bool SegmentsMeet(const geoPoint& a, const geoPoint& b, const geoPoint& c, const geoPoint& d) {
  const int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d);
  const int o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return OnSegment(c, a, b) || OnSegment(d, a, b) || OnSegment(a, c, d) || OnSegment(b, c, d);
}

enum class Where { kOutside, kBoundary, kInside };

Where Locate(const geoPoint& p, const geoPoint* ring, int32_t count) {
  bool inside = false;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const geoPoint& a = ring[j];
    const geoPoint& b = ring[i];
    if (OnSegment(p, a, b)) return Where::kBoundary;
    // Half-open rule on y: an edge counts when it straddles the horizontal line through p.
    if ((a.y > p.y) != (b.y > p.y)) {
      // p lies left of the crossing when (p.x - a.x) * (b.y - a.y) < (b.x - a.x) * (p.y - a.y), with
      // the inequality turned when b.y < a.y.
      const i128 lhs = static_cast<i128>(static_cast<i64>(p.x) - a.x) * (static_cast<i64>(b.y) - a.y);
      const i128 rhs = static_cast<i128>(static_cast<i64>(b.x) - a.x) * (static_cast<i64>(p.y) - a.y);
      const bool left = b.y > a.y ? lhs < rhs : lhs > rhs;
      if (left) inside = !inside;
    }
  }
  return inside ? Where::kInside : Where::kOutside;
}

double BoundaryKm(const geoPoint& p, const geoPoint* ring, int32_t count) {
  double km = 0.0;
  if (geoPolyAndLineProximity(&p, 1, ring, count, 1, &km, nullptr, nullptr) != 0) return DBL_MAX;
  return km;
}

}  // namespace

BOOL geoPtInPolyPlanar(const geoPoint& pt, const geoPoint* ring, int32_t count) {
  if (!ring || count < 3) return FALSE;
  return Locate(pt, ring, count) != Where::kOutside ? TRUE : FALSE;
}

BOOL geoPtInPoly(const geoPoint& pt, const geoPoint* ring, int32_t count, double toleranceKm) {
  if (!ring || count < 3) return FALSE;
  const bool inside = Locate(pt, ring, count) != Where::kOutside;
  if (!std::isfinite(toleranceKm) || toleranceKm == 0.0) return inside ? TRUE : FALSE;
  if (toleranceKm < 0.0) {
    if (inside) return TRUE;
    return BoundaryKm(pt, ring, count) <= -toleranceKm ? TRUE : FALSE;
  }
  if (!inside) return FALSE;
  return BoundaryKm(pt, ring, count) <= toleranceKm ? FALSE : TRUE;
}

BOOL geoOverlappingPolys(const geoPoint* a, int32_t na, const geoPoint* b, int32_t nb) {
  if (!a || !b || na < 3 || nb < 3) return FALSE;
  // Quick refusal on the bounding boxes.
  const geoRect ba = geoLineSingleMBR(a, na), bb = geoLineSingleMBR(b, nb);
  if (ba.p2.x < bb.p1.x || bb.p2.x < ba.p1.x || ba.p2.y < bb.p1.y || bb.p2.y < ba.p1.y) return FALSE;
  for (int32_t i = 0, pi = na - 1; i < na; pi = i++) {
    for (int32_t j = 0, pj = nb - 1; j < nb; pj = j++) {
      if (SegmentsMeet(a[pi], a[i], b[pj], b[j])) return TRUE;
    }
  }
  // No edges meet: the rings are disjoint or one holds the other entirely.
  if (Locate(a[0], b, nb) != Where::kOutside || Locate(b[0], a, na) != Where::kOutside) return TRUE;
  return FALSE;
}

namespace {

// The widest inside run of the horizontal line y = yline (a value between integers, so it meets no
// vertex); its middle is returned with the nearer integer row `row`.
bool WidestRun(const geoPoint* ring, int32_t count, double yline, double* mid, double* width) {
  std::vector<double> xs;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const double ay = ring[j].y, by = ring[i].y;
    if ((ay > yline) != (by > yline)) {
      const double t = (yline - ay) / (by - ay);
      xs.push_back(static_cast<double>(ring[j].x) + t * (static_cast<double>(ring[i].x) - ring[j].x));
    }
  }
  std::sort(xs.begin(), xs.end());
  bool found = false;
  for (size_t k = 0; k + 1 < xs.size(); k += 2) {
    const double w = xs[k + 1] - xs[k];
    if (!found || w > *width) {
      *width = w;
      *mid = 0.5 * (xs[k] + xs[k + 1]);
      found = true;
    }
  }
  return found;
}

bool StrictlyInside(const geoPoint& p, const geoPoint* ring, int32_t count) {
  return Locate(p, ring, count) == Where::kInside;
}

bool TryRow(const geoPoint* ring, int32_t count, double row_line, geoPoint* out) {
  double mid = 0.0, width = 0.0;
  if (!WidestRun(ring, count, row_line, &mid, &width)) return false;
  const double x = std::floor(mid + 0.5);
  for (const double y : {std::floor(row_line), std::ceil(row_line)}) {
    const geoPoint c{static_cast<uint32_t>(x), static_cast<uint32_t>(y)};
    if (StrictlyInside(c, ring, count)) {
      *out = c;
      return true;
    }
  }
  return false;
}

}  // namespace

BOOL polyTagPoint(const geoPoint* ring, int32_t count, geoPoint* out) {
  if (!ring || !out || count < 3) return FALSE;
  // Area centroid, relative to the first vertex for precision.
  const double ox = ring[0].x, oy = ring[0].y;
  double area2 = 0.0, cx = 0.0, cy = 0.0;
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const double xj = ring[j].x - ox, yj = ring[j].y - oy, xi = ring[i].x - ox, yi = ring[i].y - oy;
    const double cross = xj * yi - xi * yj;
    area2 += cross;
    cx += (xj + xi) * cross;
    cy += (yj + yi) * cross;
  }
  if (area2 == 0.0 || !std::isfinite(area2)) return FALSE;
  cx = cx / (3.0 * area2) + ox;
  cy = cy / (3.0 * area2) + oy;
  const geoRect box = geoLineSingleMBR(ring, count);
  cx = std::clamp(cx, static_cast<double>(box.p1.x), static_cast<double>(box.p2.x));
  cy = std::clamp(cy, static_cast<double>(box.p1.y), static_cast<double>(box.p2.y));

  const geoPoint centroid{static_cast<uint32_t>(std::floor(cx + 0.5)), static_cast<uint32_t>(std::floor(cy + 0.5))};
  if (StrictlyInside(centroid, ring, count)) {
    *out = centroid;
    return TRUE;
  }
  if (TryRow(ring, count, std::floor(cy) + 0.5, out)) return TRUE;
  // The centroid's row has no usable run (a sliver at packed resolution): try rows spread over the box.
  const double top = box.p1.y, bottom = box.p2.y;
  constexpr int kRows = 64;
  for (int k = 1; k < kRows; ++k) {
    const double row = std::floor(top + (bottom - top) * k / kRows) + 0.5;
    if (TryRow(ring, count, row, out)) return TRUE;
  }
  return FALSE;
}
