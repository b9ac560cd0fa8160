// The host's fixture table of points of interest and the data connection that answers region queries
// over it (a WDLRegionSource, as the components' region query takes it).
//
// The --poi-file format: text, one record per line, fields separated by tabs:
//   NAME <TAB> FEATURE-CODE <TAB> POSITION [<TAB> TEXT1 [<TAB> TEXT2 [<TAB> TEXT3 [<TAB> TEXT4]]]]
// FEATURE-CODE is decimal or 0x-hexadecimal (32 bits). POSITION is "LAT,LON" for a point or
// "LAT1,LON1,LAT2,LON2" for a rectangle, in decimal degrees (north and east positive), inside the world
// range. The four texts are the second name, the two address parts and the phone. Blank lines and lines
// whose first byte is '#' are skipped; a trailing carriage return is dropped. Records get the ids 1, 2, ...
// in file order. Any other line makes the whole file fail with "line N: reason".
#pragma once

#include <wendle/wendle.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct PoiRecord {
  std::string name;
  uint32_t featureCode = 0;
  geoRect rect{};  // a point has equal corners
  std::string texts[4];
};

// Parses the --poi-file text; false with `error` set (records untouched) on the first bad line.
bool ParsePoiFile(std::string_view text, std::vector<PoiRecord>* records, std::string* error);
// Reads and parses a file; false with `error` when it cannot be read or parsed.
bool LoadPoiFile(const std::string& path, std::vector<PoiRecord>* records, std::string* error);

// A data connection the host owns: deleted through this base.
class HostRegionSource : public WDLRegionSource {
 public:
  virtual ~HostRegionSource() = default;
};

// A data connection over a fixed table: QueryRegion appends every record whose rectangle meets the box
// (edges included) and that falls under `include` when it is not 0, in table order. A box that is not
// an ordered rectangle inside the world range answers -1 with a text.
class PoiTableSource : public HostRegionSource {
 public:
  explicit PoiTableSource(std::vector<PoiRecord> records) : records_(std::move(records)) {}
  int32_t QueryRegion(const geoRect& box, HFILTER include, CArray<WDLPOIInfo, WDLPOIInfo&>& found,
                      CString& error) override;
  const std::vector<PoiRecord>& records() const { return records_; }
  size_t queries() const { return queries_; }

 private:
  std::vector<PoiRecord> records_;
  size_t queries_ = 0;
};

}  // namespace host
