// IQuorvel_GPS_System and IQuorvel_GPS_System2: the receiver's worker, its creation, start and stop.
//
// A start builds the receiver's start record (from the saved device settings for Start2, from the
// arguments for StartEx2), creates receiver gpsId or goes on with the one that exists, starts it and
// reports a port that failed (-4 .. -7) by freeing the receiver and answering E_FAIL; GetLastError then
// answers that code until the next start or Initialize of the id.
#include <gps/component/gps_system.h>
#include <gps/component/make_tables.h>
#include <gps/component/settings_text.h>

#include <plat/sys/clock.h>
#include <plat/sys/systime.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

namespace gps::component {

namespace {

// Null means the platform clock. It is atomic so that replacing the source while another thread
// reads the time is no data race.
std::atomic<CGpsSystem::TimeSource> g_timeSource{nullptr};

// The pointer is loaded once, so the one that is tested is also the one that is called, even if
// the source is replaced in between.
int64_t NowSeconds() {
  const CGpsSystem::TimeSource source = g_timeSource.load();
  return source ? source() : plat::Time();
}

// The fields go from unsigned to signed 16 bits. Calendar values fit: the largest year let through
// by StartEx2 is 9999, well below 32767.
void SetRecordTime(GpsInitRecord& r, const SYSTEMTIME& t) {
  r.day = static_cast<int16_t>(t.wDay);
  r.month = static_cast<int16_t>(t.wMonth);
  r.year = static_cast<int16_t>(t.wYear);
  r.hour = static_cast<int16_t>(t.wHour);
  r.minute = static_cast<int16_t>(t.wMinute);
  r.second = static_cast<int16_t>(t.wSecond);
}

void SetRecordTimeNow(GpsInitRecord& r) { SetRecordTime(r, plat::SystemTimeFromUnixMs(NowSeconds() * 1000)); }

// A settings text of at most 51 bytes goes into the record; a longer one is not used.
void SetRecordSettings(GpsInitRecord& r, const std::string& text) {
  // The whole field is cleared first and only a strictly shorter text is copied, so the field
  // always ends in a zero byte. A text of 51 bytes fits with its zero; one of 52 leaves the field
  // empty rather than cut off.
  std::memset(r.settings, 0, sizeof r.settings);
  if (text.size() < sizeof r.settings) std::memcpy(r.settings, text.data(), text.size());
}

// True for -4, -5, -6 and -7 only; -3 and -8 are not treated as a failed port, so StartReceiver
// carries on with them.
bool IsStartFailure(int code) { return code <= -4 && code >= -7; }

}  // namespace

void CGpsSystem::SetTimeSourceForTest(TimeSource source) { g_timeSource.store(source); }

HRESULT CGpsSystem::RunGPSThread() {
  m_manager.StartWorker();
  return S_OK;
}

// Ends the worker alone; unlike Stop it leaves the receiver, the log and the tracking state
// untouched.
HRESULT CGpsSystem::EndGPSThread() {
  m_manager.StopWorker();
  return S_OK;
}

// The choice is also kept in the object because StartReceiver hands it to the manager again before
// each receiver start.
HRESULT CGpsSystem::SetAutoDetect(SHORT flag) {
  m_autoDetectChoice = flag != 0 ? 1 : 0;
  m_manager.SetAutoDetect(m_autoDetectChoice);
  return S_OK;
}

HRESULT CGpsSystem::GetAutoDetect(LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_manager.GetAutoDetect();
  return S_OK;
}

HRESULT CGpsSystem::IsValidId(LONG gpsId, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_manager.IsValidId(static_cast<uint32_t>(gpsId));
  return S_OK;
}

// For both types -1 asks for the default: the Zodiac binary protocol and port kind 1. The
// remembered code of an earlier failed start is dropped before the device is created, so
// GetLastError goes back to the manager's own answer.
HRESULT CGpsSystem::Initialize(LONG gpsId, BSTR name, SHORT gpsType, SHORT portType, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    const int16_t protocol = gpsType == -1 ? static_cast<int16_t>(eNAV_ZODIAC_BIN) : gpsType;
    const uint8_t portKind = portType == -1 ? 1 : static_cast<uint8_t>(portType);
    m_failedStart.erase(gpsId);
    const std::string text = plat::bstr_to_cp1252(name);
    *retFlag = m_manager.CreateDevice(static_cast<uint32_t>(gpsId), text.c_str(), protocol, portKind);
    return S_OK;
  });
}

HRESULT CGpsSystem::Start(LONG gpsId, LONG evtime, LONG* retFlag) { return Start2(gpsId, evtime, eSPLIT_SCREEN, retFlag); }

HRESULT CGpsSystem::StartEx(LONG gpsId, LONG evtime, INT type, INT make, INT port, BSTR settings, double lat,
                            double lon, DATE date, LONG* retFlag) {
  return StartEx2(gpsId, evtime, type, make, port, settings, lat, lon, date, eSPLIT_SCREEN, retFlag);
}

