// The host's --poi-file reader on arbitrary bytes: a file either fails with a line number or gives
// records inside the world, each of which a query over the whole world finds.
#include <host/datadrivers/poi_table.h>

#include <lumera/packed_points.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<host::PoiRecord> records;
  std::string error;
  if (!host::ParsePoiFile(text, &records, &error)) {
    if (error.rfind("line ", 0) != 0) __builtin_trap();
    return 0;
  }
  for (const host::PoiRecord& r : records) {
    if (r.name.empty()) __builtin_trap();
    if (!lumera::IsValidRect({r.rect.p1.x, r.rect.p1.y, r.rect.p2.x, r.rect.p2.y})) __builtin_trap();
  }
  host::PoiTableSource source(std::move(records));
  CArray<WDLPOIInfo, WDLPOIInfo&> found;
  CString why;
  geoRect world{{lumera::kWorldMinX, lumera::kNorthPoleY}, {lumera::kWorldMaxX, lumera::kSouthPoleY}};
  if (source.QueryRegion(world, 0, found, why) != 0) __builtin_trap();
  if (static_cast<size_t>(found.GetSize()) != source.records().size()) __builtin_trap();
  return 0;
}
