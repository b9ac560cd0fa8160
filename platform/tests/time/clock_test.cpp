// The process clock on the virtual clock (one thread), the thread timers and the pump.
#include <plat/sys/clock.h>
#include <plat/sys/systime.h>
#include <plat/testing/virtual_clock.h>

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using plat::testing::VirtualClock;
using plat::testing::pump;

// Tests time queries, sleeping, waits and timers on a VirtualClock, which is the current clock for
// as long as it lives. Its ticks move only when a test advances it or something sleeps, so the
// expected times are exact. Timer tests set timers, move the clock and then deliver with
// RunDueTimers or pump; moving the clock delivers nothing by itself. Most targets add a note to
// the fixture's list, which then shows the order of delivery.
constexpr uint64_t kStart = VirtualClock::kDefaultTickMs;

TEST(VirtualClock, StartsAtTheGivenTimeAndIsRealAgainAfterwards) {
  {
    // The inner scope ends this clock's life, so the check after it reads the real time.
    VirtualClock clock;
    SYSTEMTIME st{};
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2001);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 3);
    // Days of the week count from Sunday as 0, so 6 is Saturday.
    EXPECT_EQ(st.wDayOfWeek, 6);
    EXPECT_EQ(st.wHour, 4);
    EXPECT_EQ(st.wMinute, 5);
    EXPECT_EQ(st.wSecond, 6);
    EXPECT_EQ(plat::Time(), 981173106);
    int64_t t = 0;
    // The result is also stored through the pointer, as with the C time function.
    plat::Time(&t);
    EXPECT_EQ(t, 981173106);
    EXPECT_EQ(GetTickCount64(), kStart);
    EXPECT_EQ(&plat::CurrentClock(), &clock);
  }
  EXPECT_GT(plat::Time(), 981173106);  // the real clock again
}

TEST(VirtualClock, SleepAdvancesTheClockItself) {
  VirtualClock clock;
  const int64_t wall = plat::UtcNowMs();
  plat::SleepFor(1500);
  EXPECT_EQ(GetTickCount64(), kStart + 1500);
  EXPECT_EQ(plat::UtcNowMs(), wall + 1500);
  Sleep(60'000);  // the Win32 name is the same call
  EXPECT_EQ(GetTickCount64(), kStart + 61'500);
  // 61,500 ms have passed, and the half second is dropped when counting whole seconds.
  EXPECT_EQ(plat::Time(), 981173106 + 61);
}

TEST(VirtualClock, SetWallTimeLeavesTheTickAlone) {
  VirtualClock clock;
  // In SYSTEMTIME the day of the week comes before the day, so the 0 is the weekday and 15 is the
  // day of June.
  clock.set_wall_time(SYSTEMTIME{2010, 6, 0, 15, 8, 30, 0, 0});
  SYSTEMTIME st{};
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, 2010);
  EXPECT_EQ(st.wHour, 8);
  EXPECT_EQ(GetTickCount64(), kStart);
  clock.set_wall_time(0);  // backwards too
  EXPECT_EQ(plat::Time(), 0);
  EXPECT_EQ(GetTickCount64(), kStart);
  // Setting the wall time moves only that time, but an advance moves wall time and tick together.
  clock.advance(2000);
  EXPECT_EQ(plat::Time(), 2);
  EXPECT_EQ(GetTickCount64(), kStart + 2000);
}

TEST(VirtualClock, GetTickCountWrapsAfterThirtyTwoBits) {
  // Starts 100 ms before the 32-bit counter wraps, so advancing by 150 leaves it at 50 while the
  // 64-bit tick runs on.
  VirtualClock clock(VirtualClock::kDefaultUtcMs, 0xFFFFFFFFull - 99);
  const DWORD before = GetTickCount();
  EXPECT_EQ(before, 0xFFFFFF9Cu);
  clock.advance(150);
  EXPECT_EQ(GetTickCount(), 50u);
  EXPECT_EQ(GetTickCount64(), 0x100000000ull + 50);
  EXPECT_EQ(static_cast<DWORD>(GetTickCount() - before), 150u);  // differences still work across the wrap
}

TEST(VirtualClock, WaitUntilAnswersAtOnceWhenDueOrStopped) {
  VirtualClock clock;
  plat::StopFlag stop;
  // A deadline equal to the present tick is already due. On this single thread a wait that really
  // blocked would have nobody to advance the clock.
  EXPECT_EQ(plat::WaitUntil(kStart, stop), plat::WaitResult::Deadline);
  EXPECT_EQ(plat::WaitFor(0, stop), plat::WaitResult::Deadline);
  stop.raise();
  EXPECT_TRUE(stop.raised());
  // The raised flag ends the wait although its deadline is far off, and the clock does not move
  // for it.
  EXPECT_EQ(plat::WaitUntil(kStart + 1'000'000, stop), plat::WaitResult::Stopped);
  EXPECT_EQ(GetTickCount64(), kStart);
  stop.reset();
  EXPECT_FALSE(stop.raised());
}

// ---- Thread timers ----

class ThreadTimers : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the timers, whose targets refer to this fixture, are
  // gone before the clock and the list.
  ~ThreadTimers() override { plat::KillAllThreadTimers(); }
  // Makes a target that notes its id and the milliseconds since the start, such as "2@300". It
  // keeps a copy of the id but points to the fixture.
  plat::TimerTarget record(uintptr_t id) {
    return [this, id] { fired.push_back(std::to_string(id) + "@" + std::to_string(GetTickCount64() - kStart)); };
  }
  VirtualClock clock;
  std::vector<std::string> fired;
};

