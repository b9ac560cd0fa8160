/*
 * Prints a failed assertion's place, expression and optional explanation to stderr, flushes it,
 * then aborts the process.
 */
#include <plat/base/assert.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

void assertion_failed(const char* expr, const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s%s%s\n", file, line, expr, what ? ": " : "",
               what ? what : "");
  std::fflush(stderr);
  std::abort();
}

}  // namespace plat
