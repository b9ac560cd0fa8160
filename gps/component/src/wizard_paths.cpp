#include <gps/component/wizard_paths.h>

#include <cstring>
#include <string>
#include <vector>

namespace gps::component {

namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }

}  // namespace

bool AppendBackslash(char (&path)[kWizardPathSize]) {
  const size_t n = strnlen(path, kWizardPathSize);
  if (n >= kWizardPathSize || n > 258) return false;
  if (n > 0 && IsSep(path[n - 1])) return true;
  path[n] = std::memchr(path, '/', n) ? '/' : '\\';
  path[n + 1] = '\0';
  return true;
}

bool CanonicalizePath(char (&path)[kWizardPathSize]) {
  const size_t n = strnlen(path, kWizardPathSize);
  if (n >= kWizardPathSize) return false;
  const std::string in(path, n);
  const char sep = in.find('/') != std::string::npos ? '/' : '\\';
  // The root kept as it is: "X:" plus a separator, or a lone leading separator. A separator is never a
  // drive letter ("\\:." is a root and the name ":.", so the result reads the same a second time).
  std::string root;
  size_t at = 0;
  const bool drive = in.size() >= 2 && in[1] == ':' && !IsSep(in[0]);
  if (drive && in.size() >= 3 && IsSep(in[2])) {
    root = in.substr(0, 2) + in[2];
    at = 3;
  } else if (drive) {
    root = in.substr(0, 2);
    at = 2;
  } else if (!in.empty() && IsSep(in[0])) {
    root = std::string(1, in[0]);
    at = 1;
  }
  std::vector<std::string> segments;
  while (at <= in.size()) {
    size_t end = at;
    while (end < in.size() && !IsSep(in[end])) ++end;
    const std::string segment = in.substr(at, end - at);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }
  std::string out = root;
  // A first name that reads as a drive ("K:." once ".\\" before it has gone) keeps a "." before it, so
  // that the result means the same when it is read again; what was dropped is never shorter.
  if (root.empty() && !segments.empty() && segments[0].size() >= 2 && segments[0][1] == ':' && !IsSep(segments[0][0]))
    out = std::string(".") + sep;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out += sep;
    out += segments[i];
  }
  // A trailing separator stays when there was one and something follows the root.
  if (!segments.empty() && n > 0 && IsSep(in[n - 1])) out += sep;
  std::memcpy(path, out.c_str(), out.size() + 1);  // never longer than the input
  return true;
}

}  // namespace gps::component
