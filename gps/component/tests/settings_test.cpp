// The settings: the construction defaults under several time zones, load and save over every registry
// value, the saved start position and the make selection.
#include "fake_control.h"
#include "system_fixture.h"

#include <gps/component/registry_store.h>

#include <gps/engine/nmea.h>

#include <plat/sys/systime.h>
#include <plat/testing/environment.h>
#include <plat/testing/ports.h>
#include <plat/testing/registry_sandbox.h>
#include <plat/testing/virtual_clock.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace gps::component::testing {
namespace {

// Sets TZ for the test and puts UTC back (the test environment's zone).
class ScopedTz {
 public:
  // The 1 makes setenv replace a TZ that is already set, and tzset makes the C library read the
  // new value. Both are needed before local time is computed.
  explicit ScopedTz(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  // This puts back UTC, not the value found at construction, so a nested instance would leave the
  // outer one's zone lost when it ends.
  ~ScopedTz() {
    setenv("TZ", "UTC", 1);
    tzset();
  }
};

// Minutes, seconds and milliseconds stay zero from the value-initialised struct. A failed
// conversion marks the test as failed but lets it run on, because a gtest ASSERT cannot be used in
// a function that returns a value.
int64_t UtcMs(int year, int month, int day, int hour) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  int64_t ms = 0;
  EXPECT_TRUE(plat::UnixMsFromSystemTime(st, &ms));
  return ms;
}

// The registry sandbox is a fixture member, so it is in place before a test body starts and
// outlives the Holder that the body creates. Loads and saves made through that Holder therefore
// stay within the sandbox's lifetime.
class Settings : public GpsSystemTest {
 protected:
  std::string Dump() const { return reg.dump(); }
  plat::testing::RegistrySandbox reg;
};

TEST_F(Settings, DefaultsUnderEachTimeZone) {
  // Each row gives a TZ rule, a month and what must come of noon UTC on the 15th of that month.
  // New York is 300 minutes west in both rows because the standard offset leaves daylight saving
  // out: January gives 07:00 with dst 0, July 08:00 with dst 1, and the zone stays 0. The offsets
  // of 5:30 and 13 hours east yield zone -1.
  struct Case {
    const char* tz;
    int month;
    int32_t minutesWest;
    int32_t zone;
    int32_t dst;
    const char* date;
    const char* time;
  } cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", 1, 300, 0, 0, "01/15/24", "07:00:00"},
      {"EST5EDT,M3.2.0,M11.1.0", 7, 300, 0, 1, "07/15/24", "08:00:00"},
      {"UTC0", 1, 0, 20, 0, "01/15/24", "12:00:00"},
      {"HST10", 1, 600, 5, 0, "01/15/24", "02:00:00"},
      {"NZST-12", 1, -720, 8, 0, "01/16/24", "00:00:00"},
      {"IST-5:30", 1, -330, -1, 0, "01/15/24", "17:30:00"},
      {"<+13>-13", 1, -780, -1, 0, "01/16/24", "01:00:00"},
  };
  for (const Case& c : cases) {
    // The zone and the clock must be set before the Holder, since the object takes its date, time
    // and zone at construction. The three are destroyed in reverse order, so the object goes
    // before the clock and the zone it was built under.
    ScopedTz tz(c.tz);
    EXPECT_EQ(plat::StandardOffsetMinutesWest(), c.minutesWest) << c.tz;
    // Noon makes the date column matter: 12 hours east turns 12:00 on the 15th into 00:00 on the
    // 16th, and 13 hours east into 01:00 on the 16th.
    plat::testing::VirtualClock clock(UtcMs(2024, c.month, 15, 12));
    Holder gps;
    const ControlState& s = gps->State();
    EXPECT_EQ(s.Zone, c.zone) << c.tz;
    EXPECT_EQ(s.HoldZone, c.zone) << c.tz;
    EXPECT_EQ(s.DST, c.dst) << c.tz << " month " << c.month;
    EXPECT_EQ(s.HoldDST, c.dst) << c.tz;
    EXPECT_STREQ(s.Date, c.date) << c.tz;
    EXPECT_STREQ(s.Time, c.time) << c.tz;
    EXPECT_STREQ(s.HoldDate, c.date) << c.tz;
    EXPECT_STREQ(s.HoldTime, c.time) << c.tz;
  }
}

