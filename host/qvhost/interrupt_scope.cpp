// Ctrl-C caught for the life of a scope.
#include "interrupt_scope.h"

#include "commands.h"

#include <atomic>

namespace host {

namespace {

std::atomic<bool> g_run_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnRunInterrupt(int) {
  g_run_interrupted.store(true);
  g_interrupt_requested.store(true);  // the demo starts no further step
}

}  // namespace

RunInterruptScope::RunInterruptScope() {
  g_run_interrupted.store(false);
  struct sigaction action {};
  action.sa_handler = OnRunInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  installed_ = sigaction(SIGINT, &action, &previous_) == 0;
}

RunInterruptScope::~RunInterruptScope() {
  if (installed_) sigaction(SIGINT, &previous_, nullptr);
}

bool RunInterrupted() { return g_run_interrupted.load(); }

}  // namespace host
