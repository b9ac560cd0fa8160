// Phrase tables and name expansion.
#include "phrase_table.h"

#include "mgr_internal.h"
#include "tab_read.h"

#include <ambrel/qvl_exception.h>
#include <plat/text/format.h>

#include <cstring>

namespace ambrel::detail {

namespace {

// Loads a tab-separated phrase file into an array indexed by phrase number, then uses that array
// to expand names in which a byte can stand for a phrase. read_phrase_table sets the loaded flag
// only after reading to the end of the file, and expand_name returns 0 without it. A table must
// therefore be read successfully before names are expanded. The kind of table decides the accepted
// field count and the wording of a version error.
constexpr int32_t kInitialSize = 256;
constexpr int32_t kExpectedMajor = 2;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

const char* phrase_file_name(QVLPhraseKind kind) {
  return kind == QVL_PHRASES_PLACES ? "PlWords.tab" : "SpWords.tab";
}

void read_phrase_table(const char* path, QVLPhraseKind kind, PhraseTable& table, CString& error) {
  error.Empty();
  table.Clear();
  CStdioFile file;
  if (!path || !open_text_file(path, file)) {
    error = plat::format("The phrase table %s could not be opened.", path ? path : "").c_str();
    return;
  }
  const bool places = kind == QVL_PHRASES_PLACES;
  const int32_t maxFields = places ? 3 : 2;
  table.phrases.SetSize(kInitialSize);
  bool versionSeen = false;
  bool anyLine = false;
  CString line;
  CStringArray f;
  while (file.ReadString(line)) {
    std::string_view text = line.view();
    const size_t first = text.find_first_not_of(" \t");
    if (first != std::string_view::npos) anyLine = true;
    if (first != std::string_view::npos && text[first] == ';') {
      const int32_t count = QVLSplitLine(f, line, '\t', 0, TRUE, TRUE, TRUE);
      if (count < 2) continue;
      const std::string key = upper(f[0].str().c_str());
      // Only the first version above zero is checked. A value that does not parse, or is zero,
      // leaves versionSeen unset, so a later version line can still decide.
      if (key.find("VERSION") != std::string::npos && !versionSeen) {
        const auto v = parse_f(f[1].view());
        if (v && *v > 0.0) {
          versionSeen = true;
          if (version_major(*v) != kExpectedMajor) {
            error.Format(QVLLoadString(IDS_QVL_FILE_VERSION), path, places ? "phrases/places" : "phrases/spatial",
                         kExpectedMajor, *v);
            table.Clear();
            return;
          }
        }
      } else if (key.find("TIMESTAMP") != std::string::npos && table.timestamp == 0) {
        // "%ld" of a 32-bit value.
        const std::string_view cell = f[1].view();
        const size_t start = cell.find_first_not_of(" \t");
        const bool negative = start != std::string_view::npos && cell[start] == '-';
        const auto magnitude = parse_lu(negative ? cell.substr(start + 1) : cell);
        // The negative side reaches one further than the positive, so "-2147483648" is accepted
        // and "2147483648" is not. Negating in 64 bits keeps that lowest value from overflowing.
        if (magnitude && *magnitude <= (negative ? 2147483648u : 2147483647u))
          table.timestamp = negative ? static_cast<int32_t>(-static_cast<int64_t>(*magnitude))
                                     : static_cast<int32_t>(*magnitude);
      }
      continue;
    }
    const int32_t count = QVLSplitLine(f, line, '\t', 0, FALSE, FALSE, TRUE);
    if (count < 2 || count > maxFields) continue;
    const auto number = parse_hd(f[0].view());
    if (!number || *number < 0 || f[1].IsEmpty()) continue;
    // Number 300 in a table of 256 grows it to 301 entries. The numbers skipped over stay empty,
    // and expand_name copies their bytes unchanged.
    if (*number >= table.phrases.GetSize()) table.phrases.SetSize(*number + 1);
    table.phrases[*number] = f[1];
  }
  table.loaded = TRUE;
  table.empty = anyLine ? FALSE : TRUE;
}

int32_t expand_name(const PhraseTable& table, const QVLExpandNameParam& p) {
  if (!p.m_pszSource || p.m_nSourceLength <= 0 || !p.m_pszTarget || p.m_nTargetSize <= 0 || !table.loaded ||
      table.phrases.IsEmpty())
    return 0;
  const int32_t size = p.m_nTargetSize;
  int32_t used = 0;
  bool phraseUsed = false;
  bool full = false;
  for (int32_t i = 0; i < p.m_nSourceLength && !full; ++i) {
    // Without the unsigned cast, a byte of 128 or more could become a negative index where char is
    // signed.
    const auto c = static_cast<unsigned char>(p.m_pszSource[i]);
    std::string_view piece;
    char plain = static_cast<char>(c);
    if (c < table.phrases.GetSize() && !table.phrases[c].IsEmpty()) {
      piece = table.phrases[c].view();
      phraseUsed = true;
    } else {
      piece = std::string_view(&plain, 1);
    }
    // One byte is kept for the terminator. With a target of 8 and 5 bytes used, a 2-byte piece
    // fits, but a 3-byte piece ends the loop.
    if (used + static_cast<int32_t>(piece.size()) > size - 1) {
      full = true;
      break;
    }
    std::memcpy(p.m_pszTarget + used, piece.data(), piece.size());
    used += static_cast<int32_t>(piece.size());
  }
  p.m_pszTarget[used] = '\0';
  return phraseUsed ? 1 : 0;
}

}  // namespace ambrel::detail