// No settings key is set and nothing is loaded here, so these values come from construction alone.
TEST_F(Settings, DefaultsOfTheRecord) {
  Holder gps;
  const ControlState& s = gps->State();
  EXPECT_EQ(s.SelectedSubtab, 201);
  EXPECT_EQ(s.SelectedDevice, 1);
  EXPECT_EQ(s.SelectedPort, 1);
  EXPECT_EQ(s.HoldSelectedDevice, 1);
  EXPECT_EQ(s.HoldSelectedPort, 1);
  EXPECT_STREQ(s.DeviceSettings, "9600,8,N,1");
  EXPECT_STREQ(s.HoldDeviceSettings, "9600,8,N,1");
  EXPECT_EQ(s.UseCurrentSystemDateTime, 1);
  EXPECT_EQ(s.LogSpeed, 1);
  EXPECT_EQ(s.ListSortToggle, 1);
  EXPECT_EQ(s.AutoStart, 0);
  EXPECT_EQ(s.LogFile[0], '\0');
  // The start position is decimal degrees, as every reader takes it.
  char* end = nullptr;
  // strtod stops at the first character that is not part of a number. An end pointer on the
  // terminator therefore shows that nothing follows the number, such as a hemisphere letter or a
  // minutes part.
  const double lat = std::strtod(s.LocationCoord1, &end);
  EXPECT_EQ(*end, '\0');
  const double lon = std::strtod(s.LocationCoord2, &end);
  EXPECT_EQ(*end, '\0');
  // 42.358333 is 42 degrees 21.5 minutes and -71.058333 is 71 degrees 3.5 minutes west, both to
  // six decimals. The tolerance is tight enough to fail a text with fewer decimals.
  EXPECT_NEAR(lat, 42.358333, 1e-9);
  EXPECT_NEAR(lon, -71.058333, 1e-9);
  EXPECT_STREQ(s.HoldLocationCoord1, s.LocationCoord1);
  EXPECT_STREQ(s.HoldLocationCoord2, s.LocationCoord2);
}

