// Text from the command line (UTF-8) as the modules take it (Windows-1252).
#pragma once

#include <optional>
#include <string>

namespace host {

// The Windows-1252 bytes of UTF-8 text; nullopt when a character has no byte there or the text is not
// UTF-8.
std::optional<std::string> exact_cp1252(const std::string& utf8);

// A file or folder name from the command line for the modules: its Windows-1252 bytes where every
// character has one, else the UTF-8 as given, which the file layer takes as it is (a folder named
// with letters Windows-1252 lacks).
std::string module_path(const std::string& utf8);

}  // namespace host
