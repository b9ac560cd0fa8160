// "IDName.idx" and "IDName.dat".
#include <locfiles/locfiles.h>

#include "byte_writer.h"

#include <algorithm>

namespace locfiles {

// Writes ID-to-name pairs as a data file of NUL-terminated names and an index of fixed-size
// entries in ascending ID order. Sorting comes first because it puts equal IDs side by side, where
// one comparison with the neighbour finds them. One pass then fills both buffers, and nothing
// reaches the disk until they are complete.
bool WriteIDName(const std::string& folder, std::vector<IDNameEntry> entries, const IDNameOptions& options,
                 std::string& error) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const IDNameEntry& a, const IDNameEntry& b) { return a.id < b.id; });
  for (size_t k = 1; k < entries.size(); ++k) {
    if (entries[k].id == entries[k - 1].id) {
      error = "IDName: the ID " + std::to_string(entries[k].id) + " is given twice";
      return false;
    }
  }
  // The ID and the offset fill 8 bytes; with a smaller size the entries would still take 8 and
  // disagree with the header.
  if (options.entrySize < 8) {
    error = "IDName: an entry takes at least 8 bytes";
    return false;
  }
  ByteWriter data, entryBytes;
  size_t longest = 0;
  for (const IDNameEntry& e : entries) {
    entryBytes.U32(e.id);
    // The offset is taken before the name is appended: "Ab" and "Cde" get 0 and 3, the NUL
    // included.
    entryBytes.U32(static_cast<uint32_t>(data.Size()));
    entryBytes.PadTo(entryBytes.Size() + options.entrySize - 8);
    data.Bytes(e.name.data(), e.name.size());
    data.U8(0);
    longest = std::max(longest, e.name.size());
  }
  LocHeader h;
  h.indexFormat = 1;
  h.dataFormat = 1;
  h.entrySize = options.entrySize;
  h.recordCount = static_cast<uint32_t>(entries.size());
  h.longestName = static_cast<uint16_t>(std::min<size_t>(longest, 0xFFFF));
  h.phraseTimestamp = 0;  // IDName names are not phrase-coded
  if (options.adjust) options.adjust(h);
  std::vector<uint8_t> index = EncodeHeader(h);
  index.insert(index.end(), entryBytes.Data().begin(), entryBytes.Data().end());
  return WriteFileBytes(JoinPath(folder, "IDName.idx"), index, error) &&
         WriteFileBytes(JoinPath(folder, "IDName.dat"), data.Data(), error);
}

}  // namespace locfiles
