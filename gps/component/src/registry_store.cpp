/*
 * Reads and writes single DWORD and string values under HKEY_LOCAL_MACHINE, opening and closing
 * the key within each call. Results differ by direction: a read returns 1 for success and 0 for
 * failure, while a write returns the registry's error code, where 0 is success. Writing creates a
 * missing key; reading does not. A failed read leaves the caller's output untouched, so a default
 * placed there beforehand survives.
 */
#include <gps/component/registry_store.h>

#include <plat/base/winerror.h>
#include <plat/sys/registry.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace gps::component {

namespace {

// Opens (read) or creates (write) the key; the caller closes it.
LONG OpenKey(const char* base, const char* subkey, bool create, HKEY* key) {
  std::string path = RegKeyPath(base, subkey);
  if (create) {
    return RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                           KEY_ALL_ACCESS, nullptr, key, nullptr);
  }
  return RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, key);
}

LONG SetValue(const char* base, const char* subkey, const char* name, DWORD type, const BYTE* data,
              DWORD size) {
  HKEY key = nullptr;
  LONG rc = OpenKey(base, subkey, true, &key);
  if (rc != ERROR_SUCCESS) return rc;
  // The result is kept so that the key is closed whether or not the write succeeded.
  rc = RegSetValueExA(key, name, 0, type, data, size);
  RegCloseKey(key);
  return rc;
}

}  // namespace

// Joins with exactly one added backslash, or none if base already ends in one: "A" and "B" give
// "A\B", as do "A\" and "B". An empty base still gets the separator, giving "\B".
std::string RegKeyPath(const char* base, const char* subkey) {
  std::string path = base ? base : "";
  if (!subkey || !*subkey) return path;
  if (path.empty() || path.back() != '\\') path += '\\';
  path += subkey;
  return path;
}

int32_t RegReadDword(const char* base, const char* subkey, const char* name, int32_t* value) {
  if (!value) return 0;
  HKEY key = nullptr;
  if (OpenKey(base, subkey, false, &key) != ERROR_SUCCESS) return 0;
  // Zeroed so that a stored value shorter than four bytes reads with its missing bytes as 0. A
  // longer one makes the query fail. The stored type is not asked for.
  std::array<BYTE, 4> area{};
  DWORD size = static_cast<DWORD>(area.size());
  LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, area.data(), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 0;
  std::memcpy(value, area.data(), area.size());
  return 1;
}

int32_t RegWriteDword(const char* base, const char* subkey, const char* name, int32_t value) {
  BYTE data[4];
  std::memcpy(data, &value, sizeof data);
  return SetValue(base, subkey, name, REG_DWORD, data, sizeof data);
}

int32_t RegReadString(const char* base, const char* subkey, const char* name, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  HKEY key = nullptr;
  if (OpenKey(base, subkey, false, &key) != ERROR_SUCCESS) return 0;
  std::array<char, kRegStringArea> area{};
  const size_t limit = std::min(size, area.size());
  DWORD got = static_cast<DWORD>(limit);
  LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(area.data()), &got);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return 0;
  // The text runs to its first terminator or the end of the stored bytes; with its terminator it must
  // fit in the limit.
  const size_t length = strnlen(area.data(), got);
  // With a limit of 8, seven characters and a terminator just fit. Eight bytes stored without a
  // terminator give length 8 and are refused, not cut short.
  if (length + 1 > limit) return 0;
  std::memcpy(buffer, area.data(), length);
  buffer[length] = '\0';
  return 1;
}

// Null is written as an empty string. The stored size counts the terminator, so "ABC" takes 4
// bytes.
int32_t RegWriteString(const char* base, const char* subkey, const char* name, const char* text) {
  const char* t = text ? text : "";
  return SetValue(base, subkey, name, REG_SZ, reinterpret_cast<const BYTE*>(t),
                  static_cast<DWORD>(std::strlen(t) + 1));
}

}  // namespace gps::component
