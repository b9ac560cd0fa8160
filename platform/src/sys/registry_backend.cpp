// The memory store and the file store of the registry.
//
// The file store reads its file at first use. Each change takes an exclusive lock on "<file>.lock",
// and under it re-reads the file unless it is still the version this process last read or wrote
// (device, inode, size, modification time in nanoseconds and the generation in the header line), applies
// the change to a copy of the store, and writes the text with the next generation through
// plat::ReplaceFile: a hidden file beside the file (beside the one a link names), flushed and renamed over
// it. A failure at any step leaves the file and the store as they were, answers ERROR_CANTWRITE and is
// counted with its reason (registry_write_failures). A file that does not parse, or a registry named by a
// device or FIFO, is reported once on stderr and never written; every call answers ERROR_BADKEY until the
// file changes on disk and parses again.
#include "sys/registry_backend.h"

#include <plat/sys/folders.h>
#include <plat/sys/replace_file.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <plat/base/winerror.h>

#include "sys/fs_detail.h"

namespace plat::reg {

std::string default_registry_path() {
  if (const char* env = std::getenv("QUORVEL_REGISTRY"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/quorvel/registry.txt";
  const std::string home = HomeFolder();
  return home + "/.config/quorvel/registry.txt";
}

void Backend::add_fault(registry_testing::Fault what, std::string folded_path, DWORD code) {
  faults_.push_back(Injected{what, std::move(folded_path), code});
}

DWORD Backend::fault(registry_testing::Fault what, const std::string& folded_path) const {
  for (const Injected& f : faults_)
    if (f.what == what && f.folded_path == folded_path) return f.code;
  return 0;
}

DWORD MemoryBackend::change(const Change& fn) {
  Store copy = store_;
  bool changed = false;
  if (DWORD rc = fn(copy, changed)) return rc;
  if (changed) store_ = std::move(copy);
  return ERROR_SUCCESS;
}

namespace {

// Closes a descriptor when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }

 private:
  int fd_;
};

int open_checked(FsOp op, const std::string& path, int flags, mode_t mode = 0644) {
  if (int e = fsdetail::injected_errno(op, path)) {
    errno = e;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool read_all(int fd, std::string& out) {
  out.clear();
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

FileBackend::Identity FileBackend::identify(int fd) {
  Identity id;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return id;
  id.exists = true;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtime_sec = st.st_mtim.tv_sec;
  id.mtime_nsec = st.st_mtim.tv_nsec;
  return id;
}

FileBackend::Identity FileBackend::identify_path() const {
  Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Identity{};
  return identify(fd.get());
}

void FileBackend::report_broken(size_t line, const std::string& message) {
  std::fprintf(stderr,
               "registry: %s:%zu: %s; the file is left as it is and the registry answers ERROR_BADKEY until "
               "it is mended\n",
               path_.c_str(), line, message.c_str());
}

bool FileBackend::load() {
  // Not blocking on a FIFO named as the registry; a regular file reads as usual.
  Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      store_ = Store();
      generation_ = 0;
      identity_ = Identity{};
      loaded_ = true;
      broken_ = false;
      return true;
    }
    int err = errno;
    Identity id = identify_path();
    if (!broken_ || !(id == identity_)) report_broken(0, std::strerror(err));
    identity_ = id;
    broken_ = true;
    return false;
  }
  Identity id = identify(fd.get());
  std::string text;
  Store parsed;
  ParseResult pr;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    // A device or FIFO named as the registry is neither read without end nor ever replaced.
    pr.line = 0;
    pr.message = "not a regular file";
  } else if (!read_all(fd.get(), text)) {
    pr.line = 0;
    pr.message = std::strerror(errno);
  } else {
    pr = parse_text(text, parsed, true);
  }
  if (!pr.ok) {
    if (!broken_ || !(id == identity_)) report_broken(pr.line, pr.message);
    identity_ = id;
    broken_ = true;
    return false;
  }
  store_ = std::move(parsed);
  generation_ = pr.generation;
  identity_ = id;
  loaded_ = true;
  broken_ = false;
  return true;
}

DWORD FileBackend::ready() {
  if (broken_) {
    // A broken file is looked at again only once it has changed on disk.
    if (identify_path() == identity_) return ERROR_BADKEY;
    return load() ? ERROR_SUCCESS : ERROR_BADKEY;
  }
  if (!loaded_ && !load()) return ERROR_BADKEY;
  return ERROR_SUCCESS;
}

bool FileBackend::unchanged_on_disk() const {
  Fd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return !identity_.exists && errno == ENOENT;
  if (!(identify(fd.get()) == identity_)) return false;
  // Same identity: the generation in the header line must match as well.
  char buf[128];
  ssize_t n;
  do {
    n = ::read(fd.get(), buf, sizeof buf);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return generation_ == 0 && identity_.size == 0;
  std::string_view first(buf, static_cast<size_t>(n));
  size_t nl = first.find('\n');
  if (nl == std::string_view::npos) return false;
  uint64_t gen = 0;
  return parse_header_generation(first.substr(0, nl), gen) && gen == generation_;
}

RegistryWriteFailures& write_failures() {
  static RegistryWriteFailures failures;
  return failures;
}

DWORD FileBackend::write(const Store& store, uint64_t generation) {
  // Written beside the file (or beside the file a link names) and renamed over it once flushed; a
  // device or FIFO given as the registry is written through, never replaced.
  ReplaceFile file;
  if (!file.open(path_) || !file.write(format_text(store, generation)) || !file.commit()) {
    ++write_failures().count;
    write_failures().latest = file.error();
    return ERROR_CANTWRITE;
  }
  return ERROR_SUCCESS;
}

DWORD FileBackend::change(const Change& fn) {
  if (DWORD rc = ready()) return rc;
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const std::string lock_path = path_ + ".lock";
  Fd lock(open_checked(FsOp::Open, lock_path, O_RDWR | O_CREAT));
  if (lock.get() < 0) return ERROR_CANTWRITE;
  int rc;
  do {
    rc = ::flock(lock.get(), LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return ERROR_CANTWRITE;
  // Under the lock: take another process's changes first.
  if (!unchanged_on_disk() && !load()) return ERROR_BADKEY;
  Store copy = store_;
  bool changed = false;
  if (DWORD err = fn(copy, changed)) return err;
  if (!changed) return ERROR_SUCCESS;
  if (DWORD err = write(copy, generation_ + 1)) return err;
  store_ = std::move(copy);
  ++generation_;
  identity_ = identify_path();
  return ERROR_SUCCESS;  // the lock goes with its descriptor
}

}  // namespace plat::reg
