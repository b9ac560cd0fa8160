// A set of files that enters a folder all at once. The files are written into a hidden staging folder
// inside the target folder (".qvloc-PID.stage", so on the same file system) and moved into place, one
// rename each, by Commit. Until then, after a failure and after an interruption, the folder holds what it
// held; files in it that are not part of the set (reference tables, filters, icons copied there first)
// are never touched, except the ones Commit is asked to sweep.
#pragma once

#include <functional>
#include <string>

namespace qvloc {

class StagedFolder {
 public:
  explicit StagedFolder(std::string folder) : folder_(std::move(folder)) {}
  // Removes the staging folder and all in it, unless committed.
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Makes the folder (when missing) and the staging folder in it; false with a sentence naming it.
  bool Open(std::string& error);
  // Where to write the set's files.
  const std::string& Path() const { return stage_; }
  // Moves every staged file into the folder, then removes the folder's files that `stale` picks (by
  // name) and the set does not have; false with a sentence naming the file that could not be moved. A
  // name of the set that is no regular file, or a link to another file system, is refused before
  // anything moves.
  bool Commit(const std::function<bool(const std::string& name)>& stale, std::string& error);

 private:
  void Discard();

  std::string folder_;
  std::string stage_;
};

}  // namespace qvloc
