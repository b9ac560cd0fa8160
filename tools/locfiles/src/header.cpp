// The index header of formats 3-8 and the file helpers.
#include <locfiles/locfiles.h>

#include "byte_writer.h"

#include <plat/sys/replace_file.h>
#include <wendle/wendle.h>


namespace locfiles {

// Turns a LocHeader into the packed bytes that open an index file, and supplies the path and write
// helpers the writers share. EncodeHeader appends field after field without offsets, so the order
// of its calls is the file layout, and the format number decides which fields exist. The default
// collating text starts at the second character of Wendle's sequence, which drops the NUL.
std::string LocHeader::DefaultCollatingText() {
  uint8_t orders[256];
  char chars[256];
  WDLFillCollatingSequence(orders, chars);
  return std::string(chars + 1, 255);
}

std::vector<uint8_t> EncodeHeader(const LocHeader& h) {
  ByteWriter w;
  w.U16(h.headerFormat);
  w.U16(h.headerLength);
  w.U16(h.reserved4);
  w.U16(h.reserved6);
  w.U8(h.versionMajor);
  w.U8(h.versionMinor);
  w.U16(h.reserved10);
  w.U16(h.indexFormat);
  w.U16(h.entrySize);
  w.U32(h.blockCount);
  w.U16(h.dataFormat);
  const uint16_t f = h.headerFormat;
  // Formats 4 and 5 lack this field, so their record count starts at byte 22 instead of 24.
  if (f > 5) w.U16(h.longestName);
  if (f >= 4) w.U32(h.recordCount);
  if (f >= 5) w.U8(h.tileLevel);
  if (f >= 7) {
    w.U8(h.layer);
    w.U8(h.minMag);
    w.U8(h.maxMag);
    w.U32(h.sortLcid);
    w.U8(h.stateWidth);
    w.Fixed(h.fixedCountry, 2);
    for (uint32_t v : h.rect) w.U32(v);
    w.U32(static_cast<uint32_t>(h.phraseTimestamp));
    w.U16(h.lowChar);
    w.U16(h.highChar);
    w.U8(h.recordLayout);
  }
  // The fields before this take 64 bytes, and 1 + 32 + 1 + 255 more make 353; a shorter header
  // leaves the whole group out.
  if (f >= 8 && h.headerLength >= 353) {
    w.U8(h.collationCheck);
    w.Bytes(h.collationMask, sizeof h.collationMask);
    w.U8(0);  // the byte before the collating text is not part of it
    w.Fixed(h.collatingText, 255);
  }
  w.PadTo(h.headerLength);
  return std::move(w.Data());
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // An empty folder must not yield "/name", which would point at the root.
  if (folder.empty()) return name;
  const char last = folder.back();
  return (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  return WriteFileText(path, std::string(bytes.begin(), bytes.end()), error);
}

bool WriteFileText(const std::string& path, const std::string& text, std::string& error) {
  return plat::replace_file(path, text, &error);
}

}  // namespace locfiles
