// The report's settings load and save over registry values taken from the input, in an in-memory
// registry of its own. The input is a list of records: key (own or defaults), value name (one of the
// report's names, with column numbers 0-7 or a large one), type, length, data. The load must keep its
// bounds (at most 64 columns a list, a tree share in (0, 1)) whatever the values are.
#include <pellastor/report_settings.h>

#include <plat/sys/registry.h>

#include <cstdint>
#include <string>

namespace {

const char* const kNames[] = {"GPSListScrollDelay", "DisplayRoadTypeIcons", "FullListOnRouteEntry",
                              "EnableTurnsDialog", "ListColCount", "WyptListColCount", "ListPercent",
                              "WyptHeaderDisplayOrder", "ReportHeaderDisplayOrder"};
const char* const kColumnNames[] = {"COL%uType", "COL%uWidth", "COL%uText", "WyptCOL%uType", "WyptCOL%uWidth",
                                    "WyptCOL%uText"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t token = plat::registry_testing::push_memory_store("");
  if (!token) __builtin_trap();
  const char* keys[] = {"Software\\Fuzz\\Pellastor", "Software\\Fuzz\\Pellastor\\AppDefaults"};
  size_t at = 0;
  while (at + 4 <= size) {
    const uint8_t which = data[at], name_pick = data[at + 1], type = data[at + 2];
    size_t length = data[at + 3];
    at += 4;
    length = std::min(length, size - at);
    std::string name;
    if (name_pick < 128) {
      name = kNames[name_pick % std::size(kNames)];
    } else {
      char buf[64];
      const unsigned column = (name_pick & 0x40) ? 64u + name_pick : name_pick & 7u;
      std::snprintf(buf, sizeof buf, kColumnNames[(name_pick >> 3) % std::size(kColumnNames)], column);
      name = buf;
    }
    HKEY k;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, keys[which & 1], &k) == 0) {
      RegSetValueExA(k, name.c_str(), 0, type % 5, data + at, static_cast<DWORD>(length));
      RegCloseKey(k);
    }
    at += length;
  }
  pellastor::CReportSettings s;
  s.ResetHeaderTexts(0);
  s.SetRegPath("Software\\Fuzz");
  if (s.m_itinColumns.size() > pellastor::CReportSettings::kMaxColumns ||
      s.m_wyptColumns.size() > pellastor::CReportSettings::kMaxColumns)
    __builtin_trap();
  if (!(s.m_fTreeShare > 0.0 && s.m_fTreeShare < 1.0)) __builtin_trap();
  s.Save();
  s.Load();
  plat::registry_testing::pop_store(token);
  return 0;
}
