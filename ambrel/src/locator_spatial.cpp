// CQVLSpatial: sources per magnification range, tile search and scan, records by ID.
#include "locator_spatial.h"

#include <ambrel/qvl_exception.h>
#include <plat/text/format.h>

#include "damage_note.h"

#include <algorithm>
#include <cctype>

namespace {

// Finds point records by map tile or by ID. SearchTiles picks one source by layer and
// magnification, looks up each tile in that source's index with FindTile, and passes the offset
// and count to ScanTile, which decodes, tests and adds the records. FindRecordByID goes the other
// way, from the ID to a data offset, from the offset to its tile, then to the record. Both paths
// need the tile, because a record stores only part of its coordinates. The sources must have been
// added with AddSource before a search can find anything.
constexpr uint32_t kExitGroupFC = 0x2204A;  // feature code >> 10 of the exits

// Keeps the text between the first and last non-blank characters: " Exit 5 \n" has them at 1 and
// 6, so six characters from 1 stay. Text made only of blanks becomes empty.
void Trim(CString& text) {
  std::string s = text.str();
  const char* blanks = " \t\r\n\v\f";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) {
    text.Empty();
    return;
  }
  text = s.substr(first, s.find_last_not_of(blanks) - first + 1).c_str();
}

// Compares backwards-aligned characters, so a text shorter than the tail is refused before the
// index is formed. The casts to unsigned char are needed because std::toupper is undefined for
// negative values, which a plain char above 127 can have.
bool ends_with_no_case(const std::string& text, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  if (text.size() < n) return false;
  for (size_t k = 0; k < n; ++k) {
    const auto a = static_cast<unsigned char>(text[text.size() - n + k]);
    if (std::toupper(a) != std::toupper(static_cast<unsigned char>(tail[k]))) return false;
  }
  return true;
}

// The first "SpLoc*.idx" or "SpLoc*ID.idx" of the folder whose "SpLoc*.dat" is not among `data` (names
// compared without case), with the data file's name; empty when every index has its data.
std::pair<std::string, std::string> IndexWithoutData(const CString& folder, const std::vector<plat::FoundFile>& data) {
  std::vector<plat::FoundFile> indexes;
  plat::list_folder((folder + "SpLoc*.idx").str(), indexes);
  // The stem with ".dat" serves as the pattern for the name comparison, which is how upper and
  // lower case are treated alike.
  auto has_data = [&](const std::string& stem) {
    for (const plat::FoundFile& f : data)
      if (plat::wildcard_match(stem + ".dat", f.name)) return true;
    return false;
  };
  for (const plat::FoundFile& f : indexes) {
    // The listing pattern guarantees at least the nine characters of "SpLoc" and ".idx", so the
    // subtraction cannot wrap.
    const std::string stem = f.name.substr(0, f.name.size() - 4);  // without ".idx"
    // The full stem is tried before the one without "ID": "SpLoc1ID.idx" is satisfied by
    // "SpLoc1ID.dat" if that exists, and otherwise by "SpLoc1.dat".
    if (has_data(stem)) continue;
    if (ends_with_no_case(stem, "ID") && has_data(stem.substr(0, stem.size() - 2))) continue;
    const std::string dataStem = ends_with_no_case(stem, "ID") ? stem.substr(0, stem.size() - 2) : stem;
    return {f.name, dataStem + ".dat"};
  }
  return {};
}

}  // namespace

