// Critical sections and the scoped lock on one thread (the threaded cases are in thread_threads_test.cpp).
#include <plat/sys/thread.h>

#include <gtest/gtest.h>

namespace {

TEST(CriticalSection, IsRecursive) {
  plat::CriticalSection cs;
  cs.Enter();
  cs.Enter();  // nested calls on one thread must not deadlock
  EXPECT_TRUE(cs.TryEnter());
  EXPECT_TRUE(cs.HeldByCurrentThread());
  cs.Leave();
  cs.Leave();
  EXPECT_TRUE(cs.HeldByCurrentThread());
  cs.Leave();
  EXPECT_FALSE(cs.HeldByCurrentThread());
}

TEST(CriticalSection, LeavingWithoutHoldingIsAProgrammingError) {
  EXPECT_DEATH(
      {
        plat::CriticalSection cs;
        cs.Leave();
      },
      "does not hold");
}

TEST(SingleLock, LocksOnRequestAndUnlocksOnDestruction) {
  plat::CriticalSection cs;
  {
    plat::SingleLock lock(&cs);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(cs.HeldByCurrentThread());
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Lock());  // a second Lock changes nothing
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(cs.HeldByCurrentThread());
    EXPECT_TRUE(lock.Unlock());  // nor a second Unlock
  }
  {
    plat::SingleLock lock(&cs, true);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(cs.HeldByCurrentThread());
  }
  EXPECT_FALSE(cs.HeldByCurrentThread());
}

}  // namespace
