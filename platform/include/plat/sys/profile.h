// Reading INI profile files with the Windows reading rules.
//
// The file (path mapped as every file path, see <plat/sys/path.h>) is read as Windows-1252 bytes, lines
// ending in CR LF or LF. Rules:
//   - "[section]" lines and keys match without regard to case (1252 folding) after trimming blanks
//     (spaces and tabs); a section line without ']' names the rest of its line;
//   - the first matching section and, in it, the first matching key win (later duplicates are ignored);
//   - a line whose first non-blank byte is ';' is a comment; lines without '=' are skipped;
//   - the value is the text after the first '=', blanks trimmed at both ends, then one pair of matching
//     surrounding quotes ("..." or '...') removed; a ';' inside a value is part of it;
//   - a missing file, section or key gives the default with its trailing blanks removed (null: empty);
//   - the result is cut to size - 1 bytes plus a NUL and the number of bytes copied is returned.
// The forms with a null section or key (listings) are not provided: they answer 0 with an empty buffer
// and last error ERROR_INVALID_PARAMETER.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <plat/base/export.h>
#include <plat/base/wintypes.h>

PLAT_API DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, DWORD size,
                                        LPCSTR file_name);

namespace plat {

// The value of `key` in `section` of a profile file's bytes by the rules above, before cutting; empty
// when the section or key is missing.
PLAT_API std::optional<std::string> profile_lookup(std::string_view file_bytes, std::string_view section,
                                                   std::string_view key);

// GetPrivateProfileStringA over a file's bytes already read (file_bytes null: a missing file).
PLAT_API DWORD profile_string_from_bytes(const std::string* file_bytes, LPCSTR section, LPCSTR key,
                                         LPCSTR default_value, LPSTR buffer, DWORD size);

}  // namespace plat
