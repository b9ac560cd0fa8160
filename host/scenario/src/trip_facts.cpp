/*
 * Reads the facts of a trip from "key = value" text and refuses anything incomplete or out of
 * range. ReadTripFacts loads a whole file and hands its text to ParseTripFacts, which checks each
 * line against a table of keys and stores the values through the table's pointers. The caller's
 * facts change only when the whole text is accepted; a refusal answers false with the reason in
 * *why.
 */
#include <host/scenario/trip_facts.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace host::scenario {

namespace {

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool ParseDouble(const std::string& text, double low, double high, double* value) {
  // Needed because strtod converts nothing in an empty text and leaves `end` on the terminator,
  // which would pass as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be the number, so "47.6N" is refused. NaN passes both range comparisons,
  // hence the isfinite test.
  if (*end != '\0' || errno != 0 || !std::isfinite(v) || v < low || v > high) return false;
  *value = v;
  return true;
}

bool ParseId(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || v <= 0 || v > 0xFFFFFFFFLL) return false;
  *value = v;
  return true;
}

}  // namespace

bool ParseTripFacts(const std::string& text, const std::string& name, TripFacts* facts, std::string* why) {
  // One of `text`, `number` and `id` is set per key and selects how its value is read; `low` and
  // `high` apply to `number` alone.
  struct Key {
    const char* name;
    std::string* text = nullptr;
    double* number = nullptr;
    double low = 0, high = 0;
    int64_t* id = nullptr;
    bool seen = false;
  };
  // The table points into this local copy, so a refusal halfway leaves *facts untouched.
  TripFacts f;
  std::vector<Key> keys = {
      {"start_name", &f.start_name},
      {"start_lat", nullptr, &f.start_lat, -90, 90},
      {"start_lon", nullptr, &f.start_lon, -180, 180},
      {"destination_text", &f.destination_text},
      {"destination_lat", nullptr, &f.destination_lat, -90, 90},
      {"destination_lon", nullptr, &f.destination_lon, -180, 180},
      {"stop_id", nullptr, nullptr, 0, 0, &f.stop_id},
      {"stop_lat", nullptr, &f.stop_lat, -90, 90},
      {"stop_lon", nullptr, &f.stop_lon, -180, 180},
  };
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines count too, so the number matches what an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = name + " line " + std::to_string(number) + ": ";
    const std::string t = Trimmed(line);
    if (t.empty() || t[0] == '#') continue;
    // The first "=" splits the line: "start_name = A=B" gives the value "A=B".
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return *why = where + "no \"key = value\"", false;
    const std::string key = Trimmed(t.substr(0, eq)), value = Trimmed(t.substr(eq + 1));
    Key* k = nullptr;
    for (Key& candidate : keys)
      if (key == candidate.name) k = &candidate;
    if (!k) return *why = where + "unknown key \"" + key + "\"", false;
    if (k->seen) return *why = where + "\"" + key + "\" given twice", false;
    k->seen = true;
    if (k->text) {
      if (value.empty()) return *why = where + "\"" + key + "\" is empty", false;
      *k->text = value;
    } else if (k->number) {
      if (!ParseDouble(value, k->low, k->high, k->number))
        return *why = where + "\"" + key + "\" takes degrees from " + std::to_string(static_cast<int>(k->low)) +
                      " to " + std::to_string(static_cast<int>(k->high)),
               false;
    } else if (!ParseId(value, k->id)) {
      return *why = where + "\"" + key + "\" takes a record ID from 1 to 4294967295", false;
    }
  }
  // Every key is required; the first one missing in table order is reported.
  for (const Key& k : keys)
    if (!k.seen) return *why = name + ": no \"" + std::string(k.name) + "\"", false;
  *facts = f;
  return true;
}

bool ReadTripFacts(const std::string& path, TripFacts* facts, std::string* why) {
  // Any CR before a line end is left to Trimmed.
  std::ifstream in(path, std::ios::binary);
  if (!in) return *why = path + ": cannot be read", false;
  std::ostringstream text;
  text << in.rdbuf();
  const size_t slash = path.find_last_of('/');
  return ParseTripFacts(text.str(), slash == std::string::npos ? path : path.substr(slash + 1), facts, why);
}

}  // namespace host::scenario