// Reads the fields in file order, so a reader left after a successful call stands at the next
// record. On false, rec may be partly filled and must not be used.
bool QVLDecodeSpatialRecord(QVLByteReader& r, uint8_t layout, uint16_t dataFormat, uint32_t tile, bool south,
                            QVLSpatialRecord& rec) {
  uint16_t a = 0, b = 0, c = 0, d = 0;
  auto high = [&](uint16_t& v) {
    if (layout == 2) return r.U16(v);
    uint8_t byte = 0;
    if (!r.U8(byte)) return false;
    v = byte;
    return true;
  };
  if (!high(a) || !r.U16(b) || !high(c) || !r.U16(d) || !r.U16(rec.typeCode) || !r.U32(rec.id)) return false;
  rec.rawName.clear();
  // Data formats below 2 carry no name byte at all; reading one there would shift every following
  // record.
  if (dataFormat >= 2) {
    uint8_t n = 0;
    if (!r.U8(n)) return false;
    rec.rawName.resize(n);
    if (!r.Bytes(rec.rawName.data(), n)) return false;
  }
  // The tile's low half gives the upper bits of y, and the shift drops its high half. With tile
  // 0x80120034, a = 1 and b = 0x5678, y becomes 0x00355678.
  rec.y = ((tile | a) << 16) | b;
  // Unsigned subtraction of 0x80000000 wraps and so just flips the top bit.
  if (south) rec.y -= 0x80000000u;
  // The tile's high half gives the upper bits of x. With tile 0x80120034, c = 1 and d = 0x9ABC the
  // parts join to 0x80139ABC, and taking off 0x80000000 leaves 0x00139ABC.
  rec.x = ((static_cast<uint32_t>(c) << 16) | (tile & 0xFFFF0000u) | d) - 0x80000000u;
  return true;
}

CQVLSpatial::CQVLSpatial(QVLLocatorHost* host) : CQVLBase(host) {
  m_strBaseName = "SpLoc";
  // FindTile compares the header's index format with the same 6, so the two must change together.
  m_nIndexFileFormat = 6;
  m_nDataFileFormat = 3;
}

