// Shared by the GPS binary-protocol fuzz targets: a clock that moves only when the code under test pauses
// (Garmin's start-up and transfer pauses), so runs are reproducible and never sleep.
#pragma once

#include <plat/sys/clock.h>

#include <cstdint>

namespace gps_fuzz {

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

}  // namespace gps_fuzz
