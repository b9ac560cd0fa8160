// Threads waiting on the clock: the virtual clock's steps, stop flags, the step barrier and its time-out,
// worker threads driving their own timers, and the real clock's wait.
#include <plat/sys/clock.h>
#include <plat/sys/thread.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using plat::WaitResult;
using plat::testing::VirtualClock;

constexpr uint64_t kStart = VirtualClock::kDefaultTickMs;

// A worker that wakes every `period` ms until stopped, noting the tick of each wake (relative to the
// start). Its notes are plain data: the test reads them only after an advance has returned, which orders
// them after the worker's writes.
struct PollingWorker {
  explicit PollingWorker(uint32_t period) : period(period) {
    thread = plat::StartNamedThread("poller", [this] {
      for (;;) {
        if (plat::WaitUntil(plat::TickNowMs() + this->period, stop) == WaitResult::Stopped) return;
        wakes.push_back(plat::TickNowMs() - kStart);
      }
    });
  }
  ~PollingWorker() {
    stop.raise();
    thread.join();
  }
  uint32_t period;
  plat::StopFlag stop;
  std::vector<uint64_t> wakes;
  std::thread thread;
};

TEST(VirtualClockThreads, AdvanceWakesAWaiterAtEachOfItsDeadlinesAndNotBefore) {
  VirtualClock clock;
  PollingWorker worker(100);
  clock.wait_for_waiting(1);
  clock.advance(350);
  EXPECT_EQ(worker.wakes, (std::vector<uint64_t>{100, 200, 300}));
  EXPECT_EQ(GetTickCount64(), kStart + 350);
  clock.advance(49);
  EXPECT_EQ(worker.wakes.size(), 3u);  // its deadline 400 is not reached at 399
  clock.advance(1);
  EXPECT_EQ(worker.wakes, (std::vector<uint64_t>{100, 200, 300, 400}));
}

TEST(VirtualClockThreads, StepsVisitEveryWaitersDeadlinesInOrder) {
  VirtualClock clock;
  std::mutex m;
  std::vector<std::string> log;
  plat::StopFlag stop;
  auto body = [&](std::string name, uint32_t period) {
    return [&, name, period] {
      while (plat::WaitUntil(plat::TickNowMs() + period, stop) == WaitResult::Deadline) {
        std::lock_guard<std::mutex> lock(m);
        log.push_back(name + "@" + std::to_string(plat::TickNowMs() - kStart));
      }
    };
  };
  std::thread a = plat::StartNamedThread("a", body("a", 30));
  std::thread b = plat::StartNamedThread("b", body("b", 70));
  clock.wait_for_waiting(2);
  clock.advance(150);
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(log, (std::vector<std::string>{"a@30", "a@60", "b@70", "a@90", "a@120", "b@140", "a@150"}));
  }
  stop.raise();
  a.join();
  b.join();
}

TEST(VirtualClockThreads, StopFlagWakesAWaiterAtOnceWithoutMovingTheClock) {
  VirtualClock clock;
  plat::StopFlag stop;
  std::atomic<int> result{-1};
  std::thread t([&] { result = static_cast<int>(plat::WaitUntil(kStart + 3'600'000, stop)); });
  clock.wait_for_waiting(1);
  stop.raise();
  t.join();
  EXPECT_EQ(result.load(), static_cast<int>(WaitResult::Stopped));
  EXPECT_EQ(GetTickCount64(), kStart);
  EXPECT_EQ(clock.waiting_threads(), 0u);
}