// Checks the folder for orphaned indexes before anything is added, then adds and opens one source
// per data file, and finally looks for overlapping magnifications. A failing file does not end the
// loop, so the files after it are still added.
void CQVLSpatial::AddSource(const char* folder, CString& error) {
  CString path = folder ? folder : "";
  QVLAppendIfMissing(path, '\\');
  // A null or empty folder means the current one.
  if (path.IsEmpty()) path = ".\\";
  std::vector<plat::FoundFile> found;
  plat::list_folder((path + "SpLoc*.dat").str(), found);  // the folder is listed directly
  // A source is made for each data file found; an index without its data file is a source that lost its
  // records, and answering "nothing found" for it would hide that.
  if (const auto [index, data] = IndexWithoutData(path, found); !index.empty()) {
    error = plat::format("The spatial index %s%s has no data file %s beside it: its records cannot be read.", path,
                         index, data)
                .c_str();
    return;
  }
  for (const plat::FoundFile& f : found) {
    const size_t dot = f.name.find('.');
    CQVLBase::AddSource(folder, error);
    // The base call has just appended the new source, so it is the last one.
    const int16_t i = static_cast<int16_t>(GetSourceCount() - 1);
    // Replaces the name with the one found on disk, cut at the first dot, so that paths built from
    // the source lead to this very file.
    m_sources.back()->fileName = f.name.substr(0, dot).c_str();
    EnsureSourceOpen(i, error);
    // The listing also returns folders whose name fits the pattern, so the attribute has to be
    // tested.
    if (error.IsEmpty() && (f.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      m_sources.back()->state = QVL_SOURCE_FAILED;
      error = plat::format("The spatial data file %s is a folder: its records cannot be read.",
                           SourcePath(i, "", ".dat"))
                  .c_str();
    } else if (error.IsEmpty() && IsSourceUsable(i) && f.size == 0 && EntryCount(i) > 0) {
      m_sources.back()->state = QVL_SOURCE_FAILED;
      error = plat::format("The spatial data file %s is empty, but its index %s lists %s: its records are missing.",
                           SourcePath(i, "", ".dat"), SourcePath(i, "", ".idx"),
                           ambrel::detail::counted(EntryCount(i), "tile", "tiles"))
                  .c_str();
    }
  }
  // Overlaps are looked for only when every source came through without an error.
  if (!error.IsEmpty()) return;
  // Tries each magnification from 0 to 31 on both layers. Ranges 0 to 8 and 8 to 16 on one layer
  // collide at 8, while 0 to 7 and 8 to 16 do not.
  for (int32_t layer = 0; layer <= 1; ++layer) {
    for (int32_t mag = 0; mag <= QVL_MAX_MAG; ++mag) {
      BOOL overlap = FALSE;
      FindSourceForMag(layer, mag, &overlap);
      if (overlap) {
        error = QVLLoadString(IDS_QVL_SPLOC_OVERLAP);
        return;
      }
    }
  }
}

// Both ends of a magnification range count as covered, and any nonzero layer is taken as 1. With a
// null overlap the first match wins. With a pointer the scan goes on, and a second match sets it
// to TRUE and answers -1, as if no source fitted.
int16_t CQVLSpatial::FindSourceForMag(int32_t layer, int32_t mag, BOOL* overlap) const {
  if (overlap) *overlap = FALSE;
  int16_t found = -1;
  for (int16_t i = 0; i < GetSourceCount(); ++i) {
    if (!IsSourceUsable(i)) continue;  // only sources whose header was read count
    const QVLIndexHeader& h = Source(i).header;
    if (h.layer != (layer ? 1 : 0) || mag < h.minMag || mag > h.maxMag) continue;
    if (!overlap) return i;
    if (found >= 0) {
      *overlap = TRUE;
      return -1;
    }
    found = i;
  }
  return found;
}

// Answers 0xFFFF when no source covers the magnification; with overlapping sources the first one
// decides.
uint16_t CQVLSpatial::GetTileLevelForMag(int32_t layer, int32_t mag) const {
  const int16_t i = FindSourceForMag(layer, mag, nullptr);
  return i < 0 ? 0xFFFF : Source(i).header.tileLevel;
}

// Takes both layers together. Without a usable source this gives 0 and GetMinUsefulSpatialMag
// gives 31, so a minimum above the maximum means there is no range.
int32_t CQVLSpatial::GetMaxUsefulSpatialMag() const {
  int32_t best = 0;
  for (int16_t i = 0; i < GetSourceCount(); ++i)
    if (IsSourceUsable(i)) best = std::max<int32_t>(best, Source(i).header.maxMag);
  return best;
}

int32_t CQVLSpatial::GetMinUsefulSpatialMag() const {
  int32_t best = QVL_MAX_MAG;
  for (int16_t i = 0; i < GetSourceCount(); ++i)
    if (IsSourceUsable(i)) best = std::min<int32_t>(best, Source(i).header.minMag);
  return best;
}

// The division drops a cut entry at the end: with a header of 50 bytes and entries of 10, files of
// 1050 and 1057 bytes both hold 100. An index that is not open counts as empty, so the searches
// built on this never reach ReadEntry.
int64_t CQVLSpatial::EntryCount(int16_t i) const {
  const QVLSource& s = Source(i);
  if (!s.index) return 0;
  const uint32_t length = s.indexLength;
  // The header guard keeps the header length inside the file and the entry size at 10 or more.
  return (length - s.header.headerLength) / s.header.entrySize;
}

// The caller keeps index below EntryCount, which also keeps the position within the 32-bit file
// length. Entries are stepped by the header's size but only their first ten bytes are read: index
// 3 with a 50-byte header and 12-byte entries starts at 86.
bool CQVLSpatial::ReadEntry(int16_t i, int64_t index, TileEntry& entry) {
  const QVLSource& s = Source(i);
  std::vector<uint8_t> bytes;
  CString error;
  const uint64_t at = s.header.headerLength + static_cast<uint64_t>(index) * s.header.entrySize;
  if (!ReadRange(i, *s.index, static_cast<uint32_t>(at), QVL_SPLOC_ENTRY_BYTES, bytes, error)) return false;
  QVLByteReader r(bytes.data(), bytes.size());
  return r.U32(entry.tileID) && r.U32(entry.offset) && r.U16(entry.count);
}

namespace {

// Tile indexes up to this many entries (ten bytes each in the file) are kept in memory.
constexpr int64_t kMaxKeptTileEntries = 4 * 1024 * 1024;

}  // namespace

// Returns a pointer into m_tileIndexes, so it must not be held over a later call, which may resize
// that vector or reload the entry.
const std::vector<CQVLSpatial::TileEntry>* CQVLSpatial::LoadedTileIndex(int16_t i) {
  const QVLSource& s = Source(i);
  if (!s.index) return nullptr;
  if (m_tileIndexes.size() < static_cast<size_t>(GetSourceCount())) m_tileIndexes.resize(GetSourceCount());
  TileIndex& kept = m_tileIndexes[static_cast<size_t>(i)];
  // The kept copy counts only while both the file object and its length are the same; a reopened
  // index with another length is read again.
  if (kept.file == s.index.get() && kept.length == s.indexLength) return &kept.entries;
  // Emptied before reading, so a failure below leaves a null file that matches nothing and the
  // next call tries again.
  kept = TileIndex{};
  const int64_t count = EntryCount(i);
  // The limit is 4,194,304 entries; a larger index is searched in the file instead.
  if (count <= 0 || count > kMaxKeptTileEntries) return nullptr;
  std::vector<uint8_t> bytes;
  CString error;
  // The size fits 32 bits, because EntryCount derived the count from the file length.
  const uint64_t size = static_cast<uint64_t>(count) * s.header.entrySize;
  // A short read is refused too, since the loop below steps through the buffer by count alone.
  if (!ReadRange(i, *s.index, s.header.headerLength, static_cast<uint32_t>(size), bytes, error) || bytes.size() != size)
    return nullptr;
  kept.entries.resize(static_cast<size_t>(count));
  for (int64_t k = 0; k < count; ++k) {
    QVLByteReader r(bytes.data() + k * s.header.entrySize, s.header.entrySize);
    TileEntry& e = kept.entries[static_cast<size_t>(k)];
    if (!r.U32(e.tileID) || !r.U32(e.offset) || !r.U16(e.count)) {
      kept = TileIndex{};
      return nullptr;
    }
  }
  // The identity is set only after every entry was decoded, so a half-filled index is never taken
  // for a kept one.
  kept.file = s.index.get();
  kept.length = s.indexLength;
  return &kept.entries;
}

// A binary search by tile ID, in memory when LoadedTileIndex can supply the entries, else in the
// file. offset and count are written only when the answer is TRUE.
BOOL CQVLSpatial::FindTile(int16_t i, uint32_t tileID, uint32_t& offset, uint32_t& count) {
  CString error;
  if (!OpenAllSources(error) || !IsSourceUsable(i) || Source(i).header.indexFormat != 6) return FALSE;
  // The entries are sorted as signed numbers, so the comparison must be signed: 0x80120034 is
  // negative and stands before 0x00000001. An unsigned comparison would turn to the wrong half.
  const int32_t key = static_cast<int32_t>(tileID);
  if (const std::vector<TileEntry>* entries = LoadedTileIndex(i)) {
    // The same search as over the file, on the entries read once.
    int64_t low = 0, high = static_cast<int64_t>(entries->size()) - 1;
    while (low <= high) {
      const int64_t mid = (low + high) / 2;
      const TileEntry& e = (*entries)[static_cast<size_t>(mid)];
      const int32_t at = static_cast<int32_t>(e.tileID);
      if (at == key) {
        offset = e.offset;
        count = e.count;
        return TRUE;
      }
      if (key > at)
        low = mid + 1;
      else
        high = mid - 1;
    }
    return FALSE;
  }
  // Each step reads one entry, so even an index just over the memory limit needs only about 23
  // reads. An empty index starts with high at -1 and skips the loop.
  int64_t low = 0, high = EntryCount(i) - 1;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    TileEntry e;
    if (!ReadEntry(i, mid, e)) return FALSE;
    const int32_t at = static_cast<int32_t>(e.tileID);
    if (at == key) {
      offset = e.offset;
      count = e.count;
      return TRUE;
    }
    if (key > at)
      low = mid + 1;
    else
      high = mid - 1;
  }
  return FALSE;
}

