// The programming interface I: receiver creation, start and stop (on the scripted serial backend), the
// display switches and the readers.
#include "bound_fixture.h"

#include <gps/component/registry_store.h>

#include <plat/sys/systime.h>
#include <plat/testing/ports.h>
#include <plat/win/responders.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

namespace gps::component::testing {
namespace {

// Runs the programming interface on receiver id 1 against scripted serial ports. A test adds the
// ports that should exist, starts a receiver through StartOn and then checks the start record,
// Valid and LastError. Tests that must not have the receiver moved on by auto-detect end the
// worker thread first.
class SystemInterface : public BoundSystem {
 protected:
  // StartEx for make 2 (generic NMEA) on COM `port` with a fixed date (2024-03-05 06:07:08).
  HRESULT StartOn(int port, LONG* ret, LONG initFlags = eNO_AUTO_LOG, INT make = 2) {
    Bstr settings("4800,8,N,1");
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 6;
    t.wMinute = 7;
    t.wSecond = 8;
    // The time is passed as an OLE date and split again by the start, so the tests can compare the
    // record's year, month, day and time fields with the values set above.
    DATE date = 0;
    SystemTimeToVariantTime(&t, &date);
    // The second argument is the step interval in seconds and the third the type, which the start
    // ignores in favour of the make.
    return gps->StartEx2(1, 1, 0, make, port, settings, 42.5, -71.25, date, initFlags, ret);
  }
  LONG Valid() {
    // Starts at -1 so that a call that writes nothing is not mistaken for a 0 or 1 answer.
    LONG v = -1;
    gps->IsValidId(1, &v);
    return v;
  }
  INT LastError() {
    INT e = 0;
    gps->GetLastError(1, &e);
    return e;
  }
  plat::testing::ScopedComMap comMap;
  plat::testing::ScriptedSerialBackend serial;
};

TEST_F(SystemInterface, InitializeDefaultsToZodiacOnASerialPort) {
  // A new receiver is in auto-detect: the worker's first poll moves it on to the next protocol. Without
  // the worker the defaults stay readable.
  ASSERT_EQ(gps->EndGPSThread(), S_OK);
  LONG ok = 0;
  Bstr name("GPS 1");
  // The two -1 arguments leave type and port to the defaults, which are read back below.
  ASSERT_EQ(gps->Initialize(1, name, -1, -1, &ok), S_OK);
  EXPECT_EQ(ok, 1);
  INT type = -1, port = -1;
  gps->GetType(1, &type);
  gps->GetComPort(1, &port);
  EXPECT_EQ(type, eNAV_ZODIAC_BIN);
  EXPECT_EQ(port, 1);
  EXPECT_EQ(gps->Initialize(1, name, -1, -1, nullptr), E_POINTER);
}

TEST_F(SystemInterface, StartFailuresFreeTheReceiverAndKeepTheCode) {
  // A running worker would poll the receiver that Initialize makes and may fail on its port again.
  ASSERT_EQ(gps->EndGPSThread(), S_OK);
  for (int code : {-4, -5, -6, -7}) {
    // The port number is the negated code, so port 5 is scripted to fail with -5 and so on. Port 4
    // is left out on purpose: opening a port that does not exist gives -4.
    if (code != -4) serial.add_port(static_cast<uint32_t>(-code), code);
    LONG ret = 7;
    EXPECT_EQ(StartOn(-code, &ret), E_FAIL) << code;
    EXPECT_EQ(Valid(), 0) << code;
    // The code has to outlive the receiver, which Valid has just reported as gone.
    EXPECT_EQ(LastError(), code);
    // Until the next Initialize of the id.
    LONG ok = 0;
    Bstr name("GPS 1");
    gps->Initialize(1, name, -1, -1, &ok);
    EXPECT_NE(LastError(), code);
    // Frees the id again, so the next code also starts without an existing receiver.
    gps->StopEx(1);
  }
}

TEST_F(SystemInterface, StartExOnAnOpenPortAndTheStartRecord) {
  serial.add_port(3);
  LONG ret = 0;
  ASSERT_EQ(StartOn(3, &ret), S_OK);
  EXPECT_EQ(ret, 1);
  EXPECT_EQ(Valid(), 1);
  const GpsInitRecord& r = gps->LastInitRecord();
  EXPECT_EQ(r.protocol, eNAV_NMEA183);
  EXPECT_EQ(r.make, 2);
  EXPECT_EQ(r.comPort, 3);
  EXPECT_STREQ(r.settings, "4800,8,N,1");
  EXPECT_EQ(r.reserved10, 10);
  EXPECT_DOUBLE_EQ(r.startLatitude, 42.5);
  EXPECT_EQ(r.year, 2024);
  // Months count from 1 as in SYSTEMTIME, not from 0 as in struct tm.
  EXPECT_EQ(r.month, 3);
  EXPECT_EQ(r.day, 5);
  EXPECT_EQ(r.hour, 6);
  EXPECT_EQ(r.second, 8);
  // The interval of 1 second given to StartOn is held in milliseconds.
  EXPECT_EQ(gps->StepIntervalMs(), 1000);
  EXPECT_FALSE(gps->AutoLogStarted()) << "no automatic log with eNO_AUTO_LOG";
  // StopEx keeps the worker; Stop ends it.
  gps->StopEx(1);
  EXPECT_EQ(Valid(), 0);
  EXPECT_TRUE(CGpsManager::WorkerStarted());
  ASSERT_EQ(StartOn(3, &ret), S_OK);
  gps->Stop(1);
  // Checked directly after the call, so Stop may not return before the worker is marked as
  // stopped.
  EXPECT_FALSE(CGpsManager::WorkerStarted());
}

TEST_F(SystemInterface, StartExIgnoresItsTypeAndAnExistingReceiverIsStarted) {
  // Without the worker, whose auto-detect would walk the new receiver over the ports (port 4 among them).
  ASSERT_EQ(gps->EndGPSThread(), S_OK);
  serial.add_port(4);
  LONG ok = 0;
  Bstr name("GPS 1");
  gps->Initialize(1, name, -1, -1, &ok);
  LONG ret = 0;
  // Make 5 is passed together with StartOn's fixed type 0; the protocol read back below must come
  // from the make.
  ASSERT_EQ(StartOn(4, &ret, eNO_AUTO_LOG, 5), S_OK);
  INT type = -1;
  gps->GetType(1, &type);
  EXPECT_EQ(type, eNAV_GRMN_BIN) << "make 5 speaks the Garmin binary protocol whatever the type";
  EXPECT_EQ(ret, 1) << "the receiver Initialize made was started";
  // One open in total: Initialize left port 4 alone and the start opened it once.
  EXPECT_EQ(serial.open_count(4), 1);
}

TEST_F(SystemInterface, BadDatesPositionsAndIntervals) {
  serial.add_port(3);
  Bstr settings(std::string(60, '9'));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  LONG ret = 0;
  // Bad values are replaced and the start still succeeds. 3000000 seconds would be 3000000000 ms,
  // above INT32_MAX, so the interval is capped there; the NaN latitude and the longitude of 500
  // become 0, and the NaN date becomes the current time.
  ASSERT_EQ(gps->StartEx2(1, 3000000, 0, 2, 3, settings, nan, 500.0, nan, eNO_AUTO_LOG, &ret), S_OK);
  const GpsInitRecord& r = gps->LastInitRecord();
  EXPECT_EQ(r.settings[0], '\0') << "a settings text that does not fit is not used";
  EXPECT_EQ(r.startLatitude, 0.0);
  EXPECT_EQ(r.startLongitude, 0.0);
  // A lower bound, because the real clock is used here.
  EXPECT_GE(r.year, 2024) << "the current time";
  EXPECT_EQ(gps->StepIntervalMs(), INT32_MAX);
  gps->StopEx(1);
  // A negative interval becomes 0 rather than wrapping, and a date that is finite but far out of
  // range does not fail the start either.
  ASSERT_EQ(gps->StartEx2(1, -5, 0, 2, 3, settings, 1, 2, 1e300, eNO_AUTO_LOG, &ret), S_OK);
  EXPECT_EQ(gps->StepIntervalMs(), 0);
  EXPECT_EQ(gps->StartEx2(1, 1, 0, 2, 3, settings, 1, 2, 0, 0, nullptr), E_POINTER);
}

int64_t FixedNow() { return 1709618828;  /* 2024-03-05 06:07:08 UTC */ }

TEST_F(SystemInterface, Start2TakesTheSavedDeviceSettingsAndTheClock) {
  serial.add_port(6);
  Connect();
  gps->State().SelectedDevice = 2;
  gps->State().SelectedPort = 6;
  gps->State().DeviceSettings[0] = '\0';  // the device list's text for make 2
  std::snprintf(gps->State().LocationCoord1, 50, "%s", "10.25");
  std::snprintf(gps->State().LocationCoord2, 50, "%s", "-20.5");
  // The source is shared by the whole class, so it is put back after the start and later tests see
  // the real clock.
  CGpsSystem::SetTimeSourceForTest(&FixedNow);
  LONG ret = 0;
  ASSERT_EQ(gps->Start2(1, 2, eNO_AUTO_LOG, &ret), S_OK);
  CGpsSystem::SetTimeSourceForTest(nullptr);
  const GpsInitRecord& r = gps->LastInitRecord();
  char expected[52] = "";
  // The expected text comes from the device list itself, so the test holds when the list's entry
  // for make 2 changes.
  ASSERT_TRUE(gps->DeviceList().GetSettingsByMake(2, expected, sizeof expected));
  EXPECT_STREQ(r.settings, expected);
  EXPECT_EQ(r.comPort, 6);
  EXPECT_DOUBLE_EQ(r.startLatitude, 10.25);
  EXPECT_DOUBLE_EQ(r.startLongitude, -20.5);
  EXPECT_EQ(r.year, 2024) << "four digits";
  EXPECT_EQ(r.minute, 7);
  EXPECT_FALSE(gps->AutoLogStarted());
}

TEST_F(SystemInterface, AutomaticLoggingOnStart) {
  serial.add_port(3);
  Connect();
  gps->State().AutoLogging = 1;
  LONG ret = 0;
  // eSPLIT_SCREEN takes the place of StartOn's default eNO_AUTO_LOG, which would suppress the log
  // even with AutoLogging set.
  ASSERT_EQ(StartOn(3, &ret, eSPLIT_SCREEN), S_OK);
  EXPECT_TRUE(gps->AutoLogStarted());
  EXPECT_EQ(gps->CurrentLogName(), "NewLogFile1.gpl");
  LONG recording = 0;
  gps->IsRecording(0, &recording);
  EXPECT_EQ(recording, 1);
}

// Stopping the receiver stops the automatic log and runs its save dialog: cancelled, the log stays in the
// log folder under its automatic name; confirmed, it moves to the chosen path. (Automatic logging starts
// once per object, so one stop per test.)
class StopWithAutomaticLog : public SystemInterface {
 protected:
  // keepWorker chooses between StopEx and Stop, confirm between the two answers to the save
  // dialog; both ways of stopping must show that dialog exactly once and leave no recording and no
  // temporary file.
  void StartThenStop(bool keepWorker, bool confirm) {
    serial.add_port(3);
    Connect();
    gps->State().AutoLogging = 1;
    int shown = 0;
    plat::win::SetSaveDialogResponder([&](const plat::win::SaveDialogShown&) {
      ++shown;
      // An empty optional stands for a cancelled dialog.
      return confirm ? std::optional<std::string>(chosen) : std::optional<std::string>();
    });
    LONG ret = 0;
    ASSERT_EQ(StartOn(3, &ret, eSPLIT_SCREEN), S_OK);
    ASSERT_TRUE(gps->AutoLogStarted());
    // Built while the log is running, so the tests can look for the file after the stop.
    automatic = logs + "/" + gps->CurrentLogName();
    ASSERT_TRUE(std::filesystem::exists(automatic));
    const HRESULT hr = keepWorker ? gps->StopEx(1) : gps->Stop(1);
    // Removed before hr is asserted: the lambda refers to the local counter, and a failing ASSERT
    // would return with it still installed.
    plat::win::SetSaveDialogResponder(nullptr);
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(gps->AutoLogStarted());
    LONG recording = 1;
    gps->IsRecording(0, &recording);
    EXPECT_EQ(recording, 0);
    EXPECT_FALSE(std::filesystem::exists(logs + "/TempLogsvrt.gpx"));
  }
  // scratch belongs to the base fixture, which is constructed before this initializer runs.
  std::string chosen = (scratch / "trip.gpl").string();
  std::string automatic;
};

TEST_F(StopWithAutomaticLog, CancelledKeepsTheLogUnderItsAutomaticName) {
  StartThenStop(false, false);
  EXPECT_TRUE(std::filesystem::exists(automatic));
  EXPECT_FALSE(std::filesystem::exists(chosen));
}

TEST_F(StopWithAutomaticLog, ConfirmedMovesTheLog) {
  StartThenStop(true, true);
  EXPECT_FALSE(std::filesystem::exists(automatic));
  EXPECT_TRUE(std::filesystem::exists(chosen));
}

TEST_F(SystemInterface, NullOutPointers) {
  VARIANT_BOOL vb = 0;
  (void)vb;
  EXPECT_EQ(gps->GetAutoDetect(nullptr), E_POINTER);
  EXPECT_EQ(gps->IsValidId(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->Start(1, 1, nullptr), E_POINTER);
  EXPECT_EQ(gps->Start2(1, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetLastError(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->ChkConnection(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetDisplayPosition(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->Clear(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetRotate(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetAutoPanDisable(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->IsTracking(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetUnits(nullptr), E_POINTER);
  EXPECT_EQ(gps->GetBearing(nullptr), E_POINTER);
  EXPECT_EQ(static_cast<IQuorvel_GPS_Status&>(*gps).Status(1, nullptr), E_POINTER);
  // The list needs members of one signature for its type to be deduced; a reader with other
  // parameters gets its own call, as HeadingEx does.
  for (auto m : {&CGpsSystem::Latitude, &CGpsSystem::Longitude, &CGpsSystem::Elevation, &CGpsSystem::Speed,
                 &CGpsSystem::Heading, &CGpsSystem::MagVar, &CGpsSystem::Hdop, &CGpsSystem::Vdop, &CGpsSystem::Pdop,
                 &CGpsSystem::Ehpe, &CGpsSystem::Evpe}) {
    EXPECT_EQ(((*gps).*m)(1, nullptr), E_POINTER);
  }
  EXPECT_EQ(gps->HeadingEx(1, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(gps->GPSDate(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GPSTime(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->LastGSVmsg(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->SatCount(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->ChanCount(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->UsedInSol(1, 0, nullptr), E_POINTER);
  // Only the last of the four pointers is null, so the unchanged 5 shows that SatView checks them
  // all before it writes.
  INT a = 5, b = 5, c = 5;
  EXPECT_EQ(gps->SatView(1, 0, &a, &b, &c, nullptr), E_POINTER);
  EXPECT_EQ(a, 5) << "nothing written";
  EXPECT_EQ(gps->Channel(1, 0, &a, nullptr), E_POINTER);
  EXPECT_EQ(gps->IsAutoPanOn(nullptr), E_POINTER);
  EXPECT_EQ(gps->AutoPanTolerance(nullptr), E_POINTER);
  // Not implemented is reported even though a null pointer is passed.
  EXPECT_EQ(gps->SetInitStruct(1, 0, 0, 0, nullptr, 0, 0), E_NOTIMPL);
  for (auto m : {&CGpsSystem::GetType, &CGpsSystem::GetMake, &CGpsSystem::GetSubMake, &CGpsSystem::GetComPort}) {
    EXPECT_EQ(((*gps).*m)(1, nullptr), E_POINTER);
  }
  EXPECT_EQ(gps->GetInitString(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetPacket(1, nullptr), E_POINTER);
  EXPECT_EQ(gps->GetRawPacket(1, nullptr), E_POINTER);
  // An absent receiver leaves every out value defined.
  a = b = c = 5;
  INT d = 5;
  // Receiver 9 does not exist. The call still succeeds, and each 5 must be overwritten with 0 so
  // that callers never read stale values.
  EXPECT_EQ(gps->SatView(9, 40, &a, &b, &c, &d), S_OK);
  EXPECT_EQ(a + b + c + d, 0);
}

TEST_F(SystemInterface, HeadingExAndUnits) {
  serial.add_port(3);
  LONG ret = 0;
  ASSERT_EQ(StartOn(3, &ret), S_OK);
  double h = 9;
  for (const char* type : {"", "M"}) {
    Bstr t(type);
    // Set back to 9 before each call, so the 0.0 must have been written by HeadingEx. No data was
    // fed to the port, so every bearing type, and a null one, gives zero.
    h = 9;
    gps->HeadingEx(1, t, &h);
    EXPECT_EQ(h, 0.0) << type;
  }
  h = 9;
  gps->HeadingEx(1, nullptr, &h);
  EXPECT_EQ(h, 0.0);
  // Host systems 0-3 to engine units; 3 answers heights in feet.
  for (LONG system : {0, 1, 2, 3}) {
    // Setting 10030 carries the host's unit system. Systems 0 to 2 map to themselves and 3 shares
    // engine unit 2.
    gps->OnSettingChanged(0, 10030, 0, system);
    SHORT units = -1;
    gps->GetUnits(&units);
    EXPECT_EQ(units, system == 3 ? 2 : system);
  }
  gps->OnSettingChanged(0, 10030, 0, 7);
  SHORT units = -1;
  gps->GetUnits(&units);
  // The 2 is left over from system 3, the last pass of the loop.
  EXPECT_EQ(units, 2) << "an invalid system changes nothing";
}

TEST_F(SystemInterface, DisplayPositionAndAutoPan) {
  gps->SetDisplayPosition(1, 1);
  EXPECT_TRUE(gps->DisplayPosition());
  // Showing the position switches auto-pan on with it, and hiding it below switches auto-pan off;
  // neither call needs a started receiver.
  EXPECT_TRUE(gps->AutoPanOn());
  VARIANT_BOOL on = 0;
  gps->IsAutoPanOn(&on);
  // VARIANT_TRUE is -1, so a plain 1 would fail here.
  EXPECT_EQ(on, VARIANT_TRUE);
  gps->SetDisplayPosition(1, 0);
  EXPECT_FALSE(gps->AutoPanOn());
  gps->SetAutoPanDisable(1, 1);
  SHORT flag = 0;
  gps->GetAutoPanDisable(1, &flag);
  EXPECT_EQ(flag, 1);
  // Starts at 9 so that the 0 has to come from Clear.
  SHORT cleared = 9;
  gps->Clear(1, &cleared);
  EXPECT_EQ(cleared, 0);
}

}  // namespace
}  // namespace gps::component::testing
