// A run's Ctrl-C scope puts back the handler it found as it was installed: the demo's handler, which
// resets itself so that a second Ctrl-C ends the demo at once, keeps doing so after a step that caught
// Ctrl-C for its own run.
#include "../qvhost/commands.h"
#include "../qvhost/interrupt_scope.h"

#include <signal.h>

#include <gtest/gtest.h>

namespace {

void OnOuterInterrupt(int) {}

TEST(RunInterruptScope, PutsBackTheHandlerBeforeItWithItsFlags) {
  struct sigaction outer {}, saved {};
  outer.sa_handler = OnOuterInterrupt;
  sigemptyset(&outer.sa_mask);
  outer.sa_flags = SA_RESTART | SA_RESETHAND;
  ASSERT_EQ(sigaction(SIGINT, &outer, &saved), 0);
  {
    host::RunInterruptScope scope;
    struct sigaction inside {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &inside), 0);
    EXPECT_NE(inside.sa_handler, &OnOuterInterrupt);
    EXPECT_FALSE(host::RunInterrupted());
    raise(SIGINT);
    EXPECT_TRUE(host::RunInterrupted());
  }
  struct sigaction after {};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &after), 0);
  EXPECT_EQ(after.sa_handler, &OnOuterInterrupt);
  EXPECT_NE(after.sa_flags & SA_RESETHAND, 0) << "the handler before lost its reset: a second Ctrl-C no longer ends the run";
  EXPECT_TRUE(host::RunInterrupted()) << "the run's Ctrl-C is still seen after its scope";
  sigaction(SIGINT, &saved, nullptr);
  host::g_interrupt_requested.store(false);
}

}  // namespace
