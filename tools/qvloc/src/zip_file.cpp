// Reading GeoNames' US postal-code file into ZIP records and county names.
#include "zip_file.h"

#include <locfiles/locfiles.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace qvloc {

namespace {

// Supplies ZIP records and county names, either read from a tab-separated postal file or made up
// for US places that are already loaded. ReadZipFile checks each line, adds its county's name
// under the number CountyID builds, and appends the ZIP unless the records already hold it.
// SynthesizeZips needs no file and numbers ZIPs from the state's FIPS code. Both rely on
// kStateFips and must run after the other records are loaded, since they look at those first.
constexpr uint32_t kZipFC = 0x08813430u;  // the "zipsublabel" type
// County numbers run from 101,001 to 178,999 with the states listed here, between the ZIPs and the
// place names that share IDName with them.
constexpr uint32_t kFirstCountyID = 100000;
constexpr size_t kZipFields = 12;

struct StateFips {
  const char* code;
  uint32_t fips;
};
constexpr StateFips kStateFips[] = {
    {"AL", 1},  {"AK", 2},  {"AZ", 4},  {"AR", 5},  {"CA", 6},  {"CO", 8},  {"CT", 9},  {"DE", 10}, {"DC", 11},
    {"FL", 12}, {"GA", 13}, {"HI", 15}, {"ID", 16}, {"IL", 17}, {"IN", 18}, {"IA", 19}, {"KS", 20}, {"KY", 21},
    {"LA", 22}, {"ME", 23}, {"MD", 24}, {"MA", 25}, {"MI", 26}, {"MN", 27}, {"MS", 28}, {"MO", 29}, {"MT", 30},
    {"NE", 31}, {"NV", 32}, {"NH", 33}, {"NJ", 34}, {"NM", 35}, {"NY", 36}, {"NC", 37}, {"ND", 38}, {"OH", 39},
    {"OK", 40}, {"OR", 41}, {"PA", 42}, {"RI", 44}, {"SC", 45}, {"SD", 46}, {"TN", 47}, {"TX", 48}, {"UT", 49},
    {"VT", 50}, {"VA", 51}, {"WA", 53}, {"WV", 54}, {"WI", 55}, {"WY", 56}, {"AS", 60}, {"GU", 66}, {"MP", 69},
    {"PR", 72}, {"VI", 78},
};

// Empty fields are kept, also at the end, and an empty line gives one empty field. The exact field
// count in ReadZipFile depends on that.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == '\t') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A decimal number of 1 to `digits` digits, else -1.
int64_t Digits(const std::string& text, size_t digits) {
  // Leading zeros are accepted and shorter texts pass: "00501" gives 501. The length limit also
  // keeps the sum from overflowing.
  if (text.empty() || text.size() > digits) return -1;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

int32_t SynthesizeZips(std::vector<InputRecord>& records) {
  std::set<uint32_t> used;
  for (const InputRecord& r : records)
    if (r.kind == Kind::Zip) used.insert(r.id);
  // Remembers where each state stopped, so the search for a free number does not start again at 1
  // for every place.
  std::map<uint32_t, uint32_t> next;  // state FIPS -> next n
  // New records are collected apart, because appending to the vector being looped over could
  // invalidate the loop's iterators.
  std::vector<InputRecord> zips;
  for (const InputRecord& r : records) {
    if (r.kind != Kind::Place || r.country != "US") continue;
    uint32_t fips = 0;
    for (const StateFips& s : kStateFips)
      if (r.state == s.code) fips = s.fips;
    if (!fips) continue;
    // A place in Maine (23) gets 23001, the next one 23002, skipping ZIPs in use. Once 999 is
    // passed, further places of that state get no ZIP.
    uint32_t& n = next.emplace(fips, 1).first->second;
    while (n <= 999 && used.count(fips * 1000 + n)) ++n;
    if (n > 999) continue;
    // The copy brings along the place's name, state and position; the fields that differ for a ZIP
    // are replaced below.
    InputRecord z = r;
    z.kind = Kind::Zip;
    z.id = fips * 1000 + n++;
    z.fc = kZipFC;
    z.geonameId = 0;
    z.where = "synthesised for " + r.where;
    used.insert(z.id);
    zips.push_back(std::move(z));
  }
  records.insert(records.end(), zips.begin(), zips.end());
  return static_cast<int32_t>(zips.size());
}

uint32_t CountyID(const std::string& stateCode, uint32_t countyFips) {
  // A number above 999 would run into the next state's range. County 5 of Maine gives 100000 +
  // 23000 + 5 = 123005.
  if (countyFips < 1 || countyFips > 999) return 0;
  for (const StateFips& s : kStateFips)
    if (stateCode == s.code) return kFirstCountyID + 1000 * s.fips + countyFips;
  return 0;
}

bool ReadZipFile(const std::string& path, std::vector<InputRecord>& records, std::map<uint32_t, std::string>& names,
                 ZipCounts& counts, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the file";
    return false;
  }
  // ZIPs loaded earlier take precedence and the file's line is merely counted, whereas a ZIP
  // repeated within the file is an error.
  std::set<uint32_t> given;
  for (const InputRecord& r : records)
    if (r.kind == Kind::Zip && r.id) given.insert(r.id);
  std::map<uint32_t, std::string> seen;  // ZIP -> "FILE:LINE" of this file
  std::string line;
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + ":" + std::to_string(lineNo);
    auto bad = [&](const std::string& why) {
      error = where + ": " + why;
      return false;
    };
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != kZipFields) return bad("expected 12 tab-separated fields, found " + std::to_string(f.size()));
    if (f[0] != "US") return bad("the country \"" + f[0] + "\" is not US");
    const int64_t zip = Digits(f[1], 5);
    // Digits also accepts shorter numbers, so the length needs its own test; "00000" fails as 0.
    if (zip < 1 || f[1].size() != 5) return bad("the ZIP \"" + f[1] + "\" is not five digits from 00001");
    if (f[4].empty()) {
      // The file lists military post offices (APO, FPO, DPO) without a state: no place to put them.
      ++counts.read;
      ++counts.noState;
      continue;
    }
    if (f[4].size() != 2) return bad("the state code \"" + f[4] + "\" is not two letters");
    InputRecord r;
    r.kind = Kind::Zip;
    r.id = static_cast<uint32_t>(zip);
    r.country = "US";
    r.state = f[4];
    r.fc = kZipFC;
    r.where = where;
    try {
      size_t used = 0;
      r.lat = std::stod(f[9], &used);
      if (used != f[9].size()) return bad("the latitude is not a number");
      r.lon = std::stod(f[10], &used);
      if (used != f[10].size()) return bad("the longitude is not a number");
    } catch (const std::exception&) {
      return bad("the latitude or longitude is not a number");
    }
    if (!(r.lat >= -90.0 && r.lat <= 90.0 && r.lon >= -180.0 && r.lon < 180.0))
      return bad("the latitude or longitude is outside the map");
    // After a successful read, this count equals noState, nonLatin1, given and kept together.
    ++counts.read;
    bool transliterated = false;
    if (!locfiles::ToLatin1(f[2], r.name, transliterated) || r.name.empty() || r.name.size() > 255) {
      ++counts.nonLatin1;
      continue;
    }
    if (!f[6].empty()) {
      const int64_t county = Digits(f[6], 3);
      if (county < 0) return bad("the county FIPS code \"" + f[6] + "\" is not 1 to 3 digits");
      std::string countyName;
      const uint32_t id = CountyID(r.state, static_cast<uint32_t>(county));
      // The first name seen for a county stays and is counted once. This comes before the check
      // for given ZIPs, so a skipped ZIP still contributes its county.
      if (id && !f[5].empty() && locfiles::ToLatin1(f[5], countyName, transliterated) && !countyName.empty() &&
          countyName.size() <= 255 && names.emplace(id, countyName).second)
        ++counts.counties;
    }
    auto [it, fresh] = seen.emplace(r.id, where);
    if (!fresh) return bad("the ZIP " + f[1] + " is also given at " + it->second);
    if (given.count(r.id)) {
      ++counts.given;
      continue;
    }
    records.push_back(std::move(r));
    ++counts.kept;
  }
  return true;
}

}  // namespace qvloc
