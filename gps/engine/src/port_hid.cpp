// Port kinds 6 and 7: USB HID through the platform's HID backend.
#include <gps/engine/port.h>

#include <plat/sys/hid.h>

#include <cstring>

namespace gps {

namespace {

// Talks to USB HID devices in 3-byte output reports, and unpacks input reports into single bytes
// for the sequenced kind. HidOpen and HidClose manage the handle for both kinds, and the sequenced
// versions wrap them with a start and a stop report. Incoming reports are acknowledged by echoing
// their header byte. HidReadSequenced keeps the current payload in port.buffer, so one report can
// serve several calls.
constexpr uint8_t kCmdStart = 17;
constexpr uint8_t kArgStart = 2;
constexpr uint8_t kArgStop = 8;
constexpr uint8_t kCmdData = 2;
constexpr uint8_t kCmdEnd = 3;
constexpr uint8_t kCmdAck = 6;
constexpr uint32_t kReadTimeoutMs = 10;

// Writes one 3-byte output report (id 0, command, argument); a device whose output report length
// differs is refused.
int WriteReport3(GpsPort& port, uint8_t cmd, uint8_t arg) {
  if (!port.hid || port.outputReportLength != 3) return kWriteFailed;
  const uint8_t report[3] = {0, cmd, arg};
  return port.hid->WriteReport(report, 3) == 3 ? 0 : kWriteFailed;
}

// Reads one input report: its length, 0 none, −1 failure.
int ReadInput(GpsPort& port, uint8_t* buf, uint32_t cap) {
  if (!port.hid) return -1;
  return port.hid->ReadReport(buf, cap, kReadTimeoutMs);
}

}  // namespace

int HidOpen(GpsPort& port) {
  port.hid.reset();
  port.open = false;
  // The address and baud fields serve here as the two 16-bit identifiers handed to the backend.
  int rc = plat::CurrentHidBackend().Open(static_cast<uint16_t>(port.address), static_cast<uint16_t>(port.baud),
                                          &port.hid);
  if (rc != 0 || !port.hid) {
    port.hid.reset();
    return kOpenFailed;
  }
  // The lengths are kept because WriteReport3 and HidReadSequenced check against them on each
  // transfer.
  port.inputReportLength = port.hid->InputReportLength();
  port.outputReportLength = port.hid->OutputReportLength();
  port.open = true;
  return 0;
}

int HidClose(GpsPort& port) {
  port.hid.reset();
  port.open = false;
  return 0;
}

int HidRead(GpsPort& port) {
  if (!port.hid) return kWriteFailed;
  uint8_t buf[256];
  int n = ReadInput(port, buf, sizeof(buf));
  if (n >= 2) WriteReport3(port, kCmdAck, buf[1]);
  return kNoData;  // this kind delivers no data
}

int HidOpenSequenced(GpsPort& port) {
  port.readIndex = 0;
  port.byteCount = 0;
  port.hasBuffer = true;
  // Whatever the caller configured is overwritten before HidOpen reads these two fields.
  port.address = 0x0572;
  port.baud = 0x1000;
  if (HidOpen(port) != 0) {
    port.hasBuffer = false;
    return kOpenFailed;
  }
  WriteReport3(port, kCmdStart, kArgStart);
  return 0;
}

int HidCloseSequenced(GpsPort& port) {
  // The stop report needs the handle, so it goes out before HidClose drops it.
  if (port.hid) WriteReport3(port, kCmdStart, kArgStop);
  HidClose(port);
  port.hasBuffer = false;
  return 0;
}

int HidReadSequenced(GpsPort& port) {
  if (!port.hasBuffer) return kNoData;
  // The device is read only once the buffered payload is used up.
  if (port.readIndex >= port.byteCount) {
    uint8_t buf[256];
    int n = ReadInput(port, buf, sizeof(buf));
    if (n <= 0) return kNotHandled;
    if (n != port.inputReportLength || n < 9) return kNoData;  // a report of the wrong size
    const uint8_t header = buf[1];
    // The acknowledgement comes before the duplicate test, so a repeated report is acknowledged
    // again although its data is dropped.
    WriteReport3(port, kCmdAck, header);
    // The header holds the sequence in its high half and the byte count in its low half: 0x35 is
    // sequence 3 with 5 bytes, taken from buf[2] to buf[6].
    const uint8_t seq = header >> 4;
    if (seq == port.lastSequence) return kNotHandled;
    port.lastSequence = seq;
    const uint8_t count = header & 0x0F;
    // With at least 9 bytes in the report, 7 is the most that can follow the two leading bytes.
    if (count > 7) return kNotHandled;
    std::memcpy(port.buffer.data(), buf + 2, count);
    port.byteCount = count;
    port.readIndex = 0;
  }
  if (port.byteCount == 0) return kNotHandled;
  return port.buffer[port.readIndex++];
}

int HidWriteSequenced(GpsPort& port, const uint8_t* bytes, uint32_t count) {
  if (!port.hid) return kWriteFailed;
  // Each data byte travels in its own report, and one end report closes the message, even when
  // count is 0.
  for (uint32_t i = 0; i < count; ++i)
    if (WriteReport3(port, kCmdData, bytes[i]) != 0) return kWriteFailed;
  return WriteReport3(port, kCmdEnd, 0);
}

}  // namespace gps