// Takes make, port, settings and start position from the saved state, the counterpart of StartEx2,
// which takes them from its arguments. retFlag stays 0 unless StartReceiver gets as far as
// starting the receiver.
HRESULT CGpsSystem::Start2(LONG gpsId, LONG evtime, LONG initFlags, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    m_mapMovedOnce = false;
    m_track.headingSmoothed = false;
    if (initFlags & eSPLIT_SCREEN) StartSplitMap();
    SetAutoPanDisable(gpsId, static_cast<SHORT>(m_state.AutoDisableGPSPanning));
    *retFlag = 0;
    GpsInitRecord record{};
    record.make = m_state.SelectedDevice;
    record.protocol = ProtocolForMake(record.make);
    record.comPort = static_cast<uint8_t>(m_state.SelectedPort);
    // The length is bounded by the array, so a saved text that fills it without a closing zero is
    // still read correctly. Saved settings win; the device list is asked for the make's own
    // settings only when there are none.
    const size_t saved = strnlen(m_state.DeviceSettings, sizeof m_state.DeviceSettings);
    if (saved > 0) {
      SetRecordSettings(record, std::string(m_state.DeviceSettings, saved));
    } else if (!m_deviceList.GetSettingsByMake(record.make, record.settings, sizeof record.settings)) {
      // The lookup writes straight into the record, so the field is cleared again in case a failed
      // lookup left something behind.
      std::memset(record.settings, 0, sizeof record.settings);
    }
    record.startLatitude = ParseTextNumber(m_state.LocationCoord1);
    record.startLongitude = ParseTextNumber(m_state.LocationCoord2);
    SetRecordTimeNow(record);
    return StartReceiver(gpsId, evtime, initFlags, record, retFlag);
  });
}

// The type argument is not used: the protocol follows from the make alone. Before the start the
// old track is cleared and a log that is still playing is stopped, neither of which Start2 does.
HRESULT CGpsSystem::StartEx2(LONG gpsId, LONG evtime, INT, INT make, INT port, BSTR settings, double lat, double lon,
                             DATE date, LONG initFlags, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    m_mapMovedOnce = false;
    m_track.headingSmoothed = false;
    SHORT cleared = 0;
    Clear(kGpsId, &cleared);
    if (m_logFile.IsPlaying()) StopLog(0);
    if (initFlags & eSPLIT_SCREEN) StartSplitMap();
    SetAutoPanDisable(gpsId, static_cast<SHORT>(m_state.AutoDisableGPSPanning));
    *retFlag = 0;
    GpsInitRecord record{};
    record.make = make;
    record.protocol = ProtocolForMake(make);
    record.comPort = static_cast<uint8_t>(port);
    SetRecordSettings(record, plat::bstr_to_cp1252(settings));
    // A position that is no position starts from 0, 0.
    if (std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0) {
      record.startLatitude = lat;
      record.startLongitude = lon;
    }
    SYSTEMTIME t{};
    // The tests run in this order so that the conversion never sees a NaN or an infinity and the
    // year is read only after a successful conversion. A date that fails gives the present time.
    // Note that 0.0 is a valid date, 30 December 1899, and is used as it stands, not taken as
    // "now".
    if (std::isfinite(date) && VariantTimeToSystemTime(date, &t) && t.wYear >= 100 && t.wYear <= 9999) {
      SetRecordTime(record, t);
    } else {
      SetRecordTimeNow(record);
    }
    return StartReceiver(gpsId, evtime, initFlags, record, retFlag);
  });
}

// The common end of both starts: it creates or reuses the receiver, starts it, checks the port,
// and then tells the control and the event listeners. The order matters, because a failed port has
// to return before the start is announced and the started flag is set.
HRESULT CGpsSystem::StartReceiver(LONG gpsId, LONG evtime, LONG initFlags, GpsInitRecord& record, LONG* retFlag) {
  // The step interval in milliseconds, held to 0..INT32_MAX.
  const int64_t interval = static_cast<int64_t>(evtime) * 1000;
  // The product is formed in 64 bits, so it cannot overflow before it is limited. An evtime of 5
  // gives 5000 and -1 gives 0; 2147484 would give 2147484000, just above INT32_MAX, and is held
  // there.
  m_stepIntervalMs = interval < 0 ? 0 : interval > INT32_MAX ? INT32_MAX : static_cast<int32_t>(interval);
  record.reserved10 = 10;
  m_lastInit = record;
  const auto id = static_cast<uint32_t>(gpsId);
  // A new attempt forgets the code of the previous one, so a start that now works is not followed
  // by an old error.
  m_failedStart.erase(gpsId);
  // An existing receiver (Initialize came first) is started with the new record as well.
  if (m_manager.CreateDevice(id, "GPS 1", static_cast<int16_t>(record.protocol), 1) || m_manager.IsValidId(id)) {
    // The detection choice is handed over before Start, so that it is already in place when the
    // receiver starts.
    m_manager.SetAutoDetect(m_autoDetectChoice ? 1 : 0);
    *retFlag = m_manager.Start(id, record);
  }
  // The code is taken before StopEx frees the receiver.
  const int error = m_manager.GetLastError(id);
  if (IsStartFailure(error)) {
    // StopEx rather than Stop, so the worker is left running. This goes through the whole of
    // StopReceiver, including the stop event, although no start event was sent for this attempt.
    StopEx(gpsId);
    // The receiver has been freed, so the manager can no longer be relied on for the code; it is
    // kept here by id for GetLastError.
    m_failedStart[gpsId] = error;
    return E_FAIL;
  }
  m_manager.StartWorker();
  // The control may be absent. The start is then still announced through the event below.
  if (m_control) {
    VARIANT on{};
    on.vt = VT_BOOL;
    on.boolVal = VARIANT_TRUE;
    VARIANT which{};
    plat::SetVariantI4(which, gpsId);
    SendControlMessage(8, on, which);
  }
  FireGpsStart(gpsId, 1);
  m_receiverStarted = true;
  m_deviceSettled = false;
  m_clearTrailOn3D = true;
  RememberMapRotation();
  UpdateCommandStates();
  // Automatic logging needs the saved option and begins only while m_autoLogEverStarted is unset;
  // eNO_AUTO_LOG holds it back for this one start.
  if (m_state.AutoLogging && !m_autoLogEverStarted && !(initFlags & eNO_AUTO_LOG)) StartAutoLogging();
  return S_OK;
}

