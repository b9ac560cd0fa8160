// IQuorvel_GPS_RinexLog: RINEX logging of receiver 1 through the object's controller, which may be
// missing (every method checks it; a missing controller answers 0 for the flags and the start).
#include <gps/component/gps_system.h>

#include <plat/com/bstr.h>

namespace gps::component {

HRESULT CGpsSystem::StartRinexLog(BSTR fileName, LONG interval, LONG* result) {
  return StartRinexLogBase(fileName, interval, 0.0, 0.0, 0.0, result);
}

HRESULT CGpsSystem::StartRinexLogBase(BSTR fileName, LONG interval, double baseLatitude, double baseLongitude,
                                      double baseAltitude, LONG* result) {
  return plat::com_guard([&]() -> HRESULT {
    if (!result) return E_POINTER;
    if (!m_rinex) {
      *result = 0;
      return S_OK;
    }
    const std::string name = plat::bstr_to_cp1252(fileName);
    *result = m_rinex->Start(name, static_cast<double>(interval), baseLatitude, baseLongitude, baseAltitude);
    return S_OK;
  });
}

HRESULT CGpsSystem::StopRinexLog() {
  if (m_rinex) m_rinex->Stop();
  return S_OK;
}

HRESULT CGpsSystem::PauseRinexLog(SHORT) {
  if (m_rinex) m_rinex->TogglePause();
  return S_OK;
}

HRESULT CGpsSystem::IsRinexLogging(LONG, LONG* result) {
  if (!result) return E_POINTER;
  *result = m_rinex && m_rinex->IsLogging() ? 1 : 0;
  return S_OK;
}

HRESULT CGpsSystem::IsRinexPaused(LONG, LONG* result) {
  if (!result) return E_POINTER;
  *result = m_rinex && m_rinex->IsPaused() ? 1 : 0;
  return S_OK;
}

}  // namespace gps::component