TEST(VirtualClockThreads, AdvanceReturnsOnlyOnceTheWokenThreadWaitsAgainOrEnds) {
  VirtualClock clock;
  plat::StopFlag stop;
  int passes = 0;        // written by the worker, read by the test after advance: no atomics needed
  int64_t work = 0;
  std::thread again([&] {
    while (plat::WaitFor(100, stop) == WaitResult::Deadline) {
      for (int i = 0; i < 100'000; ++i) work += i % 7;  // a pass that takes a while
      for (int i = 0; i < 10; ++i) std::this_thread::yield();
      ++passes;
    }
  });
  bool ended_pass_done = false;
  std::thread once([&] {
    if (plat::WaitFor(250, stop) == WaitResult::Deadline) {
      for (int i = 0; i < 10; ++i) std::this_thread::yield();
      ended_pass_done = true;
    }
  });  // ends after its one pass
  clock.wait_for_waiting(2);
  clock.advance(300);
  EXPECT_EQ(passes, 3);
  EXPECT_GT(work, 0);
  EXPECT_TRUE(ended_pass_done);
  once.join();
  stop.raise();
  again.join();
}

TEST(VirtualClockThreads, AWokenThreadThatNeverWaitsAgainFailsTheTestInsteadOfHanging) {
  VirtualClock clock;
  clock.set_step_timeout(std::chrono::milliseconds(200));
  plat::StopFlag stop;
  std::mutex held_by_test;
  std::thread t([&] {
    if (plat::WaitFor(100, stop) == WaitResult::Deadline) {
      std::lock_guard<std::mutex> lock(held_by_test);  // blocked: the test holds it during advance
    }
  });
  clock.wait_for_waiting(1);
  {
    std::lock_guard<std::mutex> lock(held_by_test);
    EXPECT_NONFATAL_FAILURE(clock.advance(500), "neither waited again nor ended");
  }
  EXPECT_EQ(GetTickCount64(), kStart + 500);  // the clock still reaches the end of the span
  t.join();
}

// A started thread that reads the clock for its deadline only after the test has begun to advance: the
// advance waits for its first wait, so the thread's deadline falls inside the span and is reached. Were
// the clock moved first, the thread would wait for a time nobody makes and its join would hang.
TEST(VirtualClockThreads, AdvanceWaitsForAStartedThreadToReachItsFirstWait) {
  VirtualClock clock;
  std::mutex gate;
  std::unique_lock<std::mutex> held(gate);
  uint64_t deadline = 0;
  WaitResult result = WaitResult::Stopped;
  plat::StopFlag never;
  std::thread late = plat::StartNamedThread("late", [&] {
    { std::lock_guard<std::mutex> pass(gate); }
    deadline = plat::TickNowMs() + 100;
    result = plat::WaitUntil(deadline, never);
  });
  std::thread advancer([&] { clock.advance(1000); });
  held.unlock();
  advancer.join();
  late.join();
  EXPECT_EQ(deadline, kStart + 100);
  EXPECT_EQ(result, WaitResult::Deadline);
  EXPECT_EQ(GetTickCount64(), kStart + 1000);
}

TEST(VirtualClockThreads, AStartedThreadThatNeverWaitsFailsTheAdvanceInsteadOfHangingIt) {
  VirtualClock clock;
  clock.set_step_timeout(std::chrono::milliseconds(200));
  std::mutex held_by_test;
  std::unique_lock<std::mutex> held(held_by_test);
  std::thread stuck = plat::StartNamedThread("stuck", [&] { std::lock_guard<std::mutex> lock(held_by_test); });
  EXPECT_NONFATAL_FAILURE(clock.advance(500), "neither waited on the clock nor ended");
  EXPECT_EQ(GetTickCount64(), kStart + 500);
  held.unlock();
  stuck.join();
  clock.advance(10);  // an ended thread holds nothing up
  EXPECT_EQ(GetTickCount64(), kStart + 510);
}

TEST(VirtualClockThreads, AWorkerDrivesItsOwnTimersFromTheClock) {
  VirtualClock clock;
  plat::StopFlag stop;
  std::vector<uint64_t> fired;
  std::thread worker([&] {
    plat::SetThreadTimer(1, 250, [&] { fired.push_back(plat::TickNowMs() - kStart); });
    while (plat::WaitUntil(*plat::NextTimerDue(), stop) == WaitResult::Deadline) plat::RunDueTimers();
    plat::KillThreadTimer(1);
  });
  clock.wait_for_waiting(1);
  EXPECT_EQ(plat::RunDueTimers(), 0u);  // timers belong to the thread that set them
  clock.advance(1000);
  EXPECT_EQ(fired, (std::vector<uint64_t>{250, 500, 750, 1000}));
  stop.raise();
  worker.join();
}

TEST(VirtualClockThreads, SleepOnAWorkerMovesTheClockAndWakesWaitersPassed) {
  VirtualClock clock;
  plat::StopFlag stop;
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = static_cast<int>(plat::WaitUntil(kStart + 500, stop)); });
  clock.wait_for_waiting(1);
  std::thread sleeper([] { plat::SleepFor(600); });
  sleeper.join();
  waiter.join();
  EXPECT_EQ(result.load(), static_cast<int>(WaitResult::Deadline));
  EXPECT_EQ(GetTickCount64(), kStart + 600);
}

TEST(RealClockThreads, WaitEndsAtTheDeadlineOrWhenStopped) {
  plat::StopFlag stop;
  EXPECT_EQ(plat::WaitFor(1, stop), WaitResult::Deadline);
  std::atomic<int> result{-1};
  std::atomic<bool> started{false};
  std::thread t([&] {
    started = true;
    result = static_cast<int>(plat::WaitFor(3'600'000, stop));
  });
  while (!started) std::this_thread::yield();
  stop.raise();  // wakes it whether it is already waiting or not yet
  t.join();
  EXPECT_EQ(result.load(), static_cast<int>(WaitResult::Stopped));
}

TEST(Threads, CriticalSectionKeepsOtherThreadsOut) {
  plat::CriticalSection cs;
  cs.Enter();
  cs.Enter();
  bool other_entered = true;
  std::thread([&] { other_entered = cs.TryEnter(); }).join();
  EXPECT_FALSE(other_entered);
  cs.Leave();
  cs.Leave();
  std::thread([&] {
    other_entered = cs.TryEnter();
    if (other_entered) cs.Leave();
  }).join();
  EXPECT_TRUE(other_entered);

  int counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.push_back(std::thread([&] {
      for (int k = 0; k < 1000; ++k) {
        plat::SingleLock lock(&cs, true);
        ++counter;
      }
    }));
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 4000);
}

TEST(Threads, NamedThreadCarriesItsNameCutToTheSystemLimit) {
  std::string name;
  plat::StartNamedThread("gps-reader-com3-long-name", [&] {
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
  }).join();
  EXPECT_EQ(name, "gps-reader-com3");
}

}  // namespace
