// Port operations dispatched by port kind.
#include <gps/engine/port.h>

#include <plat/sys/hid.h>
#include <plat/sys/serial.h>

namespace gps {

// Routes each port operation to the serial, named or HID code that matches port.kind. The public
// calls that touch the device take port.io and then call a per-kind helper, which expects that
// lock to be held already. Since port.io is a std::mutex and cannot be locked twice by one thread,
// a helper must call other helpers and not the Port functions. An unknown kind gives a failure or
// no-data code. The serial open and close helpers live here too.
GpsPort::GpsPort() = default;
GpsPort::~GpsPort() {
  // The named port holds a plain file descriptor, so it is released only by running
  // NamedPortClose.
  switch (kind) {
    case kPortSerial: SerialClose(*this); break;
    case kPortNamed: NamedPortClose(*this); break;
    default: serial.reset(); hid.reset(); break;
  }
}

int OpenPort(GpsPort& port) {
  std::lock_guard<std::mutex> lock(port.io);
  switch (port.kind) {
    case kPortSerial: return SerialOpen(port);
    case kPortNamed: return NamedPortOpen(port);
    case kPortHidAck: return HidOpen(port);
    case kPortHidSequenced: return HidOpenSequenced(port);
    default: return kOpenFailed;
  }
}

int ClosePort(GpsPort& port) {
  std::lock_guard<std::mutex> lock(port.io);
  switch (port.kind) {
    case kPortSerial: return SerialClose(port);
    case kPortNamed: return NamedPortClose(port);
    case kPortHidAck: return HidClose(port);
    case kPortHidSequenced: return HidCloseSequenced(port);
    default: return kOpenFailed;
  }
}

int PortReadByte(GpsPort& port) {
  std::lock_guard<std::mutex> lock(port.io);
  switch (port.kind) {
    case kPortSerial:
      if (!port.serial) return kNoData;
      return port.serial->ReadByte();
    case kPortNamed: return NamedReadByte(port);
    case kPortHidAck: return HidRead(port);
    case kPortHidSequenced: return HidReadSequenced(port);
    default: return kNoData;
  }
}

namespace {

template <typename ReadOne>
uint32_t ReadRun(uint8_t* out, uint32_t max, int* status, ReadOne read) {
  // A negative result ends the run and goes to *status, and the n bytes read before it are still
  // valid. A newline or a full buffer ends it with status 0, and the newline is stored.
  uint32_t n = 0;
  while (n < max) {
    const int b = read();
    if (b < 0) {
      *status = b;
      return n;
    }
    out[n++] = static_cast<uint8_t>(b);
    if (b == '\n') break;
  }
  *status = 0;
  return n;
}

}  // namespace

uint32_t PortReadLine(GpsPort& port, uint8_t* out, uint32_t max, int* status) {
  // The lock is held for the whole run, so this cap also bounds how long other callers wait.
  if (max > kPortRunBytes) max = kPortRunBytes;
  std::lock_guard<std::mutex> lock(port.io);
  switch (port.kind) {
    case kPortSerial:
      if (!port.serial) {
        *status = kNoData;
        return 0;
      }
      return ReadRun(out, max, status, [&] { return port.serial->ReadByte(); });
    case kPortNamed: return ReadRun(out, max, status, [&] { return NamedReadByte(port); });
    case kPortHidAck: return ReadRun(out, max, status, [&] { return HidRead(port); });
    case kPortHidSequenced: return ReadRun(out, max, status, [&] { return HidReadSequenced(port); });
    default:
      *status = kNoData;
      return 0;
  }
}

int PortWrite(GpsPort& port, const uint8_t* bytes, uint32_t count) {
  std::lock_guard<std::mutex> lock(port.io);
  // kPortHidAck has no case here, so a write to it fails.
  switch (port.kind) {
    case kPortSerial:
      if (!port.serial) return kWriteFailed;
      return port.serial->Write(bytes, count) == 0 ? 0 : kWriteFailed;
    case kPortNamed: return NamedWrite(port, bytes, count);
    case kPortHidSequenced: return HidWriteSequenced(port, bytes, count);
    default: return kWriteFailed;
  }
}

int PortReadBytes(GpsPort&, uint8_t*, uint32_t) { return kNoData; }

// NamedPortOpen resets atEnd, so the answer holds from the read that met the end until the next
// open.
bool PortAtEnd(const GpsPort& port) { return port.kind == kPortNamed && port.replay && port.atEnd; }

std::string PortTranscript(GpsPort& port) {
  // The text is copied under the lock because NamedWrite may be appending to it.
  std::lock_guard<std::mutex> lock(port.io);
  return port.transcript;
}

// ---- Kind 1 ----

int SerialOpen(GpsPort& port) {
  if (port.serial) {
    port.serial->Close();
    port.serial.reset();
  }
  port.open = false;
  port.openFailed = false;
  plat::SerialSettings s;
  s.baud = port.baud;
  s.data_bits = port.dataBits;
  s.parity = port.parity;
  s.stop_bits = port.stopBits;
  // Just the low byte of the address picks the port: 0x0103 opens port 3.
  int rc = plat::CurrentSerialBackend().Open(port.address & 0xFF, s, &port.serial);
  // A port whose settings, time-outs or DTR were refused keeps its handle until the next close.
  port.open = port.serial != nullptr;
  // Success is judged by the handle and not by rc, so the port can be open while rc reports an
  // error.
  port.openFailed = !port.open;
  return rc;
}

int SerialClose(GpsPort& port) {
  if (!port.serial) {
    // A failed open is reported once: the first close returns kOpenFailed, the next one 0.
    if (port.openFailed) {
      port.openFailed = false;
      return kOpenFailed;
    }
    return 0;
  }
  port.serial->Close();
  port.serial.reset();
  port.open = false;
  return 0;
}

}  // namespace gps
