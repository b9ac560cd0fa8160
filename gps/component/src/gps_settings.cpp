// The component's registry settings: load, save, the saved start position and the make selection.
//
// Sections below the settings key: "Prefs", "AppDefaults", "SavedSettings", "DeviceSettings",
// "RightClickMenuOrder", and values directly under the key. AppDefaults and SavedSettings values that
// fill a ControlState field reset it to its default when absent; the DeviceSettings values keep the
// current field when absent.
#include <gps/component/gps_system.h>
#include <gps/component/registry_store.h>
#include <gps/component/settings_text.h>

#include <cstdio>
#include <cstring>

namespace gps::component {

namespace {

constexpr char kPrefs[] = "Prefs";
constexpr char kAppDefaults[] = "AppDefaults";
constexpr char kSaved[] = "SavedSettings";
constexpr char kDevice[] = "DeviceSettings";
constexpr char kMenuOrder[] = "RightClickMenuOrder";
constexpr char kUnderKey[] = "";
constexpr size_t kNumberTextSize = 10;
constexpr size_t kPathSize = 260;

}  // namespace

// Without a settings key nothing is touched and the constructor's defaults stand. SetRegistryKey
// therefore stores the key before calling this.
void CGpsSystem::LoadGpsSettings() {
  if (!m_hasSettingsKey) return;
  const char* key = Key();
  ControlState& s = m_state;
  // A number with the default it takes when absent.
  auto number = [&](const char* section, const char* name, int32_t fallback) {
    // The read's result is not tested: the fallback survives because an absent value leaves v as
    // it was.
    int32_t v = fallback;
    RegReadDword(key, section, name, &v);
    return v;
  };
  // A text number with the default it takes when absent; a text that does not parse gives 0.0.
  auto textNumber = [&](const char* section, const char* name, double fallback) {
    char text[kNumberTextSize] = "";
    return RegReadString(key, section, name, text, sizeof text) ? ParseTextNumber(text) : fallback;
  };

  int32_t gutter = 0;
  // An absent percentage, or one outside 1 to 99, leaves the current fraction alone; 25 becomes
  // 0.25.
  if (RegReadDword(key, kPrefs, "TrackRouteGutterPercentage", &gutter) && gutter >= 1 && gutter <= 99) {
    m_tracking.routeGutterFraction = gutter / 100.0;
  }
  m_tracking.trackRouteFeature = number(kPrefs, "TrackRouteFeature", 0) != 0;
  m_tracking.offRouteTolerance = textNumber(kPrefs, "OffRouteTolerance", 1.0);
  s.AutoSplitMapSupport = number(kAppDefaults, "AutoSplitMapSupport", 0);
  s.AutoSplitMapMode = number(kSaved, "AutoSplitMapMode", 2);
  s.AutoSplitMapView = number(kSaved, "AutoSplitMapView", 1);
  // Not a stored setting: it goes back to 0 on each load, and SaveGpsSettings writes only the mode
  // and the view.
  s.AutoSplitMapDisplayed = 0;
  m_tracking.splitMapPercentSize = number(kPrefs, "AutoSplitMapPercentSize", 50) / 100.0;
  m_tracking.splitMapRelativeMag = number(kPrefs, "AutoSplitMapRelativeMag", 3);
  s.AutoRotateSupport = number(kAppDefaults, "AutoRotateSupport", 0);
  s.AutoRotateMap = number(kSaved, "AutoRotate", 0);
  s.AutoPanSupport = number(kAppDefaults, "AutoPanSupport", 0);
  s.AutoDisableGPSPanning = number(kSaved, "AutoPanDisable", 1);
  s.EnableStationaryLogging = number(kSaved, "LoggingStatus", 0);
  s.AutoStart = number(kSaved, "AutoStart", 0);
  s.AutoLogging = number(kSaved, "AutoLogging", 1);
  s.AveragingSupport = number(kAppDefaults, "AveragingSupport", 0);
  // Read straight into the field, so an absent value keeps the current limit instead of a fixed
  // default. Start hands the limit to the trail layer.
  RegReadDword(key, kAppDefaults, "MaxTrailPoints", &m_tracking.maxTrailPoints);
  s.AutoGPSPanButton = number(kAppDefaults, "AutoGPSPanButton", 0);
  m_tracking.rotateThreshold[0] = static_cast<int16_t>(number(kPrefs, "RotateThreshhold", 5));
  // One stored threshold fills both entries.
  m_tracking.rotateThreshold[1] = m_tracking.rotateThreshold[0];
  m_tracking.autoPanDelayTime = static_cast<int16_t>(number(kPrefs, "AutoPanDelayTime", 5));
  m_tracking.autoPanTolerance = static_cast<int16_t>(number(kPrefs, "AutoPanTolerance", 10));
  m_tracking.rotateSpeedMin = textNumber(kPrefs, "RotateSpeedMin", 1.0);

  RegReadDword(key, kDevice, "Make", &s.SelectedDevice);
  RegReadDword(key, kDevice, "Port", &s.SelectedPort);
  RegReadString(key, kDevice, "Settings", s.DeviceSettings, sizeof s.DeviceSettings);
  RegReadString(key, kDevice, "Latitude", s.LocationCoord1, sizeof s.LocationCoord1);
  RegReadString(key, kDevice, "Longitude", s.LocationCoord2, sizeof s.LocationCoord2);
  RegReadDword(key, kDevice, "Systime", &s.UseCurrentSystemDateTime);
  // The stored zone is read only when the system time is not used; otherwise Zone and DST keep
  // their current values.
  if (s.UseCurrentSystemDateTime == 0) {
    RegReadDword(key, kDevice, "Timezone", &s.Zone);
    s.DST = 0;
  }

  // The Hold fields are a second copy of the device choices and must agree with the first after a
  // load; SelectMake and SavePosition also write both. The copies are sized by the destination, so
  // a Hold array must not be larger than its source.
  s.HoldSelectedPort = s.SelectedPort;
  s.HoldSelectedDevice = s.SelectedDevice;
  std::memcpy(s.HoldDeviceSettings, s.DeviceSettings, sizeof s.HoldDeviceSettings);
  std::memcpy(s.HoldLocationCoord1, s.LocationCoord1, sizeof s.HoldLocationCoord1);
  std::memcpy(s.HoldLocationCoord2, s.LocationCoord2, sizeof s.HoldLocationCoord2);
  s.HoldUseCurrentSystemDateTime = s.UseCurrentSystemDateTime;
  s.HoldZone = s.Zone;
  s.HoldDST = s.DST;

  char path[kPathSize] = "";
  // Clearing the buffer drops anything a failed read left in it. An empty name makes
  // ResolveFolders use kDefaultDeviceFile.
  if (!RegReadString(key, kUnderKey, "DeviceFileName", path, sizeof path)) path[0] = '\0';
  m_deviceFileName = path;
  if (!RegReadString(key, kUnderKey, "LastLogFile", s.LogFile, sizeof s.LogFile)) s.LogFile[0] = '\0';

  SendControlMessage(17);
  m_tracking.panMenuOrder = number(kMenuOrder, "Pan", 999);
  ApplySavedDeviceSettings();
}

// Copies the saved settings text, port and waypoint limit into the device list's entry for the
// selected make. It is called on load and again by ResolveFolders after the device list is read,
// because the entry may not exist the first time; without one it does nothing.
void CGpsSystem::ApplySavedDeviceSettings() {
  if (!m_hasSettingsKey) return;
  GpsDeviceEntry* entry = m_deviceList.FindByMake(m_state.SelectedDevice);
  if (!entry) return;
  CGpsDeviceList::SetSettings(entry, m_state.DeviceSettings);
  CGpsDeviceList::SetComPort(entry, m_state.SelectedPort);
  int32_t waypointMax = 0;
  // The entry keeps its own limit when none is stored.
  if (RegReadDword(Key(), kDevice, "WaypointMax", &waypointMax)) CGpsDeviceList::SetWaypointMax(entry, waypointMax);
}

// Writes only part of what LoadGpsSettings reads: values under Prefs, AppDefaults and
// RightClickMenuOrder are read but not written back, so a new option in those sections does not
// persist by itself.
void CGpsSystem::SaveGpsSettings() {
  if (!m_hasSettingsKey) return;
  const char* key = Key();
  const ControlState& s = m_state;
  RegWriteDword(key, kSaved, "AutoRotate", s.AutoRotateMap);
  RegWriteDword(key, kSaved, "AutoPanDisable", s.AutoDisableGPSPanning);
  RegWriteDword(key, kSaved, "LoggingStatus", s.EnableStationaryLogging);
  RegWriteDword(key, kSaved, "AutoStart", s.AutoStart);
  RegWriteDword(key, kSaved, "AutoSplitMapMode", s.AutoSplitMapMode);
  RegWriteDword(key, kSaved, "AutoSplitMapView", s.AutoSplitMapView);
  RegWriteDword(key, kSaved, "AutoLogging", s.AutoLogging);
  RegWriteDword(key, kDevice, "Make", s.SelectedDevice);
  RegWriteDword(key, kDevice, "Port", s.SelectedPort);
  RegWriteString(key, kDevice, "Settings", s.DeviceSettings);
  RegWriteString(key, kDevice, "Latitude", s.LocationCoord1);
  RegWriteString(key, kDevice, "Longitude", s.LocationCoord2);
  RegWriteDword(key, kDevice, "Systime", s.UseCurrentSystemDateTime);
  RegWriteDword(key, kDevice, "Timezone", s.Zone);
  // The limit lives in the device list, not in m_state. For a make the list does not know, the
  // value stored earlier stays.
  if (const GpsDeviceEntry* entry = m_deviceList.FindByMake(s.SelectedDevice)) {
    RegWriteDword(key, kDevice, "WaypointMax", entry->waypointMax);
  }
  // A log path the store could not read back (its read area is 256 bytes) is not written: the value
  // saved before stays.
  if (strnlen(s.LogFile, sizeof s.LogFile) + 1 <= kRegStringArea) {
    // With a 256-byte area, a path of 255 characters plus its terminator is still written and one
    // of 256 is not. strnlen stops at the field's end even if no terminator is there.
    RegWriteString(key, kUnderKey, "LastLogFile", s.LogFile);
  }
}

void CGpsSystem::SavePosition() {
  if (!m_hasSettingsKey || !m_manager.IsValidId(kGpsId)) return;
  // Only a real fix is a position worth starting from.
  const int status = m_manager.GetFixStatus(kGpsId);
  // Statuses 2 to 5 count as a fix; with any other, the position saved earlier stays both in
  // memory and in the registry.
  if (status < 2 || status > 5) return;
  char lat[50];
  char lon[50];
  // %f writes six decimals, so 45.5 is stored as 45.500000.
  std::snprintf(lat, sizeof lat, "%f", m_manager.GetLatitude(kGpsId));
  std::snprintf(lon, sizeof lon, "%f", m_manager.GetLongitude(kGpsId));
  CopyText(m_state.LocationCoord1, lat);
  CopyText(m_state.LocationCoord2, lon);
  CopyText(m_state.HoldLocationCoord1, lat);
  CopyText(m_state.HoldLocationCoord2, lon);
  // Disconnect saves the settings first, which writes the previous coordinates; these two writes
  // then replace them with the current fix.
  RegWriteString(Key(), kDevice, "Latitude", lat);
  RegWriteString(Key(), kDevice, "Longitude", lon);
}

// The make is stored even when the device list does not know it; settings and port then stay as
// they were.
void CGpsSystem::SelectMake(int32_t make) {
  ControlState& s = m_state;
  s.SelectedDevice = s.HoldSelectedDevice = make;
  if (const GpsDeviceEntry* entry = m_deviceList.FindByMake(make)) {
    // A settings text that does not fit the record's fields leaves both as they were.
    if (m_deviceList.GetSettingsByMake(make, s.DeviceSettings, sizeof s.DeviceSettings)) {
      std::memcpy(s.HoldDeviceSettings, s.DeviceSettings, sizeof s.HoldDeviceSettings);
    }
    // The port comes from the list entry even when the settings text did not fit.
    s.SelectedPort = s.HoldSelectedPort = entry->comPort;
  }
  SendControlMessage(19);
}

}  // namespace gps::component
