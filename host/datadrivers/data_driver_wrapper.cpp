/*
 * Keeps the address of one driver it does not own and mirrors it in a parameter set that other
 * components read. SetDriver is the only place that changes the address, so the set and served_
 * stay in step; Close tells the sinks first and then goes through SetDriver(null).
 */
#include <host/datadrivers/data_driver_wrapper.h>

#include <host/datadrivers/host_data_component.h>
#include <plat/com/bstr.h>

namespace host {

namespace {
constexpr const char* kUsageName = kDataUsageParameter;
constexpr char kDriverName[] = "QVS.DataDriver.Driver";
}  // namespace

std::vector<std::string>& data_driver_wrapper_log() {
  static std::vector<std::string> log;
  return log;
}

void register_data_driver_wrapper() { RegisterHostDataClasses(); }

// The usage entry exists from the start, so a reader finds 0 before a driver is attached.
QuorvelFrameworkDataDriver::QuorvelFrameworkDataDriver() { set_.Set(kUsageName, 0); }

void QuorvelFrameworkDataDriver::FinalRelease() {
  sinks_.UnadviseAll();
  sinks2_.UnadviseAll();
}

HRESULT QuorvelFrameworkDataDriver::SetDriver(QuorvelDataDriverProtocol* driver) {
  data_driver_wrapper_log().push_back(driver ? "SetDriver(driver)" : "SetDriver(null)");
  served_ = driver;
  if (driver != nullptr) {
    set_.Set(kDriverName, paramFromPtr(driver));
    QuorvelDriverParam usage{kUsageName, 0};
    // A driver that refuses the question leaves the usage set earlier by the host in force.
    if (driver->GetParameter(&usage) >= 0) SetUsage(static_cast<uint32_t>(usage.value));
  } else {
    set_.Remove(kDriverName);
  }
  return S_OK;
}

int32_t QuorvelFrameworkDataDriver::DriverOrError(QuorvelDataDriverProtocol** out) const {
  if (out) *out = served_;
  return served_ ? 0 : QVDD_E_NO_DRIVER;
}

HRESULT QuorvelFrameworkDataDriver::GetParameterSet(ParameterSet** set) {
  data_driver_wrapper_log().push_back("GetParameterSet");
  if (set == nullptr) return E_POINTER;
  *set = &set_;
  // The caller gets the wrapper's own set, not a copy, so the pointer is good only while the
  // wrapper lives.
  return S_OK;
}

HRESULT QuorvelFrameworkDataDriver::GetName(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  char buffer[1024] = {};
  // Any non-zero answer discards what the driver may have written and gives an empty name.
  if (served_ == nullptr || served_->GetName(buffer, sizeof buffer) != 0) buffer[0] = '\0';
  *name = plat::bstr_from_cp1252(buffer);
  return *name == nullptr ? E_OUTOFMEMORY : S_OK;
}

void QuorvelFrameworkDataDriver::SetUsage(uint32_t usage) {
  usage_ = usage;
  set_.Set(kUsageName, static_cast<intptr_t>(usage));
}

void QuorvelFrameworkDataDriver::Close() {
  // Held for the round: a sink may release its last reference on the wrapper.
  plat::ComPtr<IUnknown> self(GetControllingUnknown());
  IUnknown* me = static_cast<IQuorvelFramework_DataDriver*>(this);
  sinks_.fire<IQuorvelFramework_DataDriverSink>([&](IQuorvelFramework_DataDriverSink* s) { return s->DriverClosing(me); });
  // Detaching comes after the round, so sinks can still reach the driver while they are being
  // told.
  SetDriver(nullptr);
}

}  // namespace host
