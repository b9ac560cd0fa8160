// Map tracking on the host's 100 ms tick: the receiver step, the log step, drawing a fix (trail, host
// position service, rotation, position mark) and the pans.
#include <gps/component/gps_system.h>
#include <gps/component/make_tables.h>
#include <gps/component/map_annotation_calls.h>

#include <gps/engine/elapsed.h>
#include <gps/engine/units.h>

#include <plat/sys/clock.h>
#include <plat/mfc/datetime.h>

#include <sarnex/sarnex.h>
#include <toolkit/map/map_object_ref.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace gps::component {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kArrowSpeed = 3.0;
constexpr int32_t kRecordIntervalMs = 1000;  // record times are whole seconds

// The statuses go in pairs, 2 with 4 and 3 with 5. The codes are those of LogPointCodes with a and
// b exchanged, so the two functions cannot stand in for each other.
void TrailSymbols(int16_t status, uint32_t* a, uint32_t* b) {
  if (status == 2 || status == 4) {
    *a = 0x08820814u, *b = 0x0882081Au;
  } else if (status == 3 || status == 5) {
    *a = 0x08820816u, *b = 0x0882081Bu;
  } else {
    *a = 0x08820812u, *b = 0x08820819u;
  }
}

void SplitDouble(double v, uint32_t* low, uint32_t* high) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  *low = static_cast<uint32_t>(bits);
  *high = static_cast<uint32_t>(bits >> 32);
}

// The OLE date of the current UTC time, in days; 25569 is 1 January 1970. Half a day after that
// date, 43200 seconds, gives 25569.5.
double NowDate() {
  const std::time_t now = static_cast<std::time_t>(plat::UtcNowMs() / 1000);
  return static_cast<double>(now) / 86400.0 + 25569.0;
}

}  // namespace

HRESULT CGpsSystem::OnTimer(SHORT, LONG* codes, LONG count) {
  return plat::com_guard([&]() -> HRESULT {
    const double elapsed = ElapsedMs(&m_elapsedStamp);
    const bool receiver = ReceiverValid();
    // With neither a receiver nor a running log there is nothing to step, and the host gets a
    // failure code.
    if (!receiver && !m_logFile.IsRecording() && !m_logFile.IsPlaying()) return E_FAIL;
    // A null array or a count below 1 carries no codes.
    bool skip = false;
    // One code 2 anywhere in the array is enough. It holds back rotation, marks and pans for this
    // tick, but trail points and log records go on.
    if (codes && count > 0)
      for (LONG i = 0; i < count; ++i) skip |= codes[i] == 2;
    if (m_rinex) m_rinex->Tick(elapsed);
    if (m_autoPanSuspended) {
      const double since = static_cast<double>(plat::TickNowMs() - m_suspendStartMs);
      // The delay is in seconds and auto-pan returns one second short of it: a delay of 10 ends
      // once more than 9000 ms have passed.
      if (since > m_tracking.autoPanDelayTime * 1000.0 - 1000.0) {
        m_autoPanOn = true;
        m_suspendStartMs = 0;
        m_autoPanSuspended = false;
      }
    }

    m_track.stepAccumMs += elapsed;
    // The time goes on adding up while the position display is off, so after switching it on the
    // first step need not wait a full interval.
    if (receiver && m_track.stepAccumMs >= m_stepIntervalMs && m_displayPosition) {
      m_track.stepAccumMs = 0.0;
      SettleDevice(static_cast<int16_t>(m_manager.GetFixStatus(kGpsId)));
      FireGpsUpdate(static_cast<LONG>(kGpsId));
      const int16_t bearing = m_manager.GetBearing();
      // The heading is read with bearing setting 0, whatever the user chose, and the user's
      // setting is put back straight after the readings.
      m_manager.SetBearing(0);
      const double lat = m_manager.GetLatitude(kGpsId), lon = m_manager.GetLongitude(kGpsId);
      GpsFixRecord fix;
      fix.elevation = m_manager.GetElevation(kGpsId);
      fix.heading = m_manager.GetHeading(kGpsId);
      fix.speed = m_manager.GetSpeed(kGpsId);
      m_manager.SetBearing(bearing);
      fix.speedUnits = m_manager.GetUnits();
      fix.status = static_cast<int16_t>(m_manager.GetFixStatus(kGpsId));
      fix.time = NowDate();
      // A position that cannot be packed (a receiver glitch) is not drawn, panned, passed on or kept.
      if (const auto packed = PackFix(lat, lon)) {
        fix.x = packed->x;
        fix.y = packed->y;
        DrawFix(fix, skip);
        // A fix of lower status is still drawn but does not move the map.
        if (!skip && fix.status >= 2 && m_autoPanOn) {
          if (m_tracking.trackRouteFeature)
            TrackRoutePan(fix.x, fix.y, fix.heading, fix.speed, 0);
          else
            AutoPan(fix.x, fix.y, fix.heading, fix.speed, 0);
        }
      }
    }
    LogStep(elapsed, skip);
    return S_OK;
  });
}

