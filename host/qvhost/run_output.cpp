// An output file of a command's run, removed when the run fails.
#include "run_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace host {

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