TEST_F(Settings, LoadWithEveryValueAbsent) {
  Holder gps;
  ControlState& s = gps->State();
  // Values that an absent setting resets (AppDefaults, SavedSettings) and keeps (DeviceSettings).
  s.AutoSplitMapSupport = s.AutoSplitMapMode = s.AutoSplitMapView = s.AutoSplitMapDisplayed = 9;
  // None of these fields has 9 as its expected default, so a field that the load skips shows up as
  // a 9 below.
  s.AutoRotateSupport = s.AutoRotateMap = s.AutoPanSupport = s.AutoDisableGPSPanning = 9;
  s.EnableStationaryLogging = s.AutoStart = s.AutoLogging = s.AveragingSupport = s.AutoGPSPanButton = 9;
  // These differ from the construction defaults of 1, so the checks can tell a kept value from one
  // put back to its default.
  s.SelectedDevice = 5;
  s.SelectedPort = 3;
  std::strcpy(s.DeviceSettings, "4800,8,N,1");
  std::strcpy(s.LocationCoord1, "1.5");
  std::strcpy(s.LogFile, "old.gpl");
  // With the system time switched off, the load takes the branch that uses a stored zone. Zone 7
  // must survive although no Timezone is stored, while DST is forced from 1 to 0.
  s.UseCurrentSystemDateTime = 0;
  s.Zone = 7;
  s.DST = 1;
  gps->SetSettingsKey(kSettingsKey);
  gps->LoadGpsSettings();
  EXPECT_EQ(s.AutoSplitMapSupport, 0);
  EXPECT_EQ(s.AutoSplitMapMode, 2);
  EXPECT_EQ(s.AutoSplitMapView, 1);
  EXPECT_EQ(s.AutoSplitMapDisplayed, 0);
  EXPECT_EQ(s.AutoRotateSupport, 0);
  EXPECT_EQ(s.AutoRotateMap, 0);
  EXPECT_EQ(s.AutoPanSupport, 0);
  EXPECT_EQ(s.AutoDisableGPSPanning, 1);
  EXPECT_EQ(s.EnableStationaryLogging, 0);
  EXPECT_EQ(s.AutoStart, 0);
  EXPECT_EQ(s.AutoLogging, 1);
  EXPECT_EQ(s.AveragingSupport, 0);
  EXPECT_EQ(s.AutoGPSPanButton, 0);
  EXPECT_EQ(s.SelectedDevice, 5);
  EXPECT_EQ(s.SelectedPort, 3);
  EXPECT_STREQ(s.DeviceSettings, "4800,8,N,1");
  EXPECT_STREQ(s.LocationCoord1, "1.5");
  EXPECT_EQ(s.UseCurrentSystemDateTime, 0);
  EXPECT_EQ(s.Zone, 7);
  EXPECT_EQ(s.DST, 0) << "a stored zone is used without daylight saving";
  // The log file is the exception among the texts: without a stored LastLogFile the old name is
  // cleared, not kept.
  EXPECT_EQ(s.LogFile[0], '\0');
  // The test never wrote the Hold fields, which construction set to 1 for device and port. Finding
  // 5 and 3 here shows that the load copies the working values into them even when nothing was
  // stored.
  EXPECT_EQ(s.HoldSelectedDevice, 5);
  EXPECT_EQ(s.HoldSelectedPort, 3);
  EXPECT_STREQ(s.HoldDeviceSettings, "4800,8,N,1");
  EXPECT_STREQ(s.HoldLocationCoord1, "1.5");
  EXPECT_EQ(s.HoldZone, 7);
  EXPECT_EQ(s.HoldDST, 0);
  const auto& t = gps->TrackingSettings();
  EXPECT_EQ(t.routeGutterFraction, 0.0);
  EXPECT_FALSE(t.trackRouteFeature);
  EXPECT_EQ(t.offRouteTolerance, 1.0);
  EXPECT_EQ(t.splitMapPercentSize, 0.5);
  EXPECT_EQ(t.splitMapRelativeMag, 3);
  EXPECT_EQ(t.rotateThreshold[0], 5);
  EXPECT_EQ(t.rotateThreshold[1], 5);
  EXPECT_EQ(t.autoPanDelayTime, 5);
  EXPECT_EQ(t.autoPanTolerance, 10);
  EXPECT_EQ(t.rotateSpeedMin, 1.0);
  EXPECT_EQ(t.panMenuOrder, 999);
  EXPECT_EQ(gps->DeviceFileName(), "");
}

