/*
 * Ends the process on SIGINT, SIGTERM or SIGHUP with status 128 plus the signal number, 130 for
 * SIGINT. While an InterruptDeferral lives, the handler only records the signal; the destructor
 * does not exit, so the running code has to check interrupt_flag itself.
 */
#include <plat/sys/interrupt_guard.h>

#include <signal.h>
#include <unistd.h>

namespace plat {

namespace {

std::atomic<bool> g_interrupted{false};
std::atomic<int> g_deferrals{0};
std::atomic<int> g_signal{0};

extern "C" void on_interrupt(int sig) {
  // Stored before the flag, so code that sees the flag set also gets a nonzero interrupt_status.
  g_signal.store(sig);
  g_interrupted.store(true);
  if (g_deferrals.load() == 0) _exit(128 + sig);
}

}  // namespace

void end_on_interrupt() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

const std::atomic<bool>& interrupt_flag() { return g_interrupted; }

int interrupt_status() {
  const int sig = g_signal.load();
  return sig == 0 ? 0 : 128 + sig;
}

InterruptDeferral::InterruptDeferral() { g_deferrals.fetch_add(1); }

InterruptDeferral::~InterruptDeferral() { g_deferrals.fetch_sub(1); }

}  // namespace plat
