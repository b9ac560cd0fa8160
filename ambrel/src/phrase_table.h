// Phrase tables of the locator files' names: "SpWords.tab" (spatial, 2 fields a data line) and
// "PlWords.tab" (places, 2 or 3), both of major version 2. A phrase number byte in a stored name stands for
// its phrase.
#pragma once

#include "locator_host.h"

#include <ambrel/qvl_util.h>
#include <plat/mfc/collections.h>
#include <plat/mfc/cstring.h>

#include <cstdint>

namespace ambrel::detail {

struct PhraseTable {
  CStringArray phrases;  // index = phrase number; a gap is empty
  BOOL loaded = FALSE;
  int32_t timestamp = 0;
  BOOL empty = FALSE;  // the file was read and held no line

  void Clear() {
    phrases.RemoveAll();
    loaded = FALSE;
    timestamp = 0;
    empty = FALSE;
  }
};

// "SpWords.tab" or "PlWords.tab".
const char* phrase_file_name(QVLPhraseKind kind);
// Reads the table of `kind` from `path` into `table` (sized to 256 entries first; a phrase number up to
// 32,767 grows it). A file that cannot be read, or a version whose whole part is not 2 (the 4407 text),
// sets `error` and leaves the table empty and unloaded; lines that do not fit are skipped.
void read_phrase_table(const char* path, QVLPhraseKind kind, PhraseTable& table, CString& error);
// Appends phrase c for each code byte c below the table size with a non-empty phrase, else the byte;
// stops at the first piece that does not fit in size - 1 bytes; always terminates. 1 when a phrase was
// used, 0 otherwise (also for missing input or an empty table).
int32_t expand_name(const PhraseTable& table, const QVLExpandNameParam& p);

}  // namespace ambrel::detail
