// CQVLPlace: block table, block cache, positions and shifting, the name search, region lists, stop
// characters and ID lookups.
#include "locator_place.h"

#include "damage_note.h"

#include <ambrel/qvl_exception.h>
#include <plat/text/ansi.h>

#include <algorithm>
#include <cstring>

namespace {

// The bytes up to the first NUL, at most n.
CString FixedText(const char* bytes, size_t n) {
  // A field that fills its whole width has no NUL, so the length is bounded by n: a 3-byte field
  // "NY" and NUL gives "NY", while "ABC" gives all three bytes.
  const void* nul = std::memchr(bytes, 0, n);
  return CString(bytes, static_cast<int>(nul ? static_cast<const char*>(nul) - bytes : n));
}

// Block search, search within a block and the limit test share this case-blind, locale-dependent
// order. They must keep using the same one, or a name could be sought in a block that does not
// hold it.
int Coll(const char* a, const char* b) { return _mbsicoll(a, b); }

bool BeginsWith(const char* text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return _mbsnicoll(text, prefix, n) == 0;
}

}  // namespace

// A name is stored as k bytes shared with the record before and m bytes of its own: after
// "Springdale", k = 6 and "field" give "Springfield". Records must therefore be decoded in order
// with the same previousRaw, empty at a block's start. On false rec may be partly filled, while
// previousRaw is unchanged.
bool QVLDecodePlaceRecord(QVLByteReader& r, const CString& fixedCountry, uint32_t stateWidth,
                          std::string& previousRaw, QVLPlaceRecord& rec) {
  uint8_t k = 0, m = 0;
  if (!r.U32(rec.m_nID) || !r.U8(k) || !r.U8(m)) return false;
  // Without this test the resize below would fill the gap between the shorter previous name and k
  // with zero bytes.
  if (k > previousRaw.size()) return false;
  std::string raw = previousRaw.substr(0, k);
  raw.resize(k + m);
  if (!r.Bytes(raw.data() + k, m)) return false;
  char country[2] = {0, 0};
  if (fixedCountry.IsEmpty() && !r.Bytes(country, 2)) return false;
  char state[QVL_PLACE_MAX_STATE_WIDTH] = {};
  // stateWidth must not exceed the size of this array. OnSourceOpened keeps to that by building no
  // blocks for a source with a greater width.
  if (!r.Bytes(state, stateWidth)) return false;
  // Bit 0 is the top bit of the ZIP, bit 1 says that its low 16 bits follow, bit 2 that a FIPS
  // code follows, and bits 3 and 4 choose how the second corner is stored.
  uint8_t flags = 0;
  uint16_t zipLow = 0;
  if (!r.U8(flags)) return false;
  if ((flags & 2) && !r.U16(zipLow)) return false;
  if ((flags & 4) && !r.U16(rec.m_nFIPS)) return false;
  if (!(flags & 4)) rec.m_nFIPS = 0;
  if (!r.U16(rec.m_nTypeCode) || !r.U32(rec.m_nLat1) || !r.U32(rec.m_nLon1)) return false;
  // The second corner is the first one again (0), signed 8-bit steps from it (1), signed 16-bit
  // steps (2), or two full coordinates (3).
  switch ((flags >> 3) & 3) {
    case 0:
      rec.m_nLat2 = rec.m_nLat1;
      rec.m_nLon2 = rec.m_nLon1;
      break;
    case 1: {
      uint8_t dy = 0, dx = 0;
      if (!r.U8(dy) || !r.U8(dx)) return false;
      // The cast through int8_t extends the sign, and the unsigned sum then wraps as wanted: a
      // byte 0xFE is -2 and turns 1000 into 998.
      rec.m_nLat2 = rec.m_nLat1 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(dy)));
      rec.m_nLon2 = rec.m_nLon1 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(dx)));
      break;
    }
    case 2: {
      uint16_t dy = 0, dx = 0;
      if (!r.U16(dy) || !r.U16(dx)) return false;
      rec.m_nLat2 = rec.m_nLat1 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(dy)));
      rec.m_nLon2 = rec.m_nLon1 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(dx)));
      break;
    }
    default:
      if (!r.U32(rec.m_nLat2) || !r.U32(rec.m_nLon2)) return false;
      break;
  }
  // A ZIP of up to 99999 needs 17 bits. 90210 is 65536 + 24674, so bit 0 is set and the stored
  // word is 24674. Without bit 1 the ZIP is 0 and bit 0 is ignored.
  rec.m_nZIP = (flags & 2) ? ((static_cast<uint32_t>(flags & 1) << 16) | zipLow) : 0;
  rec.m_strCountry = fixedCountry.IsEmpty() ? FixedText(country, 2) : fixedCountry;
  rec.m_strState = FixedText(state, stateWidth);
  rec.m_strName = FixedText(raw.data(), raw.size());
  // Kept as the coded bytes, not as the shown name, because the next record's shared length counts
  // coded bytes.
  previousRaw = std::move(raw);
  return true;
}

// The ID index of this locator gives block numbers counted from one, so FindInSource is told to
// decrement them to positions in the block list.
CQVLPlace::CQVLPlace(QVLLocatorHost* host) : CQVLBase(host) {
  m_strBaseName = "Place";
  m_nIndexFileFormat = 3;
  m_nDataFileFormat = 3;
  m_bIDIndexOneBased = TRUE;
  for (Slot& s : m_slots) s.records.reserve(QVL_PLACE_SLOT_RECORDS);
}

