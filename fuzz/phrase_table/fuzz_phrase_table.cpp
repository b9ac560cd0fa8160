// The phrase-table reader and name expansion: the input's first length-prefixed part is "PlWords.tab"
// (then "SpWords.tab"), the rest are code bytes expanded into buffers of several sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_files.h"
#include "phrase_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ambrel_fuzz::write_split_files(data, size, "PlWords.tab", "SpWords.tab", "codes.bin");
  const std::string folder = ambrel_fuzz::scratch_folder();
  const std::string codes = [&] {
    std::ifstream in(folder + "/codes.bin", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  for (QVLPhraseKind kind : {QVL_PHRASES_PLACES, QVL_PHRASES_SPATIAL}) {
    ambrel::detail::PhraseTable table;
    CString error;
    ambrel::detail::read_phrase_table((folder + "/" + ambrel::detail::phrase_file_name(kind)).c_str(), kind, table,
                                      error);
    if (!error.IsEmpty() && table.loaded) std::abort();
    for (int32_t bufferSize : {1, 7, 64, 600}) {
      std::string buffer(static_cast<size_t>(bufferSize) + 1, '\x7F');
      QVLExpandNameParam p;
      p.m_pszSource = codes.data();
      p.m_nSourceLength = static_cast<int32_t>(codes.size());
      p.m_pszTarget = buffer.data();
      p.m_nTargetSize = bufferSize;
      ambrel::detail::expand_name(table, p);
      // Never past the buffer: the guard byte stays.
      if (buffer[static_cast<size_t>(bufferSize)] != '\x7F') std::abort();
      // A loaded table always terminates the text; without one the buffer is left as it was.
      const bool expanded = table.loaded && !table.phrases.IsEmpty() && !codes.empty();
      if (expanded && std::memchr(buffer.data(), 0, static_cast<size_t>(bufferSize)) == nullptr) std::abort();
    }
  }
  return 0;
}
