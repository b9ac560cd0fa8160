// CQVLIDName: binary search of the ID entries and the name read.
#include "locator_idname.h"

#include "damage_note.h"
#include "le_bytes.h"

#include <algorithm>
#include <string>

CQVLIDName::CQVLIDName(QVLLocatorHost* host) : CQVLBase(host) {
  m_strBaseName = "IDName";
  m_nIndexFileFormat = 1;
  m_nDataFileFormat = 1;
  m_bHasIDIndex = FALSE;
}

void CQVLIDName::AddSource(const char* folder, CString& error) {
  CQVLBase::AddSource(folder, error);
  EnsureSourceOpen(static_cast<int16_t>(GetSourceCount() - 1), error);
}

int32_t CQVLIDName::LookupName(uint32_t id, CString& name, CString& error) {
  name.Empty();
  if (GetSourceCount() == 0) return 0;
  if (!OpenAllSources(error)) return -1;
  const int16_t first = GetCurrentSource();
  if (first >= 0 && first < GetSourceCount()) {
    const int32_t found = LookupInSource(first, id, name, error);
    if (found != 0 || !error.IsEmpty()) return found;
  }
  for (int16_t i = 0; i < GetSourceCount(); ++i) {
    if (i == first) continue;
    const int32_t found = LookupInSource(i, id, name, error);
    if (found == 1) {
      SetCurrentSource(i);
      return 1;
    }
    if (!error.IsEmpty()) return found;
  }
  return 0;
}

int32_t CQVLIDName::LookupInSource(int16_t i, uint32_t id, CString& name, CString& error) {
  EnsureSourceOpen(i, error);
  if (!error.IsEmpty()) return 0;
  if (!IsSourceUsable(i)) return 0;
  const QVLSource& s = Source(i);
  if (!s.index || !s.data) return 0;
  const QVLIndexHeader& h = s.header;
  const uint32_t length = s.indexLength;
  // The header guard keeps the entry size at 8 or more and the header length inside the file.
  int64_t low = 0, high = static_cast<int64_t>((length - h.headerLength) / h.entrySize) - 1;
  std::vector<uint8_t> bytes;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    const uint64_t at = h.headerLength + static_cast<uint64_t>(mid) * h.entrySize;
    if (!ReadRange(i, *s.index, static_cast<uint32_t>(at), QVL_IDNAME_ENTRY_BYTES, bytes, error)) return 0;
    QVLByteReader r(bytes.data(), bytes.size());
    uint32_t entryID = 0, offset = 0;
    if (!r.U32(entryID) || !r.U32(offset)) return 0;
    if (entryID == id) {
      const uint32_t buffer =
          h.longestName ? static_cast<uint32_t>(h.longestName * 1.5) : QVL_IDNAME_DEFAULT_NAME_BUFFER;
      // The name is read up to the whole buffer; it ends at a NUL, the buffer's end or the file's end.
      if (!ReadRange(i, *s.data, offset, buffer, bytes, error)) return 0;
      if (bytes.empty()) {
        // An offset at or past the end of the names names no name: "not found" rather than an empty
        // name, which a caller would show as the ID's name. The damage is said.
        ambrel::detail::note_damage(SourcePath(i, "", ".dat"),
                                    "no name for ID " + std::to_string(id) + ": its offset " + std::to_string(offset) +
                                        " lies at or past the end of the file (" +
                                        std::to_string(FileLength(*s.data)) + " bytes): the file is cut or damaged");
        return 0;
      }
      const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
      name = CString(std::string(bytes.begin(), end).c_str());
      return 1;
    }
    if (id > entryID)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return 0;
}
