#include "working_copy.h"

#include <plat/sys/replace_file.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace ambrel::detail {

WorkingCopyHook g_before_working_copy_placed = nullptr;

namespace {

std::string sys_text(const char* what, const std::string& path, int code) {
  return std::string(what) + " " + path + ": " + std::strerror(code);
}

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Copies `from` into the open file; false with errno set.
bool copy_into(int in, int out) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return false;
    if (r == 0) return true;
    if (!write_all(out, buf.data(), static_cast<size_t>(r))) {
      if (errno == 0) errno = EIO;
      return false;
    }
  }
}

}  // namespace

bool ensure_working_copy(const std::string& from, const std::string& to_given, std::string& err,
                         WorkingCopyCheck check) {
  // A link as the working copy is followed: the copy is made beside the file it names, and the link stays.
  const std::string to = plat::follow_links(to_given);
  struct stat st{};
  bool replace_empty = false;
  if (::stat(to.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      err = "The user-edit database " + to + " is not a file";
      return false;
    }
    if (st.st_size > 0) return true;
    replace_empty = true;
  } else if (errno != ENOENT) {
    err = sys_text("Cannot read the status of", to, errno);
    return false;
  }
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    err = errno == ENOENT ? "The user-edit template " + from + " is missing"
                          : sys_text("Cannot read the user-edit template", from, errno);
    return false;
  }
  std::string temp = to + ".tmp-XXXXXX";
  int out = ::mkstemp(temp.data());
  if (out < 0) {
    err = sys_text("Cannot create a file beside", to, errno);
    ::close(in);
    return false;
  }
  bool ok = copy_into(in, out) && ::fsync(out) == 0;
  int code = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (ok) ::chmod(temp.c_str(), 0644);
  std::string why;
  if (ok && check && !check(temp, why)) {
    ::unlink(temp.c_str());
    err = "The user-edit template " + from + " is not a user-edit database (" + why + ")";
    return false;
  }
  if (ok && g_before_working_copy_placed) g_before_working_copy_placed(to);
  if (ok) {
    if (replace_empty) {
      // Replaced only while it is still empty; a file that meanwhile got content is kept.
      struct stat now{};
      if (::stat(to.c_str(), &now) == 0 && now.st_size > 0) {
        ::unlink(temp.c_str());
        return true;
      }
      if (::rename(temp.c_str(), to.c_str()) != 0) {
        code = errno;
        ok = false;
      }
    } else if (::link(temp.c_str(), to.c_str()) != 0) {
      code = errno;
      // A file that appeared meanwhile is the working copy now: keep it.
      if (code == EEXIST) {
        ::unlink(temp.c_str());
        return true;
      }
      ok = false;
    } else {
      ::unlink(temp.c_str());
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    err = sys_text("Cannot copy the user-edit template to", to, code);
    return false;
  }
  // The new name is made durable with the folder.
  std::string folder = to.substr(0, to.find_last_of('/') == std::string::npos ? 0 : to.find_last_of('/'));
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace ambrel::detail
