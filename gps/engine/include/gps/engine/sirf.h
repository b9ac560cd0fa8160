// SiRF binary protocol (protocol 7) and protocol 8 (frames beginning with 0xF1).
//
// A SiRF frame: A0 A2, payload length (2 bytes, big-endian), payload, checksum (2 bytes, big-endian: the
// payload's byte sum & 0x7FFF), B0 B3. The reader hands on the whole frame; offsets below count from its
// first byte (the message id is at 4). A length of 1,190 or more, a bad checksum or trailer, or a payload
// shorter than its message reads drops the frame before any handler runs; a channel outside 0..31 or a
// satellite outside 1..32 drops the message. Times are GPS time (no leap-second correction).
//
// Navigation data (MID 8): each 32-bit word carries D29* and D30* of the previous word in bits 31-30 and
// the 30 bits as sent in bits 29-0. A word passing the IS-GPS-200 parity check goes, its data bits
// re-inverted when D30* is 1, to the channel's collector in the container of <gps/engine/navmsg.h>.
#pragma once

#include <gps/engine/dispatch.h>

#include <cstdint>
#include <vector>

namespace gps {

struct CGpsDevice;

inline constexpr int kSirfMaxPayload = 1190;

// A whole frame for a payload.
std::vector<uint8_t> SirfFrame(const std::vector<uint8_t>& payload);
// The 8-byte real at p: the two 32-bit halves in order, each big-endian (memory order b3 b2 b1 b0 b7 b6
// b5 b4).
double SirfReal8(const uint8_t* p);
void SirfPutReal8(uint8_t* p, double v);
// The 24 data bits of a navigation word as sent (D29*/D30* in bits 31-30), or −1 when its parity fails.
int32_t SirfNavigationWord(uint32_t word);

int SirfReadMessage(CGpsDevice& d);
int SirfParseMessage(CGpsDevice& d);
// MID 166: {166, mode, id, rate, 0, 0, 0, 0}; 0, or −3 when the write fails.
int SirfSetMessageRate(CGpsDevice& d, int id, int rate, int mode);
// Raw measurements for RINEX: the measurements-valid flag cleared, then MID 7 at rate 1, MID 8 at 30 and
// MID 28 at 1, each with mode 1.
int SirfSecondRate(CGpsDevice& d, int rate);
GpsProtocolHandlers SirfHandlers();

// Protocol 8.
int VoskarnReadFrame(CGpsDevice& d);
int VoskarnParseFrame(CGpsDevice& d);
int VoskarnInit(CGpsDevice& d);
GpsProtocolHandlers VoskarnHandlers();

}  // namespace gps
