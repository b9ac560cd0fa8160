// Distances of the overlay of added points and links: kilometres on a local flat approximation around
// the first point given. Latitude = 256 - y * 2^-23 degrees; a difference in x counts
// dx * cos(latitude of the first point) * kOverlayKmPerUnitX and one in y dy * kOverlayKmPerUnitY (both
// about 111.2222 km per degree); the distance is the root of the sum of squares. Finite for every pair of
// packed points (far apart ones are merely inexact).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sarnex/sarnex.h>

namespace kelvarn {

struct OverlayLink;

inline constexpr double kOverlayKmPerUnitX = 1.3258722097760678e-05;
inline constexpr double kOverlayKmPerUnitY = 1.3258722093370226e-05;

// Flat distance in km, the scale taken at a.
double OverlayDistance(const GP& a, const GP& b);

// Nearest point of segment a-b to p, in the plane scaled at a: a when |PB|^2 >= |AB|^2 + |PA|^2, b when
// |PA|^2 >= |AB|^2 + |PB|^2, else the foot of the perpendicular rounded to packed units (tag of p). Answers
// the distance from p to that point (OverlayDistance from p).
double OverlaySegmentDistance(const GP& p, const GP& a, const GP& b, GP* nearest);

// Point i of a link's polyline: 0 is A, shape size + 1 is B.
const GP& OverlayPolylinePoint(const OverlayLink& link, size_t i);

// Length in km of the polyline A, the shape points, B (each segment scaled at its first point).
double OverlayLinkLength(const OverlayLink& link);

struct LinkDistance {
  double km = 1.0e100;   // distance from the point to the link
  int32_t segment = -1;  // winning segment: joins polyline points k and k + 1 (0 is A)
  GP nearest;            // nearest point on that segment
  double along = 0.0;    // km along the link from A to `nearest`
};

// Distance from p to the link's polyline; the first segment wins a tie. When `path` is given it receives
// A, the polyline points up to the winning segment's start, the nearest point and p: the way by which p
// joins the link.
LinkDistance DistanceToLink(const GP& p, const OverlayLink& link, std::vector<GP>* path = nullptr);

}  // namespace kelvarn
