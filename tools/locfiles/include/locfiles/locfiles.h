// Writers of the location library's locator files, for fixtures, sample data and benchmarks.
//
// Every writer sorts and encodes with the readers' own order and collation, writes into an existing
// folder and answers false with a one-line reason on refused input or an I/O error. The index header of
// each file set is filled from the records and then handed to the options' `adjust` hook, so that a test
// can write any field wrong.
#pragma once

#include <ambrel/qvl_result.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace locfiles {

// Every field of an index header (formats 3-8). The defaults are those of a file written here.
struct LocHeader {
  uint16_t headerFormat = 8;
  uint16_t headerLength = 512;
  uint16_t reserved4 = 0;
  uint16_t reserved6 = 0;
  uint8_t versionMajor = 2;  // the data processor's version, byte 8 and 9
  uint8_t versionMinor = 26;
  uint16_t reserved10 = 0;
  uint16_t indexFormat = 0;
  uint16_t entrySize = 0;
  uint32_t blockCount = 0;
  uint16_t dataFormat = 0;
  uint16_t longestName = 0;
  uint32_t recordCount = 0;
  uint8_t tileLevel = 0;
  uint8_t layer = 0;
  uint8_t minMag = 0;
  uint8_t maxMag = 31;
  uint32_t sortLcid = 1033;
  uint8_t stateWidth = 0;
  std::string fixedCountry;  // 0 or 2 characters
  uint32_t rect[4] = {0x26000000u, 0x53000000u, 0xD9FFFFFFu, 0xAD000000u};  // min x, min y, max x, max y
  int32_t phraseTimestamp = 0;
  uint16_t lowChar = 0;
  uint16_t highChar = 0;
  uint8_t recordLayout = 0;
  uint8_t collationCheck = 1;
  uint8_t collationMask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::string collatingText = DefaultCollatingText();  // 255 bytes

  // Wendle's collating sequence without the NUL byte: the 255 other bytes in collating order.
  static std::string DefaultCollatingText();
};

// The header's bytes: the fields of its format, then zeros up to the header length (never cut: a header
// length below the fields still gets every field); the collation fields at 64-352 when the format is 8 or
// more and the header length 353 or more.
std::vector<uint8_t> EncodeHeader(const LocHeader& header);

using HeaderHook = std::function<void(LocHeader&)>;

// Phrase coding: the longest phrase at each position becomes its number's byte. Phrase numbers must be
// bytes that no name holds.
struct PhraseTable {
  std::vector<std::string> phrases;  // index = phrase number; empty = gap
  int32_t timestamp = 0;
};
std::string EncodePhrases(const std::string& name, const PhraseTable& table);
// "PlWords.tab" / "SpWords.tab": ";VERSION\t2.0", ";TIMESTAMP\t<T>", then "number\tphrase" lines.
bool WritePhraseFile(const std::string& path, const PhraseTable& table, std::string& error);

struct IDNameEntry {
  uint32_t id = 0;
  std::string name;  // Windows-1252
};
struct IDNameOptions {
  uint16_t entrySize = 8;
  HeaderHook adjust;
};
// "IDName.idx" and "IDName.dat"; a repeated ID is refused.
bool WriteIDName(const std::string& folder, std::vector<IDNameEntry> entries, const IDNameOptions& options,
                 std::string& error);

struct PlaceOptions {
  uint32_t blockSize = 256;
  std::string fixedCountry;  // when set every record must carry it and none stores its own
  uint8_t stateWidth = 2;    // 1 to 4
  PhraseTable phrases;
  // The data processor's version, header bytes 8 and 9; from 2.26 on the names are stored with their
  // saint, fort and mount prefixes normalised (QVLNormalizeAbbreviation), as the place query looks them up.
  uint8_t versionMajor = 2;
  uint8_t versionMinor = 26;
  HeaderHook adjust;
};
// "Place.idx", "Place.dat" and "PlaceID.idx" of records with expanded names, in the place-record order.
bool WritePlace(const std::string& folder, std::vector<QVLPlaceRecord> records, const PlaceOptions& options,
                std::string& error);

struct SpatialPoint {
  uint32_t x = 0;  // packed
  uint32_t y = 0;
  uint16_t typeCode = 0;
  uint32_t id = 0;
  std::string name;  // expanded, Windows-1252
};
struct SpatialOptions {
  int32_t number = 1;  // "SpLoc<number>"
  uint8_t layer = 0;   // 0 north of the equator, 1 south
  int32_t level = 10;  // 1-16
  uint8_t minMag = 0;
  uint8_t maxMag = 31;
  uint8_t layout = 0;  // 0: narrow (1) at levels 8-16, wide (2) below; else as given
  uint16_t entrySize = 10;
  PhraseTable phrases;
  HeaderHook adjust;
};
// "SpLoc<n>.idx", "SpLoc<n>.dat" and "SpLoc<n>ID.idx". Points outside the layer's half, a tile of more than
// 65,535 points (the message names a deeper level) or a repeated ID are refused.
bool WriteSpatial(const std::string& folder, std::vector<SpatialPoint> points, const SpatialOptions& options,
                  std::string& error);

// "area_code.tab": "index<TAB>area code" lines after a comment naming the table.
bool WriteAreaCodeFile(const std::string& path, const std::vector<std::pair<int16_t, int16_t>>& entries,
                       std::string& error);

// "ISOsub.tab" from iso-codes' iso_3166-1.json and iso_3166-2.json in `jsonDir`: "key VERSION 1.x" (x =
// major x 100 + minor of the iso-codes release, "4.15.0" -> 1.415), every "country" line, then the "adm1"
// lines with their parents (a "GB-SCT" parent loses its country prefix). Names are Windows-1252 within
// Latin-1; other characters go through ICU's Latin-ASCII transliterator; a name that still holds one is
// left out and counted.
struct IsoCounts {
  int32_t countries = 0;
  int32_t subdivisions = 0;
  int32_t transliterated = 0;
  int32_t leftOut = 0;
};
bool WriteISOSubFile(const std::string& path, const std::string& jsonDir, const std::string& release,
                     IsoCounts& counts, std::string& error);
// Latin-1 text of UTF-8 (as Windows-1252 bytes); characters outside Latin-1 transliterated. False when
// one is left.
bool ToLatin1(const std::string& utf8, std::string& out, bool& transliterated);

// The record bytes one tile of a spatial file holds (for fixtures): the points must share one tile.
std::vector<uint8_t> EncodeSpatialRecords(const std::vector<SpatialPoint>& points, uint32_t tileID, uint8_t layer,
                                          uint8_t layout, const PhraseTable& phrases);

}  // namespace locfiles
