// Fixture text for the type-system tests: rows of "LocatorCodes.tab" built from their fields, a small
// tree of about twenty types with mixed kind flags, and a manager that loads text from a scratch folder.
#pragma once

#include <ambrel/qvl_mgr.h>
#include <plat/testing/environment.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ambrel_test {

struct Row {
  Row() = default;
  Row(uint32_t fc_, std::string name_, std::string id_, int place_ = 0, int spatial_ = 0, int other_ = 0,
      int spatial3d_ = 0, int flagA_ = 0, int zoom_ = -1, std::string icon_ = "", std::string bitmap_ = "",
      std::string bitmap2_ = "")
      : fc(fc_), name(std::move(name_)), id(std::move(id_)), place(place_), spatial(spatial_), other(other_),
        spatial3d(spatial3d_), flagA(flagA_), zoom(zoom_), icon(std::move(icon_)), bitmap(std::move(bitmap_)),
        bitmap2(std::move(bitmap2_)) {}

  uint32_t fc = 0;
  std::string name;
  std::string id;
  int place = 0, spatial = 0, other = 0, spatial3d = 0;
  int flagA = 0;
  int zoom = -1;
  std::string icon, bitmap, bitmap2;
};

// One version-11 data row (26 fields), or of version 9/10 (22/24 fields).
inline std::string row_text(const Row& r, int version = 11) {
  const uint32_t fc = r.fc;
  std::vector<std::string> c(26);
  c[0] = "T";
  c[1] = r.name;
  c[2] = std::to_string((fc >> 10) & 63);
  c[3] = std::to_string((fc >> 4) & 63);
  c[4] = std::to_string(fc & 15);
  c[5] = std::to_string(r.zoom);
  c[6] = std::to_string(r.flagA);
  c[7] = std::to_string(r.place);
  c[8] = std::to_string(r.spatial);
  c[9] = "0";
  c[10] = "0";
  c[11] = r.icon;
  c[12] = r.id;
  c[14] = std::to_string(r.other);
  c[15] = std::to_string(fc >> 30);
  c[16] = std::to_string((fc >> 27) & 7);
  c[17] = std::to_string((fc >> 23) & 15);
  c[18] = std::to_string((fc >> 16) & 127);
  c[19] = r.bitmap;
  c[22] = std::to_string(fc);
  c[23] = "6";
  c[24] = std::to_string(r.spatial3d);
  c[25] = r.bitmap2;
  size_t n = version >= 11 ? 26 : version == 10 ? 24 : 22;
  std::string s;
  for (size_t i = 0; i < n; ++i) s += (i ? "\t" : "") + c[i];
  return s;
}

inline std::string key_row(const std::string& version) { return "KEY\tVERSION " + version; }

// Joins lines with LF or CR LF.
inline std::string lines(const std::vector<std::string>& ls, bool crlf = false) {
  std::string s;
  for (const auto& l : ls) s += l + (crlf ? "\r\n" : "\n");
  return s;
}

// The fixture tree (version 11): FC 0 root, the legacy class chain, three groups of points of interest,
// a city group with flag-A subtypes, an area group, a phone group, and the scope-1 root. Parents carry the
// kind flags of their children.
inline std::vector<Row> fixture_rows() {
  return {
      {0x00000000, "All", "ALL", 1, 1, 1, 1},
      {0x08000000, "Places", "PLACES", 1, 1, 1, 1},
      {0x08800000, "Points", "POINTS", 1, 1, 1, 1},
      {0x08810000, "Legacy", "LEGACY", 1, 1, 1, 1, 0, -1, "icons\\legacy.ico", "bitmaps\\legacy.bmp"},
      {0x08810400, "Food", "FOOD", 1, 0, 0, 0, 0, 14, "icons\\food.ico"},
      {0x08810410, "Restaurant;dining", "RESTAURANT", 1, 0, 0, 0, 0, 15},
      {0x08810411, "Pizza Restaurant", "PIZZA", 1, 0, 0, 0, 0, 16},
      {0x08810420, "Coffee Shop/Cafe;espresso", "COFFEE", 1, 0, 0, 0, 0, 16, "", "bitmaps\\coffee.bmp", "bitmaps\\coffee2.bmp"},
      {0x08810430, "Tea House", "TEA", 1, 0, 0, 0},
      {0x08810800, "Lodging", "LODGING", 1, 1, 0, 0},
      {0x08810810, "Hotel", "HOTEL", 1, 0, 0, 0},
      {0x08810820, "Campground", "CAMP", 1, 1, 0, 0},
      {0x08811000, "Theater and Culture", "CULTURE", 1, 0, 0, 1},
      {0x08811010, "Movie Theater", "THEATER", 1, 0, 0, 0},
      {0x08811020, "Monument", "MONUMENT", 0, 0, 0, 1},
      {0x08813000, "Areas", "AREAS", 0, 1, 0, 0},
      {0x08813010, "Park Area", "PARKAREA", 0, 1, 0, 0},
      {0x08814000, "Phone", "PHONE", 0, 0, 1, 0},
      {0x08814010, "Area Code", "areacode", 0, 0, 1, 0},
      {0x08815000, "Cities", "CITIES", 1, 0, 0, 0},
      {0x08815010, "City", "CITY", 1, 0, 0, 0},
      {0x08815011, "Suburb", "SUBURB", 1, 0, 0, 0, 1},
      {0x40000000, "Run-time", "RUNTIME", 1, 1, 1, 1},
  };
}

inline std::string fixture_text(bool crlf = false, const std::vector<Row>& extra = {}) {
  std::vector<std::string> ls;
  ls.push_back("Row\tName\tGroup\tType\tSubtype\tZ\tA\tP\tS\tB\tN\tI\tID\tU\tO\tScope\tForm\tFormat\tClass\tBmp\tT2\tT3\tC\tD\t3D\tB2");
  ls.push_back(key_row("11.0"));
  for (const Row& r : fixture_rows()) ls.push_back(row_text(r));
  for (const Row& r : extra) ls.push_back(row_text(r));
  return lines(ls, crlf);
}

// A manager over a scratch reference folder.
struct Loaded {
  plat::testing::ScratchDir dir;
  std::unique_ptr<CQVLMgr> mgr = std::make_unique<CQVLMgr>();
  CString loadError, linkErrors, linkWarnings;
  CQVLMgr::RefDirError result = CQVLMgr::kRefDirOk;

  std::string folder() const { return dir.path().string(); }
  void write(const std::string& name, const std::string& bytes) { dir.write_file(name, bytes); }
  CQVLMgr::RefDirError load(const std::string& types, const std::string& ignore = "") {
    write("LocatorCodes.tab", types);
    if (!ignore.empty()) write("ignorekeys.tab", ignore);
    mgr->SetRefDirOnly(folder().c_str());
    result = mgr->InitializeTypeSystemIfNecessary("", loadError, linkErrors, linkWarnings);
    return result;
  }
  CQVLType* type(uint32_t fc) const { return mgr->GetTypeForFC(fc, FALSE); }
};

}  // namespace ambrel_test
