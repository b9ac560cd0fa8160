// The host's data-driver wrapper.
#include <host/data_driver_wrapper.h>

#include <plat/com/classreg.h>

#include <mutex>

namespace host {

// A function-local static is built on the first call, so the log can be used whatever order the
// program's files are initialised in.
std::vector<std::string>& data_driver_wrapper_log() {
  static std::vector<std::string> log;
  return log;
}

HRESULT QuorvelFrameworkDataDriver::SetDriver(QuorvelDataDriverProtocol* driver) {
  data_driver_wrapper_log().push_back(driver ? "SetDriver(driver)" : "SetDriver(null)");
  driver_ = driver;
  // The old usage goes first, so a null driver, or one that answers GetParameter with a negative
  // code, leaves the set without a usage instead of with the previous driver's.
  params_.Remove(kDataUsageParameter);
  if (driver_) {
    QuorvelDriverParam p{kDataUsageParameter, 0};
    if (driver_->GetParameter(&p) >= 0) params_.Set(kDataUsageParameter, p.value);
  }
  return S_OK;
}

HRESULT QuorvelFrameworkDataDriver::GetParameterSet(ParameterSet** set) {
  data_driver_wrapper_log().push_back("GetParameterSet");
  if (!set) return E_POINTER;
  *set = &params_;
  return S_OK;
}

int32_t QuorvelFrameworkDataDriver::DriverOrError(QuorvelDataDriverProtocol** out) const {
  // Without a driver, out still receives null along with the error code.
  if (out) *out = driver_;
  return driver_ ? 0 : QVDD_E_NO_DRIVER;
}

void register_data_driver_wrapper() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished registering.
  std::call_once(once, [] {
    plat::ComObject<plat::ModuleClassFactory>* factory = nullptr;
    if (FAILED(plat::CreateObject(&factory)) || !factory) return;
    factory->set_creator(&plat::CreateInstance<QuorvelFrameworkDataDriver>);
    DWORD cookie = 0;
    plat::register_inproc_class(CLSID_QuorvelFrameworkDataDriver, "", "", factory, &cookie);
    factory->Release();  // the class table holds its own reference
  });
}

}  // namespace host
