// Arbitrary bytes through the Zodiac message reader and handlers, as protocol 2 (Zodiac) or 3 (NavCore)
// by bit 0 of byte 0; bit 1 starts with a fix (so message 1102 decodes its measurements), bit 2 with a wake
// handshake pending. The rest is the wire.
#include "../gps_garmin/gps_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  gps_fuzz::InstallClock();
  auto d = gps_fuzz::NewReceiver((data[0] & 1) ? gps::eNAV_NAVCORE_BIN : gps::eNAV_ZODIAC_BIN);
  if (data[0] & 2) {
    d->m_nFixStatus = 3;
    d->m_dGpsWeek = 2100;
  }
  d->m_init.work.m_bWakeHandshake = (data[0] >> 2) & 1;
  d->m_nSatCount = 4;
  gps_fuzz::Feed(*d, data + 1, size - 1, "gps_zodiac");
  return 0;
}
