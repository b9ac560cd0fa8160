/*
 * Makes a path of a chosen kind for tests: a link, a device that is always full, a FIFO or a copy.
 */
#include <plat/testing/targets.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace plat::testing {

namespace fs = std::filesystem;

namespace {

void check(int rc, const fs::path& at, const char* what) {
  if (rc == 0) return;
  // Saved first, because building the message below may change errno.
  const int error = errno;
  throw std::system_error(error, std::generic_category(), "cannot make " + at.string() + " " + what);
}

}  // namespace

void make_target(const fs::path& at, Target target, const fs::path& real) {
  switch (target) {
    case Target::Link: fs::create_symlink(real, at); return;
    case Target::FullDevice: check(::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 7)), at, "a full device"); return;
    case Target::Fifo: check(::mkfifo(at.c_str(), 0666), at, "a FIFO"); return;
    // A relative real is taken from the folder of at, just as a symlink would resolve it.
    case Target::Copy: fs::copy_file(at.parent_path() / real, at); return;
  }
}

}  // namespace plat::testing
