// Protocol dispatch: one row of handlers per protocol (0..8) and one transfer service per make.
//
// Every handler takes the receiver record (its port record and m_init are members). An empty slot
// answers −1, as a protocol without that operation does. ReadFrame runs without the engine lock; every
// other handler runs with it held. ReadFrame returns the frame length (≥ 0, the frame assembled in
// m_abAssembly), −2 when the port had no byte now, −1 on a port failure.
//
// Registration is explicit: RegisterBuiltinProtocols() fills the tables (each protocol adds one line
// there); tests may install a fake row with SetProtocolHandlers.
#pragma once

#include <gps/engine/types.h>

namespace gps {

struct CGpsDevice;

struct GpsProtocolHandlers {
  int (*ReadFrame)(CGpsDevice&) = nullptr;
  int (*ParseFrame)(CGpsDevice&) = nullptr;
  int (*InitProtocol)(CGpsDevice&) = nullptr;
  int (*SendUpdateRate)(CGpsDevice&, int rate) = nullptr;
  int (*SendSecondRate)(CGpsDevice&, int rate) = nullptr;
  int (*SendSmoothing)(CGpsDevice&, int track, int pinning, int altitude) = nullptr;
  int (*ResendRequest)(CGpsDevice&) = nullptr;
};

using GpsServiceTransfer = int (*)(CGpsDevice&);

// Fills the tables with the built-in protocols (idempotent).
void RegisterBuiltinProtocols();
// Installs a row (tests, and RegisterBuiltinProtocols); protocol outside 0..8 is ignored.
void SetProtocolHandlers(int protocol, const GpsProtocolHandlers& row);
void SetServiceTransfer(int make, GpsServiceTransfer fn);
// Empties every row.
void ClearProtocolHandlers();

// Dispatch; −1 for an empty slot or a protocol outside the table.
int ReadFrame(CGpsDevice& d);
int ParseFrame(CGpsDevice& d);
int InitProtocol(CGpsDevice& d);
int SendUpdateRate(CGpsDevice& d, int rate);
int SendSecondRate(CGpsDevice& d, int rate);
int SendSmoothing(CGpsDevice& d, int track, int pinning, int altitude);
int ResendRequest(CGpsDevice& d);
int ServiceTransfer(CGpsDevice& d);

// Serial defaults for a protocol (port kind 1 only): 8 data bits, parity N, 1 stop bit, then the baud.
void SetSerialDefaults(CGpsDevice& d, int protocol);
// Protocol and COM port from m_init, then the settings text (parsed within its 52 bytes).
void ApplyInitRecord(CGpsDevice& d);

}  // namespace gps
