/*
 * Reads a line-based text script of prepared search answers and serves them by look-up. Parse
 * walks the lines once, keeping the open block (a search entry or an info block) and the current
 * answer, page and record as pointers into local containers, which replace the members only when
 * the last line has been accepted. Load feeds it a file. The Find methods fold the text they are
 * given exactly as Parse folded the keys, so case and outer blanks do not matter.
 */
#include <host/search/search_script.h>

#include <lumera/packed_points.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host::search {

namespace {

// Limits on what one script may hold. The refusals in Parse spell the numbers out in their texts,
// so a changed limit needs its message changed too. The record, info item and vertex limits count
// over the whole script, the ZIP Code limit per record.
constexpr size_t kMaxLine = 4096;
constexpr size_t kMaxEntries = 10000;
constexpr size_t kMaxRecords = 10000;
constexpr size_t kMaxZips = 100;
constexpr size_t kMaxInfoParts = 10000;
constexpr size_t kMaxVertices = 100000;

std::string Trim(const std::string& s) {
  // The carriage return is trimmed too, so a script with CRLF line ends reads the same as one with
  // plain line feeds.
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool Integer(const std::string& s, int64_t low, int64_t high, int32_t* out) {
  // strtoll reads an empty text as 0 and leaves `end` at the terminator, so the empty case has to
  // be refused first. Twelve characters are enough for the longest value in use, "-2147483648"
  // with eleven. The callers' ranges fit 32 bits, which makes the narrowing after the check
  // lossless.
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
  // strtod accepts "inf" and "nan". A NaN would slip through the limit, since comparing it gives
  // false, so finiteness is tested separately.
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

// Text as it can go to a terminal: printable ASCII kept, `"`, `\` and every other byte escaped (\xHH);
// cut after `limit` bytes of the text ("...").
std::string Escaped(const std::string& text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
      out += static_cast<char>(u);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

geoPoint Packed(double lat, double lon) {
  // PackDegrees takes the longitude first, while the script's lines and this function's parameters
  // put the latitude first.
  const lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
  return {p.x, p.y};
}

}  // namespace

// The key form for entries, keywords and info keys: trimmed, and CP1252 capitals turned small by
// adding 0x20, so 0xC4 becomes 0xE4. 0xD7 is left alone because it is the multiplication sign, not
// a letter.
std::string FoldKey(const std::string& text) {
  std::string out = Trim(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
  }
  return out;
}

// Reads the whole script or nothing: a refused line returns false with its number and reason in
// *error, and the members keep their former content.
bool SearchScript::Parse(const std::string& text, std::string* error) {
  std::map<std::string, std::shared_ptr<const ScriptEntry>> entries;
  std::map<std::string, ScriptKeywords> keywords;
  std::shared_ptr<ScriptEntry> entry;
  ScriptAnswer* answer = nullptr;
  ScriptRecord* record = nullptr;
  std::string pendingKeywords;
  bool haveKeywords = false;
  size_t records = 0, infoParts = 0, vertices = 0;
  std::map<std::pair<int32_t, std::string>, std::vector<ScriptInfoPart>> infos;
  std::vector<ScriptInfoPart>* info = nullptr;
  std::set<int32_t> capabilities;
  std::vector<ScriptPlace> places;
  auto finish = [&] {
    // Closes the open block. An entry is stored when the next `search` or `info` line or the end
    // of the script is reached, and a later entry with the same folded text replaces the earlier
    // one. The pointers are dropped because they refer to the block just closed.
    if (entry) entries[FoldKey(entry->text)] = entry;
    entry.reset();
    answer = nullptr;
    record = nullptr;
    info = nullptr;
  };
  // The answer the `result` lines go to: the first page's, or the newest `page`'s.
  std::vector<ScriptRecord>* pageRecords = nullptr;
  size_t lineNo = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++lineNo;
    // The line's number and the reason (what it quotes of the line escaped).
    auto refuse = [&](const std::string& why) {
      *error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (end - start > kMaxLine) return refuse("longer than 4096 bytes");
    const std::string line = Trim(text.substr(start, end - start));
    // Moved on before the blank and comment lines are skipped, or the loop would read the same
    // line again. Skipped lines still count in lineNo.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // The number readers work on C strings and would stop at a NUL, accepting the digits before it
    // and overlooking the rest.
    if (line.find('\0') != std::string::npos) return refuse("a NUL byte");
    const size_t blank = line.find_first_of(" \t");
    // Escaped and cut at 40 bytes because refusals quote it. The statement names are short
    // printable ASCII, so comparing the escaped word with them is still exact.
    const std::string word = Escaped(line.substr(0, blank), 40);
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
      pageRecords = nullptr;
      continue;
    }
    if (word == "info") {
      const size_t gap = rest.find_first_of(" \t");
      if (!Integer(rest.substr(0, gap), 1, 99, &n) || gap == std::string::npos)
        return refuse("info takes a kind 1 to 99 and a key");
      finish();
      // A second block with the same kind and key starts over instead of adding to the first. The
      // pointer stays good while other blocks are added, as map elements do not move.
      info = &infos[{n, FoldKey(rest.substr(gap))}];
      info->clear();
      continue;
    }
    // The capability, place-at and keyword statements stand apart from the blocks: they do not
    // call finish, so one of them between two lines of a search entry leaves that entry open.
    if (word == "capability") {
      if (!Integer(rest, 1, 99, &n)) return refuse("capability takes 1 to 99");
      capabilities.insert(n);
      continue;
    }
    if (word == "place-at") {
      double v[4];
      if (args.size() < 5 || !Degrees(args[0], 90, &v[0]) || !Degrees(args[1], 180, &v[1]) ||
          !Degrees(args[2], 90, &v[2]) || !Degrees(args[3], 180, &v[3]))
        return refuse("place-at takes two latitude and longitude pairs and a name");
      const geoPoint a = Packed(v[0], v[1]), b = Packed(v[2], v[3]);
      std::string name = rest;
      // Peels off the four numbers and leaves the name with its inner blanks. The check for five
      // words above guarantees that something remains. "47 7 48 8 Old Town|XY" gives the name "Old
      // Town" and the region "XY".
      for (int i = 0; i < 4; ++i) name = Trim(name.substr(name.find_first_of(" \t")));
      std::string region;
      if (const size_t bar = name.find('|'); bar != std::string::npos) {
        region = Trim(name.substr(bar + 1));
        name = Trim(name.substr(0, bar));
      }
      places.push_back({{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}}, name,
                        region});
      continue;
    }
    if (word == "keywords" || word == "codes" || word == "keys") {
      if (word == "keywords") {
        if (rest.empty()) return refuse("keywords without a text");
        pendingKeywords = FoldKey(rest);
        // Creates the keyword entry even if no `codes` or `keys` line follows. FindKeywords then
        // finds it with empty texts, and MatchKeywords answers those without asking the type
        // catalog.
        keywords[pendingKeywords];
        haveKeywords = true;
      } else {
        if (!haveKeywords) return refuse(word + " before keywords");
        (word == "codes" ? keywords[pendingKeywords].codes : keywords[pendingKeywords].keys) = rest;
      }
      continue;
    }
    if (info) {
      if (word == "part") {
        const size_t gap = rest.find_first_of(" \t");
        if (!Integer(rest.substr(0, gap), -2147483648LL, 2147483647LL, &n)) return refuse("part takes a value and a name");
        if (++infoParts > kMaxInfoParts) return refuse("more than 10000 info items");
        info->push_back({n, gap == std::string::npos ? "" : Trim(rest.substr(gap)), {}});
      } else if (word == "vertex") {
        double lat = 0, lon = 0;
        if (info->empty()) return refuse("vertex before part");
        if (args.size() != 2 || !Degrees(args[0], 90, &lat) || !Degrees(args[1], 180, &lon))
          return refuse("vertex takes a latitude and a longitude");
        if (++vertices > kMaxVertices) return refuse("more than 100000 vertices");
        info->back().points.push_back(Packed(lat, lon));
      } else {
        return refuse("unknown statement " + word + " in an info block");
      }
      continue;
    }
    if (!entry) return refuse(word + " outside a search entry");
    if (word == "hint") {
      if (!Integer(rest, 0, 26, &n)) return refuse("hint takes 0 to 26");
      entry->hint = n;
    } else if (word == "unsure" && rest.empty()) {
      entry->unsure = true;
    } else if (word == "discriminants") {
      entry->discriminants = rest;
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
      // The statements after this line fill the second answer. The record is dropped so that a
      // detail line needs a new `result` first.
      if (entry->hasAfterChoice) return refuse("a second after-choice");
      entry->hasAfterChoice = true;
      answer = &entry->afterChoice;
      record = nullptr;
    } else if (word == "page" && rest.empty()) {
      // Pages continue the first answer, so none can be opened once the second has begun.
      if (answer != &entry->first) return refuse("page after after-choice");
      entry->pages.emplace_back();
      pageRecords = &entry->pages.back();
      record = nullptr;
    } else if (word == "execute") {
      if (!Integer(rest, 0, 5, &n)) return refuse("execute takes 0 to 5");
      answer->executionCode = n;
    } else if (word == "matched") {
      answer->matched = rest;
    } else if (word == "result") {
      if (++records > kMaxRecords) return refuse("more than 10000 records");
      // pageRecords may still point to a page of the first answer after `after-choice`, so the
      // answer is tested as well. Growing the vector can move its records, which is why the
      // current record is taken anew after each addition.
      std::vector<ScriptRecord>& into = pageRecords && answer == &entry->first ? *pageRecords : answer->records;
      into.emplace_back();
      record = &into.back();
      record->name = rest;
    } else if (!record) {
      return refuse("unknown statement " + word);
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
      // A point also resets the rectangle to that point. A record that needs an area has to give
      // its `rect` line after its `point` line.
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
    } else if (word == "type-code") {
      char* end = nullptr;
      errno = 0;
      // Base 0 takes decimal, 0x hexadecimal and, with a leading 0, octal: "0x10" is 16 and "010"
      // is 8. A minus sign is refused by hand because strtoull would wrap a negative number round
      // instead of failing.
      const unsigned long long v = std::strtoull(rest.c_str(), &end, 0);
      if (rest.empty() || rest[0] == '-' || *end != '\0' || errno != 0 || v == 0 || v > 0xFFFFFFFFull)
        return refuse("type-code takes a number 1 to 0xFFFFFFFF");
      record->typeCode = static_cast<uint32_t>(v);
    } else if (word == "kind") {
      if (!Integer(rest, 0, 3, &n)) return refuse("kind takes 0 to 3");
      record->kind = n;
    } else if (word == "info-text") {
      record->infoText = rest;
    } else if (word == "field") {
      const size_t gap = rest.find_first_of(" \t");
      if (!Integer(rest.substr(0, gap), 0, 99, &n)) return refuse("field takes 0 to 99 and a text");
      // A number without a text stores an empty one. SearchServices::GetFieldText uses it as it
      // stands, so a script can blank a field that would otherwise be filled.
      record->fields[n] = gap == std::string::npos ? "" : Trim(rest.substr(gap));
    } else {
      return refuse("unknown statement " + word);
    }
  }
  finish();
  entries_ = std::move(entries);
  keywords_ = std::move(keywords);
  infos_ = std::move(infos);
  capabilities_ = std::move(capabilities);
  places_ = std::move(places);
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
  // Tests for a read error alone: copying an empty file also puts the string stream into a failed
  // state, yet an empty file is a valid script without entries.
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

// The shared pointer keeps the entry alive for its holder after a later Parse has replaced the
// map.
std::shared_ptr<const ScriptEntry> SearchScript::Find(const std::string& text) const {
  auto it = entries_.find(FoldKey(text));
  return it == entries_.end() ? nullptr : it->second;
}

// The pointer refers into the script itself and is good until the next successful Parse. The same
// holds for PlaceAt and FindKeywords.
const std::vector<ScriptInfoPart>* SearchScript::FindInfo(int32_t kind, const std::string& key) const {
  auto it = infos_.find({kind, FoldKey(key)});
  return it == infos_.end() ? nullptr : &it->second;
}

const ScriptPlace* SearchScript::PlaceAt(const geoPoint& p) const {
  // Rectangles may overlap; the first in script order wins, and points on an edge count as inside.
  for (const ScriptPlace& place : places_)
    if (p.x >= place.rect.p1.x && p.x <= place.rect.p2.x && p.y >= place.rect.p1.y && p.y <= place.rect.p2.y)
      return &place;
  return nullptr;
}

const ScriptKeywords* SearchScript::FindKeywords(const std::string& text) const {
  auto it = keywords_.find(FoldKey(text));
  return it == keywords_.end() ? nullptr : &it->second;
}

}  // namespace host::search
