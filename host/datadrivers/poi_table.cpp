/*
 * Turns tab-separated text into point-of-interest records and answers rectangle queries over a
 * fixed table of them. Loading reads a whole file into memory and cuts it into lines, fields and
 * coordinates; the first bad line ends the work with a message that gains the line number and, for
 * a file, the path on its way out. Queries scan the table from front to back, and a record's place
 * in it also gives its id.
 */
#include <host/datadrivers/poi_table.h>

#include <lumera/packed_points.h>
#include <plat/text/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// Returns at least one field, since empty text gives one empty view, and a trailing separator adds
// an empty last one. The views point into the line, so its text must outlive them.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t end = line.find(separator, start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

// The whole text must be digits of the base: from_chars stops at the first other character and
// reports values beyond 32 bits. A bare "0x" is too short for the prefix test and fails as decimal
// at the x.
bool ParseCode(std::string_view text, uint32_t* out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out, base);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseDegrees(std::string_view text, double* out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(*out);
}

bool ParsePosition(std::string_view text, geoRect* rect, std::string* why) {
  std::vector<std::string_view> parts = Split(text, ',');
  if (parts.size() != 2 && parts.size() != 4) {
    *why = "the position is not LAT,LON or LAT1,LON1,LAT2,LON2";
    return false;
  }
  geoPoint corners[2];
  for (size_t i = 0; i < parts.size(); i += 2) {
    double lat = 0, lon = 0;
    if (!ParseDegrees(parts[i], &lat) || !ParseDegrees(parts[i + 1], &lon)) {
      *why = "the position has a value that is not a number";
      return false;
    }
    // The text puts latitude first, while PackDegrees takes longitude first.
    lumera::PackedPoint p = lumera::PackDegrees({lon, lat});
    if (lat < -90 || lat > 90 || lon < -180 || lon >= 180 || !lumera::IsPackedPointInWorld(p)) {
      *why = "the position lies outside the world";
      return false;
    }
    corners[i / 2] = geoPoint{p.x, p.y};
  }
  if (parts.size() == 2) corners[1] = corners[0];
  // Corners may come in either order: "10,20,5,30" gives p1 at longitude 20, latitude 5 and p2 at
  // longitude 30, latitude 10.
  rect->p1 = geoPoint{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y)};
  rect->p2 = geoPoint{std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  return true;
}

}  // namespace

bool ParsePoiFile(std::string_view text, std::vector<PoiRecord>* records, std::string* error) {
  std::vector<PoiRecord> parsed;
  size_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Skipped lines count too, so the number in an error is the line's place in the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string_view> fields = Split(line, '\t');
    std::string why;
    PoiRecord r;
    if (fields.size() < 3 || fields.size() > 7) {
      why = "expected 3 to 7 tab-separated fields";
    } else if (fields[0].empty()) {
      why = "the name is empty";
    } else if (!ParseCode(fields[1], &r.featureCode)) {
      why = "the feature code is not a 32-bit number";
    } else {
      ParsePosition(fields[2], &r.rect, &why);
    }
    // An empty reason means success; ParsePosition's result can be ignored because it sets a
    // reason on every failure.
    if (!why.empty()) {
      *error = plat::format("line %u: %s", static_cast<unsigned>(number), why.c_str());
      return false;
    }
    r.name = std::string(fields[0]);
    for (size_t i = 3; i < fields.size(); ++i) r.texts[i - 3] = std::string(fields[i]);
    parsed.push_back(std::move(r));
  }
  *records = std::move(parsed);
  return true;
}

bool LoadPoiFile(const std::string& path, std::vector<PoiRecord>* records, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParsePoiFile(text.str(), records, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

int32_t PoiTableSource::QueryRegion(const geoRect& box, HFILTER include, CArray<WDLPOIInfo, WDLPOIInfo&>& found,
                                    CString& error) {
  ++queries_;
  lumera::PackedRect r{box.p1.x, box.p1.y, box.p2.x, box.p2.y};
  if (!lumera::IsValidRect(r)) {
    error = "The region is not a rectangle of the world.";
    return -1;
  }
  for (size_t i = 0; i < records_.size(); ++i) {
    const PoiRecord& p = records_[i];
    // Strict comparisons keep touching rectangles: a record spanning x 10 to 20 meets a box
    // starting at x 20.
    if (p.rect.p2.x < box.p1.x || p.rect.p1.x > box.p2.x || p.rect.p2.y < box.p1.y || p.rect.p1.y > box.p2.y) continue;
    if (include != 0 && FilterCompare(include, p.featureCode) == 0) continue;
    WDLPOIInfo info;
    // Taken from the table index, not from the matches, so the third record has id 3 even when the
    // first two are skipped.
    info.id = static_cast<uint32_t>(i + 1);
    info.featureCode = p.featureCode;
    info.name = p.name.c_str();
    info.rect = p.rect;
    for (int k = 0; k < 4; ++k) info.info[k] = p.texts[k].c_str();
    found.Add(info);
  }
  return 0;
}

}  // namespace host
