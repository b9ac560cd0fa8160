// "RoadEdits.tbl" text from arbitrary bytes: whatever parses goes through the store, is written back
// and must parse again to the same records.
#include <kelvarn/feature_table.h>
#include <kelvarn/road_edits.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<kelvarn::RoadEdit> records;
  std::string error;
  if (!kelvarn::ParseRoadEditsText(std::string(reinterpret_cast<const char*>(data), size), &records, &error)) return 0;
  kelvarn::FeatureTable features;
  features.SetRoadClassMode(1);
  bool changed[2] = {false, false};
  kelvarn::RoadEditStore store(&features, changed);
  for (kelvarn::RoadEdit& r : records) store.AddRoadEdit(&r);
  std::vector<kelvarn::RoadEdit> back;
  if (!kelvarn::ParseRoadEditsText(kelvarn::RoadEditsText(store.edits()), &back, &error)) __builtin_trap();
  if (back.size() != store.edits().size()) __builtin_trap();
  for (size_t i = 0; i < back.size(); ++i)
    if (std::memcmp(&back[i], &store.edits()[i], sizeof(kelvarn::RoadEdit)) != 0) __builtin_trap();
  for (uint32_t i = 0; i < store.GetRoadEditCount(); ++i)
    if (!store.IdInUse(store.edits()[i].id)) __builtin_trap();
  return 0;
}
