// The host's street-name index over the folder's host road data (network/roads/HostRoads.qrd): every
// named road, each part of a name stored as "A|B" indexed on its own, the pieces of one name merged into
// one street (its rectangle over all pieces, its point on the first piece). Names are CP1252 and
// compared without case.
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
  // The streets one of whose name parts equals the text (trimmed, no case), in the order first met.
  std::vector<Street> Find(const std::string& text) const;
  size_t size() const { return streets_.size(); }

 private:
  std::vector<Street> streets_;
  std::map<std::string, size_t> byName_;        // the folded first part -> street
  std::multimap<std::string, size_t> byPart_;   // every folded part -> street (once per street)
};

}  // namespace host::search
