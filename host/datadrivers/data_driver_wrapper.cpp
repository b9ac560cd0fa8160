#include <host/datadrivers/data_driver_wrapper.h>

namespace host {

namespace {
constexpr char kUsageName[] = "QVS.DataDriver.DataUsage.Value";
constexpr char kDriverName[] = "QVS.DataDriver.Driver";
}  // namespace

QuorvelFrameworkDataDriver::QuorvelFrameworkDataDriver() { set_.Set(kUsageName, 0); }

void QuorvelFrameworkDataDriver::FinalRelease() {
  sinks_.UnadviseAll();
  sinks2_.UnadviseAll();
}

HRESULT QuorvelFrameworkDataDriver::SetDriver(QuorvelDataDriverProtocol* driver) {
  served_ = driver;
  if (driver != nullptr)
    set_.Set(kDriverName, paramFromPtr(driver));
  else
    set_.Remove(kDriverName);
  return S_OK;
}

HRESULT QuorvelFrameworkDataDriver::GetParameterSet(ParameterSet** set) {
  if (set == nullptr) return E_POINTER;
  *set = &set_;
  return S_OK;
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
  SetDriver(nullptr);
}

}  // namespace host
