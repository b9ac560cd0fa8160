#include <plat/testing/virtual_clock.h>

#include <plat/sys/systime.h>
#include <plat/win/recorded.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <optional>
#include <utility>
#include <vector>

namespace plat::testing {

namespace detail {

// One thread that has waited on a clock. Changed only under the clock's mutex.
struct ClockWaiter {
  // Starting: started through plat::StartNamedThread and not yet at its first wait.
  enum class State { Starting, Running, Waiting, Woken, Ended };
  State state = State::Running;
  uint64_t deadline = 0;
};

struct VirtualClockCore {
  mutable std::mutex mutex;
  std::condition_variable cv;
  int64_t utc = 0;
  uint64_t tick = 0;
  bool closed = false;
  std::chrono::milliseconds step_timeout{10'000};
  std::vector<std::shared_ptr<ClockWaiter>> waiters;  // threads alive that have waited here

  // Moves the clock by ms and marks every waiting thread whose deadline it reached as woken; answers
  // those threads. Called with the mutex held.
  std::vector<std::shared_ptr<ClockWaiter>> move_locked(uint64_t ms) {
    tick += ms;
    utc += static_cast<int64_t>(ms);
    std::vector<std::shared_ptr<ClockWaiter>> woken;
    for (const auto& w : waiters) {
      if (w->state == ClockWaiter::State::Waiting && w->deadline <= tick) {
        w->state = ClockWaiter::State::Woken;
        woken.push_back(w);
      }
    }
    if (!woken.empty()) cv.notify_all();
    return woken;
  }

  // The earliest deadline of a waiting thread within `span` of now.
  std::optional<uint64_t> next_deadline_locked(uint64_t span) const {
    std::optional<uint64_t> next;
    for (const auto& w : waiters)
      if (w->state == ClockWaiter::State::Waiting && w->deadline <= tick + span && (!next || w->deadline < *next))
        next = w->deadline;
    return next;
  }

  std::size_t starting_locked() const {
    return static_cast<std::size_t>(std::count_if(waiters.begin(), waiters.end(), [](const auto& w) {
      return w->state == ClockWaiter::State::Starting;
    }));
  }

  std::size_t waiting_locked() const {
    return static_cast<std::size_t>(std::count_if(waiters.begin(), waiters.end(), [](const auto& w) {
      return w->state == ClockWaiter::State::Waiting;
    }));
  }
};

}  // namespace detail

namespace {

using detail::ClockWaiter;
using detail::VirtualClockCore;

// The records of the calling thread on every clock it has waited on. When the thread ends, each clock
// still alive learns it, so that an advance waiting for the thread goes on.
struct ThreadClockRecords {
  std::vector<std::pair<std::weak_ptr<VirtualClockCore>, std::shared_ptr<ClockWaiter>>> list;

  ~ThreadClockRecords() {
    for (auto& [weak_core, waiter] : list) {
      auto core = weak_core.lock();
      if (!core) continue;
      std::lock_guard<std::mutex> lock(core->mutex);
      waiter->state = ClockWaiter::State::Ended;
      auto& v = core->waiters;
      v.erase(std::remove(v.begin(), v.end(), waiter), v.end());
      core->cv.notify_all();
    }
  }

  // Takes over a record made for the calling thread before it was started. Called with the mutex held.
  void adopt(const std::shared_ptr<VirtualClockCore>& core, std::shared_ptr<ClockWaiter> waiter) {
    list.emplace_back(core, std::move(waiter));
  }

  // The calling thread's record on a clock, made on first use. Called with the clock's mutex held.
  std::shared_ptr<ClockWaiter> for_core(const std::shared_ptr<VirtualClockCore>& core) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& e) { return e.first.expired(); }),
               list.end());
    for (auto& [weak_core, waiter] : list)
      if (weak_core.lock() == core) return waiter;
    auto waiter = std::make_shared<ClockWaiter>();
    core->waiters.push_back(waiter);
    list.emplace_back(core, waiter);
    return waiter;
  }
};

ThreadClockRecords& thread_records() {
  thread_local ThreadClockRecords records;
  return records;
}

int64_t unix_ms_of(const SYSTEMTIME& utc) {
  int64_t ms = 0;
  if (!plat::UnixMsFromSystemTime(utc, &ms)) ADD_FAILURE() << "VirtualClock: SYSTEMTIME out of range";
  return ms;
}

}  // namespace

VirtualClock::VirtualClock(int64_t utc_ms, uint64_t tick_ms) : core_(std::make_shared<VirtualClockCore>()) {
  core_->utc = utc_ms;
  core_->tick = tick_ms;
  previous_ = plat::SetClockSource(this);
}

VirtualClock::VirtualClock(const SYSTEMTIME& utc, uint64_t tick_ms) : VirtualClock(unix_ms_of(utc), tick_ms) {}

VirtualClock::~VirtualClock() {
  plat::SetClockSource(previous_);
  std::lock_guard<std::mutex> lock(core_->mutex);
  if (core_->waiting_locked() != 0)
    ADD_FAILURE() << "VirtualClock destroyed while " << core_->waiting_locked()
                  << " thread(s) still wait on it; stop and join them first";
  core_->closed = true;
  core_->cv.notify_all();
}

