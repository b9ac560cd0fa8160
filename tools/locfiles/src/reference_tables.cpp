// The reference tables written beside the locator files: "area_code.tab" and "ISOsub.tab".
#include <locfiles/locfiles.h>

#include "byte_writer.h"

#include <nlohmann/json.hpp>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace locfiles {

namespace {

// Builds two tab-separated text tables, one from number pairs and one from a pair of JSON files.
// For the latter, each name passes through ToLatin1, which yields one byte per character or fails,
// and the outcome feeds the counters. This test decides both whether a name needs transliteration
// and whether the result can be stored. It also rejects 0x7F-0x9F, since Windows-1252 gives most
// of 0x80-0x9F other characters than Unicode does.
bool Latin1Only(const icu::UnicodeString& s) {
  for (int32_t k = 0; k < s.length(); ++k) {
    const char16_t c = s.charAt(k);
    if (c > 0xFF || (c >= 0x7F && c <= 0x9F)) return false;
  }
  return true;
}

bool ReadJson(const std::string& path, nlohmann::json& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the file (iso-codes is installed by scripts/install-deps)";
    return false;
  }
  // The parser throws on malformed JSON; catching it here keeps to the convention of false plus a
  // message.
  try {
    in >> out;
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace

bool ToLatin1(const std::string& utf8, std::string& out, bool& transliterated) {
  transliterated = false;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
  if (!Latin1Only(text)) {
    UErrorCode status = U_ZERO_ERROR;
    // Created on the first name that needs it and reused afterwards. If creation fails the pointer
    // stays null, and later names that need it fail too.
    static std::unique_ptr<icu::Transliterator> latin(
        icu::Transliterator::createInstance("Latin-ASCII", UTRANS_FORWARD, status));
    if (!latin) return false;
    // Only the characters outside Latin-1 are transliterated.
    icu::UnicodeString result;
    for (int32_t k = 0; k < text.length();) {
      const UChar32 c = text.char32At(k);
      icu::UnicodeString piece(c);
      // Accents within Latin-1 survive this way: "Łódź" becomes "Lódz", with its ó intact.
      if (c > 0xFF || (c >= 0x7F && c <= 0x9F)) latin->transliterate(piece);
      result += piece;
      // A character outside the basic plane takes two UTF-16 units and must be stepped over whole.
      k += U16_LENGTH(c);
    }
    text = result;
    transliterated = true;
    // Some scripts, such as Cyrillic, pass through Latin-ASCII unchanged, so the result is tested
    // again.
    if (!Latin1Only(text)) return false;
  }
  out.clear();
  for (int32_t k = 0; k < text.length(); ++k) out += static_cast<char>(text.charAt(k));
  return true;
}

bool WriteAreaCodeFile(const std::string& path, const std::vector<std::pair<int16_t, int16_t>>& entries,
                       std::string& error) {
  std::string text = ";area index\tarea code\n";
  for (const auto& [index, code] : entries) text += std::to_string(index) + "\t" + std::to_string(code) + "\n";
  return WriteFileText(path, text, error);
}

bool WriteISOSubFile(const std::string& path, const std::string& jsonDir, const std::string& release,
                     IsoCounts& counts, std::string& error) {
  counts = IsoCounts{};
  nlohmann::json countries, subdivisions;
  if (!ReadJson(jsonDir + "/iso_3166-1.json", countries, error) ||
      !ReadJson(jsonDir + "/iso_3166-2.json", subdivisions, error))
    return false;
  int major = 0, minor = 0;
  // Reading stops after the second number, so a patch level is ignored. The factor of 100 keeps
  // minors in order: 4.5 gives 1.405, below 1.415 for 4.15.
  if (std::sscanf(release.c_str(), "%d.%d", &major, &minor) != 2) {
    error = "the iso-codes release \"" + release + "\" is not major.minor";
    return false;
  }
  std::string text = "key\tVERSION\t1." + std::to_string(major * 100 + minor) + "\n";
  // A missing or empty name counts as left out. A transliterated name is counted only if it is
  // kept.
  auto name = [&](const nlohmann::json& item, std::string& out) {
    bool transliterated = false;
    const bool ok = ToLatin1(item.value("name", std::string()), out, transliterated) && !out.empty();
    if (!ok) ++counts.leftOut;
    else if (transliterated) ++counts.transliterated;
    return ok;
  };
  // A missing key or a wrong type throws inside this block and fails the call before anything is
  // written.
  try {
    for (const nlohmann::json& c : countries.at("3166-1")) {
      std::string n;
      if (!name(c, n)) continue;
      // The empty columns stand where an "adm1" line has its subdivision code and parent, so the
      // name is the fifth column in both.
      text += "country\t" + c.at("alpha_2").get<std::string>() + "\t\t\t" + n + "\n";
      ++counts.countries;
    }
    for (const nlohmann::json& s : subdivisions.at("3166-2")) {
      const std::string code = s.at("code").get<std::string>();
      const size_t dash = code.find('-');
      if (dash == std::string::npos) continue;
      std::string parent = s.value("parent", std::string());
      if (const size_t d = parent.find('-'); d != std::string::npos) parent = parent.substr(d + 1);
      std::string n;
      if (!name(s, n)) continue;
      text += "adm1\t" + code.substr(0, dash) + "\t" + code.substr(dash + 1) + "\t" + parent + "\t" + n + "\n";
      ++counts.subdivisions;
    }
  } catch (const std::exception& e) {
    error = jsonDir + ": " + e.what();
    return false;
  }
  return WriteFileText(path, text, error);
}

}  // namespace locfiles
