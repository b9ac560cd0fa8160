#include <plat/sys/clock.h>

#include <plat/base/assert.h>
#include <plat/sys/systime.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

ClockSource::~ClockSource() = default;

namespace {

// The real clock: the system's wall time and its monotonic clock (CLOCK_MONOTONIC through
// steady_clock), so that a tick deadline converts exactly to a steady_clock time point.
class RealClock final : public ClockSource {
 public:
  int64_t utc_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  uint64_t tick_ms() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void sleep_for(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  WaitResult wait_until(uint64_t deadline_tick, const StopFlag& stop) override {
    const auto deadline = std::chrono::steady_clock::time_point(std::chrono::milliseconds(deadline_tick));
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop.raised()) {
      if (tick_ms() >= deadline_tick) return WaitResult::Deadline;
      cv_.wait_until(lock, deadline);
    }
    return WaitResult::Stopped;
  }
  void interrupt() override {
    // Taking the mutex orders this after a waiter's look at its flag, so no wake-up is lost.
    { std::lock_guard<std::mutex> lock(mutex_); }
    cv_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

RealClock& real_clock() {
  static RealClock* clock = new RealClock;  // never destroyed: threads may wait on it during exit
  return *clock;
}

std::atomic<ClockSource*> g_source{nullptr};

}  // namespace

ClockSource* SetClockSource(ClockSource* source) {
  ClockSource* before = g_source.exchange(source);
  return before;
}

ClockSource& CurrentClock() {
  ClockSource* s = g_source.load();
  return s ? *s : real_clock();
}

void StopFlag::raise() {
  flag_.store(true);
  // The real clock too: a thread may have begun its wait there before a test installed its clock.
  ClockSource& current = CurrentClock();
  current.interrupt();
  if (&current != &real_clock()) real_clock().interrupt();
}

int64_t UtcNowMs() { return CurrentClock().utc_ms(); }
uint64_t TickNowMs() { return CurrentClock().tick_ms(); }

int64_t Time(int64_t* out) {
  const int64_t ms = UtcNowMs();
  const int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  if (out) *out = secs;
  return secs;
}

void SleepFor(uint32_t ms) { CurrentClock().sleep_for(ms); }

WaitResult WaitUntil(uint64_t deadline_tick, const StopFlag& stop) {
  return CurrentClock().wait_until(deadline_tick, stop);
}

WaitResult WaitFor(uint32_t ms, const StopFlag& stop) {
  ClockSource& clock = CurrentClock();
  return clock.wait_until(clock.tick_ms() + ms, stop);
}

// ---- Thread timers ----

namespace {

struct ThreadTimer {
  uint32_t owner;
  uintptr_t id;
  uint32_t period;
  uint64_t due;
  uint64_t order;  // setting order, for ties
  TimerTarget target;
};

struct ThreadTimers {
  std::vector<ThreadTimer> timers;
  uint64_t next_order = 0;
};

ThreadTimers& thread_timers() {
  thread_local ThreadTimers t;
  return t;
}

std::vector<ThreadTimer>::iterator find_timer(ThreadTimers& t, uint32_t owner, uintptr_t id) {
  return std::find_if(t.timers.begin(), t.timers.end(),
                      [&](const ThreadTimer& x) { return x.owner == owner && x.id == id; });
}

}  // namespace

void SetThreadTimer(uint32_t owner, uintptr_t id, uint32_t period_ms, TimerTarget target) {
  ThreadTimers& t = thread_timers();
  const uint32_t period = std::max<uint32_t>(period_ms, 1);
  ThreadTimer timer{owner, id, period, TickNowMs() + period, t.next_order++, std::move(target)};
  auto it = find_timer(t, owner, id);
  if (it != t.timers.end())
    *it = std::move(timer);
  else
    t.timers.push_back(std::move(timer));
}

bool KillThreadTimer(uint32_t owner, uintptr_t id) {
  ThreadTimers& t = thread_timers();
  auto it = find_timer(t, owner, id);
  if (it == t.timers.end()) return false;
  t.timers.erase(it);
  return true;
}

void KillThreadTimers(uint32_t owner) {
  auto& v = thread_timers().timers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const ThreadTimer& x) { return x.owner == owner; }), v.end());
}

