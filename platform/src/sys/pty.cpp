// A pseudo-terminal pair in raw mode (see <plat/sys/pty.h>).
#include <plat/sys/pty.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace plat {

// If openpty fails, the members are left as they were initialised. Raw mode turns off echo and
// newline translation, so bytes cross unchanged. Only the master is non-blocking, which the write
// and read loops rely on to stop. Keeping the slave open spares the master a hang-up while nobody
// else has path_ open.
PseudoTerminal::PseudoTerminal() {
  char name[256] = {};
  int m = -1, s = -1;
  if (openpty(&m, &s, name, nullptr, nullptr) != 0) return;
  termios tio{};
  if (tcgetattr(s, &tio) == 0) {
    cfmakeraw(&tio);
    tcsetattr(s, TCSANOW, &tio);
  }
  fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
  fcntl(m, F_SETFD, FD_CLOEXEC);
  fcntl(s, F_SETFD, FD_CLOEXEC);
  master_ = m;
  slave_ = s;
  path_ = name;
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

// Returns the number of bytes accepted, which is 0 when the terminal is full. An error after some
// progress still returns that count; -1 means nothing was written.
long PseudoTerminal::write_some(const char* data, size_t size) {
  if (master_ < 0) return -1;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(master_, data + done, size - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return done > 0 ? static_cast<long>(done) : -1;
    break;  // full
  }
  return static_cast<long>(done);
}

// The timeout applies to each poll, not to the whole call, so steady progress can take longer in
// total. After false, part of the data may already have been written.
bool PseudoTerminal::write_all(const char* data, size_t size, int timeout_ms) {
  size_t done = 0;
  while (done < size) {
    pollfd p{master_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const long n = write_some(data + done, size - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads until the non-blocking master has no more or fails; both end the loop the same way, so an
// empty string doesn't tell them apart.
std::string PseudoTerminal::read_available() {
  std::string out;
  if (master_ < 0) return out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// FIONREAD counts the waiting bytes without consuming them.
long PseudoTerminal::slave_readable() const {
  int n = 0;
  if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &n) != 0) return -1;
  return n;
}

bool PseudoTerminal::wait_slave_readable(size_t bytes, int timeout_ms) const {
  // The hand-over is the kernel's work, not another thread of ours: a short pause between looks.
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    // Looked at before the clock, so a timeout of 0 still gets one check.
    const long n = slave_readable();
    if (n < 0) return false;
    if (static_cast<size_t>(n) >= bytes) return true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and corrects the seconds: from 1.9 s to 3.1 s is 2000 -
    // 800 = 1200 ms.
    const long long waited = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (waited >= timeout_ms) return false;
    const timespec pause{0, 50 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace plat
