// What a reader says when the file it reads is damaged but it goes on with what it could read: one line
// on the diagnostics stream (OutputDebugStringA), naming the file as a user types it on Linux ("/"),
// where the damage is and what was done about it. Also the short, escaped form of a damaged line for
// messages that quote it.
#pragma once

#include <plat/mfc/cstring.h>

#include <string>
#include <string_view>

namespace ambrel::detail {

// The path as the file layer maps it, or with its "\" separators as "/" when it cannot be mapped.
std::string shown_path(const char* path);
// "1 tile", "2 tiles": a count with its noun in the number the count needs.
std::string counted(long long count, const char* one, const char* many);

// Writes "ambrel: FILE: TEXT" on the diagnostics stream.
void note_damage(const char* path, const std::string& text);
// A line of a text file as a message quotes it: printable ASCII and tabs as they are, every other byte
// as "<NN>" in hex (the line may hold terminal controls or be no text at all; a backslash form would not
// survive the host's printing of "\" in paths as "/"), cut after kQuotedLineBytes bytes of the line with
// "..." added.
inline constexpr size_t kQuotedLineBytes = 40;
std::string quoted_line(std::string_view line);

}  // namespace ambrel::detail