TEST_F(Settings, LoadWithEveryValuePresent) {
  const char* k = kSettingsKey;
  // Percentages are stored as whole numbers and held as fractions: 25 becomes 0.25 here, and the
  // split size of 40 becomes 0.4.
  RegWriteDword(k, "Prefs", "TrackRouteGutterPercentage", 25);
  // A 7 must load as true, so the flag cannot be a comparison with 1.
  RegWriteDword(k, "Prefs", "TrackRouteFeature", 7);
  RegWriteString(k, "Prefs", "OffRouteTolerance", "2.5");
  RegWriteDword(k, "AppDefaults", "AutoSplitMapSupport", 1);
  RegWriteDword(k, "SavedSettings", "AutoSplitMapMode", 4);
  RegWriteDword(k, "SavedSettings", "AutoSplitMapView", 3);
  RegWriteDword(k, "Prefs", "AutoSplitMapPercentSize", 40);
  RegWriteDword(k, "Prefs", "AutoSplitMapRelativeMag", 6);
  RegWriteDword(k, "AppDefaults", "AutoRotateSupport", 1);
  RegWriteDword(k, "SavedSettings", "AutoRotate", 1);
  RegWriteDword(k, "AppDefaults", "AutoPanSupport", 1);
  RegWriteDword(k, "SavedSettings", "AutoPanDisable", 0);
  RegWriteDword(k, "SavedSettings", "LoggingStatus", 1);
  RegWriteDword(k, "SavedSettings", "AutoStart", 1);
  RegWriteDword(k, "SavedSettings", "AutoLogging", 0);
  RegWriteDword(k, "AppDefaults", "AveragingSupport", 1);
  RegWriteDword(k, "AppDefaults", "MaxTrailPoints", 300);
  RegWriteDword(k, "AppDefaults", "AutoGPSPanButton", 1);
  // 65541 is 65536 + 5. Both threshold entries must come out as 5, so the second one is a copy of
  // the first and not the high half, which would be 1.
  RegWriteDword(k, "Prefs", "RotateThreshhold", 65541);
  RegWriteDword(k, "Prefs", "AutoPanDelayTime", 8);
  RegWriteDword(k, "Prefs", "AutoPanTolerance", 12);
  // A text that is present but not a number gives 0.0. The default of 1.0 applies only when the
  // value is absent.
  RegWriteString(k, "Prefs", "RotateSpeedMin", "abc");
  RegWriteDword(k, "DeviceSettings", "Make", 5);
  RegWriteDword(k, "DeviceSettings", "Port", 4);
  RegWriteString(k, "DeviceSettings", "Settings", "9600,8,N,1");
  RegWriteString(k, "DeviceSettings", "Latitude", "48.5");
  RegWriteString(k, "DeviceSettings", "Longitude", "11.25");
  // Systime 1 means that the Timezone of 3 on the next row must be ignored.
  RegWriteDword(k, "DeviceSettings", "Systime", 1);
  RegWriteDword(k, "DeviceSettings", "Timezone", 3);
  // An empty subkey name puts the value directly under the settings key.
  RegWriteString(k, "", "DeviceFileName", "Mine.qgd");
  RegWriteString(k, "", "LastLogFile", "C:\\Logs\\a.gpl");
  RegWriteDword(k, "RightClickMenuOrder", "Pan", 4);

  Holder gps;
  plat::ComObject<RecordingControl>* control = NewRecordingControl();
  gps->SetControlForTest(AsUnknown(control));
  // The zone is taken before the load, so the later check compares with what construction chose
  // and does not depend on the zone the test runs in.
  const int32_t zone = gps->State().Zone;
  gps->SetSettingsKey(kSettingsKey);
  gps->LoadGpsSettings();
  const ControlState& s = gps->State();
  const auto& t = gps->TrackingSettings();
  EXPECT_EQ(t.routeGutterFraction, 0.25);
  EXPECT_TRUE(t.trackRouteFeature);
  EXPECT_EQ(t.offRouteTolerance, 2.5);
  EXPECT_EQ(s.AutoSplitMapSupport, 1);
  EXPECT_EQ(s.AutoSplitMapMode, 4);
  EXPECT_EQ(s.AutoSplitMapView, 3);
  EXPECT_EQ(t.splitMapPercentSize, 0.4);
  EXPECT_EQ(t.splitMapRelativeMag, 6);
  EXPECT_EQ(s.AutoRotateSupport, 1);
  EXPECT_EQ(s.AutoRotateMap, 1);
  EXPECT_EQ(s.AutoPanSupport, 1);
  EXPECT_EQ(s.AutoDisableGPSPanning, 0);
  EXPECT_EQ(s.EnableStationaryLogging, 1);
  EXPECT_EQ(s.AutoStart, 1);
  EXPECT_EQ(s.AutoLogging, 0);
  EXPECT_EQ(s.AveragingSupport, 1);
  EXPECT_EQ(t.maxTrailPoints, 300);
  EXPECT_EQ(s.AutoGPSPanButton, 1);
  EXPECT_EQ(t.rotateThreshold[0], 5) << "the low 16 bits of 65541";
  EXPECT_EQ(t.rotateThreshold[1], t.rotateThreshold[0]);
  EXPECT_EQ(t.autoPanDelayTime, 8);
  EXPECT_EQ(t.autoPanTolerance, 12);
  EXPECT_EQ(t.rotateSpeedMin, 0.0) << "a text that does not parse";
  EXPECT_EQ(s.SelectedDevice, 5);
  EXPECT_EQ(s.SelectedPort, 4);
  EXPECT_STREQ(s.DeviceSettings, "9600,8,N,1");
  EXPECT_STREQ(s.LocationCoord1, "48.5");
  EXPECT_STREQ(s.LocationCoord2, "11.25");
  EXPECT_EQ(s.UseCurrentSystemDateTime, 1);
  EXPECT_EQ(s.Zone, zone) << "Timezone is read only when the system time is not used";
  EXPECT_EQ(gps->DeviceFileName(), "Mine.qgd");
  EXPECT_STREQ(s.LogFile, "C:\\Logs\\a.gpl");
  EXPECT_EQ(t.panMenuOrder, 4);
  EXPECT_EQ(s.HoldSelectedDevice, 5);
  EXPECT_EQ(s.HoldSelectedPort, 4);
  EXPECT_STREQ(s.HoldLocationCoord2, "11.25");
  // One load sends the control exactly one notification, code 17, however many values it read.
  EXPECT_EQ(control->Codes(), std::vector<LONG>{17});
  // The object lets go of the control before the test releases its own reference.
  gps->SetControlForTest(nullptr);
  control->Release();
}

