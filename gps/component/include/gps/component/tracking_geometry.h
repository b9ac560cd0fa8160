// Pure helpers of map tracking: packing a fix, the heading snap of the auto-rotation, and the geometry
// of a view quadrilateral (four packed corners: top-left, top-right, bottom-right, bottom-left).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace gps::component {

struct PackedXY {
  uint32_t x = 0;
  uint32_t y = 0;
  friend bool operator==(const PackedXY&, const PackedXY&) = default;
};
using Quad = std::array<PackedXY, 4>;

// Packed map coordinates of a fix; none when a coordinate is not finite or lies outside +-90 / +-180
// degrees (a receiver glitch is not drawn, panned or kept). Longitude +180 packs as -180, so that every
// packed fix lies inside the map's world range.
std::optional<PackedXY> PackFix(double latitude, double longitude);
double UnpackLatitude(uint32_t y);
double UnpackLongitude(uint32_t x);

// The first of 22.5, 45, ..., 337.5 within 11.25 degrees of the heading (boundary included, so a
// heading midway takes the lower); 0 when none is.
double SnapHeading(double heading);
// The map rotation for a heading, in degrees: 360 - snap, 0 for 360.
double RotationDegrees(double heading);

// The running mean of the look-ahead heading: the midpoint of the two headings along the shorter arc,
// in [0, 360) (so 350 and 10 give 0, not 180).
double SmoothHeading(double smoothed, double heading);

int64_t QuadWidth(const Quad& q);
int64_t QuadHeight(const Quad& q);
Quad InflateQuad(const Quad& q, int64_t dx, int64_t dy);
// Per coordinate min + (max - min) / 2 in 64-bit arithmetic (points any distance apart).
PackedXY MidPoint(PackedXY a, PackedXY b);
PackedXY QuadCenter(const Quad& q);
// Inside the quadrilateral or on its boundary.
bool PointInQuad(const Quad& q, PackedXY p);

}  // namespace gps::component
