/*
 * Converts between screen pixels and packed world units for a view, and derives visible corners,
 * bounding rectangle and fitting magnification from that. Everything rests on UnitsPerPixel and on
 * a rotation about the view's centre: pixels are taken relative to the centre, rotated, scaled and
 * added to the view's position. Points stay in signed 64-bit values until ViewRect clamps them to
 * the world.
 */
#include <host/map/map_geometry.h>

#include <algorithm>
#include <cmath>

namespace host::map {

// At magnification 0 the full 360 degrees span 1024 pixels. Two steps double that, so 2 gives 2048
// pixels and 1 gives about 1448.
double UnitsPerPixel(int32_t magnification) {
  return 360.0 * lumera::kUnitsPerDegree / (1024.0 * std::pow(2.0, magnification / 2.0));
}

double MetresPerPixel(int32_t magnification) {
  return UnitsPerPixel(magnification) * kMetresPerDegree / lumera::kUnitsPerDegree;
}

int32_t ClampMagnification(int64_t magnification) {
  return static_cast<int32_t>(std::clamp<int64_t>(magnification, kMinMagnification, kMaxMagnification));
}

namespace {

// dx and dy are pixels from the view's centre. The sum is made in 64 bits, so a corner beyond the
// world's edge does not wrap.
WidePoint offset_point(const ViewState& view, double dx, double dy) {
  const double u = UnitsPerPixel(view.magnification);
  const double c = std::cos(view.rotation), s = std::sin(view.rotation);
  const double ox = u * (dx * c - dy * s);
  const double oy = u * (dx * s + dy * c);
  return {static_cast<int64_t>(view.x) + std::llround(ox), static_cast<int64_t>(view.y) + std::llround(oy)};
}

}  // namespace

WidePoint PixelToPacked(const ViewState& view, double px, double py) {
  return offset_point(view, px - view.width / 2.0, py - view.height / 2.0);
}

void PackedToPixel(const ViewState& view, int64_t x, int64_t y, double* px, double* py) {
  const double u = UnitsPerPixel(view.magnification);
  const double ox = static_cast<double>(x - static_cast<int64_t>(view.x)) / u;
  const double oy = static_cast<double>(y - static_cast<int64_t>(view.y)) / u;
  const double c = std::cos(view.rotation), s = std::sin(view.rotation);
  // The inverse of the rotation above.
  *px = view.width / 2.0 + (ox * c + oy * s);
  *py = view.height / 2.0 + (-ox * s + oy * c);
}

std::array<WidePoint, 4> ViewCorners(const ViewState& view) {
  const double hw = view.width / 2.0, hh = view.height / 2.0;
  return {offset_point(view, -hw, -hh), offset_point(view, hw, -hh), offset_point(view, hw, hh),
          offset_point(view, -hw, hh)};
}

// The box around the rotated view, not the view itself: an 800 by 600 view turned by 90 degrees
// covers 600 pixels in x and 800 in y.
lumera::PackedRect ViewRect(const ViewState& view) {
  const auto corners = ViewCorners(view);
  int64_t x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
  for (const WidePoint& p : corners) {
    x1 = std::min(x1, p.x);
    x2 = std::max(x2, p.x);
    y1 = std::min(y1, p.y);
    y2 = std::max(y2, p.y);
  }
  // Clamping has to come before the cast, or a negative coordinate would wrap to a huge unsigned
  // one.
  const auto cx = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, lumera::kWorldMinX, lumera::kWorldMaxX)); };
  const auto cy = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, lumera::kNorthPoleY, lumera::kSouthPoleY)); };
  return {cx(x1), cy(y1), cx(x2), cy(y2)};
}

int32_t FitMagnification(const lumera::PackedRect& rect, int32_t mag1, int32_t mag2, int32_t width, int32_t height) {
  const int32_t lo = ClampMagnification(std::min(mag1, mag2));
  const int32_t hi = ClampMagnification(std::max(mag1, mag2));
  // Subtracts the smaller from the larger, since unsigned coordinates in reverse order would wrap.
  const double w = static_cast<double>(rect.x2 >= rect.x1 ? rect.x2 - rect.x1 : rect.x1 - rect.x2);
  const double h = static_cast<double>(rect.y2 >= rect.y1 ? rect.y2 - rect.y1 : rect.y1 - rect.y2);
  // Tries the closest view first, so the largest magnification that fits wins. For 3 and 10 it
  // goes 10, 9, down to 3; if none fits, the lower bound is returned anyway.
  for (int32_t m = hi; m >= lo; --m) {
    const double u = UnitsPerPixel(m);
    if (w <= width * u && h <= height * u) return m;
  }
  return lo;
}

double PixelSegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  // Clamping t keeps the nearest point on the segment. For (0,0)-(10,0), point (13,4) gives t =
  // 1.3, cut to 1, and distance 5. A segment of zero length counts as its start point.
  const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace host::map
