// The log-file rules of the GPS Log and Average panes.
#include <gps/component/panes/log_names.h>

#include <plat/mfc/datetime.h>
#include <plat/sys/fs.h>
#include <plat/sys/systime.h>
#include <plat/text/ansi.h>

#include <cstdio>

namespace gps::component {

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Windows allows none of these in a file name, so no path the panes build can name such a file.
bool NameWindowsRefuses(std::string_view name) {
  // The cast keeps bytes of 0x80 and above out of the control-character test; as signed chars they
  // are negative and would count as below 32.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      return true;
  return false;
}

bool EndsWithGplNoCase(std::string_view name) {
  // The size test must come first: for a three-character name, size() - 4 wraps round and substr
  // throws.
  return name.size() >= 4 && StartsWithNoCase(name.substr(name.size() - 4), ".gpl");
}
}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (plat::ansi_lower(static_cast<unsigned char>(text[i])) != plat::ansi_lower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

std::string JoinLogPath(std::string_view folder, std::string_view name) {
  size_t end = folder.size();
  while (end > 0 && IsSeparator(folder[end - 1])) --end;
  // A folder made only of separators also ends with end at 0 but isn't empty, so "/" still gives
  // "/a.gpl" and not the relative "a.gpl".
  if (end == 0 && folder.empty()) return std::string(name);
  // A forward slash is used only when the folder has one and has no backslash: "C:/logs//" and
  // "a.gpl" give "C:/logs/a.gpl", while "logs" gives "logs\a.gpl".
  const bool slash = folder.find('/') != std::string_view::npos && folder.find('\\') == std::string_view::npos;
  std::string path(folder.substr(0, end));
  path += slash ? '/' : '\\';
  path += name;
  return path;
}

std::vector<LogFileInfo> ListLogFiles(std::string_view folder) {
  std::vector<plat::FoundFile> found;
  std::vector<LogFileInfo> logs;
  // A failed listing returns the same empty list as a folder without logs, so callers can't tell
  // the two apart.
  if (plat::list_folder(JoinLogPath(folder, "*.gpl"), found) != 0) return logs;
  for (plat::FoundFile& f : found) {
    if (f.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (NameWindowsRefuses(f.name)) continue;
    logs.push_back(LogFileInfo{std::move(f.name), f.size, f.last_write});
  }
  return logs;
}

std::string LogDateText(const FILETIME& utc) {
  FILETIME local{};
  // If the conversion fails, the UTC time is shown unconverted.
  if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
  const COleDateTime when(local);
  return static_cast<const char*>(when.Format("%I:%M %p  %B %d, %Y"));
}

std::string LogEntryText(const LogFileInfo& file) { return file.name + "    " + LogDateText(file.last_write); }

std::string TrimmedText(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string LogFileNameOf(std::string_view text, const std::vector<std::string>& entries,
                          const std::vector<std::string>& files) {
  // The two lists run in parallel, so a text equal to entries[i] stands for files[i]. Any other
  // text is taken as a typed name: " trip " becomes "trip.gpl", "TRIP.GPL" stays as it is and
  // blank text gives an empty name.
  for (size_t i = 0; i < entries.size() && i < files.size(); ++i)
    if (entries[i] == text) return files[i];
  std::string name = TrimmedText(text);
  if (name.empty()) return name;
  if (!EndsWithGplNoCase(name)) name += ".gpl";
  return name;
}

// Entries are compared by prefix because LogEntryText puts the date after the name. The prefix
// includes ".gpl", so "NewLogFile10.gpl" doesn't block "NewLogFile1.gpl". Numbers 0 to 1000 are
// tried, and an empty string means that all are taken.
std::string NewLogFileName(const std::vector<std::string>& entries) {
  for (int n = 0; n <= 1000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "NewLogFile%d.gpl", n);
    bool taken = false;
    for (const std::string& entry : entries)
      if (StartsWithNoCase(entry, name)) {
        taken = true;
        break;
      }
    if (!taken) return name;
  }
  return {};
}

void LogFolderWatch::Open(const std::string& folder) {
  Close();
  handle_ = FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                         FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
}

void LogFolderWatch::Close() {
  if (handle_ != INVALID_CHANGE_HANDLE_VALUE) FindCloseChangeNotification(handle_);
  handle_ = INVALID_CHANGE_HANDLE_VALUE;
}

bool LogFolderWatch::Changed() {
  // The zero timeout makes this a poll that returns at once, and a folder that couldn't be opened
  // reports no change.
  if (handle_ == INVALID_CHANGE_HANDLE_VALUE || WaitForSingleObject(handle_, 0) != WAIT_OBJECT_0) return false;
  // Rearms the handle so that a later change can be reported too.
  FindNextChangeNotification(handle_);
  return true;
}

}  // namespace gps::component