// Stops the worker along with the receiver, whereas StopEx leaves the worker running. Both share
// StopReceiver.
HRESULT CGpsSystem::Stop(LONG gpsId) {
  return plat::com_guard([&] { return StopReceiver(gpsId, false); });
}

HRESULT CGpsSystem::StopEx(LONG gpsId) {
  return plat::com_guard([&] { return StopReceiver(gpsId, true); });
}

// The split is closed and the position saved before the manager stops the receiver, because
// afterwards there is no live receiver to take a position from. The tracking state is reset after
// that, so the next start does not continue from this run.
HRESULT CGpsSystem::StopReceiver(LONG gpsId, bool keepWorker) {
  StopSplitMap();
  SavePosition();
  m_receiverStarted = false;
  m_manager.Stop(static_cast<uint32_t>(gpsId));
  if (!keepWorker) m_manager.StopWorker();
  StopLog(0);
  SendControlI4(9, gpsId);
  FireGpsStart(keepWorker ? gpsId : 1, 0);
  EndTrackingMarks();
  m_track.hasPrevious = false;
  m_rotateCounter = 0;
  m_clearTrailOn3D = false;
  ResumeSuspendedAutoPan();
  if (keepWorker && !m_control && m_state.SelectedSubtab == 202) m_state.SelectedSubtab = 201;
  UpdateCommandStates();
  return S_OK;
}

// Does nothing unless automatic panning was suspended, so a stop does not switch on panning that
// was simply off. The event goes out before the two flags change, so a handler that runs at once
// still finds the suspended state.
void CGpsSystem::ResumeSuspendedAutoPan() {
  if (!m_autoPanSuspended) return;
  FireEvent(1);
  m_autoPanOn = true;
  m_autoPanSuspended = false;
}

HRESULT CGpsSystem::Pause(LONG gpsId) {
  m_manager.Pause(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::Resume(LONG gpsId) {
  m_manager.Resume(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::Reset(LONG gpsId) {
  m_manager.ResetFix(static_cast<uint32_t>(gpsId));
  return S_OK;
}

// The remembered code counts only while the id has no receiver. If a start fails with -5,
// StartReceiver frees the receiver and stores -5, and this answers -5 until Initialize or another
// start erases it. As soon as the id is valid, the manager's own code is given.
HRESULT CGpsSystem::GetLastError(LONG gpsId, INT* error) {
  if (!error) return E_POINTER;
  const auto failed = m_failedStart.find(gpsId);
  if (failed != m_failedStart.end() && !m_manager.IsValidId(static_cast<uint32_t>(gpsId))) {
    *error = failed->second;
  } else {
    *error = m_manager.GetLastError(static_cast<uint32_t>(gpsId));
  }
  return S_OK;
}

HRESULT CGpsSystem::ChkConnection(LONG gpsId, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_manager.IsConnected(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::SetTimeOut(LONG gpsId, SHORT timeout) {
  m_manager.SetTimeOut(static_cast<uint32_t>(gpsId), timeout);
  return S_OK;
}

HRESULT CGpsSystem::SetUpdateRate(LONG gpsId, SHORT rate, SHORT type) {
  m_manager.SetUpdateRate(static_cast<uint32_t>(gpsId), rate, type);
  return S_OK;
}

// The three flags are plain LONGs, and any value other than zero, -1 included, switches the option
// on.
HRESULT CGpsSystem::SetPosSmoothing(LONG gpsId, LONG track, LONG pinning, LONG alt) {
  m_manager.SetPosSmoothing(static_cast<uint32_t>(gpsId), track != 0, pinning != 0, alt != 0);
  return S_OK;
}

// The values are not kept; a start record can be given through StartEx2 instead.
HRESULT CGpsSystem::SetInitStruct(LONG, INT, INT, INT, BSTR, double, double) { return E_NOTIMPL; }

}  // namespace gps::component