// The empty block list is added first, so that m_blocks and the sources keep the same numbering
// when OnSourceOpened fills the list. The stop characters come last because they are taken from
// the header just read.
void CQVLPlace::AddSource(const char* folder, CString& error) {
  m_blocks.emplace_back();
  CQVLBase::AddSource(folder, error);
  EnsureSourceOpen(static_cast<int16_t>(GetSourceCount() - 1), error);
  DeriveStopChars();
}

// Slots and m_pCurrentBlock point into m_blocks, so they must be reset together with it.
// Afterwards -1 in the use order stands for a place that no slot has taken.
void CQVLPlace::CloseAll() {
  CQVLBase::CloseAll();
  m_blocks.clear();
  m_blockPastListSaid.clear();
  for (Slot& s : m_slots) {
    s.block = nullptr;
    s.records.clear();
    s.complete = true;
  }
  m_useOrder = {-1, -1, -1};
  m_pCurrentBlock = nullptr;
  m_nCurrentRecord = -1;
}

// Reads the whole table into memory, since its entries vary in length and cannot be reached by
// number in the file. An entry is a length byte and the name, data offset, first record, country
// unless the header fixes one, state, last record and one more number.
int32_t CQVLPlace::OnSourceOpened(int16_t i, CString& error) {
  if (static_cast<size_t>(i) >= m_blocks.size()) m_blocks.resize(static_cast<size_t>(i) + 1);
  std::vector<QVLPlaceBlock>& blocks = m_blocks[static_cast<size_t>(i)];
  // A filled list is not built again: the cache slots and the current block hold pointers to its
  // elements.
  if (!blocks.empty()) return static_cast<int32_t>(blocks.size());
  const QVLSource& s = Source(i);
  const QVLIndexHeader& h = s.header;
  if (h.stateWidth < 1 || h.stateWidth > QVL_PLACE_MAX_STATE_WIDTH) return 0;  // a width that ends the table
  std::vector<uint8_t> bytes;
  const uint32_t length = FileLength(*s.index);
  if (!ReadRange(i, *s.index, h.headerLength, length - h.headerLength, bytes, error)) return 0;
  // Never more entries than the bytes can hold, whatever the header's block count says.
  blocks.reserve(std::min<size_t>(h.blockCount, bytes.size() / QVL_PLACE_MIN_BLOCK_ENTRY));
  QVLByteReader r(bytes.data(), bytes.size());
  for (;;) {
    QVLPlaceBlock b;
    b.entryOffset = static_cast<uint32_t>(h.headerLength + r.Position());
    uint8_t n = 0;
    // A zero length byte ends the table. An entry cut off in the middle also ends the loop and is
    // dropped, while the blocks before it stay.
    if (!r.U8(n) || n == 0) break;
    std::string name(n, '\0');
    char country[2] = {0, 0};
    char state[QVL_PLACE_MAX_STATE_WIDTH] = {};
    if (!r.Bytes(name.data(), n) || !r.U32(b.dataOffset) || !r.U32(b.firstRecord)) break;
    if (h.fixedCountry.IsEmpty() && !r.Bytes(country, 2)) break;
    if (!r.Bytes(state, h.stateWidth) || !r.U32(b.lastRecord) || !r.U32(b.fourth)) break;
    b.firstName = FixedText(name.data(), name.size());
    b.country = h.fixedCountry.IsEmpty() ? FixedText(country, 2) : h.fixedCountry;
    b.state = FixedText(state, h.stateWidth);
    b.source = i;
    // Must equal the block's place in the list: ShiftCurrent finds the neighbour through it, and
    // DecodeBlock the next block's offset.
    b.index = static_cast<int32_t>(blocks.size());
    blocks.push_back(b);
  }
  // The block table stays as read; a table that ends before the header's count of blocks is a file cut or
  // damaged, whose later names no search finds: that is said.
  if (blocks.size() < h.blockCount)
    ambrel::detail::note_damage(SourcePath(i, "", ".idx"),
                                "the place index holds " + std::to_string(blocks.size()) + " of the " +
                                    std::to_string(h.blockCount) +
                                    " name blocks its header gives: the file is cut or damaged");
  return static_cast<int32_t>(blocks.size());
}

