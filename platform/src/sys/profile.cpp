// INI profile reading (see <plat/sys/profile.h> for the rules).
#include <plat/sys/profile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <plat/base/winerror.h>
#include <plat/sys/path.h>

#include "sys/fs_detail.h"

namespace plat {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Used for the default value, whose leading blanks are kept, whereas values found in the file are
// trimmed on both sides.
std::string_view trim_right(std::string_view s) {
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

// Reads a whole file; false when it cannot be opened or read.
static bool read_file(const std::string& posix_path, std::string& out) {
  int fd;
  do {
    fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // Cleared only once the file is open. If a read fails later, out holds the part read so far and
  // the result is false, so callers must check it before using the bytes.
  out.clear();
  char buf[16384];
  bool ok = true;
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return ok;
}

// Scans line by line and returns a copy of the first value whose key matches within the first
// matching section. Section and key are compared without regard to case. Lines before any section
// header are skipped, because seen_section is still false there.
std::optional<std::string> profile_lookup(std::string_view bytes, std::string_view section, std::string_view key) {
  section = trim(section);
  key = trim(key);
  bool seen_section = false;  // the first matching section has begun
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    std::string_view line = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    // Moves on before the line is examined, so each continue below goes to the next line. A last
    // line without a newline sets pos to the end and stops the loop.
    pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view t = trim(line);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      if (seen_section) return std::nullopt;  // only the first matching section counts
      std::string_view name = t.substr(1);
      // Text after the bracket is ignored, and a header with no closing bracket uses the rest of
      // the line as its name.
      size_t close = name.find(']');
      if (close != std::string_view::npos) name = name.substr(0, close);
      seen_section = fsdetail::equal_no_case_1252(trim(name), section);
      continue;
    }
    if (!seen_section) continue;
    // Splits at the first '=', so a=b=c gives key a and value b=c.
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    if (!fsdetail::equal_no_case_1252(trim(t.substr(0, eq)), key)) continue;
    std::string_view value = trim(t.substr(eq + 1));
    // Removes one pair of equal quotes and keeps the blanks inside them. The size test stops a
    // lone quote from counting as both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

DWORD profile_string_from_bytes(const std::string* file_bytes, LPCSTR section, LPCSTR key, LPCSTR default_value,
                                LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (!section || !key) {
    buffer[0] = '\0';
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::optional<std::string> found;
  if (file_bytes) found = profile_lookup(*file_bytes, section, key);
  // The view points into found or default_value, and both outlive the copy below.
  std::string_view result = found ? std::string_view(*found) : trim_right(default_value ? default_value : "");
  // Leaves room for the terminator: with size 4, "hello" becomes "hel" and the call returns 3.
  // size is nonzero here, so size - 1 can't wrap.
  size_t n = result.size() < size - 1 ? result.size() : size - 1;
  std::memcpy(buffer, result.data(), n);
  buffer[n] = '\0';
  // Set on success too. ERROR_FILE_NOT_FOUND also covers a missing section or key in a file that
  // was read.
  SetLastError(found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return static_cast<DWORD>(n);
}

}  // namespace plat

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                               LPCSTR file_name) {
  std::string bytes;
  bool have_file = false;
  if (file_name) {
    plat::MappedPath mapped = plat::map_path(file_name);
    // The file is read afresh at each call. A null name, a failed mapping or a failed read all
    // pass null bytes on, which yields the default value.
    have_file = mapped.error == 0 && plat::read_file(mapped.path, bytes);
  }
  return plat::profile_string_from_bytes(have_file ? &bytes : nullptr, section, key, default_value, buffer, size);
}
