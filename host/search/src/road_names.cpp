#include <host/search/road_names.h>

#include <netfiles/region.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace host::search {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> NameParts(const std::string& stored) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= stored.size()) {
    size_t bar = stored.find('|', start);
    std::string part = Trim(stored.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (!part.empty()) parts.push_back(part);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

// CP1252 without case: A-Z and the accented capitals 0xC0-0xDE (but 0xD7) to their small letters.
std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 0x20);
  }
  return out;
}

void Extend(geoRect* r, const geoPoint& p) {
  r->p1.x = std::min(r->p1.x, p.x);
  r->p1.y = std::min(r->p1.y, p.y);
  r->p2.x = std::max(r->p2.x, p.x);
  r->p2.y = std::max(r->p2.y, p.y);
}

}  // namespace

bool RoadNameIndex::Load(const std::string& path, std::string* error) {
  streets_.clear();
  byName_.clear();
  byPart_.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot be opened";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<netfiles::HostFeature> features;
  std::string why;
  if (!netfiles::ParseHostRoads(bytes, &features, &why)) {
    *error = path + ": " + why;
    return false;
  }
  for (const netfiles::HostFeature& f : features) {
    const std::vector<std::string> parts = NameParts(f.name);
    if (parts.empty() || f.points.empty()) continue;
    // The pieces of one stored name make one street.
    auto [it, added] = byName_.emplace(Fold(parts[0]), streets_.size());
    const size_t at = it->second;
    if (added) {
      Street s;
      s.name = parts[0];
      s.rect = {f.points[0], f.points[0]};
      s.point = f.points[f.points.size() / 2];
      streets_.push_back(s);
    }
    for (const geoPoint& p : f.points) Extend(&streets_[at].rect, p);
    for (const std::string& part : parts) {
      const std::string key = Fold(part);
      bool known = false;
      for (auto [b, e] = byPart_.equal_range(key); b != e; ++b) known = known || b->second == at;
      if (!known) byPart_.emplace(key, at);
    }
  }
  return true;
}

std::vector<Street> RoadNameIndex::Find(const std::string& text) const {
  std::vector<Street> found;
  for (auto [b, e] = byPart_.equal_range(Fold(Trim(text))); b != e; ++b) found.push_back(streets_[b->second]);
  return found;
}

}  // namespace host::search
