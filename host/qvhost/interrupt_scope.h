// Ctrl-C caught for the life of a scope: a run that looks at RunInterrupted() between its steps ends as
// at its end. The handler only raises flags (the run's, and the demo's, which then starts no further
// step); the handler before (qvhost's own, or the demo's) is put back as it was installed, its flags
// with it, when the scope goes.
#pragma once

#include <signal.h>

namespace host {

class RunInterruptScope {
 public:
  RunInterruptScope();  // clears the run's flag
  ~RunInterruptScope();
  RunInterruptScope(const RunInterruptScope&) = delete;
  RunInterruptScope& operator=(const RunInterruptScope&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// True once Ctrl-C came while a RunInterruptScope lived, until the next scope begins.
bool RunInterrupted();

}  // namespace host
