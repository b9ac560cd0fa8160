// Runs one side of a benchmark in a child process of its own, so that its peak resident memory is its
// own: the child runs `side`, sets the result's `rssKb` from its peak and writes the result (a trivially
// copyable struct) back through a pipe.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace bench {

template <class Result, class Side>
Result InChild(Side side) {
  static_assert(std::is_trivially_copyable_v<Result>);
  int fds[2];
  if (pipe(fds) != 0) std::exit(1);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Result r = side();
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    r.rssKb = use.ru_maxrss;
    if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Result r{};
  if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) std::fprintf(stderr, "child failed\n");
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return r;
}

}  // namespace bench