void CGpsSystem::LogStep(double elapsed, bool skip) {
  // The interval restarts with each recording or playback.
  const bool recording = m_logFile.IsRecording(), playing = m_logFile.IsPlaying();
  if ((recording && !m_track.wasRecording) || (playing && !m_track.wasPlaying)) m_track.logAccumMs = 0.0;
  m_track.wasRecording = recording;
  m_track.wasPlaying = playing;
  // Playback gets no interval of its own: PlaybackStep is asked on each tick and its result
  // decides whether a record is drawn.
  m_track.logIntervalMs = recording ? kRecordIntervalMs : 0;
  if (!recording && !playing) return;
  m_track.logAccumMs += elapsed;
  // At 100 ms a tick, ten ticks make one record. Time also adds up during a pause, so the first
  // record after it may come at once.
  if (m_track.logAccumMs < m_track.logIntervalMs || m_logFile.IsPaused()) return;
  // Any excess is dropped, not carried over: after 1040 ms the next interval starts at 0, not at
  // 40.
  m_track.logAccumMs = 0.0;
  if (recording) {
    if (!ReceiverValid()) return;  // nothing to record without receiver 1
    const int16_t units = m_manager.GetUnits(), bearing = m_manager.GetBearing();
    // Records are kept in unit setting 1 (feet) and bearing setting 0, independent of the user's
    // choice. Both settings are restored before the record is written, so the display does not see
    // the change.
    m_manager.SetUnits(1);
    m_manager.SetBearing(0);
    GpsLogRecord r;
    r.latitude = m_manager.GetLatitude(kGpsId);
    r.longitude = m_manager.GetLongitude(kGpsId);
    r.elevation = m_manager.GetElevation(kGpsId);
    r.heading = m_manager.GetHeading(kGpsId);
    r.speed = m_manager.GetSpeed(kGpsId);
    r.status = static_cast<uint32_t>(m_manager.GetFixStatus(kGpsId));
    r.time = static_cast<uint32_t>(plat::UtcNowMs() / 1000);
    m_manager.SetUnits(units);
    m_manager.SetBearing(bearing);
    m_logFile.WriteRecord(r);
    return;
  }
  FireLogUpdate(1);
  // The first record, which the player showed when the playback began, is drawn (and centred) first.
  if (m_track.firstRecordPending) {
    m_track.firstRecordPending = false;
    DrawPlayedRecord(skip);
  }
  if (m_logFile.PlaybackStep()) DrawPlayedRecord(skip);
  if (m_logFile.IsAtEnd()) {
    StopLog(0);  // which tells the control (code 14) once
    SetDisplayPosition(0, 0);
  }
}