// One object serves all the cases and their order matters, because a refused percentage leaves the
// fraction of the load before it. So 0 keeps the 0.5 from 50, 100 keeps the 0.01 from 1, and 150
// keeps the 0.99 from 99.
TEST_F(Settings, GutterPercentageTakenOnlyFromOneToNinetyNine) {
  Holder gps;
  gps->SetSettingsKey(kSettingsKey);
  const struct {
    int32_t stored;
    double fraction;
  } cases[] = {{50, 0.5}, {0, 0.5}, {1, 0.01}, {100, 0.01}, {99, 0.99}, {150, 0.99}};
  for (const auto& c : cases) {
    RegWriteDword(kSettingsKey, "Prefs", "TrackRouteGutterPercentage", c.stored);
    gps->LoadGpsSettings();
    EXPECT_DOUBLE_EQ(gps->TrackingSettings().routeGutterFraction, c.fraction) << c.stored;
  }
}

TEST_F(Settings, SaveWritesTheSavedRowsOnly) {
  plat::testing::ScratchDir dir;
  auto file = dir.write_file("GPSDevices.qgd",
                             "<QuorvelGPSDevices><Device><Make>5</Make><WaypointMax>500</WaypointMax></Device></QuorvelGPSDevices>");
  Holder gps;
  gps->SetSettingsKey(kSettingsKey);
  ControlState& s = gps->State();
  s.AutoRotateMap = 1;
  s.AutoDisableGPSPanning = 0;
  s.EnableStationaryLogging = 1;
  s.AutoStart = 1;
  s.AutoSplitMapMode = 3;
  s.AutoSplitMapView = 2;
  s.AutoLogging = 0;
  // The list is still empty at this point and the file written above describes only make 5, so the
  // first save has no entry from which to take a waypoint capacity.
  s.SelectedDevice = 4;
  s.SelectedPort = 2;
  std::strcpy(s.LocationCoord1, "48.000000");
  std::strcpy(s.LocationCoord2, "11.000000");
  // Registry dumps show dwords in hexadecimal, so zone 20 appears as 00000014 in the expected
  // text.
  s.Zone = 20;
  std::strcpy(s.LogFile, "a.gpl");
  gps->SaveGpsSettings();
  const std::string key = std::string("[HKEY_LOCAL_MACHINE\\") + kSettingsKey;
  // The store lists values by name; exactly the saved rows are there, nothing else below the key.
  const std::string expected = key + "]\n\"LastLogFile\"=\"a.gpl\"\n\n" + key +
                               "\\DeviceSettings]\n\"Latitude\"=\"48.000000\"\n\"Longitude\"=\"11.000000\"\n"
                               "\"Make\"=dword:00000004\n\"Port\"=dword:00000002\n\"Settings\"=\"9600,8,N,1\"\n"
                               "\"Systime\"=dword:00000001\n\"Timezone\"=dword:00000014\n\n" +
                               key +
                               "\\SavedSettings]\n\"AutoLogging\"=dword:00000000\n\"AutoPanDisable\"=dword:00000000\n"
                               "\"AutoRotate\"=dword:00000001\n\"AutoSplitMapMode\"=dword:00000003\n"
                               "\"AutoSplitMapView\"=dword:00000002\n\"AutoStart\"=dword:00000001\n"
                               "\"LoggingStatus\"=dword:00000001\n";
  const std::string dump = Dump();
  // This has to be an ASSERT: if the key were missing, the substr below would be called with npos
  // and throw.
  ASSERT_NE(dump.find(key + "]"), std::string::npos) << dump;
  // The comparison runs from the settings key to the end of the dump, so an extra row, such as one
  // under Prefs or AppDefaults, fails it too. Text before the key is ignored.
  EXPECT_EQ(dump.substr(dump.find(key + "]")), expected);
  EXPECT_EQ(Dump().find("WaypointMax"), std::string::npos) << "no entry for make 4";

  // With the make's entry in the list, its waypoint capacity is saved too.
  ASSERT_TRUE(gps->DeviceList().LoadDeviceList(file.string()));
  s.SelectedDevice = 5;
  gps->SaveGpsSettings();
  int32_t waypointMax = 0;
  EXPECT_EQ(RegReadDword(kSettingsKey, "DeviceSettings", "WaypointMax", &waypointMax), 1);
  EXPECT_EQ(waypointMax, 500);
}

