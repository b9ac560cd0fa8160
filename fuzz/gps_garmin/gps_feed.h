// Shared by the GPS binary-protocol fuzz targets: a zero-filled receiver whose kind-2 replay port reads
// the given bytes from a scratch file, fed through the protocol's reader and parser as the worker does.
#pragma once

#include <gps/engine/device.h>
#include <gps/engine/dispatch.h>
#include <gps/engine/port.h>

#include <plat/sys/clock.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

namespace gps_fuzz {

// A clock that only moves when the code under test pauses, so runs are reproducible and never sleep.
class StillClock final : public plat::ClockSource {
 public:
  int64_t utc_ms() override { return 1'000'000'000'000 + static_cast<int64_t>(tick_); }
  uint64_t tick_ms() override { return tick_; }
  void sleep_for(uint32_t ms) override { tick_ += ms; }
  plat::WaitResult wait_until(uint64_t deadline, const plat::StopFlag&) override {
    if (deadline > tick_) tick_ = deadline;
    return plat::WaitResult::Deadline;
  }
  void interrupt() override {}
  uint64_t tick_ = 1000;
};

inline void InstallClock() {
  static StillClock clock;
  static bool installed = (plat::SetClockSource(&clock), true);
  (void)installed;
}

inline std::unique_ptr<gps::CGpsDevice> NewReceiver(int protocol) {
  gps::RegisterBuiltinProtocols();
  std::unique_ptr<gps::CGpsDevice> d(new gps::CGpsDevice());
  d->m_nProtocol = static_cast<int16_t>(protocol);
  return d;
}

// Feeds the bytes through the receiver's reader and parser; the count of frames parsed.
inline int Feed(gps::CGpsDevice& d, const uint8_t* data, size_t size, const char* tag) {
  static const std::string path = [&] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/fuzz_" + tag + "." + std::to_string(getpid()) + ".bin";
  }();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  d.m_port.kind = gps::kPortNamed;
  std::snprintf(d.m_port.name, sizeof(d.m_port.name), "%s", path.c_str());
  if (gps::OpenPort(d.m_port) != 0) return 0;
  int frames = 0;
  for (;;) {
    const int r = gps::ReadFrame(d);
    if (r < 0) break;
    if (r > gps::kFrameSize || d.m_nAssemblyLength > gps::kFrameSize) __builtin_trap();
    std::memcpy(d.m_abFrame.data(), d.m_abAssembly.data(), d.m_nAssemblyLength);
    d.m_nFrameLength = d.m_nAssemblyLength;
    gps::ParseFrame(d);
    d.m_nAssemblyLength = 0;
    ++frames;
    if (d.m_nChanCount < 0 || d.m_nChanCount > gps::kMaxChannels) __builtin_trap();
    if (d.m_nSatCount < 0 || d.m_nSatCount > gps::kMaxSats) __builtin_trap();
    if (d.m_nWaypointCount < 0 || d.m_nWaypointCount > gps::kMaxWaypoints) __builtin_trap();
  }
  gps::ClosePort(d.m_port);
  std::remove(path.c_str());
  return frames;
}

}  // namespace gps_fuzz
