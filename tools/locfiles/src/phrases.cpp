// Phrase coding of stored names and the phrase table files.
#include <locfiles/locfiles.h>

#include "byte_writer.h"

namespace locfiles {

// Shortens names by replacing phrases with one-byte numbers, and writes the table that gives those
// numbers their meaning. The choice is greedy: with 1 = "Saint " and 2 = "Saint Paul", "Saint Paul
// Park" becomes byte 2 followed by " Park".
std::string EncodePhrases(const std::string& name, const PhraseTable& table) {
  std::string out;
  for (size_t at = 0; at < name.size();) {
    size_t best = 0, bestLength = 0;
    for (size_t n = 0; n < table.phrases.size() && n < 256; ++n) {
      const std::string& p = table.phrases[n];
      // The strict comparison lets the lowest number win when a phrase is listed twice.
      if (!p.empty() && p.size() > bestLength && name.compare(at, p.size(), p) == 0) {
        best = n;
        bestLength = p.size();
      }
    }
    if (bestLength) {
      out += static_cast<char>(best);
      at += bestLength;
    } else {
      out += name[at++];
    }
  }
  return out;
}

bool WritePhraseFile(const std::string& path, const PhraseTable& table, std::string& error) {
  std::string text = ";VERSION\t2.0\n;TIMESTAMP\t" + std::to_string(table.timestamp) + "\n";
  // Gaps get no line, but later phrases keep their numbers.
  for (size_t n = 0; n < table.phrases.size(); ++n)
    if (!table.phrases[n].empty()) text += std::to_string(n) + "\t" + table.phrases[n] + "\n";
  return WriteFileText(path, text, error);
}

}  // namespace locfiles
