// TAIP: arbitrary bytes through the ">"…"<" reader and the message decoding. Byte 0 sets the start
// position's signs (the start-up command text), the rest is the stream.
#include "../gps_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  gps::CGpsDevice& d = gps_fuzz::FreshDevice();
  d.m_nProtocol = gps::eNAV_TAIP;
  d.m_init.startLatitude = (data[0] & 1) ? -33.9 : 1e300;
  d.m_init.startLongitude = (data[0] & 2) ? 151.2 : -999.5;
  gps_fuzz::Run(d, data + 1, size - 1);
  return 0;
}
