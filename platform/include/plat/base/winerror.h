// Win32 error codes produced by the layer, the per-thread last error, and the system message texts.
#pragma once

#include <cstdarg>

#include <plat/base/export.h>
#include <plat/base/handles.h>
#include <plat/base/wintypes.h>

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_DATA = 13;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_WRITE_FAULT = 29;
inline constexpr DWORD ERROR_READ_FAULT = 30;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
inline constexpr DWORD ERROR_BADKEY = 1010;
inline constexpr DWORD ERROR_CANTOPEN = 1011;
inline constexpr DWORD ERROR_CANTREAD = 1012;
inline constexpr DWORD ERROR_CANTWRITE = 1013;

PLAT_API DWORD GetLastError();
PLAT_API void SetLastError(DWORD code);

// System message texts. Only FORMAT_MESSAGE_FROM_SYSTEM is served: the English text of every code above,
// ending in "\r\n" as the system's texts do; language 0, LANG_USER_DEFAULT (0x400) or English (0x409).
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is really a char** that receives a LocalAlloc'ed text to
// be freed with LocalFree, and size is the least number of chars to allocate. Without it, size is the
// capacity of buffer in chars, NUL included; too small -> 0 and ERROR_INSUFFICIENT_BUFFER. Returns the
// number of chars stored, NUL not counted. A code outside the table -> 0, nothing allocated, last error
// ERROR_MR_MID_NOT_FOUND. A text with an insert (%1) needs FORMAT_MESSAGE_IGNORE_INSERTS (kept as "%1")
// or arguments (strings, as a va_list or, with FORMAT_MESSAGE_ARGUMENT_ARRAY, an array of pointers);
// neither -> 0 and ERROR_INVALID_PARAMETER.
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

PLAT_API DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id, LPSTR buffer,
                              DWORD size, va_list* arguments);
// Frees a block FormatMessageA allocated; nullptr is accepted. Returns a null HLOCAL (success). The
// block is a plain pointer (callers pass the char* they received), so the parameter is void*.
PLAT_API HLOCAL LocalFree(void* mem);

namespace plat {

// What a failed call was doing, where that changes the Win32 code of an errno.
enum class IoKind {
  Other,       // open, status, rename, delete, folder operations
  Read,        // EIO -> ERROR_READ_FAULT
  Write,       // EIO -> ERROR_WRITE_FAULT
  CreateNew,   // EEXIST -> ERROR_FILE_EXISTS (an exclusive create) instead of ERROR_ALREADY_EXISTS
};

// The one errno -> Win32 table: ENOENT 2, ENOTDIR 3, EACCES/EPERM/EROFS/EISDIR 5, EMFILE/ENFILE 4,
// EEXIST 183 (80 for CreateNew), ENOSPC/EDQUOT/EFBIG 112, EBADF 6, ENOMEM 8, EINVAL 87, ENAMETOOLONG 206,
// ENOTEMPTY 145, EBUSY/ETXTBSY 32, ELOOP 3, EIO 30 on reads and 29 on writes. Any other errno: 30 on
// reads, 29 on writes, else ERROR_ACCESS_DENIED. (ENOENT is 3 when a parent folder is missing; the file
// layer decides that, as it knows the path.)
PLAT_API DWORD win32_from_errno(int err, IoKind kind = IoKind::Other);

}  // namespace plat