// The record the player holds, drawn and panned to as the fix of this step.
void CGpsSystem::DrawPlayedRecord(bool skip) {
  const auto packed = PackFix(m_logFile.GetLatitude(), m_logFile.GetLongitude());
  // m_firstPoint stays set when a record is passed over, so the centring falls to the next one
  // that can be packed.
  if (!packed) return;
  GpsFixRecord fix;
  fix.x = packed->x;
  fix.y = packed->y;
  fix.speedUnits = m_manager.GetUnits();
  fix.elevation = m_logFile.GetElevation(fix.speedUnits);
  fix.speed = m_logFile.GetSpeed(fix.speedUnits);
  fix.heading = m_logFile.GetHeading();
  fix.status = static_cast<int16_t>(m_logFile.GetStatus());
  // Unix seconds to an OLE date, as in NowDate.
  fix.time = static_cast<double>(m_logFile.GetTime()) / 86400.0 + 25569.0;
  DrawFix(fix, skip);
  // With a valid receiver the map follows the receiver's fix in OnTimer, so the played log leaves
  // the panning to it.
  if (skip || ReceiverValid() || !m_autoPanOn) return;
  double heading = fix.heading;
  // Played backwards, the position moves against the recorded heading, so the heading is turned
  // round for the look-ahead: 90 becomes -90 and then 270, 200 becomes 20.
  if (m_logFile.GetDirection() < 0) {
    heading -= 180.0;
    if (heading < 0.0) heading += 360.0;
  }
  // Mode 1 makes AutoPan centre at once, without testing the margin.
  const int mode = m_firstPoint ? 1 : 0;
  if (m_tracking.trackRouteFeature)
    TrackRoutePan(fix.x, fix.y, heading, fix.speed, mode);
  else
    AutoPan(fix.x, fix.y, heading, fix.speed, mode);
  m_firstPoint = false;
}

void CGpsSystem::DrawFix(const GpsFixRecord& fix, bool skip) {
  // The trail runs one fix behind: the previous fix becomes a trail point while the new one is
  // shown by the mark. The first fix of a run is therefore only stored, and the host position
  // service hears from the second on.
  if (m_track.hasPrevious) {
    const GpsFixRecord& p = m_track.previous;
    uint32_t a = 0, b = 0, low = 0, high = 0;
    TrailSymbols(p.status, &a, &b);
    SplitDouble(p.elevation, &low, &high);
    const CString label = COleDateTime(p.time).Format();
    // AddTrailPoint takes y before x.
    m_trailLayer.Ref().AddTrailPoint(p.y, p.x, low, high, a, b, static_cast<const char*>(label));
    plat::ComPtr<IQuorvelFramework_GpsHostService> position;
    if (m_gpsHostService &&
        SUCCEEDED(m_gpsHostService->QueryInterface(IID_IQuorvelFramework_GpsHostService, position.put_void()))) {
      position->SetPosition(fix.x, fix.y, fix.elevation, fix.heading, fix.speed, fix.status, fix.time);
    }
    // The flag falls after one clearing, so that later 3D fixes do not wipe the trail again.
    if ((fix.status == 3 || fix.status == 5) && m_clearTrailOn3D) {
      SHORT cleared = 0;
      Clear(static_cast<LONG>(kGpsId), &cleared);
      m_clearTrailOn3D = false;
    }
  }
  if (!skip && m_state.AutoRotateMap) {
    const double knots = SpeedToKnots(fix.speed, fix.speedUnits);
    if (m_rotateCounter < 1) m_rotateCounter = 1;  // counted from 1
    // Counts successive fixes above the minimum speed. With a threshold of 3 the counter goes 1,
    // 2, 3 and the third such fix turns the map and restarts at 1; a slower fix in between also
    // restarts it.
    if (m_rotateCounter >= m_tracking.rotateThreshold[0] && knots > m_tracking.rotateSpeedMin) {
      const double angle = RotationDegrees(fix.heading) * kRadiansPerDegree;
      double current = 0.0;
      // The map is left alone when it already has this angle. If the rotation cannot be read, it
      // is set anyway.
      if (!GetMapRotation(&current) || std::fabs(current - angle) > 2.220446049250313e-16)
        SetMapRotation(angle, m_componentCookie);
      m_rotateCounter = 1;
    } else if (knots > m_tracking.rotateSpeedMin) {
      ++m_rotateCounter;
    } else {
      m_rotateCounter = 1;
    }
  }
  if (!skip) {
    DrawPositionMark(fix);
    if (IQuorvelFramework_AnnotationList2* service = toolkit::MapAnnotationService()) service->Redraw(0);
  }
  // Stored even on a skipped tick, so that the trail has no gap.
  m_track.previous = fix;
  m_track.hasPrevious = true;
}

