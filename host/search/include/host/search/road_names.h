// The host's street-name index over the folder's host road data (network/roads/HostRoads.qrd): every
// named road, each part of a name stored as "A|B" indexed on its own, the connected pieces of one name
// merged into one street (its rectangle over all pieces, its point the middle point of its first
// piece). Names are CP1252 and compared without case.
#pragma once

#include <sarnex/sarnex.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host::search {

struct Street {
  std::string name;  // the first part of the stored name
  geoRect rect{};    // over all pieces
  geoPoint point{};  // the middle point of the first piece
};

class RoadNameIndex {
 public:
  // False, with the file named in *error, when the file cannot be read or is refused.
  bool Load(const std::string& path, std::string* error);
  // The streets one of whose name parts equals the text (trimmed, no case), by first name part, then
  // in file order.
  std::vector<Street> Find(const std::string& text) const;
  // The crossings of the streets named a and b (as Find matches names): one result per shared point,
  // named "A & B" by the streets' first name parts, its rectangle the point.
  std::vector<Street> FindCrossings(const std::string& a, const std::string& b) const;
  // The streets with a point within `km` kilometres of p, in the index's order (none for a negative or
  // NaN distance).
  std::vector<Street> Near(const geoPoint& p, double km) const;
  size_t size() const { return streets_.size(); }

 private:
  std::vector<Street> streets_;
  std::vector<std::vector<uint64_t>> points_;  // per street: its pieces' points (x << 32 | y), sorted
  std::multimap<std::string, size_t> byPart_;   // every folded part -> street (once per street)
};

}  // namespace host::search
