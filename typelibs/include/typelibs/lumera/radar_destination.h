// One destination of the Radar: a candidate from the region query with its route from the origin. The
// component's destination list (ControlState::pItins) owns its records; the Radar pane reads them.
#pragma once

#include <lumera/packed_points.h>
#include <plat/mfc/cstring.h>
#include <wendle/wendle.h>

#include <cstdint>
#include <vector>

struct RadarDestination {
  WDLPOIInfo candidate;             // copy of the region query's record
  double distance = 0.0;            // metres: the drive distance, or the straight-line one when not routed
  int32_t time = 0;                 // drive time in seconds; 0 when not routed
  lumera::PackedPointArray shape;   // the route's points, the destination last; or origin and destination
  std::vector<CString> directions;  // one line per route step, or the single "Direct" line
  bool routed = false;              // a route was calculated
};
