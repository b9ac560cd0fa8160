// "SpLoc<n>.idx", "SpLoc<n>.dat" and "SpLoc<n>ID.idx".
#include <locfiles/locfiles.h>

#include "byte_writer.h"

#include <ambrel/qvl_util.h>

#include <algorithm>
#include <map>
#include <utility>

namespace locfiles {

namespace {

// Groups points by map tile and writes an index entry per tile, the tiles' records, and a table
// from ID to record offset. WriteSpatial checks the points while grouping them, then sorts each
// tile and passes its points one at a time to EncodeSpatialRecords, so the data size before a call
// is that record's offset. Tile sizes are checked during encoding, but files are written only
// after the last tile, so a refusal writes nothing.
constexpr size_t kMaxTileRecords = 65535;
constexpr size_t kMaxStoredName = 255;

uint32_t TileOf(const SpatialPoint& p, int32_t level) {
  BOOL bad = FALSE;
  return QVLGetTileID(p.x, p.y, level, &bad, TRUE);
}

}  // namespace

std::vector<uint8_t> EncodeSpatialRecords(const std::vector<SpatialPoint>& points, uint32_t /*tileID*/,
                                          uint8_t layer, uint8_t layout, const PhraseTable& phrases) {
  ByteWriter w;
  for (const SpatialPoint& p : points) {
    // Subtracting 0x80000000 modulo 2^32 flips the top bit, so the southern half starts again at
    // 0.
    const uint32_t y = layer ? p.y - 0x80000000u : p.y;  // y' of the layer
    const uint32_t x = p.x - 0x80000000u;                // x'
    // The tile ID carries the high bits of the level; the record stores every other bit.
    const uint32_t highY = y >> 16, highX = x >> 16;
    if (layout == 2) {
      w.U16(highY);
      w.U16(y & 0xFFFF);
      w.U16(highX);
      w.U16(x & 0xFFFF);
    } else {
      // The narrow form drops the top 8 bits: x' 0xA6123456 is stored as 0x12 and 0x3456.
      // WriteSpatial therefore refuses it below level 8.
      w.U8(highY & 0xFF);
      w.U16(y & 0xFFFF);
      w.U8(highX & 0xFF);
      w.U16(x & 0xFFFF);
    }
    w.U16(p.typeCode);
    w.U32(p.id);
    const std::string raw = EncodePhrases(p.name, phrases);
    // The length has one byte. Coding replaces at least one byte by exactly one, so a name that
    // passed the 255-byte check still fits.
    w.U8(static_cast<uint32_t>(raw.size()));
    w.Bytes(raw.data(), raw.size());
  }
  return std::move(w.Data());
}

bool WriteSpatial(const std::string& folder, std::vector<SpatialPoint> points, const SpatialOptions& o,
                  std::string& error) {
  const std::string base = "SpLoc" + std::to_string(o.number);
  if (o.level < 1 || o.level > 16) {
    error = base + ": the tile level must be 1 to 16";
    return false;
  }
  const uint8_t layout = o.layout ? o.layout : (o.level >= 8 ? 1 : 2);
  // The encoder treats any layout other than 2 as narrow, so the test is for "not wide".
  if (layout != 2 && o.level < 8) {
    error = base + ": the narrow record layout needs a tile level of 8 or more";
    return false;
  }
  if (o.entrySize < 10) {
    error = base + ": an entry takes at least 10 bytes";
    return false;
  }
  // Tile ID (as a signed number) -> the tile's points in ascending y.
  std::map<int32_t, std::vector<SpatialPoint>> tiles;
  std::vector<uint32_t> ids;
  for (const SpatialPoint& p : points) {
    const bool south = p.y >= 0x80000000u;
    if (south != (o.layer != 0) || !QVLIsValidLatitude(p.y) || !QVLIsValidLongitude(p.x)) {
      error = base + ": the point of ID " + std::to_string(p.id) + " is not in the layer's half of the map";
      return false;
    }
    if (p.name.size() > kMaxStoredName) {
      error = base + ": the name of ID " + std::to_string(p.id) + " is longer than 255 bytes";
      return false;
    }
    // The signed key sets the order of the index: tile IDs from 0x80000000 up count as negative
    // and come before 0.
    tiles[static_cast<int32_t>(TileOf(p, o.level))].push_back(p);
    ids.push_back(p.id);
  }
  // IDs are compared across all tiles, since a repeated one may lie in two different tiles.
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end()) {
    error = base + ": the ID " + std::to_string(*std::adjacent_find(ids.begin(), ids.end())) + " is given twice";
    return false;
  }
  ByteWriter index, data;
  std::vector<std::pair<uint32_t, uint32_t>> idOffsets;
  uint32_t rect[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  for (auto& [tile, list] : tiles) {
    // The entry's point count is a 16-bit field, and 65,536 would be stored as 0.
    if (list.size() > kMaxTileRecords) {
      error = base + ": a tile holds more than 65535 points; use tile level " + std::to_string(o.level + 1) +
              " or deeper";
      return false;
    }
    // Points with equal y are ordered by ID, so the output does not depend on the order of the
    // input.
    std::stable_sort(list.begin(), list.end(), [](const SpatialPoint& a, const SpatialPoint& b) {
      return a.y != b.y ? a.y < b.y : a.id < b.id;
    });
    index.U32(static_cast<uint32_t>(tile));
    index.U32(static_cast<uint32_t>(data.Size()));
    index.U16(static_cast<uint32_t>(list.size()));
    // Entry bytes beyond the ID, offset and count are zero; an entry size of 12 adds two.
    index.PadTo(index.Size() + o.entrySize - 10);
    for (const SpatialPoint& p : list) {
      // The offset counts from the start of the data file, not of the tile.
      idOffsets.emplace_back(p.id, static_cast<uint32_t>(data.Size()));
      const std::vector<uint8_t> bytes =
          EncodeSpatialRecords({p}, static_cast<uint32_t>(tile), o.layer, layout, o.phrases);
      data.Bytes(bytes.data(), bytes.size());
      rect[0] = std::min(rect[0], p.x);
      rect[1] = std::min(rect[1], p.y);
      rect[2] = std::max(rect[2], p.x);
      rect[3] = std::max(rect[3], p.y);
    }
  }
  LocHeader h;
  h.indexFormat = 6;
  h.dataFormat = 3;
  h.entrySize = o.entrySize;
  h.recordCount = static_cast<uint32_t>(points.size());
  h.tileLevel = static_cast<uint8_t>(o.level);
  h.layer = o.layer;
  h.minMag = o.minMag;
  h.maxMag = o.maxMag;
  // The rectangle is in the packed coordinates of the input, not the layer's own. With no points
  // the default stays.
  if (!points.empty()) std::copy(std::begin(rect), std::end(rect), std::begin(h.rect));
  h.recordLayout = layout;
  h.phraseTimestamp = o.phrases.timestamp;
  if (o.adjust) o.adjust(h);
  std::vector<uint8_t> indexBytes = EncodeHeader(h);
  indexBytes.insert(indexBytes.end(), index.Data().begin(), index.Data().end());
  // The offsets were gathered tile by tile, so they need sorting to put the table in ID order.
  std::sort(idOffsets.begin(), idOffsets.end());
  ByteWriter idIndex;
  for (const auto& [id, offset] : idOffsets) {
    idIndex.U32(id);
    idIndex.U32(offset);
  }
  return WriteFileBytes(JoinPath(folder, base + ".idx"), indexBytes, error) &&
         WriteFileBytes(JoinPath(folder, base + ".dat"), data.Data(), error) &&
         WriteFileBytes(JoinPath(folder, base + "ID.idx"), idIndex.Data(), error);
}

}  // namespace locfiles
