// "Speed.tbl" text from arbitrary bytes: the load never fails but by its result, every row stays in its
// ranges, lookups by any road type stay inside the table, and each note names its line.
#include <kelvarn/speed_table.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kelvarn::SpeedTable t;
  t.LoadSpeedTableText(std::string(reinterpret_cast<const char*>(data), size));
  for (uint32_t type = 0; type < 256; ++type) {
    const kelvarn::SpeedTable::Row& r = t.RowForType(type);
    if (r.speed == 0 || r.preference > 4 || r.defaultPreference > 4) __builtin_trap();
    if (r.preference < t.LowestPreference() && type < 127) __builtin_trap();
    if (t.HasRow(type) && (type < 1 || type > 126)) __builtin_trap();
    t.StepTimeFromSpeed(type, 0xFFFFFFFFu);
  }
  // Each line read otherwise than written is named by its line.
  for (const std::string& note : t.LoadNotes())
    if (note.rfind("line ", 0) != 0) __builtin_trap();
  t.PreferKindTwo();
  t.RestorePreferences();
  return 0;
}
