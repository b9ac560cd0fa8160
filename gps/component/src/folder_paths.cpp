/*
 * Small helpers for paths that may use either separator.
 */
#include <gps/component/folder_paths.h>

namespace gps::component {

// Any '/' in the path decides for '/'; a path with no separator gets a backslash.
char SeparatorFor(const std::string& path) { return path.find('/') != std::string::npos ? '/' : '\\'; }

std::string WithTrailingSeparator(const std::string& path) {
  if (path.empty() || IsSeparator(path.back())) return path;
  return path + SeparatorFor(path);
}

std::string AfterLastSeparator(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace gps::component
