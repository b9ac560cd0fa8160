/*
 * Builds an index of streets from a host roads file and answers look-ups by name, by crossing and
 * by distance. Load groups the road pieces by name and joins pieces that share an end point into
 * streets. It fills streets_ and points_, which run in parallel by street index, and byPart_,
 * which maps a folded name part to those indexes. The look-ups are const and read what Load left,
 * so they find nothing before a Load or after a failed one.
 */
#include <host/search/road_names.h>

#include <lumera/packed_points.h>
#include <netfiles/region.h>

#include <algorithm>
#include <cmath>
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
  // The test is <= so that a text ending in a bar still takes a last, empty part, which is
  // dropped: "Main St| Route 1|" gives "Main St" and "Route 1".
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

// x sits in the high 32 bits and y in the low 32, so one integer compares and sorts a whole point.
// FindCrossings and Near take it apart the same way.
uint64_t Key(const geoPoint& p) { return static_cast<uint64_t>(p.x) << 32 | p.y; }

void Extend(geoRect* r, const geoPoint& p) {
  r->p1.x = std::min(r->p1.x, p.x);
  r->p1.y = std::min(r->p1.y, p.y);
  r->p2.x = std::max(r->p2.x, p.x);
  r->p2.y = std::max(r->p2.y, p.y);
}

}  // namespace

bool RoadNameIndex::Load(const std::string& path, std::string* error) {
  streets_.clear();
  points_.clear();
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
  // Pieces grouped by their folded first name part; within a group, pieces that share an end point are
  // one street (roads are stored split at every junction), so one name in two towns is two streets.
  std::map<std::string, std::vector<size_t>> groups;
  std::vector<std::vector<std::string>> partsOf(features.size());
  for (size_t i = 0; i < features.size(); ++i) {
    partsOf[i] = NameParts(features[i].name);
    if (!partsOf[i].empty() && !features[i].points.empty()) groups[Fold(partsOf[i][0])].push_back(i);
  }
  for (const auto& [name, pieces] : groups) {
    std::vector<size_t> parent(pieces.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    // Union-find: follows parents to the group's representative and halves the path on the way,
    // which keeps long chains of pieces cheap.
    auto root = [&](size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    std::map<uint64_t, size_t> byEnd;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const std::vector<geoPoint>& pts = features[pieces[i]].points;
      for (const geoPoint& end : {pts.front(), pts.back()}) {
        // The first piece to reach an end point is remembered; a later one there is merged into
        // that piece's group. With ends A-B, B-C and D-E, the first two pieces become one street
        // and the third stays alone.
        auto [it, added] = byEnd.emplace(Key(end), i);
        if (!added) parent[root(i)] = root(it->second);
      }
    }
    std::map<size_t, size_t> streetOfRoot;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const netfiles::HostFeature& f = features[pieces[i]];
      // The index offered is the one the next street will get, and it is used only when this root
      // is new; otherwise the piece extends the street already made.
      auto [it, added] = streetOfRoot.emplace(root(i), streets_.size());
      const size_t at = it->second;
      if (added) {
        Street st;
        st.name = partsOf[pieces[i]][0];
        st.rect = {f.points[0], f.points[0]};
        st.point = f.points[f.points.size() / 2];
        streets_.push_back(st);
        points_.emplace_back();
      }
      for (const geoPoint& p : f.points) {
        Extend(&streets_[at].rect, p);
        points_[at].push_back(Key(p));
      }
      for (const std::string& part : partsOf[pieces[i]]) {
        const std::string key = Fold(part);
        // Pieces of one street repeat their name parts, so a pair already present is not added
        // again. Without this Find would return the street once per piece.
        bool known = false;
        for (auto [kb, ke] = byPart_.equal_range(key); kb != ke; ++kb) known = known || kb->second == at;
        if (!known) byPart_.emplace(key, at);
      }
    }
  }
  // set_intersection in FindCrossings needs sorted input, and a junction shared by two pieces was
  // added twice.
  for (std::vector<uint64_t>& pts : points_) {
    std::sort(pts.begin(), pts.end());
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  }
  return true;
}

std::vector<Street> RoadNameIndex::FindCrossings(const std::string& a, const std::string& b) const {
  std::vector<Street> found;
  std::vector<uint64_t> seen;
  for (auto [ab, ae] = byPart_.equal_range(Fold(Trim(a))); ab != ae; ++ab) {
    for (auto [bb, be] = byPart_.equal_range(Fold(Trim(b))); bb != be; ++bb) {
      // A street stored under both names would otherwise cross itself at all its points.
      if (ab->second == bb->second) continue;
      const std::vector<uint64_t>& pa = points_[ab->second];
      const std::vector<uint64_t>& pb = points_[bb->second];
      std::vector<uint64_t> shared;
      std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(), std::back_inserter(shared));
      for (uint64_t key : shared) {
        // Several street pairs can meet at one point; the first pair found names the crossing.
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        Street s;
        s.name = streets_[ab->second].name + " & " + streets_[bb->second].name;
        s.point = {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key & 0xFFFFFFFFu)};
        s.rect = {s.point, s.point};
        found.push_back(s);
      }
    }
  }
  return found;
}

std::vector<Street> RoadNameIndex::Find(const std::string& text) const {
  std::vector<Street> found;
  for (auto [b, e] = byPart_.equal_range(Fold(Trim(text))); b != e; ++b) found.push_back(streets_[b->second]);
  return found;
}

std::vector<Street> RoadNameIndex::Near(const geoPoint& p, double km) const {
  std::vector<Street> found;
  // Written as a negation so that a NaN distance is refused along with negative ones.
  if (!(km >= 0)) return found;
  // Packed units: 2^23 a degree, a degree 111.32 km along a meridian and cos(latitude) of that along a
  // parallel.
  const double perKm = 8388608.0 / 111.32;
  const double lat = lumera::UnpackLatitude(p.y);
  const double xScale = std::max(std::fabs(std::cos(lat * 3.14159265358979323846 / 180.0)), 1e-6);
  const double reach = km * perKm;
  for (size_t i = 0; i < streets_.size() && i < points_.size(); ++i) {
    // The distance is measured to the stored points, and one within reach is enough to take the
    // street.
    for (uint64_t packed : points_[i]) {
      const double dx = (static_cast<double>(packed >> 32) - p.x) * xScale;
      const double dy = static_cast<double>(packed & 0xFFFFFFFFu) - p.y;
      if (std::hypot(dx, dy) <= reach) {
        found.push_back(streets_[i]);
        break;
      }
    }
  }
  return found;
}

}  // namespace host::search
