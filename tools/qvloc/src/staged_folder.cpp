#include "staged_folder.h"

#include <plat/sys/file_identity.h>
#include <plat/sys/replace_file.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace qvloc {

namespace fs = std::filesystem;

StagedFolder::~StagedFolder() { Discard(); }

void StagedFolder::Discard() {
  if (stage_.empty()) return;
  std::error_code ec;
  fs::remove_all(stage_, ec);
  stage_.clear();
}

bool StagedFolder::Open(std::string& error) {
  Discard();
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) return error = folder_ + ": cannot make the folder: " + ec.message(), false;
  const std::string stage = (fs::path(folder_) / (".qvloc-" + std::to_string(::getpid()) + ".stage")).string();
  fs::remove_all(stage, ec);  // a leftover of a run with this number, long gone
  if (!fs::create_directory(stage, ec))
    return error = stage + ": cannot make the staging folder: " + (ec ? ec.message() : "it exists"), false;
  stage_ = stage;
  return true;
}

bool StagedFolder::Commit(const std::function<bool(const std::string& name)>& stale, std::string& error) {
  std::error_code ec;
  std::set<std::string> names;
  for (fs::directory_iterator it(stage_, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  if (ec) return error = stage_ + ": " + ec.message(), false;
  // A link in the folder is followed (the file it names is replaced, the link stays); a device, FIFO or
  // folder under a name of the set, or a link that leads to another file system (where no rename reaches,
  // so that the files moved before it would leave the folder half the new set), is refused before
  // anything moves.
  const std::optional<plat::FileIdentity> stage = plat::file_identity(stage_);
  std::vector<std::pair<fs::path, fs::path>> moves;
  for (const std::string& name : names) {
    const fs::path target = plat::follow_links((fs::path(folder_) / name).string());
    const fs::file_status st = fs::status(target, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return error = target.string() + ": " + ec.message(), false;
    if (fs::exists(st) && !fs::is_regular_file(st))
      return error = target.string() + ": not a regular file; the set is not written over it", false;
    const std::optional<plat::FileIdentity> place = plat::file_identity(target.parent_path().string());
    if (stage && place && place->device != stage->device)
      return error = target.string() + ": on another file system than " + folder_ +
                     " (a link leads there); the set is not written over it",
             false;
    moves.emplace_back(fs::path(stage_) / name, target);
  }
  for (const auto& [from, to] : moves) {
    fs::rename(from, to, ec);
    if (ec) return error = to.string() + ": cannot move into place: " + ec.message(), false;
  }
  std::vector<fs::path> sweep;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!names.count(name) && it->path() != fs::path(stage_) && stale(name)) sweep.push_back(it->path());
  }
  for (const fs::path& p : sweep) {
    if (!fs::remove(p, ec) && ec)
      return error = p.string() + ": cannot remove the earlier set's file: " + ec.message(), false;
  }
  Discard();
  return true;
}

}  // namespace qvloc
