/*
 * Makes a folder together with its missing parents, going from the shortest prefix of the path to
 * the whole, and reports whether the folder exists at the end.
 */
#include <gps/component/folder_maker.h>
#include <gps/component/folder_paths.h>

#include <plat/sys/fs.h>

#include <string>

namespace gps::component {

namespace {

bool IsFolder(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so it must be ruled out before the directory bit is
  // tested.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool MakeFolderPath(const char* path) {
  if (!path || !*path) return false;
  const std::string text = path;
  // Starting at 1 skips a leading separator. "C:\a\b" gives the prefixes "C:", "C:\a" and
  // "C:\a\b".
  for (size_t at = 1; at <= text.size(); ++at) {
    if (at < text.size() && !IsSeparator(text[at])) continue;
    const std::string prefix = text.substr(0, at);
    if (prefix.size() == 2 && prefix[1] == ':') continue;  // a drive
    if (IsFolder(prefix)) continue;
    // Made by someone else meanwhile counts as made.
    if (!CreateDirectoryA(prefix.c_str(), nullptr) && !IsFolder(prefix)) return false;
  }
  return IsFolder(text);
}

}  // namespace gps::component
