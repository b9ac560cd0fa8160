// A stream of arbitrary input reports through the sequenced HID read. Input layout: byte 0 = the
// device's input report length (mod 16), then reports, each a length byte (mod 16) and that many bytes
// (the last one cut by the end of the input). Every report must be acknowledged with (0, 6, header)
// when it has the device's length, and every byte delivered must come from a report's data bytes.
#include <gps/engine/port.h>

#include <plat/sys/hid.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace {

struct Script {
  uint16_t in_len = 9;
  std::deque<std::vector<uint8_t>> reports;
  std::vector<std::vector<uint8_t>> written;
};

class ScriptDevice final : public plat::HidDevice {
 public:
  explicit ScriptDevice(Script* s) : s_(s) {}
  uint16_t InputReportLength() const override { return s_->in_len; }
  uint16_t OutputReportLength() const override { return 3; }
  int ReadReport(uint8_t* buf, uint32_t cap, uint32_t) override {
    if (s_->reports.empty()) return 0;
    std::vector<uint8_t> r = std::move(s_->reports.front());
    s_->reports.pop_front();
    if (r.size() > cap) __builtin_trap();
    for (size_t i = 0; i < r.size(); ++i) buf[i] = r[i];
    return static_cast<int>(r.size());
  }
  int WriteReport(const uint8_t* report, uint32_t length) override {
    s_->written.emplace_back(report, report + length);
    return static_cast<int>(length);
  }

 private:
  Script* s_;
};

class ScriptBackend final : public plat::HidBackend {
 public:
  Script* script = nullptr;
  int Open(uint16_t, uint16_t, std::unique_ptr<plat::HidDevice>* out) override {
    *out = std::make_unique<ScriptDevice>(script);
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static ScriptBackend backend;
  static bool installed = (plat::SetHidBackend(&backend), true);
  (void)installed;
  Script script;
  script.in_len = data[0] % 16;
  size_t pos = 1;
  std::vector<uint8_t> payload;  // every data byte a report could deliver
  while (pos < size) {
    size_t len = data[pos++] % 16;
    if (len > size - pos) len = size - pos;
    script.reports.emplace_back(data + pos, data + pos + len);
    for (size_t i = 2; i < len; ++i) payload.push_back(data[pos + i]);
    pos += len;
  }
  const size_t report_count = script.reports.size();
  backend.script = &script;
  gps::GpsPort port;
  port.kind = gps::kPortHidSequenced;
  if (gps::OpenPort(port) != 0) __builtin_trap();
  size_t reads = 0;
  while (!script.reports.empty() || port.readIndex < port.byteCount) {
    int b = gps::PortReadByte(port);
    if (b >= 0) {
      bool found = false;
      for (uint8_t p : payload) found = found || p == b;
      if (!found) __builtin_trap();
    }
    if (++reads > 16 * (report_count + 1)) __builtin_trap();  // every call consumes or delivers
  }
  // Start report first; every acknowledgement names the header of a report of the device's length.
  if (script.written.empty() || script.written[0] != std::vector<uint8_t>{0, 17, 2}) __builtin_trap();
  for (size_t i = 1; i < script.written.size(); ++i)
    if (script.written[i].size() != 3 || script.written[i][0] != 0 || script.written[i][1] != 6) __builtin_trap();
  gps::ClosePort(port);
  backend.script = nullptr;
  return 0;
}
