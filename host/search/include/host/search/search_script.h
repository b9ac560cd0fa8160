// The scripted search backend: a line-based text mapping QuickSearch inputs to what the parser and
// the executor answer, for tests and for `qvhost --search-script FILE`.
//
// Format (CP1252 text, one statement a line; blank lines and lines starting with '#' are skipped;
// words are separated by blanks, a TEXT runs to the end of the line, trimmed):
//
//   search TEXT            starts the entry for the input TEXT (compared trimmed, without case;
//                          a later entry for the same text replaces the earlier one)
//   hint H                 the QuickSearch hint the classifier answers (0-26; default: classified)
//   parse P                the parse code (default 1)
//   message TEXT           the parser's message (parse code 4: the candidate codes, "USIL,USMA")
//   region-index N         the region part's index (-1 .. 16; default -1)
//   needs-map-area         the parser asks for a map area
//   needs-route            the parser asks for the active route
//   execute E              the execution code (0-5; default 0)
//   matched TEXT           the matched text the executor answers
//   fail TEXT              the execution fails (E_FAIL) with TEXT as the failure's text
//   abort N                the execution answers E_ABORT after N progress calls (0-10000)
//   result TEXT            starts a result record named TEXT; until the next `result`:
//     region CODE          its region code
//     country CODE         its country code
//     zip TEXT             one of its ZIP Codes (repeatable, at most 100)
//     point LAT LON        its point in degrees
//     rect LAT1 LON1 LAT2 LON2   its rectangle in degrees (default: the point)
//     type N               its result type (default 1)
//     type-code N          its feature type code (decimal or 0x hexadecimal; default none)
//     field N TEXT         the text of result field N (0-99)
//     kind N               its kind (0 unknown, 1 a place with a point, 2 an area or region, 3 a street
//                          or line; default: by its result type)
//     info-text TEXT       its information text (default empty)
//   after-choice           the `execute`, `matched` and `result` lines after it answer the query run
//                          again after a place was chosen (without it the re-run answers the
//                          records lying in the chosen area, execution code 0)
//   page                   the `result` lines after it form the next page of place results, reached
//                          by browsing the query's place cursor (repeatable)
//   keywords TEXT          a category match: the keywords TEXT (compared without case) ...
//   codes TEXT             ... give the comma-separated category codes TEXT ...
//   keys TEXT              ... and the matched keys TEXT
//   info KIND KEY          starts the answer of a result-info query of KIND (1-99) for KEY (compared
//                          without case); until the next `info` or `search`:
//     part VALUE NAME      starts one item with its value and name (the name may hold "|")
//     vertex LAT LON       one point of the item (repeatable)
//   capability N           the host offers capability N (1-99) of its capability service
//   place-at LAT1 LON1 LAT2 LON2 NAME[|REGION]   a named place covering that rectangle (its place
//                          object answers kind 1, the name and the region's name)
//
// Limits: lines up to 4096 bytes, 10,000 entries, 10,000 records in all, 10,000 info items and
// 100,000 vertices in all. Numbers outside their
// range, unknown statements and statements out of place are refused with the line number.
#pragma once

#include <sarnex/sarnex.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace host::search {

struct ScriptRecord {
  std::string name, region, country;
  std::vector<std::string> zips;
  geoPoint point{};  // packed map coordinates
  geoRect rect{};
  int32_t type = 1;
  uint32_t typeCode = 0;  // 0: none
  std::map<int32_t, std::string> fields;
  int32_t kind = -1;  // -1: by its result type
  std::string infoText;
};

struct ScriptAnswer {
  int32_t executionCode = 0;
  std::string matched;
  std::vector<ScriptRecord> records;
};

struct ScriptInfoPart {
  int32_t value = 0;
  std::string name;
  std::vector<geoPoint> points;  // packed map coordinates
};

struct ScriptPlace {
  geoRect rect{};
  std::string name;
  std::string region;  // the text after a "|" in the name, empty without one
};

struct ScriptEntry {
  std::string text;
  int32_t hint = -1;  // -1: the classifier's
  int32_t parseCode = 1;
  std::string message;
  int32_t regionIndex = -1;
  bool needsMapArea = false;
  bool needsRoute = false;
  bool fails = false;
  std::string failure;
  int32_t abortAfter = -1;  // -1: no abort
  ScriptAnswer first;
  bool hasAfterChoice = false;
  ScriptAnswer afterChoice;
  std::vector<std::vector<ScriptRecord>> pages;  // the place pages after the first answer's records
};

struct ScriptKeywords {
  std::string codes, keys;
};

class SearchScript {
 public:
  // Reads a script; false with "line N: reason" in *error (nothing kept).
  bool Parse(const std::string& text, std::string* error);
  // Reads a file; false with the file named in *error.
  bool Load(const std::string& path, std::string* error);
  // The entry for an input text, or null.
  std::shared_ptr<const ScriptEntry> Find(const std::string& text) const;
  // The category match for keywords, or null.
  const ScriptKeywords* FindKeywords(const std::string& keywords) const;
  // The items of a result-info query, or null when the script has none for the kind and key.
  const std::vector<ScriptInfoPart>* FindInfo(int32_t kind, const std::string& key) const;
  bool HasCapability(int32_t capability) const { return capabilities_.count(capability) != 0; }
  // The first named place whose rectangle holds the packed point, or null.
  const ScriptPlace* PlaceAt(const geoPoint& point) const;
  size_t size() const { return entries_.size(); }

 private:
  std::map<std::pair<int32_t, std::string>, std::vector<ScriptInfoPart>> infos_;  // by kind, folded key
  std::set<int32_t> capabilities_;
  std::vector<ScriptPlace> places_;
  std::map<std::string, std::shared_ptr<const ScriptEntry>> entries_;  // by folded text
  std::map<std::string, ScriptKeywords> keywords_;                     // by folded keywords
};

// CP1252 text without case (A-Z and the accented capitals to small letters), trimmed of blanks.
std::string FoldKey(const std::string& text);

}  // namespace host::search
