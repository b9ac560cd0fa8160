// The application profile over the registry (see <plat/sys/app_profile.h>).
#include <plat/sys/app_profile.h>

#include <mutex>
#include <vector>

#include <plat/base/winerror.h>
#include <plat/sys/registry.h>

namespace plat {

namespace {

std::mutex g_mutex;
std::string g_name;

// A backslash would split the name into nested registry keys. The unsigned char matters: bytes
// from 0x80 up would be negative in a signed char and fail the control character test.
bool valid_name(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  return true;
}

// "Software\Quorvel\<application>\<section>"; empty when there is no application.
std::string section_key(const std::string& section) {
  const std::string app = application_name();
  if (app.empty() || section.empty()) return {};
  return "Software\\Quorvel\\" + app + "\\" + section;
}

}  // namespace

bool register_application(const std::string& name) {
  // An empty name passes, and it switches the profile off: section_key then yields no key, so
  // writes fail and reads give the fallback.
  if (!valid_name(name)) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_name = name;
  return true;
}

std::string application_name() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_name;
}

bool write_profile_string(const std::string& section, const std::string& entry, const std::string& value) {
  const std::string key = section_key(section);
  if (key.empty() || entry.empty()) return false;
  HKEY h{};
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), &h) != ERROR_SUCCESS) return false;
  // The stored size counts the terminating NUL, so "abc" is written as 4 bytes.
  const LONG rc = RegSetValueExA(h, entry.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

std::string get_profile_string(const std::string& section, const std::string& entry, const std::string& fallback) {
  const std::string key = section_key(section);
  if (key.empty() || entry.empty()) return fallback;
  HKEY h{};
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS) return fallback;
  DWORD type = 0, size = 0;
  // Starts as the fallback, so a missing entry, another value type or a failed read returns it.
  std::string out = fallback;
  // The first query fetches only the type and size, to size the buffer for the second.
  if (RegQueryValueExA(h, entry.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The extra zero byte ends the text even when the value was stored without a NUL.
    std::vector<BYTE> bytes(size + 1, 0);
    if (RegQueryValueExA(h, entry.c_str(), nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS)
      out.assign(reinterpret_cast<const char*>(bytes.data()));
  }
  RegCloseKey(h);
  return out;
}

}  // namespace plat