// Returns the number of results added, or the sum of counts with countOnly. Results added before a
// stop or an error stay in the array and in the number returned.
int32_t CQVLSpatial::SearchTiles(const CDWordArray& tiles, int32_t mag, int32_t tileLevel, int32_t layer,
                                 const QVLSpatialScan& scan, BOOL countOnly, CQVLResultArray& results,
                                 BOOL& stopped, CString& error) {
  stopped = FALSE;
  if (!OpenAllSources(error)) return 0;
  const int16_t i = FindSourceForMag(layer, mag, nullptr);
  if (i < 0) return 0;
  SetCurrentSource(i);
  // Tile IDs belong to one tile level, so a list cut at another level could not be matched with
  // this index.
  if (Source(i).header.tileLevel != tileLevel) return 0;
  int32_t recordSum = 0, added = 0;
  for (int k = 0; k < tiles.GetSize(); ++k) {
    if (m_pHost->bInterruptProgressSpatial()) {
      stopped = TRUE;
      break;
    }
    const uint32_t tile = tiles[k];
    QVLRect tileRect{}, sourceRect{};
    QVLGetTileRect(tile, tileLevel, layer ? TRUE : FALSE, tileRect);
    if (!GetSourceRect(sourceRect)) continue;
    // The comparisons are strict, so tiles that merely touch the source's edge are still searched.
    if (tileRect.left > sourceRect.right || tileRect.right < sourceRect.left || tileRect.top > sourceRect.bottom ||
        tileRect.bottom < sourceRect.top)
      continue;
    uint32_t offset = 0, count = 0;
    if (!FindTile(i, tile, offset, count)) continue;
    // The count comes from the index entry alone, so countOnly reads no records and includes those
    // that the filter or the rectangles would reject.
    recordSum += static_cast<int32_t>(count);
    if (countOnly) continue;
    added += ScanTile(i, offset, tile, count, scan, results, stopped, error);
    if (stopped || !error.IsEmpty()) break;
  }
  return countOnly ? recordSum : added;
}

