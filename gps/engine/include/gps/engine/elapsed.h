// ElapsedMs: milliseconds since a stored stamp, on the monotonic clock (a wall-clock step, a change of
// month, never makes it jump or go negative). The new reading becomes the stamp.
#pragma once

namespace gps {

double ElapsedMs(double* stamp);

}  // namespace gps