// There are three outcomes: false when the block cannot be used at all, true with complete set,
// and true with complete false when decoding stopped early and the records before that point are
// kept.
bool CQVLPlace::DecodeBlock(const QVLPlaceBlock& block, std::vector<QVLPlaceRecord>& records, bool& complete,
                            CString& error) {
  records.clear();
  complete = false;
  const int16_t i = block.source;
  if (!IsSourceUsable(i) || !OpenFiles(i, error, FALSE)) return false;
  const QVLSource& s = Source(i);
  const uint64_t declared = block.DeclaredRecords();
  std::vector<uint8_t> bytes;
  // ReadRange takes a 32-bit count, so the product is formed in 64 bits and capped.
  uint64_t most = std::min<uint64_t>(declared * QVL_PLACE_MAX_RECORD_BYTES, 0xFFFFFFFFu);
  // A block's records end where the next block's begin when the data runs in block order (as written):
  // reading up to there instead of the most its count allows keeps a block's read to its own bytes.
  const std::vector<QVLPlaceBlock>& list = m_blocks[static_cast<size_t>(i)];
  // With this block at offset 1000 and the next at 1800, at most 800 bytes are read. The address
  // test makes sure that the block really is the list's element, and a next offset that is not
  // higher leaves the first bound in force.
  const size_t next = static_cast<size_t>(block.index) + 1;
  if (block.index >= 0 && next < list.size() && &list[next - 1] == &block && list[next].dataOffset > block.dataOffset)
    most = std::min<uint64_t>(most, list[next].dataOffset - block.dataOffset);
  if (!ReadRange(i, *s.data, block.dataOffset, static_cast<uint32_t>(most), bytes, error)) return false;
  if (bytes.empty() && declared > 0) {
    // The block's records begin at or past the end of the data: the file was cut or emptied, and every
    // name of the block would answer "no match". That is refused, naming the file and the block.
    error = CString(("For file " + std::string(SourcePath(i, "", ".dat").str()) + " name block " +
                     std::to_string(block.index) + " (\"" + std::string(block.firstName.str()) + "\" on) begins at offset " +
                     std::to_string(block.dataOffset) + ", at or past the end of the file (" +
                     std::to_string(FileLength(*s.data)) + " bytes): the file is cut or damaged.")
                        .substr(0, QVL_ERROR_TEXT_CHARS)
                        .c_str());
    return false;
  }
  ++m_nDecodedBlocks;
  // Bounded by what the bytes can hold, so a wrong record count in the index cannot claim memory
  // out of proportion to the data.
  records.reserve(static_cast<size_t>(std::min<uint64_t>(declared, bytes.size() / QVL_PLACE_MIN_RECORD_BYTES)));
  QVLByteReader r(bytes.data(), bytes.size());
  // Starts empty for each block, which lets a block be decoded without the one before it.
  std::string previous;
  for (uint64_t n = 0; n < declared; ++n) {
    QVLPlaceRecord rec;
    const size_t at = r.Position();
    if (!QVLDecodePlaceRecord(r, s.header.fixedCountry, s.header.stateWidth, previous, rec)) {
      // The block ends early (a cut file or a record that cannot be decoded): its later names are not
      // found. The records read stay; the shortening is said once.
      if (!block.shortenedSaid) {
        block.shortenedSaid = true;
        ambrel::detail::note_damage(
            SourcePath(i, "", ".dat"),
            "name block " + std::to_string(block.index) + " holds only " + std::to_string(n) + " of the " +
                std::to_string(declared) + " records its index entry gives (record " + std::to_string(n) +
                " at offset " + std::to_string(uint64_t{block.dataOffset} + at) +
                " cannot be read): the file is cut or damaged, and the block's later names are not found");
      }
      return true;
    }
    CString expanded;
    // The decoder has just put this record's coded bytes into previous. The expansion goes to the
    // record alone, so the next record still builds on the coded form.
    const std::string& raw = previous;
    if (!raw.empty() && m_pHost->ExpandName(raw.data(), static_cast<int32_t>(raw.size()), QVL_PHRASES_PLACES, expanded))
      rec.m_strName = expanded;
    records.push_back(std::move(rec));
  }
  complete = true;
  return true;
}

// Keeps the slots ordered from latest to least recently used: touching 1 in {2, 0, 1} gives {1, 2,
// 0}. A slot not yet listed takes over the last place, so {-1, -1, -1} becomes {0, -1, -1}.
void CQVLPlace::Touch(int32_t slot) {
  auto it = std::find(m_useOrder.begin(), m_useOrder.end(), slot);
  if (it == m_useOrder.end()) it = m_useOrder.end() - 1;
  std::rotate(m_useOrder.begin(), it, it + 1);
  m_useOrder[0] = slot;
}

// After TRUE the block is in a slot and current. A newly chosen block has no current record, while
// asking for the block that is already current keeps its record. Loading may overwrite another
// slot, which ends pointers and references to that slot's records.
BOOL CQVLPlace::LoadBlock(const QVLPlaceBlock* block, CString& error) {
  if (!block) return FALSE;
  if (block == m_pCurrentBlock) return TRUE;
  for (int32_t k = 0; k < QVL_PLACE_CACHE_SLOTS; ++k) {
    if (m_slots[k].block == block) {
      m_pCurrentBlock = block;
      m_nCurrentRecord = -1;
      Touch(k);
      return TRUE;
    }
  }
  int32_t slot = -1;
  for (int32_t k = 0; k < QVL_PLACE_CACHE_SLOTS && slot < 0; ++k)
    if (!m_slots[k].block) slot = k;
  // With no free slot the least recently used one is taken.
  if (slot < 0) slot = m_useOrder[QVL_PLACE_CACHE_SLOTS - 1];
  Slot& s = m_slots[slot];
  // The current block must be in a slot, or CurrentRecords throws, so the position is dropped
  // before its slot is reused.
  if (s.block && s.block == m_pCurrentBlock) {
    m_pCurrentBlock = nullptr;
    m_nCurrentRecord = -1;
  }
  // Cleared before decoding, so that a failure cannot leave the old block's address beside other
  // records.
  s.block = nullptr;
  if (!DecodeBlock(*block, s.records, s.complete, error)) {
    s.records.clear();
    if (m_pCurrentBlock && std::none_of(m_slots.begin(), m_slots.end(),
                                        [&](const Slot& x) { return x.block == m_pCurrentBlock; })) {
      m_pCurrentBlock = nullptr;
      m_nCurrentRecord = -1;
    }
    return FALSE;
  }
  s.block = block;
  m_pCurrentBlock = block;
  m_nCurrentRecord = -1;
  Touch(slot);
  return TRUE;
}