void KillAllThreadTimers() { thread_timers().timers.clear(); }

std::optional<DueTimer> TakeDueTimer(uint64_t at_tick) {
  ThreadTimers& t = thread_timers();
  ThreadTimer* best = nullptr;
  for (ThreadTimer& x : t.timers) {
    if (x.due > at_tick) continue;
    if (!best || x.due < best->due || (x.due == best->due && x.order < best->order)) best = &x;
  }
  if (!best) return std::nullopt;
  // Re-armed from now, not from the missed due time: a timer that fell behind fires once.
  best->due = TickNowMs() + best->period;
  return DueTimer{best->owner, best->id, best->target};
}

std::optional<uint64_t> NextTimerDue() {
  std::optional<uint64_t> next;
  for (const ThreadTimer& x : thread_timers().timers)
    if (!next || x.due < *next) next = x.due;
  return next;
}

uint32_t RunDueTimers() {
  // What is due now; re-armed timers are due at least 1 ms later, so each fires at most once here.
  const uint64_t now = TickNowMs();
  uint32_t delivered = 0;
  while (auto due = TakeDueTimer(now)) {
    ++delivered;
    if (due->target) due->target();
  }
  return delivered;
}

// ---- Sources of due work ----

namespace {

struct DueSource {
  int rank;
  uint32_t cookie;
  std::shared_ptr<std::function<bool()>> deliver_one;
};

struct DueSources {
  std::mutex mutex;
  std::vector<DueSource> sources;  // sorted by rank, then by cookie (order of adding)
  uint32_t next_cookie = 1;
};

bool deliver_one_timer() {
  auto due = TakeDueTimer(TickNowMs());
  if (!due) return false;
  if (due->target) due->target();
  return true;
}

DueSources& due_sources() {
  static DueSources* s = [] {
    auto* d = new DueSources;  // never destroyed: other layers remove their sources during exit
    d->sources.push_back(
        DueSource{kThreadTimerRank, 0, std::make_shared<std::function<bool()>>(deliver_one_timer)});
    return d;
  }();
  return *s;
}

}  // namespace

uint32_t AddDueSource(int rank, std::function<bool()> deliver_one) {
  PLAT_ASSERT(deliver_one);
  DueSources& s = due_sources();
  std::lock_guard<std::mutex> lock(s.mutex);
  const uint32_t cookie = s.next_cookie++;
  DueSource source{rank, cookie, std::make_shared<std::function<bool()>>(std::move(deliver_one))};
  auto pos = std::upper_bound(s.sources.begin(), s.sources.end(), rank,
                              [](int r, const DueSource& x) { return r < x.rank; });
  s.sources.insert(pos, std::move(source));
  return cookie;
}

void RemoveDueSource(uint32_t cookie) {
  DueSources& s = due_sources();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sources.erase(std::remove_if(s.sources.begin(), s.sources.end(),
                                 [&](const DueSource& x) { return cookie != 0 && x.cookie == cookie; }),
                  s.sources.end());
}

bool DeliverOneDue() {
  // A snapshot, so that a source may add or remove sources while it delivers.
  std::vector<std::shared_ptr<std::function<bool()>>> snapshot;
  {
    DueSources& s = due_sources();
    std::lock_guard<std::mutex> lock(s.mutex);
    snapshot.reserve(s.sources.size());
    for (const DueSource& x : s.sources) snapshot.push_back(x.deliver_one);
  }
  for (const auto& deliver_one : snapshot)
    if ((*deliver_one)()) return true;
  return false;
}

}  // namespace plat

void GetSystemTime(SYSTEMTIME* st) {
  PLAT_ASSERT(st != nullptr);
  *st = plat::SystemTimeFromUnixMs(plat::UtcNowMs());
}

void GetLocalTime(SYSTEMTIME* st) {
  PLAT_ASSERT(st != nullptr);
  *st = plat::LocalSystemTimeFromUnixMs(plat::UtcNowMs());
}

DWORD GetTickCount() { return static_cast<DWORD>(plat::TickNowMs() & 0xFFFFFFFFu); }
ULONGLONG GetTickCount64() { return plat::TickNowMs(); }
void Sleep(DWORD ms) { plat::SleepFor(ms); }