void VirtualClock::advance(uint64_t ms) {
  std::lock_guard<std::mutex> one_advance(advance_mutex_);
  std::unique_lock<std::mutex> lock(core_->mutex);
  uint64_t remaining = ms;
  for (;;) {
    // A thread started through plat::StartNamedThread has not yet read the clock for its first wait:
    // moving time now could pass by the deadline it is about to compute. Let it get there first.
    const auto started_deadline = std::chrono::steady_clock::now() + core_->step_timeout;
    if (!core_->cv.wait_until(lock, started_deadline, [&] { return core_->starting_locked() == 0; })) {
      ADD_FAILURE() << "VirtualClock::advance: " << core_->starting_locked()
                    << " started thread(s) neither waited on the clock nor ended within "
                    << core_->step_timeout.count() << " ms of real time";
      for (const auto& w : core_->waiters)
        if (w->state == ClockWaiter::State::Starting) w->state = ClockWaiter::State::Running;
    }
    const auto next = core_->next_deadline_locked(remaining);
    const uint64_t step = next ? std::max(*next, core_->tick) - core_->tick : remaining;
    remaining -= step;
    const auto woken = core_->move_locked(step);
    const auto real_deadline = std::chrono::steady_clock::now() + core_->step_timeout;
    const bool settled = core_->cv.wait_until(lock, real_deadline, [&] {
      return std::all_of(woken.begin(), woken.end(), [](const auto& w) {
        return w->state == ClockWaiter::State::Waiting || w->state == ClockWaiter::State::Ended;
      });
    });
    if (!settled) {
      ADD_FAILURE() << "VirtualClock::advance: a thread woken at tick " << core_->tick
                    << " neither waited again nor ended within " << core_->step_timeout.count()
                    << " ms of real time (is it blocked on a lock the advancing thread holds?)";
      core_->move_locked(remaining);
      return;
    }
    if (!next) return;  // the last step reached the end of the span
  }
}

void VirtualClock::set_wall_time(int64_t utc_ms) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->utc = utc_ms;
}

void VirtualClock::set_wall_time(const SYSTEMTIME& utc) { set_wall_time(unix_ms_of(utc)); }

void VirtualClock::set_step_timeout(std::chrono::milliseconds timeout) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->step_timeout = timeout;
}

void VirtualClock::wait_for_waiting(std::size_t n) {
  std::unique_lock<std::mutex> lock(core_->mutex);
  const auto real_deadline = std::chrono::steady_clock::now() + core_->step_timeout;
  if (!core_->cv.wait_until(lock, real_deadline, [&] { return core_->waiting_locked() >= n; }))
    ADD_FAILURE() << "VirtualClock::wait_for_waiting: " << core_->waiting_locked() << " thread(s) wait, not "
                  << n << ", after " << core_->step_timeout.count() << " ms of real time";
}

std::size_t VirtualClock::waiting_threads() const {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->waiting_locked();
}

int64_t VirtualClock::utc_ms() {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->utc;
}

uint64_t VirtualClock::tick_ms() {
  std::lock_guard<std::mutex> lock(core_->mutex);
  return core_->tick;
}

void VirtualClock::sleep_for(uint32_t ms) {
  std::lock_guard<std::mutex> lock(core_->mutex);
  core_->move_locked(ms);
}

WaitResult VirtualClock::wait_until(uint64_t deadline_tick, const StopFlag& stop) {
  std::unique_lock<std::mutex> lock(core_->mutex);
  if (stop.raised() || core_->closed) return WaitResult::Stopped;
  if (core_->tick >= deadline_tick) return WaitResult::Deadline;
  auto self = thread_records().for_core(core_);
  self->state = ClockWaiter::State::Waiting;
  self->deadline = deadline_tick;
  core_->cv.notify_all();  // an advance may be waiting for this thread to wait again
  core_->cv.wait(lock, [&] {
    return self->state == ClockWaiter::State::Woken || stop.raised() || core_->closed ||
           core_->tick >= deadline_tick;
  });
  self->state = ClockWaiter::State::Running;
  return !stop.raised() && core_->tick >= deadline_tick ? WaitResult::Deadline : WaitResult::Stopped;
}

std::function<void()> VirtualClock::thread_starting() {
  auto waiter = std::make_shared<ClockWaiter>();
  waiter->state = ClockWaiter::State::Starting;
  {
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->closed) return {};
    core_->waiters.push_back(waiter);
  }
  std::weak_ptr<VirtualClockCore> weak_core = core_;
  return [weak_core, waiter] {
    auto core = weak_core.lock();
    if (!core) return;
    std::lock_guard<std::mutex> lock(core->mutex);
    thread_records().adopt(core, waiter);
  };
}

void VirtualClock::interrupt() {
  { std::lock_guard<std::mutex> lock(core_->mutex); }
  core_->cv.notify_all();
}

uint32_t pump(uint32_t bound) {
  uint32_t delivered = 0;
  while (plat::DeliverOneDue()) {
    if (++delivered >= bound) {
      std::string busy;
      if (HWND h = plat::win::BusyPaintWindow(bound / 2)) {
        char cls[64] = "";
        GetClassNameA(h, cls, sizeof cls);
        busy = "; window " + std::to_string(h.to_u32()) + " (class " + cls + ") invalidates itself on every paint";
      }
      ADD_FAILURE() << "pump: still delivering after " << bound
                    << " items (something keeps making itself due at the same instant)" << busy;
      break;
    }
  }
  return delivered;
}

}  // namespace plat::testing
