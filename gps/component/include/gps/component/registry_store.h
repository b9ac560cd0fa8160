// The GPS component's registry value store: 32-bit numbers and texts stored as named values under
// HKEY_LOCAL_MACHINE, below the settings key the host hands over, in one of the component's subkeys
// ("Prefs", "AppDefaults", "SavedSettings", "DeviceSettings", "RightClickMenuOrder") or directly under
// the key (empty subkey).
//
// Key path: the base path alone for an empty subkey; else the base, one backslash (added unless the base
// already ends with one; an empty base gets one too, which the platform refuses with ERROR_BAD_PATHNAME)
// and the subkey. A null base or subkey counts as empty. Every call opens and closes the key (no cache).
//
// Reads answer 1 and fill the target when the value could be read, else 0 with the target untouched:
// - a number is read into a zeroed 4-byte area, whatever its stored type, so a value of 0-3 bytes gives
//   its raw bytes with the rest zero; a value of more than 4 bytes is not read;
// - a text is read through a 256-byte area; it is read only when it fits with its terminator both in
//   that area and in the caller's buffer (a stored value without a terminator counts as if it had one);
//   the buffer then always ends with a terminator.
// Writes answer 0 (ERROR_SUCCESS) or the registry's error code of the create or set step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gps::component {

inline constexpr size_t kRegStringArea = 256;

// The key path below HKEY_LOCAL_MACHINE for base and subkey (see above).
std::string RegKeyPath(const char* base, const char* subkey);

int32_t RegReadDword(const char* base, const char* subkey, const char* name, int32_t* value);
int32_t RegWriteDword(const char* base, const char* subkey, const char* name, int32_t value);
int32_t RegReadString(const char* base, const char* subkey, const char* name, char* buffer, size_t size);
int32_t RegWriteString(const char* base, const char* subkey, const char* name, const char* text);

}  // namespace gps::component
