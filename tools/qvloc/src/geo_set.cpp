// GeoNames' cities as place records: admin-1 regions matched to ISO subdivisions, names in Latin-1.
#include "geo_set.h"

#include <locfiles/locfiles.h>

#include <nlohmann/json.hpp>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <fstream>
#include <memory>
#include <tuple>

namespace qvloc {

namespace {

// The four codes differ only in the second-lowest hex digit, which carries the type from 1 to 4.
constexpr uint32_t kLargeCityFC = 0x08815010u;  // group 20, type 1: "Large City"
constexpr uint32_t kCityFC = 0x08815020u;       // type 2: "City"
constexpr uint32_t kTownFC = 0x08815030u;       // type 3: "Town"
constexpr uint32_t kVillageFC = 0x08815040u;    // type 4: "Village"
// The limits are inclusive lower bounds: exactly 1000000 people make a Large City, 999999 a City.
constexpr uint32_t kLargeCityPopulation = 1000000;
constexpr uint32_t kCityPopulation = 100000;
constexpr uint32_t kTownPopulation = 10000;

// Words around a region's own name, after the key's folding (lower case, single spaces).
constexpr const char* kPrefixes[] = {
    "state of ",       "province of ",   "provincia de ",  "provincia di ", "provincia del ", "departamento de ",
    "departamento del ", "departement de ", "region de ",   "region of ",    "canton of ",     "canton de ",
    "land ",           "city of ",       "municipality of ", "republic of ", "governorate of ", "estado de ",
    "county of ",      "district of ",   "prefecture of ",
};
// The leading space makes a suffix match whole words only, and leaves a name that consists of the
// word alone as it is.
constexpr const char* kSuffixes[] = {
    " province", " region", " state", " governorate", " district", " oblast", " prefecture", " county",
    " department", " municipality", " krai", " kray", " republic", " voivodeship", " city", " emirate",
};

// The stream operator throws on malformed JSON; the exception becomes a message with the path, so
// callers only test the result.
bool ReadJson(const std::string& path, nlohmann::json& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the file (iso-codes; scripts/install-deps installs it)";
    return false;
  }
  try {
    in >> out;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

// Searching backwards from position 0 tries that position only, so this is a prefix test.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
bool EndsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

}  // namespace

// Reduces a region's name to a key that two spellings share. LoadIsoIndex stores subdivisions
// under it and MatchAdmin1 looks names up with it, so a change here affects both sides alike.
// "Provincia de Córdoba" folds to "provincia de cordoba" and ends as "cordoba".
std::string SubdivisionKey(const std::string& utf8) {
  // Created on the first call and kept, since the key is computed for each subdivision and for
  // many cities.
  static std::unique_ptr<icu::Transliterator> fold = [] {
    UErrorCode status = U_ZERO_ERROR;
    return std::unique_ptr<icu::Transliterator>(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
  }();
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  if (fold) fold->transliterate(text);
  std::string ascii;
  text.toUTF8String(ascii);
  std::string key;
  // A run of other characters becomes one space, and none at the start: "Île-de-France" gives "ile
  // de france". The word lists rely on this form.
  for (char c : ascii) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (word) key += c;
    else if (!key.empty() && key.back() != ' ') key += ' ';
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  // Repeated until a pass removes nothing, because one removal can expose another word: "x
  // province region" loses " region" in the first pass and " province" in the second. The size
  // tests keep the key from becoming empty.
  for (bool changed = true; changed;) {
    changed = false;
    for (const char* p : kPrefixes) {
      const std::string prefix = p;
      if (StartsWith(key, p) && key.size() > prefix.size()) {
        key.erase(0, prefix.size());
        changed = true;
      }
    }
    for (const char* s : kSuffixes) {
      const std::string suffix = s;
      if (EndsWith(key, suffix) && key.size() > suffix.size()) {
        key.erase(key.size() - suffix.size());
        changed = true;
      }
    }
  }
  return key;
}

bool LoadIsoIndex(const std::string& jsonDir, IsoIndex& index, std::string& error) {
  nlohmann::json countries, subdivisions;
  if (!ReadJson(jsonDir + "/iso_3166-1.json", countries, error) ||
      !ReadJson(jsonDir + "/iso_3166-2.json", subdivisions, error))
    return false;
  try {
    for (const nlohmann::json& c : countries.at("3166-1")) index.countries.insert(c.at("alpha_2").get<std::string>());
    for (const nlohmann::json& s : subdivisions.at("3166-2")) {
      const std::string code = s.at("code").get<std::string>();
      // Splits "DE-BY" into the country DE and the code BY, which is the form a record's state
      // takes; an entry without a dash is skipped.
      const size_t dash = code.find('-');
      if (dash == std::string::npos) continue;
      // The first subdivision of a key keeps it (iso-codes lists the top level before its parts).
      index.subdivisions[code.substr(0, dash)].emplace(SubdivisionKey(s.value("name", std::string())),
                                                       code.substr(dash + 1));
    }
  } catch (const std::exception& e) {
    error = jsonDir + "/iso_3166-2.json: " + e.what();
    return false;
  }
  return true;
}

std::string MatchAdmin1(const IsoIndex& index, const std::string& country, const std::string& admin1Code,
                        const std::string& admin1Name) {
  const auto subs = index.subdivisions.find(country);
  if (subs == index.subdivisions.end()) return "";
  // In the US the admin-1 code is the state code itself, so names are not compared. The map is
  // keyed by name, hence the scan, and a code the index lacks gives no state.
  if (country == "US") {
    for (const auto& [key, code] : subs->second)
      if (code == admin1Code) return code;
    return "";
  }
  if (admin1Name.empty()) return "";
  const auto it = subs->second.find(SubdivisionKey(admin1Name));
  return it == subs->second.end() ? "" : it->second;
}

// Tested from the largest limit down, so the first that fits decides: 250000 is a City, 9999 a
// Village.
uint32_t CityFeatureCode(uint32_t population) {
  if (population >= kLargeCityPopulation) return kLargeCityFC;
  if (population >= kCityPopulation) return kCityFC;
  if (population >= kTownPopulation) return kTownFC;
  return kVillageFC;
}

void AddCities(const std::vector<City>& cities, const IsoIndex& index, std::vector<InputRecord>& records,
               GeoCounts& counts) {
  // Taken before any city is added, so it holds the places already in the records only. Two cities
  // that share name, country and state are therefore both written.
  std::set<std::tuple<std::string, std::string, std::string>> given;
  for (const InputRecord& r : records)
    if (r.kind == Kind::Place) given.emplace(r.name, r.country, r.state);
  for (const City& c : cities) {
    ++counts.read;
    if (!index.countries.count(c.country)) {
      ++counts.unknownCountry;
      continue;
    }
    InputRecord r;
    bool transliterated = false;
    // The length is tested after conversion, in Latin-1 bytes. Empty and overlong names are
    // counted with the non-Latin-1 ones.
    if (!locfiles::ToLatin1(c.name, r.name, transliterated) || r.name.empty() || r.name.size() > 255) {
      ++counts.nonLatin1;
      continue;
    }
    r.kind = Kind::Place;
    r.country = c.country;
    // Needed before the comparison below, as the state is part of what makes a place the same. An
    // unmatched region leaves it empty, and the city is still written.
    r.state = MatchAdmin1(index, c.country, c.admin1Code, c.admin1Name);
    if (given.count({r.name, r.country, r.state})) {
      ++counts.given;
      continue;
    }
    // Counted only after the last reason to leave a city out.
    if (!r.state.empty()) ++counts.admin1Matched;
    r.fc = CityFeatureCode(c.population);
    r.lat = c.lat;
    r.lon = c.lon;
    r.geonameId = c.geonameId;
    r.where = "GeoNames " + std::to_string(c.geonameId);
    records.push_back(std::move(r));
    ++counts.written;
  }
}

}  // namespace qvloc