TEST_F(Settings, LogPathTheStoreCannotReadBackIsNotSaved) {
  Holder gps;
  gps->SetSettingsKey(kSettingsKey);
  RegWriteString(kSettingsKey, "", "LastLogFile", "earlier.gpl");
  // A name of 280 characters must be skipped whole, neither cut short nor allowed to erase the
  // stored one, so the earlier name is still there after the save.
  std::memset(gps->State().LogFile, 'x', 280);
  gps->State().LogFile[280] = '\0';
  gps->SaveGpsSettings();
  char back[260] = "";
  EXPECT_EQ(RegReadString(kSettingsKey, "", "LastLogFile", back, sizeof back), 1);
  EXPECT_STREQ(back, "earlier.gpl");
  std::memset(gps->State().LogFile, 'y', 255);
  gps->State().LogFile[255] = '\0';
  gps->SaveGpsSettings();
  // The load replaces LogFile with what the store holds. Had the save skipped the 255 characters,
  // earlier.gpl would come back here, so the check proves a full round trip.
  gps->LoadGpsSettings();
  EXPECT_EQ(std::string(gps->State().LogFile), std::string(255, 'y'));
}

TEST_F(Settings, SavedDeviceSettingsReachTheListLoadedLater) {
  plat::testing::ScratchDir dir;
  auto file = dir.write_file("GPSDevices.qgd",
                             "<QuorvelGPSDevices><Device><Make>5</Make><Settings>9600,8,N,1</Settings>"
                             "<WaypointMax>500</WaypointMax></Device></QuorvelGPSDevices>");
  RegWriteDword(kSettingsKey, "DeviceSettings", "Make", 5);
  RegWriteDword(kSettingsKey, "DeviceSettings", "Port", 3);
  RegWriteString(kSettingsKey, "DeviceSettings", "Settings", "4800,8,N,1");
  RegWriteDword(kSettingsKey, "DeviceSettings", "WaypointMax", 250);
  Holder gps;
  gps->SetSettingsKey(kSettingsKey);
  gps->LoadGpsSettings();  // before the list is loaded: nothing to apply to
  ASSERT_TRUE(gps->DeviceList().LoadDeviceList(file.string()));
  // The entry still has the 500 from the file, because loading the list does not by itself bring
  // in the saved 250.
  EXPECT_EQ(gps->DeviceList().FindByMake(5)->waypointMax, 500);
  gps->ApplySavedDeviceSettings();  // what connecting runs right after loading the list
  const GpsDeviceEntry* e = gps->DeviceList().FindByMake(5);
  EXPECT_EQ(e->waypointMax, 250);
  EXPECT_EQ(e->comPort, 3);
  EXPECT_EQ(e->settings, "4800,8,N,1");
  // The save takes the capacity from the list entry of the selected make. Without the apply step
  // above, it would write the file's 500 over the stored 250.
  gps->SaveGpsSettings();
  int32_t waypointMax = 0;
  RegReadDword(kSettingsKey, "DeviceSettings", "WaypointMax", &waypointMax);
  EXPECT_EQ(waypointMax, 250) << "the saved capacity survives the round";
}

