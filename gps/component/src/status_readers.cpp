// IQuorvel_GPS_Status and IQuorvel_GPS_Advanced: the receiver's position, fix and satellites; when
// gpsId is no live receiver, the position readers answer from the record the log player last played.
// Every out value is set before the engine is asked, so an absent receiver or a bad index never
// leaves the caller's memory undefined.
#include <gps/component/gps_system.h>

namespace gps::component {

namespace {

// One foot is 0.3048 metres exactly, and this is its reciprocal.
constexpr double kFeetPerMetre = 3.280839895013123;

}  // namespace

// Applied to heights and position errors on their way to the caller. With feet on the host and
// engine units other than 1, 100 becomes about 328.08; with engine units 1 the value passes
// through unchanged, so it is not converted twice.
double CGpsSystem::HostLength(double engineValue) {
  // While the host's system is 3 (nautical with heights in feet) the engine counts metres.
  return HostFeet() && m_manager.GetUnits() != 1 ? engineValue * kFeetPerMetre : engineValue;
}

// While a log is playing the answer is 1 for whatever id is asked, since the position readers then
// have a record to answer from.
HRESULT CGpsSystem::IsTracking(LONG gpsId, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  *retFlag = m_manager.IsValidId(static_cast<uint32_t>(gpsId)) || m_logFile.IsPlaying() ? 1 : 0;
  return S_OK;
}

HRESULT CGpsSystem::GetUnits(SHORT* units) {
  if (!units) return E_POINTER;
  *units = m_manager.GetUnits();
  return S_OK;
}

// Only 0, 1 and 2 are accepted. Another value leaves the units as they are, and the caller still
// gets S_OK.
HRESULT CGpsSystem::SetUnits(SHORT units) {
  if (units >= 0 && units <= 2) m_manager.SetUnits(units);
  return S_OK;
}

HRESULT CGpsSystem::GetBearing(SHORT* bearing) {
  if (!bearing) return E_POINTER;
  *bearing = m_manager.GetBearing();
  return S_OK;
}

HRESULT CGpsSystem::SetBearing(SHORT bearing) {
  m_manager.SetBearing(bearing);
  return S_OK;
}


// Both sources are brought to int before the choice and narrowed to SHORT after it, so the live
// and the recorded status take the same path.
HRESULT CGpsSystem::Status(LONG gpsId, SHORT* status) {
  if (!status) return E_POINTER;
  *status = static_cast<SHORT>(Live(gpsId) ? m_manager.GetFixStatus(static_cast<uint32_t>(gpsId))
                                        : static_cast<int>(m_logFile.GetStatus()));
  return S_OK;
}

HRESULT CGpsSystem::Latitude(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = Live(gpsId) ? m_manager.GetLatitude(static_cast<uint32_t>(gpsId)) : m_logFile.GetLatitude();
  return S_OK;
}

HRESULT CGpsSystem::Longitude(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = Live(gpsId) ? m_manager.GetLongitude(static_cast<uint32_t>(gpsId)) : m_logFile.GetLongitude();
  return S_OK;
}

// The player is told the manager's units, so a recorded height comes in the same unit as a live
// one and HostLength can treat both alike.
HRESULT CGpsSystem::Elevation(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = HostLength(Live(gpsId) ? m_manager.GetElevation(static_cast<uint32_t>(gpsId))
                               : m_logFile.GetElevation(m_manager.GetUnits()));
  return S_OK;
}

// The player gets the manager's units here too, but the result does not go through HostLength:
// that factor is for lengths, not speeds.
HRESULT CGpsSystem::Speed(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = Live(gpsId) ? m_manager.GetSpeed(static_cast<uint32_t>(gpsId)) : m_logFile.GetSpeed(m_manager.GetUnits());
  return S_OK;
}

HRESULT CGpsSystem::Heading(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = Live(gpsId) ? m_manager.GetHeading(static_cast<uint32_t>(gpsId)) : m_logFile.GetHeading();
  return S_OK;
}

// During playback the type is ignored and the recorded heading is given. For a live receiver only
// a text that begins with a capital T is served; other texts, such as "M" or "t", give 0.0. The
// length is tested before the first character is read, and SysStringLen answers 0 for a null BSTR,
// so a null type also gives 0.0.
HRESULT CGpsSystem::HeadingEx(LONG gpsId, BSTR type, double* value) {
  if (!value) return E_POINTER;
  if (!Live(gpsId)) {
    *value = m_logFile.GetHeading();
  } else if (SysStringLen(type) > 0 && type[0] == u'T') {
    *value = m_manager.GetHeadingEx(static_cast<uint32_t>(gpsId), 'T');
  } else {
    *value = 0.0;
  }
  return S_OK;
}

// Asked of the manager whether or not the receiver is live; no recorded value stands in for it.
// The same holds for the precision, error and satellite readers below.
HRESULT CGpsSystem::MagVar(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = m_manager.GetMagVar(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::GPSDate(LONG gpsId, BSTR* date) {
  if (!date) return E_POINTER;
  return plat::com_guard([&] {
    // The text is copied into a local string first, so the live and the recorded case share one
    // conversion. The BSTR put into the out value belongs to the caller, who frees it.
    const std::string text = Live(gpsId) ? m_manager.GetDateText(static_cast<uint32_t>(gpsId)) : m_logFile.GetDateText();
    *date = plat::bstr_from_cp1252(text);
    return S_OK;
  });
}

HRESULT CGpsSystem::GPSTime(LONG gpsId, BSTR* time) {
  if (!time) return E_POINTER;
  return plat::com_guard([&] {
    const std::string text = Live(gpsId) ? m_manager.GetTimeText(static_cast<uint32_t>(gpsId)) : m_logFile.GetTimeText();
    *time = plat::bstr_from_cp1252(text);
    return S_OK;
  });
}


// The three dilution values are plain ratios without a unit, so they skip HostLength.
HRESULT CGpsSystem::Hdop(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = m_manager.GetHdop(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::Vdop(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = m_manager.GetVdop(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::Pdop(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = m_manager.GetPdop(static_cast<uint32_t>(gpsId));
  return S_OK;
}

// An estimated error is a length, so unlike the dilution values it follows the host's choice of
// feet, just as the elevation does.
HRESULT CGpsSystem::Ehpe(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = HostLength(m_manager.GetEhpe(static_cast<uint32_t>(gpsId)));
  return S_OK;
}

HRESULT CGpsSystem::Evpe(LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  *value = HostLength(m_manager.GetEvpe(static_cast<uint32_t>(gpsId)));
  return S_OK;
}

HRESULT CGpsSystem::LastGSVmsg(LONG gpsId, LONG* value) {
  if (!value) return E_POINTER;
  *value = m_manager.GetLastGsv(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::SatCount(LONG gpsId, INT* count) {
  if (!count) return E_POINTER;
  *count = m_manager.GetSatCount(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::ChanCount(LONG gpsId, INT* count) {
  if (!count) return E_POINTER;
  *count = m_manager.GetChanCount(static_cast<uint32_t>(gpsId));
  return S_OK;
}

HRESULT CGpsSystem::UsedInSol(LONG gpsId, INT sat, INT* prn) {
  if (!prn) return E_POINTER;
  *prn = 0;
  *prn = m_manager.GetUsedInSolution(static_cast<uint32_t>(gpsId), sat);
  return S_OK;
}

// All four pointers are required: if one is null, none of the others is written.
HRESULT CGpsSystem::SatView(LONG gpsId, INT sat, INT* satNum, INT* elev, INT* azim, INT* snr) {
  if (!satNum || !elev || !azim || !snr) return E_POINTER;
  *satNum = *elev = *azim = *snr = 0;
  // The engine writes into a local record, and the caller's values are taken from it only on an
  // answer of 1. With any other answer all four stay 0, even if the record was partly filled.
  GpsSatView view{};
  if (m_manager.GetSatView(static_cast<uint32_t>(gpsId), sat, &view) == 1) {
    *satNum = view.prn;
    *elev = view.elevation;
    *azim = view.azimuth;
    *snr = view.snr;
  }
  return S_OK;
}

// Follows the pattern of SatView: both pointers are required, and any answer but 1 leaves the pair
// at 0, 0.
HRESULT CGpsSystem::Channel(LONG gpsId, INT chan, INT* prn, INT* stat) {
  if (!prn || !stat) return E_POINTER;
  *prn = *stat = 0;
  GpsChannelPair pair{};
  if (m_manager.GetChannel(static_cast<uint32_t>(gpsId), chan, &pair) == 1) {
    *prn = pair.prn;
    *stat = pair.status;
  }
  return S_OK;
}

}  // namespace gps::component
