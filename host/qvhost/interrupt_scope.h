// Ctrl-C caught for the life of a scope: a run that looks at RunInterrupted() between its steps ends as
// at its end. The handler only raises flags (the run's, and the demo's, which then starts no further
// step); the handler before (qvhost's own) is put back when the scope goes.
#pragma once

namespace host {

class RunInterruptScope {
 public:
  RunInterruptScope();  // clears the run's flag
  ~RunInterruptScope();
  RunInterruptScope(const RunInterruptScope&) = delete;
  RunInterruptScope& operator=(const RunInterruptScope&) = delete;

 private:
  void (*previous_)(int);
};

// True once Ctrl-C came while a RunInterruptScope lived, until the next scope begins.
bool RunInterrupted();

}  // namespace host
