// Serial ports on termios and the COM-number map (see <plat/sys/serial.h>).
#include <plat/sys/serial.h>

#include <plat/sys/registry.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {

SerialPort::~SerialPort() = default;
SerialBackend::~SerialBackend() = default;

// Widening before the multiplication keeps the 32-bit settings from wrapping. With a multiplier of
// 10, a constant of 100 and n = 5 the bound is 150 ms.
uint64_t serial_read_bound_ms(const COMMTIMEOUTS& t, uint64_t n) {
  return uint64_t{t.ReadTotalTimeoutMultiplier} * n + t.ReadTotalTimeoutConstant;
}

uint64_t serial_write_bound_ms(const COMMTIMEOUTS& t, uint64_t n) {
  return uint64_t{t.WriteTotalTimeoutMultiplier} * n + t.WriteTotalTimeoutConstant;
}

namespace {

bool speed_constant(uint32_t baud, speed_t* out) {
  static const struct {
    uint32_t baud;
    speed_t constant;
  } kSpeeds[] = {
      {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
      {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
      {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
      {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
      {576000, B576000}, {921600, B921600}, {1000000, B1000000},
  };
  for (const auto& s : kSpeeds) {
    if (s.baud == baud) {
      *out = s.constant;
      return true;
    }
  }
  return false;
}

}  // namespace

// Changes tio in memory only; the caller hands it to the driver. An unlisted baud rate or a data
// size outside 5 to 8 answers -5 before tio is touched. For example 9600, 7, 'E', 1 gives CS7 and
// PARENB with one stop bit, and INPCK so that received parity is checked.
int apply_serial_settings(termios& tio, const SerialSettings& s) {
  speed_t speed;
  if (!speed_constant(s.baud, &speed)) return -5;
  tcflag_t size;
  switch (s.data_bits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return -5;
  }
  // Parity and stop bits other than the known values keep their current setting, so take them
  // before the raw mode clears the flags.
  const tcflag_t kept_parity = tio.c_cflag & (PARENB | PARODD);
  const tcflag_t kept_inpck = tio.c_iflag & INPCK;
  const tcflag_t kept_stop = tio.c_cflag & CSTOPB;
  cfmakeraw(&tio);
  // cfmakeraw() sets CS8, so the size bits must be cleared before the wanted size is or-ed in;
  // hardware flow control goes off here too.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= size | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  switch (s.parity) {
    case 'E': tio.c_cflag |= PARENB; tio.c_iflag |= INPCK; break;
    case 'O': tio.c_cflag |= PARENB | PARODD; tio.c_iflag |= INPCK; break;
    case 'N': break;
    default: tio.c_cflag |= kept_parity; tio.c_iflag |= kept_inpck; break;
  }
  switch (s.stop_bits) {
    case 1: break;
    case 2: tio.c_cflag |= CSTOPB; break;
    default: tio.c_cflag |= kept_stop; break;
  }
  // With both at 0, read() returns at once with what is there; the waiting is left to poll() in
  // wait_fd().
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  return 0;
}

// ---- COM map ----

namespace {

std::mutex g_map_mutex;
std::optional<std::map<uint32_t, std::string>> g_override;

// A missing key or value, another type, an empty string or data that does not fit gives no path,
// and com_port_path() goes on to its fixed names.
std::optional<std::string> registry_path(uint32_t com) {
  HKEY key{};
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quorvel\\Platform\\SerialPorts", 0, KEY_READ, &key) != 0)
    return std::nullopt;
  std::string name = "COM" + std::to_string(com);
  char buf[1024];
  DWORD type = 0;
  // One byte is held back for the terminator written below, since registry string data may be
  // stored without one.
  DWORD size = sizeof(buf) - 1;
  LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
  RegCloseKey(key);
  if (rc != 0 || type != REG_SZ || size >= sizeof(buf)) return std::nullopt;
  buf[size] = '\0';
  std::string path(buf);
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

// Asks the override, the environment, the registry and the fixed names, in that order. A set
// override decides alone: a number it lacks has no path. An empty environment variable counts as
// unset. By the fixed names COM1 is /dev/ttyS0, COM5 is /dev/ttyUSB0 and COM13 is /dev/ttyACM0;
// above 16 there is none.
std::optional<std::string> com_port_path(uint32_t com) {
  {
    std::lock_guard<std::mutex> lock(g_map_mutex);
    if (g_override) {
      auto it = g_override->find(com);
      if (it == g_override->end()) return std::nullopt;
      return it->second;
    }
  }
  if (com == 0) return std::nullopt;
  std::string var = "QUORVEL_COM" + std::to_string(com);
  if (const char* env = std::getenv(var.c_str()); env && *env) return std::string(env);
  if (auto reg = registry_path(com)) return reg;
  if (com <= 4) return "/dev/ttyS" + std::to_string(com - 1);
  if (com <= 12) return "/dev/ttyUSB" + std::to_string(com - 5);
  if (com <= 16) return "/dev/ttyACM" + std::to_string(com - 13);
  return std::nullopt;
}

namespace {
// A serial driver's placeholder: /dev/ttyS<n> whose sysfs type says no UART is behind it.
bool IsEmptyUartSlot(const std::string& path) {
  // Links are resolved first, so an alias of a ttyS device is judged by its real name. When the
  // type file cannot be opened, the slot does not count as empty.
  char resolved[4096];
  const char* real = realpath(path.c_str(), resolved) ? resolved : path.c_str();
  const char* name = std::strrchr(real, '/');
  name = name ? name + 1 : real;
  if (std::strncmp(name, "ttyS", 4) != 0) return false;
  const std::string type_path = std::string("/sys/class/tty/") + name + "/type";
  const int fd = ::open(type_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[16] = {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  return n > 0 && std::atoi(buffer) == 0;
}
}  // namespace

// Lists, in rising order, the numbers whose path is an existing character device. The ports
// themselves are not opened, so one in use is listed too.
std::vector<uint32_t> EnumerateComPorts() {
  std::vector<uint32_t> ports;
  for (uint32_t com = 1; com <= 255; ++com) {
    const std::optional<std::string> path = com_port_path(com);
    if (!path) continue;
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    if (IsEmptyUartSlot(*path)) continue;
    ports.push_back(com);
  }
  return ports;
}

// An empty optional removes the override and brings the usual lookup back; an empty map hides
// every port.
void set_com_map_override(std::optional<std::map<uint32_t, std::string>> map) {
  std::lock_guard<std::mutex> lock(g_map_mutex);
  g_override = std::move(map);
}

// ---- termios port ----

namespace {

// DTR on a device without modem lines (a pseudo-terminal) counts as raised.
bool set_dtr(int fd, bool raise) {
  // Raising DTR raises RTS with it; lowering DTR leaves RTS as it is.
  int bits = TIOCM_DTR | (raise ? TIOCM_RTS : 0);
  if (ioctl(fd, raise ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
  return errno == ENOTTY || errno == EINVAL;
}

// Answers 1 when the event is there, 0 on time-out, -1 on a poll error or a hang-up without the
// event. The clamp matters because a negative int would make poll() wait without end.
int wait_fd(int fd, short events, uint64_t ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int rc = ::poll(&p, 1, static_cast<int>(ms > 0x7fffffff ? 0x7fffffff : ms));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return rc;
    return (p.revents & events) ? 1 : -1;
  }
}

// Owns its descriptor. Once fd_ is -1, ReadByte answers -2, Write -3 and Close 0.
class TermiosPort final : public SerialPort {
 public:
  explicit TermiosPort(int fd) : fd_(fd) {}
  ~TermiosPort() override { Close(); }

  // Gives the byte as 0 to 255, -1 when none came, -2 when the port is closed or broken. Only a
  // time-out returns straight after the wait; a hang-up goes on to read(), whose result decides.
  int ReadByte() override {
    if (fd_ < 0) return -2;
    int w = wait_fd(fd_, POLLIN, serial_read_bound_ms(timeouts_, 1));
    if (w == 0) return -1;
    unsigned char b;
    ssize_t n = ::read(fd_, &b, 1);
    if (n == 1) return b;
    if (n == 0 || errno == EAGAIN || errno == EINTR) return -1;
    return -2;
  }

  int Write(const uint8_t* bytes, uint32_t count) override {
    if (fd_ < 0) return -3;
    if (count == 0) return 0;
    // The whole write shares one bound, as the Windows total write time-out does.
    uint64_t bound = serial_write_bound_ms(timeouts_, count);
    uint32_t done = 0;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (done < count) {
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      int64_t spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      if (spent >= static_cast<int64_t>(bound)) return -3;
      int w = wait_fd(fd_, POLLOUT, bound - static_cast<uint64_t>(spent));
      if (w <= 0) return -3;
      ssize_t n = ::write(fd_, bytes + done, count - done);
      if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return -3;
      }
      done += static_cast<uint32_t>(n);
    }
    return 0;
  }

  int Close() override {
    if (fd_ < 0) return 0;
    ioctl(fd_, TIOCNXCL);
    set_dtr(fd_, false);
    // Unread input and unsent output are dropped here; bytes that Write() has accepted may still
    // be among them.
    tcflush(fd_, TCIOFLUSH);
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
    return 0;
  }

 private:
  int fd_;
  COMMTIMEOUTS timeouts_{};
};

class TermiosBackend final : public SerialBackend {
 public:
  int Open(uint32_t com, const SerialSettings& s, std::unique_ptr<SerialPort>* out) override {
    auto path = com_port_path(com);
    if (!path) return -4;
    return open_serial_path(*path, s, out);
  }
};

TermiosBackend g_termios_backend;
std::atomic<SerialBackend*> g_backend{nullptr};

}  // namespace

// Answers 0 on success, -4 when the port cannot be had (*out stays null), -5 for refused settings
// and -7 for a failed DTR. With -5 and -7 *out still holds an open port, which keeps the locks
// until it is closed.
int open_serial_path(const std::string& path, const SerialSettings& s, std::unique_ptr<SerialPort>* out) {
  out->reset();
  // O_NONBLOCK keeps open() from waiting for a carrier, and O_NOCTTY keeps the port from becoming
  // the controlling terminal.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -4;
  // flock() turns away only those who take the same lock; TIOCEXCL below makes later opens fail as
  // well, except for privileged processes.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -4;
  }
  termios tio{};
  if (!isatty(fd) || tcgetattr(fd, &tio) != 0) {
    *out = std::make_unique<TermiosPort>(fd);  // settings refused; the handle stays until the close
    return -5;
  }
  if (ioctl(fd, TIOCEXCL) != 0) {
    flock(fd, LOCK_UN);
    ::close(fd);
    return -4;
  }
  auto port = std::make_unique<TermiosPort>(fd);
  // The time-outs are applied per call with poll(); nothing here can refuse them (−6 is never given).
  // From here on the port keeps its descriptor until Close, as a refused setting keeps the handle.
  int rc = apply_serial_settings(tio, s);
  if (rc != 0) {
    *out = std::move(port);
    return rc;
  }
  // TCSETS directly: glibc's tcsetattr reads the settings back and answers EINVAL when parity did not
  // stick, which is what a pseudo-terminal does (it forces CS8 and clears PARENB) though it is usable.
  if (ioctl(fd, TCSETS, &tio) != 0) {
    *out = std::move(port);
    return -5;
  }
  bool dtr = set_dtr(fd, true);
  tcflush(fd, TCIOFLUSH);
  *out = std::move(port);
  return dtr ? 0 : -7;
}

// Null brings back the termios backend. The pointer is only borrowed, so the backend must outlive
// its use; the return value is the previous one (null for the default), which can be passed in
// again to restore it.
SerialBackend* SetSerialBackend(SerialBackend* backend) { return g_backend.exchange(backend); }

SerialBackend& CurrentSerialBackend() {
  SerialBackend* b = g_backend.load();
  return b ? *b : g_termios_backend;
}

}  // namespace plat
