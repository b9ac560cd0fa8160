// Runs qvhost as a user starts it, a program of its own, for the tests of what only a process shows:
// Ctrl-C and the exit status.
#pragma once

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvhost_testing {

// A qvhost child with its standard output on a pipe; the output read as it comes.
class QvhostChild {
 public:
  explicit QvhostChild(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    std::vector<const char*> argv = {"qvhost"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      execv(QVHOST_PATH, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
  }
  ~QvhostChild() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return pid_ > 0 && fd_ >= 0; }
  // Reads until `text` is in the output or `bound` passes (real time); answers whether it came.
  bool read_until(const std::string& text, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return output.find(text) != std::string::npos;
    }
    return true;
  }
  // Reads to the end of the output and waits for the exit; answers the wait status.
  int finish(std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline && read_some(200)) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return status;
  }
  void interrupt() { kill(pid_, SIGINT); }

  std::string output;

 private:
  // False at the end of the output.
  bool read_some(int timeout_ms) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) return true;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) return false;
    output.append(buf, static_cast<size_t>(n));
    return true;
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
};

}  // namespace qvhost_testing
