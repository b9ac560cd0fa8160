// Arbitrary registry contents for every value the GPS settings read: the input gives, value by value in
// the settings table's order, a type byte (0: absent) and a length byte followed by that many raw bytes.
// They fill an in-memory registry store, the object's defaults are applied again and LoadGpsSettings
// runs; every ControlState text must stay terminated within its array. One object serves the whole run
// (its worker thread is started once, and stopped at exit).
#include <gps/component/gps_system.h>

#include <plat/sys/registry.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using gps::component::CGpsSystem;

constexpr char kKey[] = "Software\\Quorvel\\Components\\Quorvel.TB2003.GPS";

struct Value {
  const char* section;
  const char* name;
};
constexpr Value kValues[] = {
    {"Prefs", "TrackRouteGutterPercentage"}, {"Prefs", "TrackRouteFeature"},
    {"Prefs", "OffRouteTolerance"},          {"AppDefaults", "AutoSplitMapSupport"},
    {"SavedSettings", "AutoSplitMapMode"},   {"SavedSettings", "AutoSplitMapView"},
    {"Prefs", "AutoSplitMapPercentSize"},    {"Prefs", "AutoSplitMapRelativeMag"},
    {"AppDefaults", "AutoRotateSupport"},    {"SavedSettings", "AutoRotate"},
    {"AppDefaults", "AutoPanSupport"},       {"SavedSettings", "AutoPanDisable"},
    {"SavedSettings", "LoggingStatus"},      {"SavedSettings", "AutoStart"},
    {"SavedSettings", "AutoLogging"},        {"AppDefaults", "AveragingSupport"},
    {"AppDefaults", "MaxTrailPoints"},       {"AppDefaults", "AutoGPSPanButton"},
    {"Prefs", "RotateThreshhold"},           {"Prefs", "AutoPanDelayTime"},
    {"Prefs", "AutoPanTolerance"},           {"Prefs", "RotateSpeedMin"},
    {"DeviceSettings", "Make"},              {"DeviceSettings", "Port"},
    {"DeviceSettings", "Settings"},          {"DeviceSettings", "Latitude"},
    {"DeviceSettings", "Longitude"},         {"DeviceSettings", "Systime"},
    {"DeviceSettings", "Timezone"},          {"DeviceSettings", "WaypointMax"},
    {"", "DeviceFileName"},                  {"", "LastLogFile"},
    {"RightClickMenuOrder", "Pan"},
};

// The store text: one section per subkey, each value as hex(type):bytes.
std::string StoreText(const uint8_t* data, size_t size) {
  std::string sections[6];  // "" and the five subkeys, in first-seen order below
  const char* names[6] = {"", "Prefs", "AppDefaults", "SavedSettings", "DeviceSettings", "RightClickMenuOrder"};
  size_t pos = 0;
  for (const Value& v : kValues) {
    if (pos + 2 > size) break;
    const uint8_t type = data[pos];
    size_t length = data[pos + 1];
    pos += 2;
    if (type == 0) continue;  // absent
    // Lengths past 255 reach the store's 256-byte area: the high bit of the type doubles the length.
    if (type & 0x80) length *= 2;
    length = std::min(length, size - pos);
    char head[32];
    std::snprintf(head, sizeof head, "\"=hex(%x):", static_cast<unsigned>(type & 0x7F));
    std::string line = std::string("\"") + v.name + head;
    for (size_t i = 0; i < length; ++i) {
      char b[4];
      std::snprintf(b, sizeof b, i ? ",%02x" : "%02x", data[pos + i]);
      line += b;
    }
    pos += length;
    for (int s = 0; s < 6; ++s) {
      if (std::strcmp(names[s], v.section) == 0) sections[s] += line + "\n";
    }
  }
  std::string text;
  for (int s = 0; s < 6; ++s) {
    text += std::string("[HKEY_LOCAL_MACHINE\\") + kKey + (*names[s] ? "\\" : "") + names[s] + "]\n" + sections[s];
  }
  return text;
}

template <size_t N>
void CheckTerminated(const char (&text)[N]) {
  if (!std::memchr(text, 0, N)) std::abort();
}

plat::ComObject<CGpsSystem>* g_system = nullptr;

void ReleaseSystem() {
  if (g_system) g_system->Release();
  g_system = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_system) {
    if (FAILED(plat::CreateObject(&g_system))) return 0;
    g_system->SetSettingsKey(kKey);
    std::atexit(ReleaseSystem);
  }
  const uint32_t token = plat::registry_testing::push_memory_store(StoreText(data, size));
  if (token == 0) return 0;
  g_system->SetGpsDefaults();
  g_system->LoadGpsSettings();
  g_system->SaveGpsSettings();
  g_system->LoadGpsSettings();
  plat::registry_testing::pop_store(token);
  const ControlState& s = g_system->State();
  CheckTerminated(s.DeviceSettings);
  CheckTerminated(s.HoldDeviceSettings);
  CheckTerminated(s.LocationCoord1);
  CheckTerminated(s.LocationCoord2);
  CheckTerminated(s.HoldLocationCoord1);
  CheckTerminated(s.HoldLocationCoord2);
  CheckTerminated(s.Date);
  CheckTerminated(s.Time);
  CheckTerminated(s.HoldDate);
  CheckTerminated(s.HoldTime);
  CheckTerminated(s.LogFile);
  CheckTerminated(s.PointLabel);
  return 0;
}