// Throws when no slot holds the current block, also when there is none, so callers test
// m_pCurrentBlock first. The reference lasts until the slot is loaded anew.
const std::vector<QVLPlaceRecord>& CQVLPlace::CurrentRecords() const {
  for (const Slot& s : m_slots)
    if (s.block && s.block == m_pCurrentBlock) return s.records;
  throw new CQVLException(IDS_QVL_BAD_CACHE);
}

int32_t CQVLPlace::CurrentCount() const {
  return m_pCurrentBlock ? static_cast<int32_t>(CurrentRecords().size()) : 0;
}

const QVLPlaceRecord* CQVLPlace::CurrentRecord() const {
  if (!m_pCurrentBlock || m_nCurrentRecord < 0) return nullptr;
  const std::vector<QVLPlaceRecord>& records = CurrentRecords();
  return static_cast<size_t>(m_nCurrentRecord) < records.size() ? &records[static_cast<size_t>(m_nCurrentRecord)]
                                                                  : nullptr;
}

// A record of -1 keeps the block loaded but makes no record current: CurrentRecord then answers
// null and ShiftCurrent refuses to move.
void CQVLPlace::MoveTo(int32_t record) {
  m_nCurrentRecord = record;
  m_bCanShiftForward = m_bCanShiftBackward = FALSE;
}

// Answers the first record whose name, country and state are each not below the given ones, with
// an empty country or state not tested. That is a starting point, not a match; exact tests come
// later in Qualifies. With positionAtEnd, a key past all 40 records of a block gives 39 with found
// FALSE, and -1 remains for an empty block.
int32_t CQVLPlace::FindInBlock(const QVLPlaceBlock* block, const char* name, const char* state, const char* country,
                               BOOL positionAtEnd, BOOL& found, CString& error) {
  found = FALSE;
  if (!block) return -1;
  if (!LoadBlock(block, error) || !error.IsEmpty()) return -1;
  const std::vector<QVLPlaceRecord>& records = CurrentRecords();
  const bool withCountry = country && *country, withState = state && *state;
  for (size_t k = 0; k < records.size(); ++k) {
    const QVLPlaceRecord& r = records[k];
    if (Coll(r.m_strName, name) < 0) continue;
    if (withCountry && Coll(r.m_strCountry, country) < 0) continue;
    if (withState && Coll(r.m_strState, state) < 0) continue;
    found = TRUE;
    return static_cast<int32_t>(k);
  }
  return positionAtEnd ? static_cast<int32_t>(records.size()) - 1 : -1;
}

// Entries are a country ("US") or a country with a state ("USNY"), and an empty list excludes
// nothing. A region is let in by its own entry, its country's or its parent region's. With the
// list {"USNY"} a record in US/CA is excluded, but a query for US alone with queryFlag set is not,
// since part of that country is listed.
BOOL CQVLPlace::RegionListExcludes(const CString& countryIn, const CString& state, BOOL queryFlag) const {
  if (m_regionList.GetSize() == 0) return FALSE;
  CString country = countryIn;
  country.MakeUpper();
  // A missing country is taken from the sources when they agree on one. If it stays unknown, the
  // list cannot be applied and nothing is excluded.
  if (country.IsEmpty()) GetFixedCountryCode(country);
  if (country.IsEmpty()) return FALSE;
  const CString key = country + state;
  CString parentKey;
  if (!state.IsEmpty()) {
    CString name, parent;
    m_pHost->FormatRegion(name, parent, country, state);
    if (!parent.IsEmpty()) parentKey = country + parent;
  }
  // Every entry is looked at: the parent's entry may sort after the region's own key.
  for (int k = 0; k < m_regionList.GetSize(); ++k) {
    const CString& entry = m_regionList[k];
    if (_mbsicmp(entry, key) == 0 || _mbsicmp(entry, country) == 0) return FALSE;
    if (!parentKey.IsEmpty() && _mbsicmp(entry, parentKey) == 0) return FALSE;
    if (queryFlag && state.IsEmpty() && entry.GetLength() >= 2 && _mbsnicmp(entry, country, 2) == 0) return FALSE;
  }
  return TRUE;
}

// An empty country or state matches any record. A state also matches records of the regions
// directly below it, which is found by asking the host for the parent of the record's own region.
BOOL CQVLPlace::RecordMatchesRegion(const QVLPlaceRecord& rec, const CString& country, const CString& state) const {
  if (!country.IsEmpty() && Coll(country, rec.m_strCountry) != 0) return FALSE;
  if (!state.IsEmpty() && Coll(state, rec.m_strState) != 0) {
    if (rec.m_strState.IsEmpty()) return FALSE;
    CString name, parent;
    m_pHost->FormatRegion(name, parent, rec.m_strCountry, rec.m_strState);
    if (parent.IsEmpty() || Coll(state, parent) != 0) return FALSE;
  }
  return RegionListExcludes(rec.m_strCountry, rec.m_strState, FALSE) ? FALSE : TRUE;
}

