// The region test of the search data driver: does a stored record show in a map rectangle?
//
// False when the rectangle is not valid (a corner outside the world range, or inverted) or the record
// has no points. One point: inside the rectangle, bounds included. Several points whose first and last
// are the same place: a closed ring, found when it overlaps the rectangle taken as a ring of five corners
// (so a ring around the whole view is found). Otherwise a line, found only when one of its points lies
// in the rectangle: a segment that crosses a small view without a point in it is not found.
#pragma once

#include <lumera/packed_points.h>

#include <cstdint>

namespace lumera {

bool RegionTest(const PackedPoint* points, uint32_t count, const PackedRect& rect);

}  // namespace lumera
