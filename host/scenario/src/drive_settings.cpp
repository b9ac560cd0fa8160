// The GPS settings the drive needs, written before the host starts as a user's earlier choices would
// leave them: the generic NMEA receiver on COM 5 at 4800 baud, the automatic pan on, route tracking with a
// gutter of 10 % and an off-route tolerance of 0.2 km. The documents folder of the run becomes the
// process's, so that the GPS component keeps its automatic track log there.
#include <plat/base/winerror.h>
#include <plat/sys/registry.h>

#include <cstdlib>
#include <ostream>

#include "trip_session.h"

namespace host::scenario {

namespace {

constexpr char kGpsIndependentProgId[] = "Quorvel.TB2003.GPS";

struct Setting {
  const char* section;
  const char* name;
  DWORD number;      // for a DWORD value
  const char* text;  // for a text value (null: a DWORD)
};

constexpr Setting kDriveSettings[] = {
    {"DeviceSettings", "Make", 2, nullptr},
    {"DeviceSettings", "Port", 5, nullptr},
    {"DeviceSettings", "Settings", 0, "4800,8,N,1"},
    {"SavedSettings", "AutoPanDisable", 0, nullptr},
    {"Prefs", "TrackRouteFeature", 1, nullptr},
    {"Prefs", "TrackRouteGutterPercentage", 10, nullptr},
    {"Prefs", "OffRouteTolerance", 0, "0.2"},
};

bool Write(const std::string& key, const Setting& v) {
  HKEY h = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (key + "\\" + v.section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = 0;
  if (v.text)
    rc = RegSetValueExA(h, v.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.text),
                        static_cast<DWORD>(std::char_traits<char>::length(v.text) + 1));
  else
    rc = RegSetValueExA(h, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v.number), sizeof v.number);
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

}  // namespace

std::string GpsSettingsKey(const std::string& registry_root) { return registry_root + "\\" + kGpsIndependentProgId; }

void WriteDriveSettings(TripSession& s, const std::string& registry_root, std::ostream& out) {
  DriveRecord& r = s.record.drive;
  const std::string key = GpsSettingsKey(registry_root);
  for (const Setting& v : kDriveSettings) {
    const std::string line = std::string(v.section) + "\\" + v.name + " = " +
                             (v.text ? "\"" + std::string(v.text) + "\"" : std::to_string(v.number));
    r.settings.push_back(line);
    out << "GPS setting " << line << (Write(key, v) ? "" : " (could not be written)") << "\n";
  }
  if (!s.options.docs_dir.empty()) {
    setenv("QUORVEL_DOCS", s.options.docs_dir.c_str(), 1);
    out << "documents folder " << s.options.docs_dir << "\n";
  }
}

}  // namespace host::scenario
