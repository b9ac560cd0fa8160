// Test helpers for the JSON lines of `qvhost gps replay` and of gpsd's decoders, and the NMEA sentences
// the tests feed.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace gps_lines {

// "$BODY*CS" with its checksum and CR LF.
inline std::string NmeaSentence(const std::string& body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  char cs[8];
  std::snprintf(cs, sizeof cs, "*%02X\r\n", x & 0xFF);
  return "$" + body + cs;
}

// Seconds of the day of an ISO 8601 time ("2005-06-13T10:22:33[.sss][Z]"), or −1.
inline int SecondsOfDay(const std::string& iso) {
  const size_t t = iso.find('T');
  if (t == std::string::npos || iso.size() < t + 9) return -1;
  return std::stoi(iso.substr(t + 1, 2)) * 3600 + std::stoi(iso.substr(t + 4, 2)) * 60 + std::stoi(iso.substr(t + 7, 2));
}

// The JSON objects of one class among the lines that start with "{" (others are skipped).
inline std::vector<nlohmann::json> JsonLines(const std::string& text, const char* onlyClass) {
  std::vector<nlohmann::json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] != '{') continue;
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded() && j.value("class", "") == onlyClass) out.push_back(std::move(j));
  }
  return out;
}

}  // namespace gps_lines
