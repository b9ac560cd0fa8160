// Test support for the binary protocols: a zero-filled receiver on a kind-2 replay port whose input is
// given bytes and whose writes are kept, and little-endian builders.
#pragma once

#include <gps/engine/device.h>
#include <gps/engine/port.h>

#include <plat/testing/environment.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gps::testing {

using Bytes = std::vector<uint8_t>;

class TestReceiver {
 public:
  explicit TestReceiver(int protocol, const Bytes& input = {}) : d(std::make_unique<CGpsDevice>()) {
    auto path = dir.write_file("input.bin", std::string(input.begin(), input.end()));
    d->m_port.kind = kPortNamed;
    std::snprintf(d->m_port.name, sizeof(d->m_port.name), "%s", path.c_str());
    EXPECT_EQ(OpenPort(d->m_port), 0);
    d->m_nProtocol = static_cast<int16_t>(protocol);
  }
  ~TestReceiver() { ClosePort(d->m_port); }
  CGpsDevice& operator*() { return *d; }
  CGpsDevice* operator->() { return d.get(); }
  // Everything written so far, and forgets it.
  Bytes TakeWritten() {
    std::string all = PortTranscript(d->m_port);
    Bytes out(all.begin() + static_cast<std::ptrdiff_t>(taken), all.end());
    taken = all.size();
    return out;
  }
  // Puts bytes into the frame as the poll does and returns the parse result.
  template <typename Parse>
  int ParseBytes(const Bytes& frame, Parse parse) {
    std::memcpy(d->m_abFrame.data(), frame.data(), frame.size());
    d->m_nFrameLength = static_cast<uint16_t>(frame.size());
    return parse(*d);
  }

  plat::testing::ScratchDir dir;
  std::unique_ptr<CGpsDevice> d;
  size_t taken = 0;
};

inline void Put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
inline void PutF32(Bytes& b, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, at, v);
}
inline void PutF64(Bytes& b, size_t at, double f) {
  uint64_t v;
  std::memcpy(&v, &f, 8);
  Put32(b, at, static_cast<uint32_t>(v));
  Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

}  // namespace gps::testing