// When the phrases cannot be expanded the raw bytes serve as the name, up to their first null
// character.
CString CQVLSpatial::RecordName(const std::string& raw) const {
  CString name;
  if (raw.empty() || !m_pHost->ExpandName(raw.data(), static_cast<int32_t>(raw.size()), QVL_PHRASES_SPATIAL, name))
    name = raw.c_str();
  Trim(name);
  return name;
}

// Adds the records of one tile that pass the filter, the rectangles and the route corridor.
// stopped is only ever set to TRUE here, so the caller must start it at FALSE.
int32_t CQVLSpatial::ScanTile(int16_t i, uint32_t offset, uint32_t tile, uint32_t count,
                              const QVLSpatialScan& scan, CQVLResultArray& results, BOOL& stopped, CString& error) {
  if (count == 0 || !OpenAllSources(error) || !IsSourceUsable(i)) return 0;
  const QVLSource& s = Source(i);
  const QVLIndexHeader& h = s.header;
  // The cap bounds the read below: 65535 records of 270 bytes are 17,694,450, which fits 32 bits.
  count = std::min(count, QVL_SPLOC_MAX_TILE_RECORDS);
  if (DataOffsetPastEnd(i, offset, "", plat::format("the entry of tile %lu", tile), error)) return 0;
  std::vector<uint8_t> bytes;
  // Records vary in length, so the read asks for the longest possible: 2700 bytes for ten records.
  if (!ReadRange(i, *s.data, offset, count * QVL_SPLOC_MAX_RECORD_BYTES, bytes, error)) return 0;
  // The lowest edge of all rectangles ends the scan early. Without rectangles it stays 0, and the
  // first record with a greater y ends the loop.
  uint32_t maxY = 0;
  for (int32_t k = 0; k < scan.rectCount; ++k) maxY = std::max(maxY, scan.rects[k].bottom);
  const bool hasRoute = scan.corridorKm > 0 && scan.route && scan.routeCount > 0;
  QVLByteReader reader(bytes.data(), bytes.size());
  int32_t added = 0;
  for (uint32_t n = 0; n < count; ++n) {
    if (n % QVL_INTERRUPT_EVERY_RECORDS == 0 && m_pHost->bInterruptProgressSpatial()) {
      stopped = TRUE;
      break;
    }
    QVLSpatialRecord rec;
    if (!QVLDecodeSpatialRecord(reader, h.recordLayout, h.dataFormat, tile, h.layer != 0, rec)) {
      // The data file ends inside the tile: the records read are kept, the rest are missing.
      if (m_cutNamed.size() < static_cast<size_t>(GetSourceCount())) m_cutNamed.resize(GetSourceCount());
      // Only the first cut tile of a source is noted, so repeated searches do not repeat the note.
      if (!m_cutNamed[static_cast<size_t>(i)]) {
        m_cutNamed[static_cast<size_t>(i)] = true;
        ambrel::detail::note_damage(
            SourcePath(i, "", ".dat"),
            plat::format("the file ends inside the records of tile %lu (offset %lu, record %lu of %lu): the tile "
                         "is read up to there, and its other records are missing",
                         tile, offset, n + 1, count));
      }
      break;
    }
    ++m_nDecodedRecords;
    if (rec.y > maxY) break;  // the records ascend in y
    const uint32_t fc = QVLMakeFC(0, 1, 1, 1, QVLExtractGroup(rec.typeCode), QVLExtractType(rec.typeCode),
                                  QVLExtractSubtype(rec.typeCode));
    // The type filter and rectangles come before the route distance, which has to be measured
    // against the whole line.
    if (scan.filter && !scan.filter->bPass(fc)) continue;
    const QVLPackedPoint point{rec.x, rec.y};
    if (!QVLPointInRects(point, scan.rects, scan.rectCount)) continue;
    double distance = 0.0;
    geoPoint nearest{0, 0};
    int32_t segment = -1;
    if (hasRoute) {
      distance = geoDistanceToLine(geoPoint{rec.x, rec.y}, scan.route, scan.routeCount, &nearest, &segment);
      // Written as a negated "at most", so a distance that is not a number is rejected as well.
      if (!(distance <= scan.corridorKm)) continue;
    }
    // Without avoidDuplicates the position stays at the end, so results keep the scan order and an
    // ID may occur more than once.
    int32_t position = static_cast<int32_t>(results.GetSize());
    if (scan.avoidDuplicates && FindResultByID(rec.id, results, position)) continue;
    auto* result = new CQVLResult;
    result->m_nID = rec.id;
    result->m_nTypeCode = rec.typeCode;
    // A point has no extent, so both corners of the result are the same.
    result->m_nLat1 = result->m_nLat2 = rec.y;
    result->m_nLon1 = result->m_nLon2 = rec.x;
    result->m_nMinMag = h.minMag;
    result->m_nMaxMag = h.maxMag;
    if (hasRoute) {
      result->m_dRouteDistance = distance;
      result->m_nRouteSegment = segment;
      result->m_nRouteX = nearest.x;
      result->m_nRouteY = nearest.y;
    }
    result->m_strName = RecordName(rec.rawName);
    // The prefix is added only when the name does not contain "Exit" yet: "12B" becomes "Exit
    // 12B", and "Exit 4" stays.
    if (scan.exitNames && (fc >> 10) == kExitGroupFC &&
        (QVLExtractType(rec.typeCode) || QVLExtractSubtype(rec.typeCode)) && result->m_strName.Find("Exit") < 0)
      result->m_strName = "Exit " + result->m_strName;
    if (m_pHost->bNewFCSystem()) ConvertElevationName(*result);
    results.InsertAt(position, result);
    ++added;
  }
  return added;
}

