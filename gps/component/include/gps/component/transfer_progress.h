// What the host's progress window shows of a waypoint, route or track transfer: the title, animation
// and status line on the first pass, then the range, the position and the waypoint in hand on every pass.
#pragma once

#include <gps/engine/types.h>

#include <typelibs/host/framework.h>

#include <cstdint>

namespace gps::component {

class CTransferProgress {
 public:
  // A new transfer of `type` (eWpts); the next Update is its first pass.
  void Begin(int32_t type);
  // One pass over the receiver's copied store and its make; the calls go to `window` (null: none).
  void Update(const GpsWaypointStore& store, int32_t make, IQuorvelFramework_HostService1* window, HINSTANCE module);

  // "Download Waypoints", ... "Download Tracks" for types 1-6, else "No Valid Loading".
  static const char* Title(int32_t type);
  // "The Waypoints are Downloading", ... for types 1-6, else null.
  static const char* StatusLine(int32_t type);
  // The animation resource: 251 for the downloads 1, 2, 6, 253 for the uploads 3, 4, 5, else 0.
  static LONG Animation(int32_t type);

 private:
  int32_t type_ = 0;
  bool first_ = true;
  bool rangeSet_ = false;
  bool uploadRangeShown_ = false;
};

}  // namespace gps::component
