/*
 * Builds the texts with which readers report damaged files and sends them to the debug output.
 * note_damage passes its path through shown_path and writes one line, while counted and
 * quoted_line only return pieces that a caller can put into its message.
 */
#include "damage_note.h"

#include <plat/sys/debug_output.h>
#include <plat/sys/path.h>

#include <algorithm>
#include <cstdio>

namespace ambrel::detail {

std::string shown_path(const char* path) {
  const std::string_view windows = path ? path : "";
  const plat::MappedPath mapped = plat::map_path(windows);
  if (mapped.error == 0) return mapped.path;
  std::string shown(windows);
  std::replace(shown.begin(), shown.end(), '\\', '/');
  return shown;
}

std::string counted(long long count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void note_damage(const char* path, const std::string& text) {
  OutputDebugStringA(("ambrel: " + shown_path(path) + ": " + text).c_str());
}

std::string quoted_line(std::string_view line) {
  std::string quoted;
  // The limit counts bytes of the input, not of the result: 40 unprintable bytes become 160
  // characters before the dots.
  const size_t shown = std::min(line.size(), kQuotedLineBytes);
  for (size_t i = 0; i < shown; ++i) {
    // Without the unsigned cast, a byte from 0x80 up could be negative and print as eight hex
    // digits instead of two.
    const auto c = static_cast<unsigned char>(line[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t') {
      quoted += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      quoted += hex;
    }
  }
  if (line.size() > shown) quoted += "...";
  return quoted;
}

}  // namespace ambrel::detail