// Finds a block whose first name is not after the name and whose successor starts later. For
// blocks starting at Adams, Dover and Miami, "Chester" gives block 0 and "Norfolk" block 2. A name
// before the first block also gives 0, and an empty list gives null.
const QVLPlaceBlock* CQVLPlace::FindBlock(int16_t i, const char* name, int32_t& index) const {
  index = -1;
  if (i < 0 || static_cast<size_t>(i) >= m_blocks.size()) return nullptr;
  const std::vector<QVLPlaceBlock>& blocks = m_blocks[static_cast<size_t>(i)];
  int32_t low = 0, high = static_cast<int32_t>(blocks.size()) - 1, last = -1;
  while (low <= high) {
    const int32_t mid = static_cast<int32_t>((static_cast<int64_t>(low) + high) / 2);
    if (mid == last) break;
    last = mid;
    const int c = Coll(name, blocks[static_cast<size_t>(mid)].firstName);
    // Several blocks may start with the same name, and any of them may be hit here; FindPlacename
    // walks back to the start of the run.
    if (c == 0) {
      index = mid;
    } else if (c > 0) {
      if (static_cast<size_t>(mid) + 1 == blocks.size() || Coll(name, blocks[static_cast<size_t>(mid) + 1].firstName) < 0)
        index = mid;
      else
        low = mid + 1;
    } else if (mid == 0) {
      index = 0;
    } else if (Coll(name, blocks[static_cast<size_t>(mid) - 1].firstName) >= 0) {
      index = mid - 1;
    } else {
      high = mid - 1;
    }
    if (index >= 0) return &blocks[static_cast<size_t>(index)];
  }
  return nullptr;
}

// A step within the block just moves the index. Otherwise the neighbouring block is taken and the
// target, still counted from the old block's start, is handed on for conversion. At either end of
// the table it answers FALSE and the position stays.
BOOL CQVLPlace::ShiftCurrent(int32_t delta, CString& error) {
  if (!m_pCurrentBlock) return FALSE;
  if (delta == 0) return TRUE;
  if (m_nCurrentRecord < 0) return FALSE;
  const int64_t target = int64_t{m_nCurrentRecord} + delta;
  if (target >= 0 && target < CurrentCount()) {
    MoveTo(static_cast<int32_t>(target));
    return TRUE;
  }
  const std::vector<QVLPlaceBlock>& blocks = m_blocks[static_cast<size_t>(m_pCurrentBlock->source)];
  const int32_t next = m_pCurrentBlock->index + (delta < 1 ? -1 : 1);
  if (next < 0 || static_cast<size_t>(next) >= blocks.size()) return FALSE;
  return SetCurrentPosition(error, &blocks[static_cast<size_t>(next)], static_cast<int32_t>(target), TRUE, TRUE,
                            delta >= 1);
}

// Needs a current block. With relative set, r counts from the block being left; otherwise it is an
// index in the given block, and a negative one answers TRUE without moving.
BOOL CQVLPlace::SetCurrentPosition(CString& error, const QVLPlaceBlock* block, int32_t r, BOOL clamp, BOOL relative,
                                   BOOL forward) {
  if (!m_pCurrentBlock || !block) return FALSE;
  if (!relative && r < 0) return TRUE;
  // Must be taken before LoadBlock, which makes the new block current and so changes what
  // CurrentCount counts.
  const int32_t c0 = CurrentCount();
  if (block->source < 0 || block->source >= GetSourceCount()) return FALSE;
  if (!LoadBlock(block, error) || !error.IsEmpty()) return FALSE;
  const int32_t c1 = CurrentCount();
  // Forward from record 39 of 40, r is 40 and p is 40 - 40 = 0, the next block's first record.
  // Backward from record 0, r is -1, and with 30 records in the block before p is 29.
  const int64_t p = !relative ? r : forward ? int64_t{r} - c0 : int64_t{c1} + r;
  if (p >= 0 && p < c1) {
    MoveTo(static_cast<int32_t>(p));
    return TRUE;
  }
  if (!clamp) return FALSE;
  // A step back that passes this block too goes on from its first record: with 10 records and r =
  // -25, p is -15, and ShiftCurrent moves 15 back from record 0. An empty block ends the walk.
  if (p < 0) {
    MoveTo(0);
    return c1 > 0 ? ShiftCurrent(static_cast<int32_t>(p), error) : FALSE;
  }
  // Past the end the position is clamped to the last record. For an empty block that is -1, so
  // callers must still check CurrentRecord after TRUE.
  MoveTo(c1 - 1);
  return TRUE;
}

BOOL CQVLPlace::SetCurrentPosition(CString& error, int32_t blockIndex, int32_t record) {
  const int16_t i = GetCurrentSource() < 0 ? 0 : GetCurrentSource();
  if (static_cast<size_t>(i) >= m_blocks.size()) return FALSE;
  const std::vector<QVLPlaceBlock>& blocks = m_blocks[static_cast<size_t>(i)];
  if (blockIndex < 0 || static_cast<size_t>(blockIndex) >= blocks.size()) return FALSE;
  // The general form refuses to work without a current block, so the wanted one is loaded first.
  if (!m_pCurrentBlock && !LoadBlock(&blocks[static_cast<size_t>(blockIndex)], error)) return FALSE;
  return SetCurrentPosition(error, &blocks[static_cast<size_t>(blockIndex)], record, TRUE, FALSE, FALSE);
}

bool CQVLPlace::Qualifies(const QVLPlaceRecord& r, const CQVLTypeFilter* filter, const CString& country,
                          const CString& state) const {
  const uint16_t tc = r.m_nTypeCode;
  if (filter && !filter->bPass(QVLMakeFC(0, 1, 1, 1, QVLExtractGroup(tc), QVLExtractType(tc), QVLExtractSubtype(tc))))
    return false;
  return RecordMatchesRegion(r, country, state) != FALSE;
}

// No record counts as past the limit, so a caller that tests this first may then use the pointer.
// The limit itself is excluded: with limit "N" the walk passes "Miami" and stops at "Newark".
bool CQVLPlace::PastLimit(const QVLPlaceRecord* r, const char* limit) const {
  return !r || (limit && *limit && Coll(r->m_strName, limit) >= 0);
}

