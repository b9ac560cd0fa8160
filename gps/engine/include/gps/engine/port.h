// Receiver ports: the port record and the operations by port kind.
//
// Kinds: 1 serial COM port (through the platform's serial backend and COM map), 2 a device or file by
// name, 6 USB HID acknowledging input reports only, 7 USB HID with sequenced reports. Any other kind is
// refused. Result codes: see <gps/engine/types.h>.
//
// Kind 2: an existing regular file is a replay source, opened read-only: its bytes come back one by one,
// −1 at its end with the end flag set (PortAtEnd), and writes are kept in an in-memory transcript (its
// first kPortTranscriptBytes), never written into the file. A port named as a source (`source`, set by
// CGpsManager::SetPortSource) is a replay source whatever the path is: a pipe or FIFO a host feeds is
// opened read-only and without blocking, gives −1 while it is empty and ends when its last writer closes
// it. Any other path (FIFO, character device, pty slave, a missing file, which is created) is opened
// read-write. DTR and purge do nothing on a non-tty.
//
// Each port serialises its own I/O with a private mutex, held for one PortReadByte, one PortReadLine
// run (at most kPortRunBytes bytes) and one whole PortWrite.
#pragma once

#include <gps/engine/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
class SerialPort;
class HidDevice;
}  // namespace plat

namespace gps {

struct GpsPort {
  GpsPort();
  ~GpsPort();
  GpsPort(const GpsPort&) = delete;
  GpsPort& operator=(const GpsPort&) = delete;

  uint8_t kind = 0;
  bool open = false;        // a handle is held
  bool openFailed = false;  // the last open failed (the "invalid handle" state)
  uint32_t address = 0;     // kind 1: COM number; kinds 6 and 7: vendor id
  uint32_t baud = 0;        // kind 1: baud rate; kinds 6 and 7: product id
  char parity = 'N';
  uint8_t dataBits = 8;
  uint8_t stopBits = 1;
  // Kinds 6 and 7.
  uint16_t inputReportLength = 0;
  uint16_t outputReportLength = 0;
  // Kind 7 sequence state; the last accepted sequence number survives a close and reopen.
  uint8_t lastSequence = 0;
  uint16_t readIndex = 0;
  uint16_t byteCount = 0;
  bool hasBuffer = false;
  std::array<uint8_t, 20> buffer{};
  // Kind 2.
  char name[260] = {};
  bool atEnd = false;
  bool replay = false;
  bool source = false;  // the name is a replay source whatever it is
  int fd = -1;
  std::string transcript;  // writes to a replay source
  // A replay source is read ahead: bytes [readAt, readEnd) of readAhead are still to come.
  std::array<uint8_t, 4096> readAhead{};
  uint32_t readAt = 0, readEnd = 0;

  std::unique_ptr<plat::SerialPort> serial;
  std::unique_ptr<plat::HidDevice> hid;
  std::mutex io;
};

int OpenPort(GpsPort& port);
int ClosePort(GpsPort& port);
// 0..255 a byte; −1 no byte now; −2 the read failed (or a kind outside the table).
int PortReadByte(GpsPort& port);
// The most bytes of writes a replay source's transcript keeps (an endless source is answered without end).
inline constexpr size_t kPortTranscriptBytes = 64 * 1024;
// The most bytes one PortReadLine takes under one hold of the port's lock.
inline constexpr uint32_t kPortRunBytes = 128;
// Bytes as PortReadByte gives them, one after the other under one hold of the lock, into out: stops
// after a line feed, after min(max, kPortRunBytes) bytes, or at a read that gives no byte. The count
// read; *status is the result of the read that ended the run (−1 or −2), else 0.
uint32_t PortReadLine(GpsPort& port, uint8_t* out, uint32_t max, int* status);
// 0, or −3.
int PortWrite(GpsPort& port, const uint8_t* bytes, uint32_t count);
// Reserved: reads nothing, −2.
int PortReadBytes(GpsPort& port, uint8_t* buffer, uint32_t count);
// True once a kind-2 replay source has delivered its last byte; never for the other kinds.
bool PortAtEnd(const GpsPort& port);
// The transcript of writes to a kind-2 replay source.
std::string PortTranscript(GpsPort& port);

// Kind-specific operations (port_serial.cpp, port_named.cpp, port_hid.cpp).
int SerialOpen(GpsPort& port);
int SerialClose(GpsPort& port);
int NamedPortOpen(GpsPort& port);
int NamedPortClose(GpsPort& port);
int NamedReadByte(GpsPort& port);
int NamedWrite(GpsPort& port, const uint8_t* bytes, uint32_t count);
int HidOpen(GpsPort& port);
int HidClose(GpsPort& port);
int HidRead(GpsPort& port);
int HidOpenSequenced(GpsPort& port);
int HidCloseSequenced(GpsPort& port);
int HidReadSequenced(GpsPort& port);
int HidWriteSequenced(GpsPort& port, const uint8_t* bytes, uint32_t count);

}  // namespace gps
