// Threads and locks: a recursive critical section, a scoped lock over it, and starting a named thread.
//
// Critical sections are recursive, as Win32 critical sections are: a thread that already holds one may
// enter it again (nested engine calls must not deadlock) and leaves it as many times as it entered.
// Leaving a section the calling thread does not hold is a programming error and fails a PLAT_ASSERT.
//
// Threads sleep and wait only through <plat/sys/clock.h>, never while holding a section that the
// thread moving the clock may need. Flags shared between threads are std::atomic.
#pragma once

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace plat {

class PLAT_API CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter();
  void Leave();
  // Enters when that is possible without waiting; answers whether it entered.
  bool TryEnter();
  // Whether the calling thread holds the section.
  bool HeldByCurrentThread() const;

 private:
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  uint32_t depth_ = 0;  // changed only by the owner
};

// A lock over a critical section in the manner of the framework's single lock: locked on construction
// when asked, unlocked on destruction when still locked.
class PLAT_API SingleLock {
 public:
  explicit SingleLock(CriticalSection* section, bool initially_locked = false);
  ~SingleLock();
  SingleLock(const SingleLock&) = delete;
  SingleLock& operator=(const SingleLock&) = delete;

  // Both answer TRUE; Lock on a lock already locked and Unlock on one not locked change nothing.
  BOOL Lock();
  BOOL Unlock();
  BOOL IsLocked() const { return locked_ ? TRUE : FALSE; }

 private:
  CriticalSection* section_;
  bool locked_ = false;
};

// Starts a thread running body under a name the system tools show (cut to 15 bytes, the system's
// limit). The caller joins it.
PLAT_API std::thread StartNamedThread(std::string name, std::function<void()> body);

}  // namespace plat
