// The log panes' name rules on arbitrary file names: the bytes are cut at NUL into names (any bytes but
// "/", at most 255), which are created in a scratch folder, and a last piece that is the typed text.
// Every listed log's entry must name exactly its own file, which must exist under the joined path; the
// typed text must name the folder, one separator and the trimmed text (with ".gpl" when it lacks one).
#include <gps/component/panes/average_pane.h>
#include <gps/component/panes/log_names.h>

#include <plat/sys/fs.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A scratch folder of the process, removed at exit.
struct ScratchFolder {
  std::string path;
  ScratchFolder() : path((std::filesystem::temp_directory_path() / "quorvel-log-names-XXXXXX").string()) {
    if (!mkdtemp(path.data())) std::abort();
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

const std::string& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

void Empty(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) std::filesystem::remove_all(entry.path(), error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gps::component;
  const std::string& folder = Folder();
  Empty(folder);
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size && pieces.size() < 16; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back() += static_cast<char>(data[i]);
  }
  const std::string typed = pieces.back();
  pieces.pop_back();
  for (std::string name : pieces) {
    std::erase(name, '/');
    if (name.empty() || name == "." || name == ".." || name.size() > 255) continue;
    const int fd = open((folder + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  std::vector<std::string> entries, files;
  const std::vector<LogFileInfo> logs = ListLogFiles(folder);
  for (const LogFileInfo& log : logs) {
    entries.push_back(LogEntryText(log));
    files.push_back(log.name);
  }
  for (size_t i = 0; i < logs.size(); ++i) {
    if (LogFileNameOf(entries[i], entries, files) != files[i]) std::abort();
    // The panes' paths are Windows-1252 paths that the platform maps to the file system's names.
    const DWORD attributes = GetFileAttributesA(JoinLogPath(folder, files[i]).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) std::abort();
    const LogFileItem item{logs[i].name, logs[i].last_write, (logs[i].size >> 10) + 1};
    if (CompareLogItems(item, item, static_cast<int>(i % 4), static_cast<int>(i % 2)) != 0) std::abort();
  }
  bool is_entry = false;
  for (const std::string& entry : entries) is_entry |= entry == typed;
  if (!is_entry) {
    std::string name = TrimmedText(typed);
    if (!name.empty()) {
      const bool has_gpl = name.size() >= 4 && StartsWithNoCase(name.substr(name.size() - 4), ".gpl");
      if (!has_gpl) name += ".gpl";
      if (JoinLogPath(folder, LogFileNameOf(typed, entries, files)) != folder + "/" + name) std::abort();
    } else if (!LogFileNameOf(typed, entries, files).empty()) {
      std::abort();
    }
  }
  return 0;
}
