// USB HID devices: one backend interface, and the backend on hidapi bound at run time.
//
// The hidapi backend loads "libhidapi-hidraw.so.0" through the platform's dynamic loading on the first
// open and binds hid_init, hid_enumerate, hid_free_enumeration, hid_open_path, hid_read_timeout,
// hid_write and hid_close by name. A missing library makes every open fail (−4); the load is tried again
// at every open. A missing entry point makes its call do nothing and answer 0 (nothing read, nothing
// written, nothing found).
//
// Reports: input reports are handed over with the report-id byte first. hidapi strips that byte for
// devices without numbered reports, so the backend puts a 0 in front. Output reports are passed as
// given (byte 0 is the report id). The report lengths come from the hidraw report descriptor in sysfs
// (the largest Input and Output report, plus one for the id byte); when it cannot be read, 9 in and 3
// out are assumed.
//
// Tests install a fake backend (the testing library's FakeHidBackend).
#pragma once

#include <plat/base/export.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class PLAT_API HidDevice {
 public:
  virtual ~HidDevice();
  virtual uint16_t InputReportLength() const = 0;
  virtual uint16_t OutputReportLength() const = 0;
  // Reads one input report (id byte first) into buf: its length, 0 when none came within timeout_ms,
  // −1 on a failure.
  virtual int ReadReport(uint8_t* buf, uint32_t capacity, uint32_t timeout_ms) = 0;
  // Writes one output report: the bytes written, or −1.
  virtual int WriteReport(const uint8_t* report, uint32_t length) = 0;
};

class PLAT_API HidBackend {
 public:
  virtual ~HidBackend();
  // Opens the first present device with the vendor and product id: 0 and the device, or −4.
  virtual int Open(uint16_t vendor, uint16_t product, std::unique_ptr<HidDevice>* out) = 0;
};

// Installs a backend (nullptr: hidapi); answers the one before.
PLAT_API HidBackend* SetHidBackend(HidBackend* backend);
PLAT_API HidBackend& CurrentHidBackend();

// The library file the hidapi backend loads ("libhidapi-hidraw.so.0"); tests point it elsewhere.
PLAT_API void set_hidapi_library_name(const std::string& name);

// The largest input and output report lengths (bytes, plus one for the id byte) that a HID report
// descriptor declares; false when the descriptor declares neither.
PLAT_API bool hid_report_lengths(const std::vector<uint8_t>& descriptor, uint16_t* input, uint16_t* output);

}  // namespace plat
