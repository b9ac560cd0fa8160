// IQuorvel_GPS_Display, IQuorvel_GPS_Display2, IQuorvel_GPS_PanMap and IQuorvel_GPS_AutoPan: the
// display-position flag, auto-pan (on, off, suspended), auto-rotate and the disable switch.
#include <gps/component/gps_system.h>

namespace gps::component {

// Switching on sets both flags even without a source of positions, but the button and the event go
// on only with a valid id or a playing log. Switching off needs no such check.
HRESULT CGpsSystem::SetDisplayPosition(LONG gpsId, SHORT flag) {
  return plat::com_guard([&] {
    if (flag != 0) {
      m_displayPosition = true;
      m_autoPanOn = true;
      if (m_manager.IsValidId(static_cast<uint32_t>(gpsId)) || m_logFile.IsPlaying()) {
        FireAutoPanButtonOn(1);
        FireEvent(1);
        // Both marks are reset so that tracking begins afresh, as AutoPanButtonDown does.
        m_mapMovedOnce = false;
        m_track.headingSmoothed = false;
      } else {
        FireAutoPanButtonOn(0);
      }
    } else {
      m_displayPosition = false;
      m_autoPanOn = false;
      FireEvent(0);
      FireAutoPanButtonOn(0);
    }
    // Has to come after the flags are set, because the command states are read from m_autoPanOn.
    UpdateCommandStates();
    return S_OK;
  });
}

HRESULT CGpsSystem::GetDisplayPosition(LONG, SHORT* flag) {
  if (!flag) return E_POINTER;
  *flag = m_displayPosition ? 1 : 0;
  return S_OK;
}

// The trail is emptied in both cases, but the previous fix is forgotten only when no receiver is
// valid and no log is recording or playing. retFlag receives 1 when one of these is active, else
// 0.
HRESULT CGpsSystem::Clear(LONG gpsId, SHORT* retFlag) {
  if (!retFlag) return E_POINTER;
  // The trail and the marks are emptied.
  const bool live = m_manager.IsValidId(static_cast<uint32_t>(gpsId)) != 0 || m_logFile.IsRecording() ||
                    m_logFile.IsPlaying();
  if (!live) {
    m_firstPoint = true;  // the previous fix is forgotten
    m_track.hasPrevious = false;
  }
  m_trailLayer.Ref().ClearPoints(1);
  *retFlag = live ? 1 : 0;
  return S_OK;
}

HRESULT CGpsSystem::SetRotate(LONG, SHORT flag) {
  // Turning it off while tracking puts the saved rotation back.
  m_state.AutoRotateMap = flag != 0 ? 1 : 0;
  // The rotation is put back only while tracking is active; otherwise just the setting changes.
  if (flag == 0 && TrackingActive()) RestoreMapRotation();
  return S_OK;
}

HRESULT CGpsSystem::GetRotate(LONG, SHORT* flag) {
  if (!flag) return E_POINTER;
  *flag = static_cast<SHORT>(m_state.AutoRotateMap);
  return S_OK;
}

// A nonzero flag only stores the setting. Clearing it with a valid id or a playing log also turns
// auto-pan on at once, and AutoPanButtonDown ends any suspension.
HRESULT CGpsSystem::SetAutoPanDisable(LONG gpsId, SHORT flag) {
  return plat::com_guard([&] {
    if (flag != 0) {
      m_state.AutoDisableGPSPanning = 1;
    } else {
      m_state.AutoDisableGPSPanning = 0;
      if (m_manager.IsValidId(static_cast<uint32_t>(gpsId)) || m_logFile.IsPlaying()) {
        FireEvent(1);
        AutoPanButtonDown(1);
      }
    }
    return S_OK;
  });
}

HRESULT CGpsSystem::GetAutoPanDisable(LONG, SHORT* flag) {
  if (!flag) return E_POINTER;
  *flag = static_cast<SHORT>(m_state.AutoDisableGPSPanning);
  return S_OK;
}

HRESULT CGpsSystem::AutoPanButtonDown(SHORT flag) {
  return plat::com_guard([&] {
    m_autoPanOn = flag != 0;
    if (flag != 0) {
      m_mapMovedOnce = false;
      m_track.headingSmoothed = false;
    }
    // A press in either direction ends a suspension; otherwise IsAutoPanOn would still answer true
    // after auto-pan was turned off.
    m_autoPanSuspended = false;
    m_suspendStartMs = 0;
    UpdateCommandStates();
    return S_OK;
  });
}

// A suspended auto-pan counts as on here, while UpdateCommandStates goes by m_autoPanOn alone.
HRESULT CGpsSystem::IsAutoPanOn(VARIANT_BOOL* on) {
  if (!on) return E_POINTER;
  *on = m_autoPanOn || m_autoPanSuspended ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CGpsSystem::AutoPanTolerance(SHORT* tolerance) {
  if (!tolerance) return E_POINTER;
  *tolerance = m_tracking.autoPanTolerance;
  return S_OK;
}

}  // namespace gps::component
