// CQVLSpatial: point records cut into map tiles, one source per "SpLoc*.dat" of a folder, each covering a
// magnification range of one layer (layer 0 north of the equator, layer 1 south).
//
// "SpLoc<n>.idx": the header, then entries of the header's entry size sorted by tile ID as signed 32-bit
// numbers: tile ID (4), data offset (4), record count (2). "SpLoc<n>.dat": the records of each tile in
// ascending packed y: high part of y (2 bytes in record layout 2, else 1), low 16 bits of y, the same for
// x, type code (2), ID (4), name length (1) and the phrase-coded name.
#pragma once

#include <string>
#include <vector>

#include "le_bytes.h"
#include "locator_base.h"

#include <ambrel/qvl_filter.h>
#include <sarnex/sarnex.h>

inline constexpr uint32_t QVL_SPLOC_ENTRY_BYTES = 10;
inline constexpr uint32_t QVL_SPLOC_MAX_TILE_RECORDS = 65535;
inline constexpr uint32_t QVL_SPLOC_MAX_RECORD_BYTES = 2 + 2 + 2 + 2 + 2 + 4 + 1 + 255;
inline constexpr int32_t QVL_MIN_TILE_LEVEL = 1;
inline constexpr int32_t QVL_MAX_TILE_LEVEL = 16;
inline constexpr int32_t QVL_INTERRUPT_EVERY_RECORDS = 200;
inline constexpr int32_t QVL_MAX_MAG = 31;

struct QVLSpatialRecord {
  uint32_t x = 0;
  uint32_t y = 0;
  uint16_t typeCode = 0;
  uint32_t id = 0;
  std::string rawName;  // phrase-coded
};

// Decodes one record; false when its bytes end inside it.
bool QVLDecodeSpatialRecord(QVLByteReader& reader, uint8_t recordLayout, uint16_t dataFormat, uint32_t tileID,
                            bool southLayer, QVLSpatialRecord& record);

// What one tile scan tests and where its results go.
struct QVLSpatialScan {
  const QVLRect* rects = nullptr;
  int32_t rectCount = 0;
  const CQVLTypeFilter* filter = nullptr;  // null passes everything
  const geoPoint* route = nullptr;
  int32_t routeCount = 0;
  double corridorKm = 0.0;
  BOOL avoidDuplicates = FALSE;
  BOOL exitNames = FALSE;
};

class CQVLSpatial : public CQVLBase {
 public:
  explicit CQVLSpatial(QVLLocatorHost* host);

  // Adds a source for every "SpLoc*.dat" of the folder (in the platform's sorted order); error: 4410 when
  // two sources of one layer cover a magnification (the sources stay added).
  void AddSource(const char* folder, CString& error) override;
  CString GetPhraseFileName() const override { return "SpWords.tab"; }
  int32_t GetPhraseTimestamp() const override { return m_pHost->GetSpatialTimestamp(); }

  int16_t FindSourceForMag(int32_t layer, int32_t mag, BOOL* overlap) const;
  uint16_t GetTileLevelForMag(int32_t layer, int32_t mag) const;
  int32_t GetMaxUsefulSpatialMag() const;
  int32_t GetMinUsefulSpatialMag() const;

  // The results of the listed tiles (or, countOnly, the sum of their record counts).
  int32_t SearchTiles(const CDWordArray& tiles, int32_t mag, int32_t tileLevel, int32_t layer,
                      const QVLSpatialScan& scan, BOOL countOnly, CQVLResultArray& results, BOOL& stopped,
                      CString& error);
  BOOL FindTile(int16_t source, uint32_t tileID, uint32_t& offset, uint32_t& count);
  int32_t ScanTile(int16_t source, uint32_t offset, uint32_t tileID, uint32_t count, const QVLSpatialScan& scan,
                   CQVLResultArray& results, BOOL& stopped, CString& error);
  // The tile of the current source whose records hold the offset.
  BOOL FindTileForOffset(uint32_t offset, uint32_t& tileID, CString& error);
  // Reads the record at the offset of the current source into the result when its ID is `id`.
  BOOL FillResultFromRecord(CQVLResult& result, uint32_t offset, uint32_t tileID, uint32_t id, CString& error);
  // The ID index, the tile and the record together.
  BOOL FindRecordByID(uint32_t id, CQVLResult& result, CString& error);

  // Records decoded since construction (tests watch the early stop).
  uint64_t m_nDecodedRecords = 0;

 protected:
  uint32_t MinEntrySize() const override { return QVL_SPLOC_ENTRY_BYTES; }

 private:
  struct TileEntry {
    uint32_t tileID = 0;
    uint32_t offset = 0;
    uint16_t count = 0;
  };
  // The tile index of a source read whole, made on first use and kept while the source's index file stays
  // the one it was read from; null when it cannot be read or is too large to keep (the search then reads
  // entries from the file).
  struct TileIndex {
    const CFile* file = nullptr;
    uint32_t length = 0;
    std::vector<TileEntry> entries;
  };
  const std::vector<TileEntry>* LoadedTileIndex(int16_t source);
  // True, with the error naming the index (suffix "" or "ID"), the entry (`entry`) and the data file, when
  // a data offset is at or past the end of the source's data file: a search that read on would answer
  // "nothing found" for records that are missing. The source fails.
  bool DataOffsetPastEnd(int16_t source, uint32_t offset, const char* suffix, const std::string& entry,
                         CString& error);
  int64_t EntryCount(int16_t source) const;
  bool ReadEntry(int16_t source, int64_t index, TileEntry& entry);
  std::vector<TileIndex> m_tileIndexes;
  std::vector<bool> m_cutNamed;  // per source: a tile cut by the end of the data file was named
  CString RecordName(const std::string& raw) const;
};
