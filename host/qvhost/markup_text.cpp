/*
 * Copies text outside angle brackets; a "<" that is never closed drops the rest.
 */
#include "markup_text.h"

namespace host {

std::string WithoutTags(const std::string& text) {
  std::string out;
  bool inTag = false;
  for (char c : text) {
    if (c == '<') inTag = true;
    if (!inTag) out += c;
    if (c == '>') inTag = false;
  }
  return out;
}

}  // namespace host
