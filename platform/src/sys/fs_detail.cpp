// Private helpers of the file layer (see fs_detail.h) and the failure hook.
#include "sys/fs_detail.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include <plat/sys/fs_fault.h>
#include <plat/text/codepage.h>

namespace plat::fsdetail {

namespace {

std::mutex g_hook_mutex;
FsFaultHook g_hook;

}  // namespace

bool equal_no_case_1252(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_1252(static_cast<unsigned char>(a[i])) != fold_1252(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Names that differ only in case still get a fixed order from the byte comparison, so this gives 0
// only when both comparisons do.
int compare_no_case_then_bytes(std::string_view a, std::string_view b) {
  int c = compare_no_case(a, b);
  if (c == 0) c = compare_bytes(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string utf8_from_1252(std::string_view text) { return cp1252_to_utf8(text); }

std::string cp1252_from_utf8(std::string_view text, bool* lossless) {
  std::string out = utf8_to_cp1252(text);
  // Every 1252 byte has a code point, so the text was exact when it comes back unchanged.
  if (lossless) *lossless = cp1252_to_utf8(out) == text;
  return out;
}

std::string parent_folder(const std::string& posix_path) {
  size_t slash = posix_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // The root's slash is kept: "/a" gives "/", where substr(0, 0) would give an empty string.
  if (slash == 0) return "/";
  return posix_path.substr(0, slash);
}

std::string last_name(const std::string& posix_path) {
  size_t slash = posix_path.find_last_of('/');
  return slash == std::string::npos ? posix_path : posix_path.substr(slash + 1);
}

// Makes its own stat call on the parent, which may change errno; err is passed by value, so the
// caller's code survives that.
DWORD win32_from_errno_at(int err, IoKind kind, const std::string& posix_path) {
  if (err == ENOENT) {
    std::string parent = parent_folder(posix_path);
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    return ERROR_FILE_NOT_FOUND;
  }
  return win32_from_errno(err, kind);
}

// Copies the hook under the lock and runs the copy after releasing it. A hook that itself calls
// set_fs_fault_hook would otherwise block on the mutex its own thread holds.
int injected_errno(FsOp op, const std::string& posix_path) {
  FsFaultHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (!g_hook) return 0;
    hook = g_hook;
  }
  return hook(op, posix_path);
}

}  // namespace plat::fsdetail

namespace plat {

// Hands back the hook it replaces so that the caller can restore it; an empty hook turns injection
// off, since injected_errno then returns 0.
FsFaultHook set_fs_fault_hook(FsFaultHook hook) {
  std::lock_guard<std::mutex> lock(plat::fsdetail::g_hook_mutex);
  FsFaultHook previous = std::move(plat::fsdetail::g_hook);
  plat::fsdetail::g_hook = std::move(hook);
  return previous;
}

}  // namespace plat
