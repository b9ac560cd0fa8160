// "Place.idx", "Place.dat" and "PlaceID.idx".
#include <locfiles/locfiles.h>

#include "byte_writer.h"

#include <ambrel/qvl_util.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace locfiles {

namespace {

// Sorts place records, checks them, encodes them in blocks and writes three files that refer to
// one another. The first pass only validates and notes the block of each ID, so a refused record
// leaves the disk untouched. The second pass appends the records to the data bytes and, where a
// block starts, adds a table entry with its first name and data offset. Both passes derive blocks
// from the sorted positions, so the order must not change between them.
constexpr size_t kMaxStoredName = 255;

// A plain byte equal to a phrase number could not be told from a coded phrase. Gaps in the table
// reserve no byte.
bool NameUsesPhraseByte(const std::string& name, const PhraseTable& table) {
  for (size_t n = 0; n < table.phrases.size() && n < 256; ++n)
    if (!table.phrases[n].empty() && name.find(static_cast<char>(n)) != std::string::npos) return true;
  return false;
}

// The smallest second-corner encoding that holds the difference.
uint8_t CornerEncoding(const QVLPlaceRecord& r) {
  // The unsigned difference wraps and is then read as signed, so a second corner slightly below
  // the first stays small: 0x08 - 0x10 gives -8, which fits one byte.
  const int64_t dy = static_cast<int32_t>(r.m_nLat2 - r.m_nLat1);
  const int64_t dx = static_cast<int32_t>(r.m_nLon2 - r.m_nLon1);
  if (dy == 0 && dx == 0) return 0;
  // Both differences share one width, so the larger decides: 5 and 200 take encoding 2.
  auto fits = [&](int64_t lo, int64_t hi) { return dy >= lo && dy <= hi && dx >= lo && dx <= hi; };
  if (fits(-128, 127)) return 1;
  if (fits(-32768, 32767)) return 2;
  return 3;
}

}  // namespace