TEST_F(Settings, SelectMake) {
  plat::testing::ScratchDir dir;
  const std::string longSettings(60, '9');
  auto file = dir.write_file("GPSDevices.qgd",
                             "<QuorvelGPSDevices><Device><Make>12</Make><Settings>19200,8,N,1</Settings></Device>"
                             "<Device><Make>13</Make><Settings>" + longSettings + "</Settings></Device></QuorvelGPSDevices>");
  Holder gps;
  plat::ComObject<RecordingControl>* control = NewRecordingControl();
  gps->SetControlForTest(AsUnknown(control));
  ASSERT_TRUE(gps->DeviceList().LoadDeviceList(file.string()));
  // Only make 12 is given a port. Make 13 keeps the port its entry has after loading, which the
  // second selection below shows to be 1.
  CGpsDeviceList::SetComPort(gps->DeviceList().FindByMake(12), 6);
  ControlState& s = gps->State();

  gps->SelectMake(12);
  EXPECT_EQ(s.SelectedDevice, 12);
  EXPECT_EQ(s.HoldSelectedDevice, 12);
  EXPECT_STREQ(s.DeviceSettings, "19200,8,N,1");
  EXPECT_STREQ(s.HoldDeviceSettings, "19200,8,N,1");
  EXPECT_EQ(s.SelectedPort, 6);
  EXPECT_EQ(s.HoldSelectedPort, 6);

  gps->SelectMake(13);  // a settings text longer than the record's field leaves both as they were
  EXPECT_EQ(s.SelectedDevice, 13);
  EXPECT_STREQ(s.DeviceSettings, "19200,8,N,1");
  EXPECT_STREQ(s.HoldDeviceSettings, "19200,8,N,1");
  // The port still follows the new entry, going from 6 to 1, although its settings text was
  // refused.
  EXPECT_EQ(s.SelectedPort, 1);

  gps->SelectMake(3);  // no entry: only the make changes
  EXPECT_EQ(s.SelectedDevice, 3);
  EXPECT_EQ(s.HoldSelectedDevice, 3);
  EXPECT_STREQ(s.DeviceSettings, "19200,8,N,1");
  EXPECT_EQ(s.SelectedPort, 1);
  // Each call sends notification 19 once, even the one for a make without an entry. The extra
  // parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ(control->Codes(), (std::vector<LONG>{19, 19, 19}));
  gps->SetControlForTest(nullptr);
  control->Release();
}

