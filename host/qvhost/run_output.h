// An output file of a command's run, removed when the run fails.
#pragma once

#include <string>

namespace host {

// An output of a run: whether its path was there before the run.
class RunOutput {
 public:
  explicit RunOutput(std::string path);
  const std::string& path() const { return m_path; }
  // Removes the file when the run made it, or when `written` (the run wrote into it, so its old bytes are
  // gone). Only a regular file is ever removed: a device, a FIFO or a folder is left as it is.
  void RemoveIfMade(bool written);

 private:
  std::string m_path;
  bool m_there = false;
};

}  // namespace host