// An offset equal to the length is already past the end: in a file of 1000 bytes the last valid
// one is 999. A data file that is not open has length 0, so every offset fails.
bool CQVLSpatial::DataOffsetPastEnd(int16_t i, uint32_t offset, const char* suffix, const std::string& entry,
                                    CString& error) {
  const QVLSource& s = Source(i);
  const uint32_t length = s.data ? FileLength(*s.data) : 0;
  if (offset < length) return false;
  m_sources[static_cast<size_t>(i)]->state = QVL_SOURCE_FAILED;
  error = plat::format("The spatial index %s is damaged or belongs to other data: %s gives the data offset %lu, "
                       "past the end of %s (%s).",
                       SourcePath(i, suffix, ".idx"), entry, offset, SourcePath(i, "", ".dat"),
                       ambrel::detail::counted(length, "byte", "bytes"))
              .c_str();
  return true;
}

// Relies on data offsets ascending along the index. With offsets 0, 500 and 900, offset 620 first
// accepts 500, then rejects 900, and so answers the second tile. An offset before the first entry
// gives FALSE. tileID may hold a passing candidate after a failed read, so use it only on TRUE.
BOOL CQVLSpatial::FindTileForOffset(uint32_t offset, uint32_t& tileID, CString& error) {
  if (!OpenAllSources(error)) return FALSE;
  const int16_t i = GetCurrentSource();
  if (!IsSourceUsable(i)) return FALSE;
  // The last entry whose data offset is at or below the record's.
  int64_t low = 0, high = EntryCount(i) - 1;
  bool found = false;
  while (low <= high) {
    const int64_t mid = (low + high) / 2;
    TileEntry e;
    if (!ReadEntry(i, mid, e)) return FALSE;
    if (e.offset <= offset) {
      tileID = e.tileID;
      found = true;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return found ? TRUE : FALSE;
}

// Needs the tile from FindTileForOffset to complete the coordinates. Unlike ScanTile it leaves the
// name without an "Exit " prefix or elevation conversion.
BOOL CQVLSpatial::FillResultFromRecord(CQVLResult& result, uint32_t offset, uint32_t tile, uint32_t id,
                                       CString& error) {
  const int16_t i = GetCurrentSource();
  if (!IsSourceUsable(i)) return FALSE;
  const QVLSource& s = Source(i);
  // The offset came from the ID index, hence the suffix in the error.
  if (DataOffsetPastEnd(i, offset, "ID", plat::format("the entry of record %lu", id), error)) return FALSE;
  std::vector<uint8_t> bytes;
  if (!ReadRange(i, *s.data, offset, QVL_SPLOC_MAX_RECORD_BYTES, bytes, error)) return FALSE;
  QVLByteReader reader(bytes.data(), bytes.size());
  QVLSpatialRecord rec;
  if (!QVLDecodeSpatialRecord(reader, s.header.recordLayout, s.header.dataFormat, tile, s.header.layer != 0, rec))
    return FALSE;
  ++m_nDecodedRecords;
  // An offset that leads to another record shows up as a different ID; result has not been touched
  // by then.
  if (rec.id != id) return FALSE;
  result.m_strName = RecordName(rec.rawName);
  result.m_nID = rec.id;
  result.m_nLat1 = result.m_nLat2 = rec.y;
  result.m_nLon1 = result.m_nLon2 = rec.x;
  result.m_nTypeCode = rec.typeCode;
  result.m_nMinMag = s.header.minMag;
  result.m_nMaxMag = s.header.maxMag;
  return TRUE;
}

// The second and third steps work on the current source, so nothing may change it between these
// calls.
BOOL CQVLSpatial::FindRecordByID(uint32_t id, CQVLResult& result, CString& error) {
  uint32_t offset = 0, tile = 0;
  if (!FindInAnySource(id, offset, error)) return FALSE;
  if (!FindTileForOffset(offset, tile, error)) return FALSE;
  return FillResultFromRecord(result, offset, tile, id, error);
}
