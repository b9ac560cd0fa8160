// IQuorvel_GPS_Logging: recording and playing track logs through the component's one log file, and
// copying a log into the log folder. logId is not examined.
#include <gps/component/folder_paths.h>
#include <gps/component/gps_system.h>

#include <plat/sys/fs.h>

namespace gps::component {

HRESULT CGpsSystem::RecordLog(LONG, BSTR name, LONG append, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    *retFlag = m_logFile.Record(plat::bstr_to_cp1252(name).c_str(), append);
    return S_OK;
  });
}

HRESULT CGpsSystem::PlayLog(LONG, BSTR name, LONG evtime, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    m_mapMovedOnce = false;
    m_track.headingSmoothed = false;
    StartSplitMap();
    if (!m_logFile.IsPaused()) {
      SHORT cleared = 0;
      Clear(kGpsId, &cleared);
    }
    // A paused log resumes where it stood (a named file while a recording is paused starts afresh);
    // a new playback shows its first record at once, which the next log step draws.
    const std::string path = plat::bstr_to_cp1252(name);
    const bool resumes = m_logFile.IsPaused() && (path.empty() || !m_logFile.IsRecording());
    *retFlag = m_logFile.Play(path.c_str(), evtime);
    if (!resumes) m_track.firstRecordPending = *retFlag && m_logFile.GetDateText()[0] != '\0';
    // Only a playback that began is announced.
    if (*retFlag) {
      FireLogStart(1, 1);
      RememberMapRotation();
      SendControlMessage(13);
      plat::ComPtr<IQuorvelFramework_GpsHostService> position;
      if (m_gpsHostService) m_gpsHostService->QueryInterface(IID_IQuorvelFramework_GpsHostService, position.put_void());
      if (position) position->ResetPosition(0, 0);
    }
    return S_OK;
  });
}

HRESULT CGpsSystem::StopLog(LONG) {
  return plat::com_guard([&] {
    if (!ReceiverValid()) StopSplitMap();
    m_logFile.Stop();
    m_track.firstRecordPending = false;
    FireLogStart(1, 0);
    EndTrackingMarks();
    m_track.hasPrevious = false;  // the next run's first fix draws no trail point here
    m_rotateCounter = 0;
    m_firstPoint = true;
    ResumeSuspendedAutoPan();
    if (m_autoLogStarted) {
      m_autoLogStarted = false;
      SaveLogAs();
    }
    SendControlMessage(14);
    return S_OK;
  });
}

HRESULT CGpsSystem::PauseLog(LONG) {
  m_logFile.Pause();
  return S_OK;
}

HRESULT CGpsSystem::SetLogSpeed(LONG, LONG speed, LONG* oldSpeed) {
  if (!oldSpeed) return E_POINTER;
  *oldSpeed = m_logFile.SetSpeed(speed);
  return S_OK;
}

HRESULT CGpsSystem::IsPlaying(LONG, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_logFile.IsPlaying() ? 1 : 0;
  return S_OK;
}

HRESULT CGpsSystem::IsRecording(LONG, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_logFile.IsRecording() ? 1 : 0;
  return S_OK;
}

HRESULT CGpsSystem::IsPaused(LONG, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_logFile.IsPaused() ? 1 : 0;
  return S_OK;
}

HRESULT CGpsSystem::NumLogReadings(LONG, BSTR name, LONG* readings) {
  if (!readings) return E_POINTER;
  return plat::com_guard([&] {
    *readings = static_cast<LONG>(CountGpsLogRecords(plat::bstr_to_cp1252(name).c_str()));
    return S_OK;
  });
}

HRESULT CGpsSystem::GetLogFileIndex(LONG, LONG* index) {
  if (!index) return E_POINTER;
  *index = m_logFile.GetRecordIndex();
  return S_OK;
}

HRESULT CGpsSystem::SetLogFileIndex(LONG, LONG) { return E_NOTIMPL; }

HRESULT CGpsSystem::CopyFileToLogDir(BSTR fileName, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  return plat::com_guard([&] {
    const std::string source = plat::bstr_to_cp1252(fileName);
    const std::string target = WithTrailingSeparator(m_logsFolder) + AfterLastSeparator(source);
    *retFlag = CopyFileA(source.c_str(), target.c_str(), FALSE) ? 1 : 0;
    return S_OK;
  });
}

}  // namespace gps::component
