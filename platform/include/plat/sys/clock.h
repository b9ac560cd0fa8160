// The process clock, the one timer facility and the sources of due work.
//
// One clock serves the whole process: UTC wall time in milliseconds since 1970-01-01 and a monotonic
// millisecond tick. It is the real clock unless a test installs another source (the virtual clock of
// the testing library). Everything that reads "now" goes through it: GetSystemTime, GetLocalTime,
// GetTickCount, plat::Time and the thread timers. Nothing in the system keeps time of its own.
//
// Sleeping and waiting:
//   - plat::SleepFor(ms) (and the Win32 Sleep, which is the same call) sleeps on the real clock; on the
//     virtual clock it moves the clock forward by ms itself and returns at once, never blocking.
//   - plat::WaitUntil(deadline, stop) is for a thread that must wait for time made by others (a worker's
//     poll interval): it blocks until the tick reaches the deadline or the stop flag is raised, which
//     wakes it at once, and answers which. On the virtual clock only a test's advance moves the tick.
//   Rule for every caller: never sleep or wait while holding a lock that the thread moving the clock may
//   need. Under the virtual clock that thread is the test's, and both would wait for ever.
//
// Thread timers (the one timer facility): each thread has its own timers, keyed by (owner, id); owner 0
// holds plain callback timers, other layers use their own owner values (a window handle). A timer is
// due at the time it was set plus its period. A due timer fires once and is re-armed at now + period, so
// a timer that fell behind never fires a burst of missed periods. Due timers fire in due-time order,
// ties in the order they were set. Timers are taken one at a time, so a timer killed while another
// timer's target runs is not delivered, and a timer set while a target runs fires a full period later.
// A period of 0 is taken as 1 ms, so that a timer can never be due again at the same instant.
//
// Due work: the sources of work that is due on the calling thread (here the thread timers; the window
// layer adds its message queue) are asked in rank order, one item at a time, by DeliverOneDue(). The
// testing library's pump() and the message loops are built on it, so there is one order of delivery.
//
// Thread safety: every function may be called from any thread. Installing a clock source is done while
// no other thread uses the clock (at the start and end of a test).
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace plat {

class StopFlag;

enum class WaitResult {
  Deadline,  // the tick reached the deadline
  Stopped,   // the stop flag was raised
};

// A source of time for the process. The real clock is built in; tests install the virtual clock.
class PLAT_API ClockSource {
 public:
  virtual ~ClockSource();
  virtual int64_t utc_ms() = 0;    // wall time: milliseconds since 1970-01-01 00:00 UTC
  virtual uint64_t tick_ms() = 0;  // monotonic milliseconds; never goes back
  virtual void sleep_for(uint32_t ms) = 0;
  virtual WaitResult wait_until(uint64_t deadline_tick, const StopFlag& stop) = 0;
  // Wakes every thread waiting in wait_until so that it looks at its stop flag again.
  virtual void interrupt() = 0;
  // Called on the starting thread just before plat::StartNamedThread starts a thread; the answer (when
  // not empty) runs first on the new thread. A source that paces other threads (the virtual clock) uses
  // it to count the new thread as running from the moment it is started, so that time cannot pass it
  // by before its first wait. The real clock answers nothing.
  virtual std::function<void()> thread_starting() { return {}; }
};

// Installs a clock source (nullptr: the real clock) and answers the one installed before.
PLAT_API ClockSource* SetClockSource(ClockSource* source);
// The clock source in use (the real clock unless a test installed another).
PLAT_API ClockSource& CurrentClock();

// A flag that asks a waiting thread to stop: raise() sets it and wakes WaitUntil at once.
class PLAT_API StopFlag {
 public:
  StopFlag() = default;
  StopFlag(const StopFlag&) = delete;
  StopFlag& operator=(const StopFlag&) = delete;

  void raise();
  void reset() { flag_.store(false); }
  bool raised() const { return flag_.load(); }

 private:
  std::atomic<bool> flag_{false};
};

PLAT_API int64_t UtcNowMs();       // wall time, ms since 1970-01-01 UTC
PLAT_API uint64_t TickNowMs();     // the monotonic tick in ms (64-bit, GetTickCount64)
PLAT_API int64_t Time(int64_t* out = nullptr);  // seconds since 1970-01-01 UTC, as time() answers
PLAT_API void SleepFor(uint32_t ms);
PLAT_API WaitResult WaitUntil(uint64_t deadline_tick, const StopFlag& stop);
// WaitUntil(now + ms, stop).
PLAT_API WaitResult WaitFor(uint32_t ms, const StopFlag& stop);

// ---- Thread timers (per calling thread) ----

using TimerTarget = std::function<void()>;

// Sets (or sets again, replacing period and target) the calling thread's timer (owner, id): due at
// now + period_ms. Setting it again counts as a new setting for the order of ties.
PLAT_API void SetThreadTimer(uint32_t owner, uintptr_t id, uint32_t period_ms, TimerTarget target);
inline void SetThreadTimer(uintptr_t id, uint32_t period_ms, TimerTarget target) {
  SetThreadTimer(0, id, period_ms, std::move(target));
}
// Removes the timer; false when the calling thread has no such timer.
PLAT_API bool KillThreadTimer(uint32_t owner, uintptr_t id);
inline bool KillThreadTimer(uintptr_t id) { return KillThreadTimer(0, id); }
// Removes every timer of an owner (a window that goes away).
PLAT_API void KillThreadTimers(uint32_t owner);
// Removes every timer of the calling thread (the end of a test, so that no target outlives its test).
PLAT_API void KillAllThreadTimers();

struct DueTimer {
  uint32_t owner = 0;
  uintptr_t id = 0;
  TimerTarget target;
};
// Takes the calling thread's earliest timer due at or before `at_tick` (ties: the one set first),
// re-arms it at now + period and answers it for the caller to deliver. Nothing due: empty.
PLAT_API std::optional<DueTimer> TakeDueTimer(uint64_t at_tick);
// The tick at which the calling thread's next timer is due; empty when it has none.
PLAT_API std::optional<uint64_t> NextTimerDue();
// Delivers the calling thread's timers that are due at the present time, each at most once per call
// (a target that moves the clock does not make this call deliver for ever). Answers how many.
PLAT_API uint32_t RunDueTimers();

// ---- Sources of due work ----

// Rank of the thread timers among the sources of due work: they come after every other source
// (posted messages, input and paints of the window layer take lower ranks).
inline constexpr int kThreadTimerRank = 1000;

// Adds a source of due work: deliver_one delivers one item due now on the calling thread and answers
// true, or answers false when it has nothing. Lower ranks are asked first. Answers a cookie.
PLAT_API uint32_t AddDueSource(int rank, std::function<bool()> deliver_one);
PLAT_API void RemoveDueSource(uint32_t cookie);
// Asks the sources in rank order and delivers the first item found; false when nothing is due.
PLAT_API bool DeliverOneDue();

}  // namespace plat

// ---- Win32 names ----

PLAT_API void GetSystemTime(SYSTEMTIME* st);  // UTC from the clock
PLAT_API void GetLocalTime(SYSTEMTIME* st);   // local time (TZ) from the clock
PLAT_API DWORD GetTickCount();                // the tick's low 32 bits: wraps after 49.7 days
PLAT_API ULONGLONG GetTickCount64();
PLAT_API void Sleep(DWORD ms);                // plat::SleepFor
