// A capture read and filtered a block at a time, and written into a pseudo-terminal as it is due.
#include "capture_stream.h"

#include <plat/sys/pty.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

// The three flags outlive the call, which is what lets a block end anywhere. For text, "#h\nab\n"
// gives "ab\r\n", also when cut after "#" or "ab".
void GpsFeedFilter::Push(const char* bytes, size_t size, std::string* out) {
  for (size_t i = 0; i < size; ++i) {
    const char c = bytes[i];
    if (m_comment) {
      // The LF that ends a header line is dropped with it, and m_top stays true, so the next line
      // may be a header too.
      m_comment = c != '\n';
      continue;
    }
    if (m_top && c == '#') {
      m_comment = true;
      continue;
    }
    // The first byte kept ends the header for good: in "#a\n\n#b\n" the blank line is body, so
    // "#b" is sent.
    m_top = false;
    if (m_text && c == '\n' && !m_lastCr) out->push_back('\r');
    out->push_back(c);
    m_lastCr = c == '\r';
  }
}

CaptureStream::~CaptureStream() {
  if (m_fd >= 0) ::close(m_fd);
}

bool CaptureStream::Open(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Opening a folder read-only succeeds, so it has to be told apart here; the reason is taken
  // before close can change errno.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    *why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : std::strerror(errno);
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

bool CaptureStream::Ready(int timeoutMs) const {
  // Next returns at once in these states, so there is nothing to wait for.
  if (m_fd < 0 || m_end) return true;
  pollfd p{m_fd, POLLIN, 0};
  const int n = ::poll(&p, 1, timeoutMs);
  return n > 0 || (n < 0 && errno != EINTR);  // an error is found by the read; Ctrl-C is looked at first
}

bool CaptureStream::Next(std::string* out) {
  out->clear();
  if (m_fd < 0 || m_end) return false;
  char block[kBlockBytes];
  ssize_t n;
  do n = ::read(m_fd, block, sizeof block);
  while (n < 0 && errno == EINTR);
  if (n < 0) m_error = std::strerror(errno);
  if (n <= 0) {
    m_end = true;
    return false;
  }
  m_read += static_cast<uint64_t>(n);
  m_filter.Push(block, static_cast<size_t>(n), out);
  return true;
}

int CaptureFeed::WriteDue(plat::PseudoTerminal& port, double bytesPerSecond, uint64_t elapsedMs) {
  // Worked out from the start, not from the last call, so rounding does not add up: at 10 bytes a
  // second, 150 ms gives 1 and 200 ms gives 2.
  const double due = std::floor(bytesPerSecond * static_cast<double>(elapsedMs) / 1000.0);
  while (static_cast<double>(m_written) < due) {
    if (m_at == m_pending.size()) {
      m_at = 0;
      if (!m_end && !m_stream.Ready(0)) return 1;  // a quiet source: its bytes are due later
      if (m_end || !m_stream.Next(&m_pending)) {
        m_pending.clear();
        m_end = true;
        return m_stream.failed() ? -1 : 0;
      }
      continue;
    }
    const double left = due - static_cast<double>(m_written);
    // The 1e15 test keeps a huge double from being cast to size_t, which would be undefined.
    const size_t want = std::min(m_pending.size() - m_at, left >= 1e15 ? m_pending.size() : static_cast<size_t>(left));
    const long n = port.write_some(m_pending.data() + m_at, want);
    if (n < 0) return -1;
    m_at += static_cast<size_t>(n);
    m_written += static_cast<uint64_t>(n);
    if (static_cast<size_t>(n) < want) return 1;  // the port is full for now
  }
  return m_end && m_at == m_pending.size() ? 0 : 1;
}

}  // namespace host
