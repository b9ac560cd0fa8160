// The one source file of qvloc that includes libosmium.
#include "osm_points.h"

#include <locfiles/locfiles.h>

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/visitor.hpp>

namespace qvloc {

namespace {

// Turns the named nodes of an OpenStreetMap extract that carry a mapped tag into Point records.
// ReadOsmPoints streams the file through PoiHandler, which looks tags up with OsmTagFC in kTags,
// the same table that OsmTagTable lists. Records and counters go straight into the caller's
// objects, which must outlive the handler, and each record keeps ID 0 until WriteSet gives it one.
struct TagCategory {
  const char* key;
  const char* value;
  uint32_t fc;
};

// Four amenities take the Radar's category codes; the others the type table's groups (food 1, lodging 2,
// shopping 3, culture 4, auto 5, public services 21).
constexpr TagCategory kTags[] = {
    {"amenity", "fuel", 0x08813C26u},     {"amenity", "restaurant", 0x08813CA0u},
    {"amenity", "fast_food", 0x08813CC0u}, {"amenity", "atm", 0x08813D24u},
    {"amenity", "cafe", 0x08810420u},      {"amenity", "bar", 0x08810440u},
    {"amenity", "pub", 0x08810440u},       {"amenity", "cinema", 0x08811010u},
    {"amenity", "hospital", 0x08815410u},  {"amenity", "police", 0x08815420u},
    {"amenity", "post_office", 0x08815430u}, {"amenity", "school", 0x08815440u},
    {"tourism", "hotel", 0x08810810u},     {"tourism", "motel", 0x08810810u},
    {"tourism", "guest_house", 0x08810810u}, {"tourism", "hostel", 0x08810810u},
    {"tourism", "camp_site", 0x08810820u}, {"tourism", "museum", 0x08811020u},
    {"tourism", "gallery", 0x08811020u},   {"shop", "supermarket", 0x08810C10u},
    {"shop", "convenience", 0x08810C10u},  {"shop", "mall", 0x08810C20u},
    {"shop", "car_repair", 0x08811420u},
};

class PoiHandler : public osmium::handler::Handler {
 public:
  PoiHandler(std::vector<InputRecord>& records, OsmCounts& counts, const std::string& path)
      : m_records(records), m_counts(counts), m_path(path) {}

  // Every amenity, shop and tourism tag of a named node is counted (tagged or unmapped); the node is
  // written once, under its first mapped tag, unless its name stays outside Latin-1.
  void node(const osmium::Node& n) {
    const char* name = n.tags()["name"];
    // lat() and lon() throw on an invalid location, and that exception would end the whole read in
    // ReadOsmPoints, so such nodes are dropped first.
    if (!name || !*name || !n.location().valid()) return;
    std::string firstTag;
    uint32_t firstFC = 0;
    // This order, not that of kTags, decides which tag wins: a node with amenity=cafe and
    // tourism=hotel counts under both in tagged but is written once, with 0x08810420.
    for (const char* key : {"amenity", "shop", "tourism"}) {
      const char* value = n.tags()[key];
      if (!value) continue;
      const std::string tag = std::string(key) + "=" + value;
      const uint32_t fc = OsmTagFC(key, value);
      if (!fc) {
        ++m_counts.unmapped[tag];
        continue;
      }
      ++m_counts.tagged[tag];
      if (!firstFC) {
        firstFC = fc;
        firstTag = tag;
      }
    }
    if (!firstFC) return;
    InputRecord r;
    r.kind = Kind::Point;
    bool transliterated = false;
    // The tags are counted by now, so a node dropped here still shows in tagged and unmapped, but
    // not in kept.
    if (!locfiles::ToLatin1(name, r.name, transliterated) || r.name.empty() || r.name.size() > 255) {
      ++m_counts.nonLatin1;
      return;
    }
    // WriteSet does not write the country of a Point record.
    r.country = "ZZ";
    r.fc = firstFC;
    r.lat = n.location().lat();
    r.lon = n.location().lon();
    r.where = m_path + ": node " + std::to_string(n.id());
    m_records.push_back(std::move(r));
    ++m_counts.kept[firstTag];
  }

 private:
  std::vector<InputRecord>& m_records;
  OsmCounts& m_counts;
  std::string m_path;
};

}  // namespace

std::vector<std::pair<std::string, std::string>> OsmTagTable() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const TagCategory& t : kTags) out.emplace_back(t.key, t.value);
  return out;
}

uint32_t OsmTagFC(const std::string& key, const std::string& value) {
  // The match is exact and case-sensitive, and the first fitting row wins.
  for (const TagCategory& t : kTags)
    if (key == t.key && value == t.value) return t.fc;
  return 0;
}

bool ReadOsmPoints(const std::string& path, std::vector<InputRecord>& records, OsmCounts& counts,
                   std::string& error) {
  try {
    osmium::io::Reader reader(path, osmium::osm_entity_bits::node);
    PoiHandler handler(records, counts, path);
    osmium::apply(reader, handler);
    // An explicit close lets a late read error reach the catch below; the Reader's destructor
    // would swallow it.
    reader.close();
  } catch (const std::exception& e) {
    // Records and counts added before the failure stay with the caller.
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace qvloc
