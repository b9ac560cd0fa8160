// Text from the command line (UTF-8) as the modules take it (Windows-1252), and the modules' messages
// as the terminal shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The Windows-1252 bytes of UTF-8 text; nullopt when a character has no byte there or the text is not
// UTF-8.
std::optional<std::string> exact_cp1252(const std::string& utf8);

// A file or folder name from the command line for the modules: its Windows-1252 bytes where every
// character has one, else the UTF-8 as given, which the file layer takes as it is (a folder named
// with letters Windows-1252 lacks).
std::string module_path(const std::string& utf8);

// A module's message (a library's error naming a file) for the terminal: as it is when it is UTF-8 (plain
// ASCII, or a path module_path handed on as UTF-8), else its Windows-1252 text in UTF-8.
std::string module_text(std::string_view message);

}  // namespace host
