// A location manager over fixed writer-made locator files for the query fuzz targets, made once per
// process in the scratch folder, and a reader of the fuzz input's fields.
#pragma once

#include <ambrel/qvl_mgr.h>
#include <locfiles/locfiles.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_files.h"

namespace ambrel_fuzz {

// Packed coordinates of degrees.
inline uint32_t pack_x(double lon) { return static_cast<uint32_t>((lon + 256.0) * 8388608.0); }
inline uint32_t pack_y(double lat) { return static_cast<uint32_t>((256.0 - lat) * 8388608.0); }

// The reference folder (type table, ISO codes, phrase and area-code tables) and the locator files:
// places (four a block, with ZIP-code names) and points of both hemispheres around (-70, 43) and (150, -33).
// The fixture could not be made: the target cannot run.
[[noreturn]] inline void fail(const std::string& why) {
  std::fprintf(stderr, "query fuzz fixture: %s\n", why.c_str());
  std::abort();
}

inline CQVLMgr& fixture_manager() {
  static CQVLMgr* mgr = [] {
    namespace fs = std::filesystem;
    const std::string root = scratch_folder() + "/fixture";
    fs::create_directories(root);
    auto put = [&](const std::string& name, const std::string& text) {
      std::ofstream(root + "/" + name, std::ios::binary) << text;
    };
    put("LocatorCodes.tab", small_type_table());
    put("ISOsub.tab", "key\tVERSION\t1.415\ncountry\tUS\t\t\tUnited States\nadm1\tUS\tME\t\tMaine\n"
                      "adm1\tUS\tOR\t\tOregon\ncountry\tAU\t\t\tAustralia\nadm1\tAU\tNSW\t\tNew South Wales\n");
    put("area_code.tab", "3\t207\n8\t503\n");
    put("PlWords.tab", ";VERSION\t2.0\n;TIMESTAMP\t22\n1\tPort\n2\tland\n");
    put("SpWords.tab", ";VERSION\t2.0\n;TIMESTAMP\t11\n1\tSaint \n");
    put("vpmap.tab", "PARKAREA\tPARK\t1\n");

    std::vector<QVLPlaceRecord> places;
    const char* names[][3] = {{"Augusta", "US", "ME"},  {"Bangor", "US", "ME"},    {"Bath", "US", "ME"},
                              {"Portland", "US", "ME"}, {"Portland", "US", "OR"},  {"Portland", "AU", "NSW"},
                              {"Portsmouth", "US", "NH"}, {"Saco", "US", "ME"},    {"Saint Albans", "US", "VT"},
                              {"Salem", "US", "OR"},    {"Sydney", "AU", "NSW"},   {"Topsham", "US", "ME"},
                              {"04101", "US", "ME"},    {"04102", "US", "ME"},     {"97201", "US", "OR"},
                              {"Zurich", "CH", ""}};
    uint32_t id = 200001;
    for (const auto& n : names) {
      QVLPlaceRecord r;
      r.m_strName = n[0];
      r.m_strCountry = n[1];
      r.m_strState = n[2];
      r.m_nID = n[0][0] == '0' || n[0][0] == '9' ? static_cast<uint32_t>(std::atoi(n[0])) : id++;
      r.m_nLat1 = r.m_nLat2 = pack_y(43.0 + (r.m_nID % 7) * 0.1);
      r.m_nLon1 = r.m_nLon2 = pack_x(-70.0 - (r.m_nID % 5) * 0.1);
      r.m_nTypeCode = 0x0400;
      places.push_back(r);
    }
    locfiles::PlaceOptions po;
    po.blockSize = 4;
    po.stateWidth = 3;
    po.phrases.phrases = {"", "Port", "land"};
    po.phrases.timestamp = 22;
    std::string error;
    if (!locfiles::WritePlace(root, places, po, error)) fail(error);

    for (int layer = 0; layer < 2; ++layer) {
      std::vector<locfiles::SpatialPoint> points;
      for (uint32_t k = 0; k < 400; ++k) {
        locfiles::SpatialPoint p;
        p.id = 300000 + layer * 1000 + k;
        const double dx = (k % 20) * 0.05, dy = (k / 20) * 0.05;
        p.x = layer == 0 ? pack_x(-71.0 + dx) : pack_x(149.5 + dx);
        p.y = layer == 0 ? pack_y(42.5 + dy) : pack_y(-33.5 - dy);
        p.typeCode = k % 3 ? 0x0420 : 0x0C10;
        if (k % 4) p.name = "Spot " + std::to_string(k % 9);  // every fourth point without a name
        points.push_back(p);
      }
      locfiles::SpatialOptions so;
      so.number = layer + 1;
      so.layer = static_cast<uint8_t>(layer);
      so.level = 12;
      so.phrases.timestamp = 11;
      if (!locfiles::WriteSpatial(root, points, so, error)) fail(error);
    }
    auto* m = new CQVLMgr;
    CString err;
    if (m->SetRefDir(root.c_str(), err) == CQVLMgr::kRefDirErrors) fail(err.str());
    if (!m->SetSources(root.c_str(), "", root.c_str(), err)) fail(err.str());
    return m;
  }();
  return *mgr;
}

// The input's fields in order; past its end every field reads as zero or empty.
struct InputReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  int16_t i16() { return static_cast<int16_t>(byte() | (byte() << 8)); }
  uint32_t u32() { return static_cast<uint32_t>(i16() & 0xFFFF) | (static_cast<uint32_t>(i16() & 0xFFFF) << 16); }
  // Bytes up to a NUL (at most 80 of them; any bytes at all).
  CString text() {
    std::string s;
    while (at < size && s.size() < 80) {
      const char c = static_cast<char>(data[at++]);
      if (c == '\0') break;
      s += c;
    }
    return CString(s.c_str());
  }
};

}  // namespace ambrel_fuzz
