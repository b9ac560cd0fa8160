// Feeding a receiver on a pseudo-terminal in virtual time: bytes fed between steps of the clock reach the
// slave side before the next pass of the engine's worker, which reads only inside VirtualClock::advance.
#pragma once

#include <plat/sys/serial.h>
#include <plat/testing/ports.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/ioctl.h>

namespace gps::component::testing {

// Bytes the slave side holds unread.
inline int Pending(const plat::testing::PtyPair& pty) {
  int n = 0;
  return ::ioctl(pty.slave(), FIONREAD, &n) == 0 ? n : -1;
}

// Feeds bytes and waits (bounded, real time) until the slave side holds them all: the kernel hands bytes
// from the master to the slave side asynchronously, and the next pass must find every byte fed before it.
inline bool FeedSettled(plat::testing::PtyPair& pty, const std::string& bytes) {
  const int before = Pending(pty);
  if (before < 0 || !pty.feed(bytes)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Pending(pty) < before + static_cast<int>(bytes.size())) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The real serial backend (pseudo-terminals) for a scope; the one before is put back.
struct RealSerialPorts {
  plat::SerialBackend* previous = plat::SetSerialBackend(nullptr);
  ~RealSerialPorts() { plat::SetSerialBackend(previous); }
};

}  // namespace gps::component::testing