void CGpsSystem::DrawPositionMark(const GpsFixRecord& fix) {
  CGpsMapObjectRef& ref = m_trailLayer.Ref();
  const bool two = fix.status == 2 || fix.status == 4, three = fix.status == 3 || fix.status == 5;
  // One of two marks is shown, so the other is removed first. From this speed on the mark carries
  // the heading, as the two halves of a double in words 2 and 3; below it a three-word mark
  // without a heading is used.
  if (fix.speed >= kArrowSpeed) {
    uint32_t words[5] = {fix.x, fix.y, 0, 0, three ? 0x08820843u : two ? 0x08820842u : 0x08820841u};
    SplitDouble(fix.heading, &words[2], &words[3]);
    if (ref.HasSecondMark()) ref.RemoveSecondMark();
    if (ref.HasPositionMark())
      ref.MovePositionMark(words);
    else
      ref.ShowPositionMark(words);
  } else {
    const uint32_t words[3] = {fix.x, fix.y, three ? 0x08820846u : two ? 0x08820845u : 0x08820844u};
    if (ref.HasPositionMark()) ref.RemovePositionMark();
    if (ref.HasSecondMark())
      ref.MoveSecondMark(words);
    else
      ref.ShowSecondMark(words);
  }
  // The host map view object that takes (y, x, heading) comes from no host here: nothing to call.
}

// An auto-detected receiver with a fix: its make (corrected to the default make of the detected protocol),
// port and the device list's settings for that make become the device settings, once per start.
void CGpsSystem::SettleDevice(int16_t status) {
  if (status < 2 || m_manager.GetAutoDetect() != 1 || m_deviceSettled) return;
  const int port = m_manager.GetComPort(kGpsId);
  // m_deviceSettled stays false here, so the next step tries again once a port is known.
  if (port == -1) return;
  const int protocol = m_manager.GetType(kGpsId);
  int32_t make = m_manager.GetMake(kGpsId);
  // A make that fits the protocol is kept. A make of eGARMIN_NMEA with a detected eNAV_GRMN_BIN
  // does not fit and becomes eGARMIN_GARMIN.
  if (ProtocolForMake(make) != protocol) make = MakeForProtocol(protocol);
  m_state.SelectedDevice = make;
  m_state.SelectedPort = port;
  // Bounded: a settings text that does not fit the record is not taken.
  char settings[sizeof m_state.DeviceSettings] = {};
  if (m_deviceList.GetSettingsByMake(make, settings, sizeof settings))
    std::memcpy(m_state.DeviceSettings, settings, sizeof settings);
  // The held copies are set together with the selected values, so that both sets agree after
  // detection.
  m_state.HoldSelectedDevice = m_state.SelectedDevice;
  m_state.HoldSelectedPort = m_state.SelectedPort;
  std::memcpy(m_state.HoldDeviceSettings, m_state.DeviceSettings, sizeof m_state.HoldDeviceSettings);
  m_deviceSettled = true;
  SendControlMessage(12);
}

// If the rotation cannot be read, the flag is false and RestoreMapRotation leaves the map as it
// is.
void CGpsSystem::RememberMapRotation() { m_hasSavedRotation = GetMapRotation(&m_savedRotation); }

