// Arbitrary bytes through the SiRF reader and handlers. Byte 0: bit 0 starts with a published measurement
// set (the measurements-valid flag), bit 1 with a clock status's full week. The rest is the wire.
#include "../gps_garmin/still_clock.h"
#include "../gps_stream.h"

#include <gps/engine/sirf.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  gps_fuzz::InstallClock();
  gps::CGpsDevice& dev = gps_fuzz::FreshDevice();
  gps::CGpsDevice* d = &dev;
  d->m_nProtocol = gps::eNAV_SIRF_BIN;
  if (data[0] & 2) {
    d->m_dGpsWeek = 2050;
    d->m_sirf.hasFullWeek = 1;
  }
  d->m_bMeasurementsValid = data[0] & 1;
  gps_fuzz::Run(dev, data + 1, size - 1);
  if (d->m_sirf.counter < 0 || d->m_sirf.counter > 255) __builtin_trap();
  return 0;
}