void CQVLPlace::FillResult(const QVLPlaceRecord& r, CQVLResult& result) const {
  result.m_strName = r.m_strName;
  result.m_strState = r.m_strState;
  result.m_strCountry = r.m_strCountry;
  result.m_nID = r.m_nID;
  result.m_nLat1 = r.m_nLat1;
  result.m_nLon1 = r.m_nLon1;
  result.m_nLat2 = r.m_nLat2;
  result.m_nLon2 = r.m_nLon2;
  result.m_nZIP = r.m_nZIP;
  result.m_nFIPS = r.m_nFIPS;
  result.m_nTypeCode = r.m_nTypeCode;
  // Comes after the copying because the conversion reads the name and code of the result and
  // replaces the name there.
  if (m_pHost->bNewFCSystem()) ConvertElevationName(result);
  m_pHost->AssertValidateResultCodes(result);
}

// Also clears the result and the position, so that a caller can simply return 0 and leaves nothing
// half done behind.
bool CQVLPlace::AskToStop(CQVLResult& result) {
  if (!m_pHost->bInterruptProgressPlaceOrID(1)) return false;
  result.Clear();
  MoveTo(-1);
  return true;
}

// Answers 0 on failure or interruption and 1 when the search ran, even if the result stayed empty.
// It takes a block from FindBlock and a start from FindInBlock, walks back to the first record of
// that name, then forward to a qualifying one, and looks further ahead to judge whether the match
// is unambiguous. Only source 0 is searched.
int32_t CQVLPlace::FindPlacename(const char* nameIn, const char* stateIn, const char* countryIn,
                                 const char* limit, const CQVLTypeFilter* filter, CQVLResult& result,
                                 BOOL& unambiguous, CString& error) {
  const CString t = nameIn ? nameIn : "", state = stateIn ? stateIn : "", country = countryIn ? countryIn : "";
  // 1-2
  unambiguous = FALSE;
  result.Clear();
  MoveTo(-1);
  EnsureSourceOpen(0, error);
  if (!error.IsEmpty()) return 0;
  if (!OpenAllSources(error)) return 0;
  // 3-4
  if (RegionListExcludes(country, state, TRUE)) return 1;
  if (GetSourceCount() == 0) return 1;
  SetCurrentSource(0);
  int32_t blockIndex = -1;
  const QVLPlaceBlock* block = FindBlock(0, t, blockIndex);
  if (!IsSourceUsable(0) || !block) return 1;
  // 5-7
  if (AskToStop(result)) return 0;
  // A state with regions below it can have records that carry the lower regions' codes. Comparing
  // those codes with the state's could skip them, so the start is sought without a state, and
  // Qualifies tests the full state later.
  CString keyState = state;
  if (!state.IsEmpty() && m_pHost->bAdmHasChild(country, state)) keyState.Empty();
  BOOL found = FALSE;
  const int32_t first = FindInBlock(block, t, keyState, country, TRUE, found, error);
  if (!error.IsEmpty()) {
    result.Clear();
    MoveTo(-1);
    return 0;
  }
  if (first < 0 || first >= CurrentCount()) return 1;
  // A read that fails while the search steps to another block ends it as a failure: the result is
  // cleared and no record is current, since a caller takes a 1 as an answer it may keep.
  auto readFailed = [&] {
    if (error.IsEmpty()) return false;
    result.Clear();
    unambiguous = FALSE;
    MoveTo(-1);
    return true;
  };
  MoveTo(first);
  // When every record of the key's own name in this block failed the country or state test, the record
  // found bears a later name and the walk back would miss the key's run: start from that run instead.
  if (Coll(CurrentRecord()->m_strName, t) > 0) {
    const std::vector<QVLPlaceRecord>& records = CurrentRecords();
    // With the names Salem, Salem, Selma and the key "Salem", both Salems failing the country test
    // make first 2, and this search finds 0. Looking before first is enough, as the record there
    // already has a later name.
    const auto own = std::find_if(records.begin(), records.begin() + first,
                                  [&](const QVLPlaceRecord& r) { return Coll(r.m_strName, t) >= 0; });
    if (own != records.begin() + first && Coll(own->m_strName, t) == 0)
      MoveTo(static_cast<int32_t>(own - records.begin()));
  }
  // 8: back to the first record of the name's run.
  const CString runName = CurrentRecord()->m_strName;
  const QVLPlaceBlock* runBlock = m_pCurrentBlock;
  int32_t runRecord = m_nCurrentRecord;
  // Notes each position of the run before stepping back. The loop ends one record before the run
  // or at the table's start, so the noted position has to be restored afterwards.
  while (const QVLPlaceRecord* r = CurrentRecord()) {
    if (Coll(r->m_strName, runName) != 0) break;
    runBlock = m_pCurrentBlock;
    runRecord = m_nCurrentRecord;
    if (!ShiftCurrent(-1, error)) break;
  }
  if (readFailed()) return 0;
  if (!SetCurrentPosition(error, runBlock, runRecord, TRUE, FALSE, FALSE)) {
    if (readFailed()) return 0;
    MoveTo(-1);
    return 1;
  }
  // 9: forward to the first record that qualifies, the limit or the end.
  BOOL ok = TRUE;
  if (CurrentRecord()) {
    for (;;) {
      const QVLPlaceRecord* r = CurrentRecord();
      // The limit test stands first because it catches a null record before Qualifies uses it. The
      // walk can also stop on a record that does not qualify, at the limit or at the table's end.
      if (PastLimit(r, limit) || !ok || Qualifies(*r, filter, country, state)) break;
      if (AskToStop(result)) return 0;
      ok = ShiftCurrent(+1, error);
      if (readFailed()) return 0;
      if (!CurrentRecord()) break;
    }
  }
  // 10: the match.
  const QVLPlaceRecord* match = CurrentRecord();
  if (!match) return 1;
  // Copied by value: the look-ahead below can load blocks over the slot that holds the record.
  const QVLPlaceRecord m = *match;
  FillResult(m, result);
  // Together these two numbers let SetCurrentPosition return to the match later.
  result.m_nScanBlock = m_pCurrentBlock->index;
  result.m_nScanRecord = m_nCurrentRecord;
  const QVLPlaceBlock* matchBlock = m_pCurrentBlock;
  const int32_t matchRecord = m_nCurrentRecord;
  // 11-12: the next candidate decides whether the match is unambiguous.
  if (BeginsWith(m.m_strName, t)) {
    bool haveNext = true;
    // If the match already lies at the limit or the table's end, nothing is looked up and next
    // stays the match itself, which makes the answer "not unambiguous".
    QVLPlaceRecord next = m;
    if (!PastLimit(&m, limit) && ok) {
      for (;;) {
        if (AskToStop(result)) return 0;
        ok = ShiftCurrent(+1, error);
        if (readFailed()) return 0;
        const QVLPlaceRecord* r = CurrentRecord();
        if (!r) {
          haveNext = false;
          break;
        }
        // Records with the same four coordinates count as the same place and do not make the match
        // ambiguous.
        const bool differs = r->m_nLat1 != m.m_nLat1 || r->m_nLon1 != m.m_nLon1 || r->m_nLat2 != m.m_nLat2 ||
                             r->m_nLon2 != m.m_nLon2;
        if ((Qualifies(*r, filter, country, state) && differs) || PastLimit(r, limit) || !ok) {
          next = *r;
          break;
        }
      }
    }
    // For the key "Sal" and the match "Salem", a next "Salina" leaves it ambiguous and a next
    // "Selma" does not. For the key "Salem" matched exactly, a next "Salem Heights" is no rival,
    // but another "Salem" elsewhere is.
    if (haveNext)
      unambiguous = ((Coll(m.m_strName, t) == 0 && Coll(next.m_strName, t) != 0) || !BeginsWith(next.m_strName, t))
                        ? TRUE
                        : FALSE;
  }
  // 13
  SetCurrentPosition(error, matchBlock, matchRecord, TRUE, FALSE, FALSE);
  if (readFailed()) return 0;
  return 1;
}

