// Ctrl-C caught for the life of a scope.
#include "interrupt_scope.h"

#include "commands.h"

#include <atomic>
#include <csignal>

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
  previous_ = std::signal(SIGINT, OnRunInterrupt);
}

RunInterruptScope::~RunInterruptScope() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }

bool RunInterrupted() { return g_run_interrupted.load(); }

}  // namespace host
