// The host's data-driver wrapper (CLSID {0DF80AD2-12D6-4F89-8DDC-9F1320FB1B2A}): a COM object that a
// component creates and hands the address of its driver object, through which the host then reaches
// the driver.
//
// The driver is not owned: the wrapper keeps its address until SetDriver(null) or its own end, and the
// component must detach it before the driver goes. Once detached the wrapper serves nothing: driver()
// answers null and DriverOrError QVDD_E_NO_DRIVER, and the parameter set loses what named the driver.
// Parameter set: "QVS.DataDriver.DataUsage.Value", read through the driver's GetParameter at SetDriver.
// Every call is logged (data_driver_wrapper_log()), which qvhost prints.
#pragma once

#include <plat/com/guid.h>
#include <plat/com/unknown.h>
#include <qvparam/qvparam.h>
#include <typelibs/host/data_driver.h>
#include <typelibs/host/framework.h>

#include <string>
#include <vector>

namespace host {

inline constexpr CLSID CLSID_QuorvelFrameworkDataDriver = {
    0x0DF80AD2, 0x12D6, 0x4F89, {0x8D, 0xDC, 0x9F, 0x13, 0x20, 0xFB, 0x1B, 0x2A}};
inline constexpr const char* kDataUsageParameter = "QVS.DataDriver.DataUsage.Value";

class QuorvelFrameworkDataDriver : public plat::ComObjectRoot, public IQuorvelFramework_DataDriver {
 public:
  QV_COM_MAP_BEGIN(QuorvelFrameworkDataDriver)
  QV_COM_ENTRY(IID_IQuorvelFramework_DataDriver, IQuorvelFramework_DataDriver)
  QV_COM_MAP_END()

  HRESULT SetDriver(QuorvelDataDriverProtocol* driver) override;
  HRESULT GetParameterSet(ParameterSet** set) override;

  QuorvelDataDriverProtocol* driver() const { return driver_; }
  // 0 with the driver, or QVDD_E_NO_DRIVER (out null) when none is attached.
  int32_t DriverOrError(QuorvelDataDriverProtocol** out) const;

 private:
  QuorvelDataDriverProtocol* driver_ = nullptr;
  ParameterSet params_;
};

// Registers the wrapper class in process (once per process; later calls do nothing).
void register_data_driver_wrapper();
// The calls the wrappers received, "SetDriver(driver)" / "SetDriver(null)" / "GetParameterSet".
std::vector<std::string>& data_driver_wrapper_log();

}  // namespace host