void CGpsSystem::RestoreMapRotation() {
  if (m_hasSavedRotation) SetMapRotation(m_savedRotation, m_componentCookie, 0);
}

void CGpsSystem::EndTrackingMarks() {
  m_trailLayer.Ref().RemovePositionMark();
  m_trailLayer.Ref().RemoveSecondMark();
  RestoreMapRotation();
}

void CGpsSystem::PanMapTo(uint32_t x, uint32_t y) {
  // The first move carries kFirstCentreFlag and later ones 0; PlayLog clears m_mapMovedOnce, so a
  // playback starts with the flag again.
  SendMapMessage18(static_cast<LONG>(x), static_cast<LONG>(y), m_componentCookie, m_mapMovedOnce ? 0 : kFirstCentreFlag);
  m_mapMovedOnce = true;
}

CGpsMapView* CGpsSystem::ChooseTrackingView() {
  // The view with the larger GetViewValue2 is followed. On a tie the larger scale decides, and on
  // a further tie the primary view.
  if (!m_secondaryView.IsBound()) return &m_mapObjectView;
  const LONG primary = m_mapObjectView.GetViewValue2(), secondary = m_secondaryView.GetViewValue2();
  if (primary != secondary) return primary > secondary ? &m_mapObjectView : &m_secondaryView;
  return m_mapObjectView.GetViewScale() >= m_secondaryView.GetViewScale() ? &m_mapObjectView : &m_secondaryView;
}

int CGpsSystem::AutoPan(uint32_t x, uint32_t y, double heading, double speed, int mode) {
  if (mode == 1) {
    PanMapTo(x, y);
    return 1;
  }
  CGpsMapView* view = ChooseTrackingView();
  int32_t width = 0, height = 0;
  LONG pair[2] = {0, 0};
  if (!view->GetWindowSize(&width, &height) || !view->QueryMap42(pair)) return 0;
  // The scale comes as the two halves of a double, low half first, as in GetMapRotation.
  uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(pair[0])) | (static_cast<uint64_t>(static_cast<uint32_t>(pair[1])) << 32);
  double scale;
  std::memcpy(&scale, &bits, sizeof scale);
  // The margin is a percentage of the longer side, the look-ahead is measured from the shorter
  // one. For a window of 800 by 600 and a tolerance of 25 the margin is 200 and the distance (300
  // - 200) * scale * 0.001, so 5 at a scale of 50.
  const LONG margin = static_cast<LONG>(m_tracking.autoPanTolerance * 0.01 * std::max(width, height));
  const double distance = (std::min(width, height) * 0.5 - margin) * scale * 0.001;
  // The map stays where it is unless TestPoint answers true for the position and this margin.
  if (!view->TestPoint(static_cast<LONG>(x), static_cast<LONG>(y), margin) || !m_autoPanOn) return 0;
  // The mean starts from the first heading of this tracking, not from north.
  m_track.smoothedHeading = m_track.headingSmoothed ? SmoothHeading(m_track.smoothedHeading, heading) : heading;
  m_track.headingSmoothed = true;
  geoPoint target{};
  // The target lies ahead along the smoothed heading, which leaves more of the map in front of the
  // position. A slow fix, a distance that is not finite or a failed calculation falls back to
  // centring on the position itself.
  const bool ahead = speed > kArrowSpeed && std::isfinite(distance) &&
                     geoTargetPoint(geoPoint{x, y}, m_track.smoothedHeading, distance, &target, 1) >= 0;
  if (ahead)
    PanMapTo(target.x, target.y);
  else
    PanMapTo(x, y);
  // If the look-ahead still leaves the position failing the same margin test, the position is
  // centred after all.
  if (view->TestPoint(static_cast<LONG>(x), static_cast<LONG>(y), margin)) PanMapTo(x, y);
  // Both views are refreshed, whichever of them was used for the test.
  m_mapObjectView.RefreshView();
  if (m_secondaryView.IsBound()) m_secondaryView.RefreshView();
  return 1;
}

}  // namespace gps::component