TEST_F(ThreadTimers, FireInDueTimeOrderWithTiesInSettingOrder) {
  plat::SetThreadTimer(1, 300, record(1));
  plat::SetThreadTimer(2, 100, record(2));
  plat::SetThreadTimer(3, 200, record(3));
  plat::SetThreadTimer(4, 100, record(4));
  EXPECT_EQ(plat::RunDueTimers(), 0u);
  clock.advance(300);
  EXPECT_EQ(plat::RunDueTimers(), 4u);
  // The clock jumped once, so all four note 300; their order still follows the due times 100, 100,
  // 200 and 300. Timers 2 and 4 tie, and 2 was set first.
  EXPECT_EQ(fired, (std::vector<std::string>{"2@300", "4@300", "3@300", "1@300"}));
}

TEST_F(ThreadTimers, ReArmFromNowSoALateTimerFiresOnce) {
  plat::SetThreadTimer(1, 100, record(1));
  clock.advance(1000);
  EXPECT_EQ(pump(), 1u);
  // The next period counts from the delivery at 1000, not from the missed due time of 100, so the
  // skipped periods are not made up.
  EXPECT_EQ(plat::NextTimerDue(), kStart + 1100);
  clock.advance(99);
  EXPECT_EQ(pump(), 0u);
  clock.advance(1);
  EXPECT_EQ(pump(), 1u);
  EXPECT_EQ(fired, (std::vector<std::string>{"1@1000", "1@1100"}));
}

TEST_F(ThreadTimers, TimerKilledByAnotherTargetIsNotDelivered) {
  // Both timers are due at 100 and this one runs first, so delivery must notice that timer 2 has
  // gone since the run began.
  plat::SetThreadTimer(1, 100, [&] {
    fired.push_back("1");
    EXPECT_TRUE(plat::KillThreadTimer(2));
  });
  plat::SetThreadTimer(2, 100, record(2));
  clock.advance(100);
  EXPECT_EQ(plat::RunDueTimers(), 1u);
  EXPECT_EQ(fired, (std::vector<std::string>{"1"}));
  EXPECT_FALSE(plat::KillThreadTimer(2));
}

