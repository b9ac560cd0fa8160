/*
 * Returns the milliseconds since the caller's stamp and moves the stamp to now, counting a clock
 * that went backwards as zero.
 */
#include <gps/engine/elapsed.h>

#include <plat/sys/clock.h>

namespace gps {

double ElapsedMs(double* stamp) {
  const double now = static_cast<double>(plat::TickNowMs());
  double e = now - *stamp;
  if (e < 0) e = 0;
  *stamp = now;
  return e;
}

}  // namespace gps
