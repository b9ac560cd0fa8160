// LSI100 (protocol 4): the binary transfer protocol of make-10 receivers (waypoints, routes, tracks;
// no position reports). A message is 0x55 0x81, id (16 bits), data length n (16 bits), 0, a header
// checksum, n data bytes and, when n > 0, a data checksum; a checksum is the two's complement of the
// 8-bit sum of the bytes it covers. Positions travel as Mercator metres, the northing first.
#pragma once

#include <gps/engine/dispatch.h>
#include <gps/engine/types.h>

#include <cstdint>

namespace gps {

struct CGpsDevice;

// The reader's and the transfer's working state, kept in the receiver record (zero at creation).
struct LsiState {
  uint8_t state;            // 0 waiting for 0x55, 1 after it, 2 header, 3 data and checksum
  uint16_t count;           // bytes in m_abAssembly
  int16_t savedProtocol;    // the protocol in use before a transfer switched to 4
  uint8_t switched;         // the service switched the protocol
  int32_t listSize;         // waypoints or points announced
  int32_t startNumber;      // the receiver's number of the first uploaded waypoint
  int32_t receiverWaypoints, receiverRoutes, receiverTracks;
  uint8_t havePoint;        // a track download holds a previous point
  int32_t lastY, lastX;     // its raw Mercator metres
  int32_t sentY, sentX;     // the last point a track upload sent
};

inline constexpr int kLsiMaxPointsPerRequest = 40;
inline constexpr int kLsiMaxRouteWaypoints = 255;

GpsProtocolHandlers LsiHandlers();
int LsiReadMessage(CGpsDevice& d);
int LsiParseMessage(CGpsDevice& d);
int LsiServiceTransfer(CGpsDevice& d);
// Kinds 1..6 of the request table; −1 for another kind or a request that does not fit.
int LsiSendRequest(CGpsDevice& d, int kind, int number, const char* name, int value);

}  // namespace gps
