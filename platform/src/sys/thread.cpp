/*
 * Tracks a mutex's owner and depth, wraps it in a scoped lock, and starts named threads that run
 * the current clock's hook before their body.
 */
#include <plat/sys/thread.h>

#include <plat/base/assert.h>
#include <plat/sys/clock.h>

#include <pthread.h>

namespace plat {

void CriticalSection::Enter() {
  mutex_.lock();
  owner_.store(std::this_thread::get_id());
  ++depth_;
}

bool CriticalSection::TryEnter() {
  if (!mutex_.try_lock()) return false;
  owner_.store(std::this_thread::get_id());
  ++depth_;
  return true;
}

void CriticalSection::Leave() {
  PLAT_ASSERT_MSG(HeldByCurrentThread(), "leaving a critical section the thread does not hold");
  // After two Enters, the first Leave takes depth_ to 1 and keeps the owner. Clearing must precede
  // the unlock, or it could erase the next holder's id.
  if (--depth_ == 0) owner_.store(std::thread::id());
  mutex_.unlock();
}

bool CriticalSection::HeldByCurrentThread() const { return owner_.load() == std::this_thread::get_id(); }

SingleLock::SingleLock(CriticalSection* section, bool initially_locked) : section_(section) {
  PLAT_ASSERT(section != nullptr);
  if (initially_locked) Lock();
}

// Does nothing after an explicit Unlock, since locked_ is then false.
SingleLock::~SingleLock() { Unlock(); }

BOOL SingleLock::Lock() {
  if (!locked_) {
    section_->Enter();
    locked_ = true;
  }
  return TRUE;
}

BOOL SingleLock::Unlock() {
  if (locked_) {
    section_->Leave();
    locked_ = false;
  }
  return TRUE;
}

std::thread StartNamedThread(std::string name, std::function<void()> body) {
  // Linux takes 15 bytes plus the terminator; pthread_setname_np rejects longer names.
  if (name.size() > 15) name.resize(15);
  // Fetched on the calling thread, before the new one exists.
  std::function<void()> enrol = CurrentClock().thread_starting();
  return std::thread([name = std::move(name), body = std::move(body), enrol = std::move(enrol)] {
    if (enrol) enrol();
    pthread_setname_np(pthread_self(), name.c_str());
    body();
  });
}

}  // namespace plat
