// Reading TSV records, the ID plan, the synthetic set and the locator folder.
#include "record_set.h"
#include "staged_folder.h"

#include <ambrel/qvl_codes.h>
#include <ambrel/qvl_util.h>
#include <locfiles/locfiles.h>
#include <plat/text/codepage.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace qvloc {

namespace {

// Reads or generates location records, checks their IDs and writes them out as a locator folder.
// ReadTsv and Synthesize append to one vector, where ID 0 marks a record that still needs an ID.
// WriteSet then runs CheckIDs, fills the gaps, sorts the records into places, northern and
// southern points and names, and writes each group into a staging folder. Only the final Commit
// touches the target's own files, so an earlier error return leaves them alone. The packed
// coordinates and type codes used on the way come from the small helpers at the top.
constexpr int32_t kTileLevel = 12;
constexpr int32_t kPlacesTimestamp = 1;
constexpr int32_t kSpatialTimestamp = 1;
constexpr double kZipBoxDegrees = 0.01;  // about 2 km across
constexpr uint32_t kTownFC = 0x08815010u;  // scope 0, form 1, format 1, class 1, group 20 (towns), type 1
constexpr uint32_t kPoiFCs[] = {0x08813C26u, 0x08813CA0u, 0x08813CC0u, 0x08813D24u};
constexpr uint32_t kExitFC = 0x08812810u;  // group 10 (exits), type 1
constexpr uint32_t kElevationFC = 0x08813810u;
constexpr uint32_t kCityGroup = 20;
constexpr const char* kIsoCodesPc = "/usr/share/pkgconfig/iso-codes.pc";
constexpr const char* kIsoCodesJson = "/usr/share/iso-codes/json";

// getline yields no field after a final tab, so one is added: "a\tb\t" gives three fields, the
// last empty. An empty line gives none.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) out.push_back(field);
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

bool EndsWithText(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Degrees are shifted by 256 and scaled by 2^23, so longitude 0 becomes 2147483648. Longitudes
// from -180 up to 180 give 76 to 436 before scaling, which stays below 512 and so fits 32 bits.
uint32_t PackX(double lon) { return static_cast<uint32_t>(std::llround((lon + 256.0) * 8388608.0)); }
// The sign is turned round, so y grows southward: latitude 48 packs to 1744830464, the equator to
// 2147483648. The north/south split and the ZIP box corners in WriteSet depend on this direction.
uint32_t PackY(double lat) { return static_cast<uint32_t>(std::llround((256.0 - lat) * 8388608.0)); }

uint16_t TypeCode(uint32_t fc) {
  return QVLMakeTypeCode(QVLExtractGroupFC(fc), QVLExtractTypeFC(fc), QVLExtractSubtypeFC(fc));
}

// Only a Point may lie in the phone range, 20,000,000 to 4,289,999,999, which still fits 32 bits.
// IDs from 12,000,000 to 19,999,999 have area 1 and fit no kind.
bool FitsPlan(const InputRecord& r) {
  if (r.kind == Kind::Zip) return r.id >= 1 && r.id <= 99999;
  if (r.id >= kFirstPlaceID && r.id < kEndPlaceID) return true;
  const uint32_t area = r.id / kPhoneAreaFactor;
  return r.kind == Kind::Point && area >= 2 && area <= 428;
}

// The installed iso-codes release, from its pkg-config file; empty when not installed.
std::string IsoCodesRelease(const std::string& pcFile) {
  std::ifstream in(pcFile);
  std::string line;
  // A file that could not be opened fails the first getline, so it gives the same empty result as
  // one without a version line.
  while (std::getline(in, line))
    if (line.rfind("Version:", 0) == 0) return line.substr(line.find_first_not_of(" \t", 8));
  return "";
}

bool WriteReferenceTables(const std::string& folder, std::string& error) {
  std::vector<std::pair<int16_t, int16_t>> areas;
  // Each area index maps to the area code 200 above it: index 2 is 202, index 428 is 628.
  for (int16_t index = 2; index <= 428; ++index) areas.emplace_back(index, static_cast<int16_t>(200 + index));
  if (!locfiles::WriteAreaCodeFile(folder + "/area_code.tab", areas, error)) return false;
  const std::string release = IsoCodesRelease(kIsoCodesPc);
  if (release.empty()) {
    error = std::string(kIsoCodesPc) + ": iso-codes is not installed (scripts/install-deps installs it)";
    return false;
  }
  locfiles::IsoCounts counts;
  return locfiles::WriteISOSubFile(folder + "/ISOsub.tab", kIsoCodesJson, release, counts, error);
}

}  // namespace

uint8_t SpatialTier(uint32_t fc) {
  // Types count only within the city group, so a type 1 of another group, such as the exits of
  // kExitFC, still lands in tier 2.
  if (QVLExtractGroupFC(fc) != kCityGroup) return 2;
  const uint32_t type = QVLExtractTypeFC(fc);
  return type == 1 ? 0 : type == 2 ? 1 : 2;
}

// Columns are found by their header name, so their order is free. Reading stops at the first bad
// line, and the records of the lines before it stay in the vector.
bool ReadTsv(const std::string& path, std::vector<InputRecord>& records, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the file";
    return false;
  }
  std::string line;
  if (!std::getline(in, line)) {
    error = path + ":1: no header line";
    return false;
  }
  // The file is opened in binary mode, so the carriage return of a Windows line end is still
  // there. Left in place it would become part of the last column's name.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> header = SplitTabs(line);
  std::map<std::string, size_t> column;
  for (size_t k = 0; k < header.size(); ++k) column[header[k]] = k;
  for (const char* need : {"kind", "id", "name", "country", "state", "fc", "lat", "lon"}) {
    if (!column.count(need)) {
      error = path + ":1: the header names no column \"" + need + "\"";
      return false;
    }
  }
  for (int lineNo = 2; std::getline(in, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + ":" + std::to_string(lineNo);
    const std::vector<std::string> f = SplitTabs(line);
    // A row shorter than the header reads as empty in its missing columns. That is fine for id and
    // state, while an empty fc, lat or lon makes the conversion below throw.
    auto field = [&](const char* name) { return column[name] < f.size() ? f[column[name]] : std::string(); };
    auto bad = [&](const std::string& why) {
      error = where + ": " + why;
      return false;
    };
    InputRecord r;
    r.where = where;
    const std::string kind = field("kind");
    if (kind == "place") r.kind = Kind::Place;
    else if (kind == "zip") r.kind = Kind::Zip;
    else if (kind == "point") r.kind = Kind::Point;
    else return bad("the kind \"" + kind + "\" is none of place, zip, point");
    try {
      size_t used = 0;
      const std::string id = field("id");
      // An empty ID leaves 0, meaning one is to be given. A written 0 is refused because it could
      // not be told apart from that.
      if (!id.empty()) {
        const unsigned long long v = std::stoull(id, &used, 10);
        if (used != id.size() || v == 0 || v > 0xFFFFFFFFull) return bad("the ID \"" + id + "\" is not a number");
        r.id = static_cast<uint32_t>(v);
      }
      const std::string fc = field("fc");
      // Base 0 takes the notation from the prefix, so both 0x08815010 and plain decimal are
      // accepted.
      const unsigned long long v = std::stoull(fc, &used, 0);
      if (used != fc.size() || v > 0xFFFFFFFFull) return bad("the feature code \"" + fc + "\" is not a number");
      r.fc = static_cast<uint32_t>(v);
      r.lat = std::stod(field("lat"), &used);
      r.lon = std::stod(field("lon"), &used);
    } catch (const std::exception&) {
      return bad("a number column holds no number");
    }
    // The test is written as a negated "inside" so that NaN, which fails every comparison, is
    // refused too. Longitude 180 is left out because -180 names the same meridian.
    if (!(r.lat >= -90.0 && r.lat <= 90.0 && r.lon >= -180.0 && r.lon < 180.0))
      return bad("the latitude or longitude is outside the map");
    const std::string utf8 = field("name");
    r.name = plat::utf8_to_cp1252(utf8);
    // Converting back and comparing finds characters that did not survive the conversion. The
    // length limit after it counts Windows-1252 bytes, where an accented letter takes one, not
    // UTF-8 bytes.
    if (plat::cp1252_to_utf8(r.name) != utf8) return bad("the name holds characters outside Windows-1252");
    if (r.name.empty() || r.name.size() > 255) return bad("the name must hold 1 to 255 bytes");
    r.country = field("country");
    r.state = field("state");
    if (r.country.size() != 2) return bad("the country is not a two-letter code");
    if (r.state.size() > 3) return bad("the state code is longer than 3 characters");
    records.push_back(std::move(r));
  }
  return true;
}

bool CheckIDs(const std::vector<InputRecord>& records, std::string& error) {
  // All kinds share this map, as they share one ID space. The pointers stay valid because the
  // vector does not change during the loop.
  std::map<uint32_t, const InputRecord*> seen;
  for (const InputRecord& r : records) {
    if (!r.id) continue;
    if (!FitsPlan(r)) {
      error = r.where + ": the ID " + std::to_string(r.id) + " does not fit the ID plan for its kind";
      return false;
    }
    // emplace keeps the existing entry on a duplicate, so the message can name the record that
    // came first.
    auto [it, fresh] = seen.emplace(r.id, &r);
    if (!fresh) {
      error = r.where + ": the ID " + std::to_string(r.id) + " is also given at " + it->second->where;
      return false;
    }
  }
  return true;
}

void Synthesize(uint32_t seed, uint32_t count, std::vector<InputRecord>& records) {
  // All values are drawn from this one generator, so adding, removing or reordering a draw changes
  // everything generated after it.
  std::mt19937 rng(seed);
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (rng() / 4294967296.0); };
  const char* syllables[] = {"Ash", "ber", "Clay", "ton", "Dale", "ford", "El", "ville", "Fair", "field", "Glen",
                             "wood", "Mont", "réal", "Ost", "burg", "Sankt", "Saint", "Lake", "Port"};
  auto name = [&] {
    // The divisor must equal the number of syllables, and the prefix draw below relies on the last
    // four, from "Sankt" at index 16, being the ones that can stand alone before a name.
    std::string n = syllables[rng() % 20];
    n += syllables[rng() % 20];
    if (rng() % 4 == 0) n = std::string(syllables[16 + rng() % 4]) + " " + n;
    return plat::utf8_to_cp1252(n);
  };
  const char* states[] = {"ME", "OR", "TX", "MA", "CA"};
  auto add = [&](Kind kind, std::string n, const char* state, uint32_t fc, double lat, double lon) {
    InputRecord r;
    r.kind = kind;
    r.name = std::move(n);
    r.country = "US";
    r.state = state;
    r.fc = fc;
    r.lat = lat;
    r.lon = lon;
    r.where = "generated";
    records.push_back(std::move(r));
  };
  // Each town brings 20 records: itself, 18 points of interest and one exit. A count of 100 gives
  // 5 towns, and the fixed extras below add 7 more, so 107 at most.
  const uint32_t towns = std::max<uint32_t>(1, count / 20);
  for (uint32_t t = 0; t < towns; ++t) {
    const double lat = uniform(25.0, 48.0), lon = uniform(-124.0, -67.0);
    const char* state = states[rng() % 5];
    add(Kind::Place, name(), state, kTownFC, lat, lon);
    for (int k = 0; k < 18; ++k)  // points of interest around the town
      add(Kind::Point, name(), "", kPoiFCs[rng() % 4], lat + uniform(-0.05, 0.05), lon + uniform(-0.05, 0.05));
    add(Kind::Point, std::to_string(rng() % 200) + "A", "", kExitFC, lat + 0.07, lon);
  }
  add(Kind::Point, "Mount Synth 3429 m", "", kElevationFC, 46.85, -121.76);
  for (int k = 0; k < 3; ++k) {  // phone-exchange points
    InputRecord r;
    r.kind = Kind::Point;
    // The area index falls in 2 to 428 and the local number has up to seven digits, so the ID
    // always satisfies FitsPlan for a Point.
    r.id = (2 + rng() % 427) * kPhoneAreaFactor + rng() % 10000000;
    r.name = "Exchange " + std::to_string(k);
    r.country = "US";
    r.fc = kPoiFCs[0];
    r.lat = uniform(30.0, 45.0);
    r.lon = uniform(-100.0, -80.0);
    r.where = "generated";
    records.push_back(r);
  }
  for (int k = 0; k < 3; ++k)  // in tile 0 of the southern layer: just south of the equator, east of 0
    add(Kind::Point, "Equator " + std::to_string(k), "", kPoiFCs[1], -0.001 * (k + 1), 0.001 * (k + 1));
  // Drop generated phone IDs that collide with given ones.
  std::set<uint32_t> given;
  // The insert inside the condition is what fills the set; the continue itself has no effect. Only
  // IDs of records that were not generated get in.
  for (const InputRecord& r : records)
    if (r.id && r.where != "generated" && !given.insert(r.id).second) continue;
  // Given records are kept and the order is unchanged. Generated records with ID 0 never match, so
  // only phone-exchange points can drop out.
  records.erase(std::remove_if(records.begin(), records.end(),
                               [&](const InputRecord& r) { return r.where == "generated" && r.id && given.count(r.id); }),
                records.end());
}

