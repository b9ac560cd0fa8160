// A device that refuses every write with "No space left on device", made in a test's own scratch folder
// (never the machine's own: a program that renamed over it would replace it).
#pragma once

#include <filesystem>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qvhost_testing {

// Makes `path` a character device 1,7 (the full device); false when this process may not (not root).
inline bool MakeFullDevice(const std::filesystem::path& path) {
  return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
}

inline bool IsCharDevice(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace qvhost_testing
