// Windows path -> POSIX path (see plat/sys/path.h).
#include <plat/sys/path.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <plat/base/winerror.h>

#include "sys/fs_detail.h"

namespace plat {

namespace {

bool is_sep(char c) { return c == '\\' || c == '/'; }

// Characters Windows refuses in a file name.
bool valid_component(std::string_view name) {
  for (unsigned char c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case '<': case '>': case ':': case '"': case '|': case '?': case '*': return false;
      default: break;
    }
  }
  return true;
}

std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// `name` when it is UTF-8 with at least one character beyond ASCII, else "".
std::string_view exact_utf8(std::string_view name) {
  bool beyond_ascii = false;
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > name.size()) return {};
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return {};
    beyond_ascii |= length > 1;
    i += length;
  }
  return beyond_ascii ? name : std::string_view();
}

// The entry of `folder` that `name` (Windows-1252) names: the exact name when it exists, else the first
// entry in byte order whose 1252 spelling matches without regard to case. Empty when none does;
// *denied tells that the folder may not be searched or listed.
std::string find_entry(const std::string& folder, std::string_view name, bool* denied) {
  std::string exact = fsdetail::utf8_from_1252(name);
  struct stat st {};
  if (::lstat(join(folder, exact).c_str(), &st) == 0) return exact;
  if (errno == EACCES) *denied = true;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    if (errno == EACCES) *denied = true;
    return {};
  }
  std::string best;
  while (dirent* e = ::readdir(dir)) {
    std::string_view os_name(e->d_name);
    if (os_name == "." || os_name == "..") continue;
    bool lossless = true;
    std::string as_1252 = fsdetail::cp1252_from_utf8(os_name, &lossless);
    // A name with characters outside 1252 cannot be named by 1252 text.
    if (!lossless || !fsdetail::equal_no_case_1252(as_1252, name)) continue;
    if (best.empty() || os_name < std::string_view(best)) best = std::string(os_name);
  }
  ::closedir(dir);
  if (best.empty() && !exact_utf8(name).empty()) {
    // A name given in UTF-8 (a folder the user named with letters Windows-1252 lacks, passed on as it
    // is): the entry of exactly those bytes.
    if (::lstat(join(folder, std::string(name)).c_str(), &st) == 0) return std::string(name);
  }
  return best;
}

}  // namespace

MappedPath map_path(std::string_view windows_path) {
  MappedPath result;
  if (windows_path.empty() || windows_path.find('\0') != std::string_view::npos) {
    result.error = ERROR_INVALID_NAME;
    return result;
  }
  std::string_view rest = windows_path;
  std::string root;  // "" (relative), "/" or a drive's folder
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    char letter = static_cast<char>(rest[0] & ~0x20);
    std::string var = std::string("QUORVEL_DRIVE_") + letter;
    const char* folder = std::getenv(var.c_str());
    if (!folder || !*folder) {
      result.path = std::string(windows_path);
      result.error = ERROR_PATH_NOT_FOUND;
      return result;
    }
    root = folder;
    absolute = true;
    rest.remove_prefix(2);
  } else if (rest.size() >= 2 && is_sep(rest[0]) && is_sep(rest[1])) {
    // \\server\share: no network paths here.
    result.path = std::string(windows_path);
    result.error = ERROR_BAD_PATHNAME;
    return result;
  } else if (is_sep(rest[0])) {
    root = "/";
    absolute = true;
  }

  // Split into components, collapsing runs of separators and resolving "." and ".." by text.
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_sep(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !is_sep(rest[i])) ++i;
    if (i == start) break;
    std::string_view part = rest.substr(start, i - start);
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
      continue;
    }
    if (!valid_component(part)) {
      result.path = std::string(windows_path);
      result.error = ERROR_INVALID_NAME;
      return result;
    }
    parts.push_back(part);
  }

  std::string current = root;
  for (size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    std::string name;
    if (parts[k] == "..") {
      name = "..";
    } else {
      bool denied = false;
      name = find_entry(current, parts[k], &denied);
      if (name.empty()) {
        // Missing under every spelling: a new name for the last component (UTF-8 kept as it is); a
        // missing folder otherwise, unless the folder it was looked for in may not be searched.
        name = exact_utf8(parts[k]).empty() ? fsdetail::utf8_from_1252(parts[k]) : std::string(parts[k]);
        if (!last && result.error == 0) result.error = denied ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
      }
    }
    current = join(current, name);
    if (!last && result.error == 0) {
      struct stat st {};
      if (::stat(current.c_str(), &st) != 0)
        result.error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
      else if (!S_ISDIR(st.st_mode))
        result.error = ERROR_PATH_NOT_FOUND;
    }
  }
  if (current.empty()) current = ".";
  result.path = std::move(current);
  return result;
}

}  // namespace plat
