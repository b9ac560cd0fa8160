// The registry: two hives of keys holding typed raw values, kept in one text file per user.
//
// Hives: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT (a hive of its own, not a view of the first); any
// other root handle answers ERROR_INVALID_HANDLE. Key and value names are Windows-1252 text compared
// without regard to case (1252 folding) and keep the case they were created with. `\` separates key
// names; one trailing `\` is ignored; an empty component (leading or doubled `\`) answers
// ERROR_BAD_PATHNAME; a control character in a key name answers ERROR_INVALID_NAME. An empty or null
// value name is the key's default value.
//
// Values are {type, raw bytes}: the bytes given to RegSetValueExA are stored exactly as given (a REG_SZ
// caller includes the NUL; nothing is added or checked). RegQueryValueExA answers type and size with a
// null buffer, copies the bytes when they fit, and answers ERROR_MORE_DATA with the needed size when
// they do not, leaving the caller's buffer untouched (a caller reading straight into a variable keeps
// its default).
//
// Access: a handle keeps the mask it was opened with. Reading values needs KEY_QUERY_VALUE, setting or
// deleting values KEY_SET_VALUE, creating a subkey below an opened key KEY_CREATE_SUB_KEY; otherwise
// ERROR_ACCESS_DENIED. The hive roots and keys from RegCreateKeyA have all access.
//
// Persistence: the text file named by QUORVEL_REGISTRY, else $XDG_CONFIG_HOME/quorvel/registry.txt
// (~/.config when XDG_CONFIG_HOME is unset), read at first use. Each change is made under an exclusive
// lock on "<file>.lock", on the file as it is then (re-read when another process changed it), and
// written to a new file beside it that is renamed over the old one; a change that cannot be written is
// undone and answers ERROR_CANTWRITE. A file that does not parse is never rewritten: the file and line
// are reported once on stderr and every call answers ERROR_BADKEY. The format is described at the top
// of platform/src/sys/registry_file.cpp.
//
// Thread safety: every function may be called from any thread; calls are serialised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <plat/base/export.h>
#include <plat/base/handles.h>
#include <plat/base/wintypes.h>

using REGSAM = DWORD;
using PHKEY = HKEY*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Every function answers a Win32 error code (ERROR_SUCCESS on success).
PLAT_API LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result);
// Opens the key, creating it and its missing parents; the handle has all access.
PLAT_API LONG RegCreateKeyA(HKEY key, LPCSTR sub_key, PHKEY result);
// As RegCreateKeyA with the given access; class, options and security are accepted and ignored.
// disposition (may be null) receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
PLAT_API LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                              REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                              LPDWORD disposition);
// type, data and size may each be null (size may be null only when data is). With data null, *size
// receives the value's size. When *size is too small: ERROR_MORE_DATA, *size = the size needed, data
// untouched.
PLAT_API LONG RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                               LPDWORD size);
PLAT_API LONG RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                             DWORD size);
PLAT_API LONG RegCloseKey(HKEY key);
PLAT_API LONG RegDeleteValueA(HKEY key, LPCSTR value_name);
// Deletes a key without subkeys (a key with subkeys: ERROR_ACCESS_DENIED; a hive root: same).
PLAT_API LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key);
// Deletes a key with all its subkeys and values (unregistration). With an empty or null sub_key it
// deletes the subkeys and values of `key` itself but keeps the key.
PLAT_API LONG RegDeleteTreeA(HKEY key, LPCSTR sub_key);

namespace plat {

// The registry file this process uses: the file already read, else the one the environment names now
// (QUORVEL_REGISTRY, else the per-user default).
PLAT_API std::string registry_file_in_use();

// The writes of a registry file that failed in this process: how many, and why the latest did
// ("<file>: <the system's reason>"). A component's (un)registration may ignore a change the file did not
// take: its caller compares the count before and after.
struct RegistryWriteFailures {
  uint64_t count = 0;
  std::string latest;
};
PLAT_API RegistryWriteFailures registry_write_failures();

// Merges a text in the registry file's format (the header line may be left out) into the store in use:
// missing keys are created, the text's values set, nothing else touched. A text that does not parse
// changes nothing and answers ERROR_BADKEY, `error` naming the line and the fault.
PLAT_API LONG import_registry_text(std::string_view text, std::string* error = nullptr);

// Hooks for tests and the file's fuzz target. The process registry is a stack of stores: the file
// store at the bottom, and above it the stores tests push. Handles belong to the store that made them;
// a handle used while another store is on top answers ERROR_INVALID_HANDLE, and a popped store's
// handles are closed.
namespace registry_testing {

// Pushes a fresh in-memory store, filled from `text` in the file format (the header line may be left
// out). Returns a token for pop_store, or 0 when the text does not parse (error receives the line
// and the fault).
PLAT_API uint32_t push_memory_store(std::string_view text, std::string* error = nullptr);
// Pushes a store kept in the given file (a POSIX path), with the file store's rules.
PLAT_API uint32_t push_file_store(const std::string& path);
// Pushes the process's own file store again (the bottom of the stack), so that code under a memory
// store can work with the real file for a while.
PLAT_API uint32_t push_process_store();
// Pops the store pushed with `token`, which must be on top.
PLAT_API void pop_store(uint32_t token);

// Fault injection in the memory store on top: opening, creating or writing (setting or deleting a value,
// deleting the key) the key at `path` ("HKEY_LOCAL_MACHINE\Software\X", any case) answers `code`.
enum class Fault { open, create, write };
PLAT_API void add_fault(Fault what, std::string_view path, DWORD code);

// The store on top in the file format (a memory store's generation is 0).
PLAT_API std::string dump_store();

// Writing the registry file fails where the file layer's fault hook (<plat/sys/fs_fault.h>) says so:
// FsOp::Open for the lock file and the new file, FsOp::Write, FsOp::Flush and FsOp::Rename for the new
// file (the path asked about is the new file's; Rename gives the new file, not the target).

// Loads `text` as a registry file; when it loads, saves the store and loads the saved text again.
struct TextCheck {
  bool loaded = false;        // the text parsed
  bool reload_equal = false;  // the saved text parsed to an equal store
  std::string error;          // why it did not parse
  std::string saved;          // the saved text
};
PLAT_API TextCheck check_registry_text(std::string_view text);

}  // namespace registry_testing
}  // namespace plat