bool WritePlace(const std::string& folder, std::vector<QVLPlaceRecord> records, const PlaceOptions& options,
                std::string& error) {
  if (options.stateWidth < 1 || options.stateWidth > 4) {
    error = "Place: the state code width must be 1 to 4";
    return false;
  }
  if (options.blockSize < 1) {
    error = "Place: the block size must be at least 1";
    return false;
  }
  // This changes the names, so it has to precede the sort, the length check and the encoding.
  if (QVLVersionNormalizesAbbreviations(options.versionMajor + options.versionMinor * 0.01f))
    for (QVLPlaceRecord& r : records) QVLNormalizeAbbreviation(r.m_strName);
  std::stable_sort(records.begin(), records.end(),
                   [](const QVLPlaceRecord& a, const QVLPlaceRecord& b) { return QVLPlaceRecordOrder(a, b) < 0; });
  std::vector<std::pair<uint32_t, uint32_t>> ids;  // ID, one-based block number
  for (size_t k = 0; k < records.size(); ++k) {
    const QVLPlaceRecord& r = records[k];
    const std::string name = static_cast<const char*>(r.m_strName);
    if (name.empty() || name.size() > kMaxStoredName) {
      error = "Place: the name of ID " + std::to_string(r.m_nID) + " must hold 1 to 255 bytes";
      return false;
    }
    if (NameUsesPhraseByte(name, options.phrases)) {
      error = "Place: the name \"" + name + "\" holds a byte that is a phrase number";
      return false;
    }
    if (r.m_strState.GetLength() > options.stateWidth) {
      error = "Place: the state \"" + std::string(r.m_strState) + "\" is wider than the state code width";
      return false;
    }
    // With a fixed country the records carry no country field, so a foreign record would lose its
    // own without a trace.
    if (!options.fixedCountry.empty() && options.fixedCountry != std::string(r.m_strCountry)) {
      error = "Place: ID " + std::to_string(r.m_nID) + " is not in the fixed country " + options.fixedCountry;
      return false;
    }
    // Sixteen bits go into a word and the 17th into the flag byte.
    if (r.m_nZIP > 0x1FFFF) {
      error = "Place: the ZIP of ID " + std::to_string(r.m_nID) + " needs more than 17 bits";
      return false;
    }
    // With 256 records to a block, position 255 falls in block 1 and position 256 in block 2.
    ids.emplace_back(r.m_nID, static_cast<uint32_t>(k / options.blockSize + 1));
  }
  // Ordering by ID brings duplicates together and is also the order in which "PlaceID.idx" is
  // written.
  std::sort(ids.begin(), ids.end());
  for (size_t k = 1; k < ids.size(); ++k) {
    if (ids[k].first == ids[k - 1].first) {
      error = "Place: the ID " + std::to_string(ids[k].first) + " is given twice";
      return false;
    }
  }
  const bool ownCountry = options.fixedCountry.empty();
  ByteWriter blocks, data;
  uint32_t blockCount = 0;
  uint32_t rect[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  std::string previous;
  for (size_t k = 0; k < records.size(); ++k) {
    const QVLPlaceRecord& r = records[k];
    const std::string name = static_cast<const char*>(r.m_strName);
    if (k % options.blockSize == 0) {
      // Position of the block's last record, inclusive. Of 600 records in blocks of 256, the third
      // block runs from 512 to 599.
      const size_t last = std::min(records.size(), k + options.blockSize) - 1;
      // The block table holds the name uncoded behind a one-byte length. A length of 0 ends the
      // table, which is why empty names are refused above.
      blocks.U8(static_cast<uint32_t>(name.size()));
      blocks.Bytes(name.data(), name.size());
      blocks.U32(static_cast<uint32_t>(data.Size()));
      blocks.U32(static_cast<uint32_t>(k));
      if (ownCountry) blocks.Fixed(static_cast<const char*>(r.m_strCountry), 2);
      blocks.Fixed(static_cast<const char*>(r.m_strState), options.stateWidth);
      blocks.U32(static_cast<uint32_t>(last));
      blocks.U32(0);
      ++blockCount;
      // Forgetting the previous name makes the block's first record store its name in full, so
      // decoding can start at the block's offset.
      previous.clear();
    }
    const std::string raw = EncodePhrases(name, options.phrases);
    // Only the tail that differs from the previous coded name is stored: without phrases,
    // "Springfield" after "Springdale" becomes 6 shared bytes, 5 new ones and "field".
    size_t shared = 0;
    while (shared < raw.size() && shared < previous.size() && raw[shared] == previous[shared]) ++shared;
    data.U32(r.m_nID);
    data.U8(static_cast<uint32_t>(shared));
    data.U8(static_cast<uint32_t>(raw.size() - shared));
    data.Bytes(raw.data() + shared, raw.size() - shared);
    if (ownCountry) data.Fixed(static_cast<const char*>(r.m_strCountry), 2);
    data.Fixed(static_cast<const char*>(r.m_strState), options.stateWidth);
    const uint8_t encoding = CornerEncoding(r);
    // Bit 0 is the ZIP's 17th bit, bits 1 and 2 tell whether ZIP and FIPS words follow, and bits
    // 3-4 hold the corner encoding. ZIP 98052 without FIPS and with encoding 1 gives 1 + 2 + 8 =
    // 11, then the word 32516.
    data.U8(((r.m_nZIP >> 16) & 1) | (r.m_nZIP ? 2 : 0) | (r.m_nFIPS ? 4 : 0) | (encoding << 3));
    if (r.m_nZIP) data.U16(r.m_nZIP & 0xFFFF);
    if (r.m_nFIPS) data.U16(r.m_nFIPS);
    data.U16(r.m_nTypeCode);
    data.U32(r.m_nLat1);
    data.U32(r.m_nLon1);
    const uint32_t dy = r.m_nLat2 - r.m_nLat1, dx = r.m_nLon2 - r.m_nLon1;
    if (encoding == 1) {
      data.U8(dy);
      data.U8(dx);
    } else if (encoding == 2) {
      data.U16(dy);
      data.U16(dx);
    } else if (encoding == 3) {
      // Encoding 3 stores the second corner itself, not the difference.
      data.U32(r.m_nLat2);
      data.U32(r.m_nLon2);
    }
    previous = raw;
    rect[0] = std::min({rect[0], r.m_nLon1, r.m_nLon2});
    rect[1] = std::min({rect[1], r.m_nLat1, r.m_nLat2});
    rect[2] = std::max({rect[2], r.m_nLon1, r.m_nLon2});
    rect[3] = std::max({rect[3], r.m_nLat1, r.m_nLat2});
  }
  LocHeader h;
  h.indexFormat = 3;
  h.dataFormat = 3;
  h.blockCount = blockCount;
  h.recordCount = static_cast<uint32_t>(records.size());
  h.stateWidth = options.stateWidth;
  h.fixedCountry = options.fixedCountry;
  // Without records the rectangle still holds its inverted starting values, so the header keeps
  // its defaults.
  if (!records.empty()) {
    std::copy(std::begin(rect), std::end(rect), std::begin(h.rect));
    // The cast stops a byte above 0x7F from being sign-extended in the 16-bit field.
    h.lowChar = static_cast<uint8_t>(records.front().m_strName[0]);
    h.highChar = static_cast<uint8_t>(records.back().m_strName[0]);
  }
  h.phraseTimestamp = options.phrases.timestamp;
  h.versionMajor = options.versionMajor;
  h.versionMinor = options.versionMinor;
  if (options.adjust) options.adjust(h);
  std::vector<uint8_t> index = EncodeHeader(h);
  index.insert(index.end(), blocks.Data().begin(), blocks.Data().end());
  index.push_back(0);  // a name length of 0 ends the table
  ByteWriter idIndex;
  for (const auto& [id, block] : ids) {
    idIndex.U32(id);
    idIndex.U32(block);
  }
  return WriteFileBytes(JoinPath(folder, "Place.idx"), index, error) &&
         WriteFileBytes(JoinPath(folder, "Place.dat"), data.Data(), error) &&
         WriteFileBytes(JoinPath(folder, "PlaceID.idx"), idIndex.Data(), error);
}

}  // namespace locfiles