TEST_F(ThreadTimers, TimerSetInsideATargetFiresAFullPeriodLater) {
  plat::SetThreadTimer(1, 100, [&] {
    fired.push_back("1");
    plat::KillThreadTimer(1);
    // The period counts from the current tick of 100, so timer 2 is due at 150 and not in the pump
    // that is running now.
    plat::SetThreadTimer(2, 50, record(2));
  });
  clock.advance(100);
  EXPECT_EQ(pump(), 1u);
  clock.advance(49);
  EXPECT_EQ(pump(), 0u);
  clock.advance(1);
  EXPECT_EQ(pump(), 1u);
  EXPECT_EQ(fired, (std::vector<std::string>{"1", "2@150"}));
}

TEST_F(ThreadTimers, SettingAgainRestartsThePeriodAndOwnersAreSeparate) {
  plat::SetThreadTimer(1, 100, record(1));
  clock.advance(60);
  plat::SetThreadTimer(1, 100, record(1));  // now due at 160, set before the next one
  // The four-argument form names an owner, here 7, ahead of the id. Its timer 1 does not replace
  // the timer 1 set without an owner.
  plat::SetThreadTimer(7, 1, 100, [&] { fired.push_back("owner7"); });
  clock.advance(40);
  EXPECT_EQ(pump(), 0u);
  clock.advance(60);
  EXPECT_EQ(pump(), 2u);
  EXPECT_EQ(fired, (std::vector<std::string>{"1@160", "owner7"}));
  plat::KillThreadTimers(7);
  EXPECT_FALSE(plat::KillThreadTimer(7, 1));
  EXPECT_TRUE(plat::KillThreadTimer(1));
  // With no timer left there is no due time, which is reported as an empty optional.
  EXPECT_FALSE(plat::NextTimerDue().has_value());
}

TEST_F(ThreadTimers, ZeroPeriodIsOneMillisecond) {
  plat::SetThreadTimer(1, 0, record(1));
  EXPECT_EQ(pump(), 0u);
  clock.advance(1);
  EXPECT_EQ(pump(), 1u);
  // The timer is re-armed for the next millisecond, so a second pump at the same tick finds
  // nothing. A true zero period would always be due.
  EXPECT_EQ(pump(), 0u);
}

TEST_F(ThreadTimers, PumpFailsInsteadOfRunningForEver) {
  // A target that sleeps its own period makes itself due again at once.
  plat::SetThreadTimer(1, 10, [] { plat::SleepFor(10); });
  clock.advance(10);
  // The pump gives up after 50 deliveries, records a failure and still returns 50. The macro
  // expects exactly one failure, so a wrong count would add a second and be noticed.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(pump(50), 50u), "still delivering after 50");
  // RunDueTimers delivers what was due when it was called, each timer once.
  EXPECT_EQ(plat::RunDueTimers(), 1u);
}

TEST_F(ThreadTimers, OtherSourcesComeFirstInRankOrder) {
  std::deque<std::string> queue{"posted-a", "posted-b"};
  // The source delivers one item per call and returns true, or false once it has nothing. Rank 10
  // puts it before the timers here.
  const uint32_t cookie = plat::AddDueSource(10, [&] {
    if (queue.empty()) return false;
    fired.push_back(queue.front());
    queue.pop_front();
    if (fired.size() == 1) plat::SetThreadTimer(2, 5, record(2));  // set while a source delivers
    return true;
  });
  plat::SetThreadTimer(1, 100, record(1));
  clock.advance(100);
  // Two posted items and timer 1. Timer 2 was set at tick 100 for 105, so it has to wait.
  EXPECT_EQ(pump(), 3u);
  EXPECT_EQ(fired, (std::vector<std::string>{"posted-a", "posted-b", "1@100"}));
  // The source refers to the local queue, so it must be removed before the test ends.
  plat::RemoveDueSource(cookie);
  clock.advance(5);
  EXPECT_EQ(pump(), 1u);
}

}  // namespace
