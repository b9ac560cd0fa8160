// Helpers of the locator tests: hex fixtures, place records and points, and paths as the locators
// build them.
#pragma once

#include <ambrel/qvl_result.h>
#include <ambrel/qvl_util.h>
#include <locfiles/locfiles.h>
#include <plat/testing/environment.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_test {

// Bytes from hex digit pairs; blanks and newlines between pairs are ignored.
inline std::string Hex(const std::string& text) {
  std::string out, digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
  for (size_t k = 0; k + 1 < digits.size(); k += 2)
    out += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
  return out;
}

inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A packed point from degrees.
inline uint32_t PackX(double lon) { return static_cast<uint32_t>((lon + 256.0) * 8388608.0); }
inline uint32_t PackY(double lat) { return static_cast<uint32_t>((256.0 - lat) * 8388608.0); }

inline QVLPlaceRecord Place(const char* name, const char* country, const char* state, uint32_t id,
                            uint32_t y = 0x70000000u, uint32_t x = 0x70000000u, uint16_t typeCode = 0x0501) {
  QVLPlaceRecord r;
  r.m_strName = name;
  r.m_strCountry = country;
  r.m_strState = state;
  r.m_nID = id;
  r.m_nLat1 = r.m_nLat2 = y;
  r.m_nLon1 = r.m_nLon2 = x;
  r.m_nTypeCode = typeCode;
  return r;
}

inline locfiles::SpatialPoint Point(uint32_t id, uint32_t x, uint32_t y, const char* name = "",
                                    uint16_t typeCode = 0x0501) {
  locfiles::SpatialPoint p;
  p.id = id;
  p.x = x;
  p.y = y;
  p.name = name;
  p.typeCode = typeCode;
  return p;
}

// The first type code whose feature code (scope 0, form 1, format 1, class 1) satisfies the test; 0 when
// none does.
template <class Test>
uint16_t TypeCodeWhere(Test test) {
  for (uint32_t tc = 1; tc < 0x10000; ++tc) {
    const auto c = static_cast<uint16_t>(tc);
    if (test(QVLMakeFC(0, 1, 1, 1, QVLExtractGroup(c), QVLExtractType(c), QVLExtractSubtype(c)))) return c;
  }
  return 0;
}

// The three records of the hand-written Place fixture: a point, a box of encoding 1 and one of
// encoding 3.
inline std::vector<QVLPlaceRecord> HexPlaceRecords() {
  std::vector<QVLPlaceRecord> r = {Place("Bern", "CH", "BE", 1, 0x70000000u, 0x80000000u),
                                   Place("Berne", "CH", "BE", 2, 0x70000010u, 0x80000010u),
                                   Place("Zug", "CH", "ZG", 3, 0x70000020u, 0x80000020u)};
  r[1].m_nLat2 += 1;
  r[1].m_nLon2 -= 1;
  r[2].m_nLat2 = 0x70100020u;
  return r;
}

// The hand-written Place fixture's records written by locfiles::WritePlace with its layout: header
// format 7 of 64 bytes, two records a block (block 0 at 64 of "Place.idx", block 1 at 89, the end byte at
// 113; records at 0, 25 and 49 of "Place.dat", 81 bytes).
inline bool WriteHexPlaceFiles(const std::string& folder, std::string& error) {
  locfiles::PlaceOptions o;
  o.blockSize = 2;
  o.adjust = [](locfiles::LocHeader& h) {
    h.headerFormat = 7;
    h.headerLength = 64;
  };
  return locfiles::WritePlace(folder, HexPlaceRecords(), o, error);
}

// The index path as a locator builds it for a source in `folder`.
inline std::string SourcePath(const plat::testing::ScratchDir& dir, const std::string& file) {
  return dir.path().string() + "\\" + file;
}

}  // namespace ambrel_test
