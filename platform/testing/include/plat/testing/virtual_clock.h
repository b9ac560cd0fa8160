// The virtual clock and the one pump of the tests.
//
// VirtualClock installs itself as the process clock for its lifetime (and puts back the one before).
// Time moves only when the test says so:
//   - advance(ms) moves wall time and tick together. It moves in steps, to each deadline of a thread
//     waiting in plat::WaitUntil that falls within the span, wakes that thread, and goes on only once
//     every thread woken at the step waits again or has ended. So a test reads a worker's results right
//     after advance returns, without sleeping. A woken thread that neither waits again nor ends within
//     the step time-out (real time, 10 s unless set) fails the test instead of hanging it; the clock is
//     then moved to the end of the span and advance returns.
//   - set_wall_time(utc) moves the wall time only; the tick (GetTickCount) stays.
//   - plat::SleepFor (and Sleep) on any thread moves the clock forward by itself and returns at once;
//     threads whose deadlines it passes are woken, but nothing waits for them. Tests move time with
//     advance, so that the workers' passes are finished when it returns.
//   - A thread started through plat::StartNamedThread while the clock is installed counts from its start:
//     advance does not move the clock until every such thread has made its first wait or ended (bounded
//     by the step time-out, then the test fails), so a thread that reads the clock late for a deadline
//     cannot find that time already gone and wait for ever. Threads of std::thread are not seen until
//     they first wait; start a thread that waits on the clock with StartNamedThread.
// Threads must have stopped waiting (stop flag raised, joined) before the clock goes; one still waiting
// fails the test and is released with WaitResult::Stopped.
//
// pump() delivers on the calling thread what is due at the clock's present time, one item at a time
// through plat::DeliverOneDue (the due thread timers, and what the other layers add there), until
// nothing is left. It fails the test after `bound` deliveries instead of going on for ever.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/sys/clock.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace plat::testing {

namespace detail {
struct VirtualClockCore;
}

class VirtualClock final : public plat::ClockSource {
 public:
  static constexpr int64_t kDefaultUtcMs = 981'173'106'000;  // 2001-02-03 04:05:06 UTC
  static constexpr uint64_t kDefaultTickMs = 1'000'000;      // a quarter hour after "boot"

  explicit VirtualClock(int64_t utc_ms = kDefaultUtcMs, uint64_t tick_ms = kDefaultTickMs);
  explicit VirtualClock(const SYSTEMTIME& utc, uint64_t tick_ms = kDefaultTickMs);
  ~VirtualClock() override;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;

  void advance(uint64_t ms);
  void set_wall_time(int64_t utc_ms);
  void set_wall_time(const SYSTEMTIME& utc);
  // Real time a step of advance (or wait_for_waiting) allows before it fails the test.
  void set_step_timeout(std::chrono::milliseconds timeout);
  // Blocks until at least n threads wait in WaitUntil (bounded by the step time-out, then fails the
  // test); for a test that must know a worker has reached its wait before it moves the clock.
  void wait_for_waiting(std::size_t n);
  std::size_t waiting_threads() const;

  // plat::ClockSource
  int64_t utc_ms() override;
  uint64_t tick_ms() override;
  void sleep_for(uint32_t ms) override;
  WaitResult wait_until(uint64_t deadline_tick, const StopFlag& stop) override;
  void interrupt() override;
  std::function<void()> thread_starting() override;

 private:
  std::shared_ptr<detail::VirtualClockCore> core_;
  std::mutex advance_mutex_;  // one advance at a time
  plat::ClockSource* previous_ = nullptr;
};

// Delivers what is due now on the calling thread until nothing is left; answers how many items.
uint32_t pump(uint32_t bound = 100'000);

}  // namespace plat::testing
