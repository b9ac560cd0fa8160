// The geometry of the host map's views: one rule for every conversion between a view's pixels and
// packed map coordinates (lumera/packed_points.h).
//
//   packed units per pixel  u(m) = 360 * 2^23 / (1024 * 2^(m/2))   (the world across 1024 pixels at
//                                                                    magnification 0, sqrt(2) closer per step)
//   metres per pixel        s(m) = u(m) * 111320 / 2^23
//   a screen offset (dx right, dy down) from the view's centre is the packed offset
//                           u * (dx cos r - dy sin r, dx sin r + dy cos r), rounded to the nearest unit.
//
// The corners of a view are, in order, the screen's top-left, top-right, bottom-right and bottom-left;
// they are not clamped (a corner beyond the world keeps its 64-bit value, and its 32-bit form wraps).
// The view rectangle is their bounding box clamped to the world window.
#pragma once

#include <lumera/packed_points.h>

#include <array>
#include <cstdint>
#include <string>

namespace host::map {

inline constexpr int32_t kMinMagnification = 0;
inline constexpr int32_t kMaxMagnification = 31;
inline constexpr int32_t kMetresPerDegree = 111320;

struct ViewState {
  std::string name;
  int32_t width = 800;    // pixels
  int32_t height = 600;
  uint32_t x = 0x80000000u;  // centre, packed
  uint32_t y = 0x80000000u;
  int32_t magnification = 16;
  double rotation = 0.0;  // radians
};

// A point that may lie beyond the 32-bit packed range.
struct WidePoint {
  int64_t x = 0;
  int64_t y = 0;
  friend bool operator==(const WidePoint&, const WidePoint&) = default;
};

double UnitsPerPixel(int32_t magnification);
double MetresPerPixel(int32_t magnification);

// The packed point under pixel (px, py) of the view (pixels from the top-left corner).
WidePoint PixelToPacked(const ViewState& view, double px, double py);
// The pixel of a packed point (the inverse rotation), not rounded.
void PackedToPixel(const ViewState& view, int64_t x, int64_t y, double* px, double* py);

// The distance in pixels from pixel (px, py) to the segment from (ax, ay) to (bx, by); a segment of
// length 0 is its point.
double PixelSegmentDistance(double px, double py, double ax, double ay, double bx, double by);

std::array<WidePoint, 4> ViewCorners(const ViewState& view);
lumera::PackedRect ViewRect(const ViewState& view);

// The largest magnification between mag1 and mag2 (either order, clamped to 0..31) at which the
// rectangle fits the unrotated view; the smaller one when none fits.
int32_t FitMagnification(const lumera::PackedRect& rect, int32_t mag1, int32_t mag2, int32_t width, int32_t height);

int32_t ClampMagnification(int64_t magnification);

}  // namespace host::map
