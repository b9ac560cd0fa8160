#include <host/search/search_script.h>

#include <lumera/packed_points.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host::search {

namespace {

constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxEntries = 10000;
constexpr size_t kMaxRecords = 10000;
constexpr size_t kMaxZips = 100;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool Integer(const std::string& s, int64_t low, int64_t high, int32_t* out) {
  if (s.empty() || s.size() > 12) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool Degrees(const std::string& s, double limit, double* out) {
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || std::fabs(v) > limit) return false;
  *out = v;
  return true;
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

geoPoint Packed(double lat, double lon) {
  const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y};
}

}  // namespace

std::string FoldKey(const std::string& text) {
  std::string out = Trim(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
  }
  return out;
}

bool SearchScript::Parse(const std::string& text, std::string* error) {
  std::map<std::string, std::shared_ptr<const ScriptEntry>> entries;
  std::map<std::string, ScriptKeywords> keywords;
  std::shared_ptr<ScriptEntry> entry;
  ScriptAnswer* answer = nullptr;
  ScriptRecord* record = nullptr;
  std::string pendingKeywords;
  bool haveKeywords = false;
  size_t records = 0;
  auto finish = [&] {
    if (entry) entries[FoldKey(entry->text)] = entry;
    entry.reset();
    answer = nullptr;
    record = nullptr;
  };
  size_t lineNo = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNo;
    auto refuse = [&](const std::string& why) {
      *error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (end - start > kMaxLine) return refuse("longer than 4096 bytes");
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    if (line.find('\0') != std::string::npos) return refuse("a NUL byte");
    const size_t blank = line.find_first_of(" \t");
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : Trim(line.substr(blank));
    const std::vector<std::string> args = Words(rest);
    int32_t n = 0;
    if (word == "search") {
      if (rest.empty()) return refuse("search without a text");
      finish();
      if (entries.size() >= kMaxEntries) return refuse("more than 10000 entries");
      entry = std::make_shared<ScriptEntry>();
      entry->text = rest;
      answer = &entry->first;
      continue;
    }
    if (word == "keywords" || word == "codes" || word == "keys") {
      if (word == "keywords") {
        if (rest.empty()) return refuse("keywords without a text");
        pendingKeywords = FoldKey(rest);
        keywords[pendingKeywords];
        haveKeywords = true;
      } else {
        if (!haveKeywords) return refuse(word + " before keywords");
        (word == "codes" ? keywords[pendingKeywords].codes : keywords[pendingKeywords].keys) = rest;
      }
      continue;
    }
    if (!entry) return refuse(word + " outside a search entry");
    if (word == "hint") {
      if (!Integer(rest, 0, 26, &n)) return refuse("hint takes 0 to 26");
      entry->hint = n;
    } else if (word == "parse") {
      if (!Integer(rest, -1000000, 1000000, &n)) return refuse("parse takes a code");
      entry->parseCode = n;
    } else if (word == "message") {
      entry->message = rest;
    } else if (word == "region-index") {
      if (!Integer(rest, -1, 16, &n)) return refuse("region-index takes -1 to 16");
      entry->regionIndex = n;
    } else if (word == "needs-map-area" && rest.empty()) {
      entry->needsMapArea = true;
    } else if (word == "needs-route" && rest.empty()) {
      entry->needsRoute = true;
    } else if (word == "fail") {
      entry->fails = true;
      entry->failure = rest;
    } else if (word == "abort") {
      if (!Integer(rest, 0, 10000, &n)) return refuse("abort takes 0 to 10000");
      entry->abortAfter = n;
    } else if (word == "after-choice" && rest.empty()) {
      if (entry->hasAfterChoice) return refuse("a second after-choice");
      entry->hasAfterChoice = true;
      answer = &entry->afterChoice;
      record = nullptr;
    } else if (word == "execute") {
      if (!Integer(rest, 0, 5, &n)) return refuse("execute takes 0 to 5");
      answer->executionCode = n;
    } else if (word == "matched") {
      answer->matched = rest;
    } else if (word == "result") {
      if (++records > kMaxRecords) return refuse("more than 10000 records");
      answer->records.emplace_back();
      record = &answer->records.back();
      record->name = rest;
    } else if (!record) {
      return refuse(word.size() > 40 ? "an unknown statement" : "unknown statement " + word);
    } else if (word == "region") {
      record->region = rest;
    } else if (word == "country") {
      record->country = rest;
    } else if (word == "zip") {
      if (rest.empty()) return refuse("zip without a text");
      if (record->zips.size() >= kMaxZips) return refuse("more than 100 ZIP Codes");
      record->zips.push_back(rest);
    } else if (word == "point") {
      double lat = 0, lon = 0;
      if (args.size() != 2 || !Degrees(args[0], 90, &lat) || !Degrees(args[1], 180, &lon))
        return refuse("point takes a latitude and a longitude");
      record->point = Packed(lat, lon);
      record->rect = {record->point, record->point};
    } else if (word == "rect") {
      double v[4];
      if (args.size() != 4 || !Degrees(args[0], 90, &v[0]) || !Degrees(args[1], 180, &v[1]) ||
          !Degrees(args[2], 90, &v[2]) || !Degrees(args[3], 180, &v[3]))
        return refuse("rect takes two latitude and longitude pairs");
      const geoPoint a = Packed(v[0], v[1]), b = Packed(v[2], v[3]);
      record->rect = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    } else if (word == "type") {
      if (!Integer(rest, 0, 1000000, &n)) return refuse("type takes a number");
      record->type = n;
    } else if (word == "field") {
      const size_t gap = rest.find_first_of(" \t");
      if (!Integer(rest.substr(0, gap), 0, 99, &n)) return refuse("field takes 0 to 99 and a text");
      record->fields[n] = gap == std::string::npos ? "" : Trim(rest.substr(gap));
    } else {
      return refuse(word.size() > 40 ? "an unknown statement" : "unknown statement " + word);
    }
  }
  finish();
  entries_ = std::move(entries);
  keywords_ = std::move(keywords);
  return true;
}

bool SearchScript::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be opened";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) {
    *error = path + ": cannot be read";
    return false;
  }
  std::string why;
  if (!Parse(bytes.str(), &why)) {
    *error = path + ": " + why;
    return false;
  }
  return true;
}

std::shared_ptr<const ScriptEntry> SearchScript::Find(const std::string& text) const {
  auto it = entries_.find(FoldKey(text));
  return it == entries_.end() ? nullptr : it->second;
}

const ScriptKeywords* SearchScript::FindKeywords(const std::string& text) const {
  auto it = keywords_.find(FoldKey(text));
  return it == keywords_.end() ? nullptr : &it->second;
}

}  // namespace host::search
