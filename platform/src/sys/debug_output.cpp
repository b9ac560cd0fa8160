/*
 * Writes text to stderr, adding a newline unless it has one, and flushes at once.
 */
#include <plat/sys/debug_output.h>

#include <cstdio>
#include <cstring>

void OutputDebugStringA(const char* text) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  std::fwrite(text, 1, n, stderr);
  if (n == 0 || text[n - 1] != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}
