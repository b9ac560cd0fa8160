// Arbitrary bytes through the Garmin packet reader and handlers. Byte 0 chooses the record layout (bits
// 0-1: D100, 67, 111, 1000), the track-with-header flag (bit 2) and the transfer in progress (bits 3-6:
// operation 0..7 with its route step and a few stored waypoints to upload); the rest is the wire.
#include "gps_feed.h"

#include <gps/engine/garmin.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  gps_fuzz::InstallClock();
  auto d = gps_fuzz::NewReceiver(gps::eNAV_GRMN_BIN);
  static const int16_t kLayouts[4] = {0, gps::kGarminLayoutD105, gps::kGarminLayoutD108, gps::kGarminLayoutD109};
  d->m_nSubMake = kLayouts[data[0] & 3];
  d->m_garmin.trackWithHeader = (data[0] >> 2) & 1;
  const int op = (data[0] >> 3) & 7;
  d->m_nTransferOp = op;
  d->m_nTransferType = op == 3 ? 3 : op == 4 ? 4 : op == 5 ? 5 : 0;
  d->m_nRouteStep = static_cast<uint32_t>(data[0] >> 6) | ((op & 1) ? 16u : 0u);
  d->m_nRouteNumber = op;
  std::snprintf(d->m_szRouteName, sizeof(d->m_szRouteName), "R%d", op);
  if (op >= 3 && op <= 5) d->SetWaypointCount(3);
  gps_fuzz::Feed(*d, data + 1, size - 1, "gps_garmin");
  return 0;
}
