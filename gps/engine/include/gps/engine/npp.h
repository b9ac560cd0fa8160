// NPP (protocol 6): a small binary protocol of position reports and, for make 11, waypoint, route and
// track transfers. A message is 0x81, id, data length n, header check (id XOR n), n data bytes and a
// data check (the XOR of the data bytes); 16-bit values are little-endian.
#pragma once

#include <gps/engine/dispatch.h>
#include <gps/engine/types.h>

#include <cstdint>

namespace gps {

struct CGpsDevice;
struct GpsPort;

// The reader's and the transfer's working state, kept in the receiver record (zero at creation).
struct NppState {
  uint8_t state;     // 0 waiting for 0x81, 1 header, 2 data and data check
  uint16_t count;    // bytes in m_abAssembly
  uint16_t silence;  // handled messages since the last request while a resend is pending
  uint8_t routeStep; // route download: 0 the route record, 1 its waypoints; route upload: 0 waypoints, 1 route
};

inline constexpr int kNppSilenceLimit = 21;  // messages without an answer before the request goes again

GpsProtocolHandlers NppHandlers();
int NppReadMessage(CGpsDevice& d);
int NppParseMessage(CGpsDevice& d);
int NppInit(GpsPort& port);
int NppServiceTransfer(CGpsDevice& d);
// Requests by kind (1 list waypoints, 2 a route, 3 waypoint upload, 4 route upload, 6 list the track).
int NppSendRequest(CGpsDevice& d, int kind, int number);
// The 18 data bytes of a waypoint upload record for slot `index`.
void NppUploadRecord(const CGpsDevice& d, int32_t index, uint8_t out[18]);

}  // namespace gps
