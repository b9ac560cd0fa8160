// Private helpers of the file layer: Windows-1252 names to and from UTF-8, the case folding used to
// match and sort names, and errno -> Win32 codes with the "parent folder missing" rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <plat/base/winerror.h>
#include <plat/sys/fs_fault.h>
#include <plat/text/ansi.h>

namespace plat::fsdetail {

// Windows-1252 byte to lower case, as the system's CharLowerA does.
inline unsigned char fold_1252(unsigned char c) { return ansi_lower(c); }

bool equal_no_case_1252(std::string_view a, std::string_view b);
// Case-insensitive order (folded bytes), then plain byte order; <0, 0, >0.
int compare_no_case_then_bytes(std::string_view a, std::string_view b);

// Windows-1252 bytes to UTF-8 (the five undefined bytes go to U+0081, U+008D, U+008F, U+0090, U+009D).
std::string utf8_from_1252(std::string_view text);
// UTF-8 to Windows-1252. Sets *lossless to false when a character has no 1252 byte or the input is not
// valid UTF-8 (each such character or bad sequence becomes one '?').
std::string cp1252_from_utf8(std::string_view text, bool* lossless = nullptr);

// The folder part of a POSIX path ("." for a bare name, "/" at the root) and its last name.
std::string parent_folder(const std::string& posix_path);
std::string last_name(const std::string& posix_path);

// errno to Win32 for an operation on posix_path: ENOENT is ERROR_PATH_NOT_FOUND when the path's parent
// folder is missing, ERROR_FILE_NOT_FOUND otherwise.
DWORD win32_from_errno_at(int err, IoKind kind, const std::string& posix_path);

// The failure hook, if set: errno to fail with for this operation, or 0.
int injected_errno(FsOp op, const std::string& posix_path);

}  // namespace plat::fsdetail
