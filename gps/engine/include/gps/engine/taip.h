// TAIP (protocol 5): messages from ">" to "<" with fixed-width fields; the reader, the decoding of
// AL, CP, LN, PV and TM, and the start-up commands.
#pragma once

#include <gps/engine/dispatch.h>
#include <gps/engine/types.h>

#include <cstddef>
#include <cstdint>

namespace gps {

struct CGpsDevice;
struct GpsPort;

enum TaipMessage : int32_t { kTaipAL = 0, kTaipCP = 1, kTaipLN = 2, kTaipPV = 3, kTaipTM = 4, kTaipUnknown = -1 };

// The reader's state, kept in the receiver record (zero at creation).
struct TaipState {
  uint8_t state;   // 1 waiting for ">", 2 in a message
  uint16_t count;  // bytes in m_abAssembly
};

GpsProtocolHandlers TaipHandlers();
int TaipReadMessage(CGpsDevice& d);
int TaipParseMessage(CGpsDevice& d);
int TaipInit(GpsPort& port, const GpsInitRecord& init);
// The code of a message text, or −1.
int TaipMessageCode(const char* message);

}  // namespace gps