// The CS after the asterisk holds the place of the two checksum digits, which are written into the
// string in place, so its length does not change.
std::string Nmea(const std::string& body) {
  std::string s = "$" + body + "*CS\r\n";
  NmeaFillChecksum(s.data());
  return s;
}

TEST_F(Settings, SavePositionOnlyWithAFix) {
  plat::testing::VirtualClock clock;
  plat::testing::ScopedComMap comMap;
  plat::testing::ScriptedSerialBackend serial;
  serial.add_port(1);
  Holder gps;
  const std::string before = gps->State().LocationCoord1;
  // A missing value and an empty one both give an empty text, which is enough to tell whether a
  // latitude was written.
  auto stored = [&] {
    char text[50] = "";
    return RegReadString(kSettingsKey, "DeviceSettings", "Latitude", text, sizeof text) ? std::string(text) : "";
  };
  // Without a settings key, and without a receiver: nothing.
  gps->SavePosition();
  // From here the key is set but no receiver exists yet, so this second call tests the other
  // reason to write nothing.
  gps->SetSettingsKey(kSettingsKey);
  gps->SavePosition();
  EXPECT_EQ(stored(), "");

  CGpsManager& m = gps->Manager();
  ASSERT_EQ(m.CreateDevice(kGpsId, "r", 0, kPortSerial), 1);
  GpsInitRecord init{};
  init.protocol = eNAV_NMEA183;
  init.make = eGENERIC_NMEA;
  init.comPort = 1;
  std::strcpy(init.settings, "4800,8,N,1");
  // The start position differs from the coordinates in the sentences below, so a saved 48.117300
  // can only come from the fix.
  init.startLatitude = 48.0;
  init.startLongitude = 11.0;
  ASSERT_EQ(m.Start(kGpsId, init), 1);
  clock.wait_for_waiting(1);
  // Fix quality 0 with 00 satellites still carries a full position. The sentence checks that the
  // save depends on the fix status and not on whether coordinates have arrived.
  serial.deliver(1, Nmea("GPGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,"));
  for (int i = 0; i < 5; ++i) clock.advance(20);
  EXPECT_EQ(m.GetFixStatus(kGpsId), eNO_FIX);
  gps->SavePosition();
  EXPECT_EQ(stored(), "") << "a receiver without a fix writes nothing";
  EXPECT_EQ(gps->State().LocationCoord1, before);

  // The 2 in the GSA sentence reports a two-dimensional fix, and the 1 after the longitude in the
  // GGA sentence reports a valid position.
  serial.deliver(1, Nmea("GPGSA,A,2,04,05,09,,,,,,,,,,2.5,1.3,2.1") +
                        Nmea("GPGGA,123520,4807.038,N,01131.000,E,1,04,1.3,545.4,M,46.9,M,,"));
  for (int i = 0; i < 5; ++i) clock.advance(20);
  ASSERT_EQ(m.GetFixStatus(kGpsId), eFIX_2D);
  gps->SavePosition();
  // NMEA packs degrees and minutes together: 4807.038 is 48 + 7.038 / 60 = 48.1173, and 01131.000
  // is 11 + 31 / 60 = 11.516667. Both are kept as decimal degrees with six decimals.
  EXPECT_EQ(stored(), "48.117300");
  EXPECT_STREQ(gps->State().LocationCoord1, "48.117300");
  EXPECT_STREQ(gps->State().LocationCoord2, "11.516667");
  EXPECT_STREQ(gps->State().HoldLocationCoord1, "48.117300");
  EXPECT_STREQ(gps->State().HoldLocationCoord2, "11.516667");
  m.Stop(kGpsId);
}

}  // namespace
}  // namespace gps::component::testing
