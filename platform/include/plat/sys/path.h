// Windows-style paths mapped to the POSIX file system.
//
// The modules build paths as on Windows ("folder" + "\\Nodes.dat") and data folders copied from
// Windows keep their mixed-case names, so every file operation of the layer maps its path first:
//   - `\` and `/` both separate; runs of separators collapse to one;
//   - a leading drive `X:` is replaced by the folder configured for that drive in the environment
//     variable QUORVEL_DRIVE_X (X upper case; an unset or empty variable: ERROR_PATH_NOT_FOUND);
//   - a network path `\\server\share...` is refused with ERROR_BAD_PATHNAME;
//   - "." components are dropped and ".." removes the component before it, as Windows does before it
//     looks at the disk;
//   - each component that does not exist under its exact name is looked up in its folder without regard
//     to case (Windows-1252 case folding of the names listed there), preferring the exact-case name,
//     else the first match in byte order;
//   - names are Windows-1252 bytes and go to the OS as UTF-8; a component whose bytes are UTF-8 with a
//     character beyond ASCII (a name from the command line, which may hold letters Windows-1252 lacks)
//     names, when no entry matches its Windows-1252 spelling, the entry of exactly those bytes, and a
//     new file or folder of those bytes.
// A component that exists under no spelling keeps the name given, so a new file or folder is created
// under that name in its parent found as above. A path with no drive and no leading separator stays
// relative to the current folder.
#pragma once

#include <string>
#include <string_view>

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

namespace plat {

struct MappedPath {
  std::string path;  // POSIX path in UTF-8, for the OS and for other libraries (dlopen, SQLite)
  DWORD error = 0;   // 0, or the Win32 code why the path cannot name a file
};

// Maps a Windows path. error is 0 when every folder on the way exists (the last component need not);
// ERROR_PATH_NOT_FOUND when a folder on the way is missing or is a file, or the drive is not configured;
// ERROR_ACCESS_DENIED when a folder on the way may not be searched;
// ERROR_BAD_PATHNAME for a network path; ERROR_INVALID_NAME for an empty path or a NUL inside it.
// On an error, path holds the best mapping found so far (for messages), never for opening.
PLAT_API MappedPath map_path(std::string_view windows_path);

}  // namespace plat
