// Serial ports: COM numbers mapped to device paths, and a serial port on termios.
//
// COM map. A COM number names a device path through one map; the first source that answers wins:
//   1. an in-process override (tests): a complete map, so a number it does not list is unmapped and
//      neither the environment nor the registry is read while it is installed;
//   2. the environment variable QUORVEL_COM<n>;
//   3. the registry value HKEY_LOCAL_MACHINE\Software\Quorvel\Platform\SerialPorts, value "COM<n>";
//   4. fixed defaults: COM1-4 -> /dev/ttyS0-3, COM5-12 -> /dev/ttyUSB0-7, COM13-16 -> /dev/ttyACM0-3.
// Higher numbers are unmapped unless configured. Resolving never opens anything.
//
// Port. Opened with the settings of a Windows device-control block (baud rate, data bits, parity
// letter, stop bits) and the communication time-outs of the serial layer (10 ms a byte for reads, 15 ms
// a byte plus 10 ms for writes). Results keep the order of codes of the serial open: −4 the device could
// not be opened (missing, busy), −6 time-outs refused, −5 settings refused, −7 DTR not raised, else 0.
// Exclusive use: TIOCEXCL and a non-blocking exclusive flock (root bypasses TIOCEXCL; the flock refuses
// a second open for everyone). Close clears the exclusive flag, drops DTR, flushes both directions.
//
// Tests replace the backend (SetSerialBackend) with a scripted one, so nothing reaches a real port.
#pragma once

#include <plat/base/export.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct termios;

namespace plat {

// The serial settings of a port in the shape of the Windows device-control block.
struct SerialSettings {
  uint32_t baud = 9600;
  uint8_t data_bits = 8;
  char parity = 'N';      // 'N', 'E', 'O'; any other letter keeps the current parity
  uint8_t stop_bits = 1;  // 1 or 2; any other value keeps the current setting
};

// The communication time-outs of the serial layer (milliseconds), as the Windows record names them.
struct COMMTIMEOUTS {
  uint32_t ReadIntervalTimeout = 0;
  uint32_t ReadTotalTimeoutMultiplier = 10;
  uint32_t ReadTotalTimeoutConstant = 0;
  uint32_t WriteTotalTimeoutMultiplier = 15;
  uint32_t WriteTotalTimeoutConstant = 10;
};

// Milliseconds a read or write of n bytes may take under the given time-outs.
PLAT_API uint64_t serial_read_bound_ms(const COMMTIMEOUTS& t, uint64_t n);
PLAT_API uint64_t serial_write_bound_ms(const COMMTIMEOUTS& t, uint64_t n);

// Applies the settings to a termios record (a pure function): raw mode, no flow control, CLOCAL and
// CREAD, VMIN/VTIME 0, speed, character size, parity and stop bits. Answers 0, or −5 when the baud rate
// has no termios constant or the data bits are outside 5..8 (the record is then unchanged).
PLAT_API int apply_serial_settings(termios& tio, const SerialSettings& s);

// ---- COM map ----

// The device path of a COM number, or empty when it is unmapped.
PLAT_API std::optional<std::string> com_port_path(uint32_t com);
// Installs a complete override map (tests, and `qvhost gps watch --device`); nullopt removes it.
PLAT_API void set_com_map_override(std::optional<std::map<uint32_t, std::string>> map);
// The COM numbers 1-255, ascending, whose mapped path exists as a character device (a pseudo-terminal
// slave counts). A /dev/ttyS<n> whose sysfs "type" is 0 (no UART behind it) is left out. Opens nothing.
// With an override map only its entries count.
PLAT_API std::vector<uint32_t> EnumerateComPorts();

// ---- Ports ----

// One open serial port. Calls on one port are not made concurrently (the caller serialises them).
class PLAT_API SerialPort {
 public:
  virtual ~SerialPort();
  // 0..255 one byte; −1 no byte within the read bound; −2 the read failed.
  virtual int ReadByte() = 0;
  // 0 all written within the write bound; −3 a failure or a short write.
  virtual int Write(const uint8_t* bytes, uint32_t count) = 0;
  // Drops DTR, flushes both directions and closes; 0.
  virtual int Close() = 0;
};

class PLAT_API SerialBackend {
 public:
  virtual ~SerialBackend();
  // Opens COM `com` with the settings; answers the code above and, on 0, the port.
  virtual int Open(uint32_t com, const SerialSettings& s, std::unique_ptr<SerialPort>* out) = 0;
};

// Installs a backend (nullptr: the termios backend); answers the one before.
PLAT_API SerialBackend* SetSerialBackend(SerialBackend* backend);
PLAT_API SerialBackend& CurrentSerialBackend();

// The termios port opened on a path directly (the backend resolves COM numbers through the map).
PLAT_API int open_serial_path(const std::string& path, const SerialSettings& s,
                              std::unique_ptr<SerialPort>* out);

}  // namespace plat
