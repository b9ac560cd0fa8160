// Garmin serial link protocol (protocol 1): DLE framing, the packet reader and handlers, the fixed
// requests and acknowledgements, the waypoint/route/track record layouts and the transfer service for
// makes 3 and 5.
//
// A frame as the reader hands it on holds the unstuffed packet: id, size n, n data bytes, checksum.
// A packet whose unstuffed length is not n + 3, whose checksum is wrong, or that is shorter than its id
// reads is dropped before any handler runs. Times of a Garmin receiver are GPS time (no leap seconds).
#pragma once

#include <gps/engine/dispatch.h>

#include <cstdint>
#include <vector>

namespace gps {

struct CGpsDevice;

inline constexpr uint8_t kDle = 0x10;
inline constexpr uint8_t kEtx = 0x03;

// Record layouts (m_nSubMake after the capability packet).
inline constexpr int kGarminLayoutD105 = 67;
inline constexpr int kGarminLayoutD108 = 111;
inline constexpr int kGarminLayoutD109 = 1000;

// The checksum of id, size and data: the two's complement of their sum's low byte.
uint8_t GarminChecksum(const uint8_t* bytes, uint32_t count);
// A whole packet on the wire: DLE, id, n, data (stuffed), checksum, DLE, ETX.
std::vector<uint8_t> GarminFrame(uint8_t id, const uint8_t* data, uint8_t size);

int GarminReadPacket(CGpsDevice& d);
int GarminParsePacket(CGpsDevice& d);
// Requests 1..5; 0, or −3 when the write fails, −1 for another n.
int GarminSendRequest(CGpsDevice& d, int n);
// The acknowledgement of `id`; stored as the last request (the resend flag unchanged). −1 on a failed write.
int GarminAck(CGpsDevice& d, uint8_t id);
// Transfer packets, kinds 1..7 (stuffed, kept as the last request with the resend flag, written).
int GarminSendTransfer(CGpsDevice& d, int kind, int number, const char* name, int count);
int GarminServiceTransfer(CGpsDevice& d);
int GarminInit(CGpsDevice& d);
int GarminSecondRate(CGpsDevice& d, int rate);
int GarminResend(CGpsDevice& d);
GpsProtocolHandlers GarminHandlers();

// Record layouts, for the transfer and its tests: builds the data of a waypoint (id 35) or route point
// (id 30) from store slot `slot` for layout `layout`; the data size.
int GarminBuildWaypoint(const CGpsDevice& d, int slot, bool routePoint, uint8_t* out);
// Stores a received waypoint/route/track record (ids 30, 34, 35) into the next slot; true when stored.
bool GarminStoreRecord(CGpsDevice& d, uint8_t id, const uint8_t* data, int size);
// The minimum data size of a record packet for the current layout.
int GarminRecordMinSize(const CGpsDevice& d, uint8_t id);
// Packs almanac packet data (size ≥ 42) into a 26-byte entry; false when a value is not finite or does
// not fit its field (nothing written then).
bool GarminPackAlmanac(const uint8_t* data, int index, uint8_t* entry);

// Little-endian field readers over a bounded buffer.
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
float GetF32(const uint8_t* p);
double GetF64(const uint8_t* p);
void PutU16(uint8_t* p, uint16_t v);
void PutU32(uint8_t* p, uint32_t v);

}  // namespace gps