BOOL CQVLPlace::GetCurrentRecord(QVLPlaceRecord& record) const {
  const QVLPlaceRecord* r = CurrentRecord();
  if (!r) return FALSE;
  record = *r;
  return TRUE;
}

BOOL CQVLPlace::GetCurrentResult(CQVLResult& result) const {
  const QVLPlaceRecord* r = CurrentRecord();
  if (!r) return FALSE;
  FillResult(*r, result);
  return TRUE;
}

// ids must ascend, and results[j] belongs to ids[j], with null for an ID not found. Elements
// already filled are kept. The new results pass to the caller, who has to delete them.
BOOL CQVLPlace::FindIDsInBlock(int32_t blockIndex, const CDWordArray& ids, CQVLResultArray& results,
                               CString& error) {
  const int16_t i = GetCurrentSource() < 0 ? 0 : GetCurrentSource();
  if (static_cast<size_t>(i) >= m_blocks.size()) return FALSE;
  const std::vector<QVLPlaceBlock>& blocks = m_blocks[static_cast<size_t>(i)];
  if (blockIndex < 0 || static_cast<size_t>(blockIndex) >= blocks.size()) {
    // The block an ID index entry gives, past the block list, names no block: its IDs are not found,
    // which hides an ID index damaged or of other data; that is said once a source.
    if (!ids.IsEmpty() && m_blockPastListSaid.insert(i).second)
      ambrel::detail::note_damage(SourcePath(i, "ID", ".idx"),
                                  "the entry of ID " + std::to_string(ids[0]) + " gives name block " +
                                      std::to_string(static_cast<uint32_t>(blockIndex)) + ", past the " +
                                      ambrel::detail::counted(static_cast<long long>(blocks.size()), "block",
                                                              "blocks") +
                                      " of " + std::string(SourceFileName(i).str()) +
                                      ".idx: such IDs are not found; the file is damaged or of other data");
    return FALSE;
  }
  const QVLPlaceBlock* block = &blocks[static_cast<size_t>(blockIndex)];
  if (results.GetSize() < ids.GetSize()) results.SetSize(ids.GetSize());
  std::vector<QVLPlaceRecord> own;
  const std::vector<QVLPlaceRecord>* records = nullptr;
  // Records of a cached block are used in place; otherwise the block is decoded into a local list.
  // Either way the cache and the current position stay as they are.
  for (const Slot& s : m_slots)
    if (s.block == block) records = &s.records;
  if (!records) {
    if (!OpenAllSources(error)) return FALSE;
    EnsureSourceOpen(i, error);
    bool complete = false;
    if (!DecodeBlock(*block, own, complete, error)) return FALSE;
    records = &own;
  }
  auto allFound = [&] {
    for (int j = 0; j < ids.GetSize(); ++j)
      if (!results[j]) return false;
    return true;
  };
  for (const QVLPlaceRecord& r : *records) {
    for (int j = 0; j < ids.GetSize(); ++j) {
      // Since ids ascend, no later one can equal this record's ID.
      if (ids[j] > r.m_nID) break;
      if (ids[j] == r.m_nID && !results[j]) {
        auto* result = new CQVLResult;
        FillResult(r, *result);
        results[j] = result;
        break;
      }
    }
    if (allFound()) return TRUE;
  }
  return TRUE;
}

