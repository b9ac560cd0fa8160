/*
 * Converts text between UTF-8 and code page 1252, as a whole string or not at all.
 */
#include <host/terminal_text.h>

#include <plat/text/codepage.h>

namespace host {

std::optional<std::string> exact_cp1252(const std::string& utf8) {
  std::string bytes;
  for (char16_t c : plat::utf8_to_utf16(utf8)) {
    const int byte = plat::unicode_to_cp1252(c);
    if (byte < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(byte));
  }
  return bytes;
}

std::string module_path(const std::string& utf8) { return exact_cp1252(utf8).value_or(utf8); }

std::string module_text(std::string_view message) {
  // Malformed UTF-8 does not survive the round trip unchanged, so a lone byte E9 is taken as code
  // page 1252.
  if (plat::utf16_to_utf8(plat::utf8_to_utf16(message)) == message) return std::string(message);
  return plat::cp1252_to_utf8(message);
}

}  // namespace host
