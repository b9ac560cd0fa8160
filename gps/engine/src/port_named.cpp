// Port kind 2: a device or file opened by name.
#include <gps/engine/port.h>

#include <plat/sys/path.h>

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace gps {

// Opens a device or file by name and gives it the same byte-wise interface as the other port
// kinds. A caller-fed source or a regular file becomes a replay: reads go through a read-ahead
// block and writes are collected in port.transcript. Anything else is opened for reading and
// writing without blocking. An fd of -1 marks a closed port.
int NamedPortOpen(GpsPort& port) {
  if (port.fd >= 0) NamedPortClose(port);
  port.open = false;
  // Set in advance so that each early return below leaves the failure recorded for NamedPortClose.
  port.openFailed = true;
  port.atEnd = false;
  port.replay = false;
  port.transcript.clear();
  port.readAt = port.readEnd = 0;
  if (!port.name[0]) return kOpenFailed;
  plat::MappedPath mapped = plat::map_path(port.name);
  if (mapped.error != 0) return kOpenFailed;
  struct stat st {};
  int fd;
  if (port.source) {
    // A source the caller feeds: read-only, without waiting on an empty pipe.
    fd = ::open(mapped.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    port.replay = true;
  } else if (::stat(mapped.path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // A capture: replayed read-only, never written.
    fd = ::open(mapped.path.c_str(), O_RDONLY | O_CLOEXEC);
    port.replay = true;
  } else {
    // A missing name is created as a regular file, so the next open of it takes the replay branch.
    // O_NOCTTY keeps a terminal from becoming the process's controlling terminal.
    fd = ::open(mapped.path.c_str(), O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
  }
  if (fd < 0) {
    // The branches set replay before the result of open was known.
    port.replay = false;
    return kOpenFailed;
  }
  port.fd = fd;
  port.open = true;
  port.openFailed = false;
  return 0;
}

int NamedPortClose(GpsPort& port) {
  if (port.fd < 0) {
    if (port.openFailed) {
      port.openFailed = false;
      return kOpenFailed;
    }
    return 0;
  }
  // On a terminal, DTR is dropped and both queues are discarded, so unsent output does not delay
  // the close.
  if (isatty(port.fd)) {
    int bits = TIOCM_DTR;
    ioctl(port.fd, TIOCMBIC, &bits);
    tcflush(port.fd, TCIOFLUSH);
  }
  ::close(port.fd);
  port.fd = -1;
  port.open = false;
  return 0;
}

namespace {

// A replay source's next byte, read ahead a block at a time.
int ReplayReadByte(GpsPort& port) {
  if (port.readAt < port.readEnd) return port.readAhead[port.readAt++];
  const ssize_t n = ::read(port.fd, port.readAhead.data(), port.readAhead.size());
  if (n > 0) {
    // Byte 0 is returned right away, so a 3-byte read leaves bytes 1 and 2 for later calls.
    port.readAt = 1;
    port.readEnd = static_cast<uint32_t>(n);
    return port.readAhead[0];
  }
  if (n == 0) {
    port.atEnd = true;
    return kNotHandled;
  }
  // Nothing to read yet or an interrupted call is temporary, and the caller may try again.
  if (errno == EAGAIN || errno == EINTR) return kNotHandled;
  return kNoData;
}

}  // namespace

int NamedReadByte(GpsPort& port) {
  if (port.fd < 0) return kNoData;
  if (port.replay) return ReplayReadByte(port);
  unsigned char b;
  ssize_t n = ::read(port.fd, &b, 1);
  if (n == 1) return b;
  if (n == 0) {
    if (port.replay) port.atEnd = true;
    return kNotHandled;
  }
  if (errno == EAGAIN || errno == EINTR) return kNotHandled;
  return kNoData;
}

int NamedWrite(GpsPort& port, const uint8_t* bytes, uint32_t count) {
  if (port.fd < 0) return kWriteFailed;
  if (port.replay) {
    // The inner min keeps the unsigned subtraction from wrapping. Once the transcript is full,
    // room is 0 and further bytes are dropped while the write still reports success.
    const size_t room = kPortTranscriptBytes - std::min(kPortTranscriptBytes, port.transcript.size());
    port.transcript.append(reinterpret_cast<const char*>(bytes), std::min<size_t>(room, count));
    return 0;
  }
  uint32_t done = 0;
  while (done < count) {
    ssize_t n = ::write(port.fd, bytes + done, count - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return kWriteFailed;
    }
    // A short write advances by what was accepted, and the loop sends the rest.
    done += static_cast<uint32_t>(n);
  }
  return 0;
}

}  // namespace gps