// IDs are written into the caller's records before any file is made, and they stay there even when
// a later step fails.
bool WriteSet(const std::string& folder, std::vector<InputRecord>& records, std::string& error,
              const std::map<uint32_t, std::string>& extraNames, bool tiered, const std::atomic<bool>* interrupted) {
  if (!CheckIDs(records, error)) return false;
  std::set<uint32_t> used;
  for (const InputRecord& r : records)
    if (r.id) used.insert(r.id);
  // The counter only moves forward and steps over given IDs: with 200000 and 200001 taken, the
  // first record without an ID gets 200002. Records are served in vector order, so reordering them
  // changes their IDs.
  uint32_t next = kFirstPlaceID;
  for (InputRecord& r : records) {
    if (r.id) continue;
    if (r.kind == Kind::Zip) {
      error = r.where + ": a ZIP record needs its ZIP as its ID";
      return false;
    }
    while (used.count(next)) ++next;
    if (next >= kEndPlaceID) {
      error = "more records than the ID plan holds";
      return false;
    }
    r.id = next;
    used.insert(next++);
  }
  // Written into a staging folder and moved into place at the end: a failure or an interruption leaves
  // the folder as it was.
  StagedFolder stage(folder);
  // From here each early return destroys the stage object, which deletes the staging folder and
  // whatever was written into it.
  if (!stage.Open(error)) return false;
  const std::string& out = stage.Path();
  std::vector<QVLPlaceRecord> places;
  struct TieredPoint : locfiles::SpatialPoint {
    uint8_t tier = 2;
  };
  std::vector<TieredPoint> north, south;
  std::vector<locfiles::IDNameEntry> names;
  for (const InputRecord& r : records) {
    const uint32_t x = PackX(r.lon), y = PackY(r.lat);
    if (r.kind != Kind::Point) {
      QVLPlaceRecord p;
      // The record's name is the ZIP padded to five digits, so 4101 becomes "04101"; the town name
      // goes into IDName instead. The min keeps the unsigned subtraction from wrapping.
      p.m_strName = r.kind == Kind::Zip ? CString(std::string(5 - std::min<size_t>(5, std::to_string(r.id).size()), '0') +
                                                  std::to_string(r.id))
                                        : CString(r.name.c_str());
      p.m_strCountry = r.country.c_str();
      p.m_strState = r.state.c_str();
      p.m_nID = r.id;
      p.m_nTypeCode = TypeCode(r.fc);
      p.m_nLat1 = p.m_nLat2 = y;
      p.m_nLon1 = p.m_nLon2 = x;
      if (r.kind == Kind::Zip) {
        p.m_nZIP = r.id;
        // The first corner is the north-west one and the second the south-east: half a box is
        // added to the latitude for the smaller y and subtracted for the larger. Other places keep
        // both corners on the same point.
        p.m_nLat1 = PackY(r.lat + kZipBoxDegrees / 2);
        p.m_nLat2 = PackY(r.lat - kZipBoxDegrees / 2);
        p.m_nLon1 = PackX(r.lon - kZipBoxDegrees / 2);
        p.m_nLon2 = PackX(r.lon + kZipBoxDegrees / 2);
      }
      places.push_back(p);
      // The added 200,000 keeps the name keys apart: ZIPs end at 99,999, while place names start
      // at 400,000.
      if (r.kind == Kind::Place)
        names.push_back({r.id + kFirstPlaceID, r.country == "US" && !r.state.empty() ? r.name + ", " + r.state : r.name});
      // The town of a ZIP code, under the ZIP itself.
      if (r.kind == Kind::Zip && !r.name.empty())
        names.push_back({r.id, r.state.empty() ? r.name : r.name + ", " + r.state});
    }
    // Places go into the spatial layers as well as into the place file; ZIPs go only into the
    // latter.
    if (r.kind != Kind::Zip) {
      TieredPoint p;
      p.x = x;
      p.y = y;
      p.id = r.id;
      p.name = r.name;
      p.typeCode = TypeCode(r.fc);
      p.tier = SpatialTier(r.fc);
      (y >= QVL_EQUATOR_Y ? south : north).push_back(p);
    }
  }
  for (const auto& [id, name] : extraNames) names.push_back({id, name});
  locfiles::PlaceOptions placeOptions;
  placeOptions.phrases.timestamp = kPlacesTimestamp;
  placeOptions.stateWidth = 3;
  // This one table goes both into SpWords.tab and into the options of every spatial source, so the
  // two carry the same timestamp.
  locfiles::PhraseTable spatialPhrases;
  spatialPhrases.timestamp = kSpatialTimestamp;
  if (!WriteReferenceTables(out, error) ||
      !locfiles::WritePhraseFile(out + "/PlWords.tab", placeOptions.phrases, error) ||
      !locfiles::WritePhraseFile(out + "/SpWords.tab", spatialPhrases, error))
    return false;
  if (!places.empty() && !locfiles::WritePlace(out, places, placeOptions, error)) return false;
  struct Source {
    uint8_t minMag, maxMag;
    int32_t level;
    uint8_t coarsestTier;  // the source shows the points of tiers 0 up to this one
  };
  // The magnification ranges of a tiered set meet without overlap. A tier 0 city is written into
  // all three sources, a tier 2 point only into the one for 14 to 31.
  const std::vector<Source> sources =
      tiered ? std::vector<Source>{{0, 7, 6, 0}, {8, 13, 10, 1}, {14, 31, 14, 2}} : std::vector<Source>{{0, 31, kTileLevel, 2}};
  // A number is used up only when a source is really written, so the files are numbered without
  // gaps. An untiered set with southern points alone therefore has them in source 1.
  int32_t number = 1;
  for (auto* points : {&north, &south}) {
    if (points->empty()) continue;
    for (const Source& s : sources) {
      // Copying into this vector keeps only the SpatialPoint part; the tier has done its work in
      // the filter and is not passed on.
      std::vector<locfiles::SpatialPoint> shown;
      for (const TieredPoint& p : *points)
        if (p.tier <= s.coarsestTier) shown.push_back(p);
      if (shown.empty()) continue;
      locfiles::SpatialOptions o;
      o.number = number++;
      o.layer = points == &south ? 1 : 0;
      o.level = s.level;
      o.minMag = s.minMag;
      o.maxMag = s.maxMag;
      o.phrases = spatialPhrases;
      if (!locfiles::WriteSpatial(out, shown, o, error)) return false;
    }
  }
  if (!locfiles::WriteIDName(out, names, {}, error)) return false;
  // The flag is read once, after all files are staged and before any is moved. Raising it earlier
  // does not cut the writing short, and raising it later has no effect.
  if (interrupted != nullptr && interrupted->load()) {
    error = "interrupted: " + folder + " is left as it was";
    return false;
  }
  // The earlier set's locator files that this one does not write would mix the two: its spatial sources
  // would overlap the new ones, and its place files (a set without places writes none) would answer names
  // under IDs the new set gives to other records.
  return stage.Commit(
      [](const std::string& file) {
        // Names are compared in lower case so that files in another spelling are found too. The
        // unsigned char parameter matters because tolower is undefined for negative values.
        std::string name = file;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        return (name.rfind("sploc", 0) == 0 && (EndsWithText(name, ".idx") || EndsWithText(name, ".dat"))) ||
               name == "place.idx" || name == "place.dat" || name == "placeid.idx";
      },
      error);
}

}  // namespace qvloc
