// CQVLPlace: place names in alphabetical blocks. "Place.idx" holds the header and one entry per block
// (first name, data offset, first and last record number, country and state of the first record);
// "Place.dat" the front-compressed records; "PlaceID.idx" maps an ID to the one-based block number.
//
// Three decoded blocks are cached (least recently used goes first); the current position (block, record)
// lets the place query step through the alphabetical list.
#pragma once

#include "le_bytes.h"
#include "locator_base.h"

#include <ambrel/qvl_filter.h>

#include <array>
#include <set>

inline constexpr uint32_t QVL_PLACE_NAME_BUFFER = 513;
inline constexpr uint32_t QVL_PLACE_MAX_STATE_WIDTH = 4;
inline constexpr uint32_t QVL_PLACE_SLOT_RECORDS = 1100;     // records pre-sized in a cache slot
inline constexpr uint32_t QVL_PLACE_MIN_BLOCK_ENTRY = 19;    // bytes of the smallest block table entry
inline constexpr uint32_t QVL_PLACE_MIN_RECORD_BYTES = 18;   // ID, k, m, state, flags, type, first corner
inline constexpr uint32_t QVL_PLACE_MAX_RECORD_BYTES = 4 + 1 + 1 + 255 + 2 + 4 + 1 + 2 + 2 + 2 + 8 + 8;
inline constexpr int32_t QVL_PLACE_CACHE_SLOTS = 3;

struct QVLPlaceBlock {
  CString firstName;
  uint32_t entryOffset = 0;
  uint32_t dataOffset = 0;
  uint32_t firstRecord = 0;
  CString state;
  CString country;
  uint32_t lastRecord = 0;
  uint32_t fourth = 0;
  int16_t source = 0;
  int32_t index = 0;  // in the source's block list
  mutable bool shortenedSaid = false;  // a shortened read of the block was said on the diagnostics stream
  // last - first + 1 as the file says; 0 when negative (a 64-bit count: four billion fits).
  uint64_t DeclaredRecords() const {
    return lastRecord >= firstRecord ? uint64_t{lastRecord} - firstRecord + 1 : 0;
  }
};

// Decodes one record against the previous raw (phrase-coded) name of its block; false when it is cut or
// its shared-prefix count exceeds the previous name.
bool QVLDecodePlaceRecord(QVLByteReader& reader, const CString& fixedCountry, uint32_t stateWidth,
                          std::string& previousRaw, QVLPlaceRecord& record);

class CQVLPlace : public CQVLBase {
 public:
  explicit CQVLPlace(QVLLocatorHost* host);

  void AddSource(const char* folder, CString& error) override;
  void CloseAll() override;
  int32_t OnSourceOpened(int16_t source, CString& error) override;
  CString GetPhraseFileName() const override { return "PlWords.tab"; }
  int32_t GetPhraseTimestamp() const override { return m_pHost->GetPlacesTimestamp(); }

  BOOL LoadBlock(const QVLPlaceBlock* block, CString& error);
  int32_t FindInBlock(const QVLPlaceBlock* block, const char* name, const char* state, const char* country,
                      BOOL positionAtEnd, BOOL& found, CString& error);
  BOOL RecordMatchesRegion(const QVLPlaceRecord& record, const CString& country, const CString& state) const;
  BOOL RegionListExcludes(const CString& country, const CString& state, BOOL queryFlag) const;
  const QVLPlaceBlock* FindBlock(int16_t source, const char* name, int32_t& index) const;
  BOOL ShiftCurrent(int32_t delta, CString& error);
  BOOL SetCurrentPosition(CString& error, const QVLPlaceBlock* block, int32_t record, BOOL clamp, BOOL relative,
                          BOOL forward);
  // The place-scan position form: (block index in the current source's list, record).
  BOOL SetCurrentPosition(CString& error, int32_t blockIndex, int32_t record);
  int32_t FindPlacename(const char* name, const char* state, const char* country, const char* forwardLimit,
                        const CQVLTypeFilter* filter, CQVLResult& result, BOOL& unambiguous, CString& error);
  BOOL GetCurrentResult(CQVLResult& result) const;
  BOOL GetCurrentRecord(QVLPlaceRecord& record) const;
  // results has one slot per listed ID (null = still empty); found IDs get a new result. A block index
  // past the list finds nothing, said once a source (an ID index entry names it).
  BOOL FindIDsInBlock(int32_t blockIndex, const CDWordArray& ids, CQVLResultArray& results, CString& error);
  // The ID index, then the block's records.
  BOOL FindRecordByID(uint32_t id, CQVLResult& result, CString& error);
  BOOL TestPlaceTable(CString& error);
  int32_t GetPlacenameBlockCount() const;
  BOOL GetPlacenameBlockInfo(int32_t index, CString& firstName, CString& state, CString& country) const;
  // The current block's index, -1 when none.
  int32_t GetCurrentBlockIndex() const { return m_pCurrentBlock ? m_pCurrentBlock->index : -1; }
  int32_t GetCurrentRecordIndex() const { return m_nCurrentRecord; }
  const CString& GetLowStop() const { return m_strLowStop; }
  const CString& GetHighStop() const { return m_strHighStop; }
  void DeriveStopChars();

  CStringArray& RegionList() { return m_regionList; }
  BOOL m_bCanShiftForward = FALSE;
  BOOL m_bCanShiftBackward = FALSE;
  // Blocks decoded from the data file since construction (tests see what the cache saves).
  uint64_t m_nDecodedBlocks = 0;

 private:
  struct Slot {
    const QVLPlaceBlock* block = nullptr;
    std::vector<QVLPlaceRecord> records;
    bool complete = true;  // every record the block declares was decoded
  };
  // Decodes a block's records; complete tells whether all it declares were there.
  bool DecodeBlock(const QVLPlaceBlock& block, std::vector<QVLPlaceRecord>& records, bool& complete,
                   CString& error);
  const std::vector<QVLPlaceRecord>& CurrentRecords() const;
  const QVLPlaceRecord* CurrentRecord() const;
  int32_t CurrentCount() const;
  void MoveTo(int32_t record);
  bool Qualifies(const QVLPlaceRecord& record, const CQVLTypeFilter* filter, const CString& country,
                 const CString& state) const;
  bool PastLimit(const QVLPlaceRecord* record, const char* limit) const;
  void FillResult(const QVLPlaceRecord& record, CQVLResult& result) const;
  bool AskToStop(CQVLResult& result);
  void Touch(int32_t slot);

  std::vector<std::vector<QVLPlaceBlock>> m_blocks;  // per source
  std::set<int16_t> m_blockPastListSaid;  // sources whose ID index named a block past the list, said
  std::array<Slot, QVL_PLACE_CACHE_SLOTS> m_slots;
  std::array<int32_t, QVL_PLACE_CACHE_SLOTS> m_useOrder{-1, -1, -1};
  const QVLPlaceBlock* m_pCurrentBlock = nullptr;
  int32_t m_nCurrentRecord = -1;
  CString m_strLowStop;
  CString m_strHighStop;
  bool m_bLowStopSet = false;
  bool m_bHighStopSet = false;
  CStringArray m_regionList;
};