// The value stored for an ID is its block number. FindInAnySource leaves the finding source
// current, and FindIDsInBlock looks the block up in that source.
BOOL CQVLPlace::FindRecordByID(uint32_t id, CQVLResult& result, CString& error) {
  uint32_t block = 0;
  if (!FindInAnySource(id, block, error)) return FALSE;
  const int16_t i = GetCurrentSource();
  if (i < 0) return FALSE;
  CDWordArray ids;
  ids.Add(id);
  CQVLResultArray found;
  FindIDsInBlock(static_cast<int32_t>(block), ids, found, error);
  // The array decides, not the return value above: a block number out of range leaves it empty,
  // and an ID missing from its block leaves a null element. The result is copied before the array
  // is freed.
  const BOOL ok = found.GetSize() == 1 && found[0] ? TRUE : FALSE;
  if (ok) result = *found[0];
  QVLDeleteResults(found);
  return ok;
}

// Loads the blocks of source 0 one after another through the cache, so it moves the current
// position. A block that decodes only in part also fails the test.
BOOL CQVLPlace::TestPlaceTable(CString& error) {
  if (GetSourceCount() == 0 || m_blocks.empty()) return FALSE;
  for (const QVLPlaceBlock& b : m_blocks[0]) {
    if (!LoadBlock(&b, error) || !error.IsEmpty()) return FALSE;
    // The complete flag must be read right after loading, because later blocks reuse the slot.
    for (const Slot& s : m_slots)
      if (s.block == &b && !s.complete) return FALSE;
  }
  return TRUE;
}

int32_t CQVLPlace::GetPlacenameBlockCount() const {
  const int16_t i = GetCurrentSource() < 0 ? 0 : GetCurrentSource();
  return static_cast<size_t>(i) < m_blocks.size() ? static_cast<int32_t>(m_blocks[static_cast<size_t>(i)].size()) : 0;
}

// The three texts are set only when TRUE is returned. Without a current source, source 0 is meant.
BOOL CQVLPlace::GetPlacenameBlockInfo(int32_t index, CString& firstName, CString& state, CString& country) const {
  const int16_t i = GetCurrentSource() < 0 ? 0 : GetCurrentSource();
  if (static_cast<size_t>(i) >= m_blocks.size()) return FALSE;
  const std::vector<QVLPlaceBlock>& blocks = m_blocks[static_cast<size_t>(i)];
  if (index < 0 || static_cast<size_t>(index) >= blocks.size()) return FALSE;
  const QVLPlaceBlock& b = blocks[static_cast<size_t>(index)];
  firstName = b.firstName;
  state = b.state;
  country = b.country;
  return TRUE;
}

void CQVLPlace::DeriveStopChars() {
  // One pass over the usable sources: the stop lies past every source's names, or there is none.
  bool anyHigh = false, highOpen = false, anyLow = false, lowOpen = false;
  char highest = 0, lowest = 0;
  for (int16_t i = 0; i < GetSourceCount(); ++i) {
    if (!IsSourceUsable(i)) continue;
    // Only the low byte is used, and 0 means that the header gives no character, as in formats
    // below 7; such a source then takes no part in the bound.
    const char h = static_cast<char>(Source(i).header.highChar & 0xFF);
    const char l = static_cast<char>(Source(i).header.lowChar & 0xFF);
    if (h) {
      const char n = m_pHost->NextASCIICharAfterNoCase(h);
      // If no character follows, or the one that does sorts equal, no stop can lie past this
      // source's names. One such source leaves the stop open for all of them.
      if (!n || m_pHost->GetCharOrder(n) == m_pHost->GetCharOrder(h)) highOpen = true;
      const char a[2] = {h, 0}, b[2] = {highest, 0};
      if (!anyHigh || Coll(a, b) > 0) highest = h;
      anyHigh = true;
    }
    if (l) {
      const char n = m_pHost->NextASCIICharBeforeNoCase(l);
      if (!n || m_pHost->GetCharOrder(n) == m_pHost->GetCharOrder(l)) lowOpen = true;
      const char a[2] = {l, 0}, b[2] = {lowest, 0};
      if (!anyLow || Coll(a, b) < 0) lowest = l;
      anyLow = true;
    }
  }
  if (anyHigh) {
    CString stop;
    if (!highOpen) stop = CString(m_pHost->NextASCIICharAfterNoCase(highest));
    // A pass never lowers the stop it had; an open stop (empty) is the highest.
    if (!m_bHighStopSet || stop.IsEmpty() || (!m_strHighStop.IsEmpty() && Coll(stop, m_strHighStop) > 0))
      m_strHighStop = stop;
    m_bHighStopSet = true;
  }
  if (anyLow) {
    // The mirror of the high stop: it is replaced by a lower character or by the open, empty one,
    // and once open it stays open.
    CString stop;
    if (!lowOpen) stop = CString(m_pHost->NextASCIICharBeforeNoCase(lowest));
    if (!m_bLowStopSet || stop.IsEmpty() || (!m_strLowStop.IsEmpty() && Coll(stop, m_strLowStop) < 0))
      m_strLowStop = stop;
    m_bLowStopSet = true;
  }
}
