#include <plat/sys/std_output.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace plat {

namespace {

std::string g_program = "program";
int g_first_errno = 0;

void reserve_closed_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() returns the lowest free descriptor: this one.
    const int taken = ::open("/dev/null", O_RDONLY);
    if (taken >= 0 && taken != fd) ::close(taken);
  }
}

void check_at_exit() {
  if (standard_output_written()) return;
  const int err = errno;
  if (err == EPIPE) _exit(1);
  std::string line = g_program + ": write error on standard output";
  if (err != 0) line += std::string(": ") + std::strerror(err);
  line += "\n";
  std::fflush(stderr);
  if (::write(2, line.data(), line.size()) < 0) { /* nothing more to tell it with */ }
  _exit(1);
}

}  // namespace

void guard_standard_output(const char* program) {
  if (program && *program) {
    g_program = program;
    const size_t slash = g_program.find_last_of('/');
    if (slash != std::string::npos) g_program.erase(0, slash + 1);
  }
  reserve_closed_descriptors();
  std::atexit(check_at_exit);
}

bool standard_output_written() {
  // The first failing flush keeps its errno: a later one may find nothing left to write.
  auto note = [](bool ok) {
    if (!ok && g_first_errno == 0) g_first_errno = errno;
    return ok;
  };
  errno = 0;
  const bool stream_ok = note(!std::cout.flush().fail());
  errno = 0;
  const bool flushed = note(std::fflush(stdout) == 0);
  if (stream_ok && flushed && std::ferror(stdout) == 0) return true;
  errno = g_first_errno;
  return false;
}

}  // namespace plat
