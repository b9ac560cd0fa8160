/*
 * Answers the GPS status interface from one preset position, with no receiver behind it.
 * SetFixedGpsPosition fills a process-wide value and a FixedGps takes its position_ from it when
 * constructed, while RegisterFixedGpsClass registers the class so that it can be created by its
 * class id. Methods that take a gpsId check their output pointers first, then pass through
 * Receiver, which logs the call and accepts receiver 1 alone. Position, tracking and status come
 * from position_; the other measurements answer zero, an empty text or out of range.
 */
#include <host/fixed_gps.h>

#include <plat/com/classreg.h>

#include <mutex>

namespace host {

namespace {

FixedGpsPosition& ProcessPosition() {
  static FixedGpsPosition position;
  return position;
}

BSTR EmptyText() { return SysAllocStringLen(nullptr, 0); }

}  // namespace

void SetFixedGpsPosition(const FixedGpsPosition& position) { ProcessPosition() = position; }

FixedGps::FixedGps() : position_(ProcessPosition()) {}

// The reference held by status is dropped on return, so the result is borrowed: it stays valid
// while the caller keeps component alive. A component that offers the interface but is of another
// class gives nullptr through the dynamic_cast.
FixedGps* FixedGps::From(IUnknown* component) {
  if (!component) return nullptr;
  plat::ComPtr<IQuorvel_GPS_Status> status;
  if (FAILED(component->QueryInterface(IID_IQuorvel_GPS_Status, status.put_void())) || !status) return nullptr;
  return dynamic_cast<FixedGps*>(status.get());
}

// Logs before it checks, so a call for a wrong receiver is in calls_ too: Status for receiver 2
// leaves "Status(2)" there and returns E_INVALIDARG.
HRESULT FixedGps::Receiver(const char* name, LONG gpsId) {
  calls_.push_back(std::string(name) + "(" + std::to_string(gpsId) + ")");
  return gpsId == 1 ? S_OK : E_INVALIDARG;
}

HRESULT FixedGps::Zero(const char* name, LONG gpsId, double* value) {
  if (!value) return E_POINTER;
  const HRESULT hr = Receiver(name, gpsId);
  if (SUCCEEDED(hr)) *value = 0;
  return hr;
}

// Having no position is an answer here, 0 with S_OK, whereas Coordinate fails for it.
HRESULT FixedGps::IsTracking(LONG gpsId, LONG* retFlag) {
  if (!retFlag) return E_POINTER;
  const HRESULT hr = Receiver("IsTracking", gpsId);
  if (SUCCEEDED(hr)) *retFlag = position_.has ? 1 : 0;
  return hr;
}

HRESULT FixedGps::GetUnits(SHORT* units) {
  if (!units) return E_POINTER;
  *units = units_;
  return S_OK;
}

HRESULT FixedGps::SetUnits(SHORT units) {
  units_ = units;
  return S_OK;
}

HRESULT FixedGps::GetBearing(SHORT* bearing) {
  if (!bearing) return E_POINTER;
  *bearing = bearing_;
  return S_OK;
}

HRESULT FixedGps::SetBearing(SHORT bearing) {
  bearing_ = bearing;
  return S_OK;
}

HRESULT FixedGps::Status(LONG gpsId, SHORT* status) {
  if (!status) return E_POINTER;
  const HRESULT hr = Receiver("Status", gpsId);
  if (SUCCEEDED(hr)) *status = position_.has ? position_.status : SHORT{0};
  return hr;
}

// The member pointer picks the field, so Latitude and Longitude share one set of checks. A wrong
// receiver gives E_INVALIDARG even without a position; receiver 1 without one gives E_FAIL, and
// value is left untouched in both cases.
HRESULT FixedGps::Coordinate(const char* name, LONG gpsId, double FixedGpsPosition::*member, double* value) {
  if (!value) return E_POINTER;
  HRESULT hr = Receiver(name, gpsId);
  if (SUCCEEDED(hr) && !position_.has) hr = E_FAIL;
  if (SUCCEEDED(hr)) *value = position_.*member;
  return hr;
}

HRESULT FixedGps::Latitude(LONG gpsId, double* value) {
  return Coordinate("Latitude", gpsId, &FixedGpsPosition::latitude, value);
}

HRESULT FixedGps::Longitude(LONG gpsId, double* value) {
  return Coordinate("Longitude", gpsId, &FixedGpsPosition::longitude, value);
}

HRESULT FixedGps::Elevation(LONG gpsId, double* value) { return Zero("Elevation", gpsId, value); }
HRESULT FixedGps::Speed(LONG gpsId, double* value) { return Zero("Speed", gpsId, value); }
HRESULT FixedGps::Heading(LONG gpsId, double* value) { return Zero("Heading", gpsId, value); }
HRESULT FixedGps::HeadingEx(LONG gpsId, BSTR, double* value) { return Zero("HeadingEx", gpsId, value); }
HRESULT FixedGps::MagVar(LONG gpsId, double* value) { return Zero("MagVar", gpsId, value); }

// The output is cleared before the receiver check, so a failed call leaves a null BSTR and no
// stale pointer to free. On success the caller owns an allocated empty text.
HRESULT FixedGps::GPSDate(LONG gpsId, BSTR* date) {
  if (!date) return E_POINTER;
  *date = nullptr;
  const HRESULT hr = Receiver("GPSDate", gpsId);
  if (SUCCEEDED(hr)) *date = EmptyText();
  return hr;
}

HRESULT FixedGps::GPSTime(LONG gpsId, BSTR* time) {
  if (!time) return E_POINTER;
  *time = nullptr;
  const HRESULT hr = Receiver("GPSTime", gpsId);
  if (SUCCEEDED(hr)) *time = EmptyText();
  return hr;
}

HRESULT FixedGps::Hdop(LONG gpsId, double* value) { return Zero("Hdop", gpsId, value); }
HRESULT FixedGps::Vdop(LONG gpsId, double* value) { return Zero("Vdop", gpsId, value); }
HRESULT FixedGps::Pdop(LONG gpsId, double* value) { return Zero("Pdop", gpsId, value); }
HRESULT FixedGps::Ehpe(LONG gpsId, double* value) { return Zero("Ehpe", gpsId, value); }
HRESULT FixedGps::Evpe(LONG gpsId, double* value) { return Zero("Evpe", gpsId, value); }

HRESULT FixedGps::LastGSVmsg(LONG gpsId, LONG* value) {
  if (!value) return E_POINTER;
  const HRESULT hr = Receiver("LastGSVmsg", gpsId);
  if (SUCCEEDED(hr)) *value = 0;
  return hr;
}

HRESULT FixedGps::SatCount(LONG gpsId, INT* count) {
  if (!count) return E_POINTER;
  const HRESULT hr = Receiver("SatCount", gpsId);
  if (SUCCEEDED(hr)) *count = 0;
  return hr;
}

HRESULT FixedGps::ChanCount(LONG gpsId, INT* count) {
  if (!count) return E_POINTER;
  const HRESULT hr = Receiver("ChanCount", gpsId);
  if (SUCCEEDED(hr)) *count = 0;
  return hr;
}

// No satellites: every index is out of range.
HRESULT FixedGps::UsedInSol(LONG gpsId, INT, INT* prn) {
  if (!prn) return E_POINTER;
  const HRESULT hr = Receiver("UsedInSol", gpsId);
  return FAILED(hr) ? hr : E_INVALIDARG;
}

HRESULT FixedGps::SatView(LONG gpsId, INT, INT* satNum, INT* elev, INT* azim, INT* snr) {
  if (!satNum || !elev || !azim || !snr) return E_POINTER;
  const HRESULT hr = Receiver("SatView", gpsId);
  return FAILED(hr) ? hr : E_INVALIDARG;
}

HRESULT FixedGps::Channel(LONG gpsId, INT, INT* prn, INT* stat) {
  if (!prn || !stat) return E_POINTER;
  const HRESULT hr = Receiver("Channel", gpsId);
  return FAILED(hr) ? hr : E_INVALIDARG;
}

// call_once counts a plain return as done, so a factory that could not be created is not tried
// again. The cookie is dropped at the end, so nothing here can revoke the registration.
void RegisterFixedGpsClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    if (FAILED(plat::CreateObject(&factory))) return;
    factory->set_creator(&plat::CreateInstance<FixedGps>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_HostFixedGps, kFixedGpsProgId, "Quorvel.Host.FixedGps", factory, &cookie);
    factory->Release();
  });
}

}  // namespace host
