// Arbitrary bytes through the SiRF reader and handlers. Byte 0: bit 0 sends the second-rate set-up first
// (as a RINEX log does), bit 1 starts with a clock status's full week. The rest is the wire.
#include "../gps_garmin/gps_feed.h"

#include <gps/engine/sirf.h>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  gps_fuzz::InstallClock();
  auto d = gps_fuzz::NewReceiver(gps::eNAV_SIRF_BIN);
  if (data[0] & 2) {
    d->m_dGpsWeek = 2050;
    d->m_sirf.hasFullWeek = 1;
  }
  if (data[0] & 1) gps::SirfSecondRate(*d, 1);
  gps_fuzz::Feed(*d, data + 1, size - 1, "gps_sirf");
  if (d->m_sirf.counter < 0 || d->m_sirf.counter > 255) __builtin_trap();
  return 0;
}
