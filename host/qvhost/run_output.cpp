// An output file of a command's run: told apart from its inputs by device and inode, removed on failure.
#include "run_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace host {

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

RunOutput::RunOutput(std::string path) : m_path(std::move(path)) {
  struct stat st {};
  m_there = ::lstat(m_path.c_str(), &st) == 0;
}

void RunOutput::RemoveIfMade(bool written) {
  struct stat st {};
  if (m_path.empty() || ::lstat(m_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (!m_there || written) ::unlink(m_path.c_str());
}

}  // namespace host
