/*
 * Writes a file so that its old contents stay in place until the new ones are complete. open()
 * makes a scratch file in the target's own folder, write() fills it, and commit() syncs, closes
 * and renames it over the target. A character device or FIFO is written directly instead, and an
 * empty scratch_ marks that case. fail() closes and unlinks what is pending, so after it write()
 * and commit() answer false until the next open().
 */
#include <plat/sys/replace_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "sys/fs_detail.h"

namespace plat {

namespace {

constexpr int kMostLinks = 40;  // as the system's own limit on links in one lookup

std::atomic<unsigned> g_scratch_counter{0};

std::string join_folder(const std::string& folder, const std::string& name) {
  if (folder == "/") return "/" + name;
  return folder + "/" + name;
}

}  // namespace

// Resolves links in the last path component by hand, because rename() would replace a link rather
// than the file it names. A relative link counts from its own folder: /a/b pointing to c/d gives
// /a/c/d. A name that does not exist ends the walk, so a dangling link yields the file to create;
// too many links give the input back.
std::string follow_links(const std::string& posix_path) {
  std::string path = posix_path;
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    // The buffer is one byte longer than the reported link, so a full buffer means the link grew
    // meanwhile and may be cut off.
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return path;
    link.resize(static_cast<size_t>(n));
    path = link.front() == '/' ? link : join_folder(fsdetail::parent_folder(path), link);
  }
  return posix_path;
}

ReplaceFile::~ReplaceFile() { discard(); }

// Takes errno by value, so the close and unlink in discard() cannot disturb it. The first error is
// kept until the next open().
bool ReplaceFile::fail(int err) {
  if (error_.empty()) {
    error_ = path_ + ": " + std::strerror(err);
    errno_ = err;
  }
  discard();
  return false;
}

void ReplaceFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!scratch_.empty()) ::unlink(scratch_.c_str());
  scratch_.clear();
}

bool ReplaceFile::open(const std::string& posix_path) {
  discard();
  error_.clear();
  errno_ = 0;
  path_ = posix_path;
  target_ = follow_links(posix_path);
  if (int e = fsdetail::injected_errno(FsOp::Open, target_)) return fail(e);

  struct stat st {};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) {
      error_ = path_ + ": is not a regular file, a character device or a FIFO";
      errno_ = EINVAL;
      return false;
    }
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return fail(errno);
    return true;
  }

  const std::string folder = fsdetail::parent_folder(target_);
  const std::string name = fsdetail::last_name(target_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The scratch file shares the target's folder because rename() cannot cross file systems.
    // O_EXCL turns a leftover name into EEXIST, and the next counter value is tried.
    const std::string scratch = join_folder(folder, "." + name + ".replace-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(g_scratch_counter.fetch_add(1)));
    fd_ = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      scratch_ = scratch;
      break;
    }
    if (errno != EEXIST) return fail(errno);
  }
  if (fd_ < 0) return fail(EEXIST);
  if (exists) {
    // Keep the old file's owner (where allowed) and permissions.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* a user may not give a file away: keep ours */ }
    // Must follow fchown(), which can clear the set-user-ID and set-group-ID bits; it also
    // restores what the umask took from 0666.
    if (::fchmod(fd_, st.st_mode & 07777) != 0) return fail(errno);
  }
  return true;
}

bool ReplaceFile::write(const void* data, size_t size) {
  if (fd_ < 0) {
    if (error_.empty()) error_ = path_ + ": not open for writing";
    return false;
  }
  if (int e = fsdetail::injected_errno(FsOp::Write, target_)) return fail(e);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) return fail(ENOSPC);
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReplaceFile::commit() {
  if (fd_ < 0) {
    if (error_.empty()) error_ = path_ + ": not open for writing";
    return false;
  }
  if (int e = fsdetail::injected_errno(FsOp::Flush, target_)) return fail(e);
  // A device or FIFO written through need not take a sync; a regular file must reach the disk before
  // it replaces the old one.
  if (!scratch_.empty() && ::fsync(fd_) != 0) return fail(errno);
  if (int e = fsdetail::injected_errno(FsOp::Close, target_)) return fail(e);
  const int fd = fd_;
  // Forget the descriptor before closing it: after a failed close the number may already belong to
  // another open, and discard() would close that one.
  fd_ = -1;
  if (::close(fd) != 0) return fail(errno);
  if (scratch_.empty()) return true;
  if (int e = fsdetail::injected_errno(FsOp::Rename, target_)) return fail(e);
  if (::rename(scratch_.c_str(), target_.c_str()) != 0) return fail(errno);
  scratch_.clear();
  // Make the rename itself durable (best effort: some file systems refuse a sync of a folder).
  const int dir = ::open(fsdetail::parent_folder(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool replace_file(const std::string& posix_path, std::string_view bytes, std::string* error) {
  ReplaceFile file;
  const bool ok = file.open(posix_path) && file.write(bytes) && file.commit();
  if (!ok && error) *error = file.error();
  return ok;
}

}  // namespace plat
