// The GPS Log and Average panes' rules for log files: the one join of a folder and a name, the listing of
// a log folder, the GPS Log pane's list entries and the full path of a name typed or chosen.
//
// Decisions where the behaviour was left open or unsound:
//  - Folder and name are joined with exactly one separator (the folder's own kind, "\" unless the folder
//    uses only "/"), whatever the folder ends with, for listing, recording, playing, deleting and opening.
//  - A listing holds the "*.gpl" files of the folder (matched without regard to case, in plat::list_folder's
//    order); folders, and names holding a character Windows refuses in a name (control characters and
//    < > : " / \ | ? *; the platform writes "?" for one outside Windows-1252) are left out: no path the
//    panes build could name them.
//  - An entry is the file name, four blanks and the last-write time in local time formatted
//    "%I:%M %p  %B %d, %Y" (C locale).
//  - A text equal to an entry names that entry's file; any other text is a typed name, trimmed, taken
//    whole when it ends in ".gpl" (any case), else with ".gpl" appended; a name is never cut at an inner
//    ".gpl". An empty text names nothing.
#pragma once

#include <plat/base/wintypes.h>
#include <plat/sys/fs.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gps::component {

struct LogFileInfo {
  std::string name;        // the file name, Windows-1252
  uint64_t size = 0;       // bytes
  FILETIME last_write{};   // UTC
};

std::string JoinLogPath(std::string_view folder, std::string_view name);
// The logs of `folder` (empty when it cannot be listed).
std::vector<LogFileInfo> ListLogFiles(std::string_view folder);
// The last-write time as the panes show it.
std::string LogDateText(const FILETIME& utc);
// "name    date".
std::string LogEntryText(const LogFileInfo& file);
// The text trimmed of blanks at both ends.
std::string TrimmedText(std::string_view text);
// The file name a text of box 283 names, given the list's entries and their files (same order); empty
// for an empty text.
std::string LogFileNameOf(std::string_view text, const std::vector<std::string>& entries,
                          const std::vector<std::string>& files);
// "NewLogFile%d.gpl" with the first number 0..1000 with which no entry begins (without regard to case);
// empty when all are taken.
std::string NewLogFileName(const std::vector<std::string>& entries);
// Whether `text` begins with `prefix`, without regard to case (Windows-1252 folding).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The watch of a log folder for file-name and last-write changes (no subtree). A folder that cannot be
// watched only stops the automatic refill: Changed then answers false.
class LogFolderWatch {
 public:
  LogFolderWatch() = default;
  ~LogFolderWatch() { Close(); }
  LogFolderWatch(const LogFolderWatch&) = delete;
  LogFolderWatch& operator=(const LogFolderWatch&) = delete;

  void Open(const std::string& folder);
  void Close();
  // Whether the folder changed since the last call that answered true (or since Open); re-arms.
  bool Changed();

 private:
  HCHANGE handle_ = INVALID_CHANGE_HANDLE_VALUE;
};

}  // namespace gps::component
